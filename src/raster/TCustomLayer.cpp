/*
 * Carries out the base layer's behaviour mostly by handing work to its list when it has one.
 * Ordering asks the list for the position, count and move, and option changes sit between the
 * list's Changing and Changed calls. Painting and hit testing run the virtual step first and the
 * event after it, so the event sees the subclass's result and, for hit testing, can replace it.
 * Mouse down and up add or remove the button in the layer states before the events run. A layer
 * with no list skips every list call.
 */
#include "raster/TCustomLayer.h"

#include "raster/TLayerCollection.h"

namespace mozaro {

TCustomLayer::TCustomLayer(TLayerCollection* LayerCollection) : FLayerCollection(LayerCollection) {}

TCustomLayer::~TCustomLayer() = default;

// ---------------------------------------------------------------- order

int32_t TCustomLayer::Index() const { return FLayerCollection ? FLayerCollection->IndexOf(this) : -1; }

void TCustomLayer::SetIndex(int32_t Value) {
  if (!FLayerCollection) return;
  const int32_t Cur = Index();
  // A negative position means the list does not report this layer, so nothing is moved.
  if (Cur < 0) return;
  // The top is clamped before the bottom. With Count 3, a Value of 7 becomes 2 and a Value of -4
  // becomes 0.
  if (Value >= FLayerCollection->Count()) Value = FLayerCollection->Count() - 1;
  if (Value < 0) Value = 0;
  if (Value == Cur) return;
  FLayerCollection->Move(Cur, Value);
}

void TCustomLayer::BringToFront() {
  // Index 0 is the bottom, so Count − 1 is the topmost place.
  if (FLayerCollection) SetIndex(FLayerCollection->Count() - 1);
}

void TCustomLayer::SendToBack() { SetIndex(0); }

// ---------------------------------------------------------------- options

void TCustomLayer::SetLayerOptions(uint32_t Value) {
  // An unchanged value gives no Changing/Changed pair at all.
  if (Value == FLayerOptions) return;
  Changing();
  FLayerOptions = Value;
  Changed();
}

void TCustomLayer::SetVisible(bool Value) {
  // Only the loVisible bit changes and the other bits are kept. The call goes through the virtual
  // SetLayerOptions, so a subclass override sees it.
  SetLayerOptions(Value ? (FLayerOptions | loVisible) : (FLayerOptions & ~loVisible));
}

void TCustomLayer::SetMouseEvents(bool Value) {
  SetLayerOptions(Value ? (FLayerOptions | loMouseEvents) : (FLayerOptions & ~loMouseEvents));
}

// ---------------------------------------------------------------- notification

void TCustomLayer::Changing() {
  if (FLayerCollection) FLayerCollection->Changing();
}

void TCustomLayer::Changed() {
  if (FLayerCollection) FLayerCollection->Changed();
}

// ---------------------------------------------------------------- painting and hit testing

void TCustomLayer::Paint(TBitmap32&) {}

void TCustomLayer::PaintLayer(TBitmap32& Buffer) {
  // OnPaint runs after Paint, so the handler draws on top of the layer's own drawing.
  Paint(Buffer);
  if (OnPaint) OnPaint(*this, Buffer);
}

bool TCustomLayer::HitTest(int32_t X, int32_t Y) {
  bool Passed = DoHitTest(X, Y);
  // Passed is passed by reference, so the handler's value is what HitTest returns.
  if (OnHitTest) OnHitTest(*this, X, Y, Passed);
  return Passed;
}

bool TCustomLayer::DoHitTest(int32_t, int32_t) { return Visible(); }

// ---------------------------------------------------------------- mouse

namespace {
TLayerState StateOf(TMouseButton Button) {
  switch (Button) {
    case TMouseButton::mbRight:
      return TLayerState::lsMouseRight;
    case TMouseButton::mbMiddle:
      return TLayerState::lsMouseMiddle;
    case TMouseButton::mbLeft:
    // Every button that is neither right nor middle is recorded as left.
    default:
      return TLayerState::lsMouseLeft;
  }
}
}  // namespace

void TCustomLayer::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The button is recorded before OnMouseDown runs, so the handler already sees it as pressed.
  FLayerStates.Include(StateOf(Button));
  if (OnMouseDown) OnMouseDown(*this, Button, Shift, X, Y);
}

void TCustomLayer::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseMove) OnMouseMove(*this, Shift, X, Y);
}

void TCustomLayer::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The button is removed before OnMouseUp runs, so the handler sees it as released.
  FLayerStates.Exclude(StateOf(Button));
  if (OnMouseUp) OnMouseUp(*this, Button, Shift, X, Y);
}

}  // namespace mozaro
