/*
 * Contrast filter with an integer Amount kept by hand. DoPaint applies FilterKernels::Contrast,
 * and Assign copies Amount between contrast filters. HistoryApply reads Amount back from a note,
 * and the tag file stores it as an integer under AmountTag.
 */
#include "filters/TGR32_ContrastFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_ContrastFilter::TGR32_ContrastFilter() { FDescription = QStringLiteral("Контраст"); }

void TGR32_ContrastFilter::Assign(const TGR32_CoreFilter& Source) {
  // Only a source with the same class name is cast. Any other source just gets the base
  // properties.
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_ContrastFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetAmount(S.Amount());
  Change.Commit();
}

void TGR32_ContrastFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::Contrast(Buffer, FAmount);
  Buffer.Changed();
}

void TGR32_ContrastFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, AmountValue, FAmount);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_ContrastFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == AmountTag) {
    SetAmount(Tag.ValueInt());
  }
}

void TGR32_ContrastFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddInt(AmountTag.toString(), FAmount);
}

}  // namespace mozaro
