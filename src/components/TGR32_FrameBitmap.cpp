#include "components/TGR32_FrameBitmap.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "components/DataFolders.h"
#include "components/QvoUtils.h"
#include "components/TGR32_FrameEdge.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

const THistoryHandler* Handler() { return THistoryHandlerFor<TGR32_FrameBitmap>::Instance(); }
template <std::size_t I>
const auto& Row() {
  return Properties::Row<TGR32_FrameBitmap, I>();
}

/// Mask value of a pixel: its alpha for masks that carry their shape in the alpha channel,
/// else its grey level.
inline uint32_t MaskValue(TColor32 C, bool Alpha) { return Alpha ? (C >> 24) : Intensity(C); }

/// Lowers the alpha of every pixel of each target to the mask value of the mask pixel at the
/// same place. Over the area all of them cover: the images are meant to have one size.
void ApplyMask(const TGR32_Bitmap& Mask, TBitmap32* A, TBitmap32* B) {
  int32_t W = Mask.Width(), H = Mask.Height();
  for (TBitmap32* T : {A, B}) {
    if (!T) continue;
    W = std::min(W, T->Width());
    H = std::min(H, T->Height());
  }
  const bool Alpha = Mask.ExtractAlphaChannel();
  for (int32_t Y = 0; Y < H; ++Y) {
    const TColor32* M = Mask.ScanLine(Y);
    TColor32* PA = A ? A->ScanLine(Y) : nullptr;
    TColor32* PB = B ? B->ScanLine(Y) : nullptr;
    for (int32_t X = 0; X < W; ++X) {
      const uint32_t V = MaskValue(M[X], Alpha);
      if (PA && V < (PA[X] >> 24)) PA[X] = SetAlpha(PA[X], uint8_t(V));
      if (PB && V < (PB[X] >> 24)) PB[X] = SetAlpha(PB[X], uint8_t(V));
    }
  }
}

/// Src stretched over Dst's whole bounds (Dst sized W × H and cleared first), copied rather
/// than blended, through Src's resampler.
void StretchInto(TBitmap32& Src, TBitmap32& Dst, int32_t W, int32_t H) {
  Dst.SetSize(W, H);
  Dst.Clear(0);
  if (Src.Empty() || Dst.Empty()) return;
  const TDrawMode Saved = Src.DrawMode();
  Src.SetDrawMode(TDrawMode::dmOpaque);
  Src.DrawTo(Dst, Dst.BoundsRect());
  Src.SetDrawMode(Saved);
}

/// Image replaced by a transparent canvas of W × H (Image keeps its resampling settings)
/// holding the old picture stretched into Window.
void PlaceInto(TBitmap32& Image, int32_t W, int32_t H, TRect Window) {
  TBitmap32 Picture;
  Picture.Assign(Image);
  Picture.SetDrawMode(TDrawMode::dmOpaque);
  Image.SetSize(W, H);
  Image.Clear(0);
  if (!Picture.Empty() && !Window.IsEmpty() && !Image.Empty()) Picture.DrawTo(Image, Window);
}

/// Value of a bitmap's "Name" child as the bitmap itself will read it.
QString DocumentName(const TSonTag& Tag) {
  QString Value;
  for (const TSonTag& Child : Tag) {
    if (Child.Name() == TGR32_Bitmap::NameTag && !Child.Value().isEmpty()) Value = Child.Value();
  }
  const qsizetype Before = Value.size();
  Value.remove(QStringLiteral("$DataFolder$"), Qt::CaseInsensitive);
  if (Value.size() != Before) {
    while (Value.startsWith(u'/') || Value.startsWith(u'\\')) Value.remove(0, 1);
  }
  return Value;
}

}  // namespace

// ---------------------------------------------------------------- construction

TGR32_FrameBitmap::TGR32_FrameBitmap(TGR32_History* History)
    : FHistory(History), FFrame(History), FMaskA(History), FMaskB(History) {
  Properties::SetDefaults(*this, PropertyTable());
  if (FHistory) FHistoryName = TGR32_History::GenName();
  FFrame.SetStoredExt(FrameExt.toString());
  FMaskA.SetStoredExt(MaskExt.toString());
  FMaskB.SetStoredExt(MaskExt.toString());
  // Masks are read pixel for pixel: no smoothing between their values.
  FMaskA.ApplyResampler(TResamplerClass::Of<TNearestResampler>());
  FMaskB.ApplyResampler(TResamplerClass::Of<TNearestResampler>());
  for (TGR32_Bitmap* B : {&FFrame, &FMaskA, &FMaskB}) B->OnRebuild = [this](TGR32_Bitmap&) { DoOnRebuild(); };
}

TGR32_FrameBitmap::~TGR32_FrameBitmap() {
  if (FHistory) FHistory->ForgetTarget(this);
}

void TGR32_FrameBitmap::Assign(const TGR32_FrameBitmap& Source) {
  if (&Source == this) return;
  auto Apply = [&] {
    Properties::AssignAll(Source, PropertyTable(), [this](const auto& R, auto V) { Properties::Set(*this, R, V); });
    SetRect(Source.FRect);
    FFrame.Assign(Source.FFrame);
    FMaskA.Assign(Source.FMaskA);
    FMaskB.Assign(Source.FMaskB);
    // How a mask is read belongs to the mask; without it a copied alpha mask would be read
    // by its grey level.
    FMaskA.SetExtractAlphaChannel(Source.FMaskA.ExtractAlphaChannel());
    FMaskB.SetExtractAlphaChannel(Source.FMaskB.ExtractAlphaChannel());
  };
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    Apply();
    Change.Commit();
  } else {
    Apply();
  }
}

// ---------------------------------------------------------------- setters

void TGR32_FrameBitmap::SetName(const QString& Value) {
  if (Value == FName) return;
  (void)LoadSon(Value);
}

void TGR32_FrameBitmap::SetTypes(TGR32_FrameBitmapType Value) { Properties::Set(*this, Row<0>(), Value); }
void TGR32_FrameBitmap::SetEnable(bool Value) { Properties::Set(*this, Row<1>(), Value); }
void TGR32_FrameBitmap::SetSize(float Value) { Properties::Set(*this, Row<2>(), Value); }

void TGR32_FrameBitmap::SetRect(TFloatRect Value) {
  // Bit for bit: -0 and 0 differ, and a value compares equal to itself whatever it holds.
  if (std::memcmp(&Value, &FRect, sizeof Value) != 0) ChangeRect(Value);
}

template <typename V>
void TGR32_FrameBitmap::ChangeProperty(const TProperty<TGR32_FrameBitmap, V>& Row, V Value) {
  Properties::RecordAndStore(*this, FHistory, FHistoryName, Row, std::move(Value));
  DoOnRebuild();
}

void TGR32_FrameBitmap::ChangeTypes(TGR32_FrameBitmapType Value) { ChangeProperty(Row<0>(), Value); }
void TGR32_FrameBitmap::ChangeEnable(bool Value) { ChangeProperty(Row<1>(), Value); }
void TGR32_FrameBitmap::ChangeSize(float Value) { ChangeProperty(Row<2>(), Value); }

void TGR32_FrameBitmap::ChangeRect(TFloatRect Value) {
  if (FHistory) {
    // The four sides in one entry, however the caller groups its changes.
    THistoryChangeScope Change(*FHistory, this, Handler());
    if (Change.Active()) {
      TGR32_HistoryNote* Note = FHistory->ChangingNote();
      Note->SetValue(HistoryValueName(FHistoryName, RectLeftValue), Value.Left, FRect.Left);
      Note->SetValue(HistoryValueName(FHistoryName, RectTopValue), Value.Top, FRect.Top);
      Note->SetValue(HistoryValueName(FHistoryName, RectRightValue), Value.Right, FRect.Right);
      Note->SetValue(HistoryValueName(FHistoryName, RectBottomValue), Value.Bottom, FRect.Bottom);
    }
    Change.Commit();
  }
  FRect = Value;
  DoOnRebuild();
}

void TGR32_FrameBitmap::DoOnRebuild() {
  if (FLoading == 0 && FRebuildEnable && OnRebuild) OnRebuild(*this);
}

// ---------------------------------------------------------------- history

void TGR32_FrameBitmap::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  if (Mode != TGR32_HistoryNoteMode::hnmUndo && Mode != TGR32_HistoryNoteMode::hnmRedo) return;
  Properties::ApplyNote(*this, PropertyTable(), Note, FHistoryName);
  THistoryValue V;
  auto ReadFloat = [&](QStringView Property, float& Field) {
    if (Note.GetValue(HistoryValueName(FHistoryName, Property), V)) {
      if (const auto* F = std::get_if<float>(&V)) Field = *F;
    }
  };
  ReadFloat(RectLeftValue, FRect.Left);
  ReadFloat(RectTopValue, FRect.Top);
  ReadFloat(RectRightValue, FRect.Right);
  ReadFloat(RectBottomValue, FRect.Bottom);
  DoOnRebuild();
}

// ---------------------------------------------------------------- resampling

void TGR32_FrameBitmap::ApplyResampler(const TBitmap32& Value) {
  for (TGR32_Bitmap* B : {&FFrame, &FMaskA, &FMaskB}) B->ApplyResampler(Value);
}

void TGR32_FrameBitmap::ApplyResampler(const TGR32_Bitmap& Value) {
  for (TGR32_Bitmap* B : {&FFrame, &FMaskA, &FMaskB}) B->ApplyResampler(Value);
}

void TGR32_FrameBitmap::ApplyResampler(TResamplerClass Resampler) {
  for (TGR32_Bitmap* B : {&FFrame, &FMaskA, &FMaskB}) B->ApplyResampler(Resampler);
}

void TGR32_FrameBitmap::ApplyResampler(TPixelAccessMode Mode) {
  for (TGR32_Bitmap* B : {&FFrame, &FMaskA, &FMaskB}) B->ApplyResampler(Mode);
}

void TGR32_FrameBitmap::ApplyResampler(TKernelClass Kernel) {
  for (TGR32_Bitmap* B : {&FFrame, &FMaskA, &FMaskB}) B->ApplyResampler(Kernel);
}

void TGR32_FrameBitmap::ApplyResampler(TResamplerClass Resampler, TPixelAccessMode Mode) {
  for (TGR32_Bitmap* B : {&FFrame, &FMaskA, &FMaskB}) B->ApplyResampler(Resampler, Mode);
}

void TGR32_FrameBitmap::ApplyResampler(TResamplerClass Resampler, TPixelAccessMode Mode, TKernelClass Kernel) {
  for (TGR32_Bitmap* B : {&FFrame, &FMaskA, &FMaskB}) B->ApplyResampler(Resampler, Mode, Kernel);
}

// ---------------------------------------------------------------- rendering

void TGR32_FrameBitmap::Reload(TPoint Scale, TPoint Size) {
  if (!FEnable) return;
  switch (FTypes) {
    case TGR32_FrameBitmapType::fbtFull:
      if (FFrame.Width() == Size.X && FFrame.Height() == Size.Y) return;
      for (TGR32_Bitmap* B : {&FFrame, &FMaskA, &FMaskB}) {
        if (!B->Name().isEmpty()) {
          (void)B->LoadImageEn(B->Name(), Scale, Size);
        } else {
          // A mask without a file must not apply pixels left from an earlier name.
          B->Delete();
        }
      }
      return;
    case TGR32_FrameBitmapType::fbtExt:
      if (!FFrame.Name().isEmpty()) (void)FFrame.LoadImageEn(FFrame.Name());
      return;
    default:
      return;
  }
}

void TGR32_FrameBitmap::Draw(TBitmap32& Image) {
  if (!FEnable) return;
  switch (FTypes) {
    case TGR32_FrameBitmapType::fbtFull:
      DrawFull(Image);
      return;
    case TGR32_FrameBitmapType::fbtExt:
      DrawExt(Image);
      return;
    default:
      return;
  }
}

void TGR32_FrameBitmap::DrawFull(TBitmap32& Image) {
  if (FFrame.Empty() || (FMaskA.Empty() && FMaskB.Empty())) return;
  const int32_t W = FFrame.Width(), H = FFrame.Height();
  if (FRect.Right > FRect.Left && FRect.Bottom > FRect.Top) {
    PlaceInto(Image, W, H, RoundRect(RectToPixels(FRect, float(W), float(H))));
  } else if (Image.Width() != W || Image.Height() != H) {
    // Without a window the images are paired pixel by pixel; a picture of another size is
    // stretched to the frame image rather than read or written past its end.
    PlaceInto(Image, W, H, TRect{0, 0, W, H});
  }
  if (!FMaskA.Empty()) ApplyMask(FMaskA, &FFrame, nullptr);
  if (!FMaskB.Empty()) ApplyMask(FMaskB, &FFrame, &Image);
  FFrame.SetDrawMode(TDrawMode::dmBlend);
  FFrame.SetCombineMode(TCombineMode::cmMerge);
  FFrame.DrawTo(Image, 0, 0);
}

void TGR32_FrameBitmap::DrawExt(TBitmap32& Image) {
  if (FFrame.Empty()) return;
  const int32_t W = Image.Width(), H = Image.Height();
  const TGR32_FrameEdgeLayout L = FrameEdgeLayout(W, H, FSize);
  if (!L.Valid) return;

  PlaceInto(Image, W, H, L.Inner);

  // The pieces take the tile's resampling settings and are blended (merged) onto the picture,
  // whose border area is transparent now.
  TGR32_Bitmap T, P, Stretched, Q, C, Turned;
  for (TGR32_Bitmap* B : {&T, &P, &Stretched, &Q, &C, &Turned}) {
    B->ApplyResampler(FFrame);
    B->SetDrawMode(TDrawMode::dmBlend);
    B->SetCombineMode(TCombineMode::cmMerge);
  }
  StretchInto(FFrame, T, L.RoundS, L.RoundS);

  // One pixel longer than the step, so neighbouring pieces leave no gap.
  if (L.NX > 0) {
    StretchInto(T, P, Round(L.SX) + 1, L.RoundS);
    for (int32_t I = 0; I < L.NX; ++I) P.DrawTo(Image, L.PieceX(I), 0);
    FlipBitmap(P, false);
    for (int32_t I = 0; I < L.NX; ++I) P.DrawTo(Image, L.PieceX(I), H - P.Height());
  }
  if (L.NY > 0) {
    StretchInto(T, Stretched, Round(L.SY) + 1, L.RoundS);
    RotateCounterClockwise(Stretched, Q);
    for (int32_t I = 0; I < L.NY; ++I) Q.DrawTo(Image, 0, L.PieceY(I));
    FlipBitmap(Q, true);
    for (int32_t I = 0; I < L.NY; ++I) Q.DrawTo(Image, W - Q.Width(), L.PieceY(I));
  }

  MitredCorner(T, C);
  C.DrawTo(Image, 0, 0);
  RotateClockwise(C, Turned);
  Turned.DrawTo(Image, W - Turned.Width(), 0);
  RotateClockwise(Turned, C);
  C.DrawTo(Image, W - C.Width(), H - C.Height());
  RotateClockwise(C, Turned);
  Turned.DrawTo(Image, 0, H - Turned.Height());
}

void TGR32_FrameBitmap::FreeResource() {
  for (TGR32_Bitmap* B : {&FFrame, &FMaskA, &FMaskB}) B->Delete();
}

// ---------------------------------------------------------------- files

bool TGR32_FrameBitmap::LoadSon(const QString& FileName) {
  FName = FileName;
  TSonTag Root;
  if (!LoadSonFile(FileName, RootTag.toString(), Root)) return false;
  bool Result = true;
  auto Load = [&] {
    try {
      LoadSonTags(Root);
    } catch (const EConvertError&) {
      // What was read before the malformed value stays, as with any document load.
      Result = false;
      DoOnRebuild();
    }
  };
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    Load();
    Change.Commit();
  } else {
    Load();
  }
  return Result;
}

bool TGR32_FrameBitmap::SaveSon(const QString& FileName) {
  const QString Folder = QFileInfo(FileName).absolutePath() + u'/';
  // The name says where the frame goes, even into a folder that does not exist yet.
  if (!QDir().mkpath(Folder)) {
    FreeResource();
    return false;
  }
  struct TItem {
    TGR32_Bitmap* Bitmap;
    QStringView Tag;
    QString Bare;
  };
  TItem Items[] = {{&FFrame, FrameTag, {}}, {&FMaskA, MaskATag, {}}, {&FMaskB, MaskBTag, {}}};
  QStringList Written;
  bool Ok = true;
  for (TItem& Item : Items) {
    TGR32_Bitmap& B = *Item.Bitmap;
    if (B.Name().isEmpty()) continue;
    if (!B.LoadImageEn(B.Name())) {
      Ok = false;
      break;
    }
    // A fresh stored name not taken in the target folder (setting the same name renews it).
    while (QFileInfo::exists(Folder + B.StoredName() + B.StoredExt())) B.SetName(B.Name());
    Item.Bare = B.StoredName() + B.StoredExt();
    if (!B.SaveImageEn(Folder + Item.Bare)) {
      Ok = false;
      break;
    }
    Written.append(Folder + Item.Bare);
  }
  if (Ok) {
    TSonTag Root(RootTag.toString());
    SaveSonTags(Root);
    // The tree names each image by its bare name in the frame file's folder, where the
    // loader looks first.
    for (const TItem& Item : Items) {
      if (Item.Bare.isEmpty()) continue;
      if (TSonTag* Tag = Root.FindLastTag(Item.Tag)) {
        if (TSonTag* Name = Tag->FindLastTag(TGR32_Bitmap::NameTag)) Name->SetValue(Item.Bare);
      }
    }
    Ok = SaveSonFile(FileName, Root);
  }
  if (!Ok) {
    for (const QString& Path : Written) QFile::remove(Path);
  }
  FreeResource();
  return Ok;
}

void TGR32_FrameBitmap::GetUsesFile(QStringList& List) {
  FFrame.GetUsesFile(List);
  FMaskA.GetUsesFile(List);
  FMaskB.GetUsesFile(List);
}

// ---------------------------------------------------------------- persistence

void TGR32_FrameBitmap::SaveSonTags(TSonTag& Parent) {
  Properties::ForEachIn<0, 2>(PropertyTable(), [&](const auto& R) { Properties::SaveTag(*this, R, Parent); });
  FFrame.SaveSonTags(Parent.CreateTag(FrameTag.toString()));
  FMaskA.SaveSonTags(Parent.CreateTag(MaskATag.toString()));
  FMaskB.SaveSonTags(Parent.CreateTag(MaskBTag.toString()));
  TSonTag& R = Parent.CreateTag(RectTag.toString());
  R.AddFloat(QStringLiteral("Left"), FRect.Left);
  R.AddFloat(QStringLiteral("Top"), FRect.Top);
  R.AddFloat(QStringLiteral("Right"), FRect.Right);
  R.AddFloat(QStringLiteral("Bottom"), FRect.Bottom);
  Properties::SaveTag(*this, Row<2>(), Parent);
  SaveSonTagsUnknown(Parent);
}

void TGR32_FrameBitmap::LoadBitmapTags(TGR32_Bitmap& Bitmap, const TSonTag& Tag, const QString& Prefix) {
  // The frame file's own folder first; a name not found there is a document name relative to
  // the data folders (library images are stored that way), never the two joined.
  const QString Name = DocumentName(Tag);
  const bool InFolder =
      !Prefix.isEmpty() && !Name.isEmpty() && !DataFolders::ResolveDocumentName(Prefix, Name).isEmpty();
  Bitmap.LoadSonTags(Tag, InFolder ? Prefix : QString());
}

void TGR32_FrameBitmap::LoadSonTags(const TSonTag& Parent) {
  const QString Prefix = FName.isEmpty() ? QString() : PathFolder(PathNormalize(QFileInfo(FName).absoluteFilePath()));
  {
    // Notifications are held back while reading and raised once afterwards; the guard also
    // restores them when a malformed value ends the read.
    struct THold {
      int& Count;
      explicit THold(int& C) : Count(C) { ++Count; }
      ~THold() { --Count; }
    } Hold(FLoading);
    LoadSonTagsChildren(Parent, Prefix);
  }
  DoOnRebuild();
}

void TGR32_FrameBitmap::LoadSonTagsChildren(const TSonTag& Parent, const QString& Prefix) {
  const auto Set = [this](const auto& R, auto V) { Properties::Set(*this, R, V); };
  for (const TSonTag& Tag : Parent) {
    const QString& N = Tag.Name();
    if (N == TypesTag) {
      int32_t V = Tag.ValueInt();
      // Ordinals that fit stay as read (and draw nothing when unknown); others are the default.
      if (V < 0 || V > 255) V = 0;
      SetTypes(TGR32_FrameBitmapType(uint8_t(V)));
    } else if (N == FrameTag) {
      LoadBitmapTags(FFrame, Tag, Prefix);
      // A frame without masks must not keep the masks of the frame read before.
      FMaskA.SetName(QString());
      FMaskB.SetName(QString());
    } else if (N == MaskATag) {
      LoadBitmapTags(FMaskA, Tag, Prefix);
    } else if (N == MaskBTag) {
      LoadBitmapTags(FMaskB, Tag, Prefix);
    } else if (N == RectTag) {
      TFloatRect R{0, 0, 0, 0};
      Tag.ReadFloat(u"Left", R.Left);
      Tag.ReadFloat(u"Top", R.Top);
      Tag.ReadFloat(u"Right", R.Right);
      Tag.ReadFloat(u"Bottom", R.Bottom);
      SetRect(R);
    } else if (!Properties::LoadTag(PropertyTable(), Tag, Set)) {
      LoadSonTagsUnknown(Tag);
    }
  }
}

void TGR32_FrameBitmap::LoadSonTagsUnknown(const TSonTag&) {}

void TGR32_FrameBitmap::SaveSonTagsUnknown(TSonTag&) {}

}  // namespace mozaro
