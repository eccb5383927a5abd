// The GrayScale image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Replaces R, G and B by the luma Y; alpha kept.
class TGR32_GrayScaleFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_GrayScaleFilter";

  TGR32_GrayScaleFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_GrayScaleFilter>(); }
  void DoPaint(TGR32_Bitmap& Buffer) override;
};

}  // namespace mozaro
