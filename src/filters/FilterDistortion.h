// Drawing a filter's buffer back into itself through a distortion.
#pragma once

#include "components/TGR32_Bitmap.h"
#include "raster/TTransformation.h"

namespace mozaro::FilterDistortion {

/// (W + H)·2 / 100 in single precision: the unit of the distortion and blur parameters.
float Unit(const TBitmap32& Buffer);
/// Draws a copy of Buffer (with its resampling settings; wrapped edges when Wrap) back into
/// Buffer through T, whose source rectangle becomes Buffer's bounds. The distorted picture
/// replaces the old pixels, transparent ones included.
void Distort(TGR32_Bitmap& Buffer, TTransformation& T, bool Wrap);

}  // namespace mozaro::FilterDistortion
