// The monochrome filter.
#pragma once

#include "filters/TParameterFilter.h"

namespace mozaro {

/// Two colours split at a luma level, mixed in by each pixel's alpha.
class TGR32_MonochromeFilter final : public TParameterFilter<TGR32_MonochromeFilter> {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_MonochromeFilter";
  static constexpr QStringView StaticDescription = u"Монохромный";
  // Row order fixes the SetParameter index and the tag order. WholeRange has Max below Min, so
  // Parameter replaces it with 0 … largest TColor32 for the colour rows; Level's range is not
  // clamped.
  static constexpr auto ParameterTable() {
    return std::tuple{
        Parameter(u"Level", &TGR32_MonochromeFilter::FLevel, 127, Range(0, 255)),
        Parameter(u"AColor", &TGR32_MonochromeFilter::FAColor, 0xFFFFFFFF, WholeRange),
        Parameter(u"BColor", &TGR32_MonochromeFilter::FBColor, 0xFF000000, WholeRange)};
  }

  // Initialize stores the table defaults, converted from double, over the zeroed fields.
  TGR32_MonochromeFilter() { Initialize(); }
  void DoPaint(TGR32_Bitmap& Buffer) override;

  uint8_t Level() const { return FLevel; }
  // Index 0 must stay the Level row; reordering the table rewires these setters.
  void SetLevel(uint8_t Value) { SetParameter<0>(Value); }
  TColor32 AColor() const { return FAColor; }
  void SetAColor(TColor32 Value) { SetParameter<1>(Value); }
  TColor32 BColor() const { return FBColor; }
  void SetBColor(TColor32 Value) { SetParameter<2>(Value); }

 private:
  uint8_t FLevel{};
  TColor32 FAColor{};
  TColor32 FBColor{};
};

}  // namespace mozaro
