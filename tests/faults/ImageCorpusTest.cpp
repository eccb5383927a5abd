// The Debian-shipped image corpora (Go's PngSuite and image testdata, x/image's testdata) through the
// loader: every decodable file loads at its expected size and looks like its reference picture, the
// invalid ones are missing. Also every EXIF orientation against an independent rotation, pixel for
// pixel, and decompression-bomb headers of all six formats refused with flat memory.
#include <QDirIterator>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../components/TestImages.h"
#include "FaultSupport.h"
#include "components/BitmapImage.h"
#include "components/TGR32_Bitmap.h"

namespace mozaro {
namespace {

QImage AsImage(const TGR32_Bitmap& B) {
  return ConstBitmapImage(B).copy();
}

/// Largest channel difference (alpha included) and the mean colour difference over pixels that are
/// not fully transparent in both.
struct TDiff {
  int Max = 0;
  double Mean = 0;
};
TDiff Compare(const QImage& A, const QImage& B) {
  const QImage X = A.convertToFormat(QImage::Format_ARGB32), Y = B.convertToFormat(QImage::Format_ARGB32);
  TDiff D;
  double Sum = 0;
  int64_t N = 0;
  for (int J = 0; J < X.height(); ++J)
    for (int I = 0; I < X.width(); ++I) {
      const QRgb P = X.pixel(I, J), Q = Y.pixel(I, J);
      if (qAlpha(P) == 0 && qAlpha(Q) == 0) continue;
      const int C = std::max({std::abs(qRed(P) - qRed(Q)), std::abs(qGreen(P) - qGreen(Q)),
                              std::abs(qBlue(P) - qBlue(Q)), std::abs(qAlpha(P) - qAlpha(Q))});
      D.Max = std::max(D.Max, C);
      Sum += std::abs(qRed(P) - qRed(Q)) + std::abs(qGreen(P) - qGreen(Q)) + std::abs(qBlue(P) - qBlue(Q));
      ++N;
    }
  D.Mean = N ? Sum / (3.0 * double(N)) : 0;
  return D;
}

bool IsImageName(const QString& Name) {
  static const QStringList Ext = {"png", "jpeg", "jpg", "gif", "tiff", "tif", "bmp", "webp"};
  return Ext.contains(QFileInfo(Name).suffix().toLower());
}

/// The reference picture Go or x/image ship beside a file, when there is one: the file's stem with ".png".
QString ReferenceOf(const QString& Path) {
  const QFileInfo Info(Path);
  if (Info.suffix() == u"png") return {};
  // ("<name>.ycbcr.png" beside a lossy WebP holds the decoded planes, not a picture.)
  const QString Candidate = Info.path() + u'/' + Info.completeBaseName() + QStringLiteral(".png");
  return QFileInfo(Candidate).isFile() ? Candidate : QString();
}

// ---------------------------------------------------------------- IM-11, G9

TEST(ImageCorpus, IM11_EveryDecodableFileLoadsAtItsSize) {
  if (!faults::HaveGoCorpus() || !faults::HaveXImageCorpus())
    MOZARO_SKIP_WITHOUT_TOOL("image corpus not installed (apt-get install golang-1.19-src golang-golang-x-image-dev)");
  // IM-03: the three files whose data is damaged; every other file of the four folders must load.
  const QStringList Refused = {"invalid-crc32.png", "invalid-noend.png", "invalid-zlib.png"};
  int Loaded = 0, Missing = 0, WithReference = 0;
  for (const QString& Folder :
       {faults::GoPngTestdata(), faults::GoPngSuite(), faults::GoImageTestdata(), faults::XImageTestdata()}) {
    const QStringList Names = QDir(Folder).entryList(QDir::Files, QDir::Name);
    for (const QString& Name : Names) {
      if (!IsImageName(Name)) continue;
      const QString Path = Folder + u'/' + Name;
      ClearMissingFileList();
      TGR32_Bitmap B;
      const bool Ok = B.LoadImageEn(Path);
      if (Refused.contains(Name)) {
        EXPECT_FALSE(Ok) << Name.toStdString();
        EXPECT_TRUE(MissingFileList().contains(Path)) << Name.toStdString();
        ++Missing;
        continue;
      }
      ASSERT_TRUE(Ok) << Name.toStdString();
      ++Loaded;
      const QString Reference = ReferenceOf(Path);
      QImage Expected;
      if (!Reference.isEmpty()) {
        Expected = QImage(Reference);
        ++WithReference;
      } else {
        QImageReader Reader(Path);
        Reader.setAutoTransform(true);
        Expected = QImage(Reader.size(), QImage::Format_ARGB32);
      }
      ASSERT_EQ(QSize(B.Width(), B.Height()), Expected.size()) << Name.toStdString();
      if (Reference.isEmpty()) continue;
      // Go decodes JPEG with its own IDCT and WebP through its own filters: small differences there;
      // lossless formats match exactly (16-bit references rounded to 8 bits: 1 level).
      const TDiff D = Compare(AsImage(B), Expected);
      const QString Suffix = QFileInfo(Name).suffix();
      // GIF files are the reference reduced to a palette.
      const bool Lossy = Suffix == u"jpeg" || Suffix == u"gif" || Name.contains(QStringLiteral(".lossy"));
      if (Lossy) {
        // Palette reduction costs about 3 levels; Go's reference of the RGB-coded JPEG differs from
        // libjpeg-turbo's decoding (djpeg and Qt alike) by 4.2.
        const double Tolerance = Suffix == u"gif" ? 4.0 : Name == u"video-001.rgb.jpeg" ? 4.5 : 2.5;
        EXPECT_LT(D.Mean, Tolerance) << Name.toStdString();
      } else {
        EXPECT_LE(D.Max, 1) << Name.toStdString() << " mean " << D.Mean;
      }
    }
  }
  std::printf("image corpus: %d loaded (%d compared with a reference picture), %d refused\n", Loaded, WithReference,
              Missing);
  EXPECT_EQ(Missing, 3);
  EXPECT_GE(Loaded, 150);
}

// ---------------------------------------------------------------- IM-07 pixel for pixel

/// Displayed pixel (X, Y) of a stored W x H picture under an EXIF orientation, from the definition of
/// the tag (independent of the loader's mirror-and-rotate steps).
QPoint StoredPixel(int O, int X, int Y, int W, int H) {
  switch (O) {
    case 2:
      return {W - 1 - X, Y};
    case 3:
      return {W - 1 - X, H - 1 - Y};
    case 4:
      return {X, H - 1 - Y};
    case 5:
      return {Y, X};
    case 6:
      return {Y, H - 1 - X};
    case 7:
      return {W - 1 - Y, H - 1 - X};
    case 8:
      return {W - 1 - Y, X};
    default:
      return {X, Y};
  }
}

TEST(ImageCorpus, IM07_EveryOrientationIsTheReferenceRotationPixelForPixel) {
  QTemporaryDir Dir;
  std::vector<std::pair<std::string, QByteArray>> Sources = {{"generated", test::Jpeg(test::Gradient(37, 21), 90)}};
  if (faults::HaveGoCorpus())
    Sources.emplace_back("video-001.jpeg",
                         test::ReadBytes(faults::GoImageTestdata() + QStringLiteral("/video-001.jpeg")));
  if (faults::HaveXImageCorpus())
    Sources.emplace_back("go-turns-two",
                         test::ReadBytes(faults::XImageTestdata() + QStringLiteral("/go-turns-two-280x360.jpeg")));
  for (const auto& [Name, Plain] : Sources) {
    ASSERT_FALSE(Plain.isEmpty()) << Name;
    const QString PlainPath = Dir.filePath("plain.jpg");
    ASSERT_TRUE(test::WriteBytes(PlainPath, Plain));
    TGR32_Bitmap Stored;
    ASSERT_TRUE(Stored.LoadImageEn(PlainPath));
    const int W = Stored.Width(), H = Stored.Height();
    for (int O = 1; O <= 8; ++O) {
      for (bool Motorola : {false, true}) {
        const QString P = Dir.filePath(QStringLiteral("o%1.jpg").arg(O));
        ASSERT_TRUE(test::WriteBytes(P, test::WithExifOrientation(Plain, O, Motorola)));
        TGR32_Bitmap B;
        ASSERT_TRUE(B.LoadImageEn(P)) << Name << " " << O;
        const bool Turned = O >= 5;
        ASSERT_EQ(B.Width(), Turned ? H : W) << Name << " orientation " << O;
        ASSERT_EQ(B.Height(), Turned ? W : H) << Name << " orientation " << O;
        int Wrong = 0;
        for (int Y = 0; Y < B.Height(); ++Y)
          for (int X = 0; X < B.Width(); ++X) {
            const QPoint S = StoredPixel(O, X, Y, W, H);
            if (B.Pixel(X, Y) != Stored.Pixel(S.x(), S.y())) ++Wrong;
          }
        EXPECT_EQ(Wrong, 0) << Name << " orientation " << O << (Motorola ? " (MM)" : " (II)");
        EXPECT_EQ(B.LoadImageEnSize(P), (TPoint{B.Width(), B.Height()})) << Name << " " << O;
      }
    }
  }
}

// ---------------------------------------------------------------- IM-01 in every format (G9)

QByteArray Le16(int V) { return QByteArray(1, char(V & 0xFF)) + char((V >> 8) & 0xFF); }
QByteArray Le32(uint32_t V) { return Le16(int(V & 0xFFFF)) + Le16(int(V >> 16)); }

QByteArray BmpClaiming(int32_t W, int32_t H) {
  QByteArray Info = Le32(40) + Le32(uint32_t(W)) + Le32(uint32_t(H)) + Le16(1) + Le16(32) + Le32(0) + Le32(0) +
                    Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
  return QByteArray("BM") + Le32(14 + 40 + 16) + Le32(0) + Le32(14 + 40) + Info + QByteArray(16, '\x7f');
}

QByteArray GifClaiming(int W, int H) {
  QByteArray G = QByteArray("GIF89a") + Le16(W) + Le16(H) + QByteArray("\x80\x00\x00", 3) + QByteArray(6, '\0');
  G += QByteArray(1, ',') + Le16(0) + Le16(0) + Le16(W) + Le16(H) + QByteArray(1, '\0');
  return G + QByteArray("\x02\x02\x44\x01\x00;", 6);
}

QByteArray TiffClaiming(uint32_t W, uint32_t H) {
  // Little-endian, one IFD: width, height (LONG), 8 bits, no compression, RGB, one strip of 16 bytes.
  QByteArray T = QByteArray("II") + Le16(42) + Le32(8);
  const struct {
    int Tag, Type;
    uint32_t Value;
  } Entries[] = {{256, 4, W}, {257, 4, H}, {258, 3, 8}, {259, 3, 1}, {262, 3, 2}, {273, 4, 8 + 2 + 8 * 12 + 4},
                 {277, 3, 3}, {279, 4, 16}};
  T += Le16(8);
  for (const auto& E : Entries) T += Le16(E.Tag) + Le16(E.Type) + Le32(1) + Le32(E.Value);
  return T + Le32(0) + QByteArray(16, '\x40');
}

QByteArray WebpClaiming(int W, int H) {
  // VP8L (lossless) header: 14-bit width-1 and height-1, then nothing decodable.
  const uint32_t Bits = uint32_t(W - 1) | (uint32_t(H - 1) << 14) | (1u << 28);
  const QByteArray Vp8l = QByteArray(1, '\x2f') + Le32(Bits) + QByteArray(16, '\0');
  const QByteArray Chunk = QByteArray("VP8L") + Le32(uint32_t(Vp8l.size())) + Vp8l;
  return QByteArray("RIFF") + Le32(uint32_t(4 + Chunk.size())) + "WEBP" + Chunk;
}

TEST(ImageCorpus, IM01_BombHeadersOfEveryFormatAreRefusedWithFlatMemory) {
  QTemporaryDir Dir;
  const QByteArray Jpeg = [] {
    QByteArray J = test::Jpeg(test::Quadrants(16, 16));
    const qsizetype Sof = J.indexOf(QByteArray("\xFF\xC0", 2));
    J[Sof + 5] = char(0xFF), J[Sof + 6] = char(0xDC), J[Sof + 7] = char(0xFF), J[Sof + 8] = char(0xDC);
    return J;
  }();
  const struct {
    const char* Name;
    QByteArray Bytes;
  } Cases[] = {
      {"png 100000x100000", test::PngHeaderClaiming(100000, 100000)},
      {"png 65535x4097", test::PngHeaderClaiming(65535, 4097)},
      {"jpeg 65500x65500", Jpeg},
      {"gif 65535x65535", GifClaiming(65535, 65535)},
      {"tiff 4294967295 wide", TiffClaiming(0xFFFFFFFFu, 16)},
      {"tiff 60000x60000", TiffClaiming(60000, 60000)},
      {"webp 16383x16383", WebpClaiming(16383, 16383)},
      {"bmp 2^31-1 wide", BmpClaiming(0x7FFFFFFF, 1)},
      {"bmp -2^31 high", BmpClaiming(16, int32_t(0x80000000u))},
      {"bmp 40000x-40000", BmpClaiming(40000, -40000)},
      // Top-down, 201 Mpx within Qt's allocation limit: a negative height once slipped past the check.
      {"bmp 6x-33554428", BmpClaiming(6, -33554428)},
  };
  for (const auto& C : Cases) {
    const QString P = Dir.filePath("bomb");
    ASSERT_TRUE(test::WriteBytes(P, C.Bytes));
    const faults::TChildResult R = faults::RunInChild([&] {
      ClearMissingFileList();
      TGR32_Bitmap B;
      return !B.LoadImageEn(P) && B.Empty() && MissingFileList().contains(P) ? 0 : 1;
    });
    ASSERT_TRUE(R.Exited) << C.Name << ": signal " << R.Signal;
    EXPECT_EQ(R.ExitCode, 0) << C.Name << ": not refused";
    EXPECT_LT(R.PeakGrowthKB, 64 * 1024) << C.Name;
  }
}

// A top-down BMP (negative height in its header) is an ordinary picture and loads upright at its size.
TEST(ImageCorpus, IM01_TopDownBmpWithinTheLimitsLoads) {
  QTemporaryDir Dir;
  const QString P = Dir.filePath("topdown.bmp");
  QByteArray Bytes = BmpClaiming(2, -2);
  ASSERT_TRUE(test::WriteBytes(P, Bytes));
  TGR32_Bitmap B;
  ASSERT_TRUE(B.LoadImageEn(P));
  EXPECT_EQ(B.Width(), 2);
  EXPECT_EQ(B.Height(), 2);
  EXPECT_EQ(B.LoadImageEnSize(P), (TPoint{2, 2}));
}

// Qt reports a GIF whose logical screen is far wider than its first frame with the frame's size, and
// decodes the whole screen: the size check and the size shown before loading must use the screen.
TEST(ImageCorpus, IM01_GifScreenLargerThanItsFrameIsTheSizeThatCounts) {
  QTemporaryDir Dir;
  const QByteArray Gif = QByteArray::fromBase64(
      "R0lGODlh/8IFAPEAAN8AICAA34AAgAAAACH5BAAAAAAAIf8LSW1hZ2VNYWdpY2sNZ2FtbWE9MC40NTQ1NQAsAAAAAAcABQAAAgqEjyjLEh6inKEAADs=");
  const QString Wide = Dir.filePath("wide.gif");
  ASSERT_TRUE(test::WriteBytes(Wide, Gif));
  TGR32_Bitmap B;
  EXPECT_EQ(B.LoadImageEnSize(Wide), (TPoint{49919, 5}));
  ASSERT_TRUE(B.LoadImageEn(Wide));
  EXPECT_EQ(B.Width(), 49919);
  EXPECT_EQ(B.Height(), 5);
  // The same frame on a screen beyond the pixel cap (65535 x 5000 = 328 Mpx) is refused before decoding.
  QByteArray Huge = Gif;
  Huge[6] = char(0xFF), Huge[7] = char(0xFF), Huge[8] = char(0x88), Huge[9] = char(0x13);
  const QString Capped = Dir.filePath("capped.gif");
  ASSERT_TRUE(test::WriteBytes(Capped, Huge));
  const faults::TChildResult R = faults::RunInChild([&] {
    TGR32_Bitmap C;
    return !C.LoadImageEn(Capped) && C.Empty() ? 0 : 1;
  });
  ASSERT_TRUE(R.Exited);
  EXPECT_EQ(R.ExitCode, 0) << "not refused";
  EXPECT_LT(R.PeakGrowthKB, 64 * 1024);
}

}  // namespace
}  // namespace mozaro
