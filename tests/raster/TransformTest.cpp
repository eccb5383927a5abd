/*
 * Tests TAffineTransformation's point mapping, inversion and transformed bounds, and Transform,
 * which draws a source bitmap into a destination through such a mapping using the resampler set on
 * the source. Each test fills a source and gives it a resampler and pixel access mode. It then
 * builds a transformation whose source rectangle limits what is drawn, calls Transform and
 * compares the destination with the source itself, a constant colour, known alpha values, a clip
 * area, or samples taken one at a time. The source owns its resampler, so every loop moves a fresh
 * one in with SetResampler before drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ImageCompare.h"
#include "raster/TAffineTransformation.h"
#include "raster/Transform.h"

namespace mozaro {
namespace {

// Alpha is forced to 0xFF, so every source pixel is opaque.
void FillRandom(TBitmap32& B, uint32_t Seed) {
  std::mt19937 Rng(Seed);
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X) B.SetPixel(X, Y, Rng() | 0xFF000000u);
}

// Wraps a kernel in a TKernelResampler, which takes ownership of it.
std::unique_ptr<TCustomResampler> Kernel(std::unique_ptr<TCustomKernel> K) {
  auto R = std::make_unique<TKernelResampler>();
  R->SetKernel(std::move(K));
  return R;
}

TEST(AffineTransformation, RotationSignAndOrder) {
  TAffineTransformation T;
  T.Rotate(90);
  // x' = x·cos a + y·sin a, y' = −x·sin a + y·cos a
  EXPECT_EQ(T.Transform(TFloatPoint{1, 0}), (TFloatPoint{0, -1}));
  // With a = 90°, (0, 1) gives x' = sin a = 1 and y' = cos a = 0.
  EXPECT_EQ(T.Transform(TFloatPoint{0, 1}), (TFloatPoint{1, 0}));
  T.Clear();
  T.Translate(10, 0);
  T.Scale(2, 3);  // applied after the translation
  // (1, 1) is translated to (11, 1), then scaled to (22, 3).
  EXPECT_EQ(T.Transform(TFloatPoint{1, 1}), (TFloatPoint{22, 3}));
  EXPECT_EQ(T.ReverseTransform(TFloatPoint{22, 3}), (TFloatPoint{1, 1}));
  T.Clear();
  // A turn of 180° about (5, 5) sends (0, 0) to (10, 10).
  T.Rotate(5, 5, 180);
  EXPECT_EQ(T.Transform(TFloatPoint{0, 0}), (TFloatPoint{10, 10}));
  T.SetSrcRect(TFloatRect{0, 0, 4, 2});
  // The rectangle 0 … 4 × 0 … 2 turned about (5, 5) covers x 6 … 10 and y 8 … 10.
  EXPECT_EQ(T.GetTransformedBounds(), (TFloatRect{6, 8, 10, 10}));
  TAffineTransformation Singular;
  // A zero x scale makes the matrix singular, so Inverse reports failure.
  Singular.Scale(0, 1);
  TAffineMatrix Inv;
  EXPECT_FALSE(Singular.Inverse(Inv));
}

TEST(Transform, IdentityIsACopy) {
  TBitmap32 Src(23, 17);
  FillRandom(Src, 1);
  TAffineTransformation T;
  T.SetSrcRect(FloatRect(Src.BoundsRect()));
  // With the identity mapping, each destination centre lands on a source centre, so every
  // resampler must reproduce the source exactly.
  for (int I = 0; I < 3; ++I) {
    if (I == 0) Src.SetResampler(std::make_unique<TNearestResampler>());
    if (I == 1) Src.SetResampler(std::make_unique<TLinearResampler>());
    if (I == 2) Src.SetResampler(Kernel(std::make_unique<TCubicKernel>()));
    TBitmap32 Dst(23, 17);
    Transform(Dst, Src, T);
    test::ExpectImagesMatch(Dst, Src, 0, std::string(Src.Resampler()->ClassName()));
  }
}

TEST(Transform, FourQuarterTurnsGiveTheOriginal) {
  TBitmap32 Src(13, 7);
  FillRandom(Src, 2);
  for (int I = 0; I < 2; ++I) {
    TBitmap32 Cur;
    Cur.Assign(Src);
    if (I == 1) Cur.SetResampler(std::make_unique<TLinearResampler>());
    for (int Turn = 0; Turn < 4; ++Turn) {
      TAffineTransformation T;
      T.SetSrcRect(FloatRect(Cur.BoundsRect()));
      T.Rotate(90);
      // Rotate(90) sends (x, y) to (y, −x), so a picture Width wide lands at y −Width … 0 and this
      // shift moves it back to 0 … Width.
      T.Translate(0, Cur.Width());  // the turned picture back to (0, 0)
      TBitmap32 Next(Cur.Height(), Cur.Width());
      // Next gets its own clone of Cur's resampler before Assign overwrites Cur with Next.
      Next.SetResampler(Cur.Resampler()->Clone());
      Transform(Next, Cur, T);
      Cur.Assign(Next);
    }
    test::ExpectImagesMatch(Cur, Src, 0, I ? "linear" : "nearest");
  }
}

TEST(Transform, BoundsHoldEveryDrawnPixel) {
  TBitmap32 Src(31, 19);
  Src.Clear(clWhite32);
  std::mt19937 Rng(4);
  std::uniform_real_distribution<double> U(-1, 1);
  for (int Case = 0; Case < 30; ++Case) {
    TAffineTransformation T;
    // The source rectangle is fractional. The scale stays within 0.5 … 1.5, and the shift of about
    // 40 keeps the picture inside the 100 × 100 destination.
    T.SetSrcRect(TFloatRect{2.5f, 1, 29, 18.25f});
    T.Scale(1 + U(Rng) * 0.5, 1 + U(Rng) * 0.5);
    T.Rotate(U(Rng) * 180);
    T.Translate(40 + U(Rng) * 5, 40 + U(Rng) * 5);
    const TFloatRect B = T.GetTransformedBounds();
    for (TPixelAccessMode Mode : {TPixelAccessMode::pamSafe, TPixelAccessMode::pamTransparentEdge}) {
      Src.SetResampler(std::make_unique<TLinearResampler>());
      Src.Resampler()->SetPixelAccessMode(Mode);
      TBitmap32 Dst(100, 100);
      Transform(Dst, Src, T);
      const float Margin = Mode == TPixelAccessMode::pamSafe ? 0 : 2;  // the soft edge
      int Drawn = 0;
      for (int32_t Y = 0; Y < 100; ++Y)
        for (int32_t X = 0; X < 100; ++X)
          if (Dst.Pixel(X, Y) != 0) {
            ++Drawn;
            // Each drawn pixel centre must lie within the transformed bounds, widened by the
            // margin.
            EXPECT_GE(X + 0.5f, B.Left - Margin);
            EXPECT_LE(X + 0.5f, B.Right + Margin);
            EXPECT_GE(Y + 0.5f, B.Top - Margin);
            EXPECT_LE(Y + 0.5f, B.Bottom + Margin);
          }
      // This ensures the checks above ran on enough pixels to mean something.
      EXPECT_GT(Drawn, 20);
    }
  }
}

TEST(Transform, ConstantStaysConstantInsideAnyRotation) {
  const TColor32 C = 0xFF5A7B9C;
  TBitmap32 Src(40, 30);
  Src.Clear(C);
  std::vector<std::unique_ptr<TCustomResampler>> All;
  All.push_back(std::make_unique<TNearestResampler>());
  All.push_back(std::make_unique<TLinearResampler>());
  All.push_back(std::make_unique<TDraftResampler>());
  All.push_back(Kernel(std::make_unique<TCubicKernel>()));
  All.push_back(Kernel(std::make_unique<TLanczosKernel>()));
  All.push_back(Kernel(std::make_unique<TGaussianKernel>()));
  for (auto& R : All) {
    R->SetPixelAccessMode(TPixelAccessMode::pamSafe);
    Src.SetResampler(std::move(R));
    TAffineTransformation T;
    T.SetSrcRect(FloatRect(Src.BoundsRect()));
    // A turn of 33° about (20, 15), followed by a scale, so no source centre meets a destination
    // centre exactly.
    T.Rotate(20, 15, 33);
    T.Scale(1.3, 0.8);
    TBitmap32 Dst(60, 60);
    Transform(Dst, Src, T);
    for (int32_t Y = 0; Y < 60; ++Y)
      for (int32_t X = 0; X < 60; ++X) {
        const TColor32 P = Dst.Pixel(X, Y);
        // With pamSafe, samples never mix in pixels from outside the source, so each pixel is
        // either left at 0 or equals C exactly.
        ASSERT_TRUE(P == 0 || P == C) << Src.Resampler()->ClassName() << " " << X << "," << Y << " " << std::hex << P;
      }
  }
}

TEST(Transform, TransparentEdgeIsSoft) {
  TBitmap32 Src(20, 20);
  Src.Clear(clWhite32);
  Src.SetResampler(std::make_unique<TLinearResampler>());
  Src.Resampler()->SetPixelAccessMode(TPixelAccessMode::pamTransparentEdge);
  TAffineTransformation T;
  T.SetSrcRect(FloatRect(Src.BoundsRect()));
  T.Translate(5.5, 5);  // half-pixel shift: the left edge falls between pixels
  TBitmap32 Dst(40, 40);
  // Source x 0 … 20 maps to 5.5 … 25.5. The centre 5.5 of pixel 5 maps back to source 0.0, halfway
  // between transparent pixel −1 and pixel 0, so linear alpha is 127.5 → 128. Pixel 25 maps to
  // 20.0 in the same way, and pixel 3 maps to −2, with nothing to sample.
  Transform(Dst, Src, T);
  EXPECT_EQ(AlphaComponent(Dst.Pixel(15, 15)), 255);
  EXPECT_EQ(AlphaComponent(Dst.Pixel(5, 15)), 128);   // half covered
  EXPECT_EQ(AlphaComponent(Dst.Pixel(25, 15)), 128);  // right edge, half covered
  EXPECT_EQ(Dst.Pixel(3, 15), 0u);
  // With pamSafe the same shift has a hard edge: centres 5.5 … 24.5 map into [0, 20).
  Src.Resampler()->SetPixelAccessMode(TPixelAccessMode::pamSafe);
  Dst.Clear();
  Transform(Dst, Src, T);
  // The centre 4.5 maps back to −1, outside the source, so it is not drawn.
  EXPECT_EQ(Dst.Pixel(4, 15), 0u);
  EXPECT_EQ(Dst.Pixel(5, 15), clWhite32);
  EXPECT_EQ(Dst.Pixel(24, 15), clWhite32);
  EXPECT_EQ(Dst.Pixel(25, 15), 0u);
}

TEST(Transform, HonoursClipRectAndBlending) {
  TBitmap32 Src(10, 10);
  Src.Clear(0x80FF0000);
  Src.SetDrawMode(TDrawMode::dmBlend);
  Src.SetMasterAlpha(128);
  TBitmap32 Dst(10, 10);
  Dst.Clear(0xFF0000FF);
  Dst.SetClipRect(MakeRect(2, 2, 5, 5));
  TAffineTransformation T;
  T.SetSrcRect(FloatRect(Src.BoundsRect()));
  // Master alpha 128 on pixel alpha 128 gives about 64/255 coverage: red 255·0.25 ≈ 0x40 and blue
  // 255·0.75 ≈ 0xBF. Pixels outside the clip keep 0xFF0000FF.
  Transform(Dst, Src, T);
  for (int32_t Y = 0; Y < 10; ++Y)
    for (int32_t X = 0; X < 10; ++X)
      EXPECT_EQ(Dst.Pixel(X, Y), Dst.ClipRect().Contains(TPoint{X, Y}) ? 0xFF4000BFu : 0xFF0000FFu) << X << "," << Y;
}

// The threaded row loop against single samples taken one by one.
TEST(Transform, RowsMatchSingleSamples) {
  TBitmap32 Src(90, 60);
  FillRandom(Src, 6);
  Src.SetResampler(Kernel(std::make_unique<TMitchellKernel>()));
  Src.Resampler()->SetPixelAccessMode(TPixelAccessMode::pamWrap);
  TAffineTransformation T;
  T.SetSrcRect(FloatRect(Src.BoundsRect()));
  T.Rotate(45, 30, 17);
  T.Scale(2.5, 2.5);
  const TFloatRect B = T.GetTransformedBounds();
  // The shift moves the turned picture so its bounds start at (0, 0). The +1 on each size then
  // holds the partly covered last row and column.
  T.Translate(-B.Left, -B.Top);
  TBitmap32 Fast(int32_t(B.Width()) + 1, int32_t(B.Height()) + 1), Slow(Fast.Width(), Fast.Height());
  Transform(Fast, Src, T);
  const TFloatRect S = T.SrcRect();
  for (int32_t Y = 0; Y < Slow.Height(); ++Y)
    for (int32_t X = 0; X < Slow.Width(); ++X) {
      const TFloatPoint P = T.ReverseTransform(TFloatPoint{X + 0.5f, Y + 0.5f});
      // Only centres whose reverse-mapped point lies in the half-open source rectangle are
      // sampled; the rest stay 0, matching the pixels that Transform leaves untouched.
      if (P.X >= S.Left && P.X < S.Right && P.Y >= S.Top && P.Y < S.Bottom) Slow.SetPixel(X, Y, SampleAt(Src, P.X, P.Y));
    }
  // Reverse mapping in double per row versus float per point: a sample may move by a hair.
  EXPECT_LE(test::MaxChannelDifference(Fast, Slow), 2);
}

}  // namespace
}  // namespace mozaro
