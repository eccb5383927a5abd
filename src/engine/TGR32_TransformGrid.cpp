/*
 * Lays a grid of equal cells over an area, snaps rectangle edges to its lines, and draws it.
 * CellSize is the shared rule for both uses. Align applies it to the active page's Width and
 * Height in page pixels. Paint applies it to the on-screen page rectangle from GetPageRect(-1).
 * Every setter goes through Store, which opens a change scope only for a real change. SetEnable
 * drives both snapping and visibility.
 */
#include "engine/TGR32_TransformGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "raster/TBitmap32.h"

namespace mozaro {

TGR32_TransformGrid::TGR32_TransformGrid(TLayerCollection* LayerCollection)
    : TGR32_ToolLayer(LayerCollection),
      FProject(LayerCollection ? dynamic_cast<TGR32_CoreProject*>(LayerCollection->Owner()) : nullptr) {
  // Both flags are cleared from the inherited options, so the grid starts hidden and never takes
  // mouse events.
  SetLayerOptions(LayerOptions() & ~(loVisible | loMouseEvents));
}

void TGR32_TransformGrid::SetEnable(bool Value) {
  if (Value == FEnable) return;
  TLayerChangeScope Scope(*this);
  FEnable = Value;
  // Paint checks Visible(), so hiding the layer here is what stops the drawing when snapping is
  // switched off.
  SetVisible(Value);
}

namespace {
template <typename T>
void Store(TCustomLayer& Layer, T& Field, T Value) {
  // An equal value returns before a change scope is opened, so setting the same value again causes
  // no layer change.
  if (Field == Value) return;
  TLayerChangeScope Scope(Layer);
  Field = Value;
}
}  // namespace

void TGR32_TransformGrid::SetStep(int32_t Value) { Store(*this, FStep, Value); }
void TGR32_TransformGrid::SetSize(float Value) { Store(*this, FSize, Value); }
void TGR32_TransformGrid::SetMagnet(float Value) { Store(*this, FMagnet, Value); }
void TGR32_TransformGrid::SetPrimaryColor(TColor32 Value) { Store(*this, FPrimaryColor, Value); }
void TGR32_TransformGrid::SetSecondaryColor(TColor32 Value) { Store(*this, FSecondaryColor, Value); }

TFloatPoint TGR32_TransformGrid::CellSize(float Width, float Height) const {
  // The nominal cell is a percentage of the mean side, the same on both axes; each axis then
  // stretches it so that a whole number of cells fits exactly.
  const int32_t Mean = Div(Round(double(Width) + Height), 2);
  // Example: for 800 × 600 the mean is 700, and with FSize 10 the nominal cell C is 70. Width
  // gives N = 11 and a cell of 70 + 30/11 ≈ 72.73. Height gives N = 8 and a cell of 70 + 40/8 =
  // 75.
  const double C = double(Mean) / 100 * FSize;
  // The !(C > 0) form also rejects NaN. A zero, negative or non-finite size, or a side that is not
  // positive, yields (0, 0).
  if (!(C > 0) || !std::isfinite(C) || Width <= 0 || Height <= 0) return TFloatPoint{0, 0};
  auto Cell = [&](double Side) {
    // An area narrower than one cell is one cell wide.
    const double N = std::max(1.0, std::trunc(Side / C));
    // This equals Side / N, so exactly N cells span the side.
    return float(C + (Side - C * N) / N);
  };
  return TFloatPoint{Cell(Width), Cell(Height)};
}

TFloatRect TGR32_TransformGrid::Align(TFloatRect Rect, bool Moving, float) const {
  if (!FEnable || !FProject || !FProject->ActivePage()) return Rect;
  const TGR32_CorePage& Page = *FProject->ActivePage();
  const TFloatPoint Cell = CellSize(float(Page.Width()), float(Page.Height()));
  if (Cell.X <= 0 || Cell.Y <= 0) return Rect;
  // With the example cells of 72.73 × 75 and FMagnet 0.1, V is 7.5 page pixels.
  const double V = std::max(Cell.X, Cell.Y) * double(FMagnet);
  const float W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
  // An edge snaps to the nearest line (halves to the even neighbour) when it is within V of it.
  auto Snap = [&](float& Edge, float Size) {
    const double Line = double(Round(double(Edge) / Size)) * Size;
    if (std::fabs(Line - Edge) > V) return false;
    Edge = float(Line);
    return true;
  };
  // With Moving, each snapped edge drags the opposite edge to keep W or H. The Right snap is
  // tested after the Left one has shifted it, so Right wins when both are near lines. Without
  // Moving, both edges snap on their own and the size may change.
  if (Snap(Rect.Left, Cell.X) && Moving) Rect.Right = Rect.Left + W;
  if (Snap(Rect.Right, Cell.X) && Moving) Rect.Left = Rect.Right - W;
  if (Snap(Rect.Top, Cell.Y) && Moving) Rect.Bottom = Rect.Top + H;
  if (Snap(Rect.Bottom, Cell.Y) && Moving) Rect.Top = Rect.Bottom - H;
  return Rect;
}

void TGR32_TransformGrid::Paint(TBitmap32& Buffer) {
  if (!Visible() || !FProject || !FProject->ActivePage()) return;
  const TRect R = FProject->GetPageRect(-1);
  const TFloatPoint Cell = CellSize(float(R.Width()), float(R.Height()));
  // Cells narrower than a pixel are not drawn at all.
  if (Cell.X < 1 || Cell.Y < 1) return;
  // The buffer's stipple state is saved here and restored at the end, so painters drawing after
  // the grid see it unchanged.
  const std::vector<TColor32> SavedStipple = Buffer.Stipple();
  const float SavedStep = Buffer.StippleStep(), SavedCounter = Buffer.StippleCounter();
  Buffer.SetStipple({FSecondaryColor, FSecondaryColor, 0, 0});
  Buffer.SetStippleStep(1);
  auto Main = [&](int32_t K) { return FStep <= 0 || K % FStep == 0; };
  auto Draw = [&](int32_t K, float X1, float Y1, float X2, float Y2) {
    if (Main(K)) {
      Buffer.LineFS(X1, Y1, X2, Y2, FPrimaryColor);
    } else {
      // The counter is reset for each dashed line, so every secondary line starts its pattern at
      // the same phase.
      Buffer.ResetStippleCounter();
      Buffer.LineFSP(X1, Y1, X2, Y2);
    }
  };
  int32_t K = 0;
  // X is recomputed from R.Left + K × cell rather than accumulated, so float error does not build
  // up. No line is drawn at R.Right itself.
  for (double X = R.Left; X < R.Right; X = R.Left + ++K * double(Cell.X))
    Draw(K, float(X), float(R.Top), float(X), float(R.Bottom - 1));
  K = 0;
  for (double Y = R.Top; Y < R.Bottom; Y = R.Top + ++K * double(Cell.Y))
    Draw(K, float(R.Left), float(Y), float(R.Right - 1), float(Y));
  Buffer.SetStipple(SavedStipple);
  Buffer.SetStippleStep(SavedStep);
  Buffer.SetStippleCounter(SavedCounter);
}

}  // namespace mozaro
