// Painting a page to a target reads its photos on worker threads; the pixels must be exactly
// those of reading them one after another while painting.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "EngineProjectFixture.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_PicturePrefetch.h"
#include "engine/TGR32_SoftShadow.h"
#include "raster/TBitmap32.h"

namespace mozaro::test {
namespace {

class ParallelDecode : public EngineProjectFixture {
 protected:
  void SetUp() override {
    EngineProjectFixture::SetUp();
    // Painting to a target switches from the design mode's resampler to the release one.
    Project.SetDesigned(true);
    Project.SetReleaseResampler(TResamplerClass::Of<TKernelResampler>());
    Page = &AddPage();
  }
  void TearDown() override { TGR32_PicturePrefetch::SetEnabled(true); }

  /// A photo-like picture with detail everywhere, so that any difference in scale, crop or
  /// resampling shows in the pixels.
  QString WritePhoto(const QString& Name, int W, int H, int Seed) {
    return WriteImage(Name, W, H, [&](int X, int Y) {
      const uint32_t R = uint32_t(X * 7 + Y * 3 + Seed * 40) & 0xFF;
      const uint32_t G = uint32_t((X ^ Y) + Seed * 13) & 0xFF;
      const uint32_t B = uint32_t(X * Y / 7 + Seed) & 0xFF;
      return 0xFF000000u | (R << 16) | (G << 8) | B;
    });
  }

  TGR32_PictureLayer& AddPhoto(const QString& File, TFloatRect Location) {
    auto& L = Page->Layers().Add<TGR32_PictureLayer>();
    L.Picture().SetName(File);
    L.SetLocation(Location);
    return L;
  }

  std::unique_ptr<TBitmap32> Paint(bool Parallel, TPoint Size) {
    TGR32_PicturePrefetch::SetEnabled(Parallel);
    auto Target = std::make_unique<TBitmap32>(Size.X, Size.Y);
    Target->Clear(0xFF000000u);
    Page->PaintTo(*Target, Target->BoundsRect());
    return Target;
  }

  TGR32_CorePage* Page = nullptr;
};

bool SamePixels(const TBitmap32& A, const TBitmap32& B) {
  return A.Width() == B.Width() && A.Height() == B.Height() &&
         std::memcmp(A.Bits(), B.Bits(), size_t(A.Width()) * size_t(A.Height()) * sizeof(TColor32)) == 0;
}

TEST_F(ParallelDecode, GivesTheSerialPixelsForEveryKindOfPhotoLayer) {
  // JPEG (reduced-scale decode) and PNG, auto crop and a fixed crop, contour, shadow, a turned
  // layer, a hidden layer, a missing file and overlapping layers in a fixed order.
  const QString J1 = Temp.filePath("a.jpg"), J2 = Temp.filePath("b.jpg");
  ASSERT_TRUE(QImage(WritePhoto("a.png", 1600, 1000, 1)).save(J1, "JPEG", 90));
  ASSERT_TRUE(QImage(WritePhoto("b.png", 900, 1400, 2)).save(J2, "JPEG", 85));
  const QString P3 = WritePhoto("c.png", 500, 400, 3);

  AddPhoto(J1, TFloatRect{10, 10, 260, 200});
  auto& Cropped = AddPhoto(J2, TFloatRect{280, 10, 520, 290});
  Cropped.SetAutoCrop(false);
  Cropped.SetCropRect(TFloatRect{0.1f, 0.2f, 0.7f, 0.6f});
  auto& Framed = AddPhoto(P3, TFloatRect{540, 20, 780, 220});
  Framed.SetContureEnable(true);
  Framed.SetContureSize(TRect{4, 4, 4, 4});
  Framed.Shadow().SetEnable(true);
  auto& Turned = AddPhoto(J1, TFloatRect{60, 300, 360, 520});
  Turned.SetAngle(20);
  auto& Hidden = AddPhoto(J2, TFloatRect{400, 300, 600, 500});
  Hidden.SetVisible(false);
  AddPhoto(Temp.filePath("missing.jpg"), TFloatRect{420, 320, 560, 460});
  AddPhoto(J2, TFloatRect{500, 250, 790, 590});  // over the others

  for (const TPoint Size : {TPoint{800, 600}, TPoint{2000, 1500}, TPoint{333, 250}}) {
    SCOPED_TRACE(testing::Message() << Size.X << "x" << Size.Y);
    const auto Serial = Paint(false, Size);
    const int64_t Before = TGR32_PicturePrefetch::HandedOut();
    const auto Parallel = Paint(true, Size);
    // Every readable visible photo came from the workers: a.jpg twice, b.jpg twice, c.png.
    EXPECT_EQ(TGR32_PicturePrefetch::HandedOut() - Before, 5);
    EXPECT_TRUE(SamePixels(*Serial, *Parallel));
    // The paint drew photos, not only the background.
    EXPECT_NE(Parallel->Pixel(Size.X * 130 / 800, Size.Y * 100 / 600), 0xFFFFFFFFu);
  }
}

TEST_F(ParallelDecode, PlansOnlyTheVisiblePhotosItCanRead) {
  const QString J = Temp.filePath("a.jpg");
  ASSERT_TRUE(QImage(WritePhoto("a.png", 400, 300, 1)).save(J, "JPEG", 90));
  AddPhoto(J, TFloatRect{0, 0, 100, 100});
  AddPhoto(J, TFloatRect{100, 0, 200, 100}).SetVisible(false);
  AddPhoto(Temp.filePath("missing.jpg"), TFloatRect{200, 0, 300, 100});
  Page->Layers().Add<TGR32_PictureLayer>().SetLocation(TFloatRect{300, 0, 400, 100});  // no file
  AddPhoto(J, TFloatRect{400, 0, 500, 100});
  TGR32_PicturePrefetch Prefetch(Page->Layers());
  EXPECT_EQ(Prefetch.Count(), 2);
  // A read asked for with other arguments than planned is not handed out.
  const TGR32_Bitmap Like;
  EXPECT_EQ(Prefetch.Take(0, J, TPoint{1, 1}, TPoint{5, 5}, Like), nullptr);
  EXPECT_EQ(Prefetch.Take(0, J, TPoint{1, 1}, TPoint{5, 5}, Like), nullptr);
}

}  // namespace
}  // namespace mozaro::test
