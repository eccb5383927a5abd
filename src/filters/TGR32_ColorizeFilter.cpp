/*
 * Paints the colorize filter by passing hue, saturation and luminosity to FilterKernels::Colorize
 * on a non-empty buffer.
 */
#include "filters/TGR32_ColorizeFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"

namespace mozaro {

void TGR32_ColorizeFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::Colorize(Buffer, FHue, FSaturation, FLuminosity);
  Buffer.Changed();
}

}  // namespace mozaro
