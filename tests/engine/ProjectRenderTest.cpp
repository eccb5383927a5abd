// Update brackets, the render counter, key delivery and swallowed render errors.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "EngineProjectFixture.h"
#include "raster/TBitmap32.h"
#include "raster/TCustomLayer.h"

namespace mozaro::test {
namespace {

using ProjectRender = EngineProjectFixture;

TEST_F(ProjectRender, NestedBracketsRefreshAsTheCounterRuleSays) {
  // Each row: a sequence of brackets ('B' = BeginUpdate, 'E' = EndUpdate(true)) and the
  // repaint requests counted after each step.
  struct TCase {
    const char* Steps;
    std::vector<int> Requests;
  };
  const TCase Cases[] = {
      {"BE", {0, 1}},
      // A counter of 2 already refreshes at the first EndUpdate.
      {"BBE", {0, 0, 1}},
      // Three brackets refresh only at the second EndUpdate (a positive counter drops by two).
      {"BBBEE", {0, 0, 0, 0, 1}},
      {"BBBEEE", {0, 0, 0, 0, 1, 2}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Steps);
    Project.Paint();  // idle → rendered (-1)
    const int Base = Host.InvalidateCount();
    for (size_t I = 0; C.Steps[I]; ++I) {
      if (C.Steps[I] == 'B')
        Project.BeginUpdate();
      else
        Project.EndUpdate(true);
      EXPECT_EQ(Host.InvalidateCount() - Base, C.Requests[I]) << "step " << I;
    }
  }
}

TEST_F(ProjectRender, RendersOncePerClosedBracketAndDeliversKeysOnceAtItsStart) {
  AddPage();
  std::vector<QStringList> Delivered;
  int FrameAtDelivery = -1;
  Project.SetOnRefresh([&](TGR32_RebuildEvent& E) {
    Delivered.push_back(E.Keys());
    FrameAtDelivery = Project.RenderedFrame();
    EXPECT_EQ(Project.UpdateCount(), TGR32_CoreProject::RenderingCount);
  });
  Project.Paint();
  const int Frames = Project.RenderedFrame();
  Delivered.clear();

  // A paint request right after a render reuses the buffer.
  Project.Paint();
  EXPECT_EQ(Project.RenderedFrame(), Frames);
  EXPECT_EQ(Project.UpdateCount(), -1);

  Project.ActivePage()->SetFillSolidColor(0xFF112233u);
  Project.ActivePage()->SetContureEnable(true);
  EXPECT_TRUE(Delivered.empty());  // keys wait for the render
  Project.Paint();
  EXPECT_EQ(Project.RenderedFrame(), Frames + 1);
  ASSERT_EQ(Delivered.size(), 1u);
  EXPECT_EQ(FrameAtDelivery, Frames);  // delivered before the scene is drawn
  EXPECT_TRUE(Delivered[0].contains("Page.FillSolidColor"));
  EXPECT_TRUE(Delivered[0].contains("Page.ContureEnable"));
  EXPECT_EQ(Delivered[0].count("Page.FillSolidColor"), 1);
  Project.Paint();
  EXPECT_EQ(Delivered.size(), 1u);
}

TEST_F(ProjectRender, ProgressHookReplacesRenderingOnPaintRequests) {
  int Calls = 0;
  Project.RenderedProgress = [&](TGR32_CoreProject& Sender) {
    EXPECT_EQ(&Sender, &Project);
    ++Calls;
  };
  const int Frames = Project.RenderedFrame();
  Project.Paint();
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Project.RenderedFrame(), Frames);
}

TEST_F(ProjectRender, EndUpdateWithoutMessagesRendersAtOnceAndFlushes) {
  const int Frames = Project.RenderedFrame();
  Project.BeginUpdate();
  Project.EndUpdate(false);
  EXPECT_EQ(Project.RenderedFrame(), Frames + 1);
  EXPECT_EQ(Host.FlushCount(), 1);
  EXPECT_EQ(Project.Buffer().Width(), 440);
  EXPECT_EQ(Project.Buffer().Height(), 340);
}

TEST_F(ProjectRender, HiddenControlIsNotRenderedUntilItsNextPaintRequest) {
  // The command-line tool's view is never shown: painting a page for an export must not render
  // the view once more afterwards (at print size, with no client area to show it in).
  TGR32_CorePage& Page = AddPage();
  Host.SetShowing(false);
  const int Frames = Project.RenderedFrame();
  const int Invalidated = Host.InvalidateCount(), Flushed = Host.FlushCount();
  Project.BeginUpdate();
  Project.EndUpdate(false);
  EXPECT_EQ(Project.RenderedFrame(), Frames);
  TBitmap32 Target(80, 60);
  Page.PaintTo(Target, Target.BoundsRect());
  EXPECT_EQ(Project.RenderedFrame(), Frames);
  EXPECT_EQ(Host.FlushCount(), Flushed);
  EXPECT_EQ(Host.InvalidateCount(), Invalidated);
  EXPECT_TRUE(Project.RenderedEnable());
  EXPECT_FALSE(Project.RenderedProgress);
  EXPECT_EQ(Project.UpdateCount(), 0);
  Project.Paint();
  EXPECT_EQ(Project.RenderedFrame(), Frames + 1);
}

/// A tool-list layer whose painting fails, to see the render recover.
class TThrowingLayer : public TCustomLayer {
 public:
  using TCustomLayer::TCustomLayer;
  void Paint(TBitmap32&) override {
    if (Throw) throw std::runtime_error("paint failed");
  }
  bool Throw = true;
};

TEST_F(ProjectRender, ErrorsWhileDrawingAreSwallowedAndEverySwitchComesBack) {
  auto& Bad = Project.Layers().Add<TThrowingLayer>();
  Project.SetOnRefresh([](TGR32_RebuildEvent&) { throw std::runtime_error("refresh failed"); });
  Project.RefreshEvent().Rebuild("Any");
  Project.BeginUpdate();
  EXPECT_NO_THROW(Project.EndUpdate(false));
  EXPECT_TRUE(Project.RenderedEnable());
  EXPECT_TRUE(Project.History().Enable());
  // The counter is idle again, so the next closed bracket renders normally.
  EXPECT_EQ(Project.UpdateCount(), 0);
  const int Frames = Project.RenderedFrame();
  Bad.Throw = false;
  Project.BeginUpdate();
  Project.EndUpdate(false);
  EXPECT_EQ(Project.RenderedFrame(), Frames + 1);
  EXPECT_EQ(Project.UpdateCount(), -1);
}

/// A tool-list layer that changes the document while it paints.
class TMeddlingLayer : public TCustomLayer {
 public:
  using TCustomLayer::TCustomLayer;
  void Paint(TBitmap32&) override {
    if (Page) Page->SetCaption("changed while painting");
  }
  TGR32_CorePage* Page = nullptr;
};

TEST_F(ProjectRender, NothingPaintedIsRecorded) {
  TGR32_CorePage& Page = AddPage();
  Project.Layers().Add<TMeddlingLayer>().Page = &Page;
  Project.BeginUpdate();
  Project.EndUpdate(false);
  EXPECT_EQ(Page.Caption(), "changed while painting");
  EXPECT_EQ(Project.History().Count(), 0);
  EXPECT_TRUE(Project.History().Enable());
}

TEST_F(ProjectRender, DrawsBackgroundPageFrameAndPage) {
  Project.SetDesigned(false);
  TGR32_CorePage& Page = AddPage();
  Page.SetFillSolidColor(0xFF00FF00u);
  Host.SetColor(0xFF101010u);
  Project.BeginUpdate();
  Project.EndUpdate(false);
  const TBitmap32& B = Project.Buffer();
  // 800 × 600 in 440 × 340: scale 0.5 at (20, 20); frame one pixel outside.
  EXPECT_EQ(B.Pixel(5, 5), 0xFF101010u);
  EXPECT_EQ(B.Pixel(19, 19), 0xFF000000u);
  EXPECT_EQ(B.Pixel(420, 320), 0xFF000000u);
  EXPECT_EQ(B.Pixel(20, 20), 0xFF00FF00u);
  EXPECT_EQ(B.Pixel(419, 319), 0xFF00FF00u);
  EXPECT_EQ(B.Pixel(430, 330), 0xFF101010u);
}

}  // namespace
}  // namespace mozaro::test
