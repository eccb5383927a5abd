// Whether a long apply kept the main view waiting: every change of the project made with its
// rendering off and its render progress routed to a view, and rendering back on afterwards.
#pragma once

#include <QString>

#include "engine/TGR32_CoreProject.h"

namespace mozaro::test {

struct TRenderWatch {
  int Changes = 0;
  int WithTheView = 0;

  /// Call from the change notice being watched.
  void Count(const TGR32_CoreProject& P) {
    ++Changes;
    if (P.RenderedProgress && !P.RenderedEnable()) ++WithTheView;
  }
  /// Empty when the apply changed something, every change waited with the view, and the project
  /// renders again with no hook left; else what went wrong.
  QString Verdict(const TGR32_CoreProject& P) const {
    if (Changes == 0) return QStringLiteral("nothing changed");
    if (WithTheView != Changes) return QStringLiteral("%1 of %2 changes without the view").arg(Changes - WithTheView).arg(Changes);
    if (P.RenderedProgress) return QStringLiteral("the render hook is left behind");
    if (!P.RenderedEnable()) return QStringLiteral("rendering stays off");
    return QString();
  }
};

}  // namespace mozaro::test
