/*
 * Blurs a non-empty buffer over its whole area. The radius is FRadius times FilterDistortion::Unit
 * of the buffer, rounded to whole pixels.
 */
#include "filters/TGR32_GausianBlurFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterDistortion.h"
#include "filters/TGausianBlur.h"
#include "raster/Rounding.h"

namespace mozaro {

void TGR32_GausianBlurFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  const int32_t R = Round(double(FRadius * FilterDistortion::Unit(Buffer)));
  TGausianBlur(R).Execute(Buffer, 0, 0, Buffer.Width(), Buffer.Height());
  Buffer.Changed();
}

}  // namespace mozaro
