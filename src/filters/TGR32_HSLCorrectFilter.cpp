#include "filters/TGR32_HSLCorrectFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"
#include "storage/TSonTag.h"

#include <algorithm>

namespace mozaro {

TGR32_HSLCorrectFilter::TGR32_HSLCorrectFilter() { FDescription = QStringLiteral("Оттенки"); }

void TGR32_HSLCorrectFilter::SetHue(int32_t Value) {
  Value = std::clamp(Value, -180, 180);
  if (Value != FHue) ChangeHue(Value);
}

void TGR32_HSLCorrectFilter::SetSaturation(int32_t Value) {
  Value = std::clamp(Value, -255, 255);
  if (Value != FSaturation) ChangeSaturation(Value);
}

void TGR32_HSLCorrectFilter::SetLightness(int32_t Value) {
  Value = std::clamp(Value, -255, 255);
  if (Value != FLightness) ChangeLightness(Value);
}

void TGR32_HSLCorrectFilter::Assign(const TGR32_CoreFilter& Source) {
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_HSLCorrectFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetHue(S.Hue());
  SetSaturation(S.Saturation());
  SetLightness(S.Lightness());
  Change.Commit();
}

void TGR32_HSLCorrectFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::HSLCorrect(Buffer, FHue, FSaturation, FLightness);
  Buffer.Changed();
}

void TGR32_HSLCorrectFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, HueValue, FHue);
  ReadParameter(Note, SaturationValue, FSaturation);
  ReadParameter(Note, LightnessValue, FLightness);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_HSLCorrectFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == HueTag) {
    SetHue(Tag.ValueInt());
  } else if (Tag.Name() == SaturationTag) {
    SetSaturation(Tag.ValueInt());
  } else if (Tag.Name() == LightnessTag) {
    SetLightness(Tag.ValueInt());
  }
}

void TGR32_HSLCorrectFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddInt(HueTag.toString(), FHue);
  Parent.AddInt(SaturationTag.toString(), FSaturation);
  Parent.AddInt(LightnessTag.toString(), FLightness);
}

}  // namespace mozaro
