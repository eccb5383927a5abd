/*
 * Darkness filter: Amount moves the channels toward black through FilterKernels::Darkness. The
 * same integer is copied by Assign, restored from history notes under AmountValue, and saved under
 * AmountTag.
 */
#include "filters/TGR32_DarknessFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_DarknessFilter::TGR32_DarknessFilter() { FDescription = QStringLiteral("Затемнить"); }

void TGR32_DarknessFilter::Assign(const TGR32_CoreFilter& Source) {
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_DarknessFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetAmount(S.Amount());
  Change.Commit();
}

void TGR32_DarknessFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  // The kernel limits Amount to 0 … 255, so a stored value outside that range paints like the
  // nearest limit.
  FilterKernels::Darkness(Buffer, FAmount);
  Buffer.Changed();
}

void TGR32_DarknessFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, AmountValue, FAmount);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_DarknessFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == AmountTag) {
    // Loading goes through SetAmount, whereas HistoryApply writes the noted value straight into
    // FAmount.
    SetAmount(Tag.ValueInt());
  }
}

void TGR32_DarknessFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddInt(AmountTag.toString(), FAmount);
}

}  // namespace mozaro
