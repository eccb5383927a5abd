/*
 * Registers each content layer class with TGR32_ClassRegister's layer register, one call per
 * class, in the fixed order of the calls below.
 */
#include "engine/LayerClasses.h"

#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_ClipartLayer.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CropLayer.h"
#include "engine/TGR32_CurveLayer.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_ImageLayer.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_TextLayer.h"

namespace mozaro {

// There are eight calls: TGR32_CoreLayer through TGR32_PictureLayer, then TGR32_TextLayer,
// TGR32_ShapeLayer and TGR32_CurveLayer.
void RegisterLayerClasses() {
  TGR32_ClassRegister::RegisterLayerClass<TGR32_CoreLayer>();
  TGR32_ClassRegister::RegisterLayerClass<TGR32_CropLayer>();
  TGR32_ClassRegister::RegisterLayerClass<TGR32_ImageLayer>();
  TGR32_ClassRegister::RegisterLayerClass<TGR32_ClipartLayer>();
  TGR32_ClassRegister::RegisterLayerClass<TGR32_PictureLayer>();
  TGR32_ClassRegister::RegisterLayerClass<TGR32_TextLayer>();
  TGR32_ClassRegister::RegisterLayerClass<TGR32_ShapeLayer>();
  TGR32_ClassRegister::RegisterLayerClass<TGR32_CurveLayer>();
}

}  // namespace mozaro
