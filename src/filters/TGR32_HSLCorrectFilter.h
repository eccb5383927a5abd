// The hue, saturation and lightness correction filter.
#pragma once

#include "filters/TParameterFilter.h"

namespace mozaro {

/// Shifts hue, saturation and lightness in integer HSL. The setters limit Hue to −180 … 180 and the others to −255 … 255 before comparing.
class TGR32_HSLCorrectFilter final : public TParameterFilter<TGR32_HSLCorrectFilter> {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_HSLCorrectFilter";
  static constexpr QStringView StaticDescription = u"Оттенки";
  static constexpr auto ParameterTable() {
    return std::tuple{
        Parameter(u"Hue", &TGR32_HSLCorrectFilter::FHue, 15, ClampedRange(-180, 180)),
        Parameter(u"Saturation", &TGR32_HSLCorrectFilter::FSaturation, 10, ClampedRange(-255, 255)),
        Parameter(u"Lightness", &TGR32_HSLCorrectFilter::FLightness, 5, ClampedRange(-255, 255))};
  }

  TGR32_HSLCorrectFilter() { Initialize(); }
  void DoPaint(TGR32_Bitmap& Buffer) override;

  int32_t Hue() const { return FHue; }
  void SetHue(int32_t Value) { SetParameter<0>(Value); }
  int32_t Saturation() const { return FSaturation; }
  void SetSaturation(int32_t Value) { SetParameter<1>(Value); }
  int32_t Lightness() const { return FLightness; }
  void SetLightness(int32_t Value) { SetParameter<2>(Value); }

 private:
  int32_t FHue{};
  int32_t FSaturation{};
  int32_t FLightness{};
};

}  // namespace mozaro
