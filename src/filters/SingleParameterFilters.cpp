/*
 * Supplies the picture of each single-parameter filter class. The colour filters hand the buffer
 * straight to the pixel kernels. The distortions build a transformation, set its strength from the
 * parameter, and pass it to FilterDistortion::Distort.
 */
#include "filters/SingleParameterFilters.h"

#include "filters/FilterDistortion.h"
#include "filters/FilterKernels.h"
#include "raster/TDistortion.h"

namespace mozaro::SingleParameterPaint {

void Contrast(TGR32_Bitmap& Buffer, int32_t Amount) { FilterKernels::Contrast(Buffer, Amount); }

void Saturation(TGR32_Bitmap& Buffer, int32_t Amount) { FilterKernels::Saturation(Buffer, Amount); }

void Lightness(TGR32_Bitmap& Buffer, int32_t Amount) { FilterKernels::Lightness(Buffer, Amount); }

void Darkness(TGR32_Bitmap& Buffer, int32_t Amount) { FilterKernels::Darkness(Buffer, Amount); }

void Gamma(TGR32_Bitmap& Buffer, float Gamma) { FilterKernels::Gamma(Buffer, Gamma); }

void FishEye(TGR32_Bitmap& Buffer, float) {
  TFishEyeTransformation T;
  FilterDistortion::Distort(Buffer, T, false);
}

void Bloat(TGR32_Bitmap& Buffer, float Scale) {
  TBloatTransformation T;
  T.SetBloatPower(Scale);
  FilterDistortion::Distort(Buffer, T, false);
}

void Disturbance(TGR32_Bitmap& Buffer, float Scale) {
  TDisturbanceTransformation T;
  // Scale is multiplied by FilterDistortion::Unit of the buffer, so the displacement follows the
  // buffer's size instead of being a fixed number of pixels.
  T.SetDisturbance(Scale * FilterDistortion::Unit(Buffer));
  FilterDistortion::Distort(Buffer, T, false);
}

void Twirl(TGR32_Bitmap& Buffer, float Scale) {
  // The twirl reads past the edges, which wrap around.
  TTwirlTransformation T;
  // The twirl strength uses the opposite operation to Disturbance: Scale is divided by the same
  // buffer unit.
  T.SetTwirl(Scale / FilterDistortion::Unit(Buffer));
  FilterDistortion::Distort(Buffer, T, true);
}

}  // namespace mozaro::SingleParameterPaint
