// Stroked polylines: the stroke outline as a polygon, and its drawing with a colour or a pattern.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "raster/Geometry.h"
#include "raster/TColor32.h"
#include "raster/TFixedPoint.h"
#include "raster/TPolygon32.h"

namespace mozaro {

class TBitmap32;

/// How two stroked segments meet. jsBevelled squares the corner off at half the stroke width
/// beyond the vertex; jsMitered extends the edges to their meeting point unless that lies
/// farther than MiterLimit × half the width from the vertex (then it is squared off the same
/// way); jsRounded adds an arc.
enum class TJoinStyle : uint8_t { jsBevelled = 0, jsMitered = 1, jsRounded = 2 };
/// How an open polyline ends: at the end point (esButt), half the width beyond it (esSquared),
/// or with a half circle (esRounded).
enum class TEndStyle : uint8_t { esButt = 0, esSquared = 1, esRounded = 2 };

/// The outline of the stroke of a polyline Width pixels wide (half on each side), built by
/// Clipper's offsetting, as a closed polygon to be filled non-zero (its FillMode is pfWinding).
/// A closed polyline gives a ring. MiterLimit is in multiples of half the width, at least 2.
/// Nothing for a width ≤ 0, fewer than one point, or a single point with butt ends.
TPolygon32 StrokePolyline(std::span<const TFloatPoint> Points, bool Closed, float Width, TJoinStyle Join, TEndStyle End,
                          float MiterLimit = 4);

/// A strip Width pixels wide on one side of an open polyline: the polyline's points, then the
/// points moved by Width along the edge normals, in reverse order, as one closed contour.
/// Positive Width offsets to the right of the direction of travel as seen on screen (y down),
/// negative to the left. At each inner vertex the two offset edges meet in a mitre when the mitre
/// point lies within MiterLimit × |Width| of the vertex, and are joined by a bevel (both offset
/// points) otherwise; a limit of 1 or less always bevels except on straight runs. Zero-length
/// edges are skipped. Empty for fewer than two distinct points.
TArrayOfFloatPoint OffsetStrip(std::span<const TFloatPoint> Points, float Width, float MiterLimit);

/// Cuts a polyline into dashes: Pattern holds alternating dash and gap lengths in pixels
/// (starting with a dash; an odd count repeats as if doubled), walked along the line from
/// Offset pixels into the pattern. A closed polyline includes its closing edge. Each dash is an
/// open polyline keeping the line's corners. Nothing when the pattern is empty or its lengths
/// do not add up to a positive finite number; negative lengths count as 0.
std::vector<TArrayOfFloatPoint> DashPolyline(std::span<const TFloatPoint> Points, bool Closed,
                                             std::span<const float> Pattern, float Offset = 0);

/// A polyline in pixels that draws itself as a stroke of a given width (filled non-zero with
/// exact-area anti-aliasing, through the destination's CombineMode and clip rectangle).
class TLine32 {
 public:
  TArrayOfFloatPoint& Points() { return FPoints; }
  const TArrayOfFloatPoint& Points() const { return FPoints; }
  size_t Count() const { return FPoints.size(); }
  void AddPoint(TFloatPoint P) { FPoints.push_back(P); }
  void AddPoints(std::span<const TFloatPoint> Points) { FPoints.insert(FPoints.end(), Points.begin(), Points.end()); }
  void Clear() { FPoints.clear(); }

  /// A closed line joins its last point to its first.
  bool Closed() const { return FClosed; }
  void SetClosed(bool Value) { FClosed = Value; }
  TJoinStyle JoinStyle() const { return FJoinStyle; }
  void SetJoinStyle(TJoinStyle Value) { FJoinStyle = Value; }
  TEndStyle EndStyle() const { return FEndStyle; }
  void SetEndStyle(TEndStyle Value) { FEndStyle = Value; }
  /// In multiples of half the stroke width (see TJoinStyle); default 4.
  float MiterLimit() const { return FMiterLimit; }
  void SetMiterLimit(float Value) { FMiterLimit = Value; }

  /// The stroke outline for StrokeWidth (see StrokePolyline).
  TPolygon32 GetOutline(float StrokeWidth) const;
  void Draw(TBitmap32& Dst, float StrokeWidth, TColor32 Color) const;
  /// The stroke filled with Pattern tiled from Dst's origin.
  void Draw(TBitmap32& Dst, float StrokeWidth, const TBitmap32& Pattern) const;

 private:
  TArrayOfFloatPoint FPoints;
  bool FClosed = false;
  TJoinStyle FJoinStyle = TJoinStyle::jsMitered;
  TEndStyle FEndStyle = TEndStyle::esButt;
  float FMiterLimit = 4;
};

}  // namespace mozaro
