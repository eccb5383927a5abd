// The sharpen filter.
#pragma once

#include "filters/TParameterFilter.h"

namespace mozaro {

/// Pushes each pixel away from the mean of its neighbourhood; opaque.
class TGR32_SharpenFilter final : public TParameterFilter<TGR32_SharpenFilter> {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_SharpenFilter";
  static constexpr QStringView StaticDescription = u"Sharpen";
  // NoSettings rows get no dialog control and no clamping, so any int32 reaches the kernel; the
  // defaults are 20 and 10.
  static constexpr auto ParameterTable() {
    return std::tuple{
        Parameter(u"Intensity", &TGR32_SharpenFilter::FIntensity, 20, NoSettings),
        Parameter(u"Neighbourhood", &TGR32_SharpenFilter::FNeighbourhood, 10, NoSettings)};
  }

  TGR32_SharpenFilter() { Initialize(); }
  void DoPaint(TGR32_Bitmap& Buffer) override;

  int32_t Intensity() const { return FIntensity; }
  // Index 0 is the Intensity row and 1 the Neighbourhood row; reordering the table rewires these
  // setters and the tag order.
  void SetIntensity(int32_t Value) { SetParameter<0>(Value); }
  int32_t Neighbourhood() const { return FNeighbourhood; }
  void SetNeighbourhood(int32_t Value) { SetParameter<1>(Value); }

 private:
  // Zero until Initialize stores the defaults.
  int32_t FIntensity{};
  int32_t FNeighbourhood{};
};

}  // namespace mozaro
