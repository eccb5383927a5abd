// The brightness, contrast and saturation filter.
#pragma once

#include "filters/TParameterFilter.h"

namespace mozaro {

/// Brightness, contrast (about 170) and saturation through tables.
class TGR32_BCSCorrectFilter final : public TParameterFilter<TGR32_BCSCorrectFilter> {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_BCSCorrectFilter";
  static constexpr QStringView StaticDescription = u"Яркость...";
  // The position of each entry is the index its setter passes to SetParameter: 0 for Brightness, 1
  // for Contrast and 2 for Saturation. Reordering the entries means changing the setters too.
  static constexpr auto ParameterTable() {
    return std::tuple{
        Parameter(u"Brightness", &TGR32_BCSCorrectFilter::FBrightness, 15, Range(0, 255)),
        Parameter(u"Contrast", &TGR32_BCSCorrectFilter::FContrast, 10, Range(0, 100)),
        Parameter(u"Saturation", &TGR32_BCSCorrectFilter::FSaturation, 5, Range(0, 255))};
  }

  TGR32_BCSCorrectFilter() { Initialize(); }
  void DoPaint(TGR32_Bitmap& Buffer) override;

  int32_t Brightness() const { return FBrightness; }
  void SetBrightness(int32_t Value) { SetParameter<0>(Value); }
  int32_t Contrast() const { return FContrast; }
  void SetContrast(int32_t Value) { SetParameter<1>(Value); }
  int32_t Saturation() const { return FSaturation; }
  void SetSaturation(int32_t Value) { SetParameter<2>(Value); }

 private:
  int32_t FBrightness{};
  int32_t FContrast{};
  int32_t FSaturation{};
};

}  // namespace mozaro
