// The geometry of edge frames: border thickness, piece counts and lengths along the sides, and
// the quarter turns and mitred corner made from the tile.
#pragma once

#include <cstdint>

#include "raster/Geometry.h"
#include "raster/TBitmap32.h"

namespace mozaro {

/// Where the pieces of an edge frame go on a W × H picture.
struct TGR32_FrameEdgeLayout {
  bool Valid = false;  ///< false: nothing is drawn (empty picture, or a border under half a pixel)
  double S = 0;        ///< border thickness in pixels (limited to half the shorter side)
  int32_t RoundS = 0;  ///< round(S): side of the square tile
  int32_t NX = 0;      ///< pieces along the top and bottom
  int32_t NY = 0;      ///< pieces along the left and right
  double SX = 0;       ///< length of one horizontal piece
  double SY = 0;       ///< length of one vertical piece
  TRect Inner;         ///< where the picture is shrunk to (may be empty)

  /// Left edge of horizontal piece I (top and bottom).
  int32_t PieceX(int32_t I) const { return Round(I * SX) + RoundS; }
  /// Top edge of vertical piece I (left and right).
  int32_t PieceY(int32_t I) const { return Round(I * SY) + RoundS; }
};

/// The layout for a W × H picture and a border of Size percent of the mean side:
/// s = (W + H) / 2 / 100 · Size; n = ⌈(side − 2s) / s⌉ pieces per side, each stretched by
/// k = n / ((side − 2s) / s) (at least 1) to a length s / k, so that n pieces fill the side
/// exactly. A thickness above half the shorter side is limited to it; a side with no inner
/// length gets no pieces.
TGR32_FrameEdgeLayout FrameEdgeLayout(int32_t W, int32_t H, double Size);

/// Src turned a quarter turn counter-clockwise (its top side faces left) into Dst.
void RotateCounterClockwise(const TBitmap32& Src, TBitmap32& Dst);
/// Src turned a quarter turn clockwise (its top side faces right) into Dst.
void RotateClockwise(const TBitmap32& Src, TBitmap32& Dst);
/// Mirrors in place: left and right (Horizontal) or top and bottom.
void FlipBitmap(TBitmap32& B, bool Horizontal);
/// The top-left corner from a square tile T: T turned counter-clockwise, with T's own pixels
/// where y < x, so the corner joins the left side below the diagonal and the top side above it.
void MitredCorner(const TBitmap32& T, TBitmap32& C);

}  // namespace mozaro
