// The Gaussian blur filter.
#pragma once

#include "filters/TParameterFilter.h"

namespace mozaro {

/// Blurs with a radius of Radius hundredths of the mean side (KernelSize is kept but has no effect).
class TGR32_GausianBlurFilter final : public TParameterFilter<TGR32_GausianBlurFilter> {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_GausianBlurFilter";
  static constexpr QStringView StaticDescription = u"Размытие";
  static constexpr auto ParameterTable() {
    return std::tuple{
        Parameter(u"Radius", &TGR32_GausianBlurFilter::FRadius, 0.1, Range(0, 1, 0.01)),
        Parameter(u"KernelSize", &TGR32_GausianBlurFilter::FKernelSize, 3, NoSettings)};
  }

  TGR32_GausianBlurFilter() { Initialize(); }
  void DoPaint(TGR32_Bitmap& Buffer) override;

  float Radius() const { return FRadius; }
  void SetRadius(float Value) { SetParameter<0>(Value); }
  int32_t KernelSize() const { return FKernelSize; }
  void SetKernelSize(int32_t Value) { SetParameter<1>(Value); }

 private:
  float FRadius{};
  int32_t FKernelSize{};
};

}  // namespace mozaro
