// The crop overlay draws its shade onto the target and keeps no pixels, so any number of crop
// layers renders at print size within the memory limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LayerFixture.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_CropLayer.h"
#include "raster/TBitmap32.h"

namespace mozaro::test {
namespace {

using CropOverlayTest = LayerFixture;

// Each crop layer used to keep a bitmap of the whole target: 40 of them at A4 300 dpi held
// 1.4 GB. Rendered here at a quarter of that size, they must hold nothing afterwards.
TEST_F(CropOverlayTest, CropLayersKeepNoPixelsAfterARender) {
  std::vector<TGR32_CropLayer*> Crops;
  for (int I = 0; I < 40; ++I) {
    auto& C = AddLayer<TGR32_CropLayer>();
    C.SetLocation(TFloatRect{float(10 * I), float(5 * I), float(10 * I + 300), float(5 * I + 200)});
    Crops.push_back(&C);
  }
  TBitmap32 Sheet(1240, 1754);  // A4 at 150 dpi
  Sheet.Clear(0xFFFFFFFFu);
  Page->PaintTo(Sheet, Sheet.BoundsRect());
  int64_t Held = 0;
  for (TGR32_CropLayer* C : Crops) Held += int64_t(C->Bitmap().Width()) * C->Bitmap().Height() * 4;
  EXPECT_EQ(Held, 0);
  // Still drawn: the far corner lies outside every crop rectangle and is shaded by all 40.
  EXPECT_LT(Sheet.Pixel(1239, 1753) & 0xFFu, 0x10u);
}

// The shade is what the overlay has always drawn: half-transparent black combined as the layer's
// bitmap combines (blend onto opaque, merge onto transparent pixels), only inside the clip
// rectangle, the location left as it was.
TEST_F(CropOverlayTest, TheShadeBlendsHalfBlackOutsideTheLocationInsideTheClip) {
  auto& C = AddLayer<TGR32_CropLayer>();
  C.SetLocation(TFloatRect{10, 10, 20, 20});
  struct TCase {
    const char* Name;
    TColor32 Background;
    TCombineMode Mode;
  };
  const TCase Cases[] = {{"opaque, blend", 0xFFFFFFFFu, TCombineMode::cmBlend},
                         {"transparent, blend", 0x00FFFFFFu, TCombineMode::cmBlend},
                         {"transparent, merge", 0x00FFFFFFu, TCombineMode::cmMerge}};
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    C.Bitmap().SetCombineMode(K.Mode);
    TBitmap32 Buffer(40, 40);
    Buffer.Clear(K.Background);
    Buffer.SetClipRect(TRect{0, 0, 30, 40});
    C.Paint(Buffer);
    const TColor32 Shade = ScaleAlpha(clBlack32, TGR32_CropLayer::ShadeAlpha);
    const TColor32 Expected = K.Mode == TCombineMode::cmMerge ? MergePixel(Shade, K.Background)
                                                               : BlendPixel(Shade, K.Background);
    EXPECT_EQ(Buffer.Pixel(5, 5), Expected);
    EXPECT_EQ(Buffer.Pixel(25, 15), Expected);
    EXPECT_EQ(Buffer.Pixel(15, 15), K.Background);
    EXPECT_EQ(Buffer.Pixel(35, 5), K.Background);  // outside the clip rectangle
    EXPECT_TRUE(C.Bitmap().Empty());
  }
}

}  // namespace
}  // namespace mozaro::test
