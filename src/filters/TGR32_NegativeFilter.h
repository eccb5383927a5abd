// The Negative image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Inverts R, G and B; alpha kept.
class TGR32_NegativeFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_NegativeFilter";

  TGR32_NegativeFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_NegativeFilter>(); }
  void DoPaint(TGR32_Bitmap& Buffer) override;
};

}  // namespace mozaro
