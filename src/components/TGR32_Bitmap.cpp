#include "components/TGR32_Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <QDir>
#include <QFileInfo>

#include "components/DataFolders.h"
#include "components/QvoUtils.h"
#include "components/SoftShadow.h"
#include "components/Wallpaper.h"
#include "storage/Archive.h"
#include "storage/TSonTag.h"

namespace mozaro {

// ---------------------------------------------------------------- missing files

namespace {

std::mutex GMissingMutex;
QStringList GMissingFileList;
QStringList GMissingSourceNames;
bool GMissingFileReport = false;

/// A bitmap's pixels as a QImage without copying (valid while the bitmap is unchanged).
QImage ImageView(const TBitmap32& B) {
  return QImage(reinterpret_cast<const uchar*>(B.Bits()), B.Width(), B.Height(), qsizetype(B.Width()) * 4,
                QImage::Format_ARGB32);
}

/// Copies an ARGB32 image into B (resized to it).
void CopyImageInto(const QImage& Image, TBitmap32& B) {
  B.SetSize(Image.width(), Image.height());
  if (B.Empty()) return;
  const size_t Row = size_t(Image.width()) * 4;
  for (int Y = 0; Y < Image.height(); ++Y) std::memcpy(B.ScanLine(Y), Image.constScanLine(Y), Row);
}

}  // namespace

QStringList MissingFileList() {
  std::lock_guard Lock(GMissingMutex);
  return GMissingFileList;
}

QStringList MissingFileSourceNames() {
  std::lock_guard Lock(GMissingMutex);
  return GMissingSourceNames;
}

bool AddMissingFile(const QString& Path, const QString& SourceName) {
  std::lock_guard Lock(GMissingMutex);
  if (GMissingFileList.contains(Path)) return false;
  GMissingFileList.append(Path);
  GMissingSourceNames.append(SourceName.isEmpty() ? QFileInfo(Path).fileName() : SourceName);
  GMissingFileReport = true;
  return true;
}

void ClearMissingFileList() {
  std::lock_guard Lock(GMissingMutex);
  GMissingFileList.clear();
  GMissingSourceNames.clear();
}

bool MissingFileReport() {
  std::lock_guard Lock(GMissingMutex);
  return GMissingFileReport;
}

void SetMissingFileReport(bool Value) {
  std::lock_guard Lock(GMissingMutex);
  GMissingFileReport = Value;
}

// ---------------------------------------------------------------- construction

TGR32_Bitmap::TGR32_Bitmap() {
  auto Resampler = std::make_unique<TDraftResampler>();
  Resampler->SetPixelAccessMode(TPixelAccessMode::pamTransparentEdge);
  SetResampler(std::move(Resampler));
  FKernel = std::string(TBoxKernel::StaticClassName);
  SetDrawMode(TDrawMode::dmBlend);
  SetCombineMode(TCombineMode::cmMerge);
}

TGR32_Bitmap::TGR32_Bitmap(TGR32_History* History) : TGR32_Bitmap() {
  FHistory = History;
  if (FHistory) FHistoryName = TGR32_History::GenName();
}

TGR32_Bitmap::~TGR32_Bitmap() {
  if (FHistory) FHistory->ForgetTarget(this);
}

void TGR32_Bitmap::Assign(const TBitmap32& Source) {
  TBitmap32::Assign(Source);
  const auto* Other = dynamic_cast<const TGR32_Bitmap*>(&Source);
  if (Other == this) return;
  if (!Other) {
    // The inherited copy took the source's resampler; remember what it is, so that the
    // settings handed on by ApplyResampler(TGR32_Bitmap) are the ones in use.
    const TCustomResampler* R = Resampler();
    FResampler = std::string(R->ClassName());
    FPixelAccess = R->PixelAccessMode();
    if (const auto* KR = dynamic_cast<const TKernelResampler*>(R)) FKernel = std::string(KR->Kernel()->ClassName());
    return;
  }
  auto Apply = [&] {
    SetName(Other->Name());
    ApplyResampler(*Other);
  };
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    Apply();
    Change.Commit();
  } else {
    Apply();
  }
}

// ---------------------------------------------------------------- properties

QString TGR32_Bitmap::SourceName() const {
  if (!FSourceName.isEmpty() && FSourceFor == FName) return FSourceName;
  return QFileInfo(FName).fileName();
}

void TGR32_Bitmap::SetName(const QString& Value) {
  FStoredName = UniqueTimeName();
  if (Value != FName) ChangeName(Value);
}

void TGR32_Bitmap::ChangeName(const QString& Value) {
  if (FHistory) {
    FHistory->RecordValue(this, THistoryHandlerFor<TGR32_Bitmap>::Instance(), HistoryValueName(FHistoryName, NameValue),
                          Value, FName);
  }
  FName = Value;
  DoOnRebuild();
}

void TGR32_Bitmap::SetExtractAlphaChannel(bool Value) {
  if (Value == FExtractAlphaChannel) return;
  FExtractAlphaChannel = Value;
  DoOnRebuild();
}

void TGR32_Bitmap::DoOnRebuild() {
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
}

void TGR32_Bitmap::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  if (Mode != TGR32_HistoryNoteMode::hnmUndo && Mode != TGR32_HistoryNoteMode::hnmRedo) return;
  THistoryValue Value;
  if (!Note.GetValue(HistoryValueName(FHistoryName, NameValue), Value)) return;
  if (const auto* Text = std::get_if<QString>(&Value)) SetName(*Text);
}

// ---------------------------------------------------------------- resampling

void TGR32_Bitmap::ApplyResampler(const TBitmap32& Value) {
  const TCustomResampler* R = Value.Resampler();
  const TResamplerClass Class{R ? R->ClassName() : TNearestResampler::StaticClassName};
  const TPixelAccessMode Mode = R ? R->PixelAccessMode() : TPixelAccessMode::pamUnsafe;
  const auto* KR = dynamic_cast<const TKernelResampler*>(R);
  const TKernelClass Kernel{KR ? KR->Kernel()->ClassName() : TBoxKernel::StaticClassName};
  // The names may live in Value's resampler, which stays alive during the call.
  ApplyResampler(Class, Mode, Kernel);
}

void TGR32_Bitmap::ApplyResampler(const TGR32_Bitmap& Value) {
  if (&Value == this) return;
  ApplyResampler(TResamplerClass{Value.FResampler}, Value.FPixelAccess, TKernelClass{Value.FKernel});
}

void TGR32_Bitmap::ApplyResampler(TResamplerClass Resampler) {
  const std::string Kernel = FKernel;
  ApplyResampler(Resampler, FPixelAccess, TKernelClass{Kernel});
}

void TGR32_Bitmap::ApplyResampler(TPixelAccessMode Mode) {
  const std::string Resampler = FResampler, Kernel = FKernel;
  ApplyResampler(TResamplerClass{Resampler}, Mode, TKernelClass{Kernel});
}

void TGR32_Bitmap::ApplyResampler(TKernelClass Kernel) {
  const std::string Resampler = FResampler;
  ApplyResampler(TResamplerClass{Resampler}, FPixelAccess, Kernel);
}

void TGR32_Bitmap::ApplyResampler(TResamplerClass Resampler, TPixelAccessMode Mode) {
  const std::string Kernel = FKernel;
  ApplyResampler(Resampler, Mode, TKernelClass{Kernel});
}

void TGR32_Bitmap::ApplyResampler(TResamplerClass Resampler, TPixelAccessMode Mode, TKernelClass Kernel) {
  // Copies first: the arguments may point into this bitmap's own strings or resampler.
  const std::string ResamplerName(Resampler.Name), KernelName(Kernel.Name);
  if (this->Resampler()->ClassName() != ResamplerName) {
    auto Created = CreateResampler(ResamplerName);
    if (!Created) return;  // not registered: the previous setting stays
    SetResampler(std::move(Created));
  }
  TCustomResampler* R = this->Resampler();
  R->SetPixelAccessMode(Mode);
  std::string AppliedKernel = KernelName;
  if (auto* KR = dynamic_cast<TKernelResampler*>(R)) {
    if (KR->Kernel()->ClassName() != KernelName) {
      if (auto K = CreateKernel(KernelName)) {
        KR->SetKernel(std::move(K));
      } else {
        AppliedKernel = std::string(KR->Kernel()->ClassName());
      }
    }
  } else if (!CreateKernel(KernelName)) {
    AppliedKernel = FKernel;
  }
  FResampler = ResamplerName;
  FPixelAccess = Mode;
  FKernel = AppliedKernel;
}

// ---------------------------------------------------------------- image files

void TGR32_Bitmap::Failed(const QString& Name) {
  SetSize(0, 0);
  FHasAlphaChannel = false;
  if (AddMissingFile(Name, Name == FName ? SourceName() : QString())) DoOnRebuild();
}

bool TGR32_Bitmap::LoadImageEn(const QString& Name, TPoint Scale, TPoint Size, bool Prop) {
  const bool HasTarget = Size.X >= 1 && Size.Y >= 1;
  const QString Ext = QFileInfo(Name).suffix().toLower();
  // Metafiles (".wmf", ".emf") have no renderer here: they load as missing. So does a
  // name from a document that pointed outside the data folders.
  if (Ext == u"wmf" || Ext == u"emf" || (Name == FName && IsUnresolvedName())) {
    Failed(Name);
    return false;
  }
  // Decode at a reduced JPEG scale that still covers what the result needs: the target
  // size when there is one (the picture is stretched to it anyway), else Scale.
  TImageReadOptions Options;
  if (HasTarget) {
    Options.Wanted = QSize(Size.X, Size.Y);
  } else if (Scale.X > 0 && Scale.Y > 0) {
    Options.Wanted = QSize(Scale.X, Scale.Y);
  }
  TImageReadResult Read = ReadImageFile(Name, Options);
  if (!Read) {
    Failed(Name);
    return false;
  }
  if (Read.Image.width() < 1 || Read.Image.height() < 1) {
    SetSize(0, 0);
    FHasAlphaChannel = false;
    return false;
  }
  if (!HasTarget) {
    CopyImageInto(Read.Image, *this);
  } else {
    TPoint Dst = Size;
    if (Prop) {
      Dst = FitSize(Size.X, 0, Read.SourceSize.height(), Read.SourceSize.width(), Size.Y);
      // A very long, thin picture rounds to no pixels across; it still gets one.
      Dst = TPoint{std::max(Dst.X, 1), std::max(Dst.Y, 1)};
    }
    if (Dst.X == Read.Image.width() && Dst.Y == Read.Image.height()) {
      CopyImageInto(Read.Image, *this);
    } else {
      TGR32_Bitmap Picture;
      Picture.ApplyResampler(*this);
      // Copied, not blended: the stretch result is the picture itself over the cleared bitmap.
      Picture.SetDrawMode(TDrawMode::dmOpaque);
      CopyImageInto(Read.Image, Picture);
      Read.Image = QImage();  // release the decoded copy before allocating the result
      SetSize(Dst.X, Dst.Y);
      Clear(0);
      Picture.DrawTo(*this, BoundsRect());
    }
  }
  FHasAlphaChannel = Read.HasAlphaChannel;
  SetName(Name);
  Changed();
  return true;
}

TPoint TGR32_Bitmap::LoadImageEnSize(const QString& Name) {
  if (Name == FName && IsUnresolvedName()) {
    if (AddMissingFile(Name)) DoOnRebuild();
    return TPoint{};
  }
  const QSize S = ReadImageFileSize(Name);
  if (!S.isValid()) {
    if (AddMissingFile(Name, Name == FName ? SourceName() : QString())) DoOnRebuild();
    return TPoint{};
  }
  return TPoint{S.width(), S.height()};
}

bool TGR32_Bitmap::SaveImageEn(const QString& Name, const TGR32_ImageEnSaveProp* Prop, QString* Error) {
  if (Empty()) {
    if (Error) *Error = QStringLiteral("%1: empty image").arg(Name);
    return false;
  }
  TImageWriteOptions Options;
  Options.KeepAlpha = FHasAlphaChannel;
  Options.ExtractAlpha = FExtractAlphaChannel;
  Options.Prop = Prop;
  return WriteImageFile(Name, ImageView(*this), Options, Error);
}

bool TGR32_Bitmap::SetWallpaper(const QString& Name) {
  if (!SaveImageEn(Name)) return false;
  return SetDesktopWallpaper(Name);
}

// ---------------------------------------------------------------- pixel operations

void TGR32_Bitmap::DrawMask(const TBitmap32& Mask, bool Inverse) {
  // The design pairs the two bitmaps pixel by pixel and expects equal sizes; anything else
  // is limited to the common area instead of reading past the smaller one.
  const int32_t W = std::min(Width(), Mask.Width()), H = std::min(Height(), Mask.Height());
  for (int32_t Y = 0; Y < H; ++Y) {
    const TColor32* M = Mask.ScanLine(Y);
    TColor32* P = ScanLine(Y);
    for (int32_t X = 0; X < W; ++X) {
      uint32_t L = Intensity(M[X]);
      if (Inverse) L = 255 - L;
      if (L < (P[X] >> 24)) P[X] = SetAlpha(P[X], uint8_t(L));
    }
  }
  Changed();
}

void TGR32_Bitmap::DrawMask(const TBitmap32& Mask, TColor32 BackColor, bool Inverse) {
  if (Mask.Empty()) return;
  const int32_t W = std::min(Width(), Mask.Width()), H = std::min(Height(), Mask.Height());
  for (int32_t Y = 0; Y < H; ++Y) {
    const TColor32* M = Mask.ScanLine(Y);
    TColor32* P = ScanLine(Y);
    for (int32_t X = 0; X < W; ++X) {
      uint32_t L = Intensity(M[X]);
      if (Inverse) L = 255 - L;
      const double Wt = L / 255.0;
      TColor32 C = P[X] & 0xFF000000u;
      for (int Shift = 0; Shift < 24; Shift += 8) {
        const double Own = (P[X] >> Shift) & 0xFF, Back = (BackColor >> Shift) & 0xFF;
        C |= TColor32(Round(Wt * Back + (1.0 - Wt) * Own)) << Shift;
      }
      P[X] = C;
    }
  }
  Changed();
}

void TGR32_Bitmap::DrawCrop(const TBitmap32& Image, TFloatRect Crop) {
  DrawCrop(Image, Crop, TPoint{Image.Width(), Image.Height()});
}

void TGR32_Bitmap::DrawCrop(const TBitmap32& Image, TFloatRect Crop, TPoint Size) {
  if (Image.Empty()) return;
  SetSize(Size.X, Size.Y);
  if (Empty()) return;
  const TRect Src = IntersectRect(RoundRect(NormalizedRect(RectToPixels(Crop, float(Image.Width()), float(Image.Height())))),
                                  Image.BoundsRect());
  if (Src.IsEmpty()) return;
  Image.DrawTo(*this, BoundsRect(), Src);
}

void TGR32_Bitmap::DrawConture(TColor32 Color, TRect Size) {
  if (Empty()) return;
  const double U = double(Width() + Height()) / 200.0;
  const TRect Inner{Round(Size.Left * U), Round(Size.Top * U), Width() - Round(Size.Right * U),
                    Height() - Round(Size.Bottom * U)};
  TBitmap32 Copy;
  Copy.Assign(*this);
  Clear(Color);
  if (!Inner.IsEmpty()) Copy.DrawTo(*this, Inner);
}

void TGR32_Bitmap::DrawShadow(TColor32 Color, float Length, float Angle, float Smooth) {
  if (Empty()) return;
  const float U = 2.0f * float(Width() + Height()) / 100.0f;
  const TFloatPoint Offset = RotatePoint(TFloatPoint{0, U * Length}, Angle);
  TBitmap32 Result;
  DrawSoftShadow(*this, Result, U / 10.0f * Smooth, Round(Offset.X), Round(Offset.Y), Color);
  // No pixel ends fully transparent: hit testing by alpha then still finds the layer.
  for (int32_t Y = 0; Y < Result.Height(); ++Y) {
    TColor32* P = Result.ScanLine(Y);
    for (int32_t X = 0; X < Result.Width(); ++X) {
      const uint32_t A = P[X] >> 24;
      if (A < 255) P[X] = SetAlpha(P[X], uint8_t(A + 1));
    }
  }
  SetSize(Result.Width(), Result.Height());
  std::memcpy(Bits(), Result.Bits(), size_t(Result.Width()) * size_t(Result.Height()) * sizeof(TColor32));
  Changed();
}

// ---------------------------------------------------------------- stored names

namespace {
thread_local TStoredNameScope* CurrentScope = nullptr;
}  // namespace

TStoredNameScope::TStoredNameScope() : FOuter(CurrentScope) { CurrentScope = this; }
TStoredNameScope::~TStoredNameScope() { CurrentScope = FOuter; }
TStoredNameScope* TStoredNameScope::Current() { return CurrentScope; }

QString TStoredNameScope::NameFor(const QString& File, const QString& Ext, const QString& Proposed) {
  const QString Key = File + u'\n' + Ext;
  if (const auto It = FNames.constFind(Key); It != FNames.constEnd()) return *It;
  // A bitmap whose file changed through undo may still carry the name another file now has.
  QString Name = Proposed;
  while (Name.isEmpty() || FUsed.contains(Name.toLower())) Name = UniqueTimeName();
  FNames.insert(Key, Name);
  FUsed.insert(Name.toLower());
  return Name;
}

QString TGR32_Bitmap::GetOldSavedName() const {
  if (FName.isEmpty() || IsUnresolvedName()) return QString();
  if (FFlags.Contains(TGR32_BitmapFlag::bfReplacedToBlank)) return QString();
  if (DataFolders::InBase(FName)) return QString();
  return FName;
}

QString TGR32_Bitmap::GetNewSavedName() {
  if (FName.isEmpty()) return QString();
  if (IsUnresolvedName()) return FName;
  if (DataFolders::InBaseOrAdvance(FName)) {
    // Shipped files stay where they are, under whatever name they have. The user's own files travel
    // in the archive under their relative name, which must then be a valid archive name; one that is
    // not goes in under a generated name like any other photo.
    const QString Relative = DataFolders::ExpandBaseOrAdvance(FName);
    if (DataFolders::InBase(FName) || IsValidArchivePath(Relative)) return Relative;
  }
  if (FFlags.Contains(TGR32_BitmapFlag::bfReplacedToBlank)) return DataFolders::ExpandBase(BlankImageName.toString());
  const QString Ext = StoredExtension();
  if (TStoredNameScope* Scope = TStoredNameScope::Current())
    FStoredName = Scope->NameFor(FName, Ext, FStoredName);
  if (FStoredName.isEmpty()) FStoredName = UniqueTimeName();
  return FStoredName + Ext;
}

QString TGR32_Bitmap::StoredExtension() const {
  if (!FStoredExt.isEmpty()) return FStoredExt;
  // The file's own extension when it can be part of an archive name ("2 final", "JPEG~", "закат" or
  // one of 40 letters cannot); else the one its content calls for, else none: the reader decides the
  // format from the content anyway.
  const QString Suffix = QFileInfo(FName).suffix();
  const bool Plain = !Suffix.isEmpty() && Suffix.size() <= MaxStoredExtLength &&
                     std::all_of(Suffix.begin(), Suffix.end(),
                                 [](QChar C) { return C.unicode() < 128 && C.isLetterOrNumber(); });
  if (Plain) return u'.' + Suffix;
  const QString FromContent = ImageFileExtension(FName);
  return FromContent.isEmpty() ? QString() : u'.' + FromContent;
}

QString TGR32_Bitmap::GetNormalizeName() const {
  if (FFlags.Contains(TGR32_BitmapFlag::bfReplacedToBlank)) return DataFolders::CollapseBase(BlankImageName.toString());
  return FName;
}

void TGR32_Bitmap::GetUsesFile(QStringList& List) {
  const QString Old = GetOldSavedName();
  if (Old.isEmpty()) return;
  List.append(Old);
  List.append(GetNewSavedName());
}

// ---------------------------------------------------------------- persistence

void TGR32_Bitmap::LoadSonTags(const TSonTag& Parent, const QString& Path) {
  // First, so a file found missing while its name is read is reported by it. A plain file name for
  // messages only: no folder, nothing that could reach a path.
  if (const TSonTag* Source = Parent.FindLastTag(SourceTag))
    FSourceName = QFileInfo(QString(Source->Value()).replace(u'\\', u'/')).fileName().left(255);
  for (int I = 0; I < Parent.Count(); ++I) {
    const TSonTag& Tag = Parent.Items(I);
    if (Tag.Name() == SourceTag) continue;
    if (Tag.Name() != NameTag) {
      LoadSonTagsUnknown(Tag);
      continue;
    }
    QString Value = Tag.Value();
    if (Value.isEmpty()) continue;
    const qsizetype Before = Value.size();
    Value.remove(QStringLiteral("$DataFolder$"), Qt::CaseInsensitive);
    // "$DataFolder$\Frame\a.png" names a file relative to the data folders, not the root.
    if (Value.size() != Before) {
      while (Value.startsWith(u'/') || Value.startsWith(u'\\')) Value.remove(0, 1);
    }
    QString Resolved;
    if (Path.isEmpty() && QString(Value).replace(u'\\', u'/').compare(BlankImageName, Qt::CaseInsensitive) == 0) {
      // The template placeholder is always the shipped blank image: a file of that name in the
      // user's folder or in the project must not stand in for it.
      const QString Blank = DataFolders::CollapseBase(BlankImageName.toString());
      if (Blank != BlankImageName) Resolved = Blank;
    } else {
      Resolved = DataFolders::ResolveDocumentName(Path, Value);
    }
    FSourceFor = Resolved.isEmpty() ? Path + Value : Resolved;
    if (Resolved.isEmpty()) {
      // Outside every data folder (absolute path, "..", a link leading out): never opened,
      // never packed, reported missing; the tree keeps the text.
      FUnresolvedName = Path + Value;
      SetName(FUnresolvedName);
      if (AddMissingFile(FUnresolvedName, SourceName())) DoOnRebuild();
    } else {
      SetName(Resolved);
    }
  }
}

void TGR32_Bitmap::SaveSonTags(TSonTag& Parent, const QString& Path) {
  const QString Stored = GetNewSavedName();
  Parent.Add(NameTag.toString(), Path + Stored);
  // A photo packed under a generated name keeps the name the user knows it by.
  const QString Source = SourceName();
  if (!Stored.isEmpty() && !Source.isEmpty() && QFileInfo(Stored).fileName() != Source &&
      !FFlags.Contains(TGR32_BitmapFlag::bfReplacedToBlank))
    Parent.Add(SourceTag.toString(), Source);
  SaveSonTagsUnknown(Parent);
}

void TGR32_Bitmap::LoadSonTagsUnknown(const TSonTag&) {}

void TGR32_Bitmap::SaveSonTagsUnknown(TSonTag&) {}

}  // namespace mozaro
