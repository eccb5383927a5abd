// The colour filters and sharpen against their integer formulas on small hand-made images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "ImageCompare.h"
#include "filters/FilterKernels.h"

namespace mozaro {
namespace {

using namespace FilterKernels;

/// A small bitmap that can be made in one expression (bitmaps themselves do not copy).
struct TImage : TBitmap32 {
  TImage(int32_t W, int32_t H, std::initializer_list<TColor32> Pixels) : TBitmap32(W, H) {
    std::copy(Pixels.begin(), Pixels.end(), Bits());
  }
  TImage(int32_t W, int32_t H, uint32_t Seed) : TBitmap32(W, H) {
    std::mt19937 Rng(Seed);
    for (int64_t I = 0; I < int64_t(W) * H; ++I) Bits()[I] = Rng();
  }
  explicit TImage(const TBitmap32& Source) { Assign(Source); }
  TImage(const TImage& Source) : TBitmap32() { Assign(Source); }
};

TEST(FilterKernelsTest, NegativeTwiceIsTheIdentityAndKeepsAlpha) {
  const TImage Original(37, 11, 1);
  TImage B(Original);
  Negative(B);
  EXPECT_EQ(B.Pixel(3, 4), Original.Pixel(3, 4) ^ 0x00FFFFFFu);
  Negative(B);
  test::ExpectImagesMatch(B, Original, 0);
}

TEST(FilterKernelsTest, LumaRoundsHalvesToEven) {
  EXPECT_EQ(Luma(0, 255, 0), 150);  // 150.45
  EXPECT_EQ(Luma(5, 0, 0), 2);      // 1.5
  EXPECT_EQ(Luma(15, 0, 0), 4);     // 4.5
  EXPECT_EQ(Luma(255, 255, 255), 255);
  TImage B(2, 1, {Color32(0, 255, 0, 77), Color32(10, 20, 30)});
  GrayScale(B);
  EXPECT_EQ(B.Pixel(0, 0), Color32(150, 150, 150, 77));
  EXPECT_EQ(B.Pixel(1, 0), Color32(18, 18, 18));  // 3 + 11.8 + 3.3 = 18.1
}

// Rows of (filter, amount, input, expected).
struct TAmountCase {
  void (*Filter)(TBitmap32&, int32_t);
  int32_t Amount;
  TColor32 In, Out;
};

TEST(FilterKernelsTest, AmountFiltersFollowTheirFormulas) {
  const TAmountCase Cases[] = {
      {Lightness, 100, Color32(55, 0, 255, 9), Color32(133, 100, 255, 9)},  // v + a(255 − v) div 255
      {Lightness, 255, Color32(1, 128, 254, 0), Color32(255, 255, 255, 0)},
      {Darkness, 100, Color32(200, 0, 255, 9), Color32(122, 0, 155, 9)},  // v − a·v div 255
      {Darkness, 255, Color32(200, 1, 255), Color32(0, 0, 0)},
      {Saturation, 128, Color32(200, 100, 0, 5), Color32(150, 100, 50, 5)},  // toward zero both ways
      {Saturation, 0, Color32(200, 100, 0), Color32(100, 100, 100)},
      {Saturation, 255, Color32(200, 100, 7), Color32(200, 100, 7)},
      {Contrast, 128, Color32(200, 100, 128), Color32(236, 87, 128)},
      {Contrast, 255, Color32(200, 100, 0), Color32(255, 73, 0)},
      {Contrast, 0, Color32(200, 100, 0, 3), Color32(200, 100, 0, 3)},
      // Out of range amounts are limited to 0 … 255.
      {Lightness, 300, Color32(55, 0, 255), Color32(255, 255, 255)},
      {Lightness, -5, Color32(55, 0, 255), Color32(55, 0, 255)},
      {Darkness, 1000, Color32(55, 0, 255), Color32(0, 0, 0)},
  };
  for (const TAmountCase& C : Cases) {
    TImage B(1, 1, {C.In});
    C.Filter(B, C.Amount);
    EXPECT_EQ(B.Pixel(0, 0), C.Out) << std::hex << C.In << " amount " << std::dec << C.Amount;
  }
}

TEST(FilterKernelsTest, AutoContrastStretchesEachChannel) {
  TImage B(3, 1, {Color32(10, 20, 30, 0), Color32(60, 20, 130, 100), Color32(110, 20, 230)});
  AutoContrast(B);
  // step = 2^24 div (hi − lo); entry = ((i − lo)·step) shr 16. Green is constant: kept.
  EXPECT_EQ(B.Pixel(0, 0), Color32(0, 20, 0));
  EXPECT_EQ(B.Pixel(1, 0), Color32(127, 20, 127));
  EXPECT_EQ(B.Pixel(2, 0), Color32(255, 20, 255));

  TImage Full(2, 1, {Color32(0, 255, 0, 3), Color32(255, 0, 255, 9)});
  const TImage Before(Full);
  AutoContrast(Full);
  test::ExpectImagesMatch(Full, Before, 0);  // not even alpha changes
}

TEST(FilterKernelsTest, GammaTable) {
  TImage B(1, 1, {Color32(64, 0, 255, 7)});
  Gamma(B, 2);
  EXPECT_EQ(B.Pixel(0, 0), Color32(128, 0, 255, 7));  // round(sqrt(64/255)·255) = round(127.75)

  const TImage Original(16, 16, 2);
  TImage One(Original);
  Gamma(One, 1);
  test::ExpectImagesMatch(One, Original, 0);

  TImage Zero(Original), Small(Original);
  Gamma(Zero, 0);
  Gamma(Small, 0.01f);
  test::ExpectImagesMatch(Zero, Small, 0);
}

TEST(FilterKernelsTest, HSLCorrection) {
  // (200, 100, 50): max R, s = 250, d = 150, S = 153, H = 20; C2 = 51000, E = 12875.
  TImage B(1, 1, {Color32(200, 100, 50, 40)});
  HSLCorrect(B, 0, 0, 0);
  EXPECT_EQ(B.Pixel(0, 0), Color32(200, 100, 50, 40));
  B.SetPixel(0, 0, Color32(200, 100, 50, 40));
  HSLCorrect(B, 60, 0, 0);  // H = 80: sector 1
  EXPECT_EQ(B.Pixel(0, 0), Color32(150, 200, 50, 40));
  B.SetPixel(0, 0, Color32(200, 100, 50));
  HSLCorrect(B, 0, 0, -128);  // L[i] = i − (i·128) shr 8
  EXPECT_EQ(B.Pixel(0, 0), Color32(100, 50, 25));

  // Grey pixels stay exactly as they are with 0, 0, 0, whatever their alpha.
  TBitmap32 Grey(256, 1);
  for (int32_t I = 0; I < 256; ++I) Grey.SetPixel(I, 0, Color32(uint8_t(I), uint8_t(I), uint8_t(I), uint8_t(255 - I)));
  const TImage Before(Grey);
  HSLCorrect(Grey, 0, 0, 0);
  test::ExpectImagesMatch(Grey, Before, 0);
  // Lightness 255: L[i] = 255·(255 − i) div 256 + i, which is 254 for i = 0 … 254.
  TImage R(2, 1, {Color32(0, 0, 0), Color32(255, 255, 255)});
  HSLCorrect(R, 0, 0, 255);
  EXPECT_EQ(R.Pixel(0, 0), Color32(254, 254, 254));
  EXPECT_EQ(R.Pixel(1, 0), Color32(255, 255, 255));
}

// The HSL arithmetic written out plainly, with ordinary divisions, for every pixel below.
TColor32 HSLReference(TColor32 C, int32_t DH, int32_t DS, int32_t DL) {
  if (DS > 0) DS = int32_t(std::nearbyint(std::pow(DS / 25.5, 1.7) * 14.5));
  auto Clamp = [](int32_t V) { return std::clamp(V, 0, 255); };
  auto L = [&](int32_t I) { return DL < 0 ? Clamp(I - ((I * -DL) >> 8)) : Clamp(DL * (255 - I) / 256 + I); };
  const int32_t R = (C >> 16) & 0xFF, G = (C >> 8) & 0xFF, B = C & 0xFF;
  int32_t Mn = R, Mx = G, Base = 120, Num = (B - R) * 60;
  if (G < R) Mn = G, Mx = R, Base = 0, Num = (G - B) * 60;
  if (B > Mx)
    Mx = B, Base = 240, Num = (R - G) * 60;
  else if (B < Mn)
    Mn = B;
  const int32_t Sum = Mx + Mn, D = Mx - Mn;
  int32_t W = Sum / 2, H = DH, S = 0;
  if (D != 0) {
    S = Sum > 255 ? 255 * D / (512 - Sum) : 255 * D / Sum;
    H = Num / D + DH + Base;
    S = S + S * DS / 255;
  }
  W = Clamp(W);
  S = Clamp(S);
  if (H > 359) H -= 360;
  if (H < 0) H += 360;
  if (S == 0) return (C & 0xFF000000u) | TColor32(L(W)) * 0x010101u;
  const int32_t C2 = W > 127 ? S * 255 - W * (S - 255) : (S + 255) * W, E = 511 * W - C2, K = 15300;
  int32_t Out[3];
  switch (H / 60) {
    case 0:
      Out[0] = C2 / 255, Out[1] = (E * 60 + (C2 - E) * H) / K, Out[2] = E / 255;
      break;
    case 1:
      Out[0] = ((C2 - E) * (120 - H) + E * 60) / K, Out[1] = C2 / 255, Out[2] = E / 255;
      break;
    case 2:
      Out[0] = E / 255, Out[1] = C2 / 255, Out[2] = ((C2 - E) * (H - 120) + E * 60) / K;
      break;
    case 3:
      Out[0] = E / 255, Out[1] = ((240 - H) * (C2 - E) + E * 60) / K, Out[2] = C2 / 255;
      break;
    case 4:
      Out[0] = ((C2 - E) * (H - 240) + E * 60) / K, Out[1] = E / 255, Out[2] = C2 / 255;
      break;
    default:
      Out[0] = C2 / 255, Out[1] = E / 255, Out[2] = ((C2 - E) * (360 - H) + E * 60) / K;
      break;
  }
  return (C & 0xFF000000u) | TColor32(L(Clamp(Out[0]))) << 16 | TColor32(L(Clamp(Out[1]))) << 8 |
         TColor32(L(Clamp(Out[2])));
}

TEST(FilterKernelsTest, HSLFastDivisionsMatchThePlainArithmetic) {
  const int32_t Settings[][3] = {{15, 10, 5}, {-180, -255, -255}, {180, 255, 255}, {0, 0, 0}, {-73, 130, -20}};
  for (const auto& P : Settings) {
    TImage B(64, 64, uint32_t(P[0] + 1000));
    // Every grey and every pure channel pair too, where the divisors are extreme.
    for (int32_t I = 0; I < 256; ++I) {
      B.SetPixel(I % 64, I / 64, Color32(uint8_t(I), uint8_t(I), uint8_t(I)));
      B.SetPixel(I % 64, 4 + I / 64, Color32(uint8_t(I), 0, 255));
    }
    const TImage Original(B);
    HSLCorrect(B, P[0], P[1], P[2]);
    for (int32_t I = 0; I < 64 * 64; ++I)
      ASSERT_EQ(B.Bits()[I], HSLReference(Original.Bits()[I], P[0], P[1], P[2])) << std::hex << Original.Bits()[I];
  }
}

TEST(FilterKernelsTest, BCSWithZeroesKeepsColoursAndMakesOpaque) {
  const TImage Original(16, 16, 4);
  TImage B(Original);
  BCSCorrect(B, 0, 0, 0);
  for (int32_t I = 0; I < 256; ++I) EXPECT_EQ(B.Bits()[I], Original.Bits()[I] | 0xFF000000u);
}

TEST(FilterKernelsTest, BCSBrightnessAndContrast) {
  // b = 100: lenA = 512, k = (512·(i − 1) + 256) div 256 = 2i − 1; c = 0: T2 identity.
  TImage B(1, 1, {Color32(10, 100, 200, 0)});
  BCSCorrect(B, 100, 0, 0);
  EXPECT_EQ(B.Pixel(0, 0), Color32(19, 199, 255));
  // c = 50: f = 1 / cos(π/4) = √2; T2[i] = round((i − 170)·√2 + 170), pivot 170.
  B.SetPixel(0, 0, Color32(170, 100, 200));
  BCSCorrect(B, 0, 50, 0);
  EXPECT_EQ(B.Pixel(0, 0), Color32(170, 71, 212));
}

TEST(FilterKernelsTest, Colorize) {
  // White: L = 99, v = trunc(0.5·99) = 49, h = 50 (sector 0): (v, e, g) = (49, 45, 25).
  TImage B(2, 1, {Color32(255, 255, 255, 0), Color32(100, 100, 100, 9)});
  Colorize(B, 50, 50, 0.5);
  EXPECT_EQ(B.Pixel(0, 0), Color32(126, 116, 64));
  // Saturation 0: grey round(v / 99 · 255), L = 39, v = 19.
  B.SetPixel(1, 0, Color32(100, 100, 100, 9));
  Colorize(B, 50, 0, 0.5);
  EXPECT_EQ(B.Pixel(1, 0), Color32(49, 49, 49));
  // Hue 360 and 720 are 0, −300 is 60.
  TImage A(1, 1, {clWhite32}), C(1, 1, {clWhite32}), D(1, 1, {clWhite32}), E(1, 1, {clWhite32});
  Colorize(A, 0, 99, 1.0);
  Colorize(C, 720, 99, 1.0);
  Colorize(D, -300, 99, 1.0);
  Colorize(E, 60, 99, 1.0);
  EXPECT_EQ(A.Pixel(0, 0), Color32(255, 0, 0));
  EXPECT_EQ(C.Pixel(0, 0), A.Pixel(0, 0));
  EXPECT_EQ(D.Pixel(0, 0), E.Pixel(0, 0));
}

TEST(FilterKernelsTest, MonochromeDefaults) {
  TImage B(4, 1, {Color32(200, 200, 200), Color32(127, 127, 127), Color32(200, 200, 200, 128), Color32(9, 200, 9, 0)});
  Monochrome(B, 127, clWhite32, clBlack32);
  EXPECT_EQ(B.Pixel(0, 0), clWhite32);
  EXPECT_EQ(B.Pixel(1, 0), clBlack32);                    // Y = 127 is not above the level
  EXPECT_EQ(B.Pixel(2, 0), Color32(228, 228, 228, 128));  // round(128 + 127/255·200)
  EXPECT_EQ(B.Pixel(3, 0), Color32(9, 200, 9, 0));
}

TEST(FilterKernelsTest, SharpenExcludesOwnRowAndColumn) {
  auto Grey = [](uint8_t V) { return Color32(V, V, V, 10); };
  TImage B(3, 3, {Grey(10), Grey(50), Grey(20), Grey(60), Grey(100), Grey(70), Grey(30), Grey(80), Grey(40)});
  Sharpen(B, 20, 2);  // r = 1, k = 2
  // Centre: corners 10, 20, 30, 40 → mean 25 → (100 − 25)·2 + 100 = 250.
  EXPECT_EQ(B.Pixel(1, 1), Color32(250, 250, 250));
  // Top middle: (0, 1) and (2, 1) → mean 65 → (50 − 65)·2 + 50 = 20.
  EXPECT_EQ(B.Pixel(1, 0), Color32(20, 20, 20));
  // Corner: only the centre → (10 − 100)·2 + 10 < 0.
  EXPECT_EQ(B.Pixel(0, 0), Color32(0, 0, 0));
}

TEST(FilterKernelsTest, SharpenOfOnePixelWideImageScalesByOnePlusK) {
  auto Grey = [](uint8_t V) { return Color32(V, V, V, 0); };
  TImage B(1, 4, {Grey(0), Grey(50), Grey(85), Grey(100)});
  Sharpen(B, 20, 10);  // k = 2: v·3, clamped; opaque
  EXPECT_EQ(B.Pixel(0, 0), Color32(0, 0, 0));
  EXPECT_EQ(B.Pixel(0, 1), Color32(150, 150, 150));
  EXPECT_EQ(B.Pixel(0, 2), Color32(255, 255, 255));
  EXPECT_EQ(B.Pixel(0, 3), Color32(255, 255, 255));
}

TEST(FilterKernelsTest, LargeImagesGiveTheSameResultAsSmallOnes) {
  // Above the threading threshold rows are split; every row must come out as it does alone.
  const TImage Big(700, 400, 5);
  TImage Whole(Big);
  Sharpen(Whole, 15, 6);
  TBitmap32 Strip(700, 40);
  std::copy(Big.ScanLine(200), Big.ScanLine(240), Strip.Bits());
  // The strip lacks neighbours above and below, so compare rows far from its edges.
  Sharpen(Strip, 15, 6);
  for (int32_t Y = 3; Y < 37; ++Y)
    for (int32_t X = 0; X < 700; ++X) ASSERT_EQ(Strip.Pixel(X, Y), Whole.Pixel(X, 200 + Y)) << X << "," << Y;
}

TEST(FilterKernelsTest, EmptyBitmapIsLeftAlone) {
  TBitmap32 B;
  Negative(B);
  AutoContrast(B);
  Sharpen(B, 20, 10);
  Colorize(B, 1, 2, 0.5);
  EXPECT_TRUE(B.Empty());
}

}  // namespace
}  // namespace mozaro
