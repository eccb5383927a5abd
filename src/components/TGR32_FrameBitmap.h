// Frames and masks that decorate a picture: a whole-picture frame image with a window and two
// masks, or a square edge tile repeated along the four sides with mitred corners.
//
// Frame files ("*.son" with root "TGR32_FrameBitmap") and their images:
//
// - SaveSon(Name) writes every named image into the folder of Name, under a fresh bare name
//   (a timestamp plus ".frame" or ".mask"), and the tree refers to the images by those bare
//   names. Images are written first and the tree last; when any image cannot be read or
//   written nothing is left behind and the result is false, so a frame file never names an
//   image that was not written.
// - Loading resolves an image name first in the folder of the frame file, then, when it is
//   not there, as an ordinary document name over the temporary, user and base data folders.
//   So bare names of our own files and names relative to a data folder ("Frame/Wood/x.frame",
//   as library images are stored) both resolve; a name that is already absolute is never
//   prefixed. Whatever resolves outside the data folders (absolute paths, "..", links leading
//   out, a frame file kept outside the data folders) counts as missing: never opened, never
//   packed.
//
// Edge frames whose border would leave no inner area (thickness above half the shorter side)
// are drawn with the thickness limited to half the shorter side: the corners meet, the sides
// get no pieces along the short direction, and the picture is covered by the border.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include <QString>
#include <QStringList>
#include <QStringView>

#include "components/TGR32_Bitmap.h"
#include "history/TGR32_History.h"
#include "history/TPropertyTable.h"
#include "raster/Geometry.h"

namespace mozaro {

class TSonTag;

/// Kind of frame; files store the ordinal. Other ordinals read from files stay representable
/// and draw nothing.
enum class TGR32_FrameBitmapType : uint8_t {
  fbtFull = 0,  ///< a frame image of the picture's size with a window for the picture
  fbtExt = 1,   ///< a square tile repeated along the four sides
};

/// A frame around a picture: owns the frame image and the masks A (cuts the frame) and B
/// (cuts frame and picture). Pixels live only while an owner rebuilds its image:
/// ApplyResampler, Reload, Draw, FreeResource. Every change goes through the history.
class TGR32_FrameBitmap : public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_FrameBitmap";
  /// Root tag of frame files.
  static constexpr QStringView RootTag = u"TGR32_FrameBitmap";

  // History values: HistoryName() + one of these.
  static constexpr QStringView TypesValue = u".Types";
  static constexpr QStringView EnableValue = u".Enable";
  static constexpr QStringView RectLeftValue = u".Rect.Left";
  static constexpr QStringView RectTopValue = u".Rect.Top";
  static constexpr QStringView RectRightValue = u".Rect.Right";
  static constexpr QStringView RectBottomValue = u".Rect.Bottom";
  static constexpr QStringView SizeValue = u".Size";

  // Tags of the sub-tree.
  static constexpr QStringView TypesTag = u"Types";
  static constexpr QStringView EnableTag = u"Enable";
  static constexpr QStringView FrameTag = u"Frame";
  static constexpr QStringView MaskATag = u"MaskA";
  static constexpr QStringView MaskBTag = u"MaskB";
  static constexpr QStringView RectTag = u"Rect";
  static constexpr QStringView SizeTag = u"Size";

  static constexpr QStringView FrameExt = u".frame";
  static constexpr QStringView MaskExt = u".mask";

  /// The frame's single-valued properties in tag order, with their defaults (the images and the
  /// window, written between Enable and Size, are kept by hand).
  static constexpr auto PropertyTable() {
    using F = TGR32_FrameBitmap;
    return std::tuple{Property(TypesValue, TypesTag, &F::FTypes, TGR32_FrameBitmapType::fbtFull, &F::ChangeTypes,
                               Offered(0, 1)),
                      Property(EnableValue, EnableTag, &F::FEnable, false, &F::ChangeEnable),
                      Property(SizeValue, SizeTag, &F::FSize, 5.0f, &F::ChangeSize)};
  }

  /// History (not owned) may be null: then nothing is recorded.
  explicit TGR32_FrameBitmap(TGR32_History* History = nullptr);
  virtual ~TGR32_FrameBitmap();
  TGR32_FrameBitmap(const TGR32_FrameBitmap&) = delete;
  TGR32_FrameBitmap& operator=(const TGR32_FrameBitmap&) = delete;

  /// Kind, enable, window and size through the setters, then the three bitmaps (pixels, names,
  /// resampling and the masks' ExtractAlphaChannel), as one history change.
  void Assign(const TGR32_FrameBitmap& Source);

  // ---------------------------------------------------------------- properties

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  /// Path of the frame file last loaded.
  const QString& Name() const { return FName; }
  /// Loads the frame file when Value differs from Name().
  void SetName(const QString& Value);
  TGR32_FrameBitmapType Types() const { return FTypes; }
  void SetTypes(TGR32_FrameBitmapType Value);
  bool Enable() const { return FEnable; }
  void SetEnable(bool Value);
  TGR32_Bitmap& Frame() { return FFrame; }
  const TGR32_Bitmap& Frame() const { return FFrame; }
  TGR32_Bitmap& MaskA() { return FMaskA; }
  const TGR32_Bitmap& MaskA() const { return FMaskA; }
  TGR32_Bitmap& MaskB() { return FMaskB; }
  const TGR32_Bitmap& MaskB() const { return FMaskB; }
  /// Full frame: the picture's window in fractions of the frame image's size.
  TFloatRect Rect() const { return FRect; }
  /// Compared bit for bit.
  void SetRect(TFloatRect Value);
  /// Edge frame: border thickness in percent of the picture's mean side.
  float Size() const { return FSize; }
  void SetSize(float Value);
  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  /// Change notification (single listener), also for changes of the three bitmaps.
  std::function<void(TGR32_FrameBitmap&)> OnRebuild;
  /// Calls OnRebuild when RebuildEnable is set, a listener is there and no load is running.
  void DoOnRebuild();

  // ---------------------------------------------------------------- resampling

  /// Each form is applied to the frame image and both masks.
  void ApplyResampler(const TBitmap32& Value);
  void ApplyResampler(const TGR32_Bitmap& Value);
  void ApplyResampler(TResamplerClass Resampler);
  void ApplyResampler(TPixelAccessMode Mode);
  void ApplyResampler(TKernelClass Kernel);
  void ApplyResampler(TResamplerClass Resampler, TPixelAccessMode Mode);
  void ApplyResampler(TResamplerClass Resampler, TPixelAccessMode Mode, TKernelClass Kernel);

  // ---------------------------------------------------------------- rendering

  /// Reads the images for a picture of Size pixels; Scale is the decoding hint. Does nothing
  /// when disabled. Full frame: nothing when the frame image already has exactly Size, else
  /// every named image is read stretched to Size (and unnamed masks are emptied). Edge frame:
  /// the named tile is read at its own size.
  void Reload(TPoint Scale, TPoint Size);
  /// Frames Image in place; nothing when disabled or when the needed images are empty.
  void Draw(TBitmap32& Image);
  /// Releases the pixels of the three bitmaps; their names stay.
  virtual void FreeResource();

  // ---------------------------------------------------------------- files

  /// Name() := FileName; reads the frame file. False when it cannot be read, its root is not
  /// "TGR32_FrameBitmap", or a value in it is malformed (what was read before stays). The whole
  /// load is one history change.
  [[nodiscard]] bool LoadSon(const QString& FileName);
  /// Writes the frame file and its images (see the top of this header); the pixels are
  /// released afterwards. False when anything could not be written.
  [[nodiscard]] bool SaveSon(const QString& FileName);
  /// The files of frame image, mask A and mask B, each as (file on disk, name in archive).
  virtual void GetUsesFile(QStringList& List);

  // ---------------------------------------------------------------- persistence

  /// Reads the sub-tree (children in any order; the notification once at the end). Image
  /// names are looked up in the folder of Name() first. Malformed values throw EConvertError.
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent);

  // ---------------------------------------------------------------- history

  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);

  /// What every Change operation of a table row does: records the change (when a history is
  /// attached), stores the value and notifies.
  template <typename V>
  void ChangeProperty(const TProperty<TGR32_FrameBitmap, V>& Row, V Value);

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent);
  virtual void ChangeTypes(TGR32_FrameBitmapType Value);
  virtual void ChangeEnable(bool Value);
  virtual void ChangeRect(TFloatRect Value);
  virtual void ChangeSize(float Value);

 private:
  void DrawFull(TBitmap32& Image);
  void DrawExt(TBitmap32& Image);
  void LoadSonTagsChildren(const TSonTag& Parent, const QString& Prefix);
  void LoadBitmapTags(TGR32_Bitmap& Bitmap, const TSonTag& Tag, const QString& Prefix);

  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  QString FName;
  // Defaults of FTypes, FEnable and FSize: PropertyTable.
  TGR32_FrameBitmapType FTypes;
  bool FEnable;
  TGR32_Bitmap FFrame;
  TGR32_Bitmap FMaskA;
  TGR32_Bitmap FMaskB;
  TFloatRect FRect{0, 0, 1, 1};
  float FSize;
  bool FRebuildEnable = true;
  int FLoading = 0;  // notifications held back while a sub-tree is read
};

}  // namespace mozaro
