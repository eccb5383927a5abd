// Bad and unusual image files through the engine bitmap's loader: every refusal makes the file count as
// missing (false result, listed once in the missing-file list), every legitimate file loads.
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "../components/TestImages.h"
#include "FaultSupport.h"
#include "components/BitmapImage.h"
#include "components/TGR32_Bitmap.h"

namespace mozaro {
namespace {

using test::Crc32;
using test::Gradient;
using test::Jpeg;
using test::MeanColourDiff;
using test::Quadrants;

QByteArray Be32(uint32_t V) {
  QByteArray B;
  B.append(char(V >> 24)).append(char(V >> 16)).append(char(V >> 8)).append(char(V));
  return B;
}

QByteArray Chunk(const QByteArray& Type, const QByteArray& Data) {
  return Be32(uint32_t(Data.size())) + Type + Data + Be32(Crc32(Type + Data));
}

QByteArray Encode(const QImage& Image, const char* Format) {
  QByteArray B;
  QBuffer Buffer(&B);
  Buffer.open(QIODevice::WriteOnly);
  QImageWriter W(&Buffer, Format);
  return W.write(Image) ? B : QByteArray();
}

/// Offset of the first chunk of Type in a PNG (its length field), or -1.
qsizetype FindChunk(const QByteArray& Png, const char* Type) {
  qsizetype At = 8;
  while (At + 12 <= Png.size()) {
    const uint32_t Len = (uint32_t(uint8_t(Png[At])) << 24) | (uint32_t(uint8_t(Png[At + 1])) << 16) |
                         (uint32_t(uint8_t(Png[At + 2])) << 8) | uint8_t(Png[At + 3]);
    if (Png.mid(At + 4, 4) == Type) return At;
    At += 12 + qsizetype(Len);
  }
  return -1;
}

/// Data compressed as a zlib stream (qCompress adds a 4-byte length in front).
QByteArray Zlib(const QByteArray& Data) { return qCompress(Data, 9).mid(4); }

class ImageRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    ClearMissingFileList();
  }
  void TearDown() override { ClearMissingFileList(); }
  QString Put(const QString& Name, const QByteArray& Bytes) {
    const QString P = Dir.filePath(Name);
    EXPECT_TRUE(test::WriteBytes(P, Bytes));
    return P;
  }
  /// M: refused, the bitmap empty, the file listed as missing once.
  void ExpectMissing(const QString& Path, const std::string& Case) {
    TGR32_Bitmap B;
    EXPECT_FALSE(B.LoadImageEn(Path)) << Case;
    EXPECT_TRUE(B.Empty()) << Case;
    EXPECT_TRUE(MissingFileList().contains(Path)) << Case;
  }
  QTemporaryDir Dir;
};

// ---------------------------------------------------------------- IM-02

/// A W x H baseline JPEG, red above blue, written row by row (no full-size picture in memory).
QByteArray TwoBandJpeg(int W, int H) {
  jpeg_compress_struct Info;
  jpeg_error_mgr Err;
  Info.err = jpeg_std_error(&Err);
  jpeg_create_compress(&Info);
  unsigned char* Out = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Info, &Out, &Size);
  Info.image_width = JDIMENSION(W);
  Info.image_height = JDIMENSION(H);
  Info.input_components = 3;
  Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, 75, TRUE);
  Info.dct_method = JDCT_IFAST;
  jpeg_start_compress(&Info, TRUE);
  std::vector<unsigned char> Red(size_t(W) * 3), Blue(size_t(W) * 3);
  for (int X = 0; X < W; ++X) {
    Red[size_t(X) * 3] = 220, Red[size_t(X) * 3 + 1] = 30, Red[size_t(X) * 3 + 2] = 30;
    Blue[size_t(X) * 3] = 40, Blue[size_t(X) * 3 + 1] = 90, Blue[size_t(X) * 3 + 2] = 200;
  }
  while (Info.next_scanline < Info.image_height) {
    JSAMPROW Row = int(Info.next_scanline) < H / 2 ? Red.data() : Blue.data();
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  QByteArray J(reinterpret_cast<const char*>(Out), qsizetype(Size));
  std::free(Out);
  return J;
}

TEST_F(ImageRows, IM02_LargePhotoLoadsScaledAndInFull) {
  // 8000 x 6000 (48 Mpx, 192 MB as ARGB32): Qt's default allocation limit of 128 MB would refuse it.
  const QString P = Put("big.jpg", TwoBandJpeg(8000, 6000));

  TGR32_Bitmap Scaled;
  ASSERT_TRUE(Scaled.LoadImageEn(P, {}, TPoint{1600, 1200}));
  EXPECT_EQ(Scaled.Width(), 1600);
  EXPECT_EQ(Scaled.Height(), 1200);
  EXPECT_TRUE(test::Near(Scaled.Pixel(100, 100), 0xFFDC1E1E)) << std::hex << Scaled.Pixel(100, 100);
  EXPECT_TRUE(test::Near(Scaled.Pixel(1500, 1100), 0xFF285AC8)) << std::hex << Scaled.Pixel(1500, 1100);

  TGR32_Bitmap Full;
  ASSERT_TRUE(Full.LoadImageEn(P));
  EXPECT_EQ(Full.Width(), 8000);
  EXPECT_EQ(Full.Height(), 6000);
  EXPECT_TRUE(MissingFileList().isEmpty());
}

// ---------------------------------------------------------------- IM-03

TEST_F(ImageRows, IM03_DamagedPngIsMissing) {
  const QByteArray Good = Encode(Gradient(32, 24), "png");
  const qsizetype Idat = FindChunk(Good, "IDAT"), Iend = FindChunk(Good, "IEND");
  ASSERT_GT(Idat, 0);
  ASSERT_GT(Iend, Idat);
  const qsizetype IdatLen = Iend - Idat - 12;

  QByteArray BadCrc = Good;
  BadCrc[Iend - 1] = char(BadCrc[Iend - 1] ^ 0x55);  // last byte of the IDAT CRC
  QByteArray BadZlib = Good;
  BadZlib.replace(Idat, IdatLen + 12, Chunk("IDAT", QByteArray("\x78\x9c\xff\xff\xff\xff\x00\x00", 8)));
  const QByteArray NoEnd = Good.left(Iend);

  const struct {
    const char* Name;
    QByteArray Bytes;
  } Cases[] = {{"crc.png", BadCrc}, {"zlib.png", BadZlib}, {"noend.png", NoEnd}};
  for (const auto& C : Cases) ExpectMissing(Put(C.Name, C.Bytes), C.Name);

  if (!faults::HaveGoCorpus()) MOZARO_SKIP_WITHOUT_TOOL("golang-1.19-src not installed: Go's invalid PNGs not checked");
  for (const char* Name : {"invalid-crc32.png", "invalid-zlib.png", "invalid-noend.png"})
    ExpectMissing(faults::GoPngTestdata() + u'/' + QLatin1String(Name), Name);
}

// ---------------------------------------------------------------- IM-04

TEST_F(ImageRows, IM04_TruncatedFilesLoadAsPartialImages) {
  // Pinned: a cut JPEG keeps its declared size (libjpeg fills the rest); the top rows are the picture's.
  const QByteArray J = Jpeg(Quadrants(256, 256), 90);
  TGR32_Bitmap B;
  ASSERT_TRUE(B.LoadImageEn(Put("cut.jpg", J.left(J.size() * 6 / 10))));
  EXPECT_EQ(B.Width(), 256);
  EXPECT_EQ(B.Height(), 256);
  EXPECT_TRUE(test::Near(B.Pixel(4, 4), test::QRed));

  if (!faults::HaveGoCorpus()) MOZARO_SKIP_WITHOUT_TOOL("golang-1.19-src not installed: Go's truncated files not checked");
  const struct {
    QString Path;
    QSize Size;
  } Corpus[] = {{faults::GoPngTestdata() + QStringLiteral("/invalid-trunc.png"), {}},
                {faults::GoImageTestdata() + QStringLiteral("/video-001.progressive.truncated.jpeg"), {150, 103}}};
  for (const auto& C : Corpus) {
    TGR32_Bitmap T;
    const bool Ok = T.LoadImageEn(C.Path);
    if (C.Size.isValid()) {
      ASSERT_TRUE(Ok) << C.Path.toStdString();
      EXPECT_EQ(QSize(T.Width(), T.Height()), C.Size);
    } else {
      // Whatever Qt makes of it, the outcome is a bitmap of the declared size or a missing file.
      EXPECT_EQ(Ok, !T.Empty()) << C.Path.toStdString();
      EXPECT_EQ(Ok, !MissingFileList().contains(C.Path));
    }
  }
}

// ---------------------------------------------------------------- IM-05

// A text chunk that claims 1.7 GB in a 217-byte file: Qt would allocate and fill a buffer of that
// size before finding the file short. The picture before it still loads.
TEST_F(ImageRows, IM05_ChunkLongerThanTheFileIsNotBuffered) {
  const QByteArray Png = QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAAAYAAAAECAYAAACtBE5DAAAABGdBTUEAALGPC/xhBQAAACBjSFJNAAB6JgAAgIQAAPoAAACA6AAAdTAAAOpgAAA6mAAAF3"
      "CculE8AAAABmJLR0QA/wD/AP+gvaeTAAAAFklEQVQI12P8z8BQz4AFMDHgAKRLAACUMQGGzutdcgAAACV0RVh0ZGF0ZTpjcmVhdGUAMjAyNi0xMi0xMlQx"
      "ODoyNjo1OCswMDowMIbJVHtpY25zdEVYdGRhdGU6bW9kaWZ5ADIwMjYtMTItMTJUMTg6MjY6NTgrMDA6MDD3lOzHAAAAAElFTkSuQmCC");
  ASSERT_EQ(Png.size(), 255);
  const QString P = Put("long-text.png", Png);
  const faults::TChildResult R = faults::RunInChild([&] {
    TGR32_Bitmap B;
    return B.LoadImageEn(P) && B.Width() == 6 && B.Height() == 4 ? 0 : 1;
  });
  ASSERT_TRUE(R.Exited);
  EXPECT_EQ(R.ExitCode, 0) << "the picture before the chunk did not load";
  EXPECT_LT(R.PeakGrowthKB, 64 * 1024);
}

TEST_F(ImageRows, IM05_CompressedChunkBombsStayBounded) {
  // 32 MB of text or profile behind a few dozen kilobytes of zlib, four times libpng's chunk limit.
  const QByteArray Plain = Encode(Quadrants(16, 16), "png");
  const qsizetype Idat = FindChunk(Plain, "IDAT");
  ASSERT_GT(Idat, 0);
  const QByteArray Bomb = qCompress(QByteArray(32 << 20, 'A'), 1).mid(4);
  const struct {
    const char* Name;
    QByteArray Chunk;
  } Cases[] = {
      {"zTXt", Chunk("zTXt", QByteArray("Comment\0\0", 9) + Bomb)},
      {"iTXt", Chunk("iTXt", QByteArray("Comment\0\1\0\0\0", 12) + Bomb)},
      {"iCCP", Chunk("iCCP", QByteArray("icc\0\0", 5) + Bomb)},
      {"tEXt x 2000",
       [] {
         QByteArray Many;
         for (int I = 0; I < 2000; ++I) Many += Chunk("tEXt", QByteArray("Key\0", 4) + QByteArray(4000, 'x'));
         return Many;
       }()},
  };
  for (const auto& C : Cases) {
    QByteArray Png = Plain;
    Png.insert(Idat, C.Chunk);
    const QString P = Put("bomb.png", Png);
    const faults::TChildResult R = faults::RunInChild([&] {
      TGR32_Bitmap B;
      // The picture itself is fine: loading it is the right outcome, the chunk is dropped.
      return B.LoadImageEn(P) && B.Width() == 16 && B.Pixel(2, 2) == test::QRed ? 0 : 1;
    });
    ASSERT_TRUE(R.Exited) << C.Name << " signal " << R.Signal;
    EXPECT_EQ(R.ExitCode, 0) << C.Name;
    EXPECT_LT(R.PeakGrowthKB, 64 * 1024) << C.Name;
  }
}

// ---------------------------------------------------------------- IM-06

/// A progressive JPEG whose last scan is repeated so that the file holds Scans scans in all.
QByteArray ProgressiveWithScans(int Scans) {
  const QImage Image = Gradient(48, 32);
  jpeg_compress_struct Info;
  jpeg_error_mgr Err;
  Info.err = jpeg_std_error(&Err);
  jpeg_create_compress(&Info);
  unsigned char* Out = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Info, &Out, &Size);
  Info.image_width = JDIMENSION(Image.width());
  Info.image_height = JDIMENSION(Image.height());
  Info.input_components = 4;
  Info.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&Info);
  jpeg_simple_progression(&Info);
  const int Own = Info.num_scans;
  jpeg_start_compress(&Info, TRUE);
  while (Info.next_scanline < Info.image_height) {
    JSAMPROW Row = const_cast<uchar*>(Image.constScanLine(int(Info.next_scanline)));
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  QByteArray J(reinterpret_cast<const char*>(Out), qsizetype(Size));
  std::free(Out);
  // The last scan, from its huffman tables (if any) to the EOI marker.
  qsizetype Last = J.lastIndexOf(QByteArray("\xFF\xDA", 2));
  const qsizetype Dht = J.lastIndexOf(QByteArray("\xFF\xC4", 2), Last);
  const qsizetype PrevSos = J.lastIndexOf(QByteArray("\xFF\xDA", 2), Last - 1);
  if (Dht > PrevSos) Last = Dht;
  const QByteArray Scan = J.mid(Last, J.size() - 2 - Last);
  QByteArray Result = J.left(J.size() - 2);
  for (int I = Own; I < Scans; ++I) Result += Scan;
  return Result + QByteArray("\xFF\xD9", 2);
}

TEST_F(ImageRows, IM06_ThousandsOfScansAreRefused) {
  // Pinned at the limit: up to MaxJpegScans scans decode, more make the file missing, whatever the size.
  TGR32_Bitmap Fine;
  EXPECT_TRUE(Fine.LoadImageEn(Put("fine.jpg", ProgressiveWithScans(MaxJpegScans))));
  EXPECT_EQ(Fine.Width(), 48);
  ExpectMissing(Put("abuse.jpg", ProgressiveWithScans(MaxJpegScans + 1)), "limit + 1");
  ExpectMissing(Put("abuse5000.jpg", ProgressiveWithScans(5000)), "5000 scans");
}

// ---------------------------------------------------------------- IM-08

TEST_F(ImageRows, IM08_CmykJpegGivesTheReferenceColours) {
  if (!faults::HaveGoCorpus()) MOZARO_SKIP_WITHOUT_TOOL("golang-1.19-src not installed: no CMYK JPEG to read");
  TGR32_Bitmap B;
  ASSERT_TRUE(B.LoadImageEn(faults::GoImageTestdata() + QStringLiteral("/video-001.cmyk.jpeg")));
  const QImage Reference(faults::GoImageTestdata() + QStringLiteral("/video-001.cmyk.png"));
  ASSERT_FALSE(Reference.isNull());
  const QImage Got = ConstBitmapImage(B);
  ASSERT_EQ(Got.size(), Reference.size());
  EXPECT_LT(MeanColourDiff(Got, Reference), 2.0);
}

// ---------------------------------------------------------------- IM-09

TEST_F(ImageRows, IM09_SixteenBitFilesConvertToEightBits) {
  QImage Deep(8, 4, QImage::Format_RGBA64);
  const QRgba64 Values[] = {
      QRgba64::fromRgba64(0xFFFF, 0x8080, 0x0101, 0xFFFF), QRgba64::fromRgba64(0x1234, 0xABCD, 0xFF00, 0xFFFF),
      QRgba64::fromRgba64(0x0000, 0x7FFF, 0x8000, 0xFFFF), QRgba64::fromRgba64(0x4000, 0x4000, 0x4000, 0x8000)};
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 8; ++X) Deep.setPixelColor(X, Y, QColor::fromRgba64(Values[(X + Y) % 4]));
  QImage Grey(8, 4, QImage::Format_Grayscale16);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 8; ++X) reinterpret_cast<quint16*>(Grey.scanLine(Y))[X] = quint16(X * 9000 + Y * 300);

  for (const char* Format : {"png", "tiff"}) {
    for (const QImage* Source : {&Deep, &Grey}) {
      const QByteArray Bytes = Encode(*Source, Format);
      ASSERT_FALSE(Bytes.isEmpty()) << Format;
      const std::string Case = std::string(Format) + (Source == &Grey ? " grey16" : " rgba64");
      TGR32_Bitmap B;
      ASSERT_TRUE(B.LoadImageEn(Put(QStringLiteral("deep.") + QLatin1String(Format), Bytes))) << Case;
      ASSERT_EQ(B.Width(), 8) << Case;
      // Each channel is the 16-bit value rounded to 8 bits, colours not premultiplied.
      const QImage Expected = Source->convertToFormat(QImage::Format_ARGB32);
      for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 8; ++X) {
          const QRgb E = Expected.pixel(X, Y), G = B.Pixel(X, Y);
          EXPECT_LE(std::abs(qAlpha(E) - qAlpha(G)), 0) << Case << " at " << X << "," << Y;
          EXPECT_LE(std::abs(qRed(E) - qRed(G)) + std::abs(qGreen(E) - qGreen(G)) + std::abs(qBlue(E) - qBlue(G)), 3)
              << Case << " at " << X << "," << Y << std::hex << " got " << G << " want " << E;
        }
    }
  }
}

// ---------------------------------------------------------------- IM-15

/// A GIF of Frames 1 x 1 frames on a W x H screen (two-colour palette: red, blue); the first frame is red.
QByteArray AnimatedGif(int Frames, int W, int H) {
  QByteArray G("GIF89a");
  G.append(char(W & 0xFF)).append(char(W >> 8)).append(char(H & 0xFF)).append(char(H >> 8));
  G.append(char(0x80)).append(char(0)).append(char(0));  // global table of 2 colours
  G.append("\xFF\x00\x00\x00\x00\xFF", 6);
  G.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop forever
  for (int I = 0; I < Frames; ++I) {
    G.append("\x21\xF9\x04\x00\x01\x00\x00\x00", 8);  // 10 ms, no transparency
    const int X = I % W, Y = (I / W) % H;
    G.append(char(0x2C)).append(char(X & 0xFF)).append(char(X >> 8)).append(char(Y & 0xFF)).append(char(Y >> 8));
    G.append("\x01\x00\x01\x00\x00", 5);
    // LZW, minimum code size 2: clear, index (0 for the first frame, 1 after), end.
    G.append(I == 0 ? QByteArray("\x02\x02\x44\x01\x00", 5) : QByteArray("\x02\x02\x4C\x01\x00", 5));
  }
  return G + ';';
}

TEST_F(ImageRows, IM15_TenThousandFramesGiveTheFirstOnly) {
  const QString P = Put("anim.gif", AnimatedGif(10000, 64, 64));
  const faults::TChildResult R = faults::RunInChild([&] {
    TGR32_Bitmap B;
    if (!B.LoadImageEn(P)) return 1;
    if (B.Width() != 64 || B.Height() != 64) return 2;
    // The first frame painted its one red pixel at the origin; the second frame is not applied.
    if (B.Pixel(0, 0) != test::QRed) return 3;
    if (qAlpha(B.Pixel(1, 0)) == 255 && B.Pixel(1, 0) == test::QBlue) return 4;
    return 0;
  });
  ASSERT_TRUE(R.Exited) << "signal " << R.Signal;
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_LT(R.PeakGrowthKB, 64 * 1024);
}

// ---------------------------------------------------------------- IM-16

TEST_F(ImageRows, IM16_MalformedColourProfilesAreIgnored) {
  const QImage Base = Quadrants(16, 16);
  QByteArray Png = Encode(Base, "png");
  const qsizetype Idat = FindChunk(Png, "IDAT");
  ASSERT_GT(Idat, 0);
  QByteArray Garbage(600, '\0');
  for (int I = 0; I < Garbage.size(); ++I) Garbage[I] = char((I * 37) ^ 0x5A);
  Garbage.replace(0, 4, Be32(600));  // a plausible profile size in front of nonsense
  QByteArray BadIcc = Png;
  BadIcc.insert(Idat, Chunk("iCCP", QByteArray("bad\0\0", 5) + Zlib(Garbage)));
  QByteArray NotZlib = Png;
  NotZlib.insert(Idat, Chunk("iCCP", QByteArray("bad\0\0", 5) + Garbage));

  const QByteArray J = Jpeg(Base, 95);
  QByteArray App2("\xFF\xE2", 2);
  const QByteArray Body = QByteArray("ICC_PROFILE\0\x01\x01", 14) + Garbage;
  App2.append(char((Body.size() + 2) >> 8)).append(char((Body.size() + 2) & 0xFF));
  const QByteArray BadJpeg = J.left(2) + App2 + Body + J.mid(2);

  const struct {
    const char* Name;
    QByteArray Bytes;
  } Cases[] = {{"icc.png", BadIcc}, {"icc-notzlib.png", NotZlib}, {"icc.jpg", BadJpeg}};
  for (const auto& C : Cases) {
    TGR32_Bitmap B;
    ASSERT_TRUE(B.LoadImageEn(Put(C.Name, C.Bytes))) << C.Name;
    ASSERT_EQ(B.Width(), 16) << C.Name;
    EXPECT_TRUE(test::Near(B.Pixel(2, 2), test::QRed)) << C.Name << std::hex << " " << B.Pixel(2, 2);
    EXPECT_TRUE(test::Near(B.Pixel(13, 13), test::QWhite)) << C.Name;
  }
}

// ---------------------------------------------------------------- IM-17

TEST_F(ImageRows, IM17_ReplacedFileLoadsWhatIsReallyThere) {
  const QString P = Dir.filePath("photo.png");
  ASSERT_TRUE(test::WriteBytes(P, Encode(Quadrants(20, 10), "png")));
  TGR32_Bitmap Probe;
  EXPECT_EQ(Probe.LoadImageEnSize(P), (TPoint{20, 10}));
  // Replaced after the header was read: the result is the new file's, sized by its own decode.
  const QString Other = Put("other.png", Encode(Quadrants(30, 40), "png"));
  ASSERT_EQ(::rename(QFile::encodeName(Other).constData(), QFile::encodeName(P).constData()), 0);
  TGR32_Bitmap B;
  ASSERT_TRUE(B.LoadImageEn(P));
  EXPECT_EQ(B.Width(), 30);
  EXPECT_EQ(B.Height(), 40);
  // Replaced by something that is no image: missing, never a crash.
  ASSERT_TRUE(test::WriteBytes(P, "no longer an image"));
  ExpectMissing(P, "replaced by text");
}

TEST_F(ImageRows, IM17_FileSwappedDuringLoadsNeverMixes) {
  const QString A = Put("a.jpg", Jpeg(Quadrants(40, 20), 90));
  const QString B = Put("b.png", Encode(Quadrants(12, 30), "png"));
  const QString Target = Dir.filePath("t.img"), Link = Dir.filePath("t.new");
  ASSERT_TRUE(QFile::copy(A, Target));
  std::atomic<bool> Stop{false};
  // Atomic replacements, and in-place rewrites that a reader may catch half-done.
  std::thread Swapper([&] {
    const QByteArray BytesB = test::ReadBytes(B);
    for (int I = 0; !Stop; ++I) {
      const QString& From = I % 2 ? A : B;
      if (I % 3 == 2) {
        QFile F(Target);
        if (F.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
          F.write(BytesB.left(BytesB.size() / 2));
          F.flush();
          F.write(BytesB.mid(BytesB.size() / 2));
        }
        continue;
      }
      ::unlink(QFile::encodeName(Link).constData());
      if (::link(QFile::encodeName(From).constData(), QFile::encodeName(Link).constData()) == 0)
        ::rename(QFile::encodeName(Link).constData(), QFile::encodeName(Target).constData());
    }
  });
  int Loaded = 0;
  for (int I = 0; I < 300; ++I) {
    TGR32_Bitmap Bitmap;
    if (!Bitmap.LoadImageEn(Target)) continue;  // caught mid-rewrite: missing is fine
    ++Loaded;
    const TPoint Size{Bitmap.Width(), Bitmap.Height()};
    const bool IsA = Size == TPoint{40, 20}, IsB = Size == TPoint{12, 30};
    EXPECT_TRUE(IsA || IsB) << Size.X << "x" << Size.Y;
    if (IsA || IsB) {
      EXPECT_TRUE(test::Near(Bitmap.Pixel(2, 2), test::QRed));
    }
  }
  Stop = true;
  Swapper.join();
  EXPECT_GT(Loaded, 0);
}

}  // namespace
}  // namespace mozaro
