/*
 * Renders the auto-contrast filter: a non-empty buffer has each channel stretched in place, and
 * then the buffer signals its change.
 */
#include "filters/TGR32_AutoContrastFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"

namespace mozaro {

TGR32_AutoContrastFilter::TGR32_AutoContrastFilter() { FDescription = QStringLiteral("Автоконтраст"); }

void TGR32_AutoContrastFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::AutoContrast(Buffer);
  Buffer.Changed();
}

}  // namespace mozaro
