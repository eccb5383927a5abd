// The colorize filter.
#pragma once

#include "filters/TParameterFilter.h"

namespace mozaro {

/// Tints the picture by its luminosity with one hue; opaque.
class TGR32_ColorizeFilter final : public TParameterFilter<TGR32_ColorizeFilter> {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_ColorizeFilter";
  static constexpr QStringView StaticDescription = u"Колоризация";
  // Hue may be set to 360 in the dialog. The kernel takes hue modulo 360, so 360 paints the same
  // as 0. Luminosity moves in steps of 0.01 between 0 and 1.
  static constexpr auto ParameterTable() {
    return std::tuple{
        Parameter(u"Hue", &TGR32_ColorizeFilter::FHue, 50, Range(0, 360)),
        Parameter(u"Saturation", &TGR32_ColorizeFilter::FSaturation, 50, Range(0, 100)),
        Parameter(u"Luminosity", &TGR32_ColorizeFilter::FLuminosity, 0.5, Range(0, 1, 0.01))};
  }

  TGR32_ColorizeFilter() { Initialize(); }
  void DoPaint(TGR32_Bitmap& Buffer) override;

  // Each setter passes its table index to SetParameter, so the order of the ParameterTable entries
  // must match these indices.
  int32_t Hue() const { return FHue; }
  void SetHue(int32_t Value) { SetParameter<0>(Value); }
  int32_t Saturation() const { return FSaturation; }
  void SetSaturation(int32_t Value) { SetParameter<1>(Value); }
  double Luminosity() const { return FLuminosity; }
  void SetLuminosity(double Value) { SetParameter<2>(Value); }

 private:
  int32_t FHue{};
  int32_t FSaturation{};
  double FLuminosity{};
};

}  // namespace mozaro
