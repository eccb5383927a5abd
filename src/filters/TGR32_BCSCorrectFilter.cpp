#include "filters/TGR32_BCSCorrectFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_BCSCorrectFilter::TGR32_BCSCorrectFilter() { FDescription = QStringLiteral("Яркость..."); }

void TGR32_BCSCorrectFilter::Assign(const TGR32_CoreFilter& Source) {
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_BCSCorrectFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetBrightness(S.Brightness());
  SetContrast(S.Contrast());
  SetSaturation(S.Saturation());
  Change.Commit();
}

void TGR32_BCSCorrectFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::BCSCorrect(Buffer, FBrightness, FContrast, FSaturation);
  Buffer.Changed();
}

void TGR32_BCSCorrectFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, BrightnessValue, FBrightness);
  ReadParameter(Note, ContrastValue, FContrast);
  ReadParameter(Note, SaturationValue, FSaturation);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_BCSCorrectFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == BrightnessTag) {
    SetBrightness(Tag.ValueInt());
  } else if (Tag.Name() == ContrastTag) {
    SetContrast(Tag.ValueInt());
  } else if (Tag.Name() == SaturationTag) {
    SetSaturation(Tag.ValueInt());
  }
}

void TGR32_BCSCorrectFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddInt(BrightnessTag.toString(), FBrightness);
  Parent.AddInt(ContrastTag.toString(), FContrast);
  Parent.AddInt(SaturationTag.toString(), FSaturation);
}

}  // namespace mozaro
