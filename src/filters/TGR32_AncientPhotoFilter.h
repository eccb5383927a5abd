// The ancient-photo image filter: colorize, then an old paper mask.
#pragma once

#include "filters/TParameterFilter.h"

namespace mozaro {

/// Colorizes the picture and lays an old paper mask over it: mask ImageIndex of the set
/// "Big" while the owning layer's page paints to another target, of "Smile" on screen, read
/// from the data folders and stretched to the picture. With DrawPaper the paper colour shows
/// where the mask is dark; without it the picture turns transparent there. A missing mask
/// is reported once and leaves the colorized picture as it is.
class TGR32_AncientPhotoFilter final : public TParameterFilter<TGR32_AncientPhotoFilter> {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_AncientPhotoFilter";
  static constexpr QStringView StaticDescription = u"Старинное фото";
  /// DrawPaper and PaperColor are copied by Assign without a history record.
  static constexpr auto ParameterTable() {
    return std::tuple{Parameter(u"ImageIndex", &TGR32_AncientPhotoFilter::FImageIndex, 1),
                      Parameter(u"DrawPaper", &TGR32_AncientPhotoFilter::FDrawPaper, 1, WholeRange, true),
                      Parameter(u"PaperColor", &TGR32_AncientPhotoFilter::FPaperColor, 0xFFFFFFFF, WholeRange, true),
                      Parameter(u"Hue", &TGR32_AncientPhotoFilter::FHue, 50, Range(0, 360)),
                      Parameter(u"Saturation", &TGR32_AncientPhotoFilter::FSaturation, 50, Range(0, 100)),
                      Parameter(u"Luminosity", &TGR32_AncientPhotoFilter::FLuminosity, 0.5, Range(0, 1, 0.01))};
  }

  TGR32_AncientPhotoFilter() { Initialize(); }
  void DoPaint(TGR32_Bitmap& Buffer) override;

  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t Value) { SetParameter<0>(Value); }
  bool DrawPaper() const { return FDrawPaper; }
  void SetDrawPaper(bool Value) { SetParameter<1>(Value); }
  TColor32 PaperColor() const { return FPaperColor; }
  void SetPaperColor(TColor32 Value) { SetParameter<2>(Value); }
  int32_t Hue() const { return FHue; }
  void SetHue(int32_t Value) { SetParameter<3>(Value); }
  int32_t Saturation() const { return FSaturation; }
  void SetSaturation(int32_t Value) { SetParameter<4>(Value); }
  double Luminosity() const { return FLuminosity; }
  void SetLuminosity(double Value) { SetParameter<5>(Value); }

  /// The mask file of a set ("Big" or "Smile") relative to the data folders.
  static QString MaskName(bool Big, int32_t Index);

 private:
  void PaintAncientPhoto(TGR32_Bitmap& Buffer);

  int32_t FImageIndex{};
  bool FDrawPaper{};
  TColor32 FPaperColor{};
  int32_t FHue{};
  int32_t FSaturation{};
  double FLuminosity{};
};

}  // namespace mozaro
