// A project's rendering switched off for a long job, and back as it was afterwards.
#pragma once

#include "app/view/ProjectView.h"
#include "engine/TGR32_CoreProject.h"

namespace mozaro::app {

/// Switches Project's rendering off for the scope (a null Project: nothing). With a View, the
/// render-progress hook pushes the view's back buffer to the screen while the job runs; the hook is
/// removed again at the end.
class TRenderingOffScope {
 public:
  explicit TRenderingOffScope(TGR32_CoreProject* Project, ProjectView* View = nullptr)
      : FProject(Project), FView(View), FWas(Project && Project->RenderedEnable()) {
    if (!FProject) return;
    FProject->SetRenderedEnable(false);
    if (FView) FProject->RenderedProgress = [V = FView](TGR32_CoreProject&) { V->Flush(); };
  }
  ~TRenderingOffScope() {
    if (!FProject) return;
    if (FView) FProject->RenderedProgress = nullptr;
    FProject->SetRenderedEnable(FWas);
  }
  TRenderingOffScope(const TRenderingOffScope&) = delete;
  TRenderingOffScope& operator=(const TRenderingOffScope&) = delete;

 private:
  TGR32_CoreProject* FProject;  // not owned
  ProjectView* FView;           // not owned
  bool FWas;
};

}  // namespace mozaro::app
