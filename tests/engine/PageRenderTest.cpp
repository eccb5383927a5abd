// Background fills, painting into other targets at their resolution, and thumbnails.
#include <gtest/gtest.h>

#include "EngineProjectFixture.h"
#include "components/TGR32_Gradient.h"
#include "raster/TBitmap32.h"
#include "raster/TPositionedLayer.h"

namespace mozaro::test {
namespace {

constexpr TColor32 Red = 0xFFFF0000u, Blue = 0xFF0000FFu, White = 0xFFFFFFFFu, Green = 0xFF00FF00u;

class PageRender : public EngineProjectFixture {
 protected:
  void SetUp() override {
    EngineProjectFixture::SetUp();
    Project.SetDesigned(false);  // 800 × 600 page pixels
    Page = &AddPage();
  }
  /// Renders the background and returns it.
  const TBitmap32& Background() {
    Page->MarkRebuild();
    Page->RebuildBitmap();
    return Page->Bitmap();
  }
  TGR32_CorePage* Page = nullptr;
};

TEST_F(PageRender, SolidFillIsExact) {
  Page->SetFillSolidColor(0x80336699u);
  const TBitmap32& B = Background();
  ASSERT_EQ(B.Width(), 800);
  ASSERT_EQ(B.Height(), 600);
  for (int Y = 0; Y < 600; Y += 37)
    for (int X = 0; X < 800; X += 41) ASSERT_EQ(B.Pixel(X, Y), 0x80336699u) << X << "," << Y;
}

TEST_F(PageRender, GradientFillCoversThePage) {
  Page->FillGradient().SetColors({Red, Blue});
  Page->SetFillType(TGR32_PageFillType::pftGradient);
  const TBitmap32& B = Background();
  // Two-colour vertical run: the ends differ and are made of the stops' channels only.
  const TColor32 Top = B.Pixel(400, 0), Bottom = B.Pixel(400, 599);
  EXPECT_NE(Top, Bottom);
  EXPECT_EQ(Top & 0xFF00FF00u, 0xFF000000u);
  EXPECT_EQ(Bottom & 0xFF00FF00u, 0xFF000000u);
}

TEST_F(PageRender, TextureTilesCoverThePageWithOneSpareTile) {
  // A 100 × 50 tile whose first column is red: red columns mark where tiles start.
  const QString File = WriteImage("tile.png", 100, 50, [](int X, int) { return X == 0 ? Red : Blue; });
  Page->FillTexture().SetName(File);
  Page->SetFillType(TGR32_PageFillType::pftTexture);
  Page->SetFillTextureScale(15);  // tiles 120 wide (15 % of 800), 60 high
  Project.SetReleaseResampler(TResamplerClass::Of<TNearestResampler>());
  const TBitmap32& B = Background();
  for (int X = 0; X <= 720; X += 120) EXPECT_EQ(B.Pixel(X, 30), Red) << X;
  EXPECT_EQ(B.Pixel(60, 30), Blue);
  EXPECT_EQ(B.Pixel(799, 599), Blue);        // covered to the last pixel
  EXPECT_TRUE(Page->FillTexture().Empty());  // pixels released after use

  // Scale 0: tiles at the image's own size.
  Page->SetFillTextureScale(0);
  const TBitmap32& Own = Background();
  EXPECT_EQ(Own.Pixel(100, 10), Red);
  EXPECT_EQ(Own.Pixel(700, 590), Red);
  EXPECT_EQ(Own.Pixel(750, 590), Blue);
}

TEST_F(PageRender, PicturePlacements) {
  const QString File = WriteImage("pic.png", 400, 400, [](int, int) { return Green; });
  Page->FillPicture().SetName(File);
  Page->SetFillType(TGR32_PageFillType::pftPicture);
  Page->SetFillSolidColor(White);
  struct TCase {
    TGR32_PageFillPictureType Type;
    TPoint Inside, Outside;
  };
  const TCase Cases[] = {
      {TGR32_PageFillPictureType::pfptStretch, {0, 0}, {-1, -1}},
      // 600 × 600 at (100, 0): the side strips keep the solid colour.
      {TGR32_PageFillPictureType::pfptCenter, {100, 0}, {99, 300}},
      // 800 × 800 at (0, -100): the whole page is covered, the rest clipped.
      {TGR32_PageFillPictureType::pfptFit, {0, 0}, {-1, -1}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(int(C.Type));
    Page->SetFillPictureType(C.Type);
    const TBitmap32& B = Background();
    EXPECT_EQ(B.Pixel(C.Inside.X, C.Inside.Y), Green);
    EXPECT_EQ(B.Pixel(799 - C.Inside.X, 599), Green);
    if (C.Outside.X >= 0) {
      EXPECT_EQ(B.Pixel(C.Outside.X, C.Outside.Y), White);
      EXPECT_EQ(B.Pixel(799 - C.Outside.X, C.Outside.Y), White);
    }
  }
}

TEST_F(PageRender, MissingFillFileDrawsOnlyTheSolidColour) {
  Page->FillPicture().SetName(Temp.filePath("missing.png"));
  Page->SetFillType(TGR32_PageFillType::pftPicture);
  Page->SetFillSolidColor(Red);
  EXPECT_EQ(Background().Pixel(400, 300), Red);
}

TEST_F(PageRender, ContourIsDrawnAlongTheBorder) {
  Page->SetFillSolidColor(Blue);
  Page->SetContureColor(Red);
  Page->SetContureEnable(true);
  Page->SetContureSize(TRect{2, 2, 2, 2});  // 2 × (800 + 600) / 200 = 14 pixels
  const TBitmap32& B = Background();
  EXPECT_EQ(B.Pixel(5, 300), Red);
  EXPECT_EQ(B.Pixel(794, 300), Red);
  EXPECT_EQ(B.Pixel(400, 300), Blue);
  EXPECT_EQ(B.Pixel(20, 300), Blue);
}

/// A page layer that fills its viewport-mapped location, to see where the page maps it.
class TBoxLayer : public TPositionedLayer {
 public:
  explicit TBoxLayer(TLayerCollection* C) : TPositionedLayer(C) { SetScaled(true); }
  void Paint(TBitmap32& Buffer) override {
    ++Paints;
    if (Page && Page->PaintToMode()) ++PaintToPaints;
    Buffer.FillRectS(RoundRect(GetAdjustedLocation()), Red);
  }
  TGR32_CorePage* Page = nullptr;
  int Paints = 0;
  int PaintToPaints = 0;
};

TEST_F(PageRender, PaintToRendersAtTheTargetResolutionAndRestoresEverySwitch) {
  Page->SetFillSolidColor(Blue);
  auto& Box = Page->Layers().Add<TBoxLayer>();
  Box.Page = Page;
  Box.SetLocation(TFloatRect{100, 100, 200, 200});
  Project.SetDesigned(true);
  Project.Paint();
  const TFloatPoint ViewScale = Project.Scale();
  const TRect ViewRect = Page->CachedRect();
  const int Frames = Project.RenderedFrame();
  Project.History().Clear();

  TBitmap32 Target(1600, 1200);
  Target.Clear(0);
  Page->PaintTo(Target, Target.BoundsRect());
  // Layer at page (100, 100, 200, 200) of an 800 × 600 layout, drawn into 1600 × 1200.
  EXPECT_EQ(Box.PaintToPaints, 1);
  EXPECT_EQ(Target.Pixel(199, 199), Blue);
  EXPECT_EQ(Target.Pixel(200, 200), Red);
  EXPECT_EQ(Target.Pixel(399, 399), Red);
  EXPECT_EQ(Target.Pixel(400, 400), Blue);
  EXPECT_EQ(Target.Pixel(1599, 1199), Blue);
  // Into a rectangle of a bigger bitmap.
  TBitmap32 Sheet(1000, 1000);
  Sheet.Clear(0);
  Page->PaintTo(Sheet, TRect{100, 100, 500, 400});
  EXPECT_EQ(Sheet.Pixel(99, 99), 0u);
  EXPECT_EQ(Sheet.Pixel(100, 100), Blue);
  EXPECT_EQ(Sheet.Pixel(150, 150), Red);
  EXPECT_EQ(Sheet.Pixel(500, 400), 0u);

  // Every switch is back: mode, rendering, mapping, history; the screen re-rendered at once.
  EXPECT_TRUE(Project.Designed());
  EXPECT_TRUE(Project.RenderedEnable());
  EXPECT_TRUE(Project.History().Enable());
  EXPECT_EQ(Project.History().Count(), 0);
  EXPECT_FALSE(Page->PaintToMode());
  EXPECT_EQ(Page->Scale(), (TFloatPoint{1, 1}));
  EXPECT_EQ(Page->Shift(), (TFloatPoint{0, 0}));
  EXPECT_EQ(Page->CachedRect(), ViewRect);
  EXPECT_EQ(Project.Scale(), ViewScale);
  EXPECT_FALSE(static_cast<bool>(Project.RenderedProgress));
  EXPECT_GT(Project.RenderedFrame(), Frames);
  // The screen render that followed drew the background at design size again (60 % of the
  // 1920 × 1200 screen: 960 × 720).
  EXPECT_EQ(Page->Bitmap().Width(), 960);
  EXPECT_EQ(Page->Bitmap().Height(), 720);
}

TEST_F(PageRender, PaintToFlagsLeaveOutPageOrLayers) {
  Page->SetFillSolidColor(Blue);
  auto& Box = Page->Layers().Add<TBoxLayer>();
  Box.SetLocation(TFloatRect{0, 0, 400, 300});
  TBitmap32 Target(80, 60);
  Target.Clear(0);
  Page->PaintTo(Target, Target.BoundsRect(), {TGR32_PagePaintToFlagItem::pptfNoPage});
  EXPECT_EQ(Target.Pixel(10, 10), Red);
  EXPECT_EQ(Target.Pixel(70, 50), 0u);
  Target.Clear(0);
  Page->PaintTo(Target, Target.BoundsRect(), {TGR32_PagePaintToFlagItem::pptfNoLayers});
  EXPECT_EQ(Target.Pixel(10, 10), Blue);
  EXPECT_TRUE(Page->PaintToFlag().Empty());
}

TEST_F(PageRender, ThumbnailFitsThePageIntoTheRequestedSize) {
  Page->SetFillSolidColor(Green);
  TBitmap32 Thumb;
  Page->GetThumbnail(Thumb, TPoint{200, 200});
  EXPECT_EQ(Thumb.Width(), 200);
  EXPECT_EQ(Thumb.Height(), 150);
  EXPECT_EQ(Thumb.Pixel(100, 75), Green);
  Page->GetThumbnail(Thumb);  // full page size
  EXPECT_EQ(Thumb.Width(), 800);
  EXPECT_EQ(Thumb.Height(), 600);
}

TEST(PageAlone, PageOutsideAProjectRendersAtItsFormatSize) {
  TGR32_CorePage Page(nullptr);
  Page.PageFormat().SetWidth(100);
  Page.PageFormat().SetHeight(50);
  Page.SetFillSolidColor(Red);
  TBitmap32 Target(200, 100);
  Page.PaintTo(Target, Target.BoundsRect());
  EXPECT_EQ(Target.Pixel(199, 99), Red);
  EXPECT_EQ(Page.Bitmap().Width(), 0);  // released after painting to a target
}

}  // namespace
}  // namespace mozaro::test
