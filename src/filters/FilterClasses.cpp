/*
 * Fills the filter class register with one entry per filter type, each pairing the type's
 * StaticClassName with a factory for a new default-constructed instance, in the order of the calls
 * below.
 */
#include "filters/FilterClasses.h"

#include "components/TGR32_FilterRegister.h"
#include "filters/TGR32_AutoContrastFilter.h"
#include "filters/TGR32_NegativeFilter.h"
#include "filters/TGR32_HSLCorrectFilter.h"
#include "filters/TGR32_BCSCorrectFilter.h"
#include "filters/TGR32_ColorizeFilter.h"
#include "filters/TGR32_SharpenFilter.h"
#include "filters/SingleParameterFilters.h"
#include "filters/TGR32_AncientPhotoFilter.h"
#include "filters/TGR32_GrayScaleFilter.h"
#include "filters/TGR32_MonochromeFilter.h"
#include "filters/TGR32_GausianBlurFilter.h"

namespace mozaro {

namespace {
// T needs a static StaticClassName, a default constructor and TGR32_CoreFilter as a base, because
// the factory hands each new instance out as a unique_ptr to that base.
template <typename T>
void Register() {
  RegisterFilterClass(TGR32_FilterClass{T::StaticClassName,
                                        []() -> std::unique_ptr<TGR32_CoreFilter> { return std::make_unique<T>(); }});
}
}  // namespace

void RegisterFilterClasses() {
  // These calls run in sequence, so each filter enters the register after those above it;
  // reordering them reorders the register.
  Register<TGR32_AutoContrastFilter>();
  Register<TGR32_NegativeFilter>();
  Register<TGR32_HSLCorrectFilter>();
  Register<TGR32_BCSCorrectFilter>();
  Register<TGR32_GammaFilter>();
  Register<TGR32_ColorizeFilter>();
  Register<TGR32_SharpenFilter>();
  Register<TGR32_AncientPhotoFilter>();
  Register<TGR32_ContrastFilter>();
  Register<TGR32_SaturationFilter>();
  Register<TGR32_LightnessFilter>();
  Register<TGR32_DarknessFilter>();
  Register<TGR32_GrayScaleFilter>();
  Register<TGR32_MonochromeFilter>();
  Register<TGR32_FishEyeFilter>();
  Register<TGR32_BloatFilter>();
  Register<TGR32_DisturbanceFilter>();
  Register<TGR32_TwirlFilter>();
  Register<TGR32_GausianBlurFilter>();
}

}  // namespace mozaro
