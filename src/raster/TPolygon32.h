// Polygons of 16.16 fixed-point contours: growing, anti-aliased filling with a colour or a pattern.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "raster/Geometry.h"
#include "raster/TColor32.h"
#include "raster/TFixedPoint.h"
#include "raster/TPolygonRasterizer.h"

namespace mozaro {

class TAffineTransformation;
class TBitmap32;

/// Largest distance, in pixels, between a true arc and the polygon that stands for it in
/// rounded corners, joins and line ends.
inline constexpr double ArcTolerancePixels = 0.01;

/// A set of contours in 16.16 fixed point, filled as one shape with the even-odd
/// (pfAlternate, the default) or non-zero (pfWinding) rule. A new or cleared polygon holds one
/// empty contour; Add appends to the last contour and NewLine starts another. Filling always
/// joins a contour's last point to its first; Closed only decides whether DrawEdge and Outline
/// include that closing edge.
///
/// Fills cover each pixel by the exact area inside the polygon (TPolygonRasterizer), which is
/// at least as fine as any sampling pattern; with Antialiased false a pixel is set fully when at
/// least half of it is inside. Filling blends through the destination's CombineMode, only
/// inside its clip rectangle, and calls its Changed().
class TPolygon32 {
 public:
  TPolygon32();

  bool Closed() const { return FClosed; }
  void SetClosed(bool Value) { FClosed = Value; }
  bool Antialiased() const { return FAntialiased; }
  void SetAntialiased(bool Value) { FAntialiased = Value; }
  TPolyFillMode FillMode() const { return FFillMode; }
  void SetFillMode(TPolyFillMode Value) { FFillMode = Value; }

  /// Starts a new, empty contour.
  void NewLine();
  void Add(TFixedPoint P);
  void Add(TFloatPoint P) { Add(FixedPoint(P)); }
  void AddPoints(std::span<const TFixedPoint> Points);
  /// Back to one empty contour; the flags stay.
  void Clear();

  TArrayOfArrayOfFixedPoint& Points() { return FPoints; }
  const TArrayOfArrayOfFixedPoint& Points() const { return FPoints; }
  /// Points of all contours together.
  size_t PointCount() const;

  /// Smallest rectangle holding every point (in pixels); all zero without points.
  TFloatRect GetBoundingRect() const;
  /// Moves every point by (DX, DY) pixels.
  void Offset(float DX, float DY);
  /// Replaces every point P by Fn(P) (pixels in, pixels out).
  void Transform(const std::function<TFloatPoint(TFloatPoint)>& Fn);
  /// Maps every point through T (in double precision, so fixed-point positions survive).
  void Transform(const TAffineTransformation& T);

  /// The polygon grown outward by Delta pixels (negative shrinks; holes move the other way),
  /// through Clipper's polygon offsetting. EdgeSharpness decides the corners: 0 or below rounds
  /// them (arcs within 0.01 pixel); above 0 keeps them mitred as long as the corner's tip stays
  /// within MiterLimit × |Delta| of the original vertex, MiterLimit = 2 + 8 × EdgeSharpness
  /// (so 1, the sharpest, allows tips up to 10 × |Delta|, any corner of 11.5° or more),
  /// beyond which the tip is squared off. The result is closed, takes this polygon's flags, and
  /// is empty (no contours) when shrinking leaves nothing.
  TPolygon32 Grow(float Delta, float EdgeSharpness = 0) const;

  /// The contours as open polylines: closed contours repeat their first point at the end.
  TPolygon32 Outline() const;

  /// DrawFill with FillColor, then DrawEdge with OutlineColor.
  void Draw(TBitmap32& Dst, TColor32 OutlineColor, TColor32 FillColor) const;
  void Draw(TBitmap32& Dst, TColor32 OutlineColor, const TBitmap32& Pattern) const;
  /// Fills the polygon with Color (its alpha times the coverage).
  void DrawFill(TBitmap32& Dst, TColor32 Color) const;
  /// Fills the polygon with Pattern tiled from Origin (Dst's origin by default): pixel (x, y)
  /// takes Pattern((x - Origin.X) mod width, (y - Origin.Y) mod height). An empty pattern draws
  /// nothing.
  void DrawFill(TBitmap32& Dst, const TBitmap32& Pattern, TPoint Origin = {0, 0}) const;
  /// Strokes every contour one pixel wide (the closing edge only when Closed).
  void DrawEdge(TBitmap32& Dst, TColor32 Color) const;

  /// Adds every contour's edges to R (closed loops).
  void AddToRasterizer(TPolygonRasterizer& R) const;

 private:
  TArrayOfArrayOfFixedPoint FPoints;
  bool FClosed = true;
  bool FAntialiased = true;
  TPolyFillMode FFillMode = TPolyFillMode::pfAlternate;
};

/// Fills the coverage collected in R into Dst with Color (blended by Dst's CombineMode) and
/// calls Dst.Changed(). R's clip should lie inside Dst.
void FillRasterizer(TPolygonRasterizer& R, TBitmap32& Dst, TPolyFillMode Mode, bool Antialiased, TColor32 Color);
/// Same with a pattern tiled from Origin (see TPolygon32::DrawFill).
void FillRasterizer(TPolygonRasterizer& R, TBitmap32& Dst, TPolyFillMode Mode, bool Antialiased,
                    const TBitmap32& Pattern, TPoint Origin = {0, 0});

/// One rasteriser per thread, reused by the drawing functions so that filling allocates only
/// when a polygon is larger than any before.
TPolygonRasterizer& SharedRasterizer();

}  // namespace mozaro
