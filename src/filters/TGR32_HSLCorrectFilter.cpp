/*
 * Paints the HSL correction by passing hue, saturation and lightness to the shared kernel,
 * skipping empty buffers.
 */
#include "filters/TGR32_HSLCorrectFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"

namespace mozaro {

void TGR32_HSLCorrectFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::HSLCorrect(Buffer, FHue, FSaturation, FLightness);
  Buffer.Changed();
}

}  // namespace mozaro
