#include "components/ImageFile.h"

#include "storage/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <gif_lib.h>

namespace mozaro {

namespace {

// ---------------------------------------------------------------- opening files

/// Opens Path for reading without ever blocking: only a regular, non-empty file under
/// the size cap passes. Returns the descriptor or -1 with Error set.
int OpenImageFile(const QString& Path, int64_t& Size, TImageReadError& Error) {
  const QByteArray Native = QFile::encodeName(Path);
  if (Native.isEmpty()) {
    Error = TImageReadError::NotRegularFile;
    return -1;
  }
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever.
  const int Fd = ::open(Native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (Fd < 0) {
    Error = TImageReadError::NotRegularFile;
    return -1;
  }
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(Fd);
    Error = TImageReadError::NotRegularFile;
    return -1;
  }
  if (St.st_size <= 0) {
    ::close(Fd);
    Error = TImageReadError::EmptyFile;
    return -1;
  }
  if (St.st_size > MaxImageFileBytes) {
    ::close(Fd);
    Error = TImageReadError::FileTooLarge;
    return -1;
  }
  Size = St.st_size;
  return Fd;
}

bool ReadWholeFile(int Fd, int64_t Size, QByteArray& Data) {
  Data.resize(qsizetype(Size));
  int64_t Done = 0;
  while (Done < Size) {
    const ssize_t N = ::read(Fd, Data.data() + Done, size_t(Size - Done));
    if (N < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (N == 0) break;  // the file shrank meanwhile: decode what is there
    Done += N;
  }
  Data.resize(qsizetype(Done));
  return Done > 0;
}

bool IsReadableFormat(const QByteArray& Format) {
  static const QByteArray Known[] = {"jpeg", "jpg", "png", "bmp", "gif", "tiff", "tif", "webp"};
  const QByteArray F = Format.toLower();
  return std::find(std::begin(Known), std::end(Known), F) != std::end(Known);
}

/// The size a reader declares, as positive sides: Qt reports a top-down BMP with a negative height, and
/// QSize::isValid() is false for it, so a check on isValid() alone would let any such size through.
/// QSize() (nothing declared) stays as it is.
QSize DeclaredMagnitude(QSize S) {
  if (S == QSize()) return S;
  return QSize(S.width() == INT_MIN ? INT_MAX : std::abs(S.width()), S.height() == INT_MIN ? INT_MAX : std::abs(S.height()));
}

/// Bytes of a GIF searched for its first frame when the logical screen has a zero side.
constexpr qsizetype GifHeadBytes = 64 * 1024;

/// The picture Qt's GIF reader draws, from the file's first bytes: the logical screen of the header,
/// a zero side of it replaced by the first frame's far edge (left + width, top + height) as Qt does.
/// QSize(0, 0) when that frame is not within Head: such a file is refused, never sized two ways.
QSize GifCanvasSize(const QByteArray& Head) {
  const auto Byte = [&](qsizetype I) { return I < Head.size() ? int(uchar(Head[I])) : -1; };
  const auto Le16 = [&](qsizetype I) { return Byte(I) < 0 || Byte(I + 1) < 0 ? -1 : Byte(I) | (Byte(I + 1) << 8); };
  if (Head.size() < 13) return QSize(0, 0);
  const int W = Le16(6), H = Le16(8);
  if (W > 0 && H > 0) return QSize(W, H);
  qsizetype At = 13;
  if (Byte(10) & 0x80) At += 3 * (qsizetype(1) << ((Byte(10) & 7) + 1));
  while (Byte(At) >= 0) {
    if (Byte(At) == 0x2C) {  // image descriptor
      const int Left = Le16(At + 1), Top = Le16(At + 3), FW = Le16(At + 5), FH = Le16(At + 7);
      if (Left < 0 || Top < 0 || FW < 0 || FH < 0) break;
      return QSize(W > 0 ? W : Left + FW, H > 0 ? H : Top + FH);
    }
    if (Byte(At) != 0x21) break;  // trailer or garbage before any frame
    At += 2;                      // extension introducer and label, then its sub-blocks
    for (int Length = Byte(At); Length > 0; Length = Byte(At)) At += 1 + Length;
    if (Byte(At) < 0) break;
    ++At;  // block terminator
  }
  return QSize(0, 0);
}

/// The size Reader will decode to, as positive sides. For a GIF that is the picture Qt draws the
/// frames onto (GifCanvasSize), whatever Reader.size() says: Qt reports the first frame, so a
/// 49919 x 5 picture would pass as 7 x 5.
QSize DecodedSize(QImageReader& Reader) {
  QSize S = DeclaredMagnitude(Reader.size());
  QIODevice* Device = Reader.device();
  if (Device && Reader.format().toLower() == "gif") {
    // The reader may have moved on in the file: read the header from its start, then put it back.
    QByteArray Head;
    const qint64 At = Device->pos();
    if (!Device->isSequential() && Device->seek(0)) {
      Head = Device->read(GifHeadBytes);
      Device->seek(At);
    }
    S = GifCanvasSize(Head);
  }
  return S;
}

bool DeclaredSizeAllowed(QSize S) {
  return S.width() >= 1 && S.height() >= 1 && S.width() <= MaxImageSide && S.height() <= MaxImageSide &&
         int64_t(S.width()) * S.height() <= MaxImagePixels;
}

TImageReadResult Failure(TImageReadError Error, QString Message) {
  TImageReadResult R;
  R.Error = Error;
  R.Message = std::move(Message);
  return R;
}

// ---------------------------------------------------------------- EXIF orientation

uint32_t ReadU16(const uint8_t* P, bool Motorola) {
  return Motorola ? (uint32_t(P[0]) << 8) | P[1] : (uint32_t(P[1]) << 8) | P[0];
}
uint32_t ReadU32(const uint8_t* P, bool Motorola) {
  return Motorola ? (uint32_t(P[0]) << 24) | (uint32_t(P[1]) << 16) | (uint32_t(P[2]) << 8) | P[3]
                  : (uint32_t(P[3]) << 24) | (uint32_t(P[2]) << 16) | (uint32_t(P[1]) << 8) | P[0];
}

/// Orientation tag of IFD0 of an APP1 "Exif" segment; 1 when absent, invalid or malformed.
int32_t ExifOrientation(const uint8_t* Data, size_t Size) {
  if (Size < 14 || std::memcmp(Data, "Exif\0\0", 6) != 0) return 1;
  const uint8_t* T = Data + 6;
  const size_t TSize = Size - 6;
  bool Motorola;
  if (T[0] == 'I' && T[1] == 'I') {
    Motorola = false;
  } else if (T[0] == 'M' && T[1] == 'M') {
    Motorola = true;
  } else {
    return 1;
  }
  if (ReadU16(T + 2, Motorola) != 42) return 1;
  const uint32_t Ifd = ReadU32(T + 4, Motorola);
  if (Ifd < 8 || size_t(Ifd) + 2 > TSize) return 1;
  const uint32_t Count = ReadU16(T + Ifd, Motorola);
  for (uint32_t I = 0; I < Count; ++I) {
    const size_t E = size_t(Ifd) + 2 + size_t(I) * 12;
    if (E + 12 > TSize) return 1;
    if (ReadU16(T + E, Motorola) != 0x0112) continue;
    if (ReadU16(T + E + 2, Motorola) != 3 || ReadU32(T + E + 4, Motorola) != 1) return 1;
    const uint32_t V = ReadU16(T + E + 8, Motorola);
    return V >= 1 && V <= 8 ? int32_t(V) : 1;
  }
  return 1;
}

// ---------------------------------------------------------------- JPEG through libjpeg-turbo

struct TJpegDecodeState {
  QImage Out;
  int32_t Orientation = 1;
  QSize SourceSize;  // displayed orientation
  bool NeedsGenericReader = false;  // CMYK / YCCK: Qt converts those
  bool TooManyScans = false;
  TImageReadError Error = TImageReadError::None;
  char Message[JMSG_LENGTH_MAX] = {};
};

struct TJpegErrorManager {
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
  TJpegDecodeState* State;
};

[[noreturn]] void JpegErrorExit(j_common_ptr Info) {
  auto* Err = reinterpret_cast<TJpegErrorManager*>(Info->err);
  (*Info->err->format_message)(Info, Err->State->Message);
  std::longjmp(Err->Jump, 1);
}

void JpegSilent(j_common_ptr) {}

void JpegProgress(j_common_ptr Info) {
  if (!Info->is_decompressor) return;
  auto* D = reinterpret_cast<j_decompress_ptr>(Info);
  if (D->input_scan_number > MaxJpegScans) {
    auto* Err = reinterpret_cast<TJpegErrorManager*>(Info->err);
    Err->State->TooManyScans = true;
    std::snprintf(Err->State->Message, JMSG_LENGTH_MAX, "more than %d scans", MaxJpegScans);
    std::longjmp(Err->Jump, 1);
  }
}

int32_t ChooseJpegScale(int32_t Width, int32_t Height, QSize Wanted, bool PowerOfTwo) {
  if (Wanted.width() < 1 || Wanted.height() < 1) return 8;
  for (int32_t M = 1; M < 8; M = PowerOfTwo ? M * 2 : M + 1) {
    // libjpeg rounds scaled sizes up (jdiv_round_up).
    const int64_t W = (int64_t(Width) * M + 7) / 8;
    const int64_t H = (int64_t(Height) * M + 7) / 8;
    if (W >= Wanted.width() && H >= Wanted.height()) return M;
  }
  return 8;
}

// Locals of this function are not touched between setjmp and longjmp except through
// State, which outlives the jump.
bool DecodeJpeg(const QByteArray& Data, const TImageReadOptions& Options, TJpegDecodeState* State) {
  jpeg_decompress_struct Info;
  TJpegErrorManager Err;
  jpeg_progress_mgr Progress;
  std::memset(&Info, 0, sizeof Info);
  Info.err = jpeg_std_error(&Err.Pub);
  Err.Pub.error_exit = JpegErrorExit;
  Err.Pub.output_message = JpegSilent;
  Err.State = State;
  Progress.progress_monitor = JpegProgress;
  if (setjmp(Err.Jump)) {
    jpeg_destroy_decompress(&Info);
    if (State->Error == TImageReadError::None) State->Error = TImageReadError::DecodeFailed;
    return false;
  }
  jpeg_create_decompress(&Info);
  Info.progress = &Progress;
  Info.mem->max_memory_to_use = long(MaxImageAllocationMB) * 1024 * 1024;
  jpeg_mem_src(&Info, reinterpret_cast<const unsigned char*>(Data.constData()), static_cast<unsigned long>(Data.size()));
  jpeg_save_markers(&Info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&Info, TRUE);
  if (!DeclaredSizeAllowed(QSize(int(std::min<JDIMENSION>(Info.image_width, INT32_MAX)),
                                 int(std::min<JDIMENSION>(Info.image_height, INT32_MAX))))) {
    State->Error = TImageReadError::DeclaredSizeTooLarge;
    std::snprintf(State->Message, JMSG_LENGTH_MAX, "declared size %ux%u", Info.image_width, Info.image_height);
    jpeg_destroy_decompress(&Info);
    return false;
  }
  for (jpeg_saved_marker_ptr M = Info.marker_list; M; M = M->next) {
    if (M->marker == JPEG_APP0 + 1) {
      State->Orientation = ExifOrientation(M->data, M->data_length);
      if (State->Orientation != 1) break;
    }
  }
  if (Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK) {
    State->NeedsGenericReader = true;
    jpeg_destroy_decompress(&Info);
    return false;
  }
  State->SourceSize = QSize(int(Info.image_width), int(Info.image_height));
  if (State->Orientation >= 5) State->SourceSize.transpose();
  QSize Wanted = Options.Wanted;
  if (State->Orientation >= 5) Wanted.transpose();
  const int32_t M = ChooseJpegScale(int32_t(Info.image_width), int32_t(Info.image_height), Wanted,
                                    Options.PowerOfTwoScale);
  Info.scale_num = unsigned(M);
  Info.scale_denom = 8;
  Info.out_color_space = JCS_EXT_BGRA;  // the bytes of QImage::Format_ARGB32, alpha 0xFF
  jpeg_start_decompress(&Info);
  State->Out = QImage(int(Info.output_width), int(Info.output_height), QImage::Format_ARGB32);
  if (State->Out.isNull()) {
    std::snprintf(State->Message, JMSG_LENGTH_MAX, "out of memory");
    jpeg_destroy_decompress(&Info);
    State->Error = TImageReadError::DecodeFailed;
    return false;
  }
  while (Info.output_scanline < Info.output_height) {
    JSAMPROW Rows[4];
    const JDIMENSION First = Info.output_scanline;
    const JDIMENSION N = std::min<JDIMENSION>(4, Info.output_height - First);
    for (JDIMENSION I = 0; I < N; ++I) Rows[I] = State->Out.scanLine(int(First + I));
    jpeg_read_scanlines(&Info, Rows, N);
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return true;
}

// ---------------------------------------------------------------- the generic reader

TImageReadResult ReadWithQt(QIODevice& Device, const QByteArray& Format) {
  QImageReader Reader(&Device, Format);
  Reader.setAllocationLimit(MaxImageAllocationMB);
  const QSize Declared = DecodedSize(Reader);
  if (Declared.isValid() && !DeclaredSizeAllowed(Declared)) {
    return Failure(TImageReadError::DeclaredSizeTooLarge,
                   QStringLiteral("declared size %1x%2").arg(Declared.width()).arg(Declared.height()));
  }
  Reader.setAutoTransform(true);
  QImage Image = Reader.read();
  if (Image.isNull()) return Failure(TImageReadError::DecodeFailed, Reader.errorString());
  // The size query answers from the header; a picture of another size would make it lie.
  if (Format == "gif" && Image.size() != Declared)
    return Failure(TImageReadError::DecodeFailed, QStringLiteral("the picture does not match its header"));
  if (!DeclaredSizeAllowed(Image.size())) {
    return Failure(TImageReadError::DeclaredSizeTooLarge, QStringLiteral("decoded size too large"));
  }
  TImageReadResult R;
  R.HasAlphaChannel = Image.hasAlphaChannel();
  R.SourceSize = Image.size();
  R.Image = Image.convertToFormat(QImage::Format_ARGB32);
  if (R.Image.isNull()) return Failure(TImageReadError::DecodeFailed, QStringLiteral("out of memory"));
  return R;
}

}  // namespace

// ---------------------------------------------------------------- reading

QImage ApplyExifOrientation(const QImage& Image, int32_t Orientation) {
  // Qt's exact 90-degree rotations (no interpolation) after the mirror step, as in
  // the EXIF definition: 5 = flip + 90, 7 = mirror + 90.
  auto Rotate = [](const QImage& I, int Degrees) { return I.transformed(QTransform().rotate(Degrees)); };
  switch (Orientation) {
    case 2:
      return Image.mirrored(true, false);
    case 3:
      return Image.mirrored(true, true);
    case 4:
      return Image.mirrored(false, true);
    case 5:
      return Rotate(Image.mirrored(false, true), 90);
    case 6:
      return Rotate(Image, 90);
    case 7:
      return Rotate(Image.mirrored(true, false), 90);
    case 8:
      return Rotate(Image, 270);
    default:
      return Image;
  }
}

namespace {

/// Chunks Qt's PNG reader is given besides the critical ones: those that change how pixels decode,
/// all of a small fixed size.
bool IsKeptAncillaryPngChunk(const QByteArray& Type) {
  static const QByteArray Kept[] = {"tRNS", "gAMA", "cHRM", "sRGB", "sBIT", "bKGD", "pHYs"};
  return std::find(std::begin(Kept), std::end(Kept), Type) != std::end(Kept);
}
/// Critical chunks (upper-case first letter) always go to the reader: it must see and refuse what it
/// does not know.
bool Critical(const QByteArray& Type) { return Type.size() == 4 && Type[0] >= 'A' && Type[0] <= 'Z'; }
/// Longest kept ancillary chunk (the fixed-size ones above are a few bytes; tRNS at most 256).
constexpr uint32_t MaxKeptPngChunk = 64 * 1024;
/// Most chunks before the image data: more is no picture anyone made.
constexpr int MaxPngChunksBeforeData = 100000;

/// Reads Length bytes at At of a file or of bytes in memory, in blocks for a file.
class TByteSource {
 public:
  explicit TByteSource(const QByteArray& Data) : FData(Data), FSize(Data.size()) {}
  TByteSource(int Fd, int64_t Size) : FFd(Fd), FSize(Size) {}
  int64_t Size() const { return FSize; }
  QByteArray Read(int64_t At, int64_t Length) {
    Length = std::clamp<int64_t>(Length, 0, std::max<int64_t>(FSize - At, 0));
    if (FFd < 0) return FData.mid(qsizetype(At), qsizetype(Length));
    if (At < FBlockAt || At + Length > FBlockAt + FBlock.size()) {
      FBlock.resize(qsizetype(std::max<int64_t>(Length, BlockSize)));
      const ssize_t Got = ::pread(FFd, FBlock.data(), size_t(FBlock.size()), off_t(At));
      FBlock.resize(Got > 0 ? qsizetype(Got) : 0);
      FBlockAt = At;
    }
    return FBlock.mid(qsizetype(At - FBlockAt), qsizetype(Length));
  }

 private:
  static constexpr int64_t BlockSize = 64 * 1024;
  QByteArray FData;
  int FFd = -1;
  int64_t FSize = 0;
  QByteArray FBlock;
  int64_t FBlockAt = 0;
};

/// What Qt's PNG reader gets of a PNG: the signature, the critical chunks and the few ancillary ones
/// that change how pixels decode; with HeaderOnly only what comes before the first image data plus that
/// chunk's header (all the size query reads). Changed tells whether anything was left out or cut.
QByteArray PngForReader(TByteSource& Source, bool HeaderOnly, bool* Changed) {
  static constexpr char IendChunk[] = "\0\0\0\0IEND\xAE\x42\x60\x82";
  QByteArray Out = Source.Read(0, 8);
  bool Dropped = false;
  int64_t At = 8;
  int Chunks = 0;
  auto End = [&](bool Cut) {
    if (Cut) Out.append(IendChunk, 12);
    if (Changed) *Changed = Dropped || Cut;
    return Out;
  };
  while (At + 8 <= Source.Size()) {
    const QByteArray Head = Source.Read(At, 8);
    const uint32_t Length = (uint32_t(uchar(Head[0])) << 24) | (uint32_t(uchar(Head[1])) << 16) |
                            (uint32_t(uchar(Head[2])) << 8) | uint32_t(uchar(Head[3]));
    const QByteArray Type = Head.mid(4, 4);
    const int64_t Next = At + 12 + int64_t(Length);
    if (Type == "IDAT") {
      // Image data is read in small pieces whatever its declared length; a cut chunk is read as far
      // as it goes. The size query needs no more than the header of the first one.
      if (HeaderOnly) {
        Out.append(Head);
        return End(false);
      }
      Out.append(Source.Read(At, Next - At));
      if (Next > Source.Size()) return End(false);
    } else if (Type == "IEND") {
      Out.append(Source.Read(At, 12));
      return End(false);
    } else if (Critical(Type) && Next > Source.Size()) {
      // libpng refuses these by their length before reading them.
      Out.append(Source.Read(At, Source.Size() - At));
      return End(false);
    } else if (Next > Source.Size() || ++Chunks > MaxPngChunksBeforeData) {
      // A chunk longer than what is left of the file cannot be read whole, and Qt's reader would first
      // allocate and clear a buffer of the claimed size (a 116-byte file asking for 1.7 GB): the
      // picture ends here, and what comes before loads as a truncated PNG does.
      return End(true);
    } else if (Critical(Type) || (IsKeptAncillaryPngChunk(Type) && Length <= MaxKeptPngChunk)) {
      Out.append(Source.Read(At, Next - At));
    } else {
      // Text, profiles, EXIF and private chunks change no pixel, and the decoder would hold them (or
      // inflate them, without a limit) in memory.
      Dropped = true;
    }
    At = Next;
  }
  return End(false);  // no end chunk: refused as before
}

QByteArray PngForReader(const QByteArray& Data, bool HeaderOnly, bool* Changed) {
  TByteSource Source(Data);
  return PngForReader(Source, HeaderOnly, Changed);
}

}  // namespace

TImageReadResult ReadImageData(const QByteArray& Data, const TImageReadOptions& Options) {
  if (Data.isEmpty()) return Failure(TImageReadError::EmptyFile, QStringLiteral("empty"));
  QBuffer Buffer;
  Buffer.setData(Data);
  Buffer.open(QIODevice::ReadOnly);
  QByteArray Format;
  {
    QImageReader Probe(&Buffer);
    Probe.setDecideFormatFromContent(true);
    Format = Probe.format().toLower();
  }
  if (!IsReadableFormat(Format)) {
    return Failure(TImageReadError::UnsupportedFormat,
                   Format.isEmpty() ? QStringLiteral("not an image") : QStringLiteral("format %1").arg(QString::fromLatin1(Format)));
  }
  Buffer.seek(0);
  if (Format == "jpeg" || Format == "jpg") {
    TJpegDecodeState State;
    if (DecodeJpeg(Data, Options, &State)) {
      TImageReadResult R;
      R.Image = ApplyExifOrientation(State.Out, State.Orientation);
      R.SourceSize = State.SourceSize;
      if (R.Image.isNull()) return Failure(TImageReadError::DecodeFailed, QStringLiteral("out of memory"));
      return R;
    }
    if (!State.NeedsGenericReader) return Failure(State.Error, QString::fromLocal8Bit(State.Message));
  }
  if (Format == "png") {
    bool Changed = false;
    const QByteArray Safe = PngForReader(Data, false, &Changed);
    if (Changed) {
      QBuffer Cut;
      Cut.setData(Safe);
      Cut.open(QIODevice::ReadOnly);
      return ReadWithQt(Cut, Format);
    }
  }
  return ReadWithQt(Buffer, Format);
}

TImageReadResult ReadImageFile(const QString& Path, const TImageReadOptions& Options) {
  int64_t Size = 0;
  TImageReadError Error = TImageReadError::None;
  const int Fd = OpenImageFile(Path, Size, Error);
  if (Fd < 0) return Failure(Error, Path);
  QByteArray Data;
  const bool Ok = ReadWholeFile(Fd, Size, Data);
  ::close(Fd);
  if (!Ok) return Failure(TImageReadError::EmptyFile, Path);
  return ReadImageData(Data, Options);
}

QString ImageFileExtension(const QString& Path) {
  int64_t Size = 0;
  TImageReadError Error = TImageReadError::None;
  const int Fd = OpenImageFile(Path, Size, Error);
  if (Fd < 0) return QString();
  char Head[12] = {};
  const ssize_t Got = ::pread(Fd, Head, sizeof Head, 0);
  ::close(Fd);
  const QByteArray H(Head, Got > 0 ? qsizetype(Got) : 0);
  if (H.startsWith("\xFF\xD8\xFF")) return QStringLiteral("jpg");
  if (H.startsWith("\x89PNG\r\n\x1A\n")) return QStringLiteral("png");
  if (H.startsWith("GIF87a") || H.startsWith("GIF89a")) return QStringLiteral("gif");
  if (H.startsWith("BM")) return QStringLiteral("bmp");
  if (H.startsWith(QByteArray("II*\0", 4)) || H.startsWith(QByteArray("MM\0*", 4))) return QStringLiteral("tif");
  if (H.size() == 12 && H.startsWith("RIFF") && H.mid(8, 4) == "WEBP") return QStringLiteral("webp");
  return QString();
}

namespace {

/// The size the image in the open file decodes to, in displayed orientation, reading its header only;
/// an invalid QSize when it is not one of the readable formats. A PNG's header goes to the reader
/// through PngForReader, as its pixels do, so that the query allocates no more than the decoder may.
QSize HeaderDecodedSize(int Fd, int64_t Size) {
  TByteSource Source(Fd, Size);
  QBuffer Head;
  QFile File;
  QIODevice* Device = &File;
  bool Open = false;
  if (Source.Read(0, 8) == QByteArray("\x89PNG\r\n\x1A\n", 8)) {
    Head.setData(PngForReader(Source, true, nullptr));
    Device = &Head;
    Open = Head.open(QIODevice::ReadOnly);
  } else {
    Open = File.open(Fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
  }
  if (!Open) return QSize();
  QImageReader Reader(Device);
  Reader.setDecideFormatFromContent(true);
  if (!IsReadableFormat(Reader.format())) return QSize();
  QSize S = DecodedSize(Reader);
  if (!S.isValid()) return S;
  if (Reader.transformation() & QImageIOHandler::TransformationRotate90) S.transpose();
  return S;
}

}  // namespace

QSize ReadImageFileSize(const QString& Path) {
  int64_t Size = 0;
  TImageReadError Error = TImageReadError::None;
  const int Fd = OpenImageFile(Path, Size, Error);
  if (Fd < 0) return QSize();
  const QSize S = HeaderDecodedSize(Fd, Size);
  ::close(Fd);
  return DeclaredSizeAllowed(S) ? S : QSize();
}

int64_t EstimateImageReadBytes(const QString& Path, const TImageReadOptions& Options) {
  int64_t Size = 0;
  TImageReadError Error = TImageReadError::None;
  const int Fd = OpenImageFile(Path, Size, Error);
  if (Fd < 0) return -1;
  // The headers before the frame (EXIF with its thumbnail among them) fit in this.
  QByteArray Head(qsizetype(std::min<int64_t>(Size, 256 * 1024)), Qt::Uninitialized);
  const ssize_t Got = ::pread(Fd, Head.data(), size_t(Head.size()), 0);
  if (Got <= 0) {
    ::close(Fd);
    return -1;
  }
  Head.resize(qsizetype(Got));
  if (!Head.startsWith("\xFF\xD8")) {
    // Turned or not, the decoded image holds the same number of pixels.
    const QSize S = HeaderDecodedSize(Fd, Size);
    ::close(Fd);
    if (!DeclaredSizeAllowed(S)) return -1;
    return Size + 3 * int64_t(S.width()) * S.height() * 4;
  }
  ::close(Fd);
  {
    jpeg_decompress_struct Info;
    TJpegDecodeState State;
    TJpegErrorManager Err;
    std::memset(&Info, 0, sizeof Info);
    Info.err = jpeg_std_error(&Err.Pub);
    Err.Pub.error_exit = JpegErrorExit;
    Err.Pub.output_message = JpegSilent;
    Err.State = &State;
    if (setjmp(Err.Jump)) {
      jpeg_destroy_decompress(&Info);
      return -1;
    }
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, reinterpret_cast<const unsigned char*>(Head.constData()), static_cast<unsigned long>(Head.size()));
    jpeg_read_header(&Info, TRUE);
    int64_t Coefficients = 0;
    if (Info.progressive_mode) {
      for (int C = 0; C < Info.num_components; ++C) {
        const jpeg_component_info& Comp = Info.comp_info[C];
        const int64_t BW = (int64_t(Info.image_width) * Comp.h_samp_factor + 8 * Info.max_h_samp_factor - 1) /
                           (8 * Info.max_h_samp_factor);
        const int64_t BH = (int64_t(Info.image_height) * Comp.v_samp_factor + 8 * Info.max_v_samp_factor - 1) /
                           (8 * Info.max_v_samp_factor);
        Coefficients += BW * BH * 64 * 2;
      }
    }
    const int32_t M = ChooseJpegScale(int32_t(Info.image_width), int32_t(Info.image_height), Options.Wanted,
                                      Options.PowerOfTwoScale);
    const int64_t Out = ((int64_t(Info.image_width) * M + 7) / 8) * ((int64_t(Info.image_height) * M + 7) / 8) * 4;
    jpeg_destroy_decompress(&Info);
    return Size + Coefficients + 2 * Out;
  }
}

// ---------------------------------------------------------------- writing

TImageWriteFormat ImageWriteFormatFromName(const QString& Path) {
  const QString Ext = QFileInfo(Path).suffix().toLower();
  using enum TImageWriteFormat;
  if (Ext == u"jpg" || Ext == u"jpeg" || Ext == u"jpe" || Ext == u"jfif") return Jpeg;
  if (Ext == u"png") return Png;
  if (Ext == u"bmp") return Bmp;
  if (Ext == u"tif" || Ext == u"tiff") return Tiff;
  if (Ext == u"gif") return Gif;
  if (Ext == u"tga") return Tga;
  if (Ext == u"mask" || Ext == u"frame") return Mask;
  return Unknown;
}

namespace {

struct TJpegEncodeState {
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  char Message[JMSG_LENGTH_MAX] = {};
};

struct TJpegEncodeError {
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
  TJpegEncodeState* State;
};

[[noreturn]] void JpegEncodeErrorExit(j_common_ptr Info) {
  auto* Err = reinterpret_cast<TJpegEncodeError*>(Info->err);
  (*Info->err->format_message)(Info, Err->State->Message);
  std::longjmp(Err->Jump, 1);
}

bool EncodeJpegRows(const QImage& Src, const TGR32_ImageEnSaveProp::TJPEG& Settings, bool Grey, bool GreyFromAlpha,
                    uint8_t* GreyRow, TJpegEncodeState* State) {
  jpeg_compress_struct Info;
  TJpegEncodeError Err;
  std::memset(&Info, 0, sizeof Info);
  Info.err = jpeg_std_error(&Err.Pub);
  Err.Pub.error_exit = JpegEncodeErrorExit;
  Err.Pub.output_message = JpegSilent;
  Err.State = State;
  if (setjmp(Err.Jump)) {
    jpeg_destroy_compress(&Info);
    return false;
  }
  jpeg_create_compress(&Info);
  jpeg_mem_dest(&Info, &State->Buffer, &State->Size);
  Info.image_width = JDIMENSION(Src.width());
  Info.image_height = JDIMENSION(Src.height());
  Info.input_components = Grey ? 1 : 4;
  Info.in_color_space = Grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, std::clamp(Settings.Compress, 1, 100), TRUE);
  Info.smoothing_factor = std::clamp(Settings.Smooth, 0, 100);
  Info.optimize_coding = Settings.Optimaze ? TRUE : FALSE;
  if (!Grey) {
    // 4:2:0: full-resolution luma, chroma halved both ways.
    Info.comp_info[0].h_samp_factor = 2;
    Info.comp_info[0].v_samp_factor = 2;
    Info.comp_info[1].h_samp_factor = Info.comp_info[1].v_samp_factor = 1;
    Info.comp_info[2].h_samp_factor = Info.comp_info[2].v_samp_factor = 1;
  }
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height) {
    const auto* Line = reinterpret_cast<const uint32_t*>(Src.constScanLine(int(Info.next_scanline)));
    JSAMPROW Row;
    if (Grey) {
      for (int X = 0; X < Src.width(); ++X) {
        const uint32_t C = Line[X];
        GreyRow[X] = GreyFromAlpha ? uint8_t(C >> 24)
                                   : uint8_t((61u * ((C >> 16) & 0xFF) + 174u * ((C >> 8) & 0xFF) + 21u * (C & 0xFF)) >> 8);
      }
      Row = GreyRow;
    } else {
      Row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(Line));
    }
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  return true;
}

int GifWrite(GifFileType* Gif, const GifByteType* Bytes, int Length) {
  static_cast<QByteArray*>(Gif->UserData)->append(reinterpret_cast<const char*>(Bytes), Length);
  return Length;
}

/// Writes through the storage's atomic writer (transient sibling, sync, rename, folder
/// sync), making the folder first.
bool WriteFileAtomically(const QString& Path, const QByteArray& Bytes, QString* Error) {
  const QFileInfo Info(Path);
  if (!QDir().mkpath(Info.absolutePath())) {
    if (Error) *Error = QStringLiteral("%1: cannot create the folder").arg(Path);
    return false;
  }
  return WriteFileAtomic(Path, Bytes, Error);
}

QByteArray EncodeWithQt(const QImage& Image, const char* Format) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  QImageWriter Writer(&Buffer, Format);
  if (!Writer.write(Image)) return QByteArray();
  return Bytes;
}

}  // namespace

QByteArray EncodeJpeg(const QImage& Image, const TGR32_ImageEnSaveProp::TJPEG& Settings, bool Grey, bool GreyFromAlpha) {
  if (Image.isNull() || Image.width() > 65500 || Image.height() > 65500) return QByteArray();
  const QImage Src = Image.convertToFormat(QImage::Format_ARGB32);
  std::vector<uint8_t> GreyRow(size_t(Src.width()));
  TJpegEncodeState State;
  QByteArray Result;
  if (EncodeJpegRows(Src, Settings, Grey, GreyFromAlpha, GreyRow.data(), &State)) {
    Result = QByteArray(reinterpret_cast<const char*>(State.Buffer), qsizetype(State.Size));
  }
  std::free(State.Buffer);
  return Result;
}

QByteArray EncodeTga(const QImage& Image) {
  if (Image.isNull() || Image.width() > 0xFFFF || Image.height() > 0xFFFF) return QByteArray();
  const QImage Src = Image.convertToFormat(QImage::Format_ARGB32);
  const int W = Src.width(), H = Src.height();
  QByteArray Out;
  Out.reserve(18 + qsizetype(W) * H * 4 + 26);
  const uint8_t Header[18] = {0, 0, 2,  // no id, no colour map, uncompressed true colour
                              0, 0, 0, 0, 0,
                              0, 0, 0, 0,  // origin
                              uint8_t(W), uint8_t(W >> 8), uint8_t(H), uint8_t(H >> 8),
                              32,     // bits per pixel
                              0x28};  // 8 alpha bits, rows from the top
  Out.append(reinterpret_cast<const char*>(Header), sizeof Header);
  for (int Y = 0; Y < H; ++Y) Out.append(reinterpret_cast<const char*>(Src.constScanLine(Y)), qsizetype(W) * 4);
  // TGA 2.0 footer: no extension or developer area.
  static const char Footer[26] = {0, 0, 0, 0, 0, 0, 0, 0, 'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O',
                                  'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
  Out.append(Footer, sizeof Footer);
  return Out;
}

QByteArray EncodeGif(const QImage& Image, bool KeepAlpha) {
  if (Image.isNull() || Image.width() > 0xFFFF || Image.height() > 0xFFFF) return QByteArray();
  const QImage Src = Image.convertToFormat(QImage::Format_ARGB32);
  const int W = Src.width(), H = Src.height();
  const size_t N = size_t(W) * size_t(H);
  std::vector<GifByteType> Indices(N);
  bool HasTransparent = false;
  if (KeepAlpha) {
    for (int Y = 0; Y < H && !HasTransparent; ++Y) {
      const auto* L = reinterpret_cast<const uint32_t*>(Src.constScanLine(Y));
      for (int X = 0; X < W; ++X) {
        if ((L[X] >> 24) < 128) {
          HasTransparent = true;
          break;
        }
      }
    }
  }
  const int MaxColors = HasTransparent ? 255 : 256;
  const int Transparent = HasTransparent ? 255 : -1;
  GifColorType Palette[256] = {};
  int PaletteSize = 0;

  // Images with few colours keep them exactly; others go through giflib's median cut.
  std::unordered_map<uint32_t, uint8_t> Exact;
  bool Fits = true;
  for (int Y = 0; Y < H && Fits; ++Y) {
    const auto* L = reinterpret_cast<const uint32_t*>(Src.constScanLine(Y));
    for (int X = 0; X < W; ++X) {
      if (HasTransparent && (L[X] >> 24) < 128) continue;
      const uint32_t C = L[X] & 0xFFFFFF;
      if (Exact.count(C)) continue;
      if (int(Exact.size()) == MaxColors) {
        Fits = false;
        break;
      }
      const auto I = uint8_t(Exact.size());
      Exact.emplace(C, I);
      Palette[I] = GifColorType{GifByteType(C >> 16), GifByteType(C >> 8), GifByteType(C)};
    }
  }
  if (Fits) {
    PaletteSize = int(Exact.size());
    for (int Y = 0; Y < H; ++Y) {
      const auto* L = reinterpret_cast<const uint32_t*>(Src.constScanLine(Y));
      for (int X = 0; X < W; ++X) {
        Indices[size_t(Y) * W + X] = (HasTransparent && (L[X] >> 24) < 128) ? GifByteType(Transparent)
                                                                              : Exact[L[X] & 0xFFFFFF];
      }
    }
  } else {
    std::vector<GifByteType> R(N), G(N), B(N);
    for (int Y = 0; Y < H; ++Y) {
      const auto* L = reinterpret_cast<const uint32_t*>(Src.constScanLine(Y));
      for (int X = 0; X < W; ++X) {
        const size_t I = size_t(Y) * W + X;
        R[I] = GifByteType(L[X] >> 16);
        G[I] = GifByteType(L[X] >> 8);
        B[I] = GifByteType(L[X]);
      }
    }
    PaletteSize = MaxColors;
    if (GifQuantizeBuffer(unsigned(W), unsigned(H), &PaletteSize, R.data(), G.data(), B.data(), Indices.data(),
                          Palette) == GIF_ERROR) {
      return QByteArray();
    }
    if (HasTransparent) {
      for (int Y = 0; Y < H; ++Y) {
        const auto* L = reinterpret_cast<const uint32_t*>(Src.constScanLine(Y));
        for (int X = 0; X < W; ++X) {
          if ((L[X] >> 24) < 128) Indices[size_t(Y) * W + X] = GifByteType(Transparent);
        }
      }
    }
  }

  QByteArray Out;
  int Error = 0;
  GifFileType* Gif = EGifOpen(&Out, GifWrite, &Error);
  if (!Gif) return QByteArray();
  ColorMapObject* Map = GifMakeMapObject(256, Palette);
  bool Ok = Map != nullptr;
  if (Ok) {
    EGifSetGifVersion(Gif, true);
    Ok = EGifPutScreenDesc(Gif, W, H, 8, 0, Map) == GIF_OK;
  }
  if (Ok && HasTransparent) {
    const GifByteType Control[4] = {0x01, 0, 0, GifByteType(Transparent)};
    Ok = EGifPutExtension(Gif, GRAPHICS_EXT_FUNC_CODE, 4, Control) == GIF_OK;
  }
  if (Ok) Ok = EGifPutImageDesc(Gif, 0, 0, W, H, false, nullptr) == GIF_OK;
  for (int Y = 0; Ok && Y < H; ++Y) Ok = EGifPutLine(Gif, Indices.data() + size_t(Y) * W, W) == GIF_OK;
  if (EGifCloseFile(Gif, &Error) != GIF_OK) Ok = false;
  GifFreeMapObject(Map);
  return Ok ? Out : QByteArray();
}

bool WriteImageFile(const QString& Path, const QImage& Image, const TImageWriteOptions& Options, QString* Error) {
  auto Fail = [&](const QString& Why) {
    if (Error) *Error = QStringLiteral("%1: %2").arg(Path, Why);
    return false;
  };
  const TImageWriteFormat Format = ImageWriteFormatFromName(Path);
  if (Format == TImageWriteFormat::Unknown) return Fail(QStringLiteral("unsupported file type"));
  if (Image.isNull() || Image.width() < 1 || Image.height() < 1) return Fail(QStringLiteral("empty image"));

  QImage Src = Image.convertToFormat(QImage::Format_ARGB32);
  if (Src.isNull()) return Fail(QStringLiteral("out of memory"));
  const bool Grey = Format == TImageWriteFormat::Mask && Options.ExtractAlpha;
  // The colour JPEG encoder reads the pixels as BGRX: their alpha bytes are never used, and the
  // caller's image need not be copied to make them opaque.
  const bool AlphaUnused = Format == TImageWriteFormat::Jpeg || (Format == TImageWriteFormat::Mask && !Grey);
  if (!Options.KeepAlpha && !AlphaUnused) {
    // Without an alpha channel the file gets the colour bytes only, fully opaque.
    const int W = Src.width();
    for (int Y = 0; Y < Src.height(); ++Y) {
      auto* L = reinterpret_cast<uint32_t*>(Src.scanLine(Y));
      for (int X = 0; X < W; ++X) L[X] |= 0xFF000000u;
    }
  }
  const TGR32_ImageEnSaveProp Defaults;
  const auto& Jpeg = Options.Prop ? Options.Prop->JPEG : Defaults.JPEG;
  QByteArray Bytes;
  switch (Format) {
    case TImageWriteFormat::Jpeg:
      Bytes = EncodeJpeg(Src, Jpeg);
      break;
    case TImageWriteFormat::Mask:
      Bytes = EncodeJpeg(Src, Jpeg, Grey, Grey);
      break;
    case TImageWriteFormat::Png:
    case TImageWriteFormat::Bmp:
    case TImageWriteFormat::Tiff: {
      // Opaque images are written without an alpha channel (alpha bytes are all 0xFF here).
      if (!Options.KeepAlpha) Src.reinterpretAsFormat(QImage::Format_RGB32);
      Bytes = EncodeWithQt(Src, Format == TImageWriteFormat::Png ? "png" : Format == TImageWriteFormat::Bmp ? "bmp" : "tiff");
      break;
    }
    case TImageWriteFormat::Gif:
      Bytes = EncodeGif(Src, Options.KeepAlpha);
      break;
    case TImageWriteFormat::Tga:
      Bytes = EncodeTga(Src);
      break;
    default:
      break;
  }
  if (Bytes.isEmpty()) return Fail(QStringLiteral("encoding failed"));
  return WriteFileAtomically(Path, Bytes, Error);
}

}  // namespace mozaro
