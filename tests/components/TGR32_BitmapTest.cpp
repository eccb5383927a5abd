/*
 * Tests TGR32_Bitmap from several sides. Setting a name records undoable history and renews a
 * generated stored name. Resampler, kernel and pixel-access settings are chosen, kept and copied.
 * Further tests cover the pixel operations that mask, crop, outline and shadow the picture, and
 * loading and saving image files with target sizes and missing-file reporting. The last test
 * covers desktop detection for setting a wallpaper. The fixture registers the raster classes and
 * resets the shared missing-file list and report flag before each test, since several tests assert
 * their exact contents.
 */
#include "components/TGR32_Bitmap.h"

#include <cstdlib>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestImages.h"
#include "components/BitmapImage.h"
#include "components/Wallpaper.h"
#include "raster/TResampler.h"

namespace mozaro {
namespace {

using namespace test;

class BitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRasterClasses();
    ClearMissingFileList();
    SetMissingFileReport(false);
  }
  // Files go into a scratch folder that is removed with the fixture.
  QString Path(const QString& Name) const { return Dir.filePath(Name); }
  QTemporaryDir Dir;
};

/// W × H of one colour.
void Fill(TBitmap32& B, int32_t W, int32_t H, TColor32 C) {
  B.SetSize(W, H);
  B.Clear(C);
}

/// Exact 1:1 and stretched copies for pixel checks: nearest neighbour, clamped edges, copied.
void MakeExact(TGR32_Bitmap& B) {
  B.ApplyResampler(TResamplerClass::Of<TNearestResampler>(), TPixelAccessMode::pamSafe);
  B.SetDrawMode(TDrawMode::dmOpaque);
}

// ---------------------------------------------------------------- names and history

TEST_F(BitmapTest, SetNameIsRecordedAndUndone) {
  // Each SetName with a new name adds one history entry and fires OnRebuild once. The name starts
  // empty, so two undos return to it and two redos return to "/photos/b.jpg". HistoryName is
  // filled in even before anything is named.
  TGR32_History History;
  History.SetEnable(true);
  TGR32_Bitmap B(&History);
  EXPECT_FALSE(B.HistoryName().isEmpty());
  int Rebuilds = 0;
  B.OnRebuild = [&](TGR32_Bitmap&) { ++Rebuilds; };

  B.SetName(QStringLiteral("/photos/a.jpg"));
  EXPECT_EQ(History.Count(), 1);
  EXPECT_EQ(Rebuilds, 1);
  B.SetName(QStringLiteral("/photos/b.jpg"));
  EXPECT_EQ(History.Count(), 2);

  History.Undo();
  EXPECT_EQ(B.Name(), QStringLiteral("/photos/a.jpg"));
  History.Undo();
  EXPECT_EQ(B.Name(), QString());
  History.Redo();
  History.Redo();
  EXPECT_EQ(B.Name(), QStringLiteral("/photos/b.jpg"));
}

TEST_F(BitmapTest, SameNameRecordsNothingButRenewsTheStoredName) {
  TGR32_History History;
  History.SetEnable(true);
  TGR32_Bitmap B(&History);
  B.SetName(QStringLiteral("/photos/a.jpg"));
  const QString Stored = B.StoredName();
  const int Entries = History.Count();
  int Rebuilds = 0;
  B.OnRebuild = [&](TGR32_Bitmap&) { ++Rebuilds; };
  // The same name again adds no entry and no rebuild, yet the stored name is replaced by a new one
  // of 17 characters.
  B.SetName(QStringLiteral("/photos/a.jpg"));
  EXPECT_EQ(History.Count(), Entries);
  EXPECT_EQ(Rebuilds, 0);
  EXPECT_NE(B.StoredName(), Stored);
  EXPECT_EQ(B.StoredName().size(), 17);
}

// Stored names differ even for equal names set back to back. The new saved name is the stored name
// plus the source's extension until SetStoredExt replaces that extension.
TEST_F(BitmapTest, TwoBitmapsNamedInTheSameMillisecondGetDifferentStoredNames) {
  TGR32_Bitmap A, B;
  A.SetName(QStringLiteral("/x/a.png"));
  B.SetName(QStringLiteral("/x/a.png"));
  EXPECT_NE(A.StoredName(), B.StoredName());
  EXPECT_NE(A.GetNewSavedName(), B.GetNewSavedName());
  EXPECT_TRUE(A.GetNewSavedName().endsWith(QStringLiteral(".png")));
  A.SetStoredExt(QStringLiteral(".frame"));
  EXPECT_EQ(A.GetNewSavedName(), A.StoredName() + QStringLiteral(".frame"));
}

// Assign copies size, name and all three resampling settings, and the history shows it as a single
// entry.
TEST_F(BitmapTest, AssignCopiesNameAndResamplingAsOneChange) {
  TGR32_History History;
  History.SetEnable(true);
  TGR32_Bitmap Source, Target(&History);
  Fill(Source, 3, 2, clRed32);
  Source.SetName(QStringLiteral("/p/s.png"));
  Source.ApplyResampler(TResamplerClass::Of<TKernelResampler>(), TPixelAccessMode::pamWrap,
                        TKernelClass::Of<TCubicKernel>());
  Target.Assign(Source);
  EXPECT_EQ(Target.Width(), 3);
  EXPECT_EQ(Target.Name(), QStringLiteral("/p/s.png"));
  EXPECT_EQ(Target.ResamplerClassName(), TKernelResampler::StaticClassName);
  EXPECT_EQ(Target.KernelClassName(), TCubicKernel::StaticClassName);
  EXPECT_EQ(Target.PixelAccess(), TPixelAccessMode::pamWrap);
  EXPECT_EQ(History.Count(), 1);
}

// ---------------------------------------------------------------- resampling settings

TEST_F(BitmapTest, ApplyResamplerForms) {
  // A new bitmap's defaults: draft resampler, transparent edges, box kernel, blended drawing,
  // merge combining.
  TGR32_Bitmap B;
  EXPECT_EQ(B.ResamplerClassName(), TDraftResampler::StaticClassName);
  EXPECT_EQ(B.PixelAccess(), TPixelAccessMode::pamTransparentEdge);
  EXPECT_EQ(B.KernelClassName(), TBoxKernel::StaticClassName);
  EXPECT_EQ(B.DrawMode(), TDrawMode::dmBlend);
  EXPECT_EQ(B.CombineMode(), TCombineMode::cmMerge);

  // Each overload changes only its own part. A new resampler class keeps the access mode, a kernel
  // goes into the kernel resampler, and a new access mode keeps the kernel.
  B.ApplyResampler(TResamplerClass::Of<TKernelResampler>());
  EXPECT_EQ(B.Resampler()->ClassName(), TKernelResampler::StaticClassName);
  EXPECT_EQ(B.Resampler()->PixelAccessMode(), TPixelAccessMode::pamTransparentEdge);
  B.ApplyResampler(TKernelClass::Of<TLanczosKernel>());
  EXPECT_EQ(static_cast<TKernelResampler*>(B.Resampler())->Kernel()->ClassName(), TLanczosKernel::StaticClassName);
  B.ApplyResampler(TPixelAccessMode::pamWrap);
  EXPECT_EQ(B.Resampler()->PixelAccessMode(), TPixelAccessMode::pamWrap);
  EXPECT_EQ(B.KernelClassName(), TLanczosKernel::StaticClassName);

  // Unknown names leave the previous settings in place.
  B.ApplyResampler(TResamplerClass{"TNoSuchResampler"});
  EXPECT_EQ(B.ResamplerClassName(), TKernelResampler::StaticClassName);
  B.ApplyResampler(TKernelClass{"TNoSuchKernel"});
  EXPECT_EQ(B.KernelClassName(), TLanczosKernel::StaticClassName);

  // From a plain bitmap: its resampler's class and mode; the box kernel when it has no kernel.
  TBitmap32 Plain;
  auto Linear = std::make_unique<TLinearResampler>();
  Linear->SetPixelAccessMode(TPixelAccessMode::pamSafe);
  Plain.SetResampler(std::move(Linear));
  B.ApplyResampler(Plain);
  EXPECT_EQ(B.ResamplerClassName(), TLinearResampler::StaticClassName);
  EXPECT_EQ(B.PixelAccess(), TPixelAccessMode::pamSafe);
  EXPECT_EQ(B.KernelClassName(), TBoxKernel::StaticClassName);

  TGR32_Bitmap Other;
  // Copying from another TGR32_Bitmap takes its resampler class and access mode as well.
  Other.ApplyResampler(B);
  EXPECT_EQ(Other.ResamplerClassName(), TLinearResampler::StaticClassName);
  EXPECT_EQ(Other.Resampler()->PixelAccessMode(), TPixelAccessMode::pamSafe);
}

// ---------------------------------------------------------------- pixel operations

TEST_F(BitmapTest, DrawMaskLowersAlphaOnly) {
  struct Case {
    TColor32 Mask;
    bool Inverse;
    uint8_t StartAlpha, Alpha;
  };
  // The expected alphas fit taking the smaller of the start alpha and the mask's grey level,
  // inverted when Inverse is set. Grey 128 gives 128 from 255 but leaves 100 as 100. Colour
  // channels never change.
  const Case Cases[] = {
      {clWhite32, false, 200, 200},  // white keeps
      {clBlack32, false, 200, 0},    // black clears
      {clWhite32, true, 200, 0},     // inverted
      {clBlack32, true, 200, 200},
      {Color32(128, 128, 128), false, 255, 128},  // (61 + 174 + 21)·128 >> 8
      {Color32(128, 128, 128), false, 100, 100},  // a mask never raises alpha
  };
  for (const Case& C : Cases) {
    TGR32_Bitmap B;
    TBitmap32 M;
    Fill(B, 4, 3, SetAlpha(Color32(10, 20, 30), C.StartAlpha));
    Fill(M, 4, 3, C.Mask);
    B.DrawMask(M, C.Inverse);
    EXPECT_EQ(AlphaComponent(B.Pixel(2, 1)), C.Alpha) << std::hex << C.Mask << " " << C.Inverse;
    EXPECT_EQ(B.Pixel(2, 1) & 0xFFFFFF, Color32(10, 20, 30) & 0xFFFFFF);
  }
}

// With a back colour, a white mask pixel takes the back colour and a black one keeps its own;
// alpha stays 77 throughout. In the inverted call, pixel 0 keeps its colour, which is already
// (200, 0, 50), and pixel 1 takes the new black back colour. An empty mask changes nothing.
TEST_F(BitmapTest, DrawMaskWithBackColorMixesColours) {
  TGR32_Bitmap B;
  TBitmap32 M;
  Fill(B, 2, 1, SetAlpha(Color32(100, 100, 100), 77));
  M.SetSize(2, 1);
  M.SetPixel(0, 0, clWhite32);
  M.SetPixel(1, 0, clBlack32);
  B.DrawMask(M, Color32(200, 0, 50), false);
  EXPECT_EQ(B.Pixel(0, 0), SetAlpha(Color32(200, 0, 50), 77));   // white: all back colour
  EXPECT_EQ(B.Pixel(1, 0), SetAlpha(Color32(100, 100, 100), 77));  // black: own colour
  B.DrawMask(M, Color32(0, 0, 0), true);
  EXPECT_EQ(B.Pixel(0, 0), SetAlpha(Color32(200, 0, 50), 77));
  EXPECT_EQ(B.Pixel(1, 0), SetAlpha(Color32(0, 0, 0), 77));
  TBitmap32 Empty;
  B.DrawMask(Empty, clWhite32, false);  // nothing happens
  EXPECT_EQ(B.Pixel(1, 0), SetAlpha(Color32(0, 0, 0), 77));
}

// A 2×8 mask over a 4×4 bitmap touches only columns 0–1 of rows 0–3, so column 2 keeps full alpha.
TEST_F(BitmapTest, DrawMaskOfAnotherSizeStaysInTheCommonArea) {
  TGR32_Bitmap B;
  TBitmap32 M;
  Fill(B, 4, 4, clRed32);
  Fill(M, 2, 8, clBlack32);
  B.DrawMask(M, false);
  EXPECT_EQ(AlphaComponent(B.Pixel(1, 3)), 0);
  EXPECT_EQ(AlphaComponent(B.Pixel(2, 0)), 255);
}

// The rectangle is in fractions of the image. {0.5, 0, 1, 0.5} is the all-lime top-right quarter,
// stretched to the image's 8×8 when no size is given. {0, 0.5, 1, 1.2} is clipped to the blue
// bottom half and drawn at the given 3×5. An empty source leaves B as it was.
TEST_F(BitmapTest, DrawCropTakesTheFractionalRectangle) {
  TGR32_Bitmap Image;
  MakeExact(Image);
  Image.SetSize(8, 8);
  for (int Y = 0; Y < 8; ++Y) {
    for (int X = 0; X < 8; ++X) Image.SetPixel(X, Y, Y < 4 ? (X < 4 ? clRed32 : clLime32) : clBlue32);
  }
  TGR32_Bitmap B;
  B.DrawCrop(Image, TFloatRect{0.5f, 0, 1, 0.5f});
  ASSERT_EQ(B.Width(), 8);
  ASSERT_EQ(B.Height(), 8);
  for (TPoint P : {TPoint{0, 0}, TPoint{7, 7}, TPoint{3, 5}}) EXPECT_EQ(B.Pixel(P.X, P.Y), clLime32);

  B.DrawCrop(Image, TFloatRect{0, 0.5f, 1, 1.2f}, TPoint{3, 5});  // clipped to the image
  ASSERT_EQ(B.Width(), 3);
  ASSERT_EQ(B.Height(), 5);
  EXPECT_EQ(B.Pixel(0, 0), clBlue32);
  EXPECT_EQ(B.Pixel(2, 4), clBlue32);

  TGR32_Bitmap Empty;
  B.DrawCrop(Empty, TFloatRect{0, 0, 1, 1}, TPoint{9, 9});
  EXPECT_EQ(B.Width(), 3);  // unchanged
}

// u is the mean side over 100, (200 + 100) / 2 / 100 = 1.5. The red band runs from each edge to
// its margin: columns 0–1 and 192–199, rows 0–3 and 90–99, i.e. 200 − 8 and 100 − 10.
TEST_F(BitmapTest, DrawContureMarginsAreHundredthsOfTheMeanSide) {
  TGR32_Bitmap B;
  MakeExact(B);
  Fill(B, 200, 100, clWhite32);  // u = 1.5
  B.DrawConture(clRed32, TRect{1, 3, 5, 7});
  // Margins: round(1.5) = 2, round(4.5) = 4 (halves to even), round(7.5) = 8, round(10.5) = 10.
  EXPECT_EQ(B.Pixel(1, 50), clRed32);
  EXPECT_EQ(B.Pixel(2, 50), clWhite32);
  EXPECT_EQ(B.Pixel(100, 3), clRed32);
  EXPECT_EQ(B.Pixel(100, 4), clWhite32);
  EXPECT_EQ(B.Pixel(191, 50), clWhite32);
  EXPECT_EQ(B.Pixel(192, 50), clRed32);
  EXPECT_EQ(B.Pixel(100, 89), clWhite32);
  EXPECT_EQ(B.Pixel(100, 90), clRed32);
  EXPECT_EQ(B.Width(), 200);
}

// The checks below: every pixel of the grown bitmap has some alpha, and the picture stays at the
// top. Equal alphas two pixels outside its left and right edges show the growth is symmetric.
TEST_F(BitmapTest, DrawShadowGrowsLeavesNoTransparentPixelAndFallsBelow) {
  TGR32_Bitmap B;
  Fill(B, 40, 40, clRed32);
  B.DrawShadow(clBlack32, 5, 0, 2);  // u = 1.6: offset (0, 8), radius 0.32
  ASSERT_GT(B.Width(), 40);
  ASSERT_GT(B.Height(), 48);
  for (int32_t Y = 0; Y < B.Height(); ++Y) {
    for (int32_t X = 0; X < B.Width(); ++X) ASSERT_GT(AlphaComponent(B.Pixel(X, Y)), 0) << X << "," << Y;
  }
  // The picture sits at the top, the shadow shows below it, centred horizontally.
  const int32_t Left = (B.Width() - 40) / 2;
  EXPECT_EQ(B.Pixel(Left + 20, 0), clRed32);
  EXPECT_EQ(B.Pixel(Left + 20, 39), clRed32);
  const TColor32 Below = B.Pixel(Left + 20, 44);
  EXPECT_EQ(Below & 0xFFFFFF, 0u);
  EXPECT_GT(AlphaComponent(Below), 200);
  EXPECT_EQ(AlphaComponent(B.Pixel(Left - 2, 20)), AlphaComponent(B.Pixel(Left + 41, 20)));

  // Angle 90 turns the offset to the left.
  TGR32_Bitmap C;
  Fill(C, 40, 40, clRed32);
  // Without blur the bitmap grows only by the 8-pixel offset: 40 + 8 = 48 wide. The picture moves
  // to x 8–47 and the shadow fills x 0–7.
  C.DrawShadow(clBlack32, 5, 90, 0);  // no blur: a hard shadow 8 px to the left
  ASSERT_EQ(C.Width(), 48);
  ASSERT_EQ(C.Height(), 40);
  EXPECT_EQ(C.Pixel(2, 20), clBlack32);
  EXPECT_EQ(C.Pixel(8, 20), clRed32);
  EXPECT_EQ(C.Pixel(47, 20), clRed32);

  // An empty bitmap gets no shadow and stays empty.
  TGR32_Bitmap Empty;
  Empty.DrawShadow(clBlack32, 5, 0, 2);
  EXPECT_TRUE(Empty.Empty());
}

// ---------------------------------------------------------------- image files

TEST_F(BitmapTest, LoadWithTargetSizeAndProportions) {
  // A 1000×500 file with target 300×200: keeping proportions the width limits the scale to 0.3,
  // giving 300×150; otherwise it is stretched to 300×200. A decode size of 250×100 picks the 2/8
  // scale: 1000·2/8 = 250, 500·2/8 = 125. LoadImageEnSize always reports the file's own size.
  const QString P = Path(QStringLiteral("wide.jpg"));
  ASSERT_TRUE(WriteBytes(P, Jpeg(Gradient(1000, 500), 90)));
  TGR32_Bitmap B;
  ASSERT_TRUE(B.LoadImageEn(P, TPoint{}, TPoint{300, 200}, true));
  EXPECT_EQ(B.Width(), 300);
  EXPECT_EQ(B.Height(), 150);
  EXPECT_EQ(B.Name(), P);
  EXPECT_FALSE(B.HasAlphaChannel());
  ASSERT_TRUE(B.LoadImageEn(P, TPoint{}, TPoint{300, 200}, false));
  EXPECT_EQ(B.Width(), 300);
  EXPECT_EQ(B.Height(), 200);
  ASSERT_TRUE(B.LoadImageEn(P));
  EXPECT_EQ(B.Width(), 1000);
  ASSERT_TRUE(B.LoadImageEn(P, TPoint{250, 100}));  // decoded at 2/8, no target: the decoded size
  EXPECT_EQ(B.Width(), 250);
  EXPECT_EQ(B.Height(), 125);
  EXPECT_EQ(B.LoadImageEnSize(P), (TPoint{1000, 500}));

  // The reduced decode plus resampling is close to the full picture scaled down.
  ASSERT_TRUE(B.LoadImageEn(P, TPoint{}, TPoint{250, 125}, false));
  // Qt's smooth scaling of the full picture is the reference; a 2-pixel border is left out of the
  // comparison.
  const QImage Reference = QImage(P).scaled(250, 125, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage Got = ConstBitmapImage(B);
  EXPECT_LT(MeanColourDiff(Got.copy(2, 2, 246, 121), Reference.copy(2, 2, 246, 121)), 3.0);
  EXPECT_TRUE(MissingFileList().isEmpty());
}

// The file name says mask but the bytes are JPEG, and it loads at its full 20-pixel width.
TEST_F(BitmapTest, MaskFileHoldingJpegDataLoads) {
  const QString P = Path(QStringLiteral("shape.mask"));
  ASSERT_TRUE(WriteBytes(P, Jpeg(Quadrants(20, 10))));
  TGR32_Bitmap B;
  ASSERT_TRUE(B.LoadImageEn(P));
  EXPECT_EQ(B.Width(), 20);
}

// A failed load empties the bitmap, drops the alpha flag, sets the report and fires one rebuild.
// Later failures on the same path, including a size query, add no second list entry and no further
// rebuild.
TEST_F(BitmapTest, FailedLoadsAreReportedOnce) {
  TGR32_Bitmap B;
  Fill(B, 5, 5, clRed32);
  int Rebuilds = 0;
  B.OnRebuild = [&](TGR32_Bitmap&) { ++Rebuilds; };
  const QString Missing = Path(QStringLiteral("gone.jpg"));
  EXPECT_FALSE(B.LoadImageEn(Missing));
  EXPECT_TRUE(B.Empty());
  EXPECT_FALSE(B.HasAlphaChannel());
  EXPECT_TRUE(MissingFileReport());
  EXPECT_EQ(Rebuilds, 1);
  EXPECT_FALSE(B.LoadImageEn(Missing, TPoint{}, TPoint{10, 10}));
  EXPECT_EQ(B.LoadImageEnSize(Missing), (TPoint{0, 0}));
  EXPECT_EQ(MissingFileList(), QStringList{Missing});
  EXPECT_EQ(Rebuilds, 1);

  // Metafiles have no renderer: missing, without touching the file.
  const QString Wmf = Path(QStringLiteral("clip.wmf"));
  ASSERT_TRUE(WriteBytes(Wmf, QByteArray("\xD7\xCD\xC6\x9A", 4)));
  EXPECT_FALSE(B.LoadImageEn(Wmf));
  EXPECT_EQ(MissingFileList().size(), 2);
}

// An empty bitmap is not saved and no file is created. A PNG with one semi-transparent pixel loads
// with an alpha channel. It saves into a subfolder that does not exist yet and reads back pixel
// for pixel. A JPEG save with Compress 30 yields a file the reader identifies as JPEG.
TEST_F(BitmapTest, SaveRoundTripsAndRefusesEmptyBitmaps) {
  TGR32_Bitmap Empty;
  const QString None = Path(QStringLiteral("none.png"));
  EXPECT_FALSE(Empty.SaveImageEn(None));
  EXPECT_FALSE(QFileInfo::exists(None));  // no empty placeholder is left behind

  QImage Source = Quadrants(16, 8);
  Source.setPixel(3, 3, qRgba(1, 2, 3, 40));
  const QString In = Path(QStringLiteral("in.png"));
  ASSERT_TRUE(Source.save(In));
  TGR32_Bitmap B;
  ASSERT_TRUE(B.LoadImageEn(In));
  EXPECT_TRUE(B.HasAlphaChannel());
  const QString Out = Path(QStringLiteral("sub/out.png"));
  ASSERT_TRUE(B.SaveImageEn(Out));
  const QImage Back = QImage(Out).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(Back.size(), Source.size());
  for (int Y = 0; Y < 8; ++Y) {
    for (int X = 0; X < 16; ++X) ASSERT_EQ(Back.pixel(X, Y), Source.pixel(X, Y)) << X << "," << Y;
  }

  TGR32_ImageEnSaveProp Prop;
  Prop.JPEG.Compress = 30;
  ASSERT_TRUE(B.SaveImageEn(Path(QStringLiteral("out.jpg")), &Prop));
  EXPECT_EQ(QImageReader(Path(QStringLiteral("out.jpg"))).format(), QByteArray("jpeg"));
}

// DetectDesktop reads XDG_CURRENT_DESKTOP from the environment it is given; "ubuntu:GNOME" shows a
// colon-separated list is matched. Empty or unlisted values give dkUnknown, and
// SetDesktopWallpaper with an empty environment fails.
TEST_F(BitmapTest, WallpaperOnAnUnknownDesktopIsRefused) {
  const struct {
    const char* Current;
    TDesktopKind Kind;
  } Cases[] = {{"GNOME", TDesktopKind::dkGnome},     {"ubuntu:GNOME", TDesktopKind::dkGnome},
               {"X-Cinnamon", TDesktopKind::dkCinnamon}, {"KDE", TDesktopKind::dkKde},
               {"XFCE", TDesktopKind::dkXfce},       {"MATE", TDesktopKind::dkMate},
               {"", TDesktopKind::dkUnknown},        {"sway", TDesktopKind::dkUnknown}};
  for (const auto& C : Cases) {
    QProcessEnvironment Env;
    Env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromLatin1(C.Current));
    EXPECT_EQ(DetectDesktop(Env), C.Kind) << C.Current;
  }
  const QString P = Path(QStringLiteral("Wallpaper/Wallpaper.bmp"));
  EXPECT_FALSE(SetDesktopWallpaper(P, QProcessEnvironment()));

  ::unsetenv("XDG_CURRENT_DESKTOP");
  ::unsetenv("DESKTOP_SESSION");
  // With both variables removed from the process environment, SetWallpaper returns false but has
  // still written the picture, creating its folder on the way.
  TGR32_Bitmap B;
  Fill(B, 4, 4, clBlue32);
  EXPECT_FALSE(B.SetWallpaper(P));
  EXPECT_TRUE(QFileInfo(P).isFile());  // the picture itself was written
}

}  // namespace
}  // namespace mozaro
