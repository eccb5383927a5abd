/*
 * Renders the grayscale filter: a non-empty buffer has R, G and B replaced by the luma in place,
 * and then the buffer signals its change.
 */
#include "filters/TGR32_GrayScaleFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"

namespace mozaro {

TGR32_GrayScaleFilter::TGR32_GrayScaleFilter() { FDescription = QStringLiteral("Обесцветить"); }

void TGR32_GrayScaleFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::GrayScale(Buffer);
  Buffer.Changed();
}

}  // namespace mozaro
