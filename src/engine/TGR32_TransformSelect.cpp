/*
 * Handles the rubber band's mouse input. MouseDown pins both corners of the location at the press
 * point, MouseMove moves only the right-bottom corner, and MouseUp normalizes the band and hands
 * the matching layers to the project's SelectLayer. A content layer matches when it is visible,
 * not deleted, its bounds meet the band, and its rendered pixels are hit. Paint draws the band
 * only while a drag runs. FEnable gates every handler, and FIsDrag is the state the handlers
 * share.
 */
#include "engine/TGR32_TransformSelect.h"

#include <algorithm>

#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "raster/TBitmap32.h"
#include "storage/TSonTag.h"

namespace mozaro {

// Pads on the left to eight digits, so 0xFF gives "$000000FF" and DefaultEdgeColor gives
// "$C0000000".
QString ToolColorToSon(TColor32 Value) {
  return QLatin1Char('$') + QString::number(Value, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

TGR32_TransformSelect::TGR32_TransformSelect(TLayerCollection* LayerCollection)
    : TGR32_ToolLayer(LayerCollection),
      FProject(LayerCollection ? dynamic_cast<TGR32_CoreProject*>(LayerCollection->Owner()) : nullptr) {
  SetScaled(true);
}

void TGR32_TransformSelect::SetEnable(bool Value) {
  if (Value == FEnable) return;
  TLayerChangeScope Scope(*this);
  FEnable = Value;
  // Disabling during a drag drops the band, so Paint and MouseUp no longer see it.
  if (!Value) FIsDrag = false;
}

void TGR32_TransformSelect::SetFillColor(TColor32 Value) {
  if (Value == FFillColor) return;
  TLayerChangeScope Scope(*this);
  FFillColor = Value;
}

void TGR32_TransformSelect::SetEdgeColor(TColor32 Value) {
  if (Value == FEdgeColor) return;
  TLayerChangeScope Scope(*this);
  FEdgeColor = Value;
}

void TGR32_TransformSelect::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FEnable && Button == TMouseButton::mbLeft) {
    const TFloatPoint P = ControlToLayer(TFloatPoint{float(X), float(Y)});
    FIsDrag = true;
    // A zero-size band; Left and Top stay as the anchor for the whole drag.
    SetLocation(TFloatRect{P.X, P.Y, P.X, P.Y});
  }
  TGR32_ToolLayer::MouseDown(Button, Shift, X, Y);
}

void TGR32_TransformSelect::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (FEnable && FIsDrag) {
    const TFloatPoint P = ControlToLayer(TFloatPoint{float(X), float(Y)});
    TFloatRect R = Location();
    // Dragging up or left inverts the rectangle: a press at (100, 100) and a move to (40, 60) give
    // {100, 100, 40, 60}, which NormalizedRect later turns into {40, 60, 100, 100}.
    R.Right = P.X;
    R.Bottom = P.Y;
    SetLocation(R);
  }
  TGR32_ToolLayer::MouseMove(Shift, X, Y);
}

void TGR32_TransformSelect::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FEnable) {
    TLayerChangeScope Scope(*this);
    TGR32_CorePage* Page = FProject ? FProject->ActivePage() : nullptr;
    if (FIsDrag && Page) {
      FIsDrag = false;
      const TFloatRect R = NormalizedRect(Location());
      // Collected first: toggling the selection must not disturb the walk over the page.
      std::vector<TGR32_CoreLayer*> Hits;
      for (TCustomLayer* L : Page->Layers()) {
        auto* Content = dynamic_cast<TGR32_CoreLayer*>(L);
        if (!Content || Content->Deleted() || !Content->Visible()) continue;
        const TFloatRect B = Content->BoundSize();
        // An inclusive bounds check, so a band that only touches a layer's edge still goes on to
        // the pixel test.
        const bool Meets = R.Left <= B.Right && B.Left <= R.Right && R.Top <= B.Bottom && B.Top <= R.Bottom;
        if (!Meets) continue;
        // The band on the layer's target, tested against the layer's rendered pixels.
        if (Content->HitTestBitmap(NormalizedRect(Content->GetAdjustedRect(R)))) Hits.push_back(Content);
      }
      // Selection happens only after the walk has finished.
      for (TGR32_CoreLayer* Content : Hits) FProject->SelectLayer(Content, true);
    }
    // Also ends the band when no active page exists.
    FIsDrag = false;
  }
  TGR32_ToolLayer::MouseUp(Button, Shift, X, Y);
}

void TGR32_TransformSelect::Paint(TBitmap32& Buffer) {
  if (!FEnable || !FIsDrag) return;
  const TRect R = NormalizedRect(RoundRect(GetAdjustedLocation()));
  Buffer.FillRectTS(R, FFillColor);
  Buffer.FrameRectTS(R, FEdgeColor);
}

// Unknown tags are ignored, and tags that are absent keep their current values.
void TGR32_TransformSelect::LoadSonTags(const TSonTag& Parent) {
  TLayerChangeScope Scope(*this);
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == EnableTag)
      SetEnable(Tag.ValueBool());
    else if (Tag.Name() == FillColorTag)
      SetFillColor(Tag.ValueColor());
    else if (Tag.Name() == EdgeColorTag)
      SetEdgeColor(Tag.ValueColor());
  }
}

void TGR32_TransformSelect::SaveSonTags(TSonTag& Parent) const {
  Parent.AddBool(EnableTag.toString(), FEnable);
  Parent.Add(FillColorTag.toString(), ToolColorToSon(FFillColor));
  Parent.Add(EdgeColorTag.toString(), ToolColorToSon(FEdgeColor));
}

}  // namespace mozaro
