// One page of a project: its format, background fill, contour, frame and content layers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include <QString>
#include <QStringList>

#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_PageFormat.h"
#include "history/TGR32_History.h"
#include "raster/Geometry.h"
#include "raster/TColor32.h"
#include "raster/TSet.h"

namespace mozaro {

class TGR32_CoreLayer;
class TGR32_CoreProject;
class TGR32_FrameBitmap;
class TGR32_Gradient;
class TGR32_PageCollection;
class TSonTag;

/// Files store the ordinals.
enum class TGR32_PageFillType : uint8_t { pftSolid = 0, pftGradient = 1, pftTexture = 2, pftPicture = 3 };
enum class TGR32_PageFillPictureType : uint8_t { pfptStretch = 0, pfptCenter = 1, pfptFit = 2 };
/// Flags of a paint to another target.
enum class TGR32_PagePaintToFlagItem : uint8_t {
  pptfBlankImage = 0,  ///< photos are drawn (and listed) as the blank placeholder
  pptfNoPage = 1,      ///< the background is not drawn
  pptfNoLayers = 2,    ///< the layers are not drawn
  pptDesigned = 3,     ///< paint in design mode instead of release mode
};
using TGR32_PagePaintToFlag = TSet<TGR32_PagePaintToFlagItem>;

/// A page: paper format, background (solid colour, gradient, tiled texture or picture, then an
/// optional contour and frame) and its own list of content layers. The page renders its
/// background lazily into Bitmap() at the size of the project's current mode and paints it with
/// its layers into any rectangle of any bitmap. Deletion is logical: a deleted page stays in its
/// collection, hidden from saving, until the history drops the entry that deleted it.
class TGR32_CorePage : public THistoryTarget, public TLayerCollectionOwner {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_CorePage";

  // History value names (after HistoryName()).
  static constexpr QStringView CreateValue = u".Create";
  static constexpr QStringView DeleteValue = u".Delete";
  static constexpr QStringView IndexValue = u".Index";
  static constexpr QStringView CaptionValue = u".Caption";
  static constexpr QStringView FillTypeValue = u".FillType";
  static constexpr QStringView FillSolidColorValue = u".FillSolidColor";
  static constexpr QStringView FillTextureScaleValue = u".FillTextureScale";
  static constexpr QStringView FillPictureTypeValue = u".FillPictureType";
  static constexpr QStringView ContureEnableValue = u".ContureEnable";
  static constexpr QStringView ContureSizeLeftValue = u".ContureSize.Left";
  static constexpr QStringView ContureSizeTopValue = u".ContureSize.Top";
  static constexpr QStringView ContureSizeRightValue = u".ContureSize.Right";
  static constexpr QStringView ContureSizeBottomValue = u".ContureSize.Bottom";
  static constexpr QStringView ContureColorValue = u".ContureColor";

  // Rebuild keys.
  static constexpr QStringView KeyIndex = u"Page.Index";
  static constexpr QStringView KeyFillType = u"Page.FillType";
  static constexpr QStringView KeyFillSolidColor = u"Page.FillSolidColor";
  static constexpr QStringView KeyFillTextureScale = u"Page.FillTextureScale";
  static constexpr QStringView KeyFillPictureType = u"Page.FillPictureType";
  static constexpr QStringView KeyContureEnable = u"Page.ContureEnable";
  static constexpr QStringView KeyContureSize = u"Page.ContureSize";
  static constexpr QStringView KeyContureColor = u"Page.ContureColor";
  static constexpr QStringView KeyActiveLayer = u"Page.ActiveLayer";
  static constexpr QStringView KeyFillGradientRebuild = u"Page.FillGradientRebuild";
  static constexpr QStringView KeyBitmapRebuild = u"Page.BitmapRebuild";
  static constexpr QStringView KeyFreeResource = u"Page.FreeResource";
  static constexpr QStringView KeyRebuildLayers = u"Page.RebuildLayers";
  static constexpr QStringView KeyLayerLoad = u"Page.LayerLoad";
  static constexpr QStringView KeyPaintToBegin = u"Page.PaintTo.Begin";
  static constexpr QStringView KeyPaintToEnd = u"Page.PaintTo.End";
  static constexpr QStringView KeyHistory = u"Page.History";
  static constexpr QStringView KeyDelete = u"Page.Delete";

  /// Caption of a new page: this text followed by the page number.
  static QString CaptionPrefix();

  /// A page on Owner's history (Owner may be null: a free-standing page without history, sized
  /// from its format). The collection adds the page itself (TGR32_PageCollection::CreatePage);
  /// the constructor only takes the next caption number.
  explicit TGR32_CorePage(TGR32_PageCollection* Owner);
  ~TGR32_CorePage() override;
  TGR32_CorePage(const TGR32_CorePage&) = delete;
  TGR32_CorePage& operator=(const TGR32_CorePage&) = delete;

  virtual std::string_view ClassName() const { return StaticClassName; }

  // ---------------------------------------------------------------- owners

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  /// Not owned; null outside a collection.
  TGR32_PageCollection* PageCollection() const { return FPages; }
  /// Not owned; null outside a project.
  TGR32_CoreProject* Project() const;
  /// This page is its project's active page.
  bool IsActivePage() const;

  // ---------------------------------------------------------------- properties

  bool Deleted() const { return FDeleted; }
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  /// Position in the collection; -1 outside one.
  int Index() const;
  /// Clamped to 0 … Count-1; nothing outside a collection or when unchanged.
  void SetIndex(int Value);

  TGR32_PageFormat& PageFormat() { return *FPageFormat; }
  const TGR32_PageFormat& PageFormat() const { return *FPageFormat; }
  /// Page pixel size for which the layer locations are laid out.
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  /// Page-to-target mapping; (1, 1) and (0, 0) except while painting to another target.
  TFloatPoint Scale() const { return FScale; }
  TFloatPoint Shift() const { return FShift; }

  TGR32_PageFillType FillType() const { return FFillType; }
  void SetFillType(TGR32_PageFillType Value);
  TColor32 FillSolidColor() const { return FFillSolidColor; }
  void SetFillSolidColor(TColor32 Value);
  TGR32_Gradient& FillGradient() { return *FFillGradient; }
  TGR32_Bitmap& FillTexture() { return *FFillTexture; }
  /// Tile width in percent of the page width; 0: tiles at the image's own size.
  int32_t FillTextureScale() const { return FFillTextureScale; }
  void SetFillTextureScale(int32_t Value);
  TGR32_Bitmap& FillPicture() { return *FFillPicture; }
  TGR32_PageFillPictureType FillPictureType() const { return FFillPictureType; }
  void SetFillPictureType(TGR32_PageFillPictureType Value);
  TGR32_FrameBitmap& Frame() { return *FFrame; }
  bool ContureEnable() const { return FContureEnable; }
  void SetContureEnable(bool Value);
  /// Widths per side in percent of the mean of the bitmap's sides.
  TRect ContureSize() const { return FContureSize; }
  void SetContureSize(TRect Value);
  TColor32 ContureColor() const { return FContureColor; }
  void SetContureColor(TColor32 Value);

  /// The rendered background (fill, contour, frame).
  TGR32_Bitmap& Bitmap() { return *FBitmap; }

  TGR32_LayerCollection& Layers() { return *FLayers; }
  const TGR32_LayerCollection& Layers() const { return *FLayers; }
  TGR32_CoreLayer* ActiveLayer() const { return FActiveLayer; }
  /// Ignored while the project's transform frame or shape editor is at work.
  void SetActiveLayer(TGR32_CoreLayer* Value);

  bool PaintToMode() const { return FPaintToMode; }
  TGR32_PagePaintToFlag PaintToFlag() const { return FPaintToFlag; }
  void SetPaintToFlag(TGR32_PagePaintToFlag Value) { FPaintToFlag = Value; }
  /// Where the page appears on the project's screen (set by the project's AdjustPageSize).
  TRect CachedRect() const { return FCachedRect; }
  void SetCachedRect(TRect Value) { FCachedRect = Value; }
  /// Sets the project's Saved flag (nothing outside a project).
  void SetSaved(bool Value);

  // ---------------------------------------------------------------- operations

  /// Marks the page deleted (undoable); only once.
  virtual void Delete();
  /// Takes Source's fill settings and format, as one history change.
  virtual void Copy(const TGR32_CorePage& Source);
  /// Copy plus caption (first) and layers (last), as one history change.
  virtual void Assign(const TGR32_CorePage& Source);

  /// Forward to the collection's OnChanging / OnChanged.
  void Changing();
  void Changed();
  /// Raises Key on the project's rebuild event and marks the background for re-rendering.
  void Rebuild(QStringView Key);
  /// The background will be re-rendered at the next paint.
  void MarkRebuild() { ++FRebuildCount; }
  bool NeedsRebuild() const { return FRebuildCount > 0; }

  /// Tells the transform tools that Layer's geometry changed.
  virtual void OnLayerChanged(TGR32_CoreLayer* Layer);
  /// Renders the background when it is marked for re-rendering.
  virtual void RebuildBitmap();
  /// Moves every layer from the old Width × Height to the current pixel size, then takes it.
  virtual void RescaleLayers();
  /// Repaint true: every content layer re-renders at the next paint; false: they only
  /// recompute handles and bounds.
  virtual void RebuildLayers(bool Repaint);
  /// The first content layer still marked for re-rendering, or null.
  virtual TGR32_CoreLayer* GetRebuildLayers() const;

  /// Pixel size in the project's current mode (release size outside a project).
  TPoint GetSize() const;

  /// Paints the page with its layers into DestRect of Dest at the target's resolution.
  virtual void PaintTo(TBitmap32& Dest, TRect DestRect, TGR32_PagePaintToFlag Flag = {});
  /// Paints the background bitmap and the layers into Rect (screen or PaintTo).
  virtual void PaintContent(TBitmap32& Dest, TRect Rect);
  /// Image becomes the page fitted into Size (a side below 1 or above the page's: the page's).
  virtual void GetThumbnail(TBitmap32& Image, TPoint Size = {}, TGR32_PagePaintToFlag Flag = {});

  /// Appends (path, stored name) pairs of the background files and every live layer's files.
  virtual void GetUsesFile(QStringList& List);

  // ---------------------------------------------------------------- persistence

  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent);
  void LoadSonTagsLayers(const TSonTag& Parent);
  void SaveSonTagsLayers(TSonTag& Parent);

  // ---------------------------------------------------------------- history

  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);
  /// Records ".Create" for a page just created in its collection.
  void RecordCreate();

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent);
  virtual void ChangeIndex(int Value);
  virtual void ChangeCaption(const QString& Value);
  virtual void ChangeFillType(TGR32_PageFillType Value);
  virtual void ChangeFillSolidColor(TColor32 Value);
  virtual void ChangeFillTextureScale(int32_t Value);
  virtual void ChangeFillPictureType(TGR32_PageFillPictureType Value);
  virtual void ChangeContureEnable(bool Value);
  virtual void ChangeContureSize(TRect Value);
  virtual void ChangeContureColor(TColor32 Value);
  virtual void ChangeActiveLayer(TGR32_CoreLayer* Value);

 private:
  friend class TGR32_PageCollection;

  /// The one setter pattern of the page: inside Changing/Changed, record Name (new, old) as one
  /// change, store, raise Key (when not empty) and mark the background.
  template <typename T>
  void ChangeValue(T& Field, T Value, QStringView Name, QStringView Key, bool Background = true);
  void FormatChanged();
  void BindLayerList();
  void DrawTexture();
  void DrawPicture();
  /// Draws the background bitmap stretched into Rect; on screen from a kept stretched copy.
  void PaintBackground(TBitmap32& Dest, TRect Rect);
  void SetDeletedState(bool Value);
  /// Number of live pages before this one in the collection.
  int LivePosition() const;
  /// Moves this page (unrecorded) so that Target live pages come before it.
  void MoveToLivePosition(int Target);
  // The parts that work on the content layers.
  TCustomLayer* ActiveLayerAsCustom() const;
  void NotifyLayerChanged(TCustomLayer* Layer);
  void GetUsesFileLayers(QStringList& List);
  void RaiseLayerLoad();

  TGR32_History* FHistory;  // not owned
  QString FHistoryName;
  TGR32_PageCollection* FPages;  // not owned
  bool FDeleted = false;
  // Live position when the page was last hidden; it comes back there when shown again.
  int FHiddenAt = 0;
  QString FCaption;
  std::unique_ptr<TGR32_PageFormat> FPageFormat;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  TFloatPoint FScale{1, 1};
  TFloatPoint FShift{0, 0};
  TGR32_PageFillType FFillType = TGR32_PageFillType::pftSolid;
  TColor32 FFillSolidColor = 0xFFFFFFFFu;
  std::unique_ptr<TGR32_Gradient> FFillGradient;
  std::unique_ptr<TGR32_Bitmap> FFillTexture;
  int32_t FFillTextureScale = 15;
  std::unique_ptr<TGR32_Bitmap> FFillPicture;
  TGR32_PageFillPictureType FFillPictureType = TGR32_PageFillPictureType::pfptStretch;
  std::unique_ptr<TGR32_FrameBitmap> FFrame;
  bool FContureEnable = false;
  TRect FContureSize{2, 2, 2, 2};
  TColor32 FContureColor = 0xFFFFFFFFu;
  std::unique_ptr<TGR32_Bitmap> FBitmap;
  TGR32_CoreLayer* FActiveLayer = nullptr;  // not owned; one of FLayers
  std::unique_ptr<TGR32_LayerCollection> FLayers;
  bool FPaintToMode = false;
  TGR32_PagePaintToFlag FPaintToFlag;
  int32_t FRebuildCount = 1;
  TRect FCachedRect{};
  // The background as last stretched onto the screen, kept while neither it nor the size of
  // its rectangle changes (see PaintBackground).
  std::unique_ptr<TBitmap32> FScreenBitmap;
  uint64_t FScreenStamp = 0;
};

}  // namespace mozaro
