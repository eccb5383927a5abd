// The Monochrome image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"
#include "raster/TColor32.h"

namespace mozaro {

/// Two colours split at a luma level, mixed in by each pixel's alpha.
class TGR32_MonochromeFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_MonochromeFilter";
  static constexpr QStringView LevelValue = u".Level";
  static constexpr QStringView LevelTag = u"Level";
  static constexpr QStringView AColorValue = u".AColor";
  static constexpr QStringView AColorTag = u"AColor";
  static constexpr QStringView BColorValue = u".BColor";
  static constexpr QStringView BColorTag = u"BColor";

  TGR32_MonochromeFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_MonochromeFilter>(); }
  void Assign(const TGR32_CoreFilter& Source) override;
  void DoPaint(TGR32_Bitmap& Buffer) override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  uint8_t Level() const { return FLevel; }
  void SetLevel(uint8_t Value) {
    if (Value != FLevel) ChangeLevel(Value);
  }
  TColor32 AColor() const { return FAColor; }
  void SetAColor(TColor32 Value) {
    if (Value != FAColor) ChangeAColor(Value);
  }
  TColor32 BColor() const { return FBColor; }
  void SetBColor(TColor32 Value) {
    if (Value != FBColor) ChangeBColor(Value);
  }

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) const override;
  virtual void ChangeLevel(uint8_t Value) { ChangeParameter(LevelValue, FLevel, Value); }
  virtual void ChangeAColor(TColor32 Value) { ChangeParameter(AColorValue, FAColor, Value); }
  virtual void ChangeBColor(TColor32 Value) { ChangeParameter(BColorValue, FBColor, Value); }

 private:
  uint8_t FLevel = 127;
  TColor32 FAColor = 0xFFFFFFFFu;
  TColor32 FBColor = 0xFF000000u;
};

}  // namespace mozaro
