/*
 * Holds a polygon as contours of 16.16 fixed-point points, edits and transforms them, offsets them
 * through Clipper, and fills them with a colour or a tiled pattern. Every fill uses the thread's
 * shared TPolygonRasterizer in one order: Reset to the destination's clip rectangle, which drops
 * earlier cells, then AddToRasterizer, then a FillRasterizer overload that sweeps rows and blends
 * each clipped span into the bitmap. DrawEdge adds stroke polygons from StrokePolyline in place of
 * the contours.
 */
#include "raster/TPolygon32.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "raster/TAffineTransformation.h"
#include "raster/TBitmap32.h"
#include "raster/TLine32.h"

namespace mozaro {

// ---------------------------------------------------------------- construction

TPolygon32::TPolygon32() : FPoints(1) {}

void TPolygon32::NewLine() { FPoints.emplace_back(); }

void TPolygon32::Add(TFixedPoint P) {
  // Points() hands out the contour list and Grow can return none, so a missing contour is created
  // here before the point is appended.
  if (FPoints.empty()) FPoints.emplace_back();
  FPoints.back().push_back(P);
}

void TPolygon32::AddPoints(std::span<const TFixedPoint> Points) {
  if (FPoints.empty()) FPoints.emplace_back();
  FPoints.back().insert(FPoints.back().end(), Points.begin(), Points.end());
}

void TPolygon32::Clear() {
  FPoints.clear();
  FPoints.emplace_back();
}

size_t TPolygon32::PointCount() const {
  size_t N = 0;
  for (const TArrayOfFixedPoint& C : FPoints) N += C.size();
  return N;
}

// ---------------------------------------------------------------- geometry

TFloatRect TPolygon32::GetBoundingRect() const {
  // Bounds start from the first point seen instead of extreme values, so a polygon without points
  // returns all zeros.
  bool Any = false;
  TFixed L = 0, T = 0, R = 0, B = 0;
  for (const TArrayOfFixedPoint& C : FPoints)
    for (TFixedPoint P : C) {
      if (!Any) {
        L = R = P.X;
        T = B = P.Y;
        Any = true;
        continue;
      }
      L = std::min(L, P.X);
      R = std::max(R, P.X);
      T = std::min(T, P.Y);
      B = std::max(B, P.Y);
    }
  return TFloatRect{float(FixedToDouble(L)), float(FixedToDouble(T)), float(FixedToDouble(R)), float(FixedToDouble(B))};
}

void TPolygon32::Offset(float DX, float DY) {
  const TFixed FX = Fixed(DX);
  const TFixed FY = Fixed(DY);
  for (TArrayOfFixedPoint& C : FPoints)
    for (TFixedPoint& P : C) {
      // Wrapping is well defined on unsigned arithmetic; coordinates that large are garbage anyway.
      P.X = TFixed(uint32_t(P.X) + uint32_t(FX));
      P.Y = TFixed(uint32_t(P.Y) + uint32_t(FY));
    }
}

// Points go through float pixels and back, so the result has float's precision; the affine
// overload below works in double instead.
void TPolygon32::Transform(const std::function<TFloatPoint(TFloatPoint)>& Fn) {
  for (TArrayOfFixedPoint& C : FPoints)
    for (TFixedPoint& P : C) P = FixedPoint(Fn(FloatPoint(P)));
}

void TPolygon32::Transform(const TAffineTransformation& T) {
  for (TArrayOfFixedPoint& C : FPoints)
    for (TFixedPoint& P : C) {
      double X = 0, Y = 0;
      T.Transform(FixedToDouble(P.X), FixedToDouble(P.Y), X, Y);
      P = FixedPoint(X, Y);
    }
}

TPolygon32 TPolygon32::Grow(float Delta, float EdgeSharpness) const {
  TPolygon32 Result;
  Result.FPoints.clear();
  Result.FClosed = true;
  Result.FAntialiased = FAntialiased;
  Result.FFillMode = FFillMode;
  if (!std::isfinite(Delta) || !std::isfinite(EdgeSharpness)) return Result;

  ClipperLib::Paths In;
  for (const TArrayOfFixedPoint& C : FPoints) {
    // Contours of one point or none are skipped; if all are, the result stays empty.
    if (C.size() < 2) continue;
    ClipperLib::Path Path;
    Path.reserve(C.size());
    // Clipper receives the raw 16.16 integers, so it works in 1/65536-pixel units, which is why
    // the arc tolerance and Delta are multiplied by FixedOne.
    for (TFixedPoint P : C) Path.emplace_back(P.X, P.Y);
    In.push_back(std::move(Path));
  }
  if (In.empty()) return Result;

  // EdgeSharpness 0.5 gives MiterLimit 6; anything from 1 up gives 10. The 2.0 passed for round
  // joins is a miter limit, which Clipper applies only to mitred joins.
  const bool Round = EdgeSharpness <= 0;
  const double MiterLimit = 2.0 + 8.0 * std::min(1.0f, EdgeSharpness);
  ClipperLib::ClipperOffset Offset(Round ? 2.0 : MiterLimit, ArcTolerancePixels * FixedOne);
  Offset.AddPaths(In, Round ? ClipperLib::jtRound : ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::Paths Out;
  Offset.Execute(Out, double(Delta) * FixedOne);
  for (const ClipperLib::Path& Path : Out) {
    if (Path.size() < 3) continue;
    TArrayOfFixedPoint C;
    C.reserve(Path.size());
    for (const ClipperLib::IntPoint& P : Path) {
      // cInt is 64-bit and offsetting can push coordinates past the 16.16 range, so each is
      // clamped to TFixed's limits rather than truncated.
      const auto Clamp = [](ClipperLib::cInt V) {
        return TFixed(
            std::clamp<ClipperLib::cInt>(V, std::numeric_limits<TFixed>::min(), std::numeric_limits<TFixed>::max()));
      };
      C.push_back(TFixedPoint{Clamp(P.X), Clamp(P.Y)});
    }
    Result.FPoints.push_back(std::move(C));
  }
  return Result;
}

TPolygon32 TPolygon32::Outline() const {
  TPolygon32 Result;
  Result.FPoints.clear();
  Result.FClosed = false;
  Result.FAntialiased = FAntialiased;
  Result.FFillMode = FFillMode;
  for (const TArrayOfFixedPoint& C : FPoints) {
    if (C.empty()) continue;
    TArrayOfFixedPoint Line = C;
    // Only a closed contour of three or more points whose ends differ gets its first point
    // repeated; a triangle A, B, C becomes A, B, C, A.
    if (FClosed && C.size() > 2 && C.front() != C.back()) Line.push_back(C.front());
    Result.FPoints.push_back(std::move(Line));
  }
  if (Result.FPoints.empty()) Result.FPoints.emplace_back();
  return Result;
}

// ---------------------------------------------------------------- filling

TPolygonRasterizer& SharedRasterizer() {
  // thread_local gives each thread its own rasteriser, so fills on different threads never share
  // cells and each keeps its buffers for reuse.
  thread_local TPolygonRasterizer R;
  return R;
}

void TPolygon32::AddToRasterizer(TPolygonRasterizer& R) const {
  for (const TArrayOfFixedPoint& C : FPoints) {
    const size_t N = C.size();
    if (N < 2) continue;
    for (size_t I = 0; I < N; ++I) {
      const TFixedPoint A = C[I];
      // The last point pairs with index 0, so every contour is filled as a closed loop whatever
      // FClosed says; a two-point contour adds one edge and its reverse.
      const TFixedPoint B = C[I + 1 < N ? I + 1 : 0];
      R.AddEdge(FixedToDouble(A.X), FixedToDouble(A.Y), FixedToDouble(B.X), FixedToDouble(B.Y));
    }
  }
}

void FillRasterizer(TPolygonRasterizer& R, TBitmap32& Dst, TPolyFillMode Mode, bool Antialiased, TColor32 Color) {
  const TRect Clip = IntersectRect(R.Clip(), Dst.BoundsRect());
  if (Clip.IsEmpty() || AlphaComponent(Color) == 0) return;
  // A row of the colour lets CombineRow scale it by each span's coverage.
  thread_local std::vector<TColor32> ColorRow;
  ColorRow.assign(size_t(Clip.Width()), Color);
  const TCombineMode CombineMode = Dst.CombineMode();
  const bool Opaque = AlphaComponent(Color) == 255;
  R.Sweep(Mode, Antialiased, [&](int32_t Y, std::span<const TCoverageSpan> Spans) {
    if (Y < Clip.Top || Y >= Clip.Bottom) return;
    TColor32* Line = Dst.ScanLine(Y);
    for (const TCoverageSpan& S : Spans) {
      const int32_t X0 = std::max(S.X, Clip.Left);
      const int32_t X1 = std::min(S.X + S.Length, Clip.Right);
      if (X1 <= X0) continue;
      // A fully covered span of an opaque colour is written directly, skipping CombineRow.
      if (Opaque && S.Coverage == 255)
        std::fill(Line + X0, Line + X1, Color);
      else
        CombineRow(ColorRow.data(), Line + X0, X1 - X0, TDrawMode::dmBlend, CombineMode, S.Coverage);
    }
  });
  Dst.Changed();
}

void FillRasterizer(TPolygonRasterizer& R, TBitmap32& Dst, TPolyFillMode Mode, bool Antialiased,
                    const TBitmap32& Pattern, TPoint Origin) {
  const TRect Clip = IntersectRect(R.Clip(), Dst.BoundsRect());
  // An empty pattern returns here, before its width or height is used as a divisor below.
  if (Clip.IsEmpty() || Pattern.Empty()) return;
  const int32_t PW = Pattern.Width();
  const int32_t PH = Pattern.Height();
  const TCombineMode CombineMode = Dst.CombineMode();
  R.Sweep(Mode, Antialiased, [&](int32_t Y, std::span<const TCoverageSpan> Spans) {
    if (Y < Clip.Top || Y >= Clip.Bottom) return;
    TColor32* Line = Dst.ScanLine(Y);
    // The % keeps the dividend's sign, so a negative remainder is shifted by PH: Y 2, Origin.Y 5,
    // PH 4 gives -3, hence pattern row 1.
    const int64_t PY = (int64_t(Y) - Origin.Y) % PH;
    const TColor32* PatLine = Pattern.ScanLine(int32_t(PY < 0 ? PY + PH : PY));
    for (const TCoverageSpan& S : Spans) {
      int32_t X = std::max(S.X, Clip.Left);
      const int32_t XEnd = std::min(S.X + S.Length, Clip.Right);
      while (X < XEnd) {
        const int64_t RX = (int64_t(X) - Origin.X) % PW;
        const int32_t PX = int32_t(RX < 0 ? RX + PW : RX);
        // Each step stops at the pattern's right edge so CombineRow reads one contiguous run: PW
        // 8, PX 5 and 10 pixels give 3, then 7.
        const int32_t Count = std::min(XEnd - X, PW - PX);
        CombineRow(PatLine + PX, Line + X, Count, TDrawMode::dmBlend, CombineMode, S.Coverage);
        X += Count;
      }
    }
  });
  Dst.Changed();
}

void TPolygon32::DrawFill(TBitmap32& Dst, TColor32 Color) const {
  TPolygonRasterizer& R = SharedRasterizer();
  R.Reset(Dst.ClipRect());
  AddToRasterizer(R);
  FillRasterizer(R, Dst, FFillMode, FAntialiased, Color);
}

void TPolygon32::DrawFill(TBitmap32& Dst, const TBitmap32& Pattern, TPoint Origin) const {
  TPolygonRasterizer& R = SharedRasterizer();
  R.Reset(Dst.ClipRect());
  AddToRasterizer(R);
  FillRasterizer(R, Dst, FFillMode, FAntialiased, Pattern, Origin);
}

void TPolygon32::DrawEdge(TBitmap32& Dst, TColor32 Color) const {
  TPolygonRasterizer& R = SharedRasterizer();
  R.Reset(Dst.ClipRect());
  for (const TArrayOfFixedPoint& C : FPoints) {
    if (C.empty()) continue;
    TArrayOfFloatPoint Line;
    Line.reserve(C.size());
    for (TFixedPoint P : C) Line.push_back(FloatPoint(P));
    const TPolygon32 Stroke =
        StrokePolyline(Line, FClosed && C.size() > 2, 1.0f, TJoinStyle::jsMitered, TEndStyle::esButt, 4.0f);
    Stroke.AddToRasterizer(R);
  }
  // All strokes are collected first and filled once with the non-zero rule, so overlapping strokes
  // add up instead of cancelling as even-odd would.
  FillRasterizer(R, Dst, TPolyFillMode::pfWinding, FAntialiased, Color);
}

void TPolygon32::Draw(TBitmap32& Dst, TColor32 OutlineColor, TColor32 FillColor) const {
  DrawFill(Dst, FillColor);
  DrawEdge(Dst, OutlineColor);
}

void TPolygon32::Draw(TBitmap32& Dst, TColor32 OutlineColor, const TBitmap32& Pattern) const {
  DrawFill(Dst, Pattern);
  DrawEdge(Dst, OutlineColor);
}

}  // namespace mozaro
