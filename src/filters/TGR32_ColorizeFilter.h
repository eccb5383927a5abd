// The Colorize image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Tints the picture by its luminosity with one hue; opaque.
class TGR32_ColorizeFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_ColorizeFilter";
  static constexpr QStringView HueValue = u".Hue";
  static constexpr QStringView HueTag = u"Hue";
  static constexpr QStringView SaturationValue = u".Saturation";
  static constexpr QStringView SaturationTag = u"Saturation";
  static constexpr QStringView LuminosityValue = u".Luminosity";
  static constexpr QStringView LuminosityTag = u"Luminosity";

  TGR32_ColorizeFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_ColorizeFilter>(); }
  void Assign(const TGR32_CoreFilter& Source) override;
  void DoPaint(TGR32_Bitmap& Buffer) override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  int32_t Hue() const { return FHue; }
  void SetHue(int32_t Value) {
    if (Value != FHue) ChangeHue(Value);
  }
  int32_t Saturation() const { return FSaturation; }
  void SetSaturation(int32_t Value) {
    if (Value != FSaturation) ChangeSaturation(Value);
  }
  double Luminosity() const { return FLuminosity; }
  void SetLuminosity(double Value) {
    if (Value != FLuminosity) ChangeLuminosity(Value);
  }

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) const override;
  virtual void ChangeHue(int32_t Value) { ChangeParameter(HueValue, FHue, Value); }
  virtual void ChangeSaturation(int32_t Value) { ChangeParameter(SaturationValue, FSaturation, Value); }
  virtual void ChangeLuminosity(double Value) { ChangeParameter(LuminosityValue, FLuminosity, Value); }

 private:
  int32_t FHue = 50;
  int32_t FSaturation = 50;
  double FLuminosity = 0.5;
};

}  // namespace mozaro
