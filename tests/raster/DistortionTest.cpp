/*
 * Checks the twirl, bloat, fish-eye and disturbance maps in two ways: by calling ReverseTransform
 * on single points and comparing with closed-form values, and by resampling whole bitmaps through
 * Transform and comparing with zero tolerance. Each map gets its source rectangle from SetSrcRect
 * before it is used. The disturbance map is also checked for bounded offsets and for output that
 * depends only on its seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ImageCompare.h"
#include "raster/TDistortion.h"
#include "raster/Transform.h"

namespace mozaro {
namespace {

// Seeded mt19937 draws give the same image for the same seed, and OR-ing in 0xFF000000 makes every
// pixel opaque.
void FillRandom(TBitmap32& B, uint32_t Seed) {
  std::mt19937 Rng(Seed);
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X) B.SetPixel(X, Y, Rng() | 0xFF000000u);
}

float Dist(TFloatPoint A, TFloatPoint B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

TEST(Distortion, ZeroStrengthIsTheIdentity) {
  TBitmap32 Src(31, 20);
  FillRandom(Src, 1);
  TTwirlTransformation Twirl;
  Twirl.SetTwirl(0);
  TBloatTransformation Bloat;
  Bloat.SetBloatPower(0);
  TDisturbanceTransformation Disturb;
  Disturb.SetDisturbance(0);
  // With zero strength, each map must send every destination pixel back onto its own source pixel,
  // so the output matches the source exactly.
  for (TTransformation* T : std::initializer_list<TTransformation*>{&Twirl, &Bloat, &Disturb}) {
    T->SetSrcRect(FloatRect(Src.BoundsRect()));
    TBitmap32 Dst(31, 20);
    Transform(Dst, Src, *T);
    test::ExpectImagesMatch(Dst, Src, 0, "identity");
  }
}

TEST(Distortion, GeometryOfEachMap) {
  const TFloatRect R{0, 0, 200, 100};
  const TFloatPoint C{100, 50};
  // Twirl keeps distances from the centre and turns more further out.
  TTwirlTransformation Twirl;
  Twirl.SetSrcRect(R);
  Twirl.SetTwirl(0.01f);
  // P lies 30 px right of the centre, so a twirl of 0.01 turns it by -0.01·30 = -0.3 rad and keeps
  // its radius of 30.
  const TFloatPoint P{130, 50};
  const TFloatPoint Q = Twirl.ReverseTransform(P);
  EXPECT_NEAR(Dist(Q, C), 30, 1e-3);
  EXPECT_NEAR(std::atan2(Q.Y - C.Y, Q.X - C.X), -0.3, 1e-4);
  EXPECT_EQ(Twirl.ReverseTransform(C), C);
  // Bloat magnifies the centre by 1/(1 − power), keeps the rim and everything outside.
  TBloatTransformation Bloat;
  Bloat.SetSrcRect(R);
  Bloat.SetBloatPower(0.5f);
  // A point 1 px right of the centre has ρ = 1/50 = 0.02, so the expected distance is 1 −
  // 0.5·0.98² = 0.5198.
  EXPECT_NEAR(Dist(Bloat.ReverseTransform(TFloatPoint{101, 50}), C), 1 - 0.5 * 0.98 * 0.98, 1e-4);  // ρ = 1/50
  EXPECT_NEAR(Bloat.ReverseTransform(TFloatPoint{150, 50}).X, 150, 1e-3);
  // This point lies outside the rim, so it must come back unchanged.
  EXPECT_EQ(Bloat.ReverseTransform(TFloatPoint{10, 10}), (TFloatPoint{10, 10}));
  // Fish eye: radius ρ read from (2/π)·asin ρ; the rim stays.
  TFishEyeTransformation Fish;
  Fish.SetSrcRect(R);
  // ρ = 25/50 = 0.5, so the expected distance is 50·(2/π)·asin 0.5 = 50/3 ≈ 16.67 px.
  EXPECT_NEAR(Dist(Fish.ReverseTransform(TFloatPoint{125, 50}), C), 50 * (2 / M_PI) * std::asin(0.5), 1e-3);
  EXPECT_NEAR(Fish.ReverseTransform(TFloatPoint{150, 50}).X, 150, 1e-3);
  EXPECT_EQ(Fish.ReverseTransform(C), C);
}

TEST(Distortion, DisturbanceIsBoundedAndFollowsTheSeed) {
  TDisturbanceTransformation A, B;
  A.SetSrcRect(TFloatRect{0, 0, 100, 100});
  B.SetSrcRect(A.SrcRect());
  A.SetDisturbance(8);
  B.SetDisturbance(8);
  A.SetSeed(42);
  B.SetSeed(42);
  int Differs = 0;
  // Both extremes start at 0, so reaching ±3.5 below shows that offsets of both signs occur.
  double MaxX = 0, MinX = 0;
  for (int32_t Y = 0; Y < 50; ++Y)
    for (int32_t X = 0; X < 50; ++X) {
      const TFloatPoint P{X + 0.5f, Y + 0.5f};
      const TFloatPoint PA = A.ReverseTransform(P);
      EXPECT_EQ(PA, B.ReverseTransform(P));
      // A disturbance of 8 gives offsets of at most 4 along each axis.
      EXPECT_LE(std::fabs(PA.X - P.X), 4.0f);
      EXPECT_LE(std::fabs(PA.Y - P.Y), 4.0f);
      MaxX = std::max<double>(MaxX, PA.X - P.X);
      MinX = std::min<double>(MinX, PA.X - P.X);
    }
  EXPECT_GT(MaxX, 3.5);  // the whole range is used
  EXPECT_LT(MinX, -3.5);
  B.SetSeed(43);
  // Only the seed differs between A and B, so at least 46 of the 50 points on row 7.5 must move
  // differently.
  for (int32_t X = 0; X < 50; ++X) Differs += !(A.ReverseTransform(TFloatPoint{X + 0.5f, 7.5f}) == B.ReverseTransform(TFloatPoint{X + 0.5f, 7.5f}));
  EXPECT_GT(Differs, 45);
  // Same seed, same picture, also when drawn in threads.
  TBitmap32 Src(700, 500), D1(700, 500), D2(700, 500);
  FillRandom(Src, 3);
  Transform(D1, Src, A);
  Transform(D2, Src, A);
  test::ExpectImagesMatch(D1, D2, 0, "disturbance");
}

TEST(Distortion, ConstantImageStaysConstant) {
  const TColor32 C = 0xFF336699;
  TBitmap32 Src(64, 48);
  Src.Clear(C);
  // Wrap mode makes samples that the maps push past an edge read the same constant colour, so
  // every output pixel stays exactly C.
  Src.SetResampler(std::make_unique<TLinearResampler>());
  Src.Resampler()->SetPixelAccessMode(TPixelAccessMode::pamWrap);
  TTwirlTransformation Twirl;
  Twirl.SetTwirl(0.05f);
  TBloatTransformation Bloat;
  // Bloat and fish eye keep their default strengths here.
  TFishEyeTransformation Fish;
  TDisturbanceTransformation Disturb;
  Disturb.SetSeed(1);
  for (TTransformation* T : std::initializer_list<TTransformation*>{&Twirl, &Bloat, &Fish, &Disturb}) {
    T->SetSrcRect(FloatRect(Src.BoundsRect()));
    TBitmap32 Dst(64, 48), Want(64, 48);
    Want.Clear(C);
    Transform(Dst, Src, *T);
    test::ExpectImagesMatch(Dst, Want, 0, "constant");
  }
}

}  // namespace
}  // namespace mozaro
