// A clip-art layer: an image file with an optional mask and a shadow.
#pragma once

#include <memory>
#include <string_view>

#include "engine/TGR32_ImageLayer.h"

namespace mozaro {

/// Clip-art: the picture read at the layer's size, masked when MaskEnable, shadowed. No crop,
/// filters, contour or frame.
class TGR32_ClipartLayer : public TGR32_ImageLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_ClipartLayer";

  static constexpr QStringView MaskEnableValue = u".MaskEnable";
  static constexpr QStringView KeyMaskEnable = u"LayerClipart.MaskEnable";
  static constexpr QStringView KeyBitmapRebuild = u"ClipartLayer.BitmapRebuild";
  static constexpr QStringView PictureTag = u"Picture";
  static constexpr QStringView MaskEnableTag = u"MaskEnable";
  static constexpr QStringView MaskTag = u"Mask";

  explicit TGR32_ClipartLayer(TLayerCollection* LayerCollection);
  ~TGR32_ClipartLayer() override;
  std::string_view ClassName() const override { return StaticClassName; }

  bool MaskEnable() const { return FMaskEnable; }
  void SetMaskEnable(bool Value);
  TGR32_Bitmap& Picture() { return *FPicture; }
  TGR32_Bitmap& Mask() { return *FMask; }

  using TGR32_CoreLayer::LocationDefault;
  /// A third of the picture's size fitted into the page, centred on (X, Y); X and Y move on by
  /// a tenth of the page.
  void LocationDefault(int32_t& X, int32_t& Y) override;
  void GetUsesFile(QStringList& List) override;

 protected:
  void DoRebuildImage() override;
  virtual void ChangeMaskEnable(bool Value);
  void AssignValues(const TGR32_CoreLayer& Source) override;
  void HistoryApplyValues(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) override;

 private:
  std::unique_ptr<TGR32_Bitmap> FPicture;
  bool FMaskEnable = true;
  std::unique_ptr<TGR32_Bitmap> FMask;
};

}  // namespace mozaro
