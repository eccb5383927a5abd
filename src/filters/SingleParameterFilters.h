// The nine filter classes of one parameter: contrast, saturation, lightness, darkness, gamma and the four distortions.
#pragma once

#include "components/TGR32_Bitmap.h"
#include "filters/TParameterFilter.h"

namespace mozaro {

/// What makes one single-parameter filter class: its stored name, description, the parameter
/// (tag name, default, dialog range, whether Assign copies it unrecorded) and the picture.
template <typename V>
struct TSingleParameterKind {
  using Value = V;
  std::string_view ClassName;
  QStringView Description;
  QStringView Parameter;
  double Default;
  TParameterRange Range;
  bool AssignDirect;
  void (*Paint)(TGR32_Bitmap& Buffer, V Value);
};

/// A filter class with one parameter, declared by Kind. Value() and SetValue() are the
/// parameter's property; its name in tags, history and on the command line is Kind.Parameter.
template <const auto& Kind>
class TGR32_SingleParameterFilter final : public TParameterFilter<TGR32_SingleParameterFilter<Kind>> {
 public:
  using Value = typename std::decay_t<decltype(Kind)>::Value;
  static constexpr std::string_view StaticClassName = Kind.ClassName;
  static constexpr QStringView StaticDescription = Kind.Description;
  static constexpr auto ParameterTable() {
    return std::tuple{mozaro::Parameter(Kind.Parameter, &TGR32_SingleParameterFilter::FValue, Kind.Default, Kind.Range,
                                        Kind.AssignDirect)};
  }

  TGR32_SingleParameterFilter() { this->Initialize(); }

  Value Get() const { return FValue; }
  void Set(Value V) { this->template SetParameter<0>(V); }

  void DoPaint(TGR32_Bitmap& Buffer) override {
    if (Buffer.Empty()) return;
    Kind.Paint(Buffer, FValue);
    Buffer.Changed();
  }

 private:
  Value FValue{};
};

/// The pictures of the nine classes; the buffer is never empty here.
namespace SingleParameterPaint {
void Contrast(TGR32_Bitmap& Buffer, int32_t Amount);
void Saturation(TGR32_Bitmap& Buffer, int32_t Amount);
void Lightness(TGR32_Bitmap& Buffer, int32_t Amount);
void Darkness(TGR32_Bitmap& Buffer, int32_t Amount);
void Gamma(TGR32_Bitmap& Buffer, float Gamma);
/// Scale is stored and written but does not change the picture.
void FishEye(TGR32_Bitmap& Buffer, float Scale);
void Bloat(TGR32_Bitmap& Buffer, float Scale);
/// Random displacement of up to Scale hundredths of twice the mean side: every rendering differs.
void Disturbance(TGR32_Bitmap& Buffer, float Scale);
void Twirl(TGR32_Bitmap& Buffer, float Scale);
}  // namespace SingleParameterPaint

// clang-format off
inline constexpr TSingleParameterKind<int32_t> ContrastKind{"TGR32_ContrastFilter", u"Контраст", u"Amount", 0, Range(0, 255), false, SingleParameterPaint::Contrast};
inline constexpr TSingleParameterKind<int32_t> SaturationKind{"TGR32_SaturationFilter", u"Насыщенность", u"Amount", 0, Range(0, 255), false, SingleParameterPaint::Saturation};
inline constexpr TSingleParameterKind<int32_t> LightnessKind{"TGR32_LightnessFilter", u"Осветлить", u"Amount", 0, Range(0, 255), false, SingleParameterPaint::Lightness};
inline constexpr TSingleParameterKind<int32_t> DarknessKind{"TGR32_DarknessFilter", u"Затемнить", u"Amount", 0, Range(0, 255), false, SingleParameterPaint::Darkness};
// Gamma is copied by Assign without a history record.
inline constexpr TSingleParameterKind<float> GammaKind{"TGR32_GammaFilter", u"Гамма", u"Gamma", 1.0, Range(0, 7, 0.01), true, SingleParameterPaint::Gamma};
inline constexpr TSingleParameterKind<float> FishEyeKind{"TGR32_FishEyeFilter", u"Рыбий глаз", u"Scale", 0.5, NoSettings, false, SingleParameterPaint::FishEye};
inline constexpr TSingleParameterKind<float> BloatKind{"TGR32_BloatFilter", u"Раздуть", u"Scale", 0.5, Range(-0.1, 0.5, 0.01), false, SingleParameterPaint::Bloat};
inline constexpr TSingleParameterKind<float> DisturbanceKind{"TGR32_DisturbanceFilter", u"Волнение", u"Scale", 10.0, Range(1, 11, 0.01), false, SingleParameterPaint::Disturbance};
inline constexpr TSingleParameterKind<float> TwirlKind{"TGR32_TwirlFilter", u"Закручивание", u"Scale", 0.01, Range(0, 0.5, 0.01), false, SingleParameterPaint::Twirl};
// clang-format on

/// Pushes channels away from the middle by Amount / 255.
using TGR32_ContrastFilter = TGR32_SingleParameterFilter<ContrastKind>;
/// Moves channels toward their mean: Amount 0 gives grey, 255 leaves the picture.
using TGR32_SaturationFilter = TGR32_SingleParameterFilter<SaturationKind>;
/// Moves channels toward white by Amount / 255.
using TGR32_LightnessFilter = TGR32_SingleParameterFilter<LightnessKind>;
/// Moves channels toward black by Amount / 255.
using TGR32_DarknessFilter = TGR32_SingleParameterFilter<DarknessKind>;
/// Gamma correction of R, G and B (Gamma limited to 0.01 … 7).
using TGR32_GammaFilter = TGR32_SingleParameterFilter<GammaKind>;
using TGR32_FishEyeFilter = TGR32_SingleParameterFilter<FishEyeKind>;
using TGR32_BloatFilter = TGR32_SingleParameterFilter<BloatKind>;
using TGR32_DisturbanceFilter = TGR32_SingleParameterFilter<DisturbanceKind>;
using TGR32_TwirlFilter = TGR32_SingleParameterFilter<TwirlKind>;

}  // namespace mozaro
