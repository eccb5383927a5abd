// Page placement in the control, the viewport of both layer lists, resizes and the active page.
#include <gtest/gtest.h>

#include "EngineProjectFixture.h"
#include "engine/TGR32_ToolLayer.h"

namespace mozaro::test {
namespace {

class ProjectView : public EngineProjectFixture {
 protected:
  void SetUp() override {
    EngineProjectFixture::SetUp();
    // Release mode: the default format is then 800 × 600 page pixels.
    Project.SetDesigned(false);
  }
};

TEST_F(ProjectView, PagePlacementFitsWithATwentyPixelMargin) {
  struct TCase {
    TPoint Control;
    float Scale;
    TPoint Shift;
  };
  const TCase Cases[] = {
      // Available 400 × 300: ratio 0.5 on both axes.
      {{440, 340}, 0.5f, {20, 20}},
      // Wider control: the height limits (300 / 600), the page is centred horizontally:
      // 20 + 760 div 2 - 400 div 2 = 200.
      {{800, 340}, 0.5f, {200, 20}},
      // A control larger than page plus margins enlarges the page.
      {{1640, 1240}, 2.0f, {20, 20}},
      // No room at all: ratio 1.
      {{30, 30}, 1.0f, {20 + (-10) / 2 - 400, 20 + (-10) / 2 - 300}},
  };
  TGR32_CorePage& Page = AddPage();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Control.X << " x " << C.Control.Y);
    Host.SetClientSize(C.Control);
    Project.AdjustPageSize(-1);
    EXPECT_FLOAT_EQ(Project.Scale().X, C.Scale);
    EXPECT_FLOAT_EQ(Project.Scale().Y, C.Scale);
    EXPECT_FLOAT_EQ(Project.Shift().X, float(C.Shift.X));
    EXPECT_FLOAT_EQ(Project.Shift().Y, float(C.Shift.Y));
    const TRect R = Page.CachedRect();
    EXPECT_EQ(R.Left, C.Shift.X);
    EXPECT_EQ(R.Top, C.Shift.Y);
    EXPECT_EQ(R.Right - R.Left, Round(800 * C.Scale));
    EXPECT_EQ(R.Bottom - R.Top, Round(600 * C.Scale));
  }
}

TEST_F(ProjectView, WithoutActivePageTheViewIsUnscaled) {
  Project.AdjustPageSize(-1);
  EXPECT_EQ(Project.Scale(), (TFloatPoint{1, 1}));
  EXPECT_EQ(Project.Shift(), (TFloatPoint{0, 0}));
  EXPECT_TRUE(Project.GetPageRect(-1).IsEmpty());
}

TEST_F(ProjectView, ViewportOfOwnListAndPageLists) {
  TGR32_CorePage& Active = AddPage();
  TGR32_CorePage& Other = AddPage(false);
  Project.AdjustPageSize(-1);  // scale 0.5, shift (20, 20)
  // The active page's layers follow the project's zoom.
  EXPECT_EQ(Active.Layers().GetViewportScale(), (TFloatPoint{0.5f, 0.5f}));
  EXPECT_EQ(Active.Layers().GetViewportShift(), (TFloatPoint{20, 20}));
  // Another page's layers map with the page's own values only.
  EXPECT_EQ(Other.Layers().GetViewportScale(), (TFloatPoint{1, 1}));
  EXPECT_EQ(Other.Layers().GetViewportShift(), (TFloatPoint{0, 0}));
  // The tools: active page's mapping combined with the project's.
  EXPECT_EQ(Project.Layers().GetViewportScale(), (TFloatPoint{0.5f, 0.5f}));
  EXPECT_EQ(Project.Layers().GetViewportShift(), (TFloatPoint{20, 20}));
  // A point of the page maps to the same control pixel through both lists.
  EXPECT_EQ(Active.Layers().LocalToViewport({400, 300}, true), Project.Layers().LocalToViewport({400, 300}, true));
  EXPECT_EQ(Active.Layers().LocalToViewport({400, 300}, true), (TFloatPoint{220, 170}));
  Project.SetActivePage(nullptr);
  EXPECT_EQ(Project.Layers().GetViewportScale(), (TFloatPoint{1, 1}));
  EXPECT_EQ(Active.Layers().GetViewportShift(), (TFloatPoint{0, 0}));
}

TEST_F(ProjectView, ResizesDeferOneFullRebuildUntil200msAfterTheLast) {
  AddPage();
  std::vector<QStringList> Keys;
  Project.SetOnRefresh([&](TGR32_RebuildEvent& E) { Keys.push_back(E.Keys()); });
  Host.SetClientSize({840, 640});
  Project.Resize();
  // Placement is immediate.
  EXPECT_FLOAT_EQ(Project.Scale().X, 1.0f);
  Host.Advance(100);
  Host.SetClientSize({440, 340});
  Project.Resize();
  EXPECT_FLOAT_EQ(Project.Scale().X, 0.5f);
  Host.Advance(199);
  EXPECT_EQ(Host.DeferredRuns(), 0);
  Host.Advance(1);
  EXPECT_EQ(Host.DeferredRuns(), 1);
  Host.Advance(1000);
  EXPECT_EQ(Host.DeferredRuns(), 1);
  Project.Paint();
  ASSERT_FALSE(Keys.empty());
  EXPECT_TRUE(Keys.back().contains("Project.RebuildEvent"));
}

TEST_F(ProjectView, WaitRunsAPendingRebuildAtOnce) {
  AddPage();
  Project.Resize();
  EXPECT_TRUE(Host.DeferredPending());
  Project.Wait();
  EXPECT_FALSE(Host.DeferredPending());
  EXPECT_TRUE(Project.RefreshEvent().IsKey(u"Project.RebuildEvent"));
}

TEST_F(ProjectView, ChangingTheActivePageDropsTheSelectionAndPlacesThePage) {
  TGR32_CorePage& First = AddPage();
  TGR32_CorePage& Second = AddPage(false);
  Second.PageFormat().SetWidth(1600);
  Project.TransformGroupLayer().AddLayer(nullptr);
  Project.SetActivePage(&Second);
  EXPECT_EQ(Project.ActivePage(), &Second);
  EXPECT_EQ(Project.TransformGroupLayer().LayerCount(), 0);
  EXPECT_TRUE(Project.RefreshEvent().IsKey(u"Project.ActivePage"));
  // 1600 × 600 in 400 × 300: 0.25.
  EXPECT_FLOAT_EQ(Project.Scale().X, 0.25f);
  (void)First;
}

TEST_F(ProjectView, DeletingTheActivePageForGoodLeavesNoActivePage) {
  TGR32_CorePage& Page = AddPage();
  Project.History().SetDepth(1);
  Page.Delete();
  EXPECT_EQ(Project.ActivePage(), &Page);
  // A new entry pushes the deletion off the old end: the page is freed.
  Project.Pages().CreatePage();
  EXPECT_EQ(Project.Pages().Count(), 1);
  EXPECT_EQ(Project.ActivePage(), nullptr);
  EXPECT_NO_THROW(Project.Paint());
}

}  // namespace
}  // namespace mozaro::test
