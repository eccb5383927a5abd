// The layer base of everything shown as an image: a working image turned into the layer bitmap.
#pragma once

#include <memory>
#include <string_view>

#include "engine/TGR32_CoreLayer.h"
#include "raster/TColor32.h"

namespace mozaro {

/// Keeps an unturned working image of the layer's content at the layer's size on its target and
/// turns it (scaled to the location, mirrored, rotated) into the layer bitmap. Subclasses fill the
/// working image in DoRebuildImage; an empty one is shown as a 128 × 128 placeholder of Color.
class TGR32_ImageLayer : public TGR32_CoreLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_ImageLayer";

  static constexpr QStringView FlipXValue = u".FlipX";
  static constexpr QStringView FlipYValue = u".FlipY";
  /// Rebuild keys of the table's properties: this, then the history value's name.
  static constexpr QStringView KeyPrefix = u"LayerImage";
  static constexpr QStringView KeyFlipX = u"LayerImage.FlipX";
  static constexpr QStringView KeyFlipY = u"LayerImage.FlipY";
  static constexpr QStringView FlipXTag = u"FlipX";
  static constexpr QStringView FlipYTag = u"FlipY";

  static constexpr TColor32 DefaultColor = 0xFF7F7F7F;
  /// Side of the placeholder shown for an empty working image.
  static constexpr int32_t PlaceholderSize = 128;
  /// Caps of a layer's own bitmap (a side, and pixels in all); see TargetSize.
  static constexpr double MaxLayerSide = 32767;
  static constexpr double MaxLayerPixels = 268435456;

  /// The mirroring, in tag order; refused while the layer is locked.
  static constexpr auto PropertyTable() {
    using L = TGR32_ImageLayer;
    return std::tuple{Property(FlipXValue, FlipXTag, &L::FFlipX, false, &L::ChangeFlipX),
                      Property(FlipYValue, FlipYTag, &L::FFlipY, false, &L::ChangeFlipY)};
  }

  explicit TGR32_ImageLayer(TLayerCollection* LayerCollection);
  ~TGR32_ImageLayer() override;
  std::string_view ClassName() const override { return StaticClassName; }

  bool FlipX() const { return FFlipX; }
  void SetFlipX(bool Value);
  bool FlipY() const { return FFlipY; }
  void SetFlipY(bool Value);
  /// The working image, before mirroring and rotation.
  TGR32_Bitmap& Image() { return *FImage; }
  const TGR32_Bitmap& Image() const { return *FImage; }
  TColor32 Color() const { return FColor; }
  void SetColor(TColor32 Value) { FColor = Value; }

  /// The base step, then (unless FastRebuild) DoRebuildImage, then the working image turned
  /// into the layer bitmap at the layer's size on its target.
  void DoRebuild() override;
  void GetUsesFile(QStringList& List) override;

 protected:
  /// Fills the working image; the base only gives it the page bitmap's resampler.
  virtual void DoRebuildImage();
  virtual void ChangeFlipX(bool Value);
  virtual void ChangeFlipY(bool Value);

  void AssignValues(const TGR32_CoreLayer& Source) override;
  void HistoryApplyValues(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) override;

  /// Pixel size of the layer's bitmap: its size on its target (the viewport-mapped location), rounded,
  /// never negative; scaled down when that exceeds four page areas or the caps above.
  TPoint TargetSize() const;
  /// Factor (at most 1) that brings a bitmap of W × H pixels within four page areas and the caps
  /// above. A layer far larger than its page is mostly outside it: its bitmap is made smaller and
  /// stretched over its bounds when painted, instead of taking gigabytes at full size.
  double FitScale(double W, double H) const;
  /// The page's pixel size in the current mode (the placement size without a page).
  TPoint PagePixelSize() const;

 private:
  // Defaults: PropertyTable.
  bool FFlipX;
  bool FFlipY;
  std::unique_ptr<TGR32_Bitmap> FImage;
  TColor32 FColor = DefaultColor;
};

}  // namespace mozaro
