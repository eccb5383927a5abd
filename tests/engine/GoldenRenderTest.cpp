// Golden renders of whole pages: every background fill kind, and one photo layer that goes
// through the whole picture pipeline (turned, mirrored, masked, framed, shadowed).
#include <gtest/gtest.h>

#include <cmath>

#include "EngineProjectFixture.h"
#include "ImageCompare.h"
#include "components/TGR32_FrameBitmap.h"
#include "components/TGR32_Gradient.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "raster/TBitmap32.h"

namespace mozaro::test {
namespace {

// The renders are integer arithmetic apart from the float geometry of the stretches, turns and
// the shadow's blur; 2 per channel absorbs a different rounding of that on another compiler or
// CPU, and nothing a person could see.
constexpr int GoldenTolerance = 2;

/// Release mode, so that a page measures its format's pixels and PaintTo draws it 1:1.
class GoldenRender : public EngineProjectFixture {
 protected:
  void SetUp() override {
    EngineProjectFixture::SetUp();
    Project.SetDesigned(false);
    Page = &AddPage();
  }
  void SetPageSize(int W, int H) {
    TGR32_PageFormat& F = Page->PageFormat();
    F.SetUnits(TGR32_PageFormatUnits::pfuPx);
    F.SetWidth(float(W));
    F.SetHeight(float(H));
    ASSERT_EQ(Page->GetSize(), (TPoint{W, H}));
  }
  /// A small landscape photo that shows which way it is turned and mirrored: sky over grass, a
  /// red square at the top left, a yellow sun at the top right, a dark post at the bottom left.
  QString WritePhoto(const QString& Name, int W, int H) {
    return WriteImage(Name, W, H, [&](int X, int Y) -> uint32_t {
      const double U = double(X) / W, V = double(Y) / H;
      if (X >= W / 16 && X < W / 4 && Y >= H / 12 && Y < H / 3) return 0xFFE02020u;
      if (std::hypot(U - 0.78, V - 0.25) < 0.12) return 0xFFFFD020u;
      if (X >= W / 8 && X < W / 8 + W / 20 && V > 0.55) return 0xFF402810u;
      if (V < 0.55) return 0xFF000000u | uint32_t(60 + 120 * V) << 16 | uint32_t(120 + 150 * V) << 8 | 0xF0u;
      return 0xFF000000u | uint32_t(40 + 60 * U) << 16 | uint32_t(150 - 60 * (V - 0.55)) << 8 | 0x30u;
    });
  }
  TGR32_CorePage* Page = nullptr;
};

TEST_F(GoldenRender, PageWithEachFillKind) {
  SetPageSize(200, 150);
  Page->SetFillSolidColor(0xFF3366CCu);
  TBitmap32 Sheet(400, 300);
  Sheet.Clear(0);
  // Solid, top left.
  Page->PaintTo(Sheet, TRect{0, 0, 200, 150});
  // Gradient, top right: three stops from the centre outwards.
  Page->FillGradient().SetColors({0xFFFFCC00u, 0xFFCC3366u, 0xFF3344AAu});
  Page->FillGradient().SetStyle(TGR32_GradientStyle::gsRadialC);
  Page->SetFillType(TGR32_PageFillType::pftGradient);
  Page->PaintTo(Sheet, TRect{200, 0, 400, 150});
  // Texture, bottom left: a 24 × 24 tile (a diagonal on a checker) scaled to 20 % of the width.
  Page->FillTexture().SetName(WriteImage("tile.png", 24, 24, [](int X, int Y) -> uint32_t {
    if (std::abs(X - Y) <= 1) return 0xFF202020u;
    return ((X / 12 + Y / 12) % 2) ? 0xFFF0E0C0u : 0xFF90B0D0u;
  }));
  Page->SetFillTextureScale(20);
  Page->SetFillType(TGR32_PageFillType::pftTexture);
  Page->PaintTo(Sheet, TRect{0, 150, 200, 300});
  // Picture, bottom right: a 2:1 photo fitted, so the solid colour shows above and below it.
  Page->FillPicture().SetName(WritePhoto("wide.png", 120, 60));
  Page->SetFillPictureType(TGR32_PageFillPictureType::pfptFit);
  Page->SetFillType(TGR32_PageFillType::pftPicture);
  Page->PaintTo(Sheet, TRect{200, 150, 400, 300});

  // Independent anchors before the golden: the solid corner, the texture's first tile (40 wide:
  // its top-left checker square is the blue one), the fitted picture's bars.
  EXPECT_EQ(Sheet.Pixel(100, 75), 0xFF3366CCu);
  EXPECT_EQ(Sheet.Pixel(15, 155), 0xFF90B0D0u);
  EXPECT_EQ(Sheet.Pixel(300, 160), 0xFF3366CCu);  // above the 200 × 100 picture
  EXPECT_EQ(Sheet.Pixel(300, 290), 0xFF3366CCu);  // below it
  ExpectMatchesGolden(Sheet, MOZARO_GOLDEN_DIR, "engine/page-fills.png", GoldenTolerance);
}

TEST_F(GoldenRender, TurnedMirroredMaskedFramedShadowedPhoto) {
  SetPageSize(240, 180);
  Page->SetFillSolidColor(0xFFE8E8E0u);
  auto& L = Page->Layers().Add<TGR32_PictureLayer>();
  L.SetAutoCrop(true);
  L.Picture().SetName(WritePhoto("photo.png", 160, 120));
  // An ellipse shows the photo; the corners outside it are cut.
  L.Mask().SetName(WriteImage("mask.png", 140, 100, [](int X, int Y) -> uint32_t {
    const double U = (X + 0.5) / 70.0 - 1, V = (Y + 0.5) / 50.0 - 1;
    return U * U + V * V <= 1 ? 0xFFFFFFFFu : 0xFF000000u;
  }));
  L.SetMaskEnable(true);
  L.Frame().SetTypes(TGR32_FrameBitmapType::fbtExt);
  L.Frame().Frame().SetName(WriteImage(
      "edge.png", 8, 8, [](int X, int Y) -> uint32_t { return (X + Y) % 4 < 2 ? 0xFF6B4A2Au : 0xFF9C7448u; }));
  L.Frame().SetSize(6);
  L.Frame().SetEnable(true);
  L.Shadow().SetEnable(true);
  L.SetLocation(TFloatRect{50, 35, 190, 135});
  L.SetFlipX(true);
  L.SetAngle(20);

  TBitmap32 Out(240, 180);
  Out.Clear(0);
  Page->PaintTo(Out, Out.BoundsRect());
  // The corners stay page background: the layer is turned within the page.
  EXPECT_EQ(Out.Pixel(2, 2), 0xFFE8E8E0u);
  EXPECT_EQ(Out.Pixel(237, 177), 0xFFE8E8E0u);
  ExpectMatchesGolden(Out, MOZARO_GOLDEN_DIR, "engine/photo-layer.png", GoldenTolerance);
}

}  // namespace
}  // namespace mozaro::test
