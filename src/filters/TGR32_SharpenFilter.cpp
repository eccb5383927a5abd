/*
 * Paints sharpening with intensity and neighbourhood through the shared kernel, skipping empty
 * buffers.
 */
#include "filters/TGR32_SharpenFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"

namespace mozaro {

void TGR32_SharpenFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::Sharpen(Buffer, FIntensity, FNeighbourhood);
  Buffer.Changed();
}

}  // namespace mozaro
