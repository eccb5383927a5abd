/*
 * Holds one document page: its caption, background fill (solid colour, gradient, texture or
 * picture), contour, frame and layer list. It records each property change in the shared history
 * and renders the background into a cached bitmap that is redrawn only when needed. Setters and
 * the OnRebuild hooks of the sub-objects wrap their work in Changing/Changed calls to the owning
 * page collection and raise FRebuildCount, so the next paint runs RebuildBitmap. Deleting a page
 * only flags it and remembers its live position; the collection removes it only when the history
 * makes the deletion final. PaintTo switches the page to an off-screen mapping, undoes every
 * project switch it made afterwards, and keeps the photo layers' screen pixels so the screen does
 * not read the photos again. Loading reads the page format before any other tag.
 */
#include "engine/TGR32_CorePage.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <QtGlobal>

#include "components/TGR32_FrameBitmap.h"
#include "components/TGR32_Gradient.h"
#include "engine/EngineValues.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_PicturePrefetch.h"
#include "engine/TGR32_ToolLayer.h"
#include "history/THistoryDisableScope.h"
#include "history/LivePosition.h"
#include "raster/Rounding.h"
#include "raster/TPositionedLayer.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

// Page numbers are counted over the whole program run and never reused.
int GPageNumber = 0;

// Tag names that LoadSonTags matches and SaveSonTags writes. Renaming one sends stored tags with
// the old name to LoadSonTagsUnknown.
constexpr QStringView CaptionTag = u"Caption";
constexpr QStringView PageFormatTag = u"PageFormat";
constexpr QStringView FillTypeTag = u"FillType";
constexpr QStringView FillSolidColorTag = u"FillSolidColor";
constexpr QStringView FillGradientTag = u"FillGradient";
constexpr QStringView FillTextureTag = u"FillTexture";
constexpr QStringView FillTextureScaleTag = u"FillTextureScale";
constexpr QStringView FillPictureTag = u"FillPicture";
constexpr QStringView FillPictureTypeTag = u"FillPictureType";
constexpr QStringView FrameTag = u"Frame";
constexpr QStringView ContureEnableTag = u"ContureEnable";
constexpr QStringView ContureSizeTag = u"ContureSize";
constexpr QStringView ContureColorTag = u"ContureColor";
constexpr QStringView LayersTag = u"Layers";
// Left, Top, Right and Bottom are sub-tags inside the ContureSize tag, one per side of the contour
// rectangle.
constexpr QStringView LeftTag = u"Left";
constexpr QStringView TopTag = u"Top";
constexpr QStringView RightTag = u"Right";
constexpr QStringView BottomTag = u"Bottom";
/// Layers read into one page at most; the rest of a larger tree is ignored.
constexpr int MaxLoadedLayers = 10000;

// Names pages to the history. Every RecordValue and THistoryChangeScope in this file passes it
// with the page as target, so undo and redo of those entries come back through HistoryApply.
const THistoryHandler* PageHandler() { return THistoryHandlerFor<TGR32_CorePage>::Instance(); }

/// Changing / Changed of a page as a scope.
class TPageChangeScope {
 public:
  // Changing runs in the constructor and Changed in the destructor, so an early return or an
  // exception still closes the bracket. Scopes nest, for example ChangeValue inside Copy inside
  // Assign.
  explicit TPageChangeScope(TGR32_CorePage& Page) : FPage(Page) { FPage.Changing(); }
  ~TPageChangeScope() { FPage.Changed(); }
  TPageChangeScope(const TPageChangeScope&) = delete;
  TPageChangeScope& operator=(const TPageChangeScope&) = delete;

 private:
  // A reference, so a scope must never outlive its page.
  TGR32_CorePage& FPage;
};

}  // namespace

// The default caption is this prefix followed by GPageNumber. The third page created in a run gets
// the prefix plus "3".
QString TGR32_CorePage::CaptionPrefix() { return QStringLiteral("Страница №"); }

// ---------------------------------------------------------------- construction

TGR32_CorePage::TGR32_CorePage(TGR32_PageCollection* Owner)
    : FHistory(Owner ? Owner->History() : nullptr), FPages(Owner) {
  // FHistoryName is combined with each value name by HistoryValueName, which keeps the entries of
  // different pages apart inside one history note.
  TGR32_History::GenName(FHistoryName);
  // The counter is raised before use, so the first page gets number 1.
  ++GPageNumber;
  FCaption = CaptionPrefix() + QString::number(GPageNumber);

  // The sub-objects share the page's history, so their own changes land in the same undo steps. A
  // format rebuild goes through FormatChanged, which also rescales the layers.
  FPageFormat = std::make_unique<TGR32_PageFormat>(FHistory);
  FPageFormat->OnRebuild = [this](TGR32_PageFormat&) { FormatChanged(); };
  FFillGradient = std::make_unique<TGR32_Gradient>(FHistory);
  FFillGradient->OnRebuild = [this](TGR32_Gradient&) {
    TPageChangeScope Scope(*this);
    Rebuild(KeyFillGradientRebuild);
  };
  // One handler serves both texture and picture. Either one changing marks the background dirty
  // under the same key.
  const auto BitmapRebuild = [this](TGR32_Bitmap&) {
    TPageChangeScope Scope(*this);
    Rebuild(KeyBitmapRebuild);
  };
  FFillTexture = std::make_unique<TGR32_Bitmap>(FHistory);
  FFillTexture->OnRebuild = BitmapRebuild;
  FFillPicture = std::make_unique<TGR32_Bitmap>(FHistory);
  FFillPicture->OnRebuild = BitmapRebuild;
  FFrame = std::make_unique<TGR32_FrameBitmap>(FHistory);
  {
    // The page's default frame size is part of construction, not a change.
    THistoryDisableScope NoHistory(FHistory);
    FFrame->SetSize(4);
  }
  // The hook is attached only after the default size is set, so SetSize(4) in the constructor
  // neither notifies the collection nor raises the rebuild counter.
  FFrame->OnRebuild = [this](TGR32_FrameBitmap&) {
    TPageChangeScope Scope(*this);
    Rebuild(KeyBitmapRebuild);
  };
  // Built without history: it is the rendered background cache, not document state.
  FBitmap = std::make_unique<TGR32_Bitmap>();
  FLayers = std::make_unique<TGR32_LayerCollection>(this);
  // The hooks are bound right after the list exists, so viewport queries and change notifications
  // from any layer go through this page.
  BindLayerList();

  // FWidth/FHeight record the size the layer locations were laid out at. RescaleLayers and Assign
  // compare against them to scale locations.
  const TPoint Size = GetSize();
  FWidth = Size.X;
  FHeight = Size.Y;
}

TGR32_CorePage::~TGR32_CorePage() {
  // Layers first: they may still ask their page (active layer, project) while they go.
  FActiveLayer = nullptr;
  FLayers.reset();
  // The history must not call HistoryApply on this object after it is freed.
  if (FHistory) FHistory->ForgetTarget(this);
}

TGR32_CoreProject* TGR32_CorePage::Project() const { return FPages ? FPages->Project() : nullptr; }

// Only the project's active page gets the project zoom and drives the transform tools.
bool TGR32_CorePage::IsActivePage() const {
  const TGR32_CoreProject* P = Project();
  return P && P->ActivePage() == this;
}

// Returns -1 when the page has no collection.
int TGR32_CorePage::Index() const { return FPages ? FPages->IndexOf(this) : -1; }

void TGR32_CorePage::SetSaved(bool Value) {
  if (TGR32_CoreProject* P = Project()) P->SetSaved(Value);
}

void TGR32_CorePage::BindLayerList() {
  // Page layers follow the project's zoom on screen; inside PaintTo only the page's own mapping.
  FLayers->OnGetViewportScale = [this]() {
    // Scales multiply and shifts add. Page scale (2,2) with project scale (0.5,0.5) gives (1,1);
    // page shift (10,20) with project shift (5,5) gives (15,25).
    TFloatPoint S = FScale;
    if (!FPaintToMode && IsActivePage()) {
      const TFloatPoint PS = Project()->Scale();
      S = TFloatPoint{S.X * PS.X, S.Y * PS.Y};
    }
    return S;
  };
  FLayers->OnGetViewportShift = [this]() {
    TFloatPoint S = FShift;
    if (!FPaintToMode && IsActivePage()) {
      const TFloatPoint PS = Project()->Shift();
      S = TFloatPoint{S.X + PS.X, S.Y + PS.Y};
    }
    return S;
  };
  // A layer change is reported as a change of the page, so the collection sees it.
  FLayers->OnChanging = [this](TLayerCollection&) { Changing(); };
  FLayers->OnChange = [this](TLayerCollection&) { Changed(); };
  FLayers->OnListNotify = [this](TCustomLayer* Layer, TLayerListNotification Action, int32_t) {
    // The active layer never points at a layer the list has freed.
    if (Action == TLayerListNotification::lnCleared ||
        (Action == TLayerListNotification::lnLayerDeleted && Layer && Layer == ActiveLayerAsCustom()))
      FActiveLayer = nullptr;
  };
}

// ---------------------------------------------------------------- notification

void TGR32_CorePage::Changing() {
  // Without a collection nobody is notified; the same holds for Changed and Rebuild.
  if (FPages) FPages->Changing(this);
}

void TGR32_CorePage::Changed() {
  if (FPages) FPages->Changed(this);
}

// Tells the collection what changed through Key. It also raises FRebuildCount so RebuildBitmap
// redraws the background at the next paint.
void TGR32_CorePage::Rebuild(QStringView Key) {
  if (FPages) FPages->Rebuild(Key);
  ++FRebuildCount;
}

void TGR32_CorePage::FormatChanged() {
  TPageChangeScope Scope(*this);
  // The project adjusts page sizes before RescaleLayers runs, so GetSize inside RescaleLayers
  // reads the size after that adjustment.
  if (TGR32_CoreProject* P = Project()) P->AdjustPageSize(-1);
  RescaleLayers();
  ++FRebuildCount;
}

// ---------------------------------------------------------------- setters

template <typename T>
void TGR32_CorePage::ChangeValue(T& Field, T Value, QStringView Name, QStringView Key, bool Background) {
  // The old value is read before Field is overwritten, so the history gets the new/old pair. The
  // caption passes an empty Key and Background false, so renaming neither rebuilds the collection
  // nor redraws the background.
  TPageChangeScope Scope(*this);
  if (FHistory)
    FHistory->RecordValue(this, PageHandler(), HistoryValueName(FHistoryName, Name), ToHistoryValue(Value),
                          ToHistoryValue(Field));
  Field = Value;
  if (!Key.isEmpty() && FPages) FPages->Rebuild(Key);
  if (Background) ++FRebuildCount;
}

// Each Set* compares before calling its Change*, so setting an unchanged value leaves no history
// entry. Each Change* records unconditionally.
void TGR32_CorePage::SetCaption(const QString& Value) {
  if (Value != FCaption) ChangeCaption(Value);
}
void TGR32_CorePage::ChangeCaption(const QString& Value) { ChangeValue(FCaption, Value, CaptionValue, {}, false); }

void TGR32_CorePage::SetIndex(int Value) {
  if (!FPages) return;
  // Clamps into range. With 5 pages, 9 becomes 4; with no pages, max(-1, 0) gives 0.
  Value = std::clamp(Value, 0, std::max(FPages->Count() - 1, 0));
  if (Value != Index()) ChangeIndex(Value);
}

void TGR32_CorePage::ChangeIndex(int Value) {
  TPageChangeScope Scope(*this);
  // Recorded as live positions: freeing a deleted page shifts the indices after it, not these.
  const auto Live = [this](int I) { return !FPages->Items(I)->Deleted(); };
  const int Count = FPages->Count();
  // NewLive is computed before RecordValue, because storing the entry can free pages and shift
  // plain indices.
  const int NewLive = mozaro::LivePositionAfterMove(Count, Index(), Value, Live);
  if (FHistory)
    FHistory->RecordValue(this, PageHandler(), HistoryValueName(FHistoryName, IndexValue), ToHistoryValue(NewLive),
                          ToHistoryValue(LivePosition()));
  // Storing the entry may have freed pages that could no longer be redone: then the index asked
  // for is stale and the live position decides.
  if (FPages->Count() == Count)
    FPages->Move(Index(), Value);
  else
    FPages->Move(Index(), IndexForLivePosition(FPages->Count(), Index(), NewLive, Live));
  // Notifies even when the move found no change of place.
  FPages->Rebuild(KeyIndex);
}

// Position among the pages that are not deleted. Returns 0 without a collection.
int TGR32_CorePage::LivePosition() const {
  if (!FPages) return 0;
  return mozaro::LivePosition(FPages->Count(), Index(), [this](int I) { return !FPages->Items(I)->Deleted(); });
}

void TGR32_CorePage::MoveToLivePosition(int Target) {
  if (!FPages) return;
  const int Cur = Index();
  // Turns the target live position into an index using the current deleted flags. When the page is
  // already there, nothing is moved or notified.
  const int To = IndexForLivePosition(FPages->Count(), Cur, Target, [this](int I) { return !FPages->Items(I)->Deleted(); });
  if (To == Cur) return;
  TPageChangeScope Scope(*this);
  FPages->Move(Cur, To);
  FPages->Rebuild(KeyIndex);
}

void TGR32_CorePage::SetFillType(TGR32_PageFillType Value) {
  if (Value != FFillType) ChangeFillType(Value);
}
void TGR32_CorePage::ChangeFillType(TGR32_PageFillType Value) {
  ChangeValue(FFillType, Value, FillTypeValue, KeyFillType);
}

void TGR32_CorePage::SetFillSolidColor(TColor32 Value) {
  if (Value != FFillSolidColor) ChangeFillSolidColor(Value);
}
void TGR32_CorePage::ChangeFillSolidColor(TColor32 Value) {
  ChangeValue(FFillSolidColor, Value, FillSolidColorValue, KeyFillSolidColor);
}

void TGR32_CorePage::SetFillTextureScale(int32_t Value) {
  if (Value != FFillTextureScale) ChangeFillTextureScale(Value);
}
void TGR32_CorePage::ChangeFillTextureScale(int32_t Value) {
  ChangeValue(FFillTextureScale, Value, FillTextureScaleValue, KeyFillTextureScale);
}

void TGR32_CorePage::SetFillPictureType(TGR32_PageFillPictureType Value) {
  if (Value != FFillPictureType) ChangeFillPictureType(Value);
}
void TGR32_CorePage::ChangeFillPictureType(TGR32_PageFillPictureType Value) {
  ChangeValue(FFillPictureType, Value, FillPictureTypeValue, KeyFillPictureType);
}

void TGR32_CorePage::SetContureEnable(bool Value) {
  if (Value != FContureEnable) ChangeContureEnable(Value);
}
void TGR32_CorePage::ChangeContureEnable(bool Value) {
  ChangeValue(FContureEnable, Value, ContureEnableValue, KeyContureEnable);
}

void TGR32_CorePage::SetContureSize(TRect Value) {
  if (Value != FContureSize) ChangeContureSize(Value);
}
void TGR32_CorePage::ChangeContureSize(TRect Value) {
  // The four sides go in as four values inside one change scope, so one undo restores all of them.
  // When the scope is not active nothing is recorded, but the value is still stored and the
  // background rebuilt.
  TPageChangeScope Scope(*this);
  std::optional<THistoryChangeScope> Change;
  if (FHistory) Change.emplace(*FHistory, this, PageHandler());
  if (Change && Change->Active()) {
    const auto Record = [&](QStringView Name, int32_t New, int32_t Old) {
      FHistory->RecordValue(this, PageHandler(), HistoryValueName(FHistoryName, Name), ToHistoryValue(New),
                            ToHistoryValue(Old));
    };
    Record(ContureSizeLeftValue, Value.Left, FContureSize.Left);
    Record(ContureSizeTopValue, Value.Top, FContureSize.Top);
    Record(ContureSizeRightValue, Value.Right, FContureSize.Right);
    Record(ContureSizeBottomValue, Value.Bottom, FContureSize.Bottom);
    Change->Commit();
  }
  FContureSize = Value;
  // Rebuild both notifies the collection and raises the background counter.
  Rebuild(KeyContureSize);
}

void TGR32_CorePage::SetContureColor(TColor32 Value) {
  if (Value != FContureColor) ChangeContureColor(Value);
}
void TGR32_CorePage::ChangeContureColor(TColor32 Value) {
  ChangeValue(FContureColor, Value, ContureColorValue, KeyContureColor);
}

// ---------------------------------------------------------------- deletion and copies

void TGR32_CorePage::RecordCreate() {
  // A marker entry with zero values; HistoryApply checks only whether it is present. Undo hides
  // the page, redo shows it, and hnmAbout removes it.
  if (FHistory)
    FHistory->RecordValue(this, PageHandler(), HistoryValueName(FHistoryName, CreateValue), int64_t(0), int64_t(0));
}

void TGR32_CorePage::Delete() {
  // A second Delete does nothing. The page stays in the collection, only flagged and hidden.
  if (FDeleted) return;
  TPageChangeScope Scope(*this);
  if (FHistory)
    FHistory->RecordValue(this, PageHandler(), HistoryValueName(FHistoryName, DeleteValue), int64_t(0), int64_t(0));
  SetDeletedState(true);
}

void TGR32_CorePage::SetDeletedState(bool Value) {
  // A page is shown again in the same surroundings it was hidden in (every change between was
  // undone or redone), so its live position then puts it back where it was.
  if (Value && !FDeleted) FHiddenAt = LivePosition();
  // Shown is true only on the change from deleted to not deleted. A page hidden at live position 2
  // is moved back to live position 2.
  const bool Shown = !Value && FDeleted;
  FDeleted = Value;
  if (Shown) MoveToLivePosition(FHiddenAt);
  // The collection is notified even when the flag did not change.
  if (FPages) FPages->Rebuild(KeyDelete);
}

void TGR32_CorePage::Copy(const TGR32_CorePage& Source) {
  // Copies fill settings and the format, not caption, layers, contour or frame. Everything runs
  // inside one change scope, so the copy is a single undo step.
  if (&Source == this) return;
  TPageChangeScope Scope(*this);
  std::optional<THistoryChangeScope> Change;
  if (FHistory) Change.emplace(*FHistory, this, PageHandler());
  SetFillType(Source.FFillType);
  SetFillSolidColor(Source.FFillSolidColor);
  SetFillTextureScale(Source.FFillTextureScale);
  SetFillPictureType(Source.FFillPictureType);
  FPageFormat->Assign(*Source.FPageFormat);
  FFillGradient->Assign(*Source.FFillGradient);
  FFillTexture->Assign(*Source.FFillTexture);
  FFillPicture->Assign(*Source.FFillPicture);
  if (Change) Change->Commit();
}

void TGR32_CorePage::Assign(const TGR32_CorePage& Source) {
  // Caption, then Copy, then layers, all inside one change scope. A self-assignment returns before
  // any notification.
  if (&Source == this) return;
  TPageChangeScope Scope(*this);
  std::optional<THistoryChangeScope> Change;
  if (FHistory) Change.emplace(*FHistory, this, PageHandler());
  SetCaption(Source.FCaption);
  Copy(Source);
  FLayers->Assign(*Source.FLayers);
  // Locations are page pixels of the source's layout; a copy onto a page laid out at another
  // pixel size (another screen, another mode) keeps the composition, not the pixel numbers.
  if (Source.FWidth > 0 && Source.FHeight > 0 && (Source.FWidth != FWidth || Source.FHeight != FHeight)) {
    // Source 800x600 onto a 1600x1200 page gives KX = KY = 2. A layer at (100,50,200,150) moves to
    // (200,100,400,300).
    const float KX = float(FWidth) / float(Source.FWidth), KY = float(FHeight) / float(Source.FHeight);
    for (TCustomLayer* Layer : *FLayers)
      if (auto* Positioned = dynamic_cast<TPositionedLayer*>(Layer)) {
        const TFloatRect L = Positioned->Location();
        Positioned->SetLocation(TFloatRect{L.Left * KX, L.Top * KY, L.Right * KX, L.Bottom * KY});
      }
  }
  if (Change) Change->Commit();
}

// ---------------------------------------------------------------- sizes

TPoint TGR32_CorePage::GetSize() const {
  const TGR32_CoreProject* P = Project();
  // In designed mode the size comes from the project's design quality and screen size; otherwise
  // from the format's original size.
  if (P && P->Designed()) return FPageFormat->DisignSize(P->DesignQuality(), P->ScreenSize());
  return FPageFormat->OriginalSize();
}

void TGR32_CorePage::RescaleLayers() {
  // Moving the layers here follows from the size change and is not recorded as a separate history
  // entry.
  THistoryDisableScope NoHistory(FHistory);
  const TPoint Size = GetSize();
  // With no stored size yet (0) the size is only stored. From 1000x800 to 500x400, KX = KY = 0.5
  // halves every location.
  if (FWidth > 0 && FHeight > 0 && (Size.X != FWidth || Size.Y != FHeight)) {
    const float KX = float(Size.X) / float(FWidth);
    const float KY = float(Size.Y) / float(FHeight);
    for (TCustomLayer* Layer : *FLayers) {
      auto* Positioned = dynamic_cast<TPositionedLayer*>(Layer);
      if (!Positioned) continue;
      const TFloatRect L = Positioned->Location();
      Positioned->SetLocation(TFloatRect{L.Left * KX, L.Top * KY, L.Right * KX, L.Bottom * KY});
      // Keeps the transform frame in step when the moved layer is the one being transformed.
      NotifyLayerChanged(Layer);
    }
  }
  // The new size is stored even when nothing was rescaled, for the next comparison.
  FWidth = Size.X;
  FHeight = Size.Y;
}

// ---------------------------------------------------------------- background

void TGR32_CorePage::RebuildBitmap() {
  // A counter of 0 means nothing changed since the last rebuild, and the cached bitmap is reused.
  if (FRebuildCount <= 0) return;
  const TPoint Size = GetSize();
  FBitmap->SetSize(Size.X, Size.Y);
  // The solid colour is the base under every fill type; gradient, texture and picture paint over
  // it.
  FBitmap->Clear(FFillSolidColor);
  if (const TGR32_CoreProject* P = Project()) P->ApplyResampler(*FBitmap);
  // Everything below may fail on a file; the counter drops first so that a failing fill is not
  // retried at every paint.
  FRebuildCount = 0;
  // A page of zero size stops here, after the counter was reset.
  if (FBitmap->Empty()) return;
  switch (FFillType) {
    case TGR32_PageFillType::pftGradient:
      FFillGradient->Draw(*FBitmap, FBitmap->BoundsRect());
      break;
    case TGR32_PageFillType::pftTexture:
      DrawTexture();
      break;
    case TGR32_PageFillType::pftPicture:
      DrawPicture();
      break;
    default:
      break;
  }
  // Contour and frame are drawn after the fill, so they lie on top of it.
  if (FContureEnable) FBitmap->DrawConture(FContureColor, FContureSize);
  if (FFrame->Enable()) {
    FFrame->ApplyResampler(*FBitmap);
    FFrame->Reload(Size, Size);
    FFrame->Draw(*FBitmap);
    // The frame is loaded at page size only for this draw and released right after, so it holds no
    // pixels between rebuilds.
    FFrame->FreeResource();
  }
}

void TGR32_CorePage::DrawTexture() {
  TGR32_Bitmap& Texture = *FFillTexture;
  // A texture without a name draws nothing. The loaded image is released by TRelease on every exit
  // below.
  if (Texture.Name().isEmpty()) return;
  const TPoint PageSize{FBitmap->Width(), FBitmap->Height()};
  Texture.ApplyResampler(*FBitmap);
  Texture.LoadImageEn(Texture.Name(), PageSize);
  struct TRelease {
    TGR32_Bitmap& B;
    ~TRelease() { B.Delete(); }
  } Release{Texture};
  if (Texture.Empty()) return;
  int32_t TileW = Texture.Width(), TileH = Texture.Height();
  // A scale of 0 keeps the texture's own size; otherwise the tile width is that percent of the
  // page width and the height keeps the aspect. Page 1000 wide, scale 30, texture 200x100: TileW =
  // 300, TileH = 150.
  if (FFillTextureScale != 0) {
    TileW = Round(double(PageSize.X) / 100.0 * FFillTextureScale);
    TileH = Round(double(TileW) * Texture.Height() / Texture.Width());
  }
  if (TileW <= 0 || TileH <= 0) return;
  // A tile smaller than a pixel fraction of the page would mean millions of draws; 1 pixel is the floor.
  int32_t Cols = PageSize.X / TileW, Rows = PageSize.Y / TileH;
  // A page narrower or shorter than one tile still gets one tile in that direction.
  if (Cols == 0) Cols = 1;
  if (Rows == 0) Rows = 1;
  TGR32_Bitmap Tile;
  Tile.ApplyResampler(*FBitmap);
  Tile.SetSize(TileW, TileH);
  Tile.Clear(0);
  const TDrawMode Mode = Texture.DrawMode();
  // Copied opaque so the tile holds the texture pixels unchanged; the texture's own mode is
  // restored right after.
  Texture.SetDrawMode(TDrawMode::dmOpaque);
  Texture.DrawTo(Tile, Tile.BoundsRect());
  Texture.SetDrawMode(Mode);
  // The loops include Cols and Rows, drawing one more row and column to cover the remainder. With
  // TileW 300 on a 1000 page, Cols = 3 and tiles start at 0, 300, 600 and 900.
  for (int32_t Row = 0; Row <= Rows; ++Row)
    for (int32_t Col = 0; Col <= Cols; ++Col) Tile.DrawTo(*FBitmap, Col * TileW, Row * TileH);
}

void TGR32_CorePage::DrawPicture() {
  TGR32_Bitmap& Picture = *FFillPicture;
  // A picture without a name draws nothing. A zero-size load returns after TRelease is armed, so
  // the image is still released.
  if (Picture.Name().isEmpty()) return;
  const TPoint PageSize{FBitmap->Width(), FBitmap->Height()};
  Picture.ApplyResampler(*FBitmap);
  Picture.LoadImageEn(Picture.Name(), PageSize);
  struct TRelease {
    TGR32_Bitmap& B;
    ~TRelease() { B.Delete(); }
  } Release{Picture};
  if (Picture.Width() <= 0 || Picture.Height() <= 0) return;
  TRect Dest;
  switch (FFillPictureType) {
    case TGR32_PageFillPictureType::pfptStretch:
      Dest = FBitmap->BoundsRect();
      break;
    case TGR32_PageFillPictureType::pfptCenter:
    case TGR32_PageFillPictureType::pfptFit: {
      // Center and fit differ only in the mode passed to FitSize. The result is centred: page
      // 1000x800 with S = 600x400 gives Dest (200,200,800,600).
      const int32_t Mode = FFillPictureType == TGR32_PageFillPictureType::pfptCenter ? 0 : 1;
      const TPoint S = FitSize(PageSize.X, Mode, Picture.Height(), Picture.Width(), PageSize.Y);
      const int32_t X = (PageSize.X - S.X) / 2, Y = (PageSize.Y - S.Y) / 2;
      Dest = TRect{X, Y, X + S.X, Y + S.Y};
      break;
    }
    default:
      // An unhandled fill picture type draws nothing.
      return;
  }
  Picture.DrawTo(*FBitmap, Dest);
}

// ---------------------------------------------------------------- painting

void TGR32_CorePage::PaintContent(TBitmap32& Dest, TRect Rect) {
  // A failing background is logged and skipped; the layers are still painted.
  try {
    RebuildBitmap();
  } catch (const std::exception& E) {
    qWarning("Page background not rendered: %s", E.what());
  }
  TGR32_CoreProject* P = Project();
  Dest.SetClipRect(Rect);
  // pptfNoPage leaves the background out; an empty cache bitmap is never drawn.
  if (!FPaintToFlag.Contains(TGR32_PagePaintToFlagItem::pptfNoPage) && !FBitmap->Empty()) PaintBackground(Dest, Rect);
  // Painting to a target, the photos are read on the other cores while the layers paint in
  // order; from here on, when the background (whose rebuild sets the resampler the layers use)
  // has released its pixels.
  std::optional<TGR32_PicturePrefetch> Prefetch;
  if (FPaintToMode) {
    // In PaintTo mode the background pixels are freed after drawing. Rebuild raises the counter so
    // the next screen paint draws it again.
    FBitmap->Delete();
    Rebuild(KeyFreeResource);
    if (!FPaintToFlag.Contains(TGR32_PagePaintToFlagItem::pptfNoLayers)) Prefetch.emplace(*FLayers);
  }
  // The progress callback runs once before the layers and once per layer, invisible ones included.
  if (P && P->RenderedProgress) P->RenderedProgress(*P);
  if (FPaintToFlag.Contains(TGR32_PagePaintToFlagItem::pptfNoLayers)) return;
  for (TCustomLayer* Layer : *FLayers) {
    if (P && P->RenderedProgress) P->RenderedProgress(*P);
    if (Layer->Visible()) Layer->PaintLayer(Dest);
  }
}

void TGR32_CorePage::PaintBackground(TBitmap32& Dest, TRect Rect) {
  const TRect D = NormalizedRect(Rect);
  // Stretched is false when the target matches the bitmap size; such a draw is never kept.
  const bool Stretched = D.Width() != FBitmap->Width() || D.Height() != FBitmap->Height();
  // Every screen render stretches the same background into the same rectangle while the user
  // works on layers, so the stretched pixels are kept. Only on screen, only unmirrored and only
  // wholly inside the target (so never larger than the view): then stretching the whole
  // rectangle once gives exactly the pixels that stretching its visible part would.
  const TRect Bounds = Dest.BoundsRect();
  const bool Keep = !FPaintToMode && Stretched && Rect.Left < Rect.Right && Rect.Top < Rect.Bottom &&
                    D.Left >= Bounds.Left && D.Top >= Bounds.Top && D.Right <= Bounds.Right &&
                    D.Bottom <= Bounds.Bottom;
  if (!Keep) {
    // The cache is dropped whenever this paint is not kept, so old stretched pixels never stay
    // around.
    FScreenBitmap.reset();
    FBitmap->DrawTo(Dest, Rect);
    return;
  }
  if (!FScreenBitmap) FScreenBitmap = std::make_unique<TBitmap32>();
  TBitmap32& Kept = *FScreenBitmap;
  // The background is stretched again when the target size changed or the background's change
  // stamp moved since the last stretch.
  if (Kept.Width() != D.Width() || Kept.Height() != D.Height() || FScreenStamp != FBitmap->ChangeStamp()) {
    Kept.SetSize(D.Width(), D.Height());
    // Copied, not blended: the kept pixels are the stretched background itself.
    const TDrawMode Mode = FBitmap->DrawMode();
    FBitmap->SetDrawMode(TDrawMode::dmOpaque);
    FBitmap->DrawTo(Kept, Kept.BoundsRect());
    FBitmap->SetDrawMode(Mode);
    FScreenStamp = FBitmap->ChangeStamp();
  }
  // The kept copy takes the background's blending settings, so drawing it gives what drawing
  // FBitmap stretched would.
  Kept.SetDrawMode(FBitmap->DrawMode());
  Kept.SetCombineMode(FBitmap->CombineMode());
  Kept.SetMasterAlpha(FBitmap->MasterAlpha());
  Kept.DrawTo(Dest, D.Left, D.Top);
}

namespace {

/// The screen pixels of a photo layer, kept across a PaintTo of the page shown on screen.
struct TKeptScreenLayer {
  const TGR32_PictureLayer* Layer = nullptr;  // identity only; looked up in the list again
  TBitmap32 Bitmap;
  TBitmap32 Image;
};

}  // namespace

void TGR32_CorePage::PaintTo(TBitmap32& Dest, TRect DestRect, TGR32_PagePaintToFlag Flag) {
  THistoryDisableScope NoHistory(FHistory);
  TGR32_CoreProject* P = Project();
  // Painting to the target renders every layer at its resolution and releases the pixels. The
  // photo layers of the page on screen would then read every photo again for the next screen
  // render, as much reading as the paint itself; their up-to-date screen pixels (bitmap and
  // working image, all a photo layer keeps between renders) are kept and put back instead.
  std::vector<std::unique_ptr<TKeptScreenLayer>> Kept;
  // Only photo layers of the active page whose screen pixels are current qualify: visible, no
  // rebuild pending, bitmap not empty.
  if (P && IsActivePage()) {
    for (TCustomLayer* Layer : *FLayers) {
      const auto* Photo = dynamic_cast<const TGR32_PictureLayer*>(Layer);
      if (!Photo || !Photo->Visible() || Photo->RebuildCount() > 0 || Photo->Bitmap().Empty()) continue;
      auto K = std::make_unique<TKeptScreenLayer>();
      K->Layer = Photo;
      K->Bitmap.Assign(Photo->Bitmap());
      K->Image.Assign(Photo->Image());
      Kept.push_back(std::move(K));
    }
  }
  bool SwitchedRender = false, SwitchedDesign = false, InstalledHook = false;
  if (P) {
    P->BeginUpdate();
    // A progress hook that lets the host process events is installed only when none is set, and
    // removed afterwards only if installed here.
    if (!P->RenderedProgress) {
      P->RenderedProgress = [](TGR32_CoreProject& Sender) {
        if (Sender.Host()) Sender.Host()->ProcessEvents();
      };
      InstalledHook = true;
    }
    // Each project switch is turned off only when it was on, and Restore turns back on only what
    // this call turned off.
    if (P->RenderedEnable()) {
      P->SetRenderedEnable(false);
      SwitchedRender = true;
    }
    // Design mode is left only when pptDesigned is absent, so GetSize then returns the format's
    // original size.
    if (!Flag.Contains(TGR32_PagePaintToFlagItem::pptDesigned) && P->Designed()) {
      P->SetDesigned(false);
      SwitchedDesign = true;
    }
  }
  // Every switch goes back whatever happens while painting.
  const TGR32_PagePaintToFlag SavedFlag = FPaintToFlag;
  const TRect SavedRect = FCachedRect;
  const TFloatPoint SavedScale = FScale, SavedShift = FShift;
  // Saved tells Restore whether the page fields were replaced. If an exception comes before that,
  // Restore only undoes the project switches and calls Changed.
  bool Saved = false;
  struct TRestore {
    std::function<void()> F;
    ~TRestore() { F(); }
  } Restore{[&]() {
    if (Saved) {
      FPaintToFlag = SavedFlag;
      FCachedRect = SavedRect;
      FScale = SavedScale;
      FShift = SavedShift;
      FPaintToMode = false;
    }
    Changed();
    if (P) {
      if (SwitchedDesign) P->SetDesigned(true);
      if (SwitchedRender) P->SetRenderedEnable(true);
      P->EndUpdate(false);
      if (InstalledHook) P->RenderedProgress = nullptr;
    }
  }};

  Changing();
  Rebuild(KeyPaintToBegin);
  RebuildLayers(true);
  Saved = true;
  FPaintToMode = true;
  FPaintToFlag = Flag;
  FCachedRect = DestRect;
  FShift = TFloatPoint{float(DestRect.Left), float(DestRect.Top)};
  // Maps page pixels to the target. DestRect (0,0,200,150) on an 800x600 page gives scale
  // (0.25,0.25) and shift (0,0); a zero page size falls back to scale 1.
  FScale = TFloatPoint{FWidth > 0 ? float(DestRect.Right - DestRect.Left) / float(FWidth) : 1.0f,
                       FHeight > 0 ? float(DestRect.Bottom - DestRect.Top) / float(FHeight) : 1.0f};
  PaintContent(Dest, DestRect);
  // The fields are restored right here, and Saved is cleared so Restore does not set them again.
  FPaintToFlag = SavedFlag;
  FCachedRect = SavedRect;
  FScale = SavedScale;
  FShift = SavedShift;
  FPaintToMode = false;
  Saved = false;
  if (Kept.empty()) {
    // With no kept layers, every layer is rebuilt for the screen.
    RebuildLayers(true);
  } else {
    // RebuildLayers(true), except for the kept layers that the paint rendered and nothing
    // changed since: they get their screen pixels back and only their handles recomputed.
    TPageChangeScope Scope(*this);
    for (TCustomLayer* Layer : *FLayers) {
      auto* Content = dynamic_cast<TGR32_CoreLayer*>(Layer);
      if (!Content) continue;
      if (FPages) FPages->Rebuild(KeyRebuildLayers);
      auto It = std::find_if(Kept.begin(), Kept.end(), [&](const auto& K) { return K->Layer == Layer; });
      auto* Photo = dynamic_cast<TGR32_PictureLayer*>(Content);
      // Layers that were not kept, or that changed since the snapshot, are rebuilt as usual.
      if (It == Kept.end() || !Photo || Content->RebuildCount() > 0) {
        Content->Rebuild();
        continue;
      }
      Photo->Bitmap().Assign((*It)->Bitmap);
      Photo->Image().Assign((*It)->Image);
      Content->UpdateHandles();
    }
  }
  Rebuild(KeyPaintToEnd);
}

void TGR32_CorePage::GetThumbnail(TBitmap32& Image, TPoint Size, TGR32_PagePaintToFlag Flag) {
  TGR32_CoreProject* P = Project();
  TPoint PageSize;
  if (P && !Flag.Contains(TGR32_PagePaintToFlagItem::pptDesigned) && P->Designed()) {
    P->SetDesigned(false);
    PageSize = GetSize();
    P->SetDesigned(true);
  } else {
    PageSize = GetSize();
  }
  // A size below 1 or larger than the page falls back to the page size, so a thumbnail is never
  // larger than the page.
  if (Size.X < 1 || Size.X > PageSize.X) Size.X = PageSize.X;
  if (Size.Y < 1 || Size.Y > PageSize.Y) Size.Y = PageSize.Y;
  const TPoint Fit = LimitPageSize(FitSize(Size.X, 0, PageSize.Y, PageSize.X, Size.Y));
  Image.SetSize(Fit.X, Fit.Y);
  Image.Clear(0);
  if (Image.Empty()) return;
  // The caller's flags are combined with the page's current paint flags.
  PaintTo(Image, Image.BoundsRect(), Flag | FPaintToFlag);
}

// ---------------------------------------------------------------- files and tags

void TGR32_CorePage::GetUsesFile(QStringList& List) {
  // Collects the files the page refers to: fill bitmaps, frame, then layers not flagged deleted.
  FFillTexture->GetUsesFile(List);
  FFillPicture->GetUsesFile(List);
  FFrame->GetUsesFile(List);
  GetUsesFileLayers(List);
}

void TGR32_CorePage::LoadSonTags(const TSonTag& Parent) {
  // Lets pending host events run before a page loads.
  if (TGR32_CoreProject* P = Project())
    if (P->Host()) P->Host()->ProcessEvents();
  // Layer locations are stored relative to the page size, so the format goes first wherever
  // it stands; of several "PageFormat" tags the last one counts.
  if (const TSonTag* Format = Parent.FindLastTag(PageFormatTag)) FPageFormat->LoadSonTags(*Format);
  for (const TSonTag& Tag : Parent) {
    const QString& Name = Tag.Name();
    // Already read above, so it is skipped in the main pass.
    if (Name == PageFormatTag)
      continue;
    else if (Name == CaptionTag)
      SetCaption(Tag.Value());
    else if (Name == FillTypeTag)
      SetFillType(static_cast<TGR32_PageFillType>(Tag.ValueInt()));
    else if (Name == FillSolidColorTag)
      SetFillSolidColor(Tag.ValueColor());
    else if (Name == FillGradientTag)
      FFillGradient->LoadSonTags(Tag);
    else if (Name == FillTextureTag)
      FFillTexture->LoadSonTags(Tag);
    else if (Name == FillTextureScaleTag)
      SetFillTextureScale(Tag.ValueInt());
    else if (Name == FillPictureTag)
      FFillPicture->LoadSonTags(Tag);
    else if (Name == FillPictureTypeTag)
      SetFillPictureType(static_cast<TGR32_PageFillPictureType>(Tag.ValueInt()));
    else if (Name == FrameTag)
      FFrame->LoadSonTags(Tag);
    else if (Name == ContureEnableTag)
      SetContureEnable(Tag.ValueBool());
    else if (Name == ContureSizeTag) {
      // Each side comes from its own sub-tag, and all four are set in one call, so the contour is
      // recorded as one change.
      TRect S{0, 0, 0, 0};
      Tag.ReadInt(LeftTag, S.Left);
      Tag.ReadInt(TopTag, S.Top);
      Tag.ReadInt(RightTag, S.Right);
      Tag.ReadInt(BottomTag, S.Bottom);
      SetContureSize(S);
    } else if (Name == ContureColorTag)
      SetContureColor(Tag.ValueColor());
    else if (Name == LayersTag)
      LoadSonTagsLayers(Tag);
    else
      LoadSonTagsUnknown(Tag);
  }
  // Announces each loaded content layer to the collection.
  RaiseLayerLoad();
}

void TGR32_CorePage::SaveSonTags(TSonTag& Parent) {
  // The format is written right after the caption; the loader does not rely on that order because
  // it finds the format by name.
  Parent.Add(CaptionTag.toString(), FCaption);
  FPageFormat->SaveSonTags(Parent.CreateTag(PageFormatTag.toString()));
  Parent.AddOrdinal(FillTypeTag.toString(), FFillType);
  Parent.AddColor(FillSolidColorTag.toString(), FFillSolidColor);
  FFillGradient->SaveSonTags(Parent.CreateTag(FillGradientTag.toString()));
  FFillTexture->SaveSonTags(Parent.CreateTag(FillTextureTag.toString()));
  Parent.AddInt(FillTextureScaleTag.toString(), FFillTextureScale);
  FFillPicture->SaveSonTags(Parent.CreateTag(FillPictureTag.toString()));
  Parent.AddOrdinal(FillPictureTypeTag.toString(), FFillPictureType);
  FFrame->SaveSonTags(Parent.CreateTag(FrameTag.toString()));
  Parent.AddBool(ContureEnableTag.toString(), FContureEnable);
  TSonTag& Size = Parent.CreateTag(ContureSizeTag.toString());
  Size.AddInt(LeftTag.toString(), FContureSize.Left);
  Size.AddInt(TopTag.toString(), FContureSize.Top);
  Size.AddInt(RightTag.toString(), FContureSize.Right);
  Size.AddInt(BottomTag.toString(), FContureSize.Bottom);
  Parent.AddColor(ContureColorTag.toString(), FContureColor);
  SaveSonTagsLayers(Parent.CreateTag(LayersTag.toString()));
  SaveSonTagsUnknown(Parent);
}

// The page keeps no unknown tags: LoadSonTagsUnknown drops them and SaveSonTagsUnknown writes
// nothing.
void TGR32_CorePage::LoadSonTagsUnknown(const TSonTag&) {}
void TGR32_CorePage::SaveSonTagsUnknown(TSonTag&) {}

// ---------------------------------------------------------------- history

void TGR32_CorePage::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  using enum TGR32_HistoryNoteMode;
  const auto Name = [this](QStringView V) { return HistoryValueName(FHistoryName, V); };
  // Create and delete markers decide whether the page is shown. Undoing a creation hides it,
  // undoing a deletion shows it, and redo does the reverse.
  const bool Created = Note.HasValue(Name(CreateValue));
  const bool Deleted = Note.HasValue(Name(DeleteValue));
  switch (Mode) {
    case hnmUndo:
      if (Created) SetDeletedState(true);
      if (Deleted) SetDeletedState(false);
      break;
    case hnmRedo:
      if (Created) SetDeletedState(false);
      if (Deleted) SetDeletedState(true);
      break;
    case hnmApply:
    case hnmAbout:
      // A deletion that became permanent, or a creation that can no longer be redone: the page
      // goes for good. The collection frees it; nothing of this object may be touched after.
      if ((Mode == hnmApply && Deleted) || (Mode == hnmAbout && Created)) {
        if (FHistory) FHistory->ForgetTarget(this);
        if (FPages) {
          FPages->Remove(this);
          return;
        }
      }
      // Other apply and about notes change nothing on the page.
      return;
    default:
      return;
  }
  THistoryValue V;
  // The recorded index is a live position and is applied only to a page that is shown.
  if (Note.GetValue(Name(IndexValue), V) && !FDeleted) MoveToLivePosition(FromHistoryValue<int>(V));
  // Fields are written directly, without new history entries; the single Rebuild at the end
  // redraws the background.
  if (Note.GetValue(Name(CaptionValue), V)) FCaption = FromHistoryValue<QString>(V);
  if (Note.GetValue(Name(FillTypeValue), V)) FFillType = FromHistoryValue<TGR32_PageFillType>(V);
  if (Note.GetValue(Name(FillSolidColorValue), V)) FFillSolidColor = FromHistoryValue<TColor32>(V);
  if (Note.GetValue(Name(FillTextureScaleValue), V)) FFillTextureScale = FromHistoryValue<int32_t>(V);
  if (Note.GetValue(Name(FillPictureTypeValue), V)) FFillPictureType = FromHistoryValue<TGR32_PageFillPictureType>(V);
  if (Note.GetValue(Name(ContureSizeLeftValue), V)) FContureSize.Left = FromHistoryValue<int32_t>(V);
  if (Note.GetValue(Name(ContureSizeTopValue), V)) FContureSize.Top = FromHistoryValue<int32_t>(V);
  if (Note.GetValue(Name(ContureSizeRightValue), V)) FContureSize.Right = FromHistoryValue<int32_t>(V);
  if (Note.GetValue(Name(ContureSizeBottomValue), V)) FContureSize.Bottom = FromHistoryValue<int32_t>(V);
  if (Note.GetValue(Name(ContureEnableValue), V)) SetContureEnable(FromHistoryValue<bool>(V));
  if (Note.GetValue(Name(ContureColorValue), V)) SetContureColor(FromHistoryValue<TColor32>(V));
  TPageChangeScope Scope(*this);
  Rebuild(KeyHistory);
}

// ---------------------------------------------------------------- content layers

TCustomLayer* TGR32_CorePage::ActiveLayerAsCustom() const { return FActiveLayer; }

void TGR32_CorePage::NotifyLayerChanged(TCustomLayer* Layer) {
  // Only content layers take part in the transform sync.
  if (auto* Content = dynamic_cast<TGR32_CoreLayer*>(Layer)) OnLayerChanged(Content);
}

void TGR32_CorePage::OnLayerChanged(TGR32_CoreLayer* Layer) {
  TGR32_CoreProject* P = Project();
  // Acts only when this page is active and the changed layer is the one the transform tool holds.
  // Setting it again refreshes both transform frames.
  if (!Layer || !P || !IsActivePage() || P->TransformLayer().Layer() != Layer) return;
  P->TransformLayer().SetLayer(Layer);
  P->TransformShape().SetLayer(Layer);
}

void TGR32_CorePage::SetActiveLayer(TGR32_CoreLayer* Value) {
  if (TGR32_CoreProject* P = Project())
    if (P->TransformLayer().IsWork() || P->TransformShape().IsWork()) return;
  ChangeActiveLayer(Value);
}

void TGR32_CorePage::ChangeActiveLayer(TGR32_CoreLayer* Value) {
  TPageChangeScope Scope(*this);
  const bool Changed = Value != FActiveLayer;
  FActiveLayer = Value;
  if (Changed && FPages) FPages->Rebuild(KeyActiveLayer);
  TGR32_CoreProject* P = Project();
  if (!P || !IsActivePage()) return;
  P->TransformLayer().SetLayer(Value);
  P->TransformShape().SetLayer(Value);
  // Selecting a single layer clears any group selection in the transform group.
  if (P->TransformLayer().Layer() && P->TransformGroupLayer().LayerCount() > 0) P->TransformGroupLayer().ClearLayers();
}

// With Repaint each content layer is fully rebuilt and announced to the collection; without it
// only its handles are recomputed.
void TGR32_CorePage::RebuildLayers(bool Repaint) {
  TPageChangeScope Scope(*this);
  for (TCustomLayer* Layer : *FLayers) {
    auto* Content = dynamic_cast<TGR32_CoreLayer*>(Layer);
    if (!Content) continue;
    if (Repaint) {
      if (FPages) FPages->Rebuild(KeyRebuildLayers);
      Content->Rebuild();
    } else {
      Content->UpdateHandles();
    }
  }
}

// Returns the first content layer that still waits for a rebuild, or null when none does.
TGR32_CoreLayer* TGR32_CorePage::GetRebuildLayers() const {
  for (TCustomLayer* Layer : *FLayers)
    if (auto* Content = dynamic_cast<TGR32_CoreLayer*>(Layer); Content && Content->RebuildCount() > 0) return Content;
  return nullptr;
}

void TGR32_CorePage::GetUsesFileLayers(QStringList& List) {
  for (TCustomLayer* Layer : *FLayers)
    if (auto* Content = dynamic_cast<TGR32_CoreLayer*>(Layer); Content && !Content->Deleted())
      Content->GetUsesFile(List);
}

void TGR32_CorePage::RaiseLayerLoad() {
  for (TCustomLayer* Layer : *FLayers)
    if (dynamic_cast<TGR32_CoreLayer*>(Layer)) Rebuild(KeyLayerLoad);
}

void TGR32_CorePage::LoadSonTagsLayers(const TSonTag& Parent) {
  // Only created layers count toward MaxLoadedLayers; skipped tags do not.
  int Loaded = 0;
  for (const TSonTag& Tag : Parent) {
    // Unknown classes are skipped with their whole sub-tree.
    if (Loaded >= MaxLoadedLayers) break;
    // The tag name selects the layer class; a layer that is not a content layer is created but
    // reads nothing.
    TCustomLayer* Layer = FLayers->CreateLayer(Tag.Name());
    if (!Layer) continue;
    ++Loaded;
    if (auto* Content = dynamic_cast<TGR32_CoreLayer*>(Layer)) Content->LoadSonTags(Tag);
  }
}

void TGR32_CorePage::SaveSonTagsLayers(TSonTag& Parent) {
  for (TCustomLayer* Layer : *FLayers) {
    auto* Content = dynamic_cast<TGR32_CoreLayer*>(Layer);
    if (!Content || Content->Deleted()) continue;
    // The class name becomes the tag name, so CreateLayer can rebuild the same class on load;
    // deleted layers are not written.
    const std::string_view Name = Content->ClassName();
    Content->SaveSonTags(Parent.CreateTag(QString::fromUtf8(Name.data(), qsizetype(Name.size()))));
  }
}

}  // namespace mozaro
