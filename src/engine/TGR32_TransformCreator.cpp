/*
 * Turns one left-button press, drag and release into a rectangle while the tool is armed.
 * SetEnable(true) arms it and raises it. MouseDown anchors a zero-size location at the press
 * point. MouseMove moves only the Right/Bottom corner. MouseUp drops the mouse capture, disarms
 * the tool and passes the rectangle to OnCreate. FEnable and FIsDrag are the shared state: every
 * mouse handler does its own work only while both hold, apart from the press that sets FIsDrag,
 * and each handler then calls the base handler.
 */
#include "engine/TGR32_TransformCreator.h"

#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_TransformSelect.h"
#include "raster/TBitmap32.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_TransformCreator::TGR32_TransformCreator(TLayerCollection* LayerCollection)
    : TGR32_ToolLayer(LayerCollection),
      FProject(LayerCollection ? dynamic_cast<TGR32_CoreProject*>(LayerCollection->Owner()) : nullptr) {
  SetScaled(true);
  SetMouseEvents(true);
}

void TGR32_TransformCreator::SetEnable(bool Value) {
  if (Value == FEnable) return;
  TLayerChangeScope Scope(*this);
  FEnable = Value;
  // Disarming also drops a drag in progress, so a later MouseMove or MouseUp neither extends the
  // band nor reports it.
  if (!Value) FIsDrag = false;
  // Armed, it takes the next press before the frames over the selection do.
  if (Value) BringToFront();
}

void TGR32_TransformCreator::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FEnable && Button == TMouseButton::mbLeft) {
    // Control pixels are converted to layer coordinates, so the band and the reported rectangle
    // are in page pixels rather than screen pixels.
    const TFloatPoint P = ControlToLayer(TFloatPoint{float(X), float(Y)});
    FIsDrag = true;
    SetLocation(TFloatRect{P.X, P.Y, P.X, P.Y});
  }
  TGR32_ToolLayer::MouseDown(Button, Shift, X, Y);
}

void TGR32_TransformCreator::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (FEnable && FIsDrag) {
    const TFloatPoint P = ControlToLayer(TFloatPoint{float(X), float(Y)});
    TFloatRect R = Location();
    // Left/Top stay at the press point, so Right/Bottom may fall below it. For example, a press at
    // (100, 100) dragged to (40, 60) gives (100, 100, 40, 60), and only the release normalises it.
    R.Right = P.X;
    R.Bottom = P.Y;
    SetLocation(R);
  }
  TGR32_ToolLayer::MouseMove(Shift, X, Y);
}

void TGR32_TransformCreator::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FEnable && FIsDrag) {
    // The release comes straight from the project, not through the list that holds the capture.
    if (LayerCollection()) LayerCollection()->SetMouseListener(nullptr);
    TLayerChangeScope Scope(*this);
    FIsDrag = false;
    // Both flags are cleared before OnCreate runs, so the callback already sees the tool disarmed
    // and may arm it again for another rectangle.
    FEnable = false;
    if (OnCreate) OnCreate(*this, NormalizedRect(Location()));
  }
  TGR32_ToolLayer::MouseUp(Button, Shift, X, Y);
}

void TGR32_TransformCreator::Paint(TBitmap32& Buffer) {
  TGR32_CoreLayer* Preview = Layer();
  if (!FEnable || !Preview) return;
  // The preview layer's location is overwritten on every paint, so it always follows the band.
  Preview->SetLocation(GetAdjustedLocation());
  Preview->Paint(Buffer);
}

void TGR32_TransformCreator::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == EnableTag)
      SetEnable(Tag.ValueBool());
    else if (Tag.Name() == FillColorTag)
      SetFillColor(Tag.ValueColor());
    else if (Tag.Name() == EdgeColorTag)
      SetEdgeColor(Tag.ValueColor());
  }
}

void TGR32_TransformCreator::SaveSonTags(TSonTag& Parent) const {
  Parent.AddBool(EnableTag.toString(), FEnable);
  Parent.Add(FillColorTag.toString(), ToolColorToSon(FFillColor));
  Parent.Add(EdgeColorTag.toString(), ToolColorToSon(FEdgeColor));
}

}  // namespace mozaro
