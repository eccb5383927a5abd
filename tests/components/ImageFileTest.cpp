/*
 * Tests for the image loader and writers, run against files the tests build in a fresh temporary
 * directory or against bytes held in memory. Each test makes an input, passes it to the read or
 * write entry points, and checks the result's error code, image, source size, alpha flag or the
 * files left on disk. The reading tests cover refusing oversized headers, EXIF orientation,
 * palette transparency, detecting the format from content, non-image paths and reduced-size JPEG
 * decoding. The writing tests cover JPEG settings, lossless round trips, GIF quantisation, mask
 * files, and failed writes that must leave earlier files untouched.
 */
#include "components/ImageFile.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestImages.h"

namespace mozaro {
namespace {

using namespace test;

// Each test gets its own QTemporaryDir, which is removed when the fixture is destroyed. Path only
// joins a file name onto that directory and does not create anything.
class ImageFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& Name) const { return Dir.filePath(Name); }
  QTemporaryDir Dir;
};

// ---------------------------------------------------------------- IM-01

TEST_F(ImageFileTest, IM01_HugeDeclaredSizeIsRefusedFromTheHeader) {
  // The cases exceed the limit in different ways. 65536 x 1 has a tiny area, so that case checks
  // that a single over-long side is refused on its own.
  const struct {
    uint32_t W, H;
  } Cases[] = {{100000, 100000}, {65536, 1}, {20000, 20000}};
  for (const auto& C : Cases) {
    const QString P = Path(QStringLiteral("huge.png"));
    ASSERT_TRUE(WriteBytes(P, PngHeaderClaiming(C.W, C.H)));
    const TImageReadResult R = ReadImageFile(P);
    EXPECT_EQ(R.Error, TImageReadError::DeclaredSizeTooLarge) << C.W << "x" << C.H;
    EXPECT_TRUE(R.Image.isNull());
    // The header-only size query must refuse the same header and report it with an invalid QSize.
    EXPECT_FALSE(ReadImageFileSize(P).isValid());
  }
  // The same header at a size within the limits passes the size check and fails decoding.
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("small.png")), PngHeaderClaiming(64, 64)));
  // Getting DecodeFailed here, rather than DeclaredSizeTooLarge, shows that the refusal above
  // depends on the declared numbers and not on the file holding only a header.
  EXPECT_EQ(ReadImageFile(Path(QStringLiteral("small.png"))).Error, TImageReadError::DecodeFailed);
}

TEST_F(ImageFileTest, IM01_HugeJpegHeaderIsRefused) {
  // A real JPEG whose SOF0 dimensions are patched to 65500 x 65500.
  QByteArray J = Jpeg(Quadrants(16, 16));
  // After the FF C0 marker, SOF0 holds a 2-byte length and a precision byte, then the big-endian
  // height at +5..+6 and the width at +7..+8. Writing FF DC into both gives 0xFFDC = 65500 for
  // each side. The match must come after offset 0, where the SOI marker sits.
  const qsizetype Sof = J.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(Sof, 0);
  J[Sof + 5] = char(0xFF);
  J[Sof + 6] = char(0xDC);
  J[Sof + 7] = char(0xFF);
  J[Sof + 8] = char(0xDC);
  EXPECT_EQ(ReadImageData(J).Error, TImageReadError::DeclaredSizeTooLarge);
}

// ---------------------------------------------------------------- IM-07

TEST_F(ImageFileTest, IM07_AllEightExifOrientationsAreApplied) {
  const QImage Base = Quadrants(32, 16);
  const QByteArray Plain = Jpeg(Base);
  // Every valid orientation from 1 to 8 is tested in both EXIF byte orders that the flag selects.
  for (int O = 1; O <= 8; ++O) {
    for (bool Motorola : {false, true}) {
      const QByteArray J = WithExifOrientation(Plain, O, Motorola);
      const TImageReadResult R = ReadImageData(J);
      ASSERT_TRUE(R) << O;
      // Reference: Qt's own EXIF handling on the same bytes.
      QBuffer B;
      B.setData(J);
      B.open(QIODevice::ReadOnly);
      QImageReader Reader(&B);
      Reader.setAutoTransform(true);
      const QImage Expected = Reader.read();
      ASSERT_EQ(R.Image.size(), Expected.size()) << "orientation " << O;
      EXPECT_LT(MeanColourDiff(R.Image, Expected), 3.0) << "orientation " << O;
      // SourceSize is reported in the displayed orientation, not the stored one.
      EXPECT_EQ(R.SourceSize, Expected.size());
    }
  }
  // Orientation 6 (turn 90 degrees clockwise): the stored top-left red ends top-right.
  const TImageReadResult R6 = ReadImageData(WithExifOrientation(Plain, 6));
  // Rotating the stored 32 x 16 image by 90 degrees makes it 16 x 32. The stored top-left red
  // lands at x = 12 of 16, and the stored bottom-left region moves to the top-left.
  ASSERT_EQ(R6.Image.size(), QSize(16, 32));
  EXPECT_TRUE(Near(R6.Image.pixel(12, 4), QRed));
  EXPECT_TRUE(Near(R6.Image.pixel(4, 4), QBlue));
  // Orientation 8 (90 counter-clockwise): red ends bottom-left.
  const TImageReadResult R8 = ReadImageData(WithExifOrientation(Plain, 8));
  // In the 16 x 32 result, (4, 28) lies inside the bottom-left quadrant.
  EXPECT_TRUE(Near(R8.Image.pixel(4, 28), QRed));
}

TEST_F(ImageFileTest, IM07_InvalidOrientationsAreIgnored) {
  const QByteArray Plain = Jpeg(Quadrants(32, 16));
  // Values outside 1..8 must be ignored. The image keeps its stored 32 x 16 shape with red at the
  // top-left.
  for (int O : {0, 9, 255}) {
    const TImageReadResult R = ReadImageData(WithExifOrientation(Plain, O));
    ASSERT_TRUE(R) << O;
    EXPECT_EQ(R.Image.size(), QSize(32, 16)) << O;
    EXPECT_TRUE(Near(R.Image.pixel(4, 4), QRed)) << O;
  }
  // Malformed EXIF: the IFD offset points far outside the segment.
  QByteArray Bad = WithExifOrientation(Plain, 6);
  // "II*" begins a little-endian TIFF header. The 4-byte IFD offset follows at +4..+7, and FF FF
  // FF 7F makes it 0x7FFFFFFF. The loader must then drop the orientation and still decode, not
  // fail.
  const qsizetype Tiff = Bad.indexOf("II*");
  ASSERT_GT(Tiff, 0);
  Bad[Tiff + 4] = char(0xFF);
  Bad[Tiff + 5] = char(0xFF);
  Bad[Tiff + 6] = char(0xFF);
  Bad[Tiff + 7] = char(0x7F);
  const TImageReadResult R = ReadImageData(Bad);
  ASSERT_TRUE(R);
  EXPECT_EQ(R.Image.size(), QSize(32, 16));
}

TEST_F(ImageFileTest, IM07_HeaderSizeIsInDisplayedOrientation) {
  const QString P = Path(QStringLiteral("turned.jpg"));
  ASSERT_TRUE(WriteBytes(P, WithExifOrientation(Jpeg(Quadrants(32, 16)), 6)));
  // The header-only query already swaps the sides for orientation 6, so it agrees with the decoded
  // size.
  EXPECT_EQ(ReadImageFileSize(P), QSize(16, 32));
}

// ---------------------------------------------------------------- IM-10

TEST_F(ImageFileTest, IM10_PaletteWithTransparencyKeepsIt) {
  // The three palette entries are fully transparent, opaque red and half-transparent blue. X % 3
  // places entries 0, 1 and 2 at x = 0, 1 and 2.
  QImage Indexed(8, 4, QImage::Format_Indexed8);
  Indexed.setColorTable({qRgba(0, 0, 0, 0), qRgba(200, 10, 30, 255), qRgba(0, 0, 255, 128)});
  for (int Y = 0; Y < 4; ++Y) {
    for (int X = 0; X < 8; ++X) Indexed.setPixel(X, Y, uint(X % 3));
  }
  const QString P = Path(QStringLiteral("palette.png"));
  ASSERT_TRUE(QImageWriter(P, "png").write(Indexed));
  const TImageReadResult R = ReadImageFile(P);
  ASSERT_TRUE(R);
  EXPECT_TRUE(R.HasAlphaChannel);
  // The result must be the straight (non-premultiplied) ARGB32 format, so the half-transparent
  // entry reads back with its exact colour values.
  EXPECT_EQ(R.Image.format(), QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(R.Image.pixel(0, 0)), 0);
  EXPECT_EQ(R.Image.pixel(1, 0), qRgba(200, 10, 30, 255));
  EXPECT_EQ(R.Image.pixel(2, 0), qRgba(0, 0, 255, 128));  // not premultiplied
}

// ---------------------------------------------------------------- IM-12, IM-13, IM-14

TEST_F(ImageFileTest, IM12_ContentDecidesNotTheExtension) {
  const QImage Base = Quadrants(20, 10);
  // Encodes the base image as PNG into memory through a QBuffer, so that the bytes can be written
  // under misleading names.
  const QByteArray Png = [&] {
    QByteArray B;
    QBuffer Buf(&B);
    Buf.open(QIODevice::WriteOnly);
    QImageWriter(&Buf, "png").write(Base);
    return B;
  }();
  // Each name has an extension that contradicts its content, or no extension at all. The decode
  // and the size query must both work from the bytes alone.
  const struct {
    const char* Name;
    QByteArray Bytes;
  } Cases[] = {{"png-data.jpg", Png}, {"jpeg-data.mask", Jpeg(Base)}, {"jpeg-data.frame", Jpeg(Base)},
               {"jpeg-data.png", Jpeg(Base)}, {"no-extension", Png}};
  for (const auto& C : Cases) {
    const QString P = Path(QString::fromLatin1(C.Name));
    ASSERT_TRUE(WriteBytes(P, C.Bytes));
    const TImageReadResult R = ReadImageFile(P);
    ASSERT_TRUE(R) << C.Name << ": " << R.Message.toStdString();
    EXPECT_EQ(R.Image.size(), QSize(20, 10)) << C.Name;
    EXPECT_TRUE(Near(R.Image.pixel(2, 2), QRed)) << C.Name;
    EXPECT_EQ(ReadImageFileSize(P), QSize(20, 10)) << C.Name;
  }
}

// Every Qt format whose writer is installed is saved under a .png name. The loader must still
// report UnsupportedFormat even though Qt itself could read that data.
TEST_F(ImageFileTest, IM13_FormatsOutsideTheSixAreMissing) {
  const QImage Base = Quadrants(16, 16);
  const char* QtFormats[] = {"xpm", "ppm", "pgm", "pbm", "xbm", "ico"};
  for (const char* F : QtFormats) {
    QByteArray B;
    QBuffer Buf(&B);
    Buf.open(QIODevice::WriteOnly);
    // When a writer is absent, its case is skipped rather than failed.
    if (!QImageWriter(&Buf, F).write(Base)) continue;  // writer not installed
    const QString P = Path(QStringLiteral("image.png"));
    ASSERT_TRUE(WriteBytes(P, B));
    const TImageReadResult R = ReadImageFile(P);
    EXPECT_EQ(R.Error, TImageReadError::UnsupportedFormat) << F;
    EXPECT_FALSE(ReadImageFileSize(P).isValid()) << F;
  }
  // Our own TGA writer's output is a valid TGA, and still not one of the six.
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("t.tga")), EncodeTga(Base)));
  EXPECT_FALSE(ReadImageFile(Path(QStringLiteral("t.tga"))));
}

// Each kind of non-image must map to its own error. A FIFO with no writer would block on open, and
// /dev/zero never ends, so both must be refused before any read begins.
TEST_F(ImageFileTest, IM14_NonImagesAreMissingWithoutHanging) {
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("text.jpg")), "just some text, not an image\n"));
  ASSERT_TRUE(WriteBytes(Path(QStringLiteral("empty.png")), QByteArray()));
  ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("folder.jpg")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("fifo.jpg"))).constData(), 0600), 0);
  // The link points at /dev/zero, a character device that returns zero bytes without end.
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(Path(QStringLiteral("zero.jpg"))).constData()), 0);
  const struct {
    const char* Name;
    TImageReadError Error;
  } Cases[] = {{"text.jpg", TImageReadError::UnsupportedFormat},
               {"empty.png", TImageReadError::EmptyFile},
               {"folder.jpg", TImageReadError::NotRegularFile},
               {"fifo.jpg", TImageReadError::NotRegularFile},
               {"zero.jpg", TImageReadError::NotRegularFile},
               {"does-not-exist.jpg", TImageReadError::NotRegularFile}};
  for (const auto& C : Cases) {
    const QString P = Path(QString::fromLatin1(C.Name));
    EXPECT_EQ(ReadImageFile(P).Error, C.Error) << C.Name;
    EXPECT_FALSE(ReadImageFileSize(P).isValid()) << C.Name;
  }
}

// ---------------------------------------------------------------- reduced-size decoding

TEST_F(ImageFileTest, JpegDecodesAtTheSmallestCoveringScale) {
  // The cases below rely on JPEG scaling in steps of eighths. For 190 x 140, 1/8 gives 100 x 75,
  // which is too small, so 2/8 is chosen and gives 200 x 150, which covers both sides.
  const QImage Base = Gradient(800, 600);
  const QByteArray J = Jpeg(Base, 92);
  const struct {
    QSize Wanted;
    QSize Decoded;
    bool PowerOfTwo;
  } Cases[] = {
      {{190, 140}, {200, 150}, false},  // 2/8
      {{201, 100}, {300, 225}, false},  // 3/8: 2/8 gives 200 wide, one short
      {{201, 100}, {400, 300}, true},   // powers of two only: 1/2
      {{800, 600}, {800, 600}, false},  // full size
      {{5000, 10}, {800, 600}, false},  // larger than the picture: full size, never enlarged
      {{1, 1}, {100, 75}, false},       // 1/8 at most
  };
  // The full decode, smoothly downscaled to each expected size, is the reference that the reduced
  // decode is compared against.
  const TImageReadResult Full = ReadImageData(J);
  ASSERT_TRUE(Full);
  for (const auto& C : Cases) {
    TImageReadOptions O;
    O.Wanted = C.Wanted;
    O.PowerOfTwoScale = C.PowerOfTwo;
    const TImageReadResult R = ReadImageData(J, O);
    ASSERT_TRUE(R);
    EXPECT_EQ(R.Image.size(), C.Decoded) << C.Wanted.width() << "x" << C.Wanted.height();
    // SourceSize stays the full 800 x 600 whatever scale is used for decoding.
    EXPECT_EQ(R.SourceSize, QSize(800, 600));
    // Close to decoding in full and scaling down.
    const QImage Reference = Full.Image.scaled(C.Decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(MeanColourDiff(R.Image, Reference), 2.5) << C.Wanted.width() << "x" << C.Wanted.height();
  }
}

TEST_F(ImageFileTest, WantedSizeFollowsTheDisplayedOrientation) {
  // Stored 800 x 400, shown 400 x 800: 100 x 200 wanted means 200 x 100 stored, i.e. 2/8.
  const QByteArray J = WithExifOrientation(Jpeg(Gradient(800, 400)), 6);
  TImageReadOptions O;
  O.Wanted = QSize(100, 200);
  const TImageReadResult R = ReadImageData(J, O);
  ASSERT_TRUE(R);
  // The stored image decodes at 2/8 as 200 x 100 and is then rotated to 100 x 200. SourceSize is
  // also given in the displayed orientation.
  EXPECT_EQ(R.Image.size(), QSize(100, 200));
  EXPECT_EQ(R.SourceSize, QSize(400, 800));
}

// ---------------------------------------------------------------- writers

TEST_F(ImageFileTest, JpegQualityAndSettingsAreHonoured) {
  const QImage Base = Gradient(160, 120);
  // Compress is treated here as the JPEG quality. In the braces passed to WriteImageFile, the
  // first flag controls whether alpha is kept, as the opaque PNG case further down shows.
  TGR32_ImageEnSaveProp Low, High;
  Low.JPEG.Compress = 20;
  High.JPEG.Compress = 95;
  const QString PLow = Path(QStringLiteral("low.jpg")), PHigh = Path(QStringLiteral("high.jpg"));
  ASSERT_TRUE(WriteImageFile(PLow, Base, {false, false, &Low}));
  ASSERT_TRUE(WriteImageFile(PHigh, Base, {false, false, &High}));
  // A higher quality must give a larger file and a smaller mean error, and the error must also
  // stay under 2.0.
  EXPECT_GT(QFileInfo(PHigh).size(), QFileInfo(PLow).size());
  const TImageReadResult RHigh = ReadImageFile(PHigh), RLow = ReadImageFile(PLow);
  ASSERT_TRUE(RHigh);
  ASSERT_TRUE(RLow);
  EXPECT_LT(MeanColourDiff(RHigh.Image, Base), MeanColourDiff(RLow.Image, Base));
  EXPECT_LT(MeanColourDiff(RHigh.Image, Base), 2.0);

  // Optimal Huffman tables make the same picture smaller; smoothing changes the data.
  TGR32_ImageEnSaveProp Plain = High, Smooth = High;
  // High keeps Optimaze at its default and Plain turns it off. EncodeJpeg takes the JPEG settings
  // directly, with no file involved.
  Plain.JPEG.Optimaze = false;
  Smooth.JPEG.Smooth = 50;
  EXPECT_LT(EncodeJpeg(Base, High.JPEG).size(), EncodeJpeg(Base, Plain.JPEG).size());
  EXPECT_NE(EncodeJpeg(Base, Smooth.JPEG), EncodeJpeg(Base, High.JPEG));
}

TEST_F(ImageFileTest, LosslessFormatsRoundTrip) {
  QImage Base = Quadrants(24, 12);
  // One fully transparent pixel and one at alpha 77 check that the lossless formats keep alpha
  // exactly.
  Base.setPixel(1, 1, qRgba(10, 20, 30, 0));
  Base.setPixel(2, 1, qRgba(40, 50, 60, 77));
  for (const char* Name : {"a.png", "a.tga", "a.tiff"}) {
    const QString P = Path(QString::fromLatin1(Name));
    ASSERT_TRUE(WriteImageFile(P, Base, {true, false, nullptr})) << Name;
    // Read back by Qt directly (TGA is not one of the formats we read).
    QImageReader Reader(P);
    // The result is converted to ARGB32 so its pixels can be compared as raw values with Base.
    const QImage Back = Reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(Back.isNull()) << Name << Reader.errorString().toStdString();
    ASSERT_EQ(Back.size(), Base.size()) << Name;
    EXPECT_EQ(Back.pixel(2, 1), Base.pixel(2, 1)) << Name;
    // For the fully transparent pixel only the alpha is compared, not the colour.
    EXPECT_EQ(qAlpha(Back.pixel(1, 1)), 0) << Name;
    EXPECT_EQ(Back.pixel(20, 10), Base.pixel(20, 10)) << Name;
    EXPECT_EQ(Back.pixel(20, 2), Base.pixel(20, 2)) << Name;
  }
  // Without alpha the file is opaque.
  ASSERT_TRUE(WriteImageFile(Path(QStringLiteral("opaque.png")), Base, {false, false, nullptr}));
  const TImageReadResult Opaque = ReadImageFile(Path(QStringLiteral("opaque.png")));
  ASSERT_TRUE(Opaque);
  EXPECT_FALSE(Opaque.HasAlphaChannel);
  EXPECT_EQ(qAlpha(Opaque.Image.pixel(2, 1)), 255);
}

TEST_F(ImageFileTest, GifKeepsFewColoursExactlyAndManyClosely) {
  QImage Few = Quadrants(20, 20);
  // Five colours, one of them transparent, fit into a palette, so every value must come back
  // exactly.
  Few.setPixel(0, 0, qRgba(0, 0, 0, 0));
  const QString P = Path(QStringLiteral("few.gif"));
  ASSERT_TRUE(WriteImageFile(P, Few, {true, false, nullptr}));
  const TImageReadResult R = ReadImageFile(P);
  ASSERT_TRUE(R);
  EXPECT_EQ(qAlpha(R.Image.pixel(0, 0)), 0);
  EXPECT_EQ(R.Image.pixel(5, 5), QRed);
  EXPECT_EQ(R.Image.pixel(15, 15), QWhite);

  const QImage Many = Gradient(64, 64);  // thousands of colours: quantised to 256
  const QString PM = Path(QStringLiteral("many.gif"));
  ASSERT_TRUE(WriteImageFile(PM, Many, {false, false, nullptr}));
  const TImageReadResult RM = ReadImageFile(PM);
  ASSERT_TRUE(RM);
  // giflib's median cut works on 5 bits per channel, so about 4 levels of error come from that alone.
  EXPECT_LT(MeanColourDiff(RM.Image, Many), 10.0);
}

// Row 0 is transparent and the rest opaque. The mask file holds the alpha as a grey JPEG, which
// the probe below confirms from the content alone.
TEST_F(ImageFileTest, MaskFilesAreJpegAndCanHoldTheAlphaChannel) {
  QImage Base(8, 8, QImage::Format_ARGB32);
  Base.fill(qRgba(255, 0, 0, 255));
  for (int X = 0; X < 8; ++X) Base.setPixel(X, 0, qRgba(255, 0, 0, 0));
  const QString P = Path(QStringLiteral("m.mask"));
  ASSERT_TRUE(WriteImageFile(P, Base, {true, true, nullptr}));
  QImageReader Probe(P);
  Probe.setDecideFormatFromContent(true);
  EXPECT_EQ(Probe.format(), QByteArray("jpeg"));
  const TImageReadResult R = ReadImageFile(P);
  ASSERT_TRUE(R);
  // The thresholds of 20 and 235 leave room for JPEG error.
  EXPECT_LT(qRed(R.Image.pixel(4, 0)), 20);   // alpha 0: black
  EXPECT_GT(qRed(R.Image.pixel(4, 6)), 235);  // alpha 255: white
  EXPECT_EQ(qRed(R.Image.pixel(4, 6)), qGreen(R.Image.pixel(4, 6)));  // grey
}

// An unknown extension and a null image must both be refused. The empty directory afterwards shows
// that no partial or temporary file was left behind.
TEST_F(ImageFileTest, RefusedWritesLeaveNothingBehind) {
  const QImage Base = Quadrants(8, 8);
  EXPECT_FALSE(WriteImageFile(Path(QStringLiteral("a.xyz")), Base, {}));
  EXPECT_FALSE(WriteImageFile(Path(QStringLiteral("b.png")), QImage(), {}));
  EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The raw pixels of a 100 x 100 image with alpha alone come to 40000 bytes, well past the
// 4096-byte limit. Writing past the limit raises SIGXFSZ, which ends the process by default, so
// the signal is ignored and the write fails with EFBIG instead.
TEST_F(ImageFileTest, FailedWriteKeepsTheOldFile) {
  const QString P = Path(QStringLiteral("keep.tga"));
  const QByteArray Old("old contents");
  ASSERT_TRUE(WriteBytes(P, Old));
  // A file-size limit makes the write fail part-way (EFBIG), as a full disk would.
  struct rlimit Saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Saved), 0);
  const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit Small = Saved;
  Small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
  QString Error;
  const bool Ok = WriteImageFile(P, Gradient(100, 100), {true, false, nullptr}, &Error);
  ::setrlimit(RLIMIT_FSIZE, &Saved);
  std::signal(SIGXFSZ, OldHandler);
  EXPECT_FALSE(Ok);
  EXPECT_FALSE(Error.isEmpty());
  // The old bytes are intact and keep.tga is the only entry in the directory, so the failed write
  // neither cut short the target nor left a file behind.
  EXPECT_EQ(ReadBytes(P), Old);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"keep.tga"});
}

}  // namespace
}  // namespace mozaro
