// The BCSCorrect image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Brightness, contrast (about 170) and saturation through tables.
class TGR32_BCSCorrectFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_BCSCorrectFilter";
  static constexpr QStringView BrightnessValue = u".Brightness";
  static constexpr QStringView BrightnessTag = u"Brightness";
  static constexpr QStringView ContrastValue = u".Contrast";
  static constexpr QStringView ContrastTag = u"Contrast";
  static constexpr QStringView SaturationValue = u".Saturation";
  static constexpr QStringView SaturationTag = u"Saturation";

  TGR32_BCSCorrectFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_BCSCorrectFilter>(); }
  void Assign(const TGR32_CoreFilter& Source) override;
  void DoPaint(TGR32_Bitmap& Buffer) override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  int32_t Brightness() const { return FBrightness; }
  void SetBrightness(int32_t Value) {
    if (Value != FBrightness) ChangeBrightness(Value);
  }
  int32_t Contrast() const { return FContrast; }
  void SetContrast(int32_t Value) {
    if (Value != FContrast) ChangeContrast(Value);
  }
  int32_t Saturation() const { return FSaturation; }
  void SetSaturation(int32_t Value) {
    if (Value != FSaturation) ChangeSaturation(Value);
  }

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) const override;
  virtual void ChangeBrightness(int32_t Value) { ChangeParameter(BrightnessValue, FBrightness, Value); }
  virtual void ChangeContrast(int32_t Value) { ChangeParameter(ContrastValue, FContrast, Value); }
  virtual void ChangeSaturation(int32_t Value) { ChangeParameter(SaturationValue, FSaturation, Value); }

 private:
  int32_t FBrightness = 15;
  int32_t FContrast = 10;
  int32_t FSaturation = 5;
};

}  // namespace mozaro
