// The HSLCorrect image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Shifts hue, saturation and lightness in integer HSL.
class TGR32_HSLCorrectFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_HSLCorrectFilter";
  static constexpr QStringView HueValue = u".Hue";
  static constexpr QStringView HueTag = u"Hue";
  static constexpr QStringView SaturationValue = u".Saturation";
  static constexpr QStringView SaturationTag = u"Saturation";
  static constexpr QStringView LightnessValue = u".Lightness";
  static constexpr QStringView LightnessTag = u"Lightness";

  TGR32_HSLCorrectFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_HSLCorrectFilter>(); }
  void Assign(const TGR32_CoreFilter& Source) override;
  void DoPaint(TGR32_Bitmap& Buffer) override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  int32_t Hue() const { return FHue; }
  /// Limited to −180 … 180 before the comparison.
  void SetHue(int32_t Value);
  int32_t Saturation() const { return FSaturation; }
  /// Limited to −255 … 255 before the comparison.
  void SetSaturation(int32_t Value);
  int32_t Lightness() const { return FLightness; }
  /// Limited to −255 … 255 before the comparison.
  void SetLightness(int32_t Value);

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) const override;
  virtual void ChangeHue(int32_t Value) { ChangeParameter(HueValue, FHue, Value); }
  virtual void ChangeSaturation(int32_t Value) { ChangeParameter(SaturationValue, FSaturation, Value); }
  virtual void ChangeLightness(int32_t Value) { ChangeParameter(LightnessValue, FLightness, Value); }

 private:
  int32_t FHue = 15;
  int32_t FSaturation = 10;
  int32_t FLightness = 5;
};

}  // namespace mozaro
