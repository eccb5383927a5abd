// The blur engine against the direct weighted sums of its definition.
#include <gtest/gtest.h>

#include <random>

#include "ImageCompare.h"
#include "filters/TGausianBlur.h"

namespace mozaro {
namespace {

void FillRandom(TBitmap32& B, int32_t W, int32_t H, uint32_t Seed) {
  B.SetSize(W, H);
  std::mt19937 Rng(Seed);
  for (int64_t I = 0; I < int64_t(W) * H; ++I) B.Bits()[I] = Rng();
}

/// The definition: per channel, rows then columns, weights (r − |j|)² over the taps inside
/// the rectangle, each sum divided by the weights it used.
void ReferenceBlur(TBitmap32& B, int32_t R, TRect Rect) {
  // Each pass first copies the bitmap, so every sum reads the previous pass's values and not
  // pixels this pass has already rewritten.
  auto Pass = [&](bool Rows) {
    TBitmap32 Src;
    Src.Assign(B);
    for (int32_t Y = Rect.Top; Y < Rect.Bottom; ++Y)
      for (int32_t X = Rect.Left; X < Rect.Right; ++X) {
        uint64_t Sum[4] = {}, Weights = 0;
        for (int32_t J = -R; J <= R; ++J) {
          const int32_t SX = Rows ? X + J : X, SY = Rows ? Y : Y + J;
          // Taps outside the rectangle are skipped, and their weights are left out of the divisor,
          // so an edge pixel is averaged over fewer taps instead of being padded.
          if (SX < Rect.Left || SX >= Rect.Right || SY < Rect.Top || SY >= Rect.Bottom) continue;
          // For R = 3 the weights for J = -3..3 are 0, 1, 4, 9, 4, 1, 0, so the two outermost taps
          // weigh nothing.
          const uint64_t W = uint64_t(R - std::abs(J)) * uint64_t(R - std::abs(J));
          Weights += W;
          for (int Ch = 0; Ch < 4; ++Ch) Sum[Ch] += W * ((Src.Pixel(SX, SY) >> (8 * Ch)) & 0xFF);
        }
        TColor32 C = 0;
        // Integer division truncates, so the engine must truncate the same way to pass the exact
        // comparisons below.
        for (int Ch = 0; Ch < 4; ++Ch) C |= TColor32(Sum[Ch] / Weights) << (8 * Ch);
        B.SetPixel(X, Y, C);
      }
  };
  Pass(true);
  Pass(false);
}

TEST(GausianBlurTest, RadiusLimitsAndWeights) {
  // Radii below 1 become 1, and radii above 248 become 248.
  EXPECT_EQ(TGausianBlur(-3).Radius(), 1);
  EXPECT_EQ(TGausianBlur(247).Radius(), 247);
  EXPECT_EQ(TGausianBlur(248).Radius(), 248);
  EXPECT_EQ(TGausianBlur(300).Radius(), 248);
  const TGausianBlur B(3);
  EXPECT_EQ(B.Taps(), 7);
  // Taps is 2R + 1, and the weights follow the reference formula, zero end taps included.
  EXPECT_EQ(B.Weights(), (std::vector<uint32_t>{0, 1, 4, 9, 4, 1, 0}));
}

// At radius 1 the weights are 0, 1, 0, so only the centre tap counts and every output equals its
// input.
TEST(GausianBlurTest, RadiusOneOrLessIsTheIdentity) {
  TBitmap32 Original;
  FillRandom(Original, 13, 9, 1);
  for (int32_t R : {-5, 0, 1}) {
    TBitmap32 B;
    B.Assign(Original);
    TGausianBlur(R).Execute(B, 0, 0, 13, 9);
    test::ExpectImagesMatch(B, Original, 0);
  }
}

TEST(GausianBlurTest, EqualsTheDirectSumsExactly) {
  struct TCase {
    int32_t W, H, R;
    TRect Rect;
  };
  // The cases cover sub-rectangles, a single pixel, a radius far larger than the image, the
  // largest radius, and a rectangle past every edge, which IntersectRect clips for the reference.
  const TCase Cases[] = {
      {17, 13, 2, {0, 0, 17, 13}},  {17, 13, 3, {0, 0, 17, 13}},   {30, 20, 7, {0, 0, 30, 20}},
      {30, 20, 12, {3, 2, 25, 19}}, {5, 40, 9, {0, 0, 5, 40}},     {1, 1, 5, {0, 0, 1, 1}},
      {40, 3, 50, {0, 0, 40, 3}},   {60, 50, 248, {0, 0, 60, 50}}, {9, 9, 4, {-4, -4, 100, 100}},
  };
  uint32_t Seed = 10;
  for (const TCase& C : Cases) {
    TBitmap32 Fast, Reference;
    // Pre-increment gives seeds from 11 up, so each case blurs a different picture.
    FillRandom(Fast, C.W, C.H, ++Seed);
    Reference.Assign(Fast);
    TGausianBlur(C.R).Execute(Fast, C.Rect.Left, C.Rect.Top, C.Rect.Width(), C.Rect.Height());
    ReferenceBlur(Reference, C.R, IntersectRect(C.Rect, Reference.BoundsRect()));
    EXPECT_EQ(test::MaxChannelDifference(Fast, Reference), 0) << C.W << "x" << C.H << " r=" << C.R;
  }
}

void Stripes(TBitmap32& B, int32_t W, int32_t H) {
  B.SetSize(W, H);
  B.Clear(0xFFFFFFFFu);
  // The picture is a white ground with one-pixel black rows every 7 lines and two-pixel columns of
  // a second colour every 11, so the sums mix extremes in every channel.
  for (int32_t Y = 0; Y < H; Y += 7) B.FillRect(TRect{0, Y, W, Y + 1}, 0);
  for (int32_t X = 0; X < W; X += 11) B.FillRect(TRect{X, 0, X + 2, H}, 0x80FF00FFu);
}

TEST(GausianBlurTest, LargestSumsStayExact) {
  // Mostly white: the sums reach 255 times the largest weight totals.
  TBitmap32 Fast, Reference;
  Stripes(Fast, 300, 200);
  Reference.Assign(Fast);
  TGausianBlur(248).Execute(Fast, 0, 0, 300, 200);
  ReferenceBlur(Reference, 248, Reference.BoundsRect());
  EXPECT_EQ(test::MaxChannelDifference(Fast, Reference), 0);
}

TEST(GausianBlurTest, TwoThreadsGiveTheExactResult) {
  TBitmap32 Fast, Reference;
  Stripes(Fast, 620, 440);  // above the threading threshold
  Reference.Assign(Fast);
  TGausianBlur(30).Execute(Fast, 0, 0, 620, 440);
  ReferenceBlur(Reference, 30, Reference.BoundsRect());
  EXPECT_EQ(test::MaxChannelDifference(Fast, Reference), 0);
}

TEST(GausianBlurTest, RectanglesReachingFarOutsideAreLimitedToTheBitmap) {
  TBitmap32 A, B;
  FillRandom(A, 20, 10, 3);
  B.Assign(A);
  // The expected result is the reference over rows 4 to 9 of every column: the left edge plus the
  // width ends at 647, and 4 + 2147483647 exceeds the int32 range.
  TGausianBlur(3).Execute(A, -2147483000, 4, 2147483647, 2147483647);
  ReferenceBlur(B, 3, TRect{0, 4, 20, 10});
  EXPECT_EQ(test::MaxChannelDifference(A, B), 0);
  // Columns 30..34 lie past the width of 20.
  TGausianBlur(3).Execute(A, 30, 0, 5, 5);  // wholly outside: nothing
  EXPECT_EQ(test::MaxChannelDifference(A, B), 0);
}

TEST(GausianBlurTest, ConstantImageStaysConstant) {
  TBitmap32 B(50, 30);
  B.Clear(0x80402010u);
  TGausianBlur(20).Execute(B, 0, 0, 50, 30);
  // Every output divides a weighted sum of equal values by those same weights, so a constant image
  // must come back exactly unchanged.
  for (int32_t I = 0; I < 50 * 30; ++I) ASSERT_EQ(B.Bits()[I], 0x80402010u);
}

}  // namespace
}  // namespace mozaro
