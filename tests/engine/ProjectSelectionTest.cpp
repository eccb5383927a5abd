// Mouse dispatch to the page's layers and the selection rules of clicks.
#include <gtest/gtest.h>

#include "EngineProjectFixture.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_ToolLayer.h"

namespace mozaro::test {
namespace {

using enum TShiftStateItem;

class ProjectSelection : public EngineProjectFixture {
 protected:
  void SetUp() override {
    EngineProjectFixture::SetUp();
    Project.SetDesigned(false);  // 800 × 600 page at scale 0.5, shift (20, 20)
    // Alpha hit testing is switched off, so a click anywhere inside a layer's rectangle hits it.
    Project.SetLayerAlphaHit(false);
    Page = &AddPage();
    A = &AddLayer({100, 100, 300, 300});  // control (70, 70) – (170, 170)
    B = &AddLayer({400, 100, 600, 300});  // control (220, 70) – (320, 170)
    C = &AddLayer({100, 350, 300, 550});  // control (70, 195) – (170, 295)
    // Adding the layers was recorded in the history. Clearing it lets the tests count only what
    // clicks add, which must be nothing.
    Project.History().Clear();
    Project.Paint();  // places the layers' outlines on screen
  }
  TGR32_CoreLayer& AddLayer(TFloatRect R) {
    auto& L = Page->Layers().Add<TGR32_CoreLayer>();
    L.SetLocation(R);
    return L;
  }
  // Button down and up at the same point, with the same shift state.
  void Click(TPoint P, TShiftState Shift = {}, TMouseButton Button = TMouseButton::mbLeft) {
    Project.MouseDown(Button, Shift, P.X, P.Y);
    Project.MouseUp(Button, Shift, P.X, P.Y);
  }
  // The group holds layers only while two or more are selected. A single selection shows up as the
  // page's active layer, with a count of 0.
  int GroupCount() { return Project.TransformGroupLayer().LayerCount(); }

  // Each point lies inside one layer's control rectangle, e.g. OnC (120, 245) lies in (70, 195) –
  // (170, 295). Empty (370, 300) is on the page, which spans (20, 20) – (420, 320), but outside
  // every layer.
  static constexpr TPoint OnA{120, 120}, OnB{270, 120}, OnC{120, 245}, Empty{370, 300};
  TGR32_CorePage* Page = nullptr;
  TGR32_CoreLayer *A = nullptr, *B = nullptr, *C = nullptr;
};

TEST_F(ProjectSelection, ClickSelectsTheLayerUnderThePointAndEmptyAreaClears) {
  Click(OnB);
  EXPECT_EQ(Page->ActiveLayer(), B);
  EXPECT_EQ(Project.TransformLayer().Layer(), B);
  EXPECT_TRUE(Project.IsSelectLayer(B));
  Click(Empty);
  EXPECT_EQ(Page->ActiveLayer(), nullptr);
  EXPECT_EQ(Project.TransformLayer().Layer(), nullptr);
  // The empty click must not leave the mouse captured.
  EXPECT_FALSE(Host.MouseCaptured());
  // Selection records nothing.
  EXPECT_EQ(Project.History().Count(), 0);
}

TEST_F(ProjectSelection, ShiftClicksBuildAndToggleTheGroup) {
  Click(OnA);
  Click(OnB, {ssShift});
  // Once two layers are grouped, there is no single active layer.
  EXPECT_EQ(Page->ActiveLayer(), nullptr);
  EXPECT_EQ(GroupCount(), 2);
  EXPECT_TRUE(Project.IsSelectLayer(A));
  EXPECT_TRUE(Project.IsSelectLayer(B));
  // Shift-click on empty area keeps the selection (and would start a rubber band).
  Click(Empty, {ssShift});
  EXPECT_EQ(GroupCount(), 2);
  // Toggling B off leaves one layer, which becomes the active layer again.
  Click(OnB, {ssShift});
  EXPECT_EQ(GroupCount(), 0);
  EXPECT_EQ(Page->ActiveLayer(), A);
}

TEST_F(ProjectSelection, RightClicksKeepAGroupButSelectAnOutsiderAlone) {
  Click(OnA);
  Click(OnB, {ssShift});
  ASSERT_EQ(GroupCount(), 2);
  // A right-click on a group member keeps the group, while a right-click outside it (OnC) selects
  // only that layer.
  Click(OnA, {}, TMouseButton::mbRight);
  EXPECT_EQ(GroupCount(), 2);
  EXPECT_EQ(Page->ActiveLayer(), nullptr);
  Click(OnC, {}, TMouseButton::mbRight);
  EXPECT_EQ(GroupCount(), 0);
  EXPECT_EQ(Page->ActiveLayer(), C);
}

TEST_F(ProjectSelection, DoubleClicksAndDisabledSelectionChangeNothing) {
  Click(OnA);
  // The double-click flag leaves the selection unchanged.
  Click(OnB, {ssDouble});
  EXPECT_EQ(Page->ActiveLayer(), A);
  Project.SetSelectedLayer(false);
  Click(OnB);
  EXPECT_EQ(Page->ActiveLayer(), A);
}

TEST_F(ProjectSelection, SelectAndUnselectByCall) {
  // The second argument adds to the existing selection, so A, B and C end up in one group of
  // three.
  Project.SelectLayer(A, false);
  Project.SelectLayer(B, true);
  Project.SelectLayer(C, true);
  EXPECT_EQ(GroupCount(), 3);
  Project.UnSelectLayer(B);
  EXPECT_EQ(GroupCount(), 2);
  EXPECT_EQ(Page->ActiveLayer(), nullptr);
  Project.UnSelectLayer(C);
  EXPECT_EQ(GroupCount(), 0);
  EXPECT_EQ(Page->ActiveLayer(), A);
  Project.ClearSelect();
  EXPECT_FALSE(Project.IsSelectLayer(A));
}

TEST_F(ProjectSelection, FreedLayersLeaveNoDanglingSelection) {
  Click(OnA);
  // With a history depth of 1, the next recorded change (the caption below) pushes the deletion
  // out of the history. The page then holds only two layers.
  Project.History().SetDepth(1);
  A->Delete();
  EXPECT_EQ(Page->ActiveLayer(), nullptr);
  B->SetCaption("pushes the deletion off the history");
  EXPECT_EQ(Page->Layers().Count(), 2);
  Project.Paint();
  // The click at A's old place finds no layer, which shows the selection no longer points at A.
  Click(OnA);  // where A was: now empty page
  EXPECT_EQ(Page->ActiveLayer(), nullptr);
}

}  // namespace
}  // namespace mozaro::test
