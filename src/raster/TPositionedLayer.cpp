/*
 * Keeps a layer's rectangle and scale flag, wrapping each real change in Changing and Changed, and
 * maps points and rectangles between page and control coordinates through the owning collection's
 * viewport. With no collection every mapping returns its input; hit testing uses the mapped
 * location, normalised so a mirrored layer still tests.
 */
#include "raster/TPositionedLayer.h"

#include "raster/TLayerCollection.h"

namespace mozaro {

TPositionedLayer::TPositionedLayer(TLayerCollection* LayerCollection) : TCustomLayer(LayerCollection) {}

void TPositionedLayer::SetLocation(const TFloatRect& Value) {
  if (Value == FLocation) return;
  Changing();
  FLocation = Value;
  Changed();
}

void TPositionedLayer::SetScaled(bool Value) {
  if (Value == FScaled) return;
  Changing();
  FScaled = Value;
  Changed();
}

TFloatRect TPositionedLayer::GetAdjustedRect(const TFloatRect& R) const {
  if (!FScaled || !LayerCollection()) return R;
  const TFloatPoint TL = LayerCollection()->LocalToViewport(TFloatPoint{R.Left, R.Top}, true);
  const TFloatPoint BR = LayerCollection()->LocalToViewport(TFloatPoint{R.Right, R.Bottom}, true);
  return TFloatRect{TL.X, TL.Y, BR.X, BR.Y};
}

TFloatPoint TPositionedLayer::ControlToLayer(TFloatPoint P) const {
  return LayerCollection() ? LayerCollection()->ViewportToLocal(P, FScaled) : P;
}

TFloatPoint TPositionedLayer::LayerToControl(TFloatPoint P) const {
  return LayerCollection() ? LayerCollection()->LocalToViewport(P, FScaled) : P;
}

bool TPositionedLayer::DoHitTest(int32_t X, int32_t Y) {
  if (!Visible()) return false;
  const TFloatRect R = NormalizedRect(GetAdjustedLocation());
  const float FX = float(X);
  const float FY = float(Y);
  // Half-open test: for a location from 10 to 20, X 20 is outside.
  return FX >= R.Left && FX < R.Right && FY >= R.Top && FY < R.Bottom;
}

}  // namespace mozaro
