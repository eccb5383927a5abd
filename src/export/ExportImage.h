// A page turned into an image file: rendering at full print size, the six writers, the in-memory JPEG
// of the quality preview, the wallpaper, and the rules every output file obeys.
#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "components/ImageFile.h"
#include "engine/TGR32_CorePage.h"
#include "raster/Geometry.h"
#include "raster/TBitmap32.h"

namespace mozaro {

class TGR32_CoreProject;

// ---------------------------------------------------------------- limits

/// Resolutions an export or a print sheet may be made at, in dots per inch.
inline constexpr float MinExportDpi = 1;
inline constexpr float MaxExportDpi = 2400;

/// Pixel size of Width × Height in Units at Dpi (each side converted to inches and multiplied by the dpi,
/// rounded), exchanged when Portrait. False with Error when the dpi is outside MinExportDpi–MaxExportDpi
/// or a side is not above zero, or the result exceeds the page bitmap limits (each side ≤ MaxPageSide,
/// area ≤ MaxPagePixels): such a size is refused before anything is allocated, never reduced.
[[nodiscard]] bool PrintPixelSize(float Width, float Height, TGR32_PageFormatUnits Units, float Dpi, bool Portrait,
                                  TPoint& Size, QString* Error = nullptr);
/// The page's full print size at Dpi (at or below 0: the format's own resolution), checked as above.
[[nodiscard]] bool PagePrintSize(const TGR32_CorePage& Page, float Dpi, TPoint& Size, QString* Error = nullptr);

// ---------------------------------------------------------------- rendering

/// Image becomes Page at Size (cleared to transparent, then the page painted into its bounds at the target's
/// resolution, in release quality unless Flag holds pptDesigned). False with Error when Size breaks the page
/// bitmap limits or the pixels cannot be allocated; Image is then empty.
[[nodiscard]] bool RenderPageAt(TGR32_CorePage& Page, TBitmap32& Image, TPoint Size, TGR32_PagePaintToFlag Flag = {},
                                QString* Error = nullptr);
/// Page at its full print size at Dpi (at or below 0: the format's own).
[[nodiscard]] bool RenderPage(TGR32_CorePage& Page, TBitmap32& Image, float Dpi = 0, QString* Error = nullptr);

/// The 24-bit form written to files: Image's colour bytes with every pixel opaque
/// (QImage::Format_RGB32), carrying Dpi as its resolution when above zero. Null for an empty image.
QImage ToRgb24(const TBitmap32& Image, float Dpi = 0);

// ---------------------------------------------------------------- writers

/// The six export formats, chosen by the file's extension (case-insensitive).
enum class TExportFormat : uint8_t {
  efUnknown = 0,
  efJpeg = 1,
  efPng = 2,
  efBmp = 3,
  efTga = 4,
  efTiff = 5,
  efGif = 6
};

/// ".jpg", ".jpeg", ".png", ".bmp", ".tga", ".tif", ".tiff", ".gif"; anything else is efUnknown.
TExportFormat ExportFormatFromName(const QString& Path);

/// The file bytes of Image in Format. JPEG uses Prop's quality, smoothing and optimal-Huffman setting; TIFF is
/// LZW-compressed; Dpi (when above zero) is recorded where the format holds a resolution (JPEG, PNG, BMP,
/// TIFF). Alpha is never written. Empty on failure.
QByteArray EncodeExportImage(const QImage& Image, TExportFormat Format, const TGR32_ImageEnSaveProp& Prop = {},
                             float Dpi = 0);

/// The JPEG the quality preview shows, in memory; its size is what the preview reports.
QByteArray EncodeJpegPreview(const QImage& Image, const TGR32_ImageEnSaveProp& Prop);
/// The file the quality preview writes its JPEG to: "TWJpegProperty.jpg" inside the project's private temporary
/// folder, never a predictable name in the shared temporary folder. Empty when the project has no folder.
QString JpegPreviewFileName(const TGR32_CoreProject& Project);
/// Uncompressed size of a W × H 24-bit picture in kilobytes, to the nearest integer (1000 × 1000 → 2930).
int64_t UncompressedSizeKB(TPoint Size);
/// Bytes in kilobytes, to the nearest integer.
int64_t CompressedSizeKB(int64_t Bytes);

// ---------------------------------------------------------------- output rules

/// Asked for every existing file an output would replace; true allows it.
using TOverwriteConsent = std::function<bool(const QString& Path)>;

/// What an output may replace.
struct TOutputPolicy {
  /// Null refuses every existing file (the command line without --force).
  TOverwriteConsent Consent;
  /// Files never replaced, whatever the consent: the photos and pictures the open project uses.
  QStringList Protected;
};

/// A policy that replaces existing files without asking (still never a protected one).
TOutputPolicy OverwriteAlways(QStringList Protected = {});

/// The files Page's project uses (every page's backgrounds and layers), or the page's own without a project.
QStringList ProjectUsedFiles(TGR32_CorePage& Page);

/// True when Path may be written under Policy: it is not a folder, not one of the protected files, and either
/// does not exist or the consent allows replacing it. Otherwise false with Error.
[[nodiscard]] bool CheckOutputPath(const QString& Path, const TOutputPolicy& Policy, QString* Error = nullptr);

// ---------------------------------------------------------------- export

/// Settings of one page export.
struct TExportOptions {
  /// JPEG settings; a fresh object per export, as the editor makes one.
  TGR32_ImageEnSaveProp Prop;
  /// Resolution of the rendering; at or below 0 the page format's own.
  float Dpi = 0;
  TOutputPolicy Policy;
};

/// Writes Image (already 24-bit) to Path in the format of its extension, atomically: a failure leaves an old
/// file byte-identical. Checks Path against the policy first.
[[nodiscard]] bool WriteExportImage(const QString& Path, const QImage& Image, const TExportOptions& Options,
                                    QString* Error = nullptr);

/// The page as an image file: rendered at full print size, converted to 24-bit, written by extension.
/// Nothing is rendered when the path or the size is refused.
[[nodiscard]] bool ExportPage(TGR32_CorePage& Page, const QString& Path, const TExportOptions& Options,
                              QString* Error = nullptr);

/// "Wallpaper/Wallpaper.bmp" in the user's data folder (whether or not it exists yet).
QString WallpaperFileName();
/// Renders Page at full print size, writes it as Path (atomically, replacing the previous wallpaper) and
/// makes it the desktop wallpaper. False when the file cannot be written or the desktop not be told.
[[nodiscard]] bool ExportWallpaper(TGR32_CorePage& Page, const QString& Path, QString* Error = nullptr);

}  // namespace mozaro
