/*
 * Turns a picture file plus crop, filters, contour, mask, frame and shadow into the layer's image
 * on each rebuild, and keeps these settings undoable and saved. Property changes go through
 * Change* methods that record old and new values in history, then raise a rebuild key and call
 * Rebuild; HistoryApplyValues writes recorded values back directly. DoRebuildImage reads the
 * photo, or takes it from a TGR32_PicturePrefetch set for one rebuild, cuts the crop at the target
 * size and then releases the file's pixels, so only names stay between rebuilds. PlanPictureRead
 * repeats the preparing steps of the rebuild so that a read made ahead matches what the rebuild
 * asks for.
 */
#include "engine/TGR32_PictureLayer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "components/DataFolders.h"
#include "components/QvoUtils.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FilterCollection.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_LayerRebuildMute.h"
#include "engine/TGR32_PicturePrefetch.h"
#include "engine/TGR32_SoftShadow.h"
#include "history/THistoryDisableScope.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

// Sets bfReplacedToBlank on a picture for a scope, so that it is listed and written as the
// blank placeholder, and restores the flags afterwards.
class TBlankScope {
 public:
  // The flags are saved before any change, so the destructor restores exactly the earlier set
  // whether or not Blank added the flag.
  TBlankScope(TGR32_Bitmap& Picture, bool Blank) : FPicture(Picture), FSaved(Picture.Flags()) {
    if (Blank) FPicture.SetFlags(TGR32_BitmapFlags(FSaved).Include(TGR32_BitmapFlag::bfReplacedToBlank));
  }
  ~TBlankScope() { FPicture.SetFlags(FSaved); }
  TBlankScope(const TBlankScope&) = delete;
  TBlankScope& operator=(const TBlankScope&) = delete;

 private:
  TGR32_Bitmap& FPicture;
  TGR32_BitmapFlags FSaved;
};

// Row<I> is the I-th entry of PropertyTable: 0 Order, 1 AutoCrop, 2 MaskEnable, 3 ContureEnable, 4
// ContureColor.
template <std::size_t I>
const auto& Row() {
  return Properties::Row<TGR32_PictureLayer, I>();
}

}  // namespace

// ---------------------------------------------------------------- construction

TGR32_PictureLayer::TGR32_PictureLayer(TLayerCollection* LayerCollection)
    : TGR32_ImageLayer(LayerCollection),
      FPicture(std::make_unique<TGR32_Bitmap>(History())),
      FMask(std::make_unique<TGR32_Bitmap>(History())),
      FFrame(std::make_unique<TGR32_FrameBitmap>(History())) {
  // The table's defaults come first; the project's AutoCrop then replaces the table's default when
  // the layer belongs to a project.
  Properties::SetDefaults(*this, PropertyTable());
  if (Project()) FAutoCrop = Project()->LayerPictureAutoCrop();
  // Any rebuild signalled by the picture or the mask bitmap becomes a change of this layer: the
  // scope groups it, the key names it, and the layer image is rebuilt.
  auto OnBitmap = [this](TGR32_Bitmap&) {
    TLayerChangeScope Scope(*this);
    RebuildEvent(KeyBitmapRebuild);
    Rebuild();
  };
  FPicture->OnRebuild = OnBitmap;
  FMask->OnRebuild = OnBitmap;
  FFrame->OnRebuild = [this](TGR32_FrameBitmap&) {
    TLayerChangeScope Scope(*this);
    RebuildEvent(KeyFrameBitmapRebuild);
    Rebuild();
  };
}

TGR32_PictureLayer::~TGR32_PictureLayer() = default;

// ---------------------------------------------------------------- setters

void TGR32_PictureLayer::SetOrder(TGR32_PictureLayerOrder Value) { SetUnlocked(*this, Row<0>(), Value); }
void TGR32_PictureLayer::SetAutoCrop(bool Value) { SetUnlocked(*this, Row<1>(), Value); }
void TGR32_PictureLayer::SetMaskEnable(bool Value) { SetUnlocked(*this, Row<2>(), Value); }
void TGR32_PictureLayer::SetContureEnable(bool Value) { SetUnlocked(*this, Row<3>(), Value); }
void TGR32_PictureLayer::SetContureColor(TColor32 Value) { SetUnlocked(*this, Row<4>(), Value); }

// The Change* forms call ChangeProperty directly and are the handlers named in PropertyTable; the
// Set* forms above go through SetUnlocked with the same rows.
void TGR32_PictureLayer::ChangeOrder(TGR32_PictureLayerOrder Value) { ChangeProperty(Row<0>(), Value); }
void TGR32_PictureLayer::ChangeMaskEnable(bool Value) { ChangeProperty(Row<2>(), Value); }
void TGR32_PictureLayer::ChangeContureEnable(bool Value) { ChangeProperty(Row<3>(), Value); }
void TGR32_PictureLayer::ChangeContureColor(TColor32 Value) { ChangeProperty(Row<4>(), Value); }

void TGR32_PictureLayer::ChangeAutoCrop(bool Value) {
  // While AutoCrop is on, renders recompute the crop unrecorded, so the stored crop depends on
  // which renders ran. The switch therefore records the crop in effect as well: switching off
  // keeps the crop a render would show now, switching on keeps the current one for undo. Redo
  // and undo then give the same crop whether or not a render ran between the steps.
  TLayerChangeScope Scope(*this);
  // Without history no change scope exists and the crop is left as it is; the property change
  // below still happens.
  std::optional<THistoryChangeScope> Change;
  if (History()) Change.emplace(*History(), this, Handler());
  // The crop is written only while the scope is active, as part of the same step as the AutoCrop
  // value. E.g. a fitted crop {-0.1, 0.2, 0.7, 0.8} is clamped to {0, 0.2, 0.8, 0.8} before it is
  // recorded.
  if (Change && Change->Active()) {
    TFloatRect Crop = FCropRect;
    if (FAutoCrop && !Value)
      if (const std::optional<TFloatRect> Fitted = CenterCrop()) Crop = ClampCropRect(*Fitted);
    RecordValues({{CropRectLeftValue, Crop.Left, FCropRect.Left},
                  {CropRectTopValue, Crop.Top, FCropRect.Top},
                  {CropRectRightValue, Crop.Right, FCropRect.Right},
                  {CropRectBottomValue, Crop.Bottom, FCropRect.Bottom}});
    FCropRect = Crop;
  }
  ChangeProperty(Row<1>(), Value);
  // Commit comes after ChangeProperty, so the crop and the switch end in one history step.
  if (Change) Change->Commit();
}

// Shifts the rectangle back into the unit square while keeping its width and height, one side
// after another in this order. E.g. {-0.2, 0.1, 0.6, 0.5} has W 0.8 and becomes {0, 0.1, 0.8,
// 0.5}; {0.5, 0, 1.25, 1} becomes {0.25, 0, 1, 1}.
TFloatRect TGR32_PictureLayer::ClampCropRect(TFloatRect R) {
  const float W = R.Right - R.Left, H = R.Bottom - R.Top;
  if (R.Left < 0) R = TFloatRect{0, R.Top, W, R.Bottom};
  if (R.Top < 0) R = TFloatRect{R.Left, 0, R.Right, H};
  if (R.Right > 1) R = TFloatRect{1 - W, R.Top, 1, R.Bottom};
  if (R.Bottom > 1) R = TFloatRect{R.Left, 1 - H, R.Right, 1};
  return R;
}

void TGR32_PictureLayer::SetCropRect(TFloatRect Value) {
  // A locked layer ignores the call. Clamping happens before the comparison, so a value that
  // clamps to the stored crop records nothing.
  if (Lock()) return;
  Value = ClampCropRect(Value);
  if (Value == FCropRect) return;
  ChangeCropRect(Value);
}

void TGR32_PictureLayer::ChangeCropRect(TFloatRect Value) {
  TLayerChangeScope Scope(*this);
  // Each entry carries the new value, then the old one, so history can restore either side.
  RecordValues({{CropRectLeftValue, Value.Left, FCropRect.Left},
                {CropRectTopValue, Value.Top, FCropRect.Top},
                {CropRectRightValue, Value.Right, FCropRect.Right},
                {CropRectBottomValue, Value.Bottom, FCropRect.Bottom}});
  FCropRect = Value;
  // FastRebuild suppresses only the event; the crop is still stored and recorded.
  if (!FastRebuild()) RebuildEvent(KeyCropRect);
  // With AutoCrop the crop is recomputed at every rebuild anyway.
  if (!FAutoCrop) Rebuild();
}

void TGR32_PictureLayer::SetContureSize(TRect Value) {
  // The widths are compared as given; no range is enforced on them here.
  if (Lock() || Value == FContureSize) return;
  ChangeContureSize(Value);
}

void TGR32_PictureLayer::ChangeContureSize(TRect Value) {
  TLayerChangeScope Scope(*this);
  RecordValues({{ContureSizeLeftValue, int64_t(Value.Left), int64_t(FContureSize.Left)},
                {ContureSizeTopValue, int64_t(Value.Top), int64_t(FContureSize.Top)},
                {ContureSizeRightValue, int64_t(Value.Right), int64_t(FContureSize.Right)},
                {ContureSizeBottomValue, int64_t(Value.Bottom), int64_t(FContureSize.Bottom)}});
  FContureSize = Value;
  if (!FastRebuild()) RebuildEvent(KeyContureSize);
  // The contour is not recomputed by AutoCrop, so the rebuild is always requested, unlike for the
  // crop.
  Rebuild();
}

// ---------------------------------------------------------------- crop and placement

std::optional<TFloatRect> TGR32_PictureLayer::CenterCrop() const {
  // With no file name, or a header whose size is zero or negative, there is no crop, and callers
  // keep the stored one.
  if (FPicture->Name().isEmpty()) return std::nullopt;
  const TPoint PS = FPicture->LoadImageEnSize(FPicture->Name());
  if (PS.X <= 0 || PS.Y <= 0) return std::nullopt;
  const float PW = float(PS.X), PH = float(PS.Y);
  const TFloatRect L = Location();
  const float A = std::fabs(L.Width()), B = std::fabs(L.Height());
  // The new crop keeps the centre of the stored crop and changes only its extent.
  const float CX = (FCropRect.Left + FCropRect.Right) / 2, CY = (FCropRect.Top + FCropRect.Bottom) / 2;
  const TFloatPoint S = FitSizeF(0, A, B, PW, PH);
  // S divided by the picture's size gives the crop's extent in fractions, halved for each side.
  // E.g. a 4000-pixel-wide picture with S.X 2000 gives HW 0.25, so a centre of 0.5 yields 0.25 to
  // 0.75.
  const float HW = S.X / PW / 2, HH = S.Y / PH / 2;
  const TFloatRect Crop{CX - HW, CY - HH, CX + HW, CY + HH};
  // The crop is recomputed at every rebuild, unrecorded: a result that differs from the stored
  // crop only by rounding must not change it, or the saved crop would drift with the number of
  // rebuilds (and an undone state would not come back exactly).
  constexpr float Rounding = 1e-6f;
  const auto Near = [](float X, float Y) { return std::fabs(X - Y) <= Rounding; };
  if (Near(Crop.Left, FCropRect.Left) && Near(Crop.Top, FCropRect.Top) && Near(Crop.Right, FCropRect.Right) &&
      Near(Crop.Bottom, FCropRect.Bottom))
    return FCropRect;
  return Crop;
}

void TGR32_PictureLayer::UpdateCrop(TGR32_PictureLayerUpdateCrop Mode) {
  if (FPicture->Name().isEmpty()) return;
  const TPoint PS = FPicture->LoadImageEnSize(FPicture->Name());
  if (PS.X <= 0 || PS.Y <= 0) return;
  const float PW = float(PS.X), PH = float(PS.Y);
  // The scope opens only after the size check, so an unreadable picture makes no change at all.
  TLayerChangeScope Scope(*this);
  const TFloatRect L = Location();
  // The location may be mirrored (Left > Right), so only its absolute extent is fitted.
  const float A = std::fabs(L.Width()), B = std::fabs(L.Height());
  switch (Mode) {
    case TGR32_PictureLayerUpdateCrop::plucCenterCrop: {
      // SetCropRect clamps the fitted crop and does nothing on a locked layer.
      if (const std::optional<TFloatRect> Crop = CenterCrop(); Crop && *Crop != FCropRect) SetCropRect(*Crop);
      break;
    }
    case TGR32_PictureLayerUpdateCrop::plucCropLocation: {
      const TFloatPoint S = FitSizeF(1, PW, PH, A, B);
      // The crop's fractions, scaled by S, give the size of the shown part, which is then fitted
      // into the current location size.
      const TFloatPoint Crop{std::fabs(FCropRect.Width()) * S.X, std::fabs(FCropRect.Height()) * S.Y};
      const TFloatPoint Size = FitSizeF(0, Crop.X, Crop.Y, A, B);
      // The new size is centred where the layer was and keeps its mirroring.
      const float CX = (L.Left + L.Right) / 2, CY = (L.Top + L.Bottom) / 2;
      // A mirrored side stays mirrored. E.g. Left 300 and Right 100 with Size.X 150 give CX 200
      // and W -150, so the new Left is 275 and the new Right is 125.
      const float W = L.Left > L.Right ? -Size.X : Size.X, H = L.Top > L.Bottom ? -Size.Y : Size.Y;
      SetLocation(TFloatRect{CX - W / 2, CY - H / 2, CX + W / 2, CY + H / 2});
      break;
    }
    default:
      break;
  }
}

void TGR32_PictureLayer::LocationDefault(int32_t& X, int32_t& Y) {
  const TPoint P = PageSize();
  TPoint PS;
  if (!FPicture->Name().isEmpty()) PS = FPicture->LoadImageEnSize(FPicture->Name());
  const TPoint S = FitSize(P.X, 0, PS.Y, PS.X, P.Y);
  // The rectangle spans S/4 on each side of (X, Y), so half of S in all. E.g. S (800, 600) around
  // (100, 100) gives -100, -50 to 300, 250.
  SetLocation(TFloatRect{float(X - S.X / 4), float(Y - S.Y / 4), float(X + S.X / 4), float(Y + S.Y / 4)});
  // Each call moves the next default centre on by a tenth of the page, so successive pictures are
  // staggered.
  X += P.X / 10;
  Y += P.Y / 10;
}

// ---------------------------------------------------------------- rendering

bool TGR32_PictureLayer::BlankImages(bool InProject) const {
  // Without a page nothing paints blank; InProject also requires a project.
  if (!Page() || (InProject && !Project())) return false;
  return Page()->PaintToFlag().Contains(TGR32_PagePaintToFlagItem::pptfBlankImage);
}

bool TGR32_PictureLayer::PictureReadArguments(TPoint S, QString& File, TPoint& Size) {
  const QString Own = FPicture->Name();
  if (Own.isEmpty() || S.X <= 0 || S.Y <= 0) return false;
  // In blank mode the placeholder is read instead of the photo, and the read size below is taken
  // from that file too.
  File = BlankImages(true) ? DataFolders::CollapseBase(DrawBlankName.toString()) : Own;
  // Read so that the crop, not the whole photo, comes out at the layer's size: a cropped
  // photo keeps its sharpness. Never above the file's own size (that gains nothing).
  Size = S;
  const float CW = std::fabs(FCropRect.Width()), CH = std::fabs(FCropRect.Height());
  // Only a true sub-rectangle enlarges the read; a full or degenerate crop is read at S. E.g. S
  // (400, 300) with a 0.5 by 0.5 crop reads a 4000x3000 file at (800, 600); a 600-pixel-wide file
  // caps the width at 600, and it never drops below 400.
  if (CW > 0 && CH > 0 && (CW < 1 || CH < 1)) {
    const TPoint FileSize = FPicture->LoadImageEnSize(File);
    Size.X = std::max(S.X, std::min(Round(S.X / CW), FileSize.X));
    Size.Y = std::max(S.Y, std::min(Round(S.Y / CH), FileSize.Y));
  }
  return true;
}

bool TGR32_PictureLayer::PlanPictureRead(TGR32_PictureRead& Read) {
  // Nothing is planned for a hidden layer or during a fast rebuild.
  if (!Visible() || FastRebuild()) return false;
  // History is off while planning, so the crop update below leaves no undo step.
  THistoryDisableScope NoRecord(History());
  // The steps of DoRebuildImage before the read; doing them twice changes nothing.
  TGR32_ImageLayer::DoRebuildImage();
  TGR32_LayerRebuildMute<TGR32_Bitmap> MuteBitmaps({FPicture.get(), FMask.get()});
  if (FAutoCrop) UpdateCrop(TGR32_PictureLayerUpdateCrop::plucCenterCrop);
  if (!PictureReadArguments(TargetSize(), Read.File, Read.Size)) return false;
  // Only files that the rebuild would open: a readable header (this also leaves names that
  // did not resolve inside the data folders to the rebuild, which never opens them).
  const TPoint FileSize = FPicture->LoadImageEnSize(Read.File);
  if (FileSize.X <= 0 || FileSize.Y <= 0) return false;
  Read.Scale = PagePixelSize();
  // The picture takes Image()'s resampler first, and Read.Bitmap then copies it, so the worker's
  // bitmap passes the resampler comparison in Take.
  FPicture->ApplyResampler(Image());
  Read.Bitmap = std::make_unique<TGR32_Bitmap>();
  Read.Bitmap->ApplyResampler(*FPicture);
  return true;
}

void TGR32_PictureLayer::DoRebuildImage() {
  TGR32_ImageLayer::DoRebuildImage();
  const TPoint P = PagePixelSize();
  const TPoint S = TargetSize();
  // The mutes cover the picture, mask and frame while they are loaded and deleted below; their
  // OnRebuild handlers otherwise call Rebuild.
  TGR32_LayerRebuildMute<TGR32_Bitmap> MuteBitmaps({FPicture.get(), FMask.get()});
  TGR32_LayerRebuildMute<TGR32_FrameBitmap> MuteFrame({FFrame.get()});
  // AutoCrop refits the crop before the read, since PictureReadArguments sizes the read from it.
  if (FAutoCrop) UpdateCrop(TGR32_PictureLayerUpdateCrop::plucCenterCrop);

  TGR32_Bitmap& Work = Image();
  // Read ahead by the page, or read here.
  std::unique_ptr<TGR32_Bitmap> Ready;
  QString File;
  TPoint Read;
  if (PictureReadArguments(S, File, Read)) {
    const QString Own = FPicture->Name();
    FPicture->ApplyResampler(Work);
    // A null result, when the read differs, failed or was taken already, falls through to the
    // picture loading the file itself.
    if (FPrefetch) Ready = FPrefetch->Take(FPrefetchSlot, File, P, Read, *FPicture);
    if (Ready) {
      // Drawn as the picture would be.
      Ready->SetDrawMode(FPicture->DrawMode());
      Ready->SetCombineMode(FPicture->CombineMode());
      Ready->SetMasterAlpha(FPicture->MasterAlpha());
      Ready->SetOuterColor(FPicture->OuterColor());
    } else {
      FPicture->LoadImageEn(File, P, Read);
    }
    // Restores the name, so the stored name stays Own even when File was the blank placeholder.
    FPicture->SetName(Own);
  }
  // A read-ahead serves one rebuild only; later rebuilds read by themselves unless SetPrefetch is
  // called again.
  FPrefetch = nullptr;
  const TBitmap32& Source = Ready ? static_cast<const TBitmap32&>(*Ready) : *FPicture;

  Work.Clear(0);
  // With no pixels read, Work ends up empty, and the rest of the pipeline is skipped below.
  if (Source.Empty()) {
    Work.Delete();
  } else {
    // Only FCropRect of the source is drawn, stretched to the target size S.
    Work.DrawCrop(Source, FCropRect, S);
  }
  // The photo's pixels go right after cropping, so the layer keeps only its file name between
  // rebuilds.
  FPicture->Delete();
  Ready.reset();
  if (Work.Empty()) return;

  Filters().DoPaint(Work);
  if (FContureEnable) Work.DrawConture(FContureColor, FContureSize);
  // ploPictureFrameMask applies the mask last, so the mask cuts the frame as well.
  if (FOrder == TGR32_PictureLayerOrder::ploPictureFrameMask) {
    FrameStep(P, S);
    MaskStep(P);
  } else {
    MaskStep(P);
    FrameStep(P, S);
  }
  Shadow().Draw(Work);
}

void TGR32_PictureLayer::MaskStep(TPoint PageSize) {
  if (!FMaskEnable) return;
  TGR32_Bitmap& Work = Image();
  if (!FMask->Name().isEmpty()) {
    FMask->ApplyResampler(Work);
    // The mask is read at Work's current size, so it covers the cropped photo pixel for pixel.
    FMask->LoadImageEn(FMask->Name(), PageSize, TPoint{Work.Width(), Work.Height()});
  }
  // DrawMask runs even when no mask file is named.
  Work.DrawMask(*FMask, false);
  FMask->Delete();
}

void TGR32_PictureLayer::FrameStep(TPoint PageSize, TPoint Size) {
  if (!FFrame->Enable()) return;
  TGR32_Bitmap& Work = Image();
  FFrame->ApplyResampler(Work);
  FFrame->Reload(PageSize, Size);
  FFrame->Draw(Work);
  // The frame's resources are freed after drawing, like the photo and mask pixels.
  FFrame->FreeResource();
}

// ---------------------------------------------------------------- copies and history

void TGR32_PictureLayer::AssignValues(const TGR32_CoreLayer& Source) {
  TGR32_ImageLayer::AssignValues(Source);
  // A source of another layer type copies only the image-layer values.
  const auto* Other = dynamic_cast<const TGR32_PictureLayer*>(&Source);
  if (!Other) return;
  Properties::AssignAll(*Other, PropertyTable(), UnlockedSetter(*this));
  // After AutoCrop: switching it off keeps the crop in effect; a copy takes the source's crop instead.
  SetCropRect(Other->FCropRect);
  SetContureSize(Other->FContureSize);
  // A locked layer keeps its own picture, mask and frame.
  if (Lock()) return;
  FPicture->Assign(*Other->FPicture);
  FMask->Assign(*Other->FMask);
  FFrame->Assign(*Other->FFrame);
}

void TGR32_PictureLayer::HistoryApplyValues(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  TGR32_ImageLayer::HistoryApplyValues(Note, Mode);
  Properties::ApplyNoteThrough(PropertyTable(), Note, HistoryName(), UnlockedSetter(*this));
  // The crop and contour widths are set directly, without clamping or recording, so history
  // restores exactly the stored values.
  NoteValue(Note, CropRectLeftValue, FCropRect.Left);
  NoteValue(Note, CropRectTopValue, FCropRect.Top);
  NoteValue(Note, CropRectRightValue, FCropRect.Right);
  NoteValue(Note, CropRectBottomValue, FCropRect.Bottom);
  // Each value is read as int64_t, and a field changes only when the note holds its value; it is
  // then narrowed to int32_t.
  int64_t I = 0;
  auto ReadInt = [&](QStringView Property, int32_t& Field) {
    if (NoteValue(Note, Property, I)) Field = int32_t(I);
  };
  ReadInt(ContureSizeLeftValue, FContureSize.Left);
  ReadInt(ContureSizeTopValue, FContureSize.Top);
  ReadInt(ContureSizeRightValue, FContureSize.Right);
  ReadInt(ContureSizeBottomValue, FContureSize.Bottom);
  // Both calls are needed because the fields above were set directly, bypassing the rebuild calls
  // of the Change* methods.
  NotifyPage();
  Rebuild();
}

// ---------------------------------------------------------------- files and persistence

void TGR32_PictureLayer::GetUsesFile(QStringList& List) {
  TGR32_ImageLayer::GetUsesFile(List);
  {
    // In blank mode the picture is listed as the placeholder; the flag comes back when the scope
    // ends.
    TBlankScope Blank(*FPicture, BlankImages(false));
    FPicture->GetUsesFile(List);
  }
  FMask->GetUsesFile(List);
  FFrame->GetUsesFile(List);
}

void TGR32_PictureLayer::LoadSonTagsUnknown(const TSonTag& Tag) {
  // Table properties are tried first, then the rectangles and bitmaps; any other tag passes to the
  // image layer.
  if (Properties::LoadTag(PropertyTable(), Tag, UnlockedSetter(*this))) return;
  const QString& Name = Tag.Name();
  if (Name == CropRectTag) {
    // Missing sides keep unit-square values, and SetCropRect then clamps what was read.
    TFloatRect R{0, 0, 1, 1};
    Tag.ReadFloat(LeftTag, R.Left);
    Tag.ReadFloat(TopTag, R.Top);
    Tag.ReadFloat(RightTag, R.Right);
    Tag.ReadFloat(BottomTag, R.Bottom);
    SetCropRect(R);
  } else if (Name == PictureTag) {
    FPicture->LoadSonTags(Tag);
  } else if (Name == MaskTag) {
    FMask->LoadSonTags(Tag);
  } else if (Name == FrameTag) {
    FFrame->LoadSonTags(Tag);
  } else if (Name == ContureSizeTag) {
    // Missing contour sides keep the current widths.
    TRect R = FContureSize;
    Tag.ReadInt(LeftTag, R.Left);
    Tag.ReadInt(TopTag, R.Top);
    Tag.ReadInt(RightTag, R.Right);
    Tag.ReadInt(BottomTag, R.Bottom);
    SetContureSize(R);
  } else {
    TGR32_ImageLayer::LoadSonTagsUnknown(Tag);
  }
}

void TGR32_PictureLayer::SaveSonTagsUnknown(TSonTag& Parent) {
  TGR32_ImageLayer::SaveSonTagsUnknown(Parent);
  // One by one: the crop, the files and the contour widths sit between the rows.
  Properties::SaveTag(*this, Row<0>(), Parent);
  Properties::SaveTag(*this, Row<1>(), Parent);
  // With AutoCrop on, the crop is recomputed at each rebuild, so none is saved and loading leaves
  // the crop as it was.
  if (!FAutoCrop) {
    TSonTag& Crop = Parent.CreateTag(CropRectTag.toString());
    Crop.AddFloat(LeftTag.toString(), FCropRect.Left);
    Crop.AddFloat(TopTag.toString(), FCropRect.Top);
    Crop.AddFloat(RightTag.toString(), FCropRect.Right);
    Crop.AddFloat(BottomTag.toString(), FCropRect.Bottom);
  }
  {
    // Saved as the placeholder in blank mode, as in GetUsesFile.
    TBlankScope Blank(*FPicture, BlankImages(false));
    FPicture->SaveSonTags(Parent.CreateTag(PictureTag.toString()));
  }
  Properties::SaveTag(*this, Row<2>(), Parent);
  FMask->SaveSonTags(Parent.CreateTag(MaskTag.toString()));
  FFrame->SaveSonTags(Parent.CreateTag(FrameTag.toString()));
  Properties::SaveTag(*this, Row<3>(), Parent);
  TSonTag& Size = Parent.CreateTag(ContureSizeTag.toString());
  Size.AddInt(LeftTag.toString(), FContureSize.Left);
  Size.AddInt(TopTag.toString(), FContureSize.Top);
  Size.AddInt(RightTag.toString(), FContureSize.Right);
  Size.AddInt(BottomTag.toString(), FContureSize.Bottom);
  Properties::SaveTag(*this, Row<4>(), Parent);
}

}  // namespace mozaro
