// The crop window's overlay: darkens everything outside the layer's location.
#pragma once

#include <string_view>

#include "engine/TGR32_CoreLayer.h"

namespace mozaro {

/// Paints half-transparent black over the whole target except the layer's location, which shows
/// the page unchanged. The crop window edits its location with the transform frame. The shade is
/// blended onto the target directly: the layer keeps no pixels, however large the target.
class TGR32_CropLayer : public TGR32_CoreLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_CropLayer";
  /// Master alpha of the darkening.
  static constexpr uint8_t ShadeAlpha = 127;

  using TGR32_CoreLayer::TGR32_CoreLayer;
  std::string_view ClassName() const override { return StaticClassName; }

  void Paint(TBitmap32& Buffer) override;
};

}  // namespace mozaro
