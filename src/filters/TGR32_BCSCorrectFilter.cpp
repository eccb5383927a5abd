/*
 * Passes the three stored values to FilterKernels::BCSCorrect on a non-empty buffer, then signals
 * the change.
 */
#include "filters/TGR32_BCSCorrectFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"

namespace mozaro {

void TGR32_BCSCorrectFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::BCSCorrect(Buffer, FBrightness, FContrast, FSaturation);
  Buffer.Changed();
}

}  // namespace mozaro
