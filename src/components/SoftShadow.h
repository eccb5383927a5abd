// Soft drop shadows: the blurred alpha of a bitmap, offset and coloured, under the bitmap.
#pragma once

#include <cstdint>

#include "raster/TBitmap32.h"

namespace mozaro {

/// Draws Src over its own shadow into Dst. The shadow is Src's alpha blurred by Radius
/// pixels (three box passes, close to a Gaussian of sigma ≈ Radius / 3), moved by
/// (OffsetX, OffsetY) and filled with Color's RGB at full intensity (Color's alpha is
/// ignored). Dst is resized to hold Src and the whole shadow; Src lands at ShadowOrigin
/// (its top-left inside Dst). An empty Src leaves Dst empty.
void DrawSoftShadow(const TBitmap32& Src, TBitmap32& Dst, float Radius, int32_t OffsetX, int32_t OffsetY,
                    TColor32 Color, TPoint* SrcOrigin = nullptr);

}  // namespace mozaro
