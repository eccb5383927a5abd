// Drawing a bitmap through an affine transformation or a distortion.
#pragma once

#include "raster/TAffineTransformation.h"
#include "raster/TBitmap32.h"
#include "raster/TTransformation.h"

namespace mozaro {

/// Draws Src through T onto Dst. Every destination pixel whose centre lies in the transformed
/// bounds (and in Dst's clip rectangle) is mapped back to the source; when that point lies in
/// T's source rectangle (with pamTransparentEdge: within one pixel of it, which gives the soft
/// edge) it is sampled with Src's resampler (nearest; bilinear for linear and draft; the kernel
/// for kernel resamplers, not widened) and pixel access mode, and combined with Src's DrawMode,
/// CombineMode and MasterAlpha. Large areas use two threads; the result does not depend on it.
void Transform(TBitmap32& Dst, const TBitmap32& Src, const TAffineTransformation& T);
/// The same for a distortion, except that every pixel of its bounds is drawn: points that map
/// outside the source rectangle read what the pixel access mode gives (wrapped tiles for
/// pamWrap, edge pixels for pamSafe, transparency for pamTransparentEdge).
void Transform(TBitmap32& Dst, const TBitmap32& Src, const TTransformation& T);

/// One sample of Src at continuous point (X, Y) with its resampler and pixel access mode, as
/// Transform takes it (slow: for tests and single points).
TColor32 SampleAt(const TBitmap32& Src, float X, float Y);

}  // namespace mozaro
