// The single-layer frame driven through the project's mouse and key input, as a user drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QTemporaryDir>

#include "EngineProjectFixture.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro::test {
namespace {

using enum TGR32_TransformLayerDragMode;
using enum TShiftStateItem;

/// An 800 × 600 page shown 1:1 at (20, 20) in an 840 × 640 control, one layer at
/// (200, 200, 400, 300) selected in the frame.
class TransformLayerTest : public EngineProjectFixture {
 protected:
  // Clearing the history after placing the layer makes History().Count() start at zero in each
  // test. Selecting the layer gives the frame its target, and painting places the handles so their
  // Point() values can be read.
  void SetUp() override {
    EngineProjectFixture::SetUp();
    Page = &AddPageShownOneToOne();
    Layer = &Page->Layers().Add<TGR32_CoreLayer>();
    Layer->SetLocation(Start);
    Project.History().Clear();
    Project.SelectLayer(Layer, false);
    Project.Paint();
  }

  TGR32_TransformLayer& Frame() { return Project.TransformLayer(); }
  // Mouse events take integers, so a handle's float point is rounded to the nearest pixel before
  // it is pressed.
  static TPoint At(TFloatPoint P) { return TPoint{Round(P.X), Round(P.Y)}; }

  /// Press at From, move to To in Steps equal steps, release; paints first, as the user sees the
  /// frame before grabbing it.
  void Drag(TPoint From, TPoint To, int Steps = 1, TShiftState Shift = {}) {
    Project.Paint();
    Project.MouseDown(TMouseButton::mbLeft, Shift, From.X, From.Y);
    for (int I = 1; I <= Steps; ++I)
      Project.MouseMove(Shift, From.X + (To.X - From.X) * I / Steps, From.Y + (To.Y - From.Y) * I / Steps);
    Project.MouseUp(TMouseButton::mbLeft, Shift, To.X, To.Y);
  }

  /// Drags the rotation handle to the point at Degrees (measured like the frame's angle) from
  /// the frame's centre; returns the angle of the integer mouse position itself.
  double RotateTo(double Degrees) {
    Project.Paint();
    // The move handle's point is the centre from which the target angle is laid out.
    const TFloatPoint C = Frame().MoveHandle().Point();
    const TPoint From = At(Frame().RotateHandle().Point());
    // The 240-pixel radius keeps the rounding of the target to whole pixels (at most about 0.7
    // pixel) under roughly 0.17°, inside the 0.3° tolerance the rotation test allows.
    const double R = 240, A = Degrees * std::numbers::pi / 180;
    // Angle 0 points straight up from the centre and angles grow towards the left: 90° gives (C.X
    // − 240, C.Y).
    const TPoint To{Round(C.X - R * std::sin(A)), Round(C.Y - R * std::cos(A))};
    Project.MouseDown(TMouseButton::mbLeft, {}, From.X, From.Y);
    Project.MouseMove({}, To.X, To.Y);
    Project.MouseUp(TMouseButton::mbLeft, {}, To.X, To.Y);
    // The angle is measured back from the rounded mouse position with the same convention, so it
    // can differ slightly from Degrees. For example, 359° puts the mouse about 4 pixels right of
    // straight up, atan2 gives about −0.95°, and the next line turns that into about 359.05°.
    double Actual = std::atan2(-(To.X - C.X), -(To.Y - C.Y)) * 180 / std::numbers::pi;
    if (Actual < 0) Actual += 360;
    return Actual;
  }

  // Page location each test starts from and several tests reset to; it is 200 wide and 100 high.
  static constexpr TFloatRect Start{200, 200, 400, 300};
  // Both point into the project's page and are set by SetUp.
  TGR32_CorePage* Page = nullptr;
  TGR32_CoreLayer* Layer = nullptr;
};

// ---------------------------------------------------------------- sizing

TEST_F(TransformLayerTest, EachDragModeSizesFromEachHandleAsTheTableSays) {
  using S = TGR32_TransformLayerDragState;
  // The frame is 200 × 100 (proportion 2 : 1, wide); every drag moves the mouse by (20, 10).
  struct TCase {
    TGR32_TransformLayerDragMode Mode;
    S State;
    TFloatRect Expected;
  };
  // With the proportion kept, dragging the left side 20 right makes the width 180, so the height
  // becomes 90 and loses 5 at top and bottom (205, 295). A corner follows the horizontal movement,
  // so TR grows to 220 × 110 with the bottom kept and the top rising to 190 although the mouse
  // moved down. In the centre modes the opposite edge moves by the same amount. The mixed rows
  // shown match the centre rows, and the none mode leaves Start.
  const TCase Cases[] = {
      {tldmFree, S::tldsSizeL, {220, 200, 400, 300}},
      {tldmFree, S::tldsSizeT, {200, 210, 400, 300}},
      {tldmFree, S::tldsSizeR, {200, 200, 420, 300}},
      {tldmFree, S::tldsSizeB, {200, 200, 400, 310}},
      {tldmFree, S::tldsSizeTL, {220, 210, 400, 300}},
      {tldmFree, S::tldsSizeTR, {200, 210, 420, 300}},
      {tldmFree, S::tldsSizeBL, {220, 200, 400, 310}},
      {tldmFree, S::tldsSizeBR, {200, 200, 420, 310}},
      {tldmFreeProportion, S::tldsSizeL, {220, 205, 400, 295}},
      {tldmFreeProportion, S::tldsSizeT, {210, 210, 390, 300}},
      {tldmFreeProportion, S::tldsSizeR, {200, 195, 420, 305}},
      {tldmFreeProportion, S::tldsSizeB, {190, 200, 410, 310}},
      {tldmFreeProportion, S::tldsSizeTL, {220, 210, 400, 300}},
      {tldmFreeProportion, S::tldsSizeTR, {200, 190, 420, 300}},
      {tldmFreeProportion, S::tldsSizeBL, {220, 200, 400, 290}},
      {tldmFreeProportion, S::tldsSizeBR, {200, 200, 420, 310}},
      {tldmCenter, S::tldsSizeL, {220, 200, 380, 300}},
      {tldmCenter, S::tldsSizeT, {200, 210, 400, 290}},
      {tldmCenter, S::tldsSizeR, {180, 200, 420, 300}},
      {tldmCenter, S::tldsSizeB, {200, 190, 400, 310}},
      {tldmCenter, S::tldsSizeTL, {220, 210, 380, 290}},
      {tldmCenter, S::tldsSizeTR, {180, 210, 420, 290}},
      {tldmCenter, S::tldsSizeBL, {220, 190, 380, 310}},
      {tldmCenter, S::tldsSizeBR, {180, 190, 420, 310}},
      {tldmCenterProportion, S::tldsSizeL, {220, 210, 380, 290}},
      {tldmCenterProportion, S::tldsSizeT, {220, 210, 380, 290}},
      {tldmCenterProportion, S::tldsSizeR, {180, 190, 420, 310}},
      {tldmCenterProportion, S::tldsSizeB, {180, 190, 420, 310}},
      {tldmCenterProportion, S::tldsSizeTL, {220, 210, 380, 290}},
      {tldmCenterProportion, S::tldsSizeBR, {180, 190, 420, 310}},
      {tldmMixed, S::tldsSizeL, {220, 200, 380, 300}},
      {tldmMixed, S::tldsSizeTL, {220, 210, 380, 290}},
      {tldmMixed, S::tldsSizeBR, {180, 190, 420, 310}},
      {tldmNone, S::tldsSizeL, Start},
      {tldmNone, S::tldsSizeBR, Start},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(C.Mode) << " state " << int(C.State));
    // Each case starts from Start because the previous case resized the layer.
    Layer->SetLocation(Start);
    Frame().SetDragMode(C.Mode);
    // Painting after the mode change places the handles for the current location before their
    // points are read.
    Project.Paint();
    TGR32_BitmapHandle* Handle = nullptr;
    // The default branch covers tldsSizeBR, the only state left in the table.
    switch (C.State) {
      case S::tldsSizeL:
        Handle = &Frame().LSideHandle();
        break;
      case S::tldsSizeT:
        Handle = &Frame().TSideHandle();
        break;
      case S::tldsSizeR:
        Handle = &Frame().RSideHandle();
        break;
      case S::tldsSizeB:
        Handle = &Frame().BSideHandle();
        break;
      case S::tldsSizeTL:
        Handle = &Frame().TLCornerHandle();
        break;
      case S::tldsSizeTR:
        Handle = &Frame().TRCornerHandle();
        break;
      case S::tldsSizeBL:
        Handle = &Frame().BLCornerHandle();
        break;
      default:
        Handle = &Frame().BRCornerHandle();
        break;
    }
    const TPoint From = At(Handle->Point());
    // Hit testing at the rounded handle point must report the expected state, so a wrong handle
    // mapping fails here before the drag.
    EXPECT_EQ(Frame().GetDragState(From.X, From.Y), C.State);
    Drag(From, TPoint{From.X + 20, From.Y + 10});
    EXPECT_EQ(Layer->Location(), C.Expected);
    EXPECT_EQ(Frame().Location(), C.Expected);
    // After the release the layer has left the fast rebuild it uses during live dragging.
    EXPECT_FALSE(Layer->FastRebuild());
  }
}

TEST_F(TransformLayerTest, TurnedFrameSizesAlongItsOwnAxisAndKeepsTheOppositeHandleInPlace) {
  Layer->SetAngle(30);
  Project.Paint();
  const TFloatPoint Left = Frame().LSideHandle().Point();
  const TPoint From = At(Frame().RSideHandle().Point());
  // Several steps: each one keeps the left handle where it was.
  Drag(From, TPoint{From.X + 20, From.Y - 10}, 4);
  const double A = 30 * std::numbers::pi / 180;
  // Worked through: 20·cos 30° + 10·sin 30° ≈ 17.32 + 5 = 22.32, so the width should reach about
  // 222.32. The height stays 100 because the frame sizes only along its own x axis.
  const double Along = 20 * std::cos(A) + 10 * std::sin(A);  // the movement along the frame's x axis
  EXPECT_NEAR(Layer->Location().Width(), 200 + Along, 1e-3);
  EXPECT_NEAR(Layer->Location().Height(), 100, 1e-4);
  // Sizing leaves the angle untouched.
  EXPECT_EQ(Layer->Angle(), 30);
  // Repainting moves the handles to the new location before the left handle is compared with its
  // point from before the drag.
  Project.Paint();
  EXPECT_NEAR(Frame().LSideHandle().Point().X, Left.X, 1e-3);
  EXPECT_NEAR(Frame().LSideHandle().Point().Y, Left.Y, 1e-3);
}

TEST_F(TransformLayerTest, PassingTheOppositeEdgeSwapsEdgesOrMirrorsWhenFliped) {
  const TPoint From = At(Frame().LSideHandle().Point());
  // The left handle at page x 200 is dragged to page x 450, past the right edge at 400. Without
  // flipping, the edges swap and the layer spans 400 to 450.
  Drag(From, TPoint{From.X + 250, From.Y});
  EXPECT_EQ(Layer->Location(), (TFloatRect{400, 200, 450, 300}));

  Layer->SetLocation(Start);
  // With flipping on, the same drag keeps Left at 450 and Right at 400, a location whose Left
  // exceeds its Right.
  Frame().SetFliped(true);
  Drag(From, TPoint{From.X + 250, From.Y});
  EXPECT_EQ(Layer->Location(), (TFloatRect{450, 200, 400, 300}));
}

TEST_F(TransformLayerTest, StepsBelowTheMinimumSizeAreRefused) {
  Frame().SetMinSize(TFloatPoint{50, 50});
  const TPoint From = At(Frame().LSideHandle().Point());
  Drag(From, TPoint{From.X + 180, From.Y});  // 20 wide: refused
  EXPECT_EQ(Layer->Location(), Start);
  Drag(From, TPoint{From.X + 140, From.Y});  // 60 wide: taken
  // The 60-wide step moves the left edge to 200 + 140 = 340.
  EXPECT_EQ(Layer->Location(), (TFloatRect{340, 200, 400, 300}));
}

TEST_F(TransformLayerTest, WithoutOutOfPageAMovePastThePageIsRefused) {
  // Each move presses at the frame's centre, painted first so that the move handle's point is
  // current.
  auto Move = [&](int DX, int DY) {
    Project.Paint();
    const TPoint C = At(Frame().MoveHandle().Point());
    Drag(C, TPoint{C.X + DX, C.Y + DY});
  };
  Frame().SetOutOfPage(false);
  // −250 would put the left edge at −50, and the later 350 would put the bottom at 650 on a
  // 600-high page. Both moves are refused whole rather than clamped, so the location stays Start.
  Move(-250, 0);
  EXPECT_EQ(Layer->Location(), Start);
  Move(0, 350);
  EXPECT_EQ(Layer->Location(), Start);
  Move(-200, 300);  // onto the page's edges exactly
  // Start moved by (−200, 300) is (0, 500, 200, 600), which touches the left and bottom page edges
  // and is accepted.
  EXPECT_EQ(Layer->Location(), (TFloatRect{0, 500, 200, 600}));
  // With the default the page does not hold the layer.
  Frame().SetOutOfPage(true);
  Move(-100, 0);
  EXPECT_EQ(Layer->Location(), (TFloatRect{-100, 500, 100, 600}));
}

// ---------------------------------------------------------------- rotation

TEST_F(TransformLayerTest, RotationSnapsWithinTheNoiseOfEachStep) {
  struct TCase {
    float Step;
    double Degrees;
    double Expected;  // < 0: the mouse's own angle
  };
  // With a 90° step, 88° snaps to 90 but 87.4° does not, so the noise window here is at least 2°
  // and under 2.6°. 359° snaps to 360 rather than 0, and a step of 0 turns snapping off.
  const TCase Cases[] = {{90, 88, 90}, {90, 87.4, -1}, {90, 359, 360}, {90, 181, 180}, {0, 88, -1}, {45, 46, 45}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "step " << C.Step << " to " << C.Degrees);
    // Each case turns from 0 so that the requested angle alone decides the result.
    Layer->SetAngle(0);
    Frame().SetAngleStep(C.Step);
    const double Mouse = RotateTo(C.Degrees);
    // A negative Expected marks the cases where no snapping should happen.
    if (C.Expected >= 0) {
      EXPECT_EQ(Layer->Angle(), float(C.Expected));
    } else {
      // Unsnapped, the layer takes the rounded mouse position's angle, which stays within 0.3° of
      // the requested one.
      EXPECT_NEAR(Layer->Angle(), Mouse, 1e-3);
      EXPECT_NEAR(Layer->Angle(), C.Degrees, 0.3);
    }
    EXPECT_EQ(Frame().Angle(), Layer->Angle());
    // Rotating must not change the location.
    EXPECT_EQ(Layer->Location(), Start);
  }
}

TEST_F(TransformLayerTest, CursorRingTurnsInStepsOf45Degrees) {
  // Each handle gets a distinct cursor number, so the host's current cursor tells which handle's
  // cursor is shown.
  Frame().TSideHandle().SetCursor(1);
  Frame().TLCornerHandle().SetCursor(2);
  Frame().LSideHandle().SetCursor(3);
  Frame().RSideHandle().SetCursor(7);
  Frame().MoveHandle().SetCursor(9);
  Project.Paint();
  TPoint P = At(Frame().TSideHandle().Point());
  Project.MouseMove({}, P.X, P.Y);
  EXPECT_EQ(Host.CurrentCursor(), 1);
  P = At(Frame().MoveHandle().Point());
  Project.MouseMove({}, P.X, P.Y);
  EXPECT_EQ(Host.CurrentCursor(), 9);
  // Turned by 50°: one place on round the ring; the right side (6) shows the ring's 7th cursor.
  Layer->SetAngle(50);
  Project.Paint();
  P = At(Frame().TSideHandle().Point());
  Project.MouseMove({}, P.X, P.Y);
  // At 50° the top side shows the top-left corner's cursor 2, and the corner shows the left side's
  // 3. Each cursor moves one place on in the order T, TL, L.
  EXPECT_EQ(Host.CurrentCursor(), 2);
  P = At(Frame().TLCornerHandle().Point());
  Project.MouseMove({}, P.X, P.Y);
  EXPECT_EQ(Host.CurrentCursor(), 3);
  // (830, 630) lies in the control but right of and below the page, which ends at (820, 620), away
  // from every handle.
  Project.MouseMove({}, 830, 630);
  EXPECT_EQ(Host.CurrentCursor(), crDefault);
}

// ---------------------------------------------------------------- history and modes

TEST_F(TransformLayerTest, EachDragLeavesExactlyOneUndoStepThatRestoresLocationAndAngle) {
  const TPoint Right = At(Frame().RSideHandle().Point());
  Project.Paint();
  Project.MouseDown(TMouseButton::mbLeft, {}, Right.X, Right.Y);
  // Five moves of 10 pixels take the right edge from 400 to 450.
  for (int I = 1; I <= 5; ++I) Project.MouseMove({}, Right.X + 10 * I, Right.Y);
  // Live updates bypass the history and render fast.
  EXPECT_EQ(Layer->Location(), (TFloatRect{200, 200, 450, 300}));
  EXPECT_TRUE(Layer->FastRebuild());
  EXPECT_TRUE(Frame().IsWork());
  // Nothing is recorded while the button is held; the single step appears on release.
  EXPECT_EQ(Project.History().Count(), 0);
  Project.MouseUp(TMouseButton::mbLeft, {}, Right.X + 50, Right.Y);
  EXPECT_EQ(Project.History().Count(), 1);
  EXPECT_FALSE(Frame().IsWork());

  // RotateTo(88) snaps to 90 and adds the second step.
  RotateTo(88);
  EXPECT_EQ(Layer->Angle(), 90);
  EXPECT_EQ(Project.History().Count(), 2);

  // The first undo reverses only the rotation and leaves the resized location.
  Project.History().Undo();
  EXPECT_EQ(Layer->Angle(), 0);
  EXPECT_EQ(Layer->Location(), (TFloatRect{200, 200, 450, 300}));
  Project.History().Undo();
  EXPECT_EQ(Layer->Location(), Start);
  EXPECT_EQ(Frame().Location(), Start);
  Project.History().Redo();
  Project.History().Redo();
  EXPECT_EQ(Layer->Angle(), 90);
  EXPECT_EQ(Layer->Location(), (TFloatRect{200, 200, 450, 300}));

  // A click without movement records nothing.
  const TPoint Centre = At(Frame().MoveHandle().Point());
  // Steps 0 gives a press and release at the same point with no move between them.
  Drag(Centre, Centre, 0);
  EXPECT_EQ(Project.History().Count(), 2);
}

TEST_F(TransformLayerTest, AnotherButtonReleasedMidDragStillCommitsTheDrag) {
  // Regression: ending the drag without its commit left the layer moved, unrecorded and stuck
  // in its fast mode.
  const TPoint Right = At(Frame().RSideHandle().Point());
  Project.MouseDown(TMouseButton::mbLeft, {}, Right.X, Right.Y);
  Project.MouseMove({ssLeft}, Right.X + 30, Right.Y);
  // Releasing the right button while Shift still lists ssLeft ends the drag here. The layer leaves
  // fast rebuild, the frame stops working, and one step is recorded.
  Project.MouseUp(TMouseButton::mbRight, {ssLeft}, Right.X + 30, Right.Y);
  EXPECT_FALSE(Layer->FastRebuild());
  EXPECT_FALSE(Frame().IsWork());
  EXPECT_EQ(Project.History().Count(), 1);
  // The later left release finds no drag in progress and records nothing more.
  Project.MouseUp(TMouseButton::mbLeft, {}, Right.X + 30, Right.Y);
  EXPECT_EQ(Project.History().Count(), 1);
  Project.History().Undo();
  // A single undo returns the layer to Start, so the recorded step covers the whole 30-pixel
  // resize.
  EXPECT_EQ(Layer->Location(), Start);
}

TEST_F(TransformLayerTest, ALockedTargetShowsTheHintAndDoesNotMove) {
  Layer->SetLock(true);
  // Clearing after SetLock makes the count checked below reflect only the drag attempt.
  Project.History().Clear();
  const TPoint Centre = At(Frame().MoveHandle().Point());
  Project.Paint();
  Project.MouseDown(TMouseButton::mbLeft, {}, Centre.X, Centre.Y);
  Project.MouseMove({}, Centre.X + 30, Centre.Y);
  // The hint is checked during the move, before the release.
  EXPECT_EQ(Host.Hint(), TGR32_TransformLayer::LayerLockHint());
  Project.MouseUp(TMouseButton::mbLeft, {}, Centre.X + 30, Centre.Y);
  EXPECT_EQ(Layer->Location(), Start);
  EXPECT_EQ(Project.History().Count(), 0);
}

TEST_F(TransformLayerTest, CtrlSwitchesToTheSecondaryModeAndSettersCarryTheModeAlong) {
  EXPECT_EQ(Frame().DragMode(), tldmFree);
  // Ctrl puts the secondary mode in force, which here is proportional free sizing.
  Project.KeyDown(17, {ssCtrl});
  EXPECT_EQ(Frame().DragMode(), tldmFreeProportion);
  // Proportional while Ctrl is held: the left side drags the height along.
  const TPoint From = At(Frame().LSideHandle().Point());
  // ssCtrl is passed on every event of the drag, and the result equals the proportional left-side
  // row of the sizing table.
  Drag(From, TPoint{From.X + 20, From.Y}, 1, {ssCtrl});
  EXPECT_EQ(Layer->Location(), (TFloatRect{220, 205, 400, 295}));
  Project.KeyUp(17, {});
  EXPECT_EQ(Frame().DragMode(), tldmFree);

  // Setting the primary mode while it is in force changes the current mode at once. Setting the
  // secondary mode does not, until SwapDragMode(true).
  Frame().SetPrimaryDragMode(tldmCenter);
  EXPECT_EQ(Frame().DragMode(), tldmCenter);
  Frame().SetSecondaryDragMode(tldmMixed);
  EXPECT_EQ(Frame().DragMode(), tldmCenter);
  Frame().SwapDragMode(true);
  EXPECT_EQ(Frame().DragMode(), tldmMixed);
  Frame().SetPrimaryDragMode(tldmFree);  // not in force: only stored
  EXPECT_EQ(Frame().DragMode(), tldmMixed);
  Frame().SwapDragMode(false);
  EXPECT_EQ(Frame().DragMode(), tldmFree);
}

TEST_F(TransformLayerTest, TheFrameFollowsTheSelectionAndHidesWithoutATarget) {
  EXPECT_TRUE(Frame().Visible());
  EXPECT_EQ(Frame().Layer(), Layer);
  EXPECT_EQ(Frame().Location(), Start);
  // Proportion holds width over height and height over width: 200/100 = 2 and 100/200 = 0.5.
  EXPECT_EQ(Frame().Proportion(), (TFloatPoint{2, 0.5f}));
  Project.ClearSelect();
  EXPECT_FALSE(Frame().Visible());
  EXPECT_EQ(Frame().Layer(), nullptr);
}

TEST_F(TransformLayerTest, PaintingAnIdleFrameNeverWritesToTheDocument) {
  // A layer thinner than the minimum size stays as it is until the user drags it.
  Frame().SetMinSize(TFloatPoint{0, 0});
  Layer->SetLocation(TFloatRect{200, 200, 400, 200.4f});
  Frame().SetMinSize(TFloatPoint{1, 1});
  Project.History().Clear();
  // Reselecting and painting twice gives the frame two chances to adjust the layer. The layer must
  // keep its 0.4 height and the history must stay empty.
  Project.SelectLayer(Layer, false);
  Project.Paint();
  Project.Paint();
  EXPECT_EQ(Layer->Location(), (TFloatRect{200, 200, 400, 200.4f}));
  EXPECT_EQ(Project.History().Count(), 0);
}

// ---------------------------------------------------------------- painting

TEST_F(TransformLayerTest, PaintDrawsOutlineGuidesAndHandlesEnabledOrDisabled) {
  const TColor32 Ink = 0xFF00FF00u;
  // A one-entry stipple pattern draws the outline in a single colour, so outline pixels compare
  // equal to Ink.
  Frame().Stipple().SetPatternArray({Ink});
  // The enabled and disabled handle bitmaps are filled with different colours, so a pixel tells
  // which one was drawn.
  TGR32_Bitmap Enabled, Disabled;
  Enabled.SetSize(3, 3);
  Enabled.Clear(0xFFFF0000u);
  Disabled.SetSize(3, 3);
  Disabled.Clear(0xFF0000FFu);
  TGR32_BitmapHandle Master(TDrawMode::dmBlend);
  Master.BitmapEnabled()->Assign(Enabled);
  Master.BitmapDisabled()->Assign(Disabled);
  // The bottom-right corner handle takes the master's two bitmaps.
  Frame().BRCornerHandle().Attach(Master);
  // A corner at page (401, 301) puts that handle at control (421, 321), the pixel checked below.
  Layer->SetLocation(TFloatRect{200, 200, 401, 301});  // repaints
  const TBitmap32& Screen = Project.Paint();
  EXPECT_EQ(Screen.Pixel(320, 220), Ink);          // top side (control = page + 20)
  // Control (220, 100) is page (200, 80), on the line of the left edge above the top.
  EXPECT_EQ(Screen.Pixel(220, 100), Ink);          // guide above the top-left corner
  EXPECT_EQ(Screen.Pixel(421, 321), 0xFFFF0000u);  // corner handle, enabled
  // Locking and then reselecting makes the frame draw the handle from its disabled bitmap.
  Layer->SetLock(true);
  Project.SelectLayer(Layer, false);
  const TBitmap32& Locked = Project.Paint();
  EXPECT_EQ(Locked.Pixel(421, 321), 0xFF0000FFu);
}

// ---------------------------------------------------------------- settings

TEST_F(TransformLayerTest, SettingsRoundTripThroughEnvSon) {
  // Each setting is set before saving, so the reloaded view shows it was stored and read back.
  TGR32_TransformLayer& F = Frame();
  F.SetAngleStep(15);
  F.SetAngleNoise(1.25f);
  F.SetCropped(true);
  F.SetFliped(true);
  F.SetMinSize(TFloatPoint{3.5f, 7});
  F.SetPrimaryDragMode(tldmCenter);
  F.SetSecondaryDragMode(tldmMixed);
  F.SetOutOfPage(false);
  F.SetGuideDraw(false);
  F.SetGuideLength(1234.5f);
  F.SetRotateOffset(33);
  F.SetHandles(TGR32_TransformLayerHandles::FromBits(0x155));
  F.SetRefreshDrag(false);
  F.SetRefreshRotate(false);
  const QString File = Temp.filePath("Env.son");
  ASSERT_TRUE(Project.SaveEnvSon(File));

  // A fresh view loads the file, so its values can only come from what the file carries.
  TGR32_QvoProjectView Other;
  ASSERT_TRUE(Other.LoadEnvSon(File));
  TGR32_TransformLayer& G = Other.TransformLayer();
  EXPECT_EQ(G.AngleStep(), 15);
  EXPECT_EQ(G.AngleNoise(), 1.25f);
  EXPECT_TRUE(G.Cropped());
  EXPECT_TRUE(G.Fliped());
  EXPECT_EQ(G.MinSize(), (TFloatPoint{3.5f, 7}));
  EXPECT_EQ(G.PrimaryDragMode(), tldmCenter);
  EXPECT_EQ(G.SecondaryDragMode(), tldmMixed);
  // The loaded view puts the loaded primary mode in force.
  EXPECT_EQ(G.DragMode(), tldmCenter);
  EXPECT_FALSE(G.OutOfPage());
  EXPECT_FALSE(G.GuideDraw());
  EXPECT_EQ(G.GuideLength(), 1234.5f);
  EXPECT_EQ(G.RotateOffset(), 33);
  EXPECT_EQ(G.Handles().Bits(), 0x155u);
  EXPECT_FALSE(G.RefreshDrag());
  EXPECT_FALSE(G.RefreshRotate());

  // Saving both views' tags and comparing the frame's subtrees checks that nothing beyond the
  // getters above differs.
  TSonTag A("A"), B("B");
  Project.SaveEnvSonTags(A);
  Other.SaveEnvSonTags(B);
  EXPECT_TRUE(A.FindTag(u"TGR32_TransformLayer")->SameTree(*B.FindTag(u"TGR32_TransformLayer")));
}

TEST_F(TransformLayerTest, SettingsKeepTheLow16BitsOfHandlesAndAnEmptyMinSizeDisablesIt) {
  struct TCase {
    const char* Value;
    uint32_t Bits;
  };
  // Only the low 16 bits are kept. 2031616 is 0x1F0000, giving 0, and 2031623 is 0x1F0007, giving
  // 7. A leading $ reads hex, so $1FFFF gives 0xFFFF, and −1 gives 0xFFFF as well.
  const TCase Cases[] = {{"511", 511}, {"2031616", 0}, {"2031623", 7}, {"$1FFFF", 0xFFFF}, {"-1", 0xFFFF}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Value);
    // Each case loads a tag that carries only Handles.
    TSonTag Tag("TGR32_TransformLayer");
    Tag.Add("Handles", QString::fromLatin1(C.Value));
    Frame().LoadSonTags(Tag);
    EXPECT_EQ(Frame().Handles().Bits(), C.Bits);
  }
  TSonTag Tag("TGR32_TransformLayer");
  // An empty MinSize tag sets the minimum size to zero, and the unknown tag does not stop that
  // from loading.
  Tag.CreateTag("MinSize");
  Tag.Add("Unknown", "1");
  Frame().LoadSonTags(Tag);
  EXPECT_EQ(Frame().MinSize(), (TFloatPoint{0, 0}));
  // A step to a zero width is then allowed.
  Frame().SetHandles(TGR32_TransformLayer::AllHandles);
  const TPoint From = At(Frame().LSideHandle().Point());
  // The left side dragged 200 to the right meets the right edge, giving width 0, which the zero
  // minimum allows.
  Drag(From, TPoint{From.X + 200, From.Y});
  EXPECT_EQ(Layer->Location().Width(), 0);
}

}  // namespace
}  // namespace mozaro::test
