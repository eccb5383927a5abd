/*
 * Gives the saturation filter its description and the copy, paint, history and file handling of
 * its one integer Amount. Assign copies Amount only from another saturation filter, inside a
 * TChange committed at the end; HistoryApply reads Amount before the base handler runs; tags save
 * Amount under AmountTag and load it back through SetAmount.
 */
#include "filters/TGR32_SaturationFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_SaturationFilter::TGR32_SaturationFilter() { FDescription = QStringLiteral("Насыщенность"); }

void TGR32_SaturationFilter::Assign(const TGR32_CoreFilter& Source) {
  // Other classes get only the base Assign.
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_SaturationFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetAmount(S.Amount());
  Change.Commit();
}

void TGR32_SaturationFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::Saturation(Buffer, FAmount);
  Buffer.Changed();
}

void TGR32_SaturationFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, AmountValue, FAmount);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_SaturationFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == AmountTag) {
    SetAmount(Tag.ValueInt());
  }
}

void TGR32_SaturationFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddInt(AmountTag.toString(), FAmount);
}

}  // namespace mozaro
