// What screen renders reuse instead of redoing: the stretched page background, layer bitmaps
// drawn 1:1, and the photo layers' screen pixels across a paint to another target. Each reuse
// must give the pixels the work it saves would have given.
#include <gtest/gtest.h>

#include "EngineProjectFixture.h"
#include "ImageCompare.h"
#include "LayerFixture.h"
#include "components/TGR32_Gradient.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_PictureLayer.h"
#include "raster/TBitmap32.h"

namespace mozaro::test {
namespace {

/// The part R of B.
void CopyRect(const TBitmap32& B, TRect R, TBitmap32& Out) {
  Out.SetSize(R.Width(), R.Height());
  for (int32_t Y = 0; Y < R.Height(); ++Y)
    for (int32_t X = 0; X < R.Width(); ++X) Out.SetPixel(X, Y, B.Pixel(R.Left + X, R.Top + Y));
}

/// A 960 × 720 design-mode page shown at 400 × 300 in the 440 × 340 control.
using RenderReuse = EngineProjectFixture;

TEST_F(RenderReuse, KeptScreenBackgroundEqualsAFreshStretchAndFollowsEveryChange) {
  TGR32_CorePage& Page = AddPage();
  Page.FillGradient().SetColors({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
  Page.FillGradient().SetStyle(TGR32_GradientStyle::gsDiamond);
  Page.SetFillType(TGR32_PageFillType::pftGradient);
  // Three screen renders: the first stretches, the second reuses, the third follows a change
  // of the background (a stale copy would still show the first gradient).
  for (int Step = 0; Step < 3; ++Step) {
    SCOPED_TRACE(Step);
    if (Step == 1) {
      Project.BeginUpdate();
      Project.EndUpdate(true);
    }
    if (Step == 2) Page.FillGradient().SetColors({0xFF202020u, 0xFFFFFFFFu});
    Project.Paint();
    const TRect R = Page.CachedRect();
    ASSERT_EQ(R.Width(), 400);
    ASSERT_NE(Page.Bitmap().Width(), R.Width());  // the background is stretched on screen
    TBitmap32 Reference(Project.Buffer().Width(), Project.Buffer().Height());
    Reference.Clear(Host.Color());
    Reference.SetClipRect(R);
    Page.Bitmap().DrawTo(Reference, R);
    TBitmap32 Shown, Expected;
    CopyRect(Project.Buffer(), R, Shown);
    CopyRect(Reference, R, Expected);
    ExpectImagesMatch(Shown, Expected, 0, "background");
  }
}

TEST_F(RenderReuse, PhotoLayersOfTheShownPageKeepTheirScreenPixelsAcrossPaintTo) {
  TGR32_CorePage& Page = AddPage();
  auto& L = Page.Layers().Add<TGR32_PictureLayer>();
  L.SetAutoCrop(false);
  L.Picture().SetName(WriteImage("halves.png", 64, 48, [](int X, int) { return X < 32 ? 0xFFFF0000u : 0xFF0000FFu; }));
  L.SetLocation(TFloatRect{100, 100, 580, 460});
  L.SetAngle(10);
  Project.Paint();
  const TPoint ScreenSize{L.Bitmap().Width(), L.Bitmap().Height()};
  TBitmap32 Before;
  Before.Assign(Project.Buffer());

  TBitmap32 Target(1920, 1440);
  Target.Clear(0);
  Page.PaintTo(Target, Target.BoundsRect());
  // Drawn at the target's resolution (twice the 960 × 720 page): the left half red.
  EXPECT_EQ(Target.Pixel(500, 500), 0xFFFF0000u);
  // Back on screen without reading the photo again, and with the very same pixels.
  EXPECT_EQ(L.RebuildCount(), 0);
  EXPECT_EQ((TPoint{L.Bitmap().Width(), L.Bitmap().Height()}), ScreenSize);
  Project.Paint();
  ExpectImagesMatch(Project.Buffer(), Before, 0, "after-paint-to");
  // The same as a screen render from the file.
  L.Rebuild();
  Project.BeginUpdate();
  Project.EndUpdate(true);
  Project.Paint();
  ExpectImagesMatch(Project.Buffer(), Before, 0, "re-rendered");
}

using RenderReuseLayer = LayerFixture;

TEST_F(RenderReuseLayer, BitmapRenderedForFractionalBoundsIsDrawnOneToOne) {
  // Bounds 10.6 … 60.4: the bitmap is 50 pixels wide (49.8 rounded), the rounded edges 11 … 60
  // only 49 apart. The bitmap goes 1:1 from 11, not squeezed by a column.
  auto& L = AddLayer<TGR32_PictureLayer>();
  L.SetAutoCrop(false);
  L.Picture().SetName(WriteImage("columns.png", 50, 30,
                                 [](int X, int Y) { return 0xFF000000u | uint32_t(X * 5) << 16 | uint32_t(Y * 8); }));
  L.SetLocation(TFloatRect{10.6f, 5, 60.4f, 35});
  TBitmap32 Buffer(800, 600);
  Buffer.Clear(0);
  L.Paint(Buffer);
  ASSERT_EQ(L.Bitmap().Width(), 50);
  ASSERT_EQ(L.Bitmap().Height(), 30);
  for (int32_t Y = 0; Y < 30; ++Y)
    for (int32_t X = 0; X < 50; ++X) ASSERT_EQ(Buffer.Pixel(11 + X, 5 + Y), L.Bitmap().Pixel(X, Y)) << X << "," << Y;
}

}  // namespace
}  // namespace mozaro::test
