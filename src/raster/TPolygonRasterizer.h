// Anti-aliased scanline rasteriser for polygons: exact area coverage, even-odd and non-zero.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "raster/Geometry.h"

namespace mozaro {

/// Fill rule of a polygon: pfAlternate is even-odd, pfWinding is non-zero.
enum class TPolyFillMode : uint8_t { pfAlternate = 0, pfWinding = 1 };

/// A run of pixels of one row sharing one coverage (1 … 255).
struct TCoverageSpan {
  int32_t X = 0;
  int32_t Length = 0;
  uint8_t Coverage = 0;
};

/// Turns polygon edges into per-pixel coverage. Each pixel's coverage is the exact area of the
/// pixel inside the polygon (edges are kept at 1/256 pixel): every edge leaves, in each cell it
/// crosses, its signed height ("cover") and the signed area to its left; sweeping a row left to
/// right, the running cover sum is the winding of the row between cells. Where edges of one
/// pixel overlap (two contours crossing inside it) the coverage is approximated, as usual for
/// this method. Only pixels inside the clip rectangle are produced; the work is proportional to
/// the length of the outline in pixels plus the number of spans, not to the filled area.
///
/// Memory is kept between uses, so one rasteriser filling many polygons allocates only when a
/// polygon needs more cells than any before it.
class TPolygonRasterizer {
 public:
  /// Starts a new polygon clipped to Clip (pixels; Right and Bottom exclusive).
  void Reset(TRect Clip);
  TRect Clip() const { return FClip; }

  /// One edge in pixel coordinates (pixel (x, y) spans [x, x + 1) × [y, y + 1)). Edges of a
  /// contour must form closed loops for the coverage to make sense; AddContour closes them.
  /// Edges with a non-finite coordinate are ignored.
  void AddEdge(double X1, double Y1, double X2, double Y2);
  /// The closed loop through the points (last point joined to the first).
  void AddContour(std::span<const TFloatPoint> Points, double DX = 0, double DY = 0);

  /// Calls Row(Y, Spans) for every row of the clip rectangle that has covered pixels, top to
  /// bottom; spans are in increasing X, inside the clip, and none has coverage 0. With
  /// Antialiased false the coverage is 255 where the exact coverage is at least one half and
  /// nothing elsewhere.
  void Sweep(TPolyFillMode Mode, bool Antialiased,
             const std::function<void(int32_t Y, std::span<const TCoverageSpan> Spans)>& Row);

  /// Number of cells produced so far (for tests and benchmarks).
  size_t CellCount() const { return FCells.size() + (FCurCover != 0 || FCurArea != 0 ? 1 : 0); }

 private:
  struct TCell {
    int32_t X;
    int32_t Y;
    int32_t Cover;
    int32_t Area;
  };

  void RenderLine(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2);
  void RenderHLine(int32_t EY, int64_t X1, int32_t Y1, int64_t X2, int32_t Y2);
  void AddSegment(int32_t EX, int32_t EY, int32_t FX1, int32_t Y1, int32_t FX2, int32_t Y2);
  void FlushCell();

  TRect FClip;
  std::vector<TCell> FCells;
  std::vector<TCell> FSorted;
  std::vector<int32_t> FRowStart;
  std::vector<TCoverageSpan> FSpans;
  int32_t FCurX = 0;
  int32_t FCurY = 0;
  int32_t FCurCover = 0;
  int32_t FCurArea = 0;
};

}  // namespace mozaro
