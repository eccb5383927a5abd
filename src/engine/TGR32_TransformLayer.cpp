/*
 * Puts an on-screen transform frame around one core layer: it lays out rotate, move, side and
 * corner handles from the frame's rectangle and angle, hit-tests the mouse against them, and turns
 * drags into moves, resizes and rotations. A press saves the target's location and angle. Each
 * move rebuilds the frame's unaligned rectangle (FPosition), its grid-aligned displayed location
 * and FAngle, and Build and RefreshTarget write that live geometry to the target with history
 * disabled. The release silently puts the saved values back and then writes the final geometry
 * inside a history change scope. SetLayer and CancelWork keep the frame in step with its target
 * and restore saved geometry when a drag is abandoned; arrow keys go through the nudge helper, and
 * options load from and save to SON tags.
 */
#include "engine/TGR32_TransformLayer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "components/QvoUtils.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "history/THistoryDisableScope.h"
#include "raster/TAffineTransformation.h"
#include "raster/TBitmap32.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

using enum TGR32_TransformLayerDragState;
using enum TGR32_TransformLayerDragMode;
using enum TGR32_TransformLayerHandle;

// Default hint shown through the host when a locked target is dragged or nudged; it is one
// file-level value, so SetLayerLockHint changes it for every frame.
QString GLayerLockHint = QStringLiteral("Слой заблокирован");

// Maps a sizing drag state to the core layer's matching state for OnResize; move, rotate and none
// all give cldsNone, which MouseMove uses to skip OnResize.
TGR32_CoreLayerDragState CoreState(TGR32_TransformLayerDragState S) {
  using enum TGR32_CoreLayerDragState;
  switch (S) {
    case tldsSizeL:
      return cldsSizeL;
    case tldsSizeT:
      return cldsSizeT;
    case tldsSizeR:
      return cldsSizeR;
    case tldsSizeB:
      return cldsSizeB;
    case tldsSizeTL:
      return cldsSizeTL;
    case tldsSizeTR:
      return cldsSizeTR;
    case tldsSizeBL:
      return cldsSizeBL;
    case tldsSizeBR:
      return cldsSizeBR;
    default:
      return cldsNone;
  }
}

// Gives the handle across the frame from a sizing handle; in the free drag modes this is the
// handle held still on screen, e.g. dragging tldsSizeTL anchors tldsSizeBR.
TGR32_TransformLayerDragState Opposite(TGR32_TransformLayerDragState S) {
  switch (S) {
    case tldsSizeL:
      return tldsSizeR;
    case tldsSizeR:
      return tldsSizeL;
    case tldsSizeT:
      return tldsSizeB;
    case tldsSizeB:
      return tldsSizeT;
    case tldsSizeTL:
      return tldsSizeBR;
    case tldsSizeBR:
      return tldsSizeTL;
    case tldsSizeTR:
      return tldsSizeBL;
    case tldsSizeBL:
      return tldsSizeTR;
    default:
      return tldsNone;
  }
}

// Swaps left and right in a sizing state when a drag turns the rectangle inside out horizontally,
// so the anchor follows the edge that stayed; top, bottom and other states come back unchanged.
TGR32_TransformLayerDragState MirrorX(TGR32_TransformLayerDragState S) {
  switch (S) {
    case tldsSizeL:
      return tldsSizeR;
    case tldsSizeR:
      return tldsSizeL;
    case tldsSizeTL:
      return tldsSizeTR;
    case tldsSizeTR:
      return tldsSizeTL;
    case tldsSizeBL:
      return tldsSizeBR;
    case tldsSizeBR:
      return tldsSizeBL;
    default:
      return S;
  }
}

// Swaps top and bottom in the same way when the rectangle turns inside out vertically; left, right
// and other states come back unchanged.
TGR32_TransformLayerDragState MirrorY(TGR32_TransformLayerDragState S) {
  switch (S) {
    case tldsSizeT:
      return tldsSizeB;
    case tldsSizeB:
      return tldsSizeT;
    case tldsSizeTL:
      return tldsSizeBL;
    case tldsSizeBL:
      return tldsSizeTL;
    case tldsSizeTR:
      return tldsSizeBR;
    case tldsSizeBR:
      return tldsSizeTR;
    default:
      return S;
  }
}

/// Strictly inside the quadrilateral A-B-C-D (either orientation): the exact centre, which lies
/// on the diagonal shared by the two triangles, counts as inside.
bool InsideQuad(TFloatPoint A, TFloatPoint B, TFloatPoint C, TFloatPoint D, TFloatPoint P) {
  // P counts as inside only when all four side tests agree and none is zero, so a point lying on
  // an edge line is outside, and both windings work.
  const int32_t S1 = PointSide(A, B, P), S2 = PointSide(B, C, P), S3 = PointSide(C, D, P), S4 = PointSide(D, A, P);
  return S1 != 0 && S1 == S2 && S2 == S3 && S3 == S4;
}

// Relies on the sizing states running consecutively from tldsSizeL to tldsSizeBR in the enum.
bool IsSizing(TGR32_TransformLayerDragState S) { return S >= tldsSizeL && S <= tldsSizeBR; }

TFloatRect Shifted(TFloatRect R, TFloatPoint D) { return OffsetRect(R, D.X, D.Y); }

}  // namespace

// Static accessors for the shared lock hint.
QString TGR32_TransformLayer::LayerLockHint() { return GLayerLockHint; }
void TGR32_TransformLayer::SetLayerLockHint(const QString& Value) { GLayerLockHint = Value; }

// ---------------------------------------------------------------- construction

TGR32_TransformLayer::TGR32_TransformLayer(TLayerCollection* LayerCollection)
    : TGR32_ToolLayer(LayerCollection),
      FProject(LayerCollection ? dynamic_cast<TGR32_CoreProject*>(LayerCollection->Owner()) : nullptr) {
  // Handle layout and mouse deltas go through the viewport scale; mouse events are on and
  // loVisible is cleared, so the frame stays hidden until SetLayer shows it. FProject is null
  // without a collection or when its owner is not a core project, and every host call checks for
  // that.
  SetScaled(true);
  SetLayerOptions((LayerOptions() | loMouseEvents) & ~loVisible);
}

// ---------------------------------------------------------------- target

void TGR32_TransformLayer::SetLayer(TGR32_CoreLayer* Value) {
  // The frame is raised above the other layers on every call, even when the same target is set
  // again.
  BringToFront();
  TGR32_CoreLayer* Current = Layer();
  if (Value != Current) {
    // During a sizing drag or a rotation the old target stays until the drag ends, unless it is
    // going away (no new target, or deleted by an undo). Any other drag ends here, put back: a
    // layer left behind must not keep a live position the history never saw.
    if (!(IsWork() && Value)) {
      // CancelWork runs while the old target is still assigned, so that layer gets its saved
      // geometry back before the switch.
      CancelWork();
      if (Current) Current->SetFastRebuild(false);
      TGR32_ToolLayer::SetLayer(Value);
    }
    // This is the new layer, or the old one kept for a running sizing or rotation drag.
    TGR32_CoreLayer* Target = Layer();
    if (!Target) {
      SetVisible(false);
      return;
    }
    // Absolute sizes keep the proportion positive for a flipped rectangle: a 200 × -100 location
    // gives FProportion {2, 0.5}. A zero width or height leaves the previous proportion.
    const TFloatRect L = Target->Location();
    const float W = std::fabs(L.Width()), H = std::fabs(L.Height());
    if (W > 0 && H > 0) FProportion = TFloatPoint{W / H, H / W};
    // A target in fast rebuild is being dragged, so its saved geometry from MouseDown must not be
    // replaced by live values.
    if (!Target->FastRebuild()) {
      Target->SetSaveLocation(L);
      Target->SetSaveAngle(Target->Angle());
    }
  } else if (!Current) {
    // Setting null when there is no target leaves the frame as it is.
    return;
  }
  TGR32_CoreLayer* Target = Layer();
  TLayerChangeScope Scope(*this);
  FPosition = Target->Location();
  // Outside a drag the proportion follows the target (an undo, a dialog may have changed it).
  if (!FIsDrag && FPosition.Width() != 0 && FPosition.Height() != 0)
    FProportion = TFloatPoint{std::fabs(FPosition.Width() / FPosition.Height()),
                              std::fabs(FPosition.Height() / FPosition.Width())};
  // Sets the frame's own rectangle directly; FPosition is the unaligned rectangle a drag builds
  // on, while Location() may be grid-aligned.
  TPositionedLayer::SetLocation(FPosition);
  FAngle = Target->Angle();
  // The frame is shown exactly when its target is visible.
  SetVisible(Target->Visible());
}

bool TGR32_TransformLayer::IsWork() const {
  // Only a sizing drag or a rotation counts as work; a move drag does not, so SetLayer ends a move
  // drag at once when the target changes.
  if (!((FIsDrag && FDragState != tldsMove) || FIsRotate)) return false;
  // A drag whose layer an undo or redo has deleted holds nothing: the page may select again.
  const TGR32_CoreLayer* Target = Layer();
  return Target && !Target->Deleted();
}

// Abandons any drag or rotation: the target gets back its saved angle and location with history
// off, so no undo step is recorded, and the frame re-reads the target.
void TGR32_TransformLayer::CancelWork() {
  // Everything a burst of arrow keys did is recorded; the next press starts a new burst.
  FNudge.End();
  // An idle frame has nothing to put back; only the nudge burst above ends.
  if (!FIsDrag && !FIsRotate && FDragState == tldsNone) return;
  TLayerChangeScope Scope(*this);
  TGR32_CoreLayer* Target = Layer();
  if (Target) {
    if (FIsDrag || FIsRotate) {
      THistoryDisableScope NoHistory(Target->History());
      // Only the geometry RefreshTarget may have written is restored, matching the two refresh
      // flags.
      if (FRefreshRotate) Target->SetAngle(Target->SaveAngle());
      if (FRefreshDrag) Target->SetLocation(Target->SaveLocation());
    }
    // MouseDown turned fast rebuild on; it is cleared even when only FDragState was still set.
    Target->SetFastRebuild(false);
  }
  FIsDrag = false;
  FIsRotate = false;
  FDragState = tldsNone;
  // Clearing both anchor states stops Build from shifting the frame to hold a handle still.
  FAlignedHandle = tldsNone;
  FAlignedAfter = tldsNone;
  if (Target) {
    FPosition = Target->Location();
    TPositionedLayer::SetLocation(FPosition);
    FAngle = Target->Angle();
  }
}

// Selects which of the two configured modes SizeRect uses; true picks the secondary one.
void TGR32_TransformLayer::SwapDragMode(bool Swap) { FDragMode = Swap ? FSecondaryDragMode : FPrimaryDragMode; }

bool TGR32_TransformLayer::KeyDown(int32_t Key, TShiftState Shift) {
  // KeyOffset gives no step for keys that are not nudge keys; those return false so others can
  // handle them.
  const std::optional<TFloatPoint> Step = TGR32_Nudge::KeyOffset(Key, Shift, ViewportScale());
  TGR32_CoreLayer* Target = Layer();
  // Nudging is refused while the frame is hidden, has no target, or a mouse drag or rotation is
  // running.
  if (!Step || !Visible() || !Target || FIsDrag || FIsRotate) return false;
  // A locked target consumes the key but only shows the hint.
  if (Target->Lock()) {
    SetHint(LayerLockHint());
    return true;
  }
  // If the location moved by the bounded offset would leave the active page, the key is still
  // consumed but nothing moves.
  const TFloatPoint Offset = TGR32_Nudge::BoundedOffset({Target}, *Step);
  if (!InsidePage(OffsetRect(Target->Location(), Offset.X, Offset.Y))) return true;
  std::optional<TProjectUpdateScope> Update;
  // The project update scope is opened only when the frame belongs to a project; std::optional
  // leaves it unopened otherwise.
  if (FProject) Update.emplace(*FProject);
  TLayerChangeScope Scope(*this);
  // The frame follows its target through the page's notification.
  FNudge.Move({Target}, Offset, FProject ? FProject->HostNow() : std::nullopt);
  return true;
}

// ---------------------------------------------------------------- properties

template <typename T>
void TGR32_TransformLayer::ChangeProperty(T& Field, T Value) {
  // An equal value returns before any change scope opens, so resetting a property to its current
  // value does nothing.
  if (Field == Value) return;
  TLayerChangeScope Scope(*this);
  Field = Value;
}

namespace {
// Reduces angles above 360 by whole turns: 725 becomes 5, and 720 becomes 360, since 360 itself is
// kept. Values at or below 360, negatives included, pass unchanged; the isfinite test keeps
// infinity out of the loop.
float Below360(float Value) {
  if (!std::isfinite(Value)) return Value;
  while (Value > 360) Value -= 360;
  return Value;
}
}  // namespace

// Angle, step and noise all pass through Below360 before the equality check.
void TGR32_TransformLayer::SetAngle(float Value) { ChangeProperty(FAngle, Below360(Value)); }
void TGR32_TransformLayer::SetAngleStep(float Value) { ChangeProperty(FAngleStep, Below360(Value)); }
void TGR32_TransformLayer::SetAngleNoise(float Value) { ChangeProperty(FAngleNoise, Below360(Value)); }
void TGR32_TransformLayer::SetCropped(bool Value) { ChangeProperty(FCropped, Value); }
void TGR32_TransformLayer::SetFliped(bool Value) { ChangeProperty(FFliped, Value); }
void TGR32_TransformLayer::SetMinSize(TFloatPoint Value) { ChangeProperty(FMinSize, Value); }
void TGR32_TransformLayer::SetOutOfPage(bool Value) { ChangeProperty(FOutOfPage, Value); }
void TGR32_TransformLayer::SetGuideDraw(bool Value) { ChangeProperty(FGuideDraw, Value); }
void TGR32_TransformLayer::SetGuideLength(float Value) { ChangeProperty(FGuideLength, Value); }
void TGR32_TransformLayer::SetRotateOffset(float Value) { ChangeProperty(FRotateOffset, Value); }
void TGR32_TransformLayer::SetHandles(TGR32_TransformLayerHandles Value) { ChangeProperty(FHandles, Value); }
void TGR32_TransformLayer::SetRefreshDrag(bool Value) { ChangeProperty(FRefreshDrag, Value); }
void TGR32_TransformLayer::SetRefreshRotate(bool Value) { ChangeProperty(FRefreshRotate, Value); }

// If the active mode was the primary one it follows the new value at once, without waiting for
// SwapDragMode.
void TGR32_TransformLayer::SetPrimaryDragMode(TGR32_TransformLayerDragMode Value) {
  if (FDragMode == FPrimaryDragMode) FDragMode = Value;
  FPrimaryDragMode = Value;
}

// The same for the secondary mode: an active secondary mode is replaced in place.
void TGR32_TransformLayer::SetSecondaryDragMode(TGR32_TransformLayerDragMode Value) {
  if (FDragMode == FSecondaryDragMode) FDragMode = Value;
  FSecondaryDragMode = Value;
}

// ---------------------------------------------------------------- host

void TGR32_TransformLayer::SetScreenCursor(TCursor Cursor) const {
  // The cursor and hint reach the screen only when the frame belongs to a project that has a host;
  // otherwise they are dropped.
  if (FProject && FProject->Host()) FProject->Host()->SetCursor(Cursor);
}

void TGR32_TransformLayer::SetHint(const QString& Hint) const {
  if (FProject && FProject->Host()) FProject->Host()->SetHint(Hint);
}

bool TGR32_TransformLayer::InsidePage(TFloatRect R) const {
  // With out-of-page allowed, no project or no active page, any rectangle passes.
  if (FOutOfPage || !FProject || !FProject->ActivePage()) return true;
  // Edges exactly on 0 or on the page width or height still pass; only going beyond them fails.
  const TFloatRect N = NormalizedRect(R);
  const TGR32_CorePage* Page = FProject->ActivePage();
  return !(N.Left < 0 || N.Top < 0 || N.Right > float(Page->Width()) || N.Bottom > float(Page->Height()));
}

TFloatPoint TGR32_TransformLayer::ViewportScale() const {
  // An unscaled frame, or one without a collection, works with a scale of 1 on both axes.
  if (!Scaled() || !LayerCollection()) return TFloatPoint{1, 1};
  TFloatPoint S = LayerCollection()->GetViewportScale();
  // A degenerate viewport leaves that axis unscaled rather than dividing by zero.
  if (S.X == 0) S.X = 1;
  if (S.Y == 0) S.Y = 1;
  return S;
}

// ---------------------------------------------------------------- layout

TGR32_BitmapHandle* TGR32_TransformLayer::HandleOf(TGR32_TransformLayerDragState State) {
  // Returns null for tldsNone and every state that is not a handle, which Build treats as no
  // anchor.
  switch (State) {
    case tldsRotate:
      return &FRotateHandle;
    case tldsMove:
      return &FMoveHandle;
    case tldsSizeL:
      return &FLSideHandle;
    case tldsSizeT:
      return &FTSideHandle;
    case tldsSizeR:
      return &FRSideHandle;
    case tldsSizeB:
      return &FBSideHandle;
    case tldsSizeTL:
      return &FTLCornerHandle;
    case tldsSizeTR:
      return &FTRCornerHandle;
    case tldsSizeBL:
      return &FBLCornerHandle;
    case tldsSizeBR:
      return &FBRCornerHandle;
    default:
      return nullptr;
  }
}

void TGR32_TransformLayer::LayoutHandles() {
  // Places each handle by building the rectangle in local coordinates from its top-left, turning
  // it about its centre by FAngle, then applying the viewport scale and shift. W and H are signed,
  // so a flipped rectangle mirrors the local points too.
  const TFloatRect L = Location();
  const double W = double(L.Right) - L.Left, H = double(L.Bottom) - L.Top;
  TAffineTransformation T;
  // Order matters: move the centre to the origin, rotate, move back to the rectangle's centre in
  // page space, and only then go to screen space.
  T.Translate(-W / 2, -H / 2);
  T.Rotate(FAngle);
  T.Translate(L.Left + W / 2, L.Top + H / 2);
  TFloatPoint S{1, 1};
  if (Scaled() && LayerCollection()) {
    S = LayerCollection()->GetViewportScale();
    const TFloatPoint D = LayerCollection()->GetViewportShift();
    T.Scale(S.X, S.Y);
    T.Translate(D.X, D.Y);
  }
  // Guide length and rotate offset are screen pixels; dividing by the mean scale makes them that
  // long after scaling. A guide of 20 at scale 2 is 10 page units, which map back to 20 pixels; a
  // mean of zero falls back to 1.
  double Mean = (double(S.X) + S.Y) / 2;
  if (Mean == 0) Mean = 1;
  const double G = FGuideLength / Mean;
  const double Offset = FRotateOffset / Mean;
  auto Map = [&](double X, double Y) { return T.Transform(TFloatPoint{float(X), float(Y)}); };
  // The rotate handle sits Offset outside the edge at L.Top; when the rectangle is flipped
  // vertically (H negative), outside is the other direction, so the sign flips.
  FRotateHandle.SetPoint(Map(W / 2, L.Top > L.Bottom ? Offset : -Offset));
  FMoveHandle.SetPoint(Map(W / 2, H / 2));
  FTLCornerHandle.SetPoint(Map(0, 0));
  FTRCornerHandle.SetPoint(Map(W, 0));
  FBRCornerHandle.SetPoint(Map(W, H));
  FBLCornerHandle.SetPoint(Map(0, H));
  FTSideHandle.SetPoint(Map(W / 2, 0));
  FRSideHandle.SetPoint(Map(W, H / 2));
  FBSideHandle.SetPoint(Map(W / 2, H));
  FLSideHandle.SetPoint(Map(0, H / 2));
  // Each corner gets two guide ends, one continuing each of its edges outward by G: [0] and [7]
  // for TL, [1] and [2] for TR, [3] and [4] for BR, [5] and [6] for BL, the pairing PaintHandle
  // draws.
  FGuidePoint = {Map(0, -G),    Map(W, -G),    Map(W + G, 0), Map(W + G, H),
                 Map(W, H + G), Map(0, H + G), Map(-G, H),    Map(-G, 0)};
}

void TGR32_TransformLayer::Build() {
  TGR32_BitmapHandle* Anchor = HandleOf(FAlignedHandle);
  // The anchor's old point must be read before LayoutHandles overwrites it.
  const TFloatPoint Old = Anchor ? Anchor->Point() : TFloatPoint{};
  LayoutHandles();
  if (Anchor) {
    // The anchor handle stays where it was on screen while a turned frame changes size. When
    // the step swapped edges the anchor's edge now carries the opposite handle.
    const TGR32_BitmapHandle* After = HandleOf(FAlignedAfter);
    const TFloatPoint New = (After ? After : Anchor)->Point();
    const TFloatPoint S = ViewportScale();
    // The screen difference divided by the scale gives a page shift: if the anchor landed 6 pixels
    // right and 4 up at scale 2, D is (-3, 2), moving the frame back.
    const TFloatPoint D{(Old.X - New.X) / S.X, (Old.Y - New.Y) / S.Y};
    if (D.X != 0 || D.Y != 0) {
      FPosition = Shifted(FPosition, D);
      TPositionedLayer::SetLocation(Shifted(Location(), D));
      // Laying out again puts every handle at the shifted positions, which returns the anchor to
      // its old point.
      LayoutHandles();
    }
  }
  // Runs after the final layout, so the target gets the anchored location.
  RefreshTarget();
}

void TGR32_TransformLayer::RefreshTarget() {
  // Only a drag writes to the target: painting an idle frame never touches the document.
  TGR32_CoreLayer* Target = Layer();
  // Returns unless there is a target, a drag or rotation, and at least one refresh flag.
  if (!Target || !(FIsDrag || FIsRotate) || !(FRefreshRotate || FRefreshDrag)) return;
  // Live writes skip history; MouseUp records the lasting change.
  THistoryDisableScope NoHistory(Target->History());
  if (FRefreshRotate && Target->Angle() != FAngle) Target->SetAngle(FAngle);
  // Only changed values are written.
  if (FRefreshDrag && Target->Location() != Location()) Target->SetLocation(Location());
}

// ---------------------------------------------------------------- hit test

TGR32_TransformLayerDragState TGR32_TransformLayer::GetDragState(int32_t X, int32_t Y) {
  // The sizing cursors turn with the frame: the ring runs anticlockwise from the top side.
  const std::array<const TGR32_BitmapHandle*, 8> Ring{&FTSideHandle, &FTLCornerHandle, &FLSideHandle, &FBLCornerHandle,
                                                      &FBSideHandle, &FBRCornerHandle, &FRSideHandle, &FTRCornerHandle};
  // Each whole 45 degrees of angle moves the cursor one place round the ring, and non-finite or
  // huge angles use sector 0. At 100 degrees Q is 2.22 and the sector is 2, so the top side handle
  // (ring 0) shows the left side handle's cursor (ring 2).
  const float Q = FAngle / 45;
  const int32_t Sector = std::isfinite(Q) && std::fabs(Q) < 1e6f ? Trunc(Q) : 0;

  TGR32_TransformLayerDragState Result = tldsNone;
  TCursor Cursor = crDefault;
  int32_t RingPosition = -1;
  // Later matches overwrite earlier ones: move beats rotate, and a sizing handle beats both. Where
  // sizing handles overlap, the last in the list wins.
  if (FHandles.Contains(tlhRotate) && FRotateHandle.InHandle(X, Y)) {
    Result = tldsRotate;
    Cursor = FRotateHandle.Cursor();
  }
  const TFloatPoint P{float(X), float(Y)};
  const TFloatPoint TL = FTLCornerHandle.Point(), TR = FTRCornerHandle.Point(), BR = FBRCornerHandle.Point(),
                    BL = FBLCornerHandle.Point();
  // The move area follows the rotated corners and does not depend on FHandles.
  if (InsideQuad(TL, TR, BR, BL, P)) {
    Result = tldsMove;
    Cursor = FMoveHandle.Cursor();
  }
  struct TSizer {
    TGR32_TransformLayerHandle Handle;
    const TGR32_BitmapHandle* Bitmap;
    TGR32_TransformLayerDragState State;
    int32_t Ring;
  };
  const TSizer Sizers[] = {
      {tlhTopSide, &FTSideHandle, tldsSizeT, 0},    {tlhTLCorner, &FTLCornerHandle, tldsSizeTL, 1},
      {tlhLeftSide, &FLSideHandle, tldsSizeL, 2},   {tlhBLCorner, &FBLCornerHandle, tldsSizeBL, 3},
      {tlhBottomSide, &FBSideHandle, tldsSizeB, 4}, {tlhBRCorner, &FBRCornerHandle, tldsSizeBR, 5},
      {tlhRightSide, &FRSideHandle, tldsSizeR, 6},  {tlhTRCorner, &FTRCornerHandle, tldsSizeTR, 7}};
  for (const TSizer& S : Sizers)
    if (FHandles.Contains(S.Handle) && S.Bitmap->InHandle(X, Y)) {
      Result = S.State;
      RingPosition = S.Ring;
    }
  if (RingPosition >= 0) {
    // Negative angles turn the other way round the ring.
    const int32_t Index = ((Sector + RingPosition) % 8 + 8) % 8;
    Cursor = Ring[size_t(Index)]->Cursor();
  }
  // The cursor changes even when this is only a hit test from DoHitTest.
  SetScreenCursor(Cursor);
  return Result;
}

// A hidden frame never takes the mouse; otherwise any handle or the frame's interior does.
bool TGR32_TransformLayer::DoHitTest(int32_t X, int32_t Y) { return Visible() && GetDragState(X, Y) != tldsNone; }

// ---------------------------------------------------------------- mouse

void TGR32_TransformLayer::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Visible()) {
    TLayerChangeScope Scope(*this);
    if (Button == TMouseButton::mbLeft) {
      // FMouseShift is the point MouseMove measures its deltas from.
      FMouseShift = TFloatPoint{float(X), float(Y)};
      FDragState = GetDragState(X, Y);
      if (FDragState != tldsNone) {
        // A rotate press sets only FIsRotate; a move or sizing hit sets FIsDrag.
        FIsDrag = FDragState != tldsRotate;
        FIsRotate = FDragState == tldsRotate;
        if (TGR32_CoreLayer* Target = Layer()) {
          // The target's geometry is saved so MouseUp and CancelWork can put it back; fast rebuild
          // stays on until the drag ends.
          Target->SetSaveLocation(Target->Location());
          Target->SetSaveAngle(Target->Angle());
          Target->SetFastRebuild(true);
        }
        // Every move step starts from this rectangle.
        FPosition = Location();
      }
    }
  }
  // The base class sees every press, even on a hidden frame.
  TGR32_ToolLayer::MouseDown(Button, Shift, X, Y);
}

// Applies one step, given in the frame's own axes (U along its width, V along its height), to R
// according to the drag mode and the dragged handle.
void TGR32_TransformLayer::SizeRect(TFloatRect& R, float U, float V) const {
  float &L = R.Left, &T = R.Top, &Rt = R.Right, &B = R.Bottom;
  // PU and PV turn a step on one axis into the matching step on the other; FProportion.Y is H/W
  // and FProportion.X is W/H, so on a 200 × 100 frame U = 10 gives PU = 5.
  const float PU = U * FProportion.Y, PV = V * FProportion.X;
  // For a corner, the longer side decides which axis drives a proportional resize.
  const bool Wide = std::fabs(Rt - L) >= std::fabs(B - T);
  // The four centre-keeping, proportion-keeping changes.
  auto SL = [&] { L += U, Rt -= U, T += PU, B -= PU; };
  auto ST = [&] { L += PV, Rt -= PV, T += V, B -= V; };
  auto SR = [&] { L -= U, Rt += U, T -= PU, B += PU; };
  auto SB = [&] { L -= PV, Rt += PV, T -= V, B += V; };
  auto CenterSide = [&] {
    switch (FDragState) {
      case tldsSizeL:
        L += U, Rt -= U;
        break;
      case tldsSizeT:
        T += V, B -= V;
        break;
      case tldsSizeR:
        L -= U, Rt += U;
        break;
      case tldsSizeB:
        T -= V, B += V;
        break;
      default:
        break;
    }
  };
  auto CenterCorner = [&] {
    switch (FDragState) {
      case tldsSizeTL:
        L += U, Rt -= U, T += V, B -= V;
        break;
      case tldsSizeTR:
        L -= U, Rt += U, T += V, B -= V;
        break;
      case tldsSizeBL:
        L += U, Rt -= U, T -= V, B += V;
        break;
      case tldsSizeBR:
        L -= U, Rt += U, T -= V, B += V;
        break;
      default:
        break;
    }
  };
  auto CenterProportion = [&] {
    switch (FDragState) {
      case tldsSizeL:
        SL();
        break;
      case tldsSizeT:
        ST();
        break;
      case tldsSizeR:
        SR();
        break;
      case tldsSizeB:
        SB();
        break;
      case tldsSizeTL:
        Wide ? SL() : ST();
        break;
      case tldsSizeTR:
        Wide ? SR() : ST();
        break;
      case tldsSizeBL:
        Wide ? SL() : SB();
        break;
      case tldsSizeBR:
        Wide ? SR() : SB();
        break;
      default:
        break;
    }
  };
  // True for the four side states only, by their enum order.
  const bool Side = FDragState >= tldsSizeL && FDragState <= tldsSizeB;
  switch (FDragMode) {
    case tldmFree:
      // Free mode moves only the dragged edges by the raw step.
      switch (FDragState) {
        case tldsSizeL:
          L += U;
          break;
        case tldsSizeT:
          T += V;
          break;
        case tldsSizeR:
          Rt += U;
          break;
        case tldsSizeB:
          B += V;
          break;
        case tldsSizeTL:
          L += U, T += V;
          break;
        case tldsSizeTR:
          Rt += U, T += V;
          break;
        case tldsSizeBL:
          L += U, B += V;
          break;
        case tldsSizeBR:
          Rt += U, B += V;
          break;
        default:
          break;
      }
      break;
    case tldmFreeProportion:
      switch (FDragState) {
        case tldsSizeL:
          // The dragged edge takes the step, and the other axis changes by half of PU at each end,
          // so it stays centred.
          L += U, T += PU / 2, B -= PU / 2;
          break;
        case tldsSizeT:
          T += V, L += PV / 2, Rt -= PV / 2;
          break;
        case tldsSizeR:
          Rt += U, T -= PU / 2, B += PU / 2;
          break;
        case tldsSizeB:
          B += V, L -= PV / 2, Rt += PV / 2;
          break;
        case tldsSizeTL:
          // The longer side drives: top-left on a 200 × 100 frame with U = -10 widens it to 210
          // and raises the top by 5, to height 105.
          Wide ? (L += U, T += PU) : (L += PV, T += V);
          break;
        case tldsSizeTR:
          Wide ? (Rt += U, T -= PU) : (Rt -= PV, T += V);
          break;
        case tldsSizeBL:
          Wide ? (L += U, B -= PU) : (L -= PV, B += V);
          break;
        case tldsSizeBR:
          Wide ? (Rt += U, B += PU) : (Rt += PV, B += V);
          break;
        default:
          break;
      }
      break;
    case tldmCenter:
      if (Side)
        CenterSide();
      else
        CenterCorner();
      break;
    case tldmCenterProportion:
      CenterProportion();
      break;
    // Sides resize about the centre freely; corners resize about the centre with the proportion
    // kept.
    case tldmMixed:
      if (Side)
        CenterSide();
      else
        CenterProportion();
      break;
    case tldmNone:
    default:
      break;
  }
}

void TGR32_TransformLayer::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (Visible()) {
    // The anchor is cleared on every move and set again only by a free-mode sizing step.
    FAlignedHandle = tldsNone;
    TGR32_CoreLayer* Target = Layer();
    // Over a locked target the hint shows and no step is applied.
    if (Target && Target->Lock()) SetHint(LayerLockHint());
    const TFloatPoint S = ViewportScale();
    // Deltas are in page units since the last applied point: 10 pixels at scale 2 is 5.
    const float DX = (float(X) - FMouseShift.X) / S.X, DY = (float(Y) - FMouseShift.Y) / S.Y;
    if ((FIsDrag || FIsRotate) && !(Target && Target->Lock()) && (DX != 0 || DY != 0)) {
      TLayerChangeScope Scope(*this);
      TFloatPoint NextShift{float(X), float(Y)};
      if (FIsDrag) {
        // Deltas along the frame's own axes.
        const TFloatPoint Local = RotatePoint(TFloatPoint{DX, DY}, FAngle);
        // Starting from the unaligned FPosition, not the aligned Location(), keeps grid snapping
        // from building up across steps.
        TFloatRect R = FPosition;
        TGR32_CoreLayerDragState Side = TGR32_CoreLayerDragState::cldsNone;
        if (FDragState == tldsMove) {
          // A move uses the page-space delta as it is.
          R = OffsetRect(R, DX, DY);
        } else if (IsSizing(FDragState)) {
          SizeRect(R, Local.X, Local.Y);
          Side = CoreState(FDragState);
          // Only the free modes anchor the opposite handle; the centre modes move both sides
          // themselves.
          if (FDragMode == tldmFree || FDragMode == tldmFreeProportion) {
            FAlignedHandle = Opposite(FDragState);
            FAlignedAfter = FAlignedHandle;
          }
        }
        // With flipping off, a rectangle dragged past its opposite edge is swapped back to
        // positive size, and the minimum size applies.
        if (!FFliped) {
          // The edge that stayed is now the other one: the anchor follows it.
          if (R.Right < R.Left) {
            std::swap(R.Left, R.Right);
            FAlignedAfter = MirrorX(FAlignedAfter);
          }
          if (R.Bottom < R.Top) {
            std::swap(R.Top, R.Bottom);
            FAlignedAfter = MirrorY(FAlignedAfter);
          }
          // A step below the minimum width or height becomes the current displayed location, so
          // the frame stops there.
          if (FMinSize.X > 0 && R.Right - R.Left < FMinSize.X) R = Location();
          if (FMinSize.Y > 0 && R.Bottom - R.Top < FMinSize.Y) R = Location();
        }
        if (Target && Side != TGR32_CoreLayerDragState::cldsNone) Target->OnResize(R, Location(), Side);
        const float W = R.Width(), H = R.Height();
        // The proportion follows the live rectangle, so the next proportional step uses the
        // current ratio.
        if (W != 0 && H != 0) FProportion = TFloatPoint{W / H, H / W};
        // A step that would leave the page falls back to the previous FPosition.
        if (!InsidePage(R)) R = FPosition;
        FPosition = R;
        // FPosition stays unaligned; only the displayed location is aligned to the project's
        // transform grid.
        if (FProject) R = FProject->TransformGrid().Align(R, FDragState == tldsMove, FAngle);
        TPositionedLayer::SetLocation(R);
      }
      if (FIsRotate) {
        const TFloatPoint M{float(X), float(Y)};
        // The angle VectorAngle gives for the rotate handle and the mouse about the move handle is
        // added to the current angle.
        float N = VectorAngle(FRotateHandle.Point(), FMoveHandle.Point(), M) + FAngle;
        // Negative results wrap into range (-30 becomes 330), and results above 360 lose whole
        // turns.
        if (N < 0) N = 360 - std::fabs(N);
        while (N > 360) N -= 360;
        if (FAngleStep > 0 && std::isfinite(N)) {
          // Of all snap angles t = k · step (k = 0 … round(360 / step)) within the tolerance the
          // last one wins; only the few near N can match.
          const int32_t K = Round(360.0 / FAngleStep);
          // Lo and Hi bound the search near N, clamped to 0 … K. With step 15, noise 3 and N = 44,
          // Lo is 1 and Hi is 4; at I = 3, T is 45 and 42 < 44 < 48, so N snaps to 45.
          const int32_t Lo = std::max(0, int32_t(std::floor((N - std::fabs(FAngleNoise)) / FAngleStep)) - 1);
          const int32_t Hi = std::min(K, int32_t(std::ceil((N + std::fabs(FAngleNoise)) / FAngleStep)) + 1);
          for (int32_t I = Hi; I >= Lo; --I) {
            const float T = float(I) * FAngleStep;
            if (T - FAngleNoise < N && N < T + FAngleNoise) {
              N = T;
              // After a snap, the next delta is measured from the rotate handle's point rounded to
              // whole pixels, not from the mouse.
              NextShift = TFloatPoint{float(Round(FRotateHandle.Point().X)), float(Round(FRotateHandle.Point().Y))};
              break;
            }
          }
        }
        // OnRotate gets the new and the old angle before SetAngle stores the new one.
        if (Target) Target->OnRotate(N, FAngle);
        SetAngle(N);
      }
      FMouseShift = NextShift;
      // Lays out the handles, holds the anchor and writes the live geometry to the target.
      Build();
      // An anchor lasts for one Build only.
      FAlignedHandle = tldsNone;
      FAlignedAfter = tldsNone;
    }
  }
  TGR32_ToolLayer::MouseMove(Shift, X, Y);
}

void TGR32_TransformLayer::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Visible()) {
    TLayerChangeScope Scope(*this);
    TGR32_CoreLayer* Target = Layer();
    // Any release ends the drag with its commit, so that a drag can never be left applied to
    // the target without a history entry.
    if (Target && (FIsDrag || FIsRotate)) {
      {
        // The inner block keeps history off only for this silent reset; it ends before the
        // recorded change.
        THistoryDisableScope NoHistory(Target->History());
        if (FRefreshRotate) Target->SetAngle(Target->SaveAngle());
        if (FRefreshDrag) Target->SetLocation(Target->SaveLocation());
      }
      Target->SetFastRebuild(false);
      // Read from the frame, which the reset above does not touch.
      const TFloatRect Final = Location();
      const float FinalAngle = FAngle;
      // The silent reset above and the recorded change here leave one undo step.
      if (TGR32_History* History = Target->History()) {
        THistoryChangeScope Change(*History);
        Target->SetAngle(FinalAngle);
        Target->SetLocation(Final);
        Change.Commit();
      } else {
        Target->SetAngle(FinalAngle);
        Target->SetLocation(Final);
      }
      // The saved values now equal the committed geometry, so a later CancelWork restores to it.
      Target->SetSaveAngle(Target->Angle());
      Target->SetSaveLocation(Target->Location());
    }
    FIsDrag = false;
    FIsRotate = false;
    FDragState = tldsNone;
    // The target may have refused or adjusted the geometry (lock, minimum size).
    if (Target && Layer() == Target) {
      FPosition = Target->Location();
      TPositionedLayer::SetLocation(FPosition);
      FAngle = Target->Angle();
    }
  } else {
    // Hidden during the drag (its layer was hidden): the release still ends it, put back.
    CancelWork();
  }
  // The base class sees every release.
  TGR32_ToolLayer::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- painting

void TGR32_TransformLayer::Paint(TBitmap32& Buffer) {
  if (!Visible()) return;
  // Building first makes the handles match the current location and angle.
  Build();
  PaintHandle(Buffer);
}

void TGR32_TransformLayer::PaintHandle(TBitmap32& Buffer) {
  FStipple.Apply(Buffer);
  // Unless cropped, clipping is lifted so handles and guides can reach past the clip rectangle;
  // the saved clip comes back at the end.
  const bool Widen = !FCropped && Buffer.Clipping();
  const TRect SavedClip = Buffer.ClipRect();
  if (Widen) Buffer.ResetClipRect();
  auto Line = [&](TFloatPoint A, TFloatPoint B) { Buffer.LineFSP(A.X, A.Y, B.X, B.Y); };
  const TFloatPoint TL = FTLCornerHandle.Point(), TR = FTRCornerHandle.Point(), BR = FBRCornerHandle.Point(),
                    BL = FBLCornerHandle.Point();
  if (FGuideDraw) {
    Line(TL, FGuidePoint[0]);
    Line(TR, FGuidePoint[1]);
    Line(TR, FGuidePoint[2]);
    Line(BR, FGuidePoint[3]);
    Line(BR, FGuidePoint[4]);
    Line(BL, FGuidePoint[5]);
    Line(BL, FGuidePoint[6]);
    Line(TL, FGuidePoint[7]);
  }
  const TFloatRect L = Location();
  // The signed location gives the flip flags, so handle bitmaps mirror with the frame.
  const bool FlipX = L.Left > L.Right, FlipY = L.Top > L.Bottom;
  // Handles are drawn disabled over a locked target.
  const bool Enabled = !(Layer() && Layer()->Lock());
  auto Draw = [&](TGR32_BitmapHandle& H) {
    H.SetEnabled(Enabled);
    H.Draw(Buffer, FlipX, FlipY, FAngle);
  };
  if (FHandles.Contains(tlhRotate)) {
    Line(FTSideHandle.Point(), FRotateHandle.Point());
    Draw(FRotateHandle);
  }
  auto Has = [&](TGR32_TransformLayerHandle A, TGR32_TransformLayerHandle B) {
    return FHandles.Contains(A) && FHandles.Contains(B);
  };
  // An edge line is drawn only when both of its corner handles are enabled.
  if (Has(tlhTLCorner, tlhTRCorner)) Line(TL, TR);
  if (Has(tlhTRCorner, tlhBRCorner)) Line(TR, BR);
  if (Has(tlhBRCorner, tlhBLCorner)) Line(BR, BL);
  if (Has(tlhBLCorner, tlhTLCorner)) Line(BL, TL);
  const std::pair<TGR32_TransformLayerHandle, TGR32_BitmapHandle*> Drawn[] = {
      {tlhTLCorner, &FTLCornerHandle}, {tlhTRCorner, &FTRCornerHandle}, {tlhBRCorner, &FBRCornerHandle},
      {tlhBLCorner, &FBLCornerHandle}, {tlhTopSide, &FTSideHandle},     {tlhRightSide, &FRSideHandle},
      {tlhBottomSide, &FBSideHandle},  {tlhLeftSide, &FLSideHandle}};
  // Handles are drawn after all lines, so they sit on top.
  for (const auto& [Handle, Bitmap] : Drawn)
    if (FHandles.Contains(Handle)) Draw(*Bitmap);
  if (Widen) Buffer.SetClipRect(SavedClip);
}

void TGR32_TransformLayer::Up() {
  // A negative index is left alone; Down likewise stops at index 0.
  if (Index() >= 0) SetIndex(Index() + 1);
}

void TGR32_TransformLayer::Down() {
  if (Index() > 0) SetIndex(Index() - 1);
}

// ---------------------------------------------------------------- settings

namespace {
// Integer settings accept the "$" hexadecimal form as well as decimal.
uint32_t SettingBits(const TSonTag& Tag) { return uint32_t(SonToColor(Tag.Value())); }
}  // namespace

// Each known tag goes through its setter, so angles pass through Below360 and equal values do
// nothing; tags that are absent keep their current values, and unknown names go to
// LoadSonTagsUnknown.
void TGR32_TransformLayer::LoadSonTags(const TSonTag& Parent) {
  TLayerChangeScope Scope(*this);
  for (const TSonTag& Tag : Parent) {
    const QString& N = Tag.Name();
    if (N == AngleStepTag)
      SetAngleStep(Tag.ValueFloat());
    else if (N == AngleNoiseTag)
      SetAngleNoise(Tag.ValueFloat());
    else if (N == GuideLengthTag)
      SetGuideLength(Tag.ValueFloat());
    else if (N == RotateOffsetTag)
      SetRotateOffset(Tag.ValueFloat());
    else if (N == CroppedTag)
      SetCropped(Tag.ValueBool());
    else if (N == FlipedTag)
      SetFliped(Tag.ValueBool());
    else if (N == OutOfPageTag)
      SetOutOfPage(Tag.ValueBool());
    else if (N == GuideDrawTag)
      SetGuideDraw(Tag.ValueBool());
    else if (N == RefreshDragTag)
      SetRefreshDrag(Tag.ValueBool());
    else if (N == RefreshRotateTag)
      SetRefreshRotate(Tag.ValueBool());
    else if (N == MinSizeTag) {
      // A missing X or Y child leaves that axis at 0, which turns that minimum off in MouseMove.
      TFloatPoint M{0, 0};
      for (const TSonTag& Child : Tag) {
        if (Child.Name() == XTag) M.X = Child.ValueFloat();
        if (Child.Name() == YTag) M.Y = Child.ValueFloat();
      }
      SetMinSize(M);
    } else if (N == PrimaryDragModeTag)
      SetPrimaryDragMode(TGR32_TransformLayerDragMode(uint8_t(Tag.ValueInt())));
    else if (N == SecondaryDragModeTag)
      SetSecondaryDragMode(TGR32_TransformLayerDragMode(uint8_t(Tag.ValueInt())));
    else if (N == HandlesTag)
      SetHandles(TGR32_TransformLayerHandles::FromBits(SettingBits(Tag) & 0xFFFFu));
    else
      LoadSonTagsUnknown(Tag);
  }
}

// Every setting is written in a fixed order, then the parent goes to SaveSonTagsUnknown.
void TGR32_TransformLayer::SaveSonTags(TSonTag& Parent) const {
  Parent.AddFloat(AngleStepTag.toString(), FAngleStep);
  Parent.AddFloat(AngleNoiseTag.toString(), FAngleNoise);
  Parent.AddBool(CroppedTag.toString(), FCropped);
  Parent.AddBool(FlipedTag.toString(), FFliped);
  TSonTag& Min = Parent.CreateTag(MinSizeTag.toString());
  Min.AddFloat(XTag.toString(), FMinSize.X);
  Min.AddFloat(YTag.toString(), FMinSize.Y);
  Parent.AddOrdinal(PrimaryDragModeTag.toString(), FPrimaryDragMode);
  Parent.AddOrdinal(SecondaryDragModeTag.toString(), FSecondaryDragMode);
  Parent.AddBool(OutOfPageTag.toString(), FOutOfPage);
  Parent.AddBool(GuideDrawTag.toString(), FGuideDraw);
  Parent.AddFloat(GuideLengthTag.toString(), FGuideLength);
  Parent.AddFloat(RotateOffsetTag.toString(), FRotateOffset);
  Parent.AddInt(HandlesTag.toString(), int64_t(FHandles.Bits() & 0xFFFFu));
  Parent.AddBool(RefreshDragTag.toString(), FRefreshDrag);
  Parent.AddBool(RefreshRotateTag.toString(), FRefreshRotate);
  SaveSonTagsUnknown(Parent);
}

// Both hooks are empty here, so unknown tags are dropped on load and nothing extra is saved.
void TGR32_TransformLayer::LoadSonTagsUnknown(const TSonTag&) {}
void TGR32_TransformLayer::SaveSonTagsUnknown(TSonTag&) const {}

}  // namespace mozaro
