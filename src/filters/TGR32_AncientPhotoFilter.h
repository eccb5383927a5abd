// The ancient-photo image filter: colorize, then an old paper mask.
#pragma once

#include "components/TGR32_CoreFilter.h"
#include "raster/TColor32.h"

namespace mozaro {

/// Colorizes the picture and lays an old paper mask over it: mask ImageIndex of the set
/// "Big" while the owning layer's page paints to another target, of "Smile" on screen, read
/// from the data folders and stretched to the picture. With DrawPaper the paper colour shows
/// where the mask is dark; without it the picture turns transparent there. A missing mask
/// is reported once and leaves the colorized picture as it is.
class TGR32_AncientPhotoFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_AncientPhotoFilter";
  static constexpr QStringView ImageIndexValue = u".ImageIndex";
  static constexpr QStringView ImageIndexTag = u"ImageIndex";
  static constexpr QStringView DrawPaperValue = u".DrawPaper";
  static constexpr QStringView DrawPaperTag = u"DrawPaper";
  static constexpr QStringView PaperColorValue = u".PaperColor";
  static constexpr QStringView PaperColorTag = u"PaperColor";
  static constexpr QStringView HueValue = u".Hue";
  static constexpr QStringView HueTag = u"Hue";
  static constexpr QStringView SaturationValue = u".Saturation";
  static constexpr QStringView SaturationTag = u"Saturation";
  static constexpr QStringView LuminosityValue = u".Luminosity";
  static constexpr QStringView LuminosityTag = u"Luminosity";

  TGR32_AncientPhotoFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override {
    return std::make_unique<TGR32_AncientPhotoFilter>();
  }
  void Assign(const TGR32_CoreFilter& Source) override;
  void DoPaint(TGR32_Bitmap& Buffer) override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t Value) {
    if (Value != FImageIndex) ChangeImageIndex(Value);
  }
  bool DrawPaper() const { return FDrawPaper; }
  void SetDrawPaper(bool Value) {
    if (Value != FDrawPaper) ChangeDrawPaper(Value);
  }
  TColor32 PaperColor() const { return FPaperColor; }
  void SetPaperColor(TColor32 Value) {
    if (Value != FPaperColor) ChangePaperColor(Value);
  }
  int32_t Hue() const { return FHue; }
  void SetHue(int32_t Value) {
    if (Value != FHue) ChangeHue(Value);
  }
  int32_t Saturation() const { return FSaturation; }
  void SetSaturation(int32_t Value) {
    if (Value != FSaturation) ChangeSaturation(Value);
  }
  double Luminosity() const { return FLuminosity; }
  void SetLuminosity(double Value) {
    if (Value != FLuminosity) ChangeLuminosity(Value);
  }

  /// The mask file of a set ("Big" or "Smile") relative to the data folders.
  static QString MaskName(bool Big, int32_t Index);

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) const override;
  virtual void ChangeImageIndex(int32_t Value) { ChangeParameter(ImageIndexValue, FImageIndex, Value); }
  virtual void ChangeDrawPaper(bool Value) { ChangeParameter(DrawPaperValue, FDrawPaper, Value); }
  virtual void ChangePaperColor(TColor32 Value) { ChangeParameter(PaperColorValue, FPaperColor, Value); }
  virtual void ChangeHue(int32_t Value) { ChangeParameter(HueValue, FHue, Value); }
  virtual void ChangeSaturation(int32_t Value) { ChangeParameter(SaturationValue, FSaturation, Value); }
  virtual void ChangeLuminosity(double Value) { ChangeParameter(LuminosityValue, FLuminosity, Value); }

 private:
  void PaintAncientPhoto(TGR32_Bitmap& Buffer);

  int32_t FImageIndex = 1;
  bool FDrawPaper = true;
  TColor32 FPaperColor = 0xFFFFFFFFu;
  int32_t FHue = 50;
  int32_t FSaturation = 50;
  double FLuminosity = 0.5;
};

}  // namespace mozaro
