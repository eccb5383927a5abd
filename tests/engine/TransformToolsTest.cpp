// The group frame, the rubber band, the creator, the grid and the shape point editor, driven
// through the project's input where a user would drive them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineProjectFixture.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_ShapeBuilder.h"
#include "components/TGR32_TriangleShape.h"
#include "engine/TGR32_ClipartLayer.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_TransformCreator.h"
#include "engine/TGR32_TransformGrid.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformSelect.h"
#include "engine/TGR32_TransformShape.h"
#include "storage/TSonTag.h"
#include "startup/MozaroStartup.h"

namespace mozaro::test {
namespace {

using enum TShiftStateItem;
using enum TGR32_TransformGroupLayerAlignedMode;
using enum TGR32_TransformGroupLayerCenteredMode;

/// An 800 × 600 page shown 1:1 at (20, 20) in an 840 × 640 control.
class TransformToolsTest : public EngineProjectFixture {
 protected:
  // Forwards to the base fixture's suite setup with nothing added.
  static void SetUpTestSuite() {
    EngineProjectFixture::SetUpTestSuite();
  }

  // Each test gets a fresh page shown 1:1, so control coordinates are page coordinates plus 20.
  void SetUp() override {
    EngineProjectFixture::SetUp();
    Page = &AddPageShownOneToOne();
  }

  // Adds a core layer at R, in page coordinates, turned by Angle.
  TGR32_CoreLayer& AddLayer(TFloatRect R, float Angle = 0) {
    auto& L = Page->Layers().Add<TGR32_CoreLayer>();
    L.SetLocation(R);
    L.SetAngle(Angle);
    return L;
  }
  /// A and B selected as a group, the history empty, the view painted.
  void Group(TGR32_CoreLayer& A, TGR32_CoreLayer& B) {
    // History is cleared before selecting. The first call replaces the selection with A and the
    // second adds B, which makes a two-member group.
    Project.History().Clear();
    Project.SelectLayer(&A, false);
    Project.SelectLayer(&B, true);
    Project.Paint();
  }
  void Drag(TPoint From, TPoint To, TShiftState Shift = {}) {
    Project.Paint();
    Project.MouseDown(TMouseButton::mbLeft, Shift, From.X, From.Y);
    // One move goes to the midpoint, rounded by integer division, and one goes to To, so each drag
    // passes an intermediate position before the release.
    Project.MouseMove(Shift, (From.X + To.X) / 2, (From.Y + To.Y) / 2);
    Project.MouseMove(Shift, To.X, To.Y);
    Project.MouseUp(TMouseButton::mbLeft, Shift, To.X, To.Y);
  }
  TGR32_TransformGroupLayer& GroupFrame() { return Project.TransformGroupLayer(); }

  TGR32_CorePage* Page = nullptr;
};

// ---------------------------------------------------------------- group frame

TEST_F(TransformToolsTest, GroupMoveIsOneUndoStepForAllMembers) {
  auto& A = AddLayer({100, 100, 200, 200});
  auto& B = AddLayer({300, 300, 400, 400}, 30);
  Group(A, B);
  ASSERT_TRUE(GroupFrame().Visible());
  EXPECT_EQ(GroupFrame().LayerCount(), 2);
  // Pressed inside A (control = page + 20); both members move.
  Drag(TPoint{160, 170}, TPoint{190, 190});
  EXPECT_EQ(A.Location(), (TFloatRect{130, 120, 230, 220}));
  EXPECT_EQ(B.Location(), (TFloatRect{330, 320, 430, 420}));
  EXPECT_EQ(B.Angle(), 30);
  EXPECT_FALSE(A.FastRebuild());
  // One history step covers both members, so one undo restores both.
  EXPECT_EQ(Project.History().Count(), 1);
  EXPECT_EQ(GroupFrame().LayerCount(), 2);
  Project.History().Undo();
  EXPECT_EQ(A.Location(), (TFloatRect{100, 100, 200, 200}));
  EXPECT_EQ(B.Location(), (TFloatRect{300, 300, 400, 400}));
}

TEST_F(TransformToolsTest, GroupMoveWithoutRefreshDragMovesNothing) {
  auto& A = AddLayer({100, 100, 200, 200});
  auto& B = AddLayer({300, 300, 400, 400});
  Group(A, B);
  // With RefreshDrag off, the group drag changes no location and records nothing.
  GroupFrame().SetRefreshDrag(false);
  Drag(TPoint{160, 170}, TPoint{190, 190});
  EXPECT_EQ(A.Location(), (TFloatRect{100, 100, 200, 200}));
  EXPECT_EQ(B.Location(), (TFloatRect{300, 300, 400, 400}));
  EXPECT_EQ(Project.History().Count(), 0);
}

TEST_F(TransformToolsTest, ALockedMemberBlocksTheGroupMoveWithTheHint) {
  auto& A = AddLayer({100, 100, 200, 200});
  auto& B = AddLayer({300, 300, 400, 400});
  // Locking B before grouping blocks the drag even though the press lands inside the unlocked A.
  B.SetLock(true);
  Group(A, B);
  Project.MouseDown(TMouseButton::mbLeft, {}, 160, 170);
  Project.MouseMove({}, 190, 190);
  EXPECT_EQ(Host.Hint(), TGR32_TransformGroupLayer::LayersLockHint());
  Project.MouseUp(TMouseButton::mbLeft, {}, 190, 190);
  EXPECT_EQ(A.Location(), (TFloatRect{100, 100, 200, 200}));
  EXPECT_EQ(Project.History().Count(), 0);
}

TEST_F(TransformToolsTest, AlignedUsesTurnedBoundsForEdgesAndLocationsForSizes) {
  // For A at 100..200 turned 45°, the turned bounds span 150 ± D, about 79.29 to 220.71.
  const float D = 50 * std::sqrt(2.0f);  // half the diagonal of A, turned by 45°
  struct TCase {
    TGR32_TransformGroupLayerAlignedMode Mode;
    TFloatRect A, B;  // before (A turned by 45° in the edge rows)
    float Angle;
    TFloatRect ExpectA, ExpectB;
  };
  // With left, B moves so its left edge meets A's turned left, 150 − D ≈ 79.29. With right, A
  // moves so its turned right meets B's right at 400, which puts its centre at 400 − D. The size
  // rows use unturned locations: max width stretches A to B's 300 about A's centre 150 (0 to 300),
  // and min width shrinks B to 100 about its centre 450 (400 to 500).
  const TCase Cases[] = {
      {tglamLeft, {100, 100, 200, 200}, {300, 150, 400, 350}, 45, {100, 100, 200, 200}, {150 - D, 150, 250 - D, 350}},
      {tglamRight, {100, 100, 200, 200}, {300, 150, 400, 350}, 45, {350 - D, 100, 450 - D, 200}, {300, 150, 400, 350}},
      {tglamTop, {100, 100, 200, 200}, {300, 150, 400, 350}, 45, {100, 100, 200, 200}, {300, 150 - D, 400, 350 - D}},
      {tglamBottom, {100, 100, 200, 200}, {300, 150, 400, 350}, 45, {100, 300 - D, 200, 400 - D}, {300, 150, 400, 350}},
      {tglamMaxWidth, {100, 100, 200, 200}, {300, 300, 600, 400}, 0, {0, 100, 300, 200}, {300, 300, 600, 400}},
      {tglamMinWidth, {100, 100, 200, 200}, {300, 300, 600, 400}, 0, {100, 100, 200, 200}, {400, 300, 500, 400}},
      {tglamMinHeight, {100, 100, 200, 200}, {300, 300, 600, 500}, 0, {100, 100, 200, 200}, {300, 350, 600, 450}},
      {tglamMaxHeight, {100, 100, 200, 200}, {300, 300, 600, 500}, 0, {100, 50, 200, 250}, {300, 300, 600, 500}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(C.Mode));
    auto& A = AddLayer(C.A, C.Angle);
    auto& B = AddLayer(C.B);
    Group(A, B);
    GroupFrame().Aligned(C.Mode);
    auto Near = [](TFloatRect Got, TFloatRect Want) {
      EXPECT_NEAR(Got.Left, Want.Left, 1e-3);
      EXPECT_NEAR(Got.Top, Want.Top, 1e-3);
      EXPECT_NEAR(Got.Right, Want.Right, 1e-3);
      EXPECT_NEAR(Got.Bottom, Want.Bottom, 1e-3);
    };
    Near(A.Location(), C.ExpectA);
    Near(B.Location(), C.ExpectB);
    EXPECT_EQ(A.Angle(), C.Angle);
    EXPECT_EQ(Project.History().Count(), 1);
    // The refresh event carries the aligned key.
    EXPECT_TRUE(Project.RefreshEvent().IsKey(TGR32_TransformGroupLayer::KeyAligned));
    Project.History().Undo();
    EXPECT_EQ(A.Location(), C.A);
    EXPECT_EQ(B.Location(), C.B);
    // Both layers are deleted before the next case adds its own pair.
    A.Delete();
    B.Delete();
  }
}

TEST_F(TransformToolsTest, CenteredPutsTheJointBoundsOnThePageCentre) {
  struct TCase {
    TGR32_TransformGroupLayerCenteredMode Mode;
    TFloatPoint Shift;
  };
  // Joint bounds (100, 100, 400, 400), centre (250, 250); page centre (400, 300).
  const TCase Cases[] = {{tglcmHorizontal, {150, 0}}, {tglcmVertical, {0, 50}}, {tglcmAbsolute, {150, 50}}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(int(C.Mode));
    auto& A = AddLayer({100, 100, 200, 200});
    auto& B = AddLayer({300, 300, 400, 400});
    Group(A, B);
    GroupFrame().Centered(C.Mode);
    EXPECT_EQ(A.Location(), (TFloatRect{100 + C.Shift.X, 100 + C.Shift.Y, 200 + C.Shift.X, 200 + C.Shift.Y}));
    EXPECT_EQ(B.Location(), (TFloatRect{300 + C.Shift.X, 300 + C.Shift.Y, 400 + C.Shift.X, 400 + C.Shift.Y}));
    EXPECT_EQ(Project.History().Count(), 1);
    A.Delete();
    B.Delete();
  }
}

TEST_F(TransformToolsTest, GroupHitTestFollowsTheMembersTurnedOutlines) {
  auto& A = AddLayer({100, 100, 200, 200}, 45);
  auto& B = AddLayer({300, 300, 400, 400});
  Group(A, B);
  // The centre of A (even exactly) and a point of the turned square outside its unturned box.
  EXPECT_EQ(GroupFrame().GetDragState(170, 170), TGR32_TransformGroupLayerDragState::tgldsMove);
  EXPECT_EQ(GroupFrame().GetDragState(170, 105), TGR32_TransformGroupLayerDragState::tgldsMove);
  // A corner of the unturned box lies outside the turned square.
  EXPECT_EQ(GroupFrame().GetDragState(125, 125), TGR32_TransformGroupLayerDragState::tgldsNone);
  // This point lies inside B, which is not turned.
  EXPECT_EQ(GroupFrame().GetDragState(370, 370), TGR32_TransformGroupLayerDragState::tgldsMove);
  Project.ClearSelect();
  // Clearing the selection hides the group frame.
  EXPECT_FALSE(GroupFrame().Visible());
}

// ---------------------------------------------------------------- rubber band

TEST_F(TransformToolsTest, RubberBandTogglesLayersWhoseVisiblePixelsItTouches) {
  auto& L = Page->Layers().Add<TGR32_ClipartLayer>();
  // Opaque left half, transparent right half.
  L.Picture().SetName(WriteImage("half.png", 40, 40, [](int X, int) { return X < 20 ? 0xFFFF0000u : 0x00000000u; }));
  L.SetLocation(TFloatRect{100, 100, 300, 300});  // control (120, 120) – (320, 320)
  Project.TransformSelect().SetEnable(true);
  Project.History().Clear();
  Project.Paint();

  // Over transparent pixels only: nothing.
  Drag(TPoint{340, 150}, TPoint{240, 200});
  EXPECT_FALSE(Project.IsSelectLayer(&L));
  EXPECT_FALSE(Project.TransformSelect().IsWork());
  // Over the opaque half: selected.
  Drag(TPoint{340, 150}, TPoint{150, 200});
  EXPECT_TRUE(Project.IsSelectLayer(&L));
  EXPECT_EQ(Page->ActiveLayer(), &L);
  // The same band with Shift toggles it off again.
  Drag(TPoint{340, 150}, TPoint{150, 200}, {ssShift});
  EXPECT_FALSE(Project.IsSelectLayer(&L));
  // Selection changes made by the band record no history.
  EXPECT_EQ(Project.History().Count(), 0);
}

TEST_F(TransformToolsTest, RubberBandIsInPageCoordinatesAndPaintsWhileDragging) {
  Project.TransformSelect().SetEnable(true);
  Project.MouseDown(TMouseButton::mbLeft, {}, 100, 100);
  Project.MouseMove({}, 60, 140);
  EXPECT_TRUE(Project.TransformSelect().IsWork());
  // The band runs from the press to the current point in page coordinates, (100, 100) and (60,
  // 140) each minus 20. The corners are not ordered, so Left exceeds Right here.
  EXPECT_EQ(Project.TransformSelect().Location(), (TFloatRect{80, 80, 40, 120}));
  const TBitmap32& Screen = Project.Paint();
  // Control x 60 is page x 40, the band's left edge, whose pixel must differ from the band's
  // inside at control x 80.
  EXPECT_EQ(Screen.Pixel(60, 120) >> 24, 0xFFu);  // the edge, blended over the page
  EXPECT_NE(Screen.Pixel(60, 120), Screen.Pixel(80, 120));
  Project.MouseUp(TMouseButton::mbLeft, {}, 60, 140);
  EXPECT_FALSE(Project.TransformSelect().IsWork());

  // Disabled (the default) it does nothing.
  Project.TransformSelect().SetEnable(false);
  Project.MouseDown(TMouseButton::mbLeft, {}, 100, 100);
  EXPECT_FALSE(Project.TransformSelect().IsWork());
  Project.MouseUp(TMouseButton::mbLeft, {}, 100, 100);
}

// ---------------------------------------------------------------- creator

TEST_F(TransformToolsTest, CreatorDragsOneRectangleThenDisarms) {
  auto& Under = AddLayer({50, 50, 300, 300});
  std::vector<TFloatRect> Created;
  // OnCreate collects each rectangle the creator produces.
  Project.TransformCreator().OnCreate = [&](TGR32_TransformCreator&, TFloatRect R) { Created.push_back(R); };
  Project.TransformCreator().SetEnable(true);
  Project.Paint();
  // The press at control (200, 170) is page (180, 150), inside Under.
  Project.MouseDown(TMouseButton::mbLeft, {}, 200, 170);
  EXPECT_TRUE(Project.TransformCreator().IsWork());
  Project.MouseMove({}, 150, 120);
  Project.MouseMove({}, 100, 100);
  Project.MouseUp(TMouseButton::mbLeft, {}, 100, 100);
  ASSERT_EQ(Created.size(), 1u);
  // Press and release at page (180, 150) and (80, 80) give a rectangle with its corners ordered,
  // unlike the rubber band.
  EXPECT_EQ(Created[0], (TFloatRect{80, 80, 180, 150}));
  // Producing one rectangle disarms the creator.
  EXPECT_FALSE(Project.TransformCreator().Enable());
  EXPECT_FALSE(Project.TransformCreator().IsWork());
  // The press did not reach the page.
  EXPECT_FALSE(Project.IsSelectLayer(&Under));
  // Disarmed: the next drag is an ordinary one.
  Drag(TPoint{200, 170}, TPoint{100, 100});
  EXPECT_EQ(Created.size(), 1u);
  // The ordinary press at page (180, 150) lands inside Under and selects it.
  EXPECT_TRUE(Project.IsSelectLayer(&Under));
}

TEST_F(TransformToolsTest, CreatorPreviewsItsLayerAtTheBand) {
  // A layer with no owner, kept on the stack, serves as the preview.
  TGR32_CoreLayer Preview(nullptr);
  Project.TransformCreator().SetLayer(&Preview);
  Project.TransformCreator().SetEnable(true);
  Project.MouseDown(TMouseButton::mbLeft, {}, 100, 100);
  Project.MouseMove({}, 160, 130);
  Project.Paint();
  // The preview's location equals the mouse positions as given, (100, 100) and (160, 130), with no
  // 20-pixel page offset taken off.
  EXPECT_EQ(Preview.Location(), (TFloatRect{100, 100, 160, 130}));
  Project.MouseUp(TMouseButton::mbLeft, {}, 160, 130);
  // Detaching here leaves the creator with no pointer to the local layer once that layer is
  // destroyed.
  Project.TransformCreator().SetLayer(nullptr);
}

// ---------------------------------------------------------------- grid

TEST_F(TransformToolsTest, GridSnapsEdgesWithinItsMagnet) {
  Page->PageFormat().SetWidth(1000);
  Page->PageFormat().SetHeight(1000);
  ASSERT_EQ(Page->Width(), 1000);
  ASSERT_EQ(Page->Height(), 1000);
  TGR32_TransformGrid& Grid = Project.TransformGrid();
  // A 1000 × 1000 page gives cells of 100 × 100.
  EXPECT_EQ(Grid.CellSize(1000, 1000), (TFloatPoint{100, 100}));
  const TFloatRect R{95, 305, 189, 405};
  EXPECT_EQ(Grid.Align(R, false, 0), R);  // disabled: unchanged
  Grid.SetEnable(true);
  EXPECT_TRUE(Grid.Visible());
  struct TCase {
    TFloatRect Rect;
    bool Moving;
    TFloatRect Expected;
  };
  // Lines fall every 100 and edges within 10 of a line snap. For a rectangle that is not moving,
  // each edge snaps alone: 95 → 100, 305 → 300 and 405 → 400, while 189, 11 from 200, stays. A
  // moving rectangle keeps its size: 95 → 100 shifts it by 5, its right edge reaches 194, within
  // reach of 200, and the final shift puts it at 106 to 200.
  const TCase Cases[] = {
      {{95, 305, 189, 405}, false, {100, 300, 189, 400}},  // 95 → 100, 189 stays
      {{89, 289, 189, 389}, true, {89, 289, 189, 389}},    // nothing within 10
      {{95, 300, 189, 400}, true, {106, 300, 200, 400}},   // left snaps, then right wins
      {{150, 111, 250, 239}, true, {150, 111, 250, 239}},  // 11 from a line: too far
      {{150, 110, 250, 240}, true, {150, 100, 250, 230}},  // 10 from a line: snaps
  };
  for (const TCase& C : Cases) EXPECT_EQ(Grid.Align(C.Rect, C.Moving, 30), C.Expected);

  // The frame's moves go through the grid: a layer pulled 10 page pixels off a line snaps back.
  auto& L = AddLayer({100, 100, 200, 200});
  Project.SelectLayer(&L, false);
  Project.Paint();
  // The viewport scale converts page distances to mouse pixels, so the drags below move 10 and 15
  // page pixels.
  const float S = Project.TransformLayer().LayerCollection()->GetViewportScale().X;  // 0.6
  const TPoint C{Round(Project.TransformLayer().MoveHandle().Point().X) + 5,
                 Round(Project.TransformLayer().MoveHandle().Point().Y) + 3};
  Drag(C, TPoint{C.X - Round(10 * S), C.Y});
  // A 10-pixel pull puts the left edge at 90, within reach of the line at 100, so the layer snaps
  // back. A 15-pixel pull puts it at 85, out of reach, so it stays there.
  EXPECT_EQ(L.Location(), (TFloatRect{100, 100, 200, 200}));
  Drag(C, TPoint{C.X - Round(15 * S), C.Y});
  EXPECT_NEAR(L.Location().Left, 85, 1e-3);
  Grid.SetEnable(false);
  EXPECT_FALSE(Grid.Visible());
}

TEST_F(TransformToolsTest, GridPaintsMainAndDashedLinesOverThePage) {
  TGR32_TransformGrid& Grid = Project.TransformGrid();
  Grid.SetEnable(true);
  const TBitmap32& Screen = Project.Paint();
  // GetPageRect(-1) gives the page rectangle in control pixels, and the cell size is computed from
  // its size.
  const TRect R = Project.GetPageRect(-1);
  const TFloatPoint Cell = Grid.CellSize(float(R.Width()), float(R.Height()));
  // Line 0 is a main line, line 1 dashed (two pixels on, two off).
  EXPECT_EQ(Screen.Pixel(R.Left, R.Top + 7), 0xFFFF0000u);
  const int32_t X1 = Round(R.Left + Cell.X);
  int Dark = 0;
  for (int Y = R.Top + 4; Y < R.Top + 12; ++Y) Dark += Screen.Pixel(X1, Y) == 0xFF000000u;
  EXPECT_EQ(Dark, 4);
}

// ---------------------------------------------------------------- shape editor

TEST_F(TransformToolsTest, ShapeEditorDragsAPointAsOneUndoStep) {
  auto& L = Page->Layers().Add<TGR32_ShapeLayer>();
  // The triangle builder makes one contour of three points.
  L.Shape().CreateBuilder<TGR32_TriangleShape>();
  L.SetLocation(TFloatRect{100, 100, 300, 200});
  Project.SelectLayer(&L, false);
  Project.History().Clear();
  TGR32_TransformShape& Editor = Project.TransformShape();
  Editor.Edit(&L);
  ASSERT_TRUE(Editor.Visible());
  ASSERT_EQ(Editor.Shape().Drawed().Points().size(), 1u);
  ASSERT_EQ(Editor.Shape().Drawed().Points()[0].size(), 3u);
  Project.Paint();
  // Point 2 of contour 0, taken on screen, is the point the drag grabs.
  const TFloatPoint Apex = Editor.PointOnScreen(0, 2);
  const TPoint From{Round(Apex.X), Round(Apex.Y)};
  EXPECT_EQ(Editor.GetDragState(From.X, From.Y), TGR32_TransformShapeDragState::tsdsMovePoint);
  Drag(From, TPoint{From.X + 30, From.Y});
  const TFloatPoint Moved = Editor.PointOnScreen(0, 2);
  // The 1.5 tolerance absorbs the rounding of the grab point to whole pixels.
  EXPECT_NEAR(Moved.X - Apex.X, 30, 1.5);
  EXPECT_NEAR(Moved.Y, Apex.Y, 1e-3);
  // The layer took the edited outline as a free polygon, recorded once.
  EXPECT_EQ(L.Shape().Builder(), nullptr);
  EXPECT_EQ(Project.History().Count(), 1);
  // Moving a point leaves the layer's location as it was.
  EXPECT_EQ(L.Location(), (TFloatRect{100, 100, 300, 200}));
  Project.History().Undo();
  // Undo brings back the triangle builder, identified by its class name.
  ASSERT_NE(L.Shape().Builder(), nullptr);
  EXPECT_EQ(L.Shape().Builder()->ClassName(), TGR32_TriangleShape::StaticClassName);
  // Selecting another layer closes the editor.
  auto& Other = AddLayer({500, 400, 600, 500});
  Project.SelectLayer(&Other, false);
  EXPECT_FALSE(Editor.Visible());
  // Closing the editor also clears its target.
  EXPECT_EQ(Editor.Target(), nullptr);
}

// ---------------------------------------------------------------- settings

TEST_F(TransformToolsTest, ToolSettingsRoundTripThroughEnvSon) {
  Project.TransformSelect().SetEnable(true);
  Project.TransformSelect().SetFillColor(0x00FFFFFFu);
  Project.TransformSelect().SetEdgeColor(0x80123456u);
  GroupFrame().SetCropped(true);
  GroupFrame().SetHandles(TGR32_TransformGroupLayerHandles::FromBits(0x30));
  GroupFrame().SetRefreshDrag(false);
  Project.TransformShape().SetHandles(TGR32_TransformShapeHandles::FromBits(5));
  TSonTag Env("TGR32_QvoProjectView");
  Project.SaveEnvSonTags(Env);
  const TSonTag* Select = Env.FindTag(u"TGR32_TransformSelect");
  ASSERT_NE(Select, nullptr);
  // Colours are written as $ plus eight hex digits, so the alpha byte appears even when it is
  // zero.
  EXPECT_EQ(Select->FindTag(u"FillColor")->Value(), "$00FFFFFF");
  EXPECT_EQ(Select->FindTag(u"EdgeColor")->Value(), "$80123456");
  // The tools' tags come first, in this order.
  EXPECT_EQ(Env.Items(0).Name(), "TGR32_TransformSelect");
  EXPECT_EQ(Env.Items(1).Name(), "TGR32_TransformLayer");
  EXPECT_EQ(Env.Items(2).Name(), "TGR32_TransformGroupLayer");
  EXPECT_EQ(Env.Items(3).Name(), "TGR32_TransformShape");

  const QString File = Temp.filePath("Env.son");
  ASSERT_TRUE(Project.SaveEnvSon(File));
  // A fresh view reads the file back, so matching values must come from the file.
  TGR32_QvoProjectView Other;
  ASSERT_TRUE(Other.LoadEnvSon(File));
  EXPECT_TRUE(Other.TransformSelect().Enable());
  EXPECT_EQ(Other.TransformSelect().FillColor(), 0x00FFFFFFu);
  EXPECT_EQ(Other.TransformSelect().EdgeColor(), 0x80123456u);
  EXPECT_TRUE(Other.TransformGroupLayer().Cropped());
  EXPECT_EQ(Other.TransformGroupLayer().Handles().Bits(), 0x30u);
  EXPECT_FALSE(Other.TransformGroupLayer().RefreshDrag());
  EXPECT_EQ(Other.TransformShape().Handles().Bits(), 5u);

  // The group's and the shape editor's handle sets are one byte.
  TSonTag Tag("TGR32_TransformGroupLayer");
  // Of $1F0F0, only the low byte 0xF0 is kept.
  Tag.Add("Handles", "$1F0F0");
  GroupFrame().LoadSonTags(Tag);
  EXPECT_EQ(GroupFrame().Handles().Bits(), 0xF0u);
}

}  // namespace
}  // namespace mozaro::test
