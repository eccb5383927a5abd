// Image files: the program's one image-reading function, the header-only size probe and
// the writers for the six export formats (plus the grey ".mask" form).
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace mozaro {

// ---------------------------------------------------------------- limits

/// Largest image file read at all (bytes).
inline constexpr int64_t MaxImageFileBytes = int64_t(512) * 1024 * 1024;
/// Largest side an image may declare.
inline constexpr int32_t MaxImageSide = 65535;
/// Largest pixel count an image may declare (1 GiB as ARGB32).
inline constexpr int64_t MaxImagePixels = int64_t(268435456);
/// Qt's decoder allocation limit, set explicitly (megabytes).
inline constexpr int MaxImageAllocationMB = 1024;
/// Progressive JPEGs with more scans than this are refused (decode time stays bounded).
inline constexpr int MaxJpegScans = 1000;

// ---------------------------------------------------------------- reading

/// Why an image could not be read; every value but None makes the file count as missing.
enum class TImageReadError : uint8_t {
  None = 0,
  NotRegularFile = 1,  // missing, directory, FIFO, device
  FileTooLarge = 2,
  EmptyFile = 3,
  UnsupportedFormat = 4,  // not one of JPEG, PNG, BMP, GIF, TIFF, WebP
  DeclaredSizeTooLarge = 5,
  DecodeFailed = 6,
};

struct TImageReadOptions {
  /// Size the caller needs, in displayed orientation; JPEG files decode in the DCT domain
  /// at the smallest scale (n/8) whose result still covers it. Empty: full size.
  QSize Wanted;
  /// Restrict the JPEG scale to 1/8, 1/4, 1/2, 1/1 (the libjpeg-turbo SIMD scales).
  bool PowerOfTwoScale = false;
};

struct TImageReadResult {
  QImage Image;  ///< QImage::Format_ARGB32 (the layout of TBitmap32); null on failure
  bool HasAlphaChannel = false;
  /// Full size of the picture in displayed orientation (Image may be smaller: JPEG scaling).
  QSize SourceSize;
  TImageReadError Error = TImageReadError::None;
  QString Message;
  explicit operator bool() const { return Error == TImageReadError::None; }
};

/// Reads an image file: a regular file under the size cap whose content (never its
/// extension) is one of the six formats, declared size within the limits, EXIF
/// orientation applied, converted to ARGB32. Never blocks on FIFOs or devices and
/// never throws.
TImageReadResult ReadImageFile(const QString& Path, const TImageReadOptions& Options = {});
/// Same, from bytes already in memory.
TImageReadResult ReadImageData(const QByteArray& Data, const TImageReadOptions& Options = {});

/// The usual extension ("jpg", "png", "gif", "bmp", "tif", "webp") of the readable image format the
/// file's first bytes announce; empty when they announce none or the file is no regular file. Reads a
/// few bytes only and never blocks.
QString ImageFileExtension(const QString& Path);

/// Pixel size of an image file in displayed orientation, reading only its header;
/// an invalid QSize when the file would not load.
QSize ReadImageFileSize(const QString& Path);

/// Rough peak memory in bytes of ReadImageFile(Path, Options), from the header only: the
/// file's bytes, the decoder's own buffers (a progressive JPEG keeps all its coefficients,
/// two bytes for each pixel of each component at full size, whatever the output scale) and
/// the decoded image with its conversion; -1 when the file would not load.
int64_t EstimateImageReadBytes(const QString& Path, const TImageReadOptions& Options = {});

/// EXIF orientation (1-8) stored in the JPEG bytes; 1 when absent or malformed.
int32_t JpegExifOrientation(const QByteArray& Data);
/// Image turned to displayed orientation for an EXIF orientation value (1-8; others: unchanged).
QImage ApplyExifOrientation(const QImage& Image, int32_t Orientation);

// ---------------------------------------------------------------- writing

/// JPEG settings of a write.
class TGR32_ImageEnSaveProp {
 public:
  struct TJPEG {
    int32_t Compress = 80;  ///< quality 1-100
    int32_t Smooth = 0;     ///< smoothing 0-100
    bool Optimaze = true;   ///< optimal Huffman tables
  };
  TJPEG JPEG;
};

enum class TImageWriteFormat : uint8_t { Unknown, Jpeg, Png, Bmp, Tiff, Gif, Tga, Mask };

/// Writer format by the file's extension; ".mask" and ".frame" give Mask (JPEG data).
TImageWriteFormat ImageWriteFormatFromName(const QString& Path);

struct TImageWriteOptions {
  bool KeepAlpha = false;     ///< write the alpha channel where the format has one
  bool ExtractAlpha = false;  ///< Mask format: write the alpha channel as a grey image
  const TGR32_ImageEnSaveProp* Prop = nullptr;  ///< JPEG settings; none: the defaults
};

/// Encodes Image (any format; converted to ARGB32) for the format of Path's extension and
/// writes it atomically (temporary file, sync, rename): on failure the old file is
/// untouched. Error receives a reason with the system's error text.
[[nodiscard]] bool WriteImageFile(const QString& Path, const QImage& Image, const TImageWriteOptions& Options,
                                  QString* Error = nullptr);

/// JPEG bytes (4:2:0) through libjpeg-turbo; Grey writes one channel (the intensity, or
/// the alpha channel with GreyFromAlpha). Empty on failure.
QByteArray EncodeJpeg(const QImage& Image, const TGR32_ImageEnSaveProp::TJPEG& Settings, bool Grey = false,
                      bool GreyFromAlpha = false);
/// Uncompressed 32-bit TGA, top-left origin, alpha kept.
QByteArray EncodeTga(const QImage& Image);
/// GIF with up to 256 colours; pixels with alpha below 128 become the transparent index
/// when KeepAlpha. Empty on failure.
QByteArray EncodeGif(const QImage& Image, bool KeepAlpha);

}  // namespace mozaro
