#include "filters/TGR32_GammaFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_GammaFilter::TGR32_GammaFilter() { FDescription = QStringLiteral("Гамма"); }

void TGR32_GammaFilter::Assign(const TGR32_CoreFilter& Source) {
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_GammaFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  // Copied directly, without a history record: undoing an Assign restores the other values
  // only. The layer is still told, so that it renders the change.
  const bool DirectChange = FGamma != S.FGamma;
  FGamma = S.FGamma;
  if (DirectChange) DoOnRebuild();
  Change.Commit();
}

void TGR32_GammaFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::Gamma(Buffer, FGamma);
  Buffer.Changed();
}

void TGR32_GammaFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, GammaValue, FGamma);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_GammaFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == GammaTag) {
    SetGamma(Tag.ValueFloat());
  }
}

void TGR32_GammaFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddFloat(GammaTag.toString(), FGamma);
}

}  // namespace mozaro
