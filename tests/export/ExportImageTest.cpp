// Page export: print sizes and their cap, the six writers by extension, 24-bit output, the JPEG preview,
// the overwrite rules and the wallpaper file.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <QBuffer>
#include <QImageReader>

#include "ExportFixture.h"
#include "export/ExportImage.h"

namespace mozaro::test {
namespace {

using enum TGR32_PageFormatUnits;
using enum TGR32_PageFormatOrientation;

// An empty subclass gives these tests their own suite name while reusing the fixture's page and
// temporary folder.
class ExportImage : public ExportFixture {};

TEST_F(ExportImage, PrintSizes) {
  struct Case {
    float W, H;
    TGR32_PageFormatUnits Units;
    float Dpi;
    TGR32_PageFormatOrientation O;
    bool Ok;
    TPoint Size;
  };
  // Sizes round to the nearest pixel: 297 mm × 300 / 25.4 = 3507.9 gives 3508, and 15 cm at 300
  // dpi = 1771.65 gives 1772.
  const Case Cases[] = {
      {210, 297, pfuMm, 300, pfoLandscape, true, {2480, 3508}},
      {210, 297, pfuMm, 300, pfoPortrait, true, {3508, 2480}},
      {800, 600, pfuPx, 96, pfoLandscape, true, {800, 600}},
      {10, 15, pfuCm, 300, pfoLandscape, true, {1181, 1772}},
      {8.5f, 11, pfuInch, 600, pfoLandscape, true, {5100, 6600}},
      {1189, 841, pfuMm, 2400, pfoLandscape, false, {}},  // A0 at 2400 dpi: refused, not reduced
      {100000, 10, pfuPx, 96, pfoLandscape, false, {}},   // a side over 32767
      {210, 297, pfuMm, 3000, pfoLandscape, false, {}},   // resolution over 2400
  };
  for (const Case& C : Cases) {
    SetPageFormat(C.W, C.H, C.Units, C.Dpi, C.O);
    TPoint Size;
    QString Error;
    // A resolution of 0 takes the format's own dpi; the call after the loop passes 300, which
    // replaces the 96 set just before it.
    EXPECT_EQ(PagePrintSize(*Page, 0, Size, &Error), C.Ok) << C.W << "×" << C.H << " at " << C.Dpi;
    if (C.Ok) {
      EXPECT_EQ(Size, C.Size) << C.W << "×" << C.H;
    } else {
      // A refused size must come with a message, not only a false result.
      EXPECT_FALSE(Error.isEmpty());
    }
  }
  // Another resolution than the format's own.
  SetPageFormat(210, 297, pfuMm, 96);
  TPoint Size;
  ASSERT_TRUE(PagePrintSize(*Page, 300, Size));
  EXPECT_EQ(Size, (TPoint{2480, 3508}));
}

TEST_F(ExportImage, SixFormatsByExtensionWithoutAlpha) {
  SetPageFormat(40, 30, pfuPx, 96);
  Page->SetFillSolidColor(0x80FF0000u);  // half transparent: written opaque
  // Upper-case and long extensions must pick the same writers as their short lower-case forms.
  for (const char* Name : {"p.jpg", "p.png", "p.bmp", "p.tga", "p.tif", "p.gif", "P.JPG", "p.jpeg", "p.tiff"}) {
    QString Error;
    ASSERT_TRUE(ExportPage(*Page, Path(Name), {}, &Error)) << Name << ": " << Error.toStdString();
    QImageReader Reader(Path(Name));
    const QImage I = Reader.read();
    ASSERT_FALSE(I.isNull()) << Name;
    EXPECT_EQ(I.size(), QSize(40, 30)) << Name;
    // The centre pixel is checked with tolerances, because JPEG is lossy and cannot keep pure red
    // exactly.
    const QRgb P = I.pixel(20, 15);
    EXPECT_EQ(qAlpha(P), 255) << Name;
    EXPECT_GT(qRed(P), 240) << Name;
    EXPECT_LT(qGreen(P), 16) << Name;
    EXPECT_LT(qBlue(P), 16) << Name;
  }
  // The reader must identify the files written under these names as JPEG, TGA and GIF data.
  EXPECT_EQ(QImageReader(Path("P.JPG")).format(), "jpeg");
  EXPECT_EQ(QImageReader(Path("p.tga")).format(), "tga");
  EXPECT_EQ(QImageReader(Path("p.gif")).format(), "gif");
}

TEST_F(ExportImage, ResolutionAndCompressionAreRecorded) {
  SetPageFormat(20, 10, pfuMm, 300);
  // The format's 300 dpi must reach the files: 300 / 0.0254 = 11811.02 dots per metre, stored as
  // 11811.
  ASSERT_TRUE(ExportPage(*Page, Path("r.jpg"), {}));
  ASSERT_TRUE(ExportPage(*Page, Path("r.png"), {}));
  EXPECT_EQ(QImage(Path("r.jpg")).dotsPerMeterX(), 11811);  // 300 dpi
  EXPECT_EQ(QImage(Path("r.png")).dotsPerMeterX(), 11811);
  ASSERT_TRUE(ExportPage(*Page, Path("r.tif"), {}));
  // TIFFOpen takes an 8-bit local path, hence encodeName; Compression starts at 0, so a missing
  // tag fails the check.
  TIFF* Tif = TIFFOpen(QFile::encodeName(Path("r.tif")).constData(), "r");
  ASSERT_NE(Tif, nullptr);
  uint16_t Compression = 0;
  TIFFGetField(Tif, TIFFTAG_COMPRESSION, &Compression);
  EXPECT_EQ(Compression, COMPRESSION_LZW);
  TIFFClose(Tif);
}

TEST_F(ExportImage, ExistingFileNeedsConsentAndStaysWhenRefused) {
  ASSERT_TRUE(WriteAll(Path("e.png"), "old"));
  QString Error;
  // Without a policy an existing file is refused, and the message names it.
  EXPECT_FALSE(ExportPage(*Page, Path("e.png"), {}, &Error));
  EXPECT_TRUE(Error.contains("e.png"));
  EXPECT_EQ(ReadAll(Path("e.png")), "old");

  TExportOptions Deny;
  Deny.Policy.Consent = [](const QString&) { return false; };
  EXPECT_FALSE(ExportPage(*Page, Path("e.png"), Deny));
  EXPECT_EQ(ReadAll(Path("e.png")), "old");

  TExportOptions Allow;
  Allow.Policy = OverwriteAlways();
  ASSERT_TRUE(ExportPage(*Page, Path("e.png"), Allow));
  EXPECT_EQ(QImage(Path("e.png")).size(), QSize(100, 80));
  // Replacing the file leaves nothing else in the folder.
  EXPECT_EQ(Files(), QStringList{"e.png"});
}

TEST_F(ExportImage, EX02_APhotoOfTheProjectIsNeverReplaced) {
  QImage Photo(8, 8, QImage::Format_RGB32);
  Photo.fill(Qt::blue);
  ASSERT_TRUE(Photo.save(Path("photo.png")));
  const QByteArray Before = ReadAll(Path("photo.png"));
  // The page fills itself from the very file the export is aimed at, so even OverwriteAlways must
  // refuse.
  Page->FillPicture().SetName(Path("photo.png"));
  Page->SetFillType(TGR32_PageFillType::pftPicture);
  TExportOptions Allow;
  Allow.Policy = OverwriteAlways();
  QString Error;
  EXPECT_FALSE(ExportPage(*Page, Path("photo.png"), Allow, &Error));
  EXPECT_TRUE(Error.contains("project uses"));
  EXPECT_EQ(ReadAll(Path("photo.png")), Before);
}

TEST_F(ExportImage, RefusedBeforeAnythingIsWritten) {
  QString Error;
  // An extension without a writer is refused.
  EXPECT_FALSE(ExportPage(*Page, Path("x.webp"), {}, &Error));
  EXPECT_FALSE(Error.isEmpty());
  SetPageFormat(1189, 841, pfuMm, 2400);
  ASSERT_TRUE(WriteAll(Path("big.png"), "old"));
  TExportOptions Allow;
  Allow.Policy = OverwriteAlways();
  // An oversized page is refused before the existing file is touched, and no partial file is left
  // beside it.
  EXPECT_FALSE(ExportPage(*Page, Path("big.png"), Allow, &Error));
  EXPECT_EQ(ReadAll(Path("big.png")), "old");
  EXPECT_EQ(Files(), (QStringList{"big.png"}));
}

TEST_F(ExportImage, JpegPreviewSizeFollowsTheSettings) {
  // Noise-like content so that quality and Huffman tables matter.
  TBitmap32 B(64, 64);
  for (int Y = 0; Y < 64; ++Y)
    for (int X = 0; X < 64; ++X) B.SetPixel(X, Y, 0xFF000000u | uint32_t((X * 37 + Y * 91) * 2654435761u >> 8));
  const QImage Rgb = ToRgb24(B);
  auto Encode = [&](int Quality, int Smooth, bool Optimal) {
    TGR32_ImageEnSaveProp P;
    P.JPEG.Compress = Quality;
    P.JPEG.Smooth = Smooth;
    P.JPEG.Optimaze = Optimal;
    return EncodeJpegPreview(Rgb, P);
  };
  const QByteArray High = Encode(95, 0, true), Low = Encode(20, 0, true);
  const QByteArray Plain = Encode(80, 0, false), Optimal = Encode(80, 0, true), Smooth = Encode(80, 60, true);
  // Higher quality gives a larger file, and optimal Huffman tables give a smaller one than plain
  // tables at the same quality of 80.
  EXPECT_GT(High.size(), Low.size());
  EXPECT_LT(Optimal.size(), Plain.size());
  // Smoothing at 60 must change the encoded bytes.
  EXPECT_NE(Smooth, Optimal);
  for (const QByteArray* J : {&High, &Low, &Plain, &Optimal, &Smooth}) {
    QImage I;
    EXPECT_TRUE(I.loadFromData(*J, "jpeg"));
    EXPECT_EQ(I.size(), QSize(64, 64));
  }
  // Three bytes per pixel: 1000 × 1000 × 3 / 1024 = 2929.7, shown as 2930 KB.
  EXPECT_EQ(UncompressedSizeKB(TPoint{1000, 1000}), 2930);
  // The preview file lives in the view's own temporary folder.
  const QString Preview = JpegPreviewFileName(Project);
  EXPECT_TRUE(Preview.startsWith(QDir(Project.TempFolder()).absolutePath())) << Preview.toStdString();
  EXPECT_TRUE(Preview.endsWith("/TWJpegProperty.jpg"));
  // Bytes become kilobytes rounded to the nearest: 7268 / 1024 = 7.10 gives 7, and 7768 / 1024 =
  // 7.59 gives 8.
  EXPECT_EQ(CompressedSizeKB(1024 * 7 + 100), 7);
  EXPECT_EQ(CompressedSizeKB(1024 * 7 + 600), 8);
}

TEST_F(ExportImage, WallpaperFileIsWrittenAndReplaced) {
  // With both variables unset no desktop is detected, so setting the wallpaper fails after the
  // file is written.
  qunsetenv("XDG_CURRENT_DESKTOP");
  qunsetenv("DESKTOP_SESSION");
  // The Wallpaper subfolder does not exist in the fresh temporary folder, so the export has to
  // create it.
  const QString Target = Path("Wallpaper/Wallpaper.bmp");
  QString Error;
  // No desktop here: the file is written, telling the desktop fails.
  EXPECT_FALSE(ExportWallpaper(*Page, Target, &Error));
  EXPECT_EQ(QImage(Target).size(), QSize(100, 80));
  Page->SetFillSolidColor(0xFF0000FFu);
  // A second export replaces the file: the blue fill must show in the read-back pixel.
  EXPECT_FALSE(ExportWallpaper(*Page, Target, &Error));
  EXPECT_EQ(QImage(Target).pixel(5, 5), 0xFF0000FFu);
  EXPECT_TRUE(WallpaperFileName().endsWith("Wallpaper/Wallpaper.bmp"));
}

}  // namespace
}  // namespace mozaro::test
