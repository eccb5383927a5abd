// Registration of the content layer classes that project files may name.
#pragma once

namespace mozaro {

/// Registers, in this order, TGR32_CoreLayer, TGR32_CropLayer, TGR32_ImageLayer,
/// TGR32_ClipartLayer and TGR32_PictureLayer in the layer class register. Safe to call again.
void RegisterLayerClasses();

}  // namespace mozaro
