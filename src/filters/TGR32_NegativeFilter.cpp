/*
 * Names the negative filter and paints by running the shared inversion kernel on non-empty
 * buffers, then marking them changed.
 */
#include "filters/TGR32_NegativeFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"

namespace mozaro {

TGR32_NegativeFilter::TGR32_NegativeFilter() { FDescription = QStringLiteral("Негатив"); }

void TGR32_NegativeFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::Negative(Buffer);
  Buffer.Changed();
}

}  // namespace mozaro
