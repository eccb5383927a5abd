// The AutoContrast image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Stretches each colour channel to the full range 0 … 255.
class TGR32_AutoContrastFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_AutoContrastFilter";

  TGR32_AutoContrastFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override {
    return std::make_unique<TGR32_AutoContrastFilter>();
  }
  void DoPaint(TGR32_Bitmap& Buffer) override;
};

}  // namespace mozaro
