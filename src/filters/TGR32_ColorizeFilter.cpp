#include "filters/TGR32_ColorizeFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"
#include "filters/FilterValues.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_ColorizeFilter::TGR32_ColorizeFilter() { FDescription = QStringLiteral("Колоризация"); }

void TGR32_ColorizeFilter::Assign(const TGR32_CoreFilter& Source) {
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_ColorizeFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetHue(S.Hue());
  SetSaturation(S.Saturation());
  SetLuminosity(S.Luminosity());
  Change.Commit();
}

void TGR32_ColorizeFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::Colorize(Buffer, FHue, FSaturation, FLuminosity);
  Buffer.Changed();
}

void TGR32_ColorizeFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, HueValue, FHue);
  ReadParameter(Note, SaturationValue, FSaturation);
  ReadParameter(Note, LuminosityValue, FLuminosity);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_ColorizeFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == HueTag) {
    SetHue(Tag.ValueInt());
  } else if (Tag.Name() == SaturationTag) {
    SetSaturation(Tag.ValueInt());
  } else if (Tag.Name() == LuminosityTag) {
    SetLuminosity(SonToDouble(Tag.Value()));
  }
}

void TGR32_ColorizeFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddInt(HueTag.toString(), FHue);
  Parent.AddInt(SaturationTag.toString(), FSaturation);
  Parent.Add(LuminosityTag.toString(), DoubleToSon(FLuminosity));
}

}  // namespace mozaro
