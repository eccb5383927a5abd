// A page turned into an image file.
#include "export/ExportImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include "components/QvoUtils.h"
#include "components/TGR32_Bitmap.h"
#include "components/Wallpaper.h"
#include "engine/EngineValues.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "raster/Rounding.h"
#include "storage/FileUtils.h"
#include "storage/TManagerFolder.h"

namespace mozaro {

namespace {

// A null Error is left alone, so every caller may pass nullptr and still get the false result.
void SetError(QString* Error, const QString& Text) {
  if (Error) *Error = Text;
}

// Inches in one metre, for converting between dpi and QImage's dots per metre.
constexpr double InchesPerMetre = 39.37007874015748;

/// Records Dpi in the JFIF header libjpeg writes first (APP0: "JFIF\0", version, units, densities).
void SetJfifDensity(QByteArray& Jpeg, float Dpi) {
  // In the JFIF layout, bytes 0–17 hold the SOI and APP0 markers, the segment length, the "JFIF\0"
  // identifier, the version, the units byte (13) and the big-endian X and Y densities (14–17); a
  // shorter buffer, a dpi at or below zero or another first segment leaves the bytes unchanged.
  if (Dpi <= 0 || Jpeg.size() < 18) return;
  auto* B = reinterpret_cast<uint8_t*>(Jpeg.data());
  if (B[0] != 0xFF || B[1] != 0xD8 || B[2] != 0xFF || B[3] != 0xE0 || std::memcmp(B + 6, "JFIF\0", 5) != 0) return;
  // The dpi is rounded and clamped to the 16-bit field: 300.4 gives 300, written as 0x01, 0x2C in
  // both density fields.
  const auto D = uint16_t(std::clamp(Round(Dpi), 1, 65535));
  B[13] = 1;  // dots per inch
  B[14] = uint8_t(D >> 8);
  B[15] = uint8_t(D & 0xFF);
  B[16] = uint8_t(D >> 8);
  B[17] = uint8_t(D & 0xFF);
}

// Failing to open the buffer or to write returns an empty array, which callers take as an encoding
// failure.
QByteArray EncodeWithQt(const QImage& Image, const char* Format, int Compression) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  if (!Buffer.open(QIODevice::WriteOnly)) return {};
  QImageWriter Writer(&Buffer, Format);
  if (Compression >= 0) Writer.setCompression(Compression);
  if (!Writer.write(Image)) return {};
  return Bytes;
}

/// Path with symbolic links resolved where it exists, else its absolute form: the name two paths are
/// compared by.
QString ComparablePath(const QString& Path) {
  // canonicalFilePath is empty for a path that does not exist, hence the cleaned absolute form as
  // fallback.
  const QFileInfo Info(Path);
  const QString Canonical = Info.canonicalFilePath();
  return Canonical.isEmpty() ? QDir::cleanPath(Info.absoluteFilePath()) : Canonical;
}

}  // namespace

// ---------------------------------------------------------------- limits

bool PrintPixelSize(float Width, float Height, TGR32_PageFormatUnits Units, float Dpi, bool Portrait, TPoint& Size,
                    QString* Error) {
  // The negated range test refuses a NaN dpi as well.
  if (!(Dpi >= MinExportDpi && Dpi <= MaxExportDpi)) {
    SetError(Error, QStringLiteral("resolution %1 dpi is outside %2 to %3 dpi")
                        .arg(double(Dpi))
                        .arg(double(MinExportDpi))
                        .arg(double(MaxExportDpi)));
    return false;
  }
  if (!(Width > 0 && Height > 0) || !std::isfinite(Width) || !std::isfinite(Height)) {
    SetError(Error, QStringLiteral("the paper size is not above zero"));
    return false;
  }
  // Each side is converted to pixels and rounded to the nearest integer: A4 in millimetres at 300
  // dpi is 2480.3 × 3507.9, giving 2480 × 3508.
  const double W = std::nearbyint(double(UnitsConvert(Units, TGR32_PageFormatUnits::pfuPx, Dpi, Width)));
  const double H = std::nearbyint(double(UnitsConvert(Units, TGR32_PageFormatUnits::pfuPx, Dpi, Height)));
  if (!(W >= 1 && H >= 1)) {
    SetError(Error, QStringLiteral("the size is below one pixel at %1 dpi").arg(double(Dpi)));
    return false;
  }
  // Compared in double, so the area test cannot overflow.
  if (W > MaxPageSide || H > MaxPageSide || W * H > double(MaxPagePixels)) {
    SetError(Error, QStringLiteral("%1 × %2 pixels is larger than the %3 pixels per side and %4 megapixels allowed")
                        .arg(W, 0, 'f', 0)
                        .arg(H, 0, 'f', 0)
                        .arg(MaxPageSide)
                        .arg(MaxPagePixels / 1000000));
    return false;
  }
  // Portrait swaps the converted sides, so Width becomes the pixel height.
  Size = Portrait ? TPoint{int32_t(H), int32_t(W)} : TPoint{int32_t(W), int32_t(H)};
  return true;
}

bool PagePrintSize(const TGR32_CorePage& Page, float Dpi, TPoint& Size, QString* Error) {
  const TGR32_PageFormat& F = Page.PageFormat();
  // A Dpi at or below zero falls back to the format's Quality.
  return PrintPixelSize(F.Width(), F.Height(), F.Units(), Dpi > 0 ? Dpi : F.Quality(),
                        F.Orientation() == TGR32_PageFormatOrientation::pfoPortrait, Size, Error);
}

// ---------------------------------------------------------------- rendering

bool RenderPageAt(TGR32_CorePage& Page, TBitmap32& Image, TPoint Size, TGR32_PagePaintToFlag Flag, QString* Error) {
  // Repeats the PrintPixelSize limits for callers passing their own Size; the area is multiplied
  // in 64 bits to avoid overflow.
  if (Size.X < 1 || Size.Y < 1 || Size.X > MaxPageSide || Size.Y > MaxPageSide ||
      int64_t(Size.X) * Size.Y > MaxPagePixels) {
    Image.Delete();
    SetError(Error, QStringLiteral("cannot render the page at %1 × %2 pixels").arg(Size.X).arg(Size.Y));
    return false;
  }
  // A large page can make SetSize throw std::bad_alloc; it is reported as a false result instead
  // of propagating.
  try {
    Image.SetSize(Size.X, Size.Y);
  } catch (const std::bad_alloc&) {
    Image.Delete();
    SetError(Error, QStringLiteral("not enough memory for %1 × %2 pixels").arg(Size.X).arg(Size.Y));
    return false;
  }
  // Cleared to transparent, so parts the page does not paint stay transparent.
  Image.Clear(0);
  // The caller's flag is added to the page's own paint flag, not substituted for it.
  Page.PaintTo(Image, Image.BoundsRect(), Flag | Page.PaintToFlag());
  return true;
}

bool RenderPage(TGR32_CorePage& Page, TBitmap32& Image, float Dpi, QString* Error) {
  TPoint Size;
  if (!PagePrintSize(Page, Dpi, Size, Error)) {
    // Emptied here too, so any failed render leaves Image empty.
    Image.Delete();
    return false;
  }
  return RenderPageAt(Page, Image, Size, {}, Error);
}

QImage ToRgb24(const TBitmap32& Image, float Dpi) {
  if (Image.Empty()) return {};
  // The bitmap's memory is QImage::Format_ARGB32; RGB32 ignores the alpha byte but requires it to be 0xFF,
  // so the copy sets it.
  QImage Result(Image.Width(), Image.Height(), QImage::Format_RGB32);
  if (Result.isNull()) return {};
  for (int32_t Y = 0; Y < Image.Height(); ++Y) {
    const TColor32* Src = Image.ScanLine(Y);
    auto* Dst = reinterpret_cast<uint32_t*>(Result.scanLine(Y));
    // ORing in 0xFF000000 makes the alpha byte opaque and keeps the colour bytes.
    for (int32_t X = 0; X < Image.Width(); ++X) Dst[X] = Src[X] | 0xFF000000u;
  }
  if (Dpi > 0) {
    // Example: 300 dpi × 39.37 = 11811.02, stored as 11811 dots per metre on both axes.
    const int Dpm = Round(double(Dpi) * InchesPerMetre);
    Result.setDotsPerMeterX(Dpm);
    Result.setDotsPerMeterY(Dpm);
  }
  return Result;
}

// ---------------------------------------------------------------- writers

TExportFormat ExportFormatFromName(const QString& Path) {
  // suffix() is the text after the last dot: "photo.JPG" gives "jpg", a name without a dot gives
  // an empty suffix and so efUnknown.
  const QString Ext = QFileInfo(Path).suffix().toLower();
  using enum TExportFormat;
  if (Ext == u"jpg" || Ext == u"jpeg") return efJpeg;
  if (Ext == u"png") return efPng;
  if (Ext == u"bmp") return efBmp;
  if (Ext == u"tga") return efTga;
  if (Ext == u"tif" || Ext == u"tiff") return efTiff;
  if (Ext == u"gif") return efGif;
  return efUnknown;
}

QByteArray EncodeExportImage(const QImage& Image, TExportFormat Format, const TGR32_ImageEnSaveProp& Prop, float Dpi) {
  if (Image.isNull()) return {};
  QImage Src = Image.format() == QImage::Format_RGB32 ? Image : Image.convertToFormat(QImage::Format_RGB32);
  if (Src.isNull()) return {};
  if (Dpi > 0) {
    const int Dpm = Round(double(Dpi) * InchesPerMetre);
    Src.setDotsPerMeterX(Dpm);
    Src.setDotsPerMeterY(Dpm);
  }
  switch (Format) {
    case TExportFormat::efJpeg: {
      QByteArray Bytes = EncodeJpeg(Src, Prop.JPEG);
      // The JFIF density fields are overwritten with Dpi in dots per inch; with no dpi they stay
      // as encoded.
      SetJfifDensity(Bytes, Dpi);
      return Bytes;
    }
    case TExportFormat::efPng:
      return EncodeWithQt(Src, "png", -1);
    case TExportFormat::efBmp:
      return EncodeWithQt(Src, "bmp", -1);
    case TExportFormat::efTiff:
      return EncodeWithQt(Src, "tiff", 1);  // 1: LZW in Qt's TIFF writer
    case TExportFormat::efTga:
      return EncodeTga(Src);
    case TExportFormat::efGif:
      return EncodeGif(Src, false);
    // efUnknown and any other value yield empty bytes, the same signal as a failed encoding.
    default:
      return {};
  }
}

QByteArray EncodeJpegPreview(const QImage& Image, const TGR32_ImageEnSaveProp& Prop) {
  // Dpi stays at its default 0, so no resolution is recorded in the preview.
  return EncodeExportImage(Image, TExportFormat::efJpeg, Prop);
}

QString JpegPreviewFileName(const TGR32_CoreProject& Project) {
  const QString Folder = Project.TempFolder();
  if (Folder.isEmpty()) return {};
  return QDir(Folder).filePath(QStringLiteral("TWJpegProperty.jpg"));
}

int64_t UncompressedSizeKB(TPoint Size) {
  // Three bytes per pixel, negative sides counted as zero: 1000 × 1000 gives 3,000,000 / 1024 =
  // 2929.7, rounded to 2930.
  return Round64(double(std::max(Size.X, 0)) * double(std::max(Size.Y, 0)) * 3 / 1024);
}

int64_t CompressedSizeKB(int64_t Bytes) { return Round64(double(std::max<int64_t>(Bytes, 0)) / 1024); }

// ---------------------------------------------------------------- output rules

TOutputPolicy OverwriteAlways(QStringList Protected) {
  // The consent returns true for every path; CheckOutputPath still honours the protected list.
  return TOutputPolicy{[](const QString&) { return true; }, std::move(Protected)};
}

QStringList ProjectUsedFiles(TGR32_CorePage& Page) {
  QStringList Pairs;
  if (TGR32_CoreProject* Project = Page.Project())
    Project->Pages().GetUsesFile(Pairs);
  else
    Page.GetUsesFile(Pairs);
  // The list holds (file, stored name) pairs; the files are what must not be replaced.
  QStringList Files;
  // Even indices hold each pair's file, odd ones its stored name; empty file entries are skipped.
  for (qsizetype I = 0; I < Pairs.size(); I += 2)
    if (!Pairs[I].isEmpty()) Files.append(Pairs[I]);
  return Files;
}

bool CheckOutputPath(const QString& Path, const TOutputPolicy& Policy, QString* Error) {
  if (Path.isEmpty()) {
    SetError(Error, QStringLiteral("no output file given"));
    return false;
  }
  const QFileInfo Info(Path);
  if (Info.isDir()) {
    SetError(Error, QStringLiteral("%1 is a folder").arg(Path));
    return false;
  }
  // QFileInfo::exists follows links, so a dangling symbolic link reports false; isSymLink keeps
  // such a path in the checks below.
  if (!Info.exists() && !Info.isSymLink()) return true;
  // Both sides are compared resolved, so a relative name or a link pointing at a protected file is
  // still caught.
  const QString Target = ComparablePath(Path);
  for (const QString& Used : Policy.Protected) {
    if (ComparablePath(Used) == Target) {
      SetError(Error, QStringLiteral("%1 is a picture the project uses; choose another name").arg(Path));
      return false;
    }
  }
  // A null Consent refuses every existing file; otherwise the callback decides per path.
  if (!Policy.Consent || !Policy.Consent(Path)) {
    SetError(Error, QStringLiteral("%1 exists and is not replaced").arg(Path));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- export

bool WriteExportImage(const QString& Path, const QImage& Image, const TExportOptions& Options, QString* Error) {
  const TExportFormat Format = ExportFormatFromName(Path);
  if (Format == TExportFormat::efUnknown) {
    SetError(Error, QStringLiteral("%1: unsupported file type (use .jpg, .png, .bmp, .tga, .tif or .gif)").arg(Path));
    return false;
  }
  if (!CheckOutputPath(Path, Options.Policy, Error)) return false;
  if (Image.isNull()) {
    SetError(Error, QStringLiteral("%1: empty image").arg(Path));
    return false;
  }
  // The dpi is recovered from the image: 11811 dots per metre gives 299.9994, which the JPEG
  // header rounds to 300; no density gives 0, so none is recorded.
  const float Dpi = Image.dotsPerMeterX() > 0 ? float(Image.dotsPerMeterX() / InchesPerMetre) : 0;
  const QByteArray Bytes = EncodeExportImage(Image, Format, Options.Prop, Dpi);
  // Encoding finishes before the file is touched, so a failed encoding never alters an existing
  // file.
  if (Bytes.isEmpty()) {
    SetError(Error, QStringLiteral("%1: encoding failed").arg(Path));
    return false;
  }
  return WriteFileAtomic(Path, Bytes, Error);
}

bool ExportPage(TGR32_CorePage& Page, const QString& Path, const TExportOptions& Options, QString* Error) {
  if (ExportFormatFromName(Path) == TExportFormat::efUnknown) {
    SetError(Error, QStringLiteral("%1: unsupported file type (use .jpg, .png, .bmp, .tga, .tif or .gif)").arg(Path));
    return false;
  }
  TOutputPolicy Policy = Options.Policy;
  // The project's own pictures join the caller's protected files for both path checks.
  Policy.Protected += ProjectUsedFiles(Page);
  if (!CheckOutputPath(Path, Policy, Error)) return false;
  TPoint Size;
  // The size is checked before rendering, so a refused size allocates nothing.
  if (!PagePrintSize(Page, Options.Dpi, Size, Error)) return false;
  QImage Rgb;
  {
    TBitmap32 Rendering;
    if (!RenderPageAt(Page, Rendering, Size, {}, Error)) return false;
    // Same fallback as PagePrintSize, so the recorded resolution matches the rendered one.
    const float Dpi = Options.Dpi > 0 ? Options.Dpi : Page.PageFormat().Quality();
    Rgb = ToRgb24(Rendering, Dpi);
  }
  if (Rgb.isNull()) {
    SetError(Error, QStringLiteral("not enough memory for the 24-bit image"));
    return false;
  }
  // The path was checked above; consent is not asked twice.
  TExportOptions Write = Options;
  // Protected is carried over, so the check in WriteExportImage still refuses the project's files.
  Write.Policy = OverwriteAlways(Policy.Protected);
  return WriteExportImage(Path, Rgb, Write, Error);
}

QString WallpaperFileName() {
  return ManagerFolder().PathCollapse(QStringLiteral("Wallpaper/Wallpaper.bmp"), mffAdvance | mffOverride);
}

bool ExportWallpaper(TGR32_CorePage& Page, const QString& Path, QString* Error) {
  TGR32_Bitmap Rendering;
  // Dpi 0 renders at the page format's own resolution.
  if (!RenderPage(Page, Rendering, 0, Error)) return false;
  // The wallpaper is opaque: the colour bytes as they are, like every other export.
  for (int32_t Y = 0; Y < Rendering.Height(); ++Y) {
    TColor32* Line = Rendering.ScanLine(Y);
    for (int32_t X = 0; X < Rendering.Width(); ++X) Line[X] |= 0xFF000000u;
  }
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(QFileInfo(Path).absolutePath())) {
    SetError(Error, QStringLiteral("cannot create the folder of %1").arg(Path));
    return false;
  }
  QString Why;
  // The save and the desktop call report their reasons through Why, copied into Error on failure.
  if (!Rendering.SaveImageEn(Path, nullptr, &Why)) {
    SetError(Error, Why);
    return false;
  }
  if (!SetDesktopWallpaper(Path, QProcessEnvironment::systemEnvironment(), &Why)) {
    SetError(Error, Why);
    return false;
  }
  return true;
}

}  // namespace mozaro
