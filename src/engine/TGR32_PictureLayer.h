// A photo layer: a picture file cut by a crop rectangle, filtered, bordered, masked, framed and
// shadowed, rebuilt at the layer's size on its target.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/TGR32_ImageLayer.h"
#include "raster/Geometry.h"

namespace mozaro {

class TGR32_FrameBitmap;
class TGR32_PicturePrefetch;
struct TGR32_PictureRead;

/// Files store the ordinals.
enum class TGR32_PictureLayerOrder : uint8_t {
  ploPictureMaskFrame = 0,  ///< mask, then frame
  ploPictureFrameMask = 1,  ///< frame, then mask (the mask cuts the frame too)
};
enum class TGR32_PictureLayerUpdateCrop : uint8_t {
  plucCropLocation = 0,  ///< the location takes the proportions of the crop
  plucCenterCrop = 1,    ///< the crop takes the proportions of the location
};

/// A photo. The layer keeps only file names (picture, mask, frame); each rebuild reads the files
/// at the size needed and releases them. Pipeline, in this order: read, crop, filters, contour,
/// mask and frame in Order, shadow; then the image layer turns the result into the layer bitmap.
class TGR32_PictureLayer : public TGR32_ImageLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_PictureLayer";

  // History values.
  static constexpr QStringView OrderValue = u".Order";
  static constexpr QStringView AutoCropValue = u".AutoCrop";
  static constexpr QStringView MaskEnableValue = u".MaskEnable";
  static constexpr QStringView ContureEnableValue = u".ContureEnable";
  static constexpr QStringView ContureColorValue = u".ContureColor";
  static constexpr QStringView CropRectLeftValue = u".CropRect.Left";
  static constexpr QStringView CropRectTopValue = u".CropRect.Top";
  static constexpr QStringView CropRectRightValue = u".CropRect.Right";
  static constexpr QStringView CropRectBottomValue = u".CropRect.Bottom";
  static constexpr QStringView ContureSizeLeftValue = u".ContureSize.Left";
  static constexpr QStringView ContureSizeTopValue = u".ContureSize.Top";
  static constexpr QStringView ContureSizeRightValue = u".ContureSize.Right";
  static constexpr QStringView ContureSizeBottomValue = u".ContureSize.Bottom";

  // Rebuild keys. A table property's change raises KeyPrefix followed by its history value's name.
  static constexpr QStringView KeyPrefix = u"LayerPicture";
  static constexpr QStringView KeyOrder = u"LayerPicture.Order";
  static constexpr QStringView KeyAutoCrop = u"LayerPicture.AutoCrop";
  static constexpr QStringView KeyCropRect = u"LayerPicture.CropRect";
  static constexpr QStringView KeyMaskEnable = u"LayerPicture.MaskEnable";
  static constexpr QStringView KeyContureEnable = u"LayerPicture.ContureEnable";
  static constexpr QStringView KeyContureSize = u"LayerPicture.ContureSize";
  static constexpr QStringView KeyContureColor = u"LayerPicture.ContureColor";
  static constexpr QStringView KeyBitmapRebuild = u"PictureLayer.BitmapRebuild";
  static constexpr QStringView KeyFrameBitmapRebuild = u"PictureLayer.FrameBitmapRebuild";

  // Tags.
  static constexpr QStringView OrderTag = u"Order";
  static constexpr QStringView AutoCropTag = u"AutoCrop";
  static constexpr QStringView CropRectTag = u"CropRect";
  static constexpr QStringView PictureTag = u"Picture";
  static constexpr QStringView MaskEnableTag = u"MaskEnable";
  static constexpr QStringView MaskTag = u"Mask";
  static constexpr QStringView FrameTag = u"Frame";
  static constexpr QStringView ContureEnableTag = u"ContureEnable";
  static constexpr QStringView ContureSizeTag = u"ContureSize";
  static constexpr QStringView ContureColorTag = u"ContureColor";

  /// Drawn instead of the photos while a page paints with pptfBlankImage (base data folder).
  static constexpr QStringView DrawBlankName = u"Image/DrawBlank.png";

  /// The photo's single-value properties in tag order, refused while the layer is locked. The
  /// crop and the contour widths are rectangles kept by hand between them; AutoCrop's default
  /// is the project's when the layer has one.
  static constexpr auto PropertyTable() {
    using L = TGR32_PictureLayer;
    return std::tuple{
        Property(OrderValue, OrderTag, &L::FOrder, TGR32_PictureLayerOrder::ploPictureMaskFrame, &L::ChangeOrder),
        Property(AutoCropValue, AutoCropTag, &L::FAutoCrop, true, &L::ChangeAutoCrop),
        Property(MaskEnableValue, MaskEnableTag, &L::FMaskEnable, false, &L::ChangeMaskEnable),
        Property(ContureEnableValue, ContureEnableTag, &L::FContureEnable, false, &L::ChangeContureEnable),
        Property(ContureColorValue, ContureColorTag, &L::FContureColor, TColor32(0xFFFFFFFF), &L::ChangeContureColor)};
  }

  explicit TGR32_PictureLayer(TLayerCollection* LayerCollection);
  ~TGR32_PictureLayer() override;
  std::string_view ClassName() const override { return StaticClassName; }

  TGR32_PictureLayerOrder Order() const { return FOrder; }
  void SetOrder(TGR32_PictureLayerOrder Value);
  bool AutoCrop() const { return FAutoCrop; }
  void SetAutoCrop(bool Value);
  /// Part of the photo shown, in fractions of its width and height.
  TFloatRect CropRect() const { return FCropRect; }
  /// Moved (not resized) into the unit square first; nothing when that equals the current crop.
  void SetCropRect(TFloatRect Value);
  /// The rectangle SetCropRect stores for Value.
  static TFloatRect ClampCropRect(TFloatRect Value);
  bool MaskEnable() const { return FMaskEnable; }
  void SetMaskEnable(bool Value);
  bool ContureEnable() const { return FContureEnable; }
  void SetContureEnable(bool Value);
  /// Widths per side in percent of the mean of the image's sides.
  TRect ContureSize() const { return FContureSize; }
  void SetContureSize(TRect Value);
  TColor32 ContureColor() const { return FContureColor; }
  void SetContureColor(TColor32 Value);

  TGR32_Bitmap& Picture() { return *FPicture; }
  TGR32_Bitmap& Mask() { return *FMask; }
  TGR32_FrameBitmap& Frame() { return *FFrame; }

  /// Fits the crop to the location (plucCenterCrop) or the location to the crop
  /// (plucCropLocation). Nothing when the picture's pixel size cannot be read.
  virtual void UpdateCrop(TGR32_PictureLayerUpdateCrop Mode);

  using TGR32_CoreLayer::LocationDefault;
  /// Half the picture's size fitted into the page, centred on (X, Y); X and Y move on by a
  /// tenth of the page.
  void LocationDefault(int32_t& X, int32_t& Y) override;
  void GetUsesFile(QStringList& List) override;

  /// For reading the photo ahead of a paint: fills Read with what the next rebuild reads
  /// (file, scale, size) and a bitmap set up like Picture() to read it into, taking the same
  /// preparing steps as the rebuild (resampler, automatic crop). False when the next rebuild
  /// reads no photo (hidden, no file, unreadable or empty target).
  bool PlanPictureRead(TGR32_PictureRead& Read);
  /// The read-ahead the next rebuild takes its photo from (Slot in it); null: none.
  void SetPrefetch(TGR32_PicturePrefetch* Prefetch, int32_t Slot) {
    FPrefetch = Prefetch;
    FPrefetchSlot = Slot;
  }

 protected:
  void DoRebuildImage() override;
  void AssignValues(const TGR32_CoreLayer& Source) override;
  void HistoryApplyValues(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) override;

  virtual void ChangeOrder(TGR32_PictureLayerOrder Value);
  virtual void ChangeAutoCrop(bool Value);
  virtual void ChangeCropRect(TFloatRect Value);
  virtual void ChangeMaskEnable(bool Value);
  virtual void ChangeContureEnable(bool Value);
  virtual void ChangeContureSize(TRect Value);
  virtual void ChangeContureColor(TColor32 Value);

 private:
  void MaskStep(TPoint PageSize);
  void FrameStep(TPoint PageSize, TPoint Size);
  /// Whether the page paints with the blank placeholder for photos (for drawing, only inside a
  /// project).
  bool BlankImages(bool InProject) const;
  /// The crop UpdateCrop(plucCenterCrop) sets for the current location, before clamping (the
  /// stored crop when they differ only by rounding); none when the picture's size cannot be read.
  std::optional<TFloatRect> CenterCrop() const;
  /// The file the rebuild reads for a target of size S and the size to read it at (the crop,
  /// not the whole photo, comes out at S); false when there is nothing to read.
  bool PictureReadArguments(TPoint S, QString& File, TPoint& Size);

  // Defaults of the single values: PropertyTable.
  TGR32_PictureLayerOrder FOrder;
  bool FAutoCrop;
  TFloatRect FCropRect{0, 0, 1, 1};
  std::unique_ptr<TGR32_Bitmap> FPicture;
  bool FMaskEnable;
  std::unique_ptr<TGR32_Bitmap> FMask;
  std::unique_ptr<TGR32_FrameBitmap> FFrame;
  bool FContureEnable;
  TRect FContureSize{3, 3, 3, 3};
  TColor32 FContureColor;
  TGR32_PicturePrefetch* FPrefetch = nullptr;  // not owned; only while a page paints
  int32_t FPrefetchSlot = -1;
};

}  // namespace mozaro
