/*
 * Edits single points of a shape layer's outline. Edit attaches the target and calls SetShape,
 * which copies the shape and replaces the copy by the free polygon it draws at the frame's size.
 * Frame reads the target's adjusted location (or the editor's own) into a centre, size, mirror
 * flags and angle. LocalToScreen and ScreenToLocal map between that shape space and the screen.
 * GetDragState remembers the figure and point under the mouse, MouseDown snapshots the target's
 * shape, and MouseMove writes the point and pushes the copy to the target with the history off.
 * MouseUp restores the snapshot silently and assigns the final shape once, so a drag becomes one
 * undo step.
 */
#include "engine/TGR32_TransformShape.h"

#include <algorithm>
#include <cmath>

#include "components/QvoUtils.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Shape.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_ShapeLayer.h"
#include "history/THistoryDisableScope.h"
#include "raster/TBitmap32.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

using enum TGR32_TransformShapeDragState;

TGR32_TransformShape::TGR32_TransformShape(TLayerCollection* LayerCollection)
    : TGR32_ToolLayer(LayerCollection),
      FProject(LayerCollection ? dynamic_cast<TGR32_CoreProject*>(LayerCollection->Owner()) : nullptr),
      FShape(std::make_unique<TGR32_Shape>()),
      FSaved(std::make_unique<TGR32_Shape>()) {
  SetScaled(true);
  // Hidden until SetShape receives a shape; mouse events stay on so clicks on points reach the
  // editor.
  SetLayerOptions((LayerOptions() | loMouseEvents) & ~loVisible);
}

TGR32_TransformShape::~TGR32_TransformShape() = default;

// ---------------------------------------------------------------- target

TGR32_ShapeLayer* TGR32_TransformShape::Target() const { return dynamic_cast<TGR32_ShapeLayer*>(Layer()); }

void TGR32_TransformShape::Edit(TGR32_ShapeLayer* Layer) {
  if (!Layer) {
    SetShape(nullptr);
    return;
  }
  // Calls the base SetLayer directly, because this class's override only closes the editor and
  // never attaches.
  TGR32_ToolLayer::SetLayer(Layer);
  SetShape(&Layer->Shape());
}

void TGR32_TransformShape::SetLayer(TGR32_CoreLayer* Value) {
  // Only a different layer closes the editor; the same layer, or no current target, changes
  // nothing.
  if (Layer() && Value != Layer()) SetShape(nullptr);
}

void TGR32_TransformShape::SetShape(const TGR32_Shape* Value) {
  TLayerChangeScope Scope(*this);
  FIsDrag = false;
  FDragState = tsdsNone;
  if (!Value) {
    SetVisible(false);
    FShape = std::make_unique<TGR32_Shape>();
    TGR32_ToolLayer::SetLayer(nullptr);
    return;
  }
  BringToFront();
  // A fresh copy each time, so edits made in an earlier session do not carry over.
  FShape = std::make_unique<TGR32_Shape>();
  FShape->Assign(*Value);
  // The copy becomes the free polygon it draws, so that any figure's points can be dragged.
  BuildShape();
  // The drawn points are taken before the builder and core angle are cleared; the second
  // BuildShape then draws from the copied polygon.
  const TPolygon32 Drawn = FShape->Drawed();
  FShape->SetBuilder(nullptr);
  FShape->SetCoreAngle(0);
  FShape->Polygon().Points() = Drawn.Points();
  FShape->Polygon().SetClosed(Drawn.Closed());
  BuildShape();
  SetVisible(true);
}

// ---------------------------------------------------------------- geometry

TGR32_TransformShape::TFrame TGR32_TransformShape::Frame() const {
  const TGR32_CoreLayer* T = Layer();
  const TFloatRect A = T ? T->GetAdjustedLocation() : GetAdjustedLocation();
  TFrame F;
  F.Centre = TFloatPoint{(A.Left + A.Right) / 2, (A.Top + A.Bottom) / 2};
  F.Size = TFloatPoint{std::fabs(A.Width()), std::fabs(A.Height())};
  // A mirrored location has Left > Right or Top > Bottom; for example {200, 50, 100, 150} gives
  // centre (150, 100), size (100, 100) and FlipX.
  F.FlipX = A.Left > A.Right;
  F.FlipY = A.Top > A.Bottom;
  F.Angle = T ? T->Angle() : 0;
  return F;
}

TFloatPoint TGR32_TransformShape::LocalToScreen(const TFrame& F, TFloatPoint P) const {
  // Mirrors inside the size, then turns about the centre: with size (100, 50) and FlipX, P = (10,
  // 0) becomes X = 90 and the offset (40, −25) before rotation.
  const float X = F.FlipX ? F.Size.X - P.X : P.X, Y = F.FlipY ? F.Size.Y - P.Y : P.Y;
  // Turned like the layer's image: x' = x·cos a + y·sin a, y' = −x·sin a + y·cos a.
  const TFloatPoint D = RotatePoint(TFloatPoint{X - F.Size.X / 2, Y - F.Size.Y / 2}, -F.Angle);
  return TFloatPoint{F.Centre.X + D.X, F.Centre.Y + D.Y};
}

TFloatPoint TGR32_TransformShape::ScreenToLocal(const TFrame& F, TFloatPoint P) const {
  // The exact inverse of LocalToScreen: rotate back by +Angle, shift by half the size, then
  // mirror.
  const TFloatPoint D = RotatePoint(TFloatPoint{P.X - F.Centre.X, P.Y - F.Centre.Y}, F.Angle);
  const float X = D.X + F.Size.X / 2, Y = D.Y + F.Size.Y / 2;
  return TFloatPoint{F.FlipX ? F.Size.X - X : X, F.FlipY ? F.Size.Y - Y : Y};
}

void TGR32_TransformShape::BuildShape() {
  const TFrame F = Frame();
  // Shape space runs from the origin to the frame size on screen.
  FShape->Build(TFloatRect{0, 0, F.Size.X, F.Size.Y});
}

TFloatPoint TGR32_TransformShape::PointOnScreen(int32_t Figure, int32_t Point) const {
  const auto& Figures = FShape->Drawed().Points();
  // Out-of-range indices give a default point instead of failing.
  if (Figure < 0 || size_t(Figure) >= Figures.size() || Point < 0 || size_t(Point) >= Figures[size_t(Figure)].size())
    return TFloatPoint{};
  return LocalToScreen(Frame(), FloatPoint(Figures[size_t(Figure)][size_t(Point)]));
}

// ---------------------------------------------------------------- hit test and mouse

TGR32_TransformShapeDragState TGR32_TransformShape::GetDragState(int32_t X, int32_t Y) {
  if (!Visible()) return tsdsNone;
  // Rebuilds first so that hit testing uses the current frame size.
  BuildShape();
  const TFrame F = Frame();
  const auto& Figures = FShape->Drawed().Points();
  for (size_t I = 0; I < Figures.size(); ++I)
    for (size_t J = 0; J < Figures[I].size(); ++J) {
      // One handle object is moved to each point in turn; the first point hit in figure order
      // wins, and its indices stay for MouseMove.
      FPointHandle.SetPoint(LocalToScreen(F, FloatPoint(Figures[I][J])));
      if (FPointHandle.InHandle(X, Y)) {
        FDragFigureIndex = int32_t(I);
        FDragPointIndex = int32_t(J);
        if (FProject && FProject->Host()) FProject->Host()->SetCursor(FPointHandle.Cursor());
        return tsdsMovePoint;
      }
    }
  return tsdsNone;
}

// Calling GetDragState here also sets the cursor and the drag indices as side effects of hit
// testing.
bool TGR32_TransformShape::DoHitTest(int32_t X, int32_t Y) { return Visible() && GetDragState(X, Y) != tsdsNone; }

void TGR32_TransformShape::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Visible() && Button == TMouseButton::mbLeft) {
    TLayerChangeScope Scope(*this);
    FDragState = GetDragState(X, Y);
    if (FDragState == tsdsMovePoint) {
      FIsDrag = true;
      FMouseShift = TFloatPoint{float(X), float(Y)};
      // A new snapshot every drag; without a target it stays an empty shape.
      FSaved = std::make_unique<TGR32_Shape>();
      if (TGR32_ShapeLayer* T = Target()) FSaved->Assign(T->Shape());
    }
  }
  TGR32_ToolLayer::MouseDown(Button, Shift, X, Y);
}

void TGR32_TransformShape::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (Visible() && FIsDrag && FDragState == tsdsMovePoint) {
    TLayerChangeScope Scope(*this);
    auto& Figures = FShape->Polygon().Points();
    if (FDragFigureIndex >= 0 && size_t(FDragFigureIndex) < Figures.size() && FDragPointIndex >= 0 &&
        size_t(FDragPointIndex) < Figures[size_t(FDragFigureIndex)].size()) {
      const TFrame F = Frame();
      const TFloatPoint L = ScreenToLocal(F, TFloatPoint{float(X), float(Y)});
      // The outline is stretched from its bounds onto the frame; the point is stored in the
      // polygon's own coordinates so that it lands under the mouse.
      const TFloatRect B = FShape->Polygon().GetBoundingRect();
      // Maps frame space back to polygon space: bounds 200 wide on a frame 100 wide give SX = 2,
      // so local x 30 lands at B.Left + 60. Degenerate bounds or a zero-size frame keep a scale of
      // 1.
      const float SX = F.Size.X > 0 && B.Right > B.Left ? (B.Right - B.Left) / F.Size.X : 1;
      const float SY = F.Size.Y > 0 && B.Bottom > B.Top ? (B.Bottom - B.Top) / F.Size.Y : 1;
      const TFloatPoint P{B.Left + L.X * SX, B.Top + L.Y * SY};
      Figures[size_t(FDragFigureIndex)][size_t(FDragPointIndex)] = FixedPoint(P);
      BuildShape();
      if (TGR32_ShapeLayer* T = Target()) {
        // The live preview is kept out of the undo history.
        THistoryDisableScope NoHistory(T->History());
        T->Shape().Assign(*FShape);
      }
    }
    FMouseShift = TFloatPoint{float(X), float(Y)};
  }
  TGR32_ToolLayer::MouseMove(Shift, X, Y);
}

void TGR32_TransformShape::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (FIsDrag) {
    TLayerChangeScope Scope(*this);
    FIsDrag = false;
    FDragState = tsdsNone;
    if (TGR32_ShapeLayer* T = Target()) {
      // Put the layer back silently, then record the new shape once.
      {
        THistoryDisableScope NoHistory(T->History());
        T->Shape().Assign(*FSaved);
      }
      // This assignment runs outside the disabled scope, so the history sees one change from the
      // snapshot to the final shape.
      T->Shape().Assign(*FShape);
    }
  }
  TGR32_ToolLayer::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- painting

void TGR32_TransformShape::Paint(TBitmap32& Buffer) {
  if (!Visible()) return;
  BuildShape();
  PaintHandle(Buffer);
}

void TGR32_TransformShape::PaintHandle(TBitmap32& Buffer) {
  FStipple.Apply(Buffer);
  // Clipping is lifted so outlines and handles near the edges draw whole; the old clip is restored
  // at the end.
  const bool Clipping = Buffer.Clipping();
  const TRect SavedClip = Buffer.ClipRect();
  if (Clipping) Buffer.ResetClipRect();
  const TFrame F = Frame();
  const TPolygon32& Drawn = FShape->Drawed();
  for (const auto& Figure : Drawn.Points()) {
    for (size_t J = 0; J < Figure.size(); ++J) {
      // An open figure stops before the closing edge; a closed one wraps with the modulo. Four
      // points give four edges when closed and three when open.
      if (J + 1 == Figure.size() && !Drawn.Closed()) break;
      const TFloatPoint A = LocalToScreen(F, FloatPoint(Figure[J]));
      const TFloatPoint B = LocalToScreen(F, FloatPoint(Figure[(J + 1) % Figure.size()]));
      Buffer.LineFS(A.X, A.Y, B.X, B.Y, FFrameColor);
    }
    for (const TFixedPoint& P : Figure) {
      FPointHandle.SetPoint(LocalToScreen(F, FloatPoint(P)));
      if (FPointHandle.Bitmap() && !FPointHandle.Bitmap()->Empty()) {
        // Marker images turn with the frame angle.
        FPointHandle.Draw(Buffer, F.Angle);
      } else {
        // Without the main window's marker images the point is a small square.
        const int32_t X = Round(FPointHandle.Point().X), Y = Round(FPointHandle.Point().Y);
        // A 7 × 7 square centred on the rounded point, from X − 3 to X + 4.
        Buffer.FrameRectTS(TRect{X - 3, Y - 3, X + 4, Y + 4}, FFrameColor);
      }
    }
  }
  if (Clipping) Buffer.SetClipRect(SavedClip);
}

// ---------------------------------------------------------------- settings

void TGR32_TransformShape::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == HandlesTag)
      SetHandles(TGR32_TransformShapeHandles::FromBits(uint32_t(SonToColor(Tag.Value())) & 0xFFu));
    else
      LoadSonTagsUnknown(Tag);
  }
}

void TGR32_TransformShape::SaveSonTags(TSonTag& Parent) const {
  // Saved as a plain integer with the same mask as loading.
  Parent.AddInt(HandlesTag.toString(), int64_t(FHandles.Bits() & 0xFFu));
  SaveSonTagsUnknown(Parent);
}

// Empty hooks that derived classes can override to handle extra tags.
void TGR32_TransformShape::LoadSonTagsUnknown(const TSonTag&) {}
void TGR32_TransformShape::SaveSonTagsUnknown(TSonTag&) const {}

}  // namespace mozaro
