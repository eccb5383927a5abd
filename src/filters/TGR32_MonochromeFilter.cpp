/*
 * Paints the monochrome filter from its level and two colours via the shared kernel; empty buffers
 * are left alone.
 */
#include "filters/TGR32_MonochromeFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"

namespace mozaro {

void TGR32_MonochromeFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::Monochrome(Buffer, FLevel, FAColor, FBColor);
  Buffer.Changed();
}

}  // namespace mozaro
