#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ImageCompare.h"
#include "raster/TBitmap32.h"
#include "raster/TResampler.h"

namespace mozaro {
namespace {

class Resampler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterRasterClasses(); }
};

std::unique_ptr<TCustomResampler> MakeResampler(std::string_view Name, std::string_view Kernel = {},
                                                TPixelAccessMode Mode = TPixelAccessMode::pamSafe) {
  auto R = CreateResampler(Name);
  if (!Kernel.empty()) static_cast<TKernelResampler&>(*R).SetKernel(CreateKernel(Kernel));
  R->SetPixelAccessMode(Mode);
  return R;
}

void FillRandom(TBitmap32& B, uint32_t Seed, bool Smooth) {
  std::mt19937 Rng(Seed);
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X) {
      if (Smooth) {
        const int N = int(Rng() % 41) - 20;
        auto C = [&](double V) { return uint8_t(std::clamp(int(V) + N, 0, 255)); };
        B.SetPixel(X, Y, Color32(C(128 + 90 * std::sin(X * 0.3)), C(128 + 90 * std::cos(Y * 0.21)),
                                 C(60 + X * 3 % 140), C(200 + 40 * std::sin((X + Y) * 0.1))));
      } else {
        B.SetPixel(X, Y, Rng());
      }
    }
}

TEST_F(Resampler, RegistersInOrderAndFindsByName) {
  std::vector<std::string_view> Names;
  for (const auto& E : ResamplerRegistry()) Names.push_back(E.Name);
  EXPECT_EQ(Names, (std::vector<std::string_view>{"TNearestResampler", "TLinearResampler", "TDraftResampler",
                                                  "TKernelResampler"}));
  Names.clear();
  for (const auto& E : KernelRegistry()) Names.push_back(E.Name);
  EXPECT_EQ(Names, (std::vector<std::string_view>{"TBoxKernel", "TLinearKernel", "TCosineKernel", "TSplineKernel",
                                                  "TMitchellKernel", "TCubicKernel", "THermiteKernel",
                                                  "TLanczosKernel", "TGaussianKernel"}));
  for (const auto& E : ResamplerRegistry()) EXPECT_EQ(CreateResampler(E.Name)->ClassName(), E.Name);
  for (const auto& E : KernelRegistry()) EXPECT_EQ(CreateKernel(E.Name)->ClassName(), E.Name);
  EXPECT_EQ(CreateResampler("TBogusResampler"), nullptr);
  EXPECT_EQ(CreateResampler(""), nullptr);
  EXPECT_EQ(CreateKernel("tcubickernel"), nullptr);  // names are exact
  RegisterRasterClasses();                           // a second call adds nothing
  EXPECT_EQ(ResamplerRegistry().size(), 4u);
}

TEST_F(Resampler, KernelsAreNormalisedShapes) {
  for (const auto& E : KernelRegistry()) {
    auto K = E.Create();
    EXPECT_GT(K->Filter(0), 0) << E.Name;
    EXPECT_EQ(K->Filter(K->Width() + 0.01f), 0) << E.Name;
    EXPECT_FLOAT_EQ(K->Filter(0.3f), K->Filter(-0.3f)) << E.Name;
  }
  // Interpolating kernels are 1 at 0 and 0 at the other integers.
  for (std::string_view N : {"TLinearKernel", "TCubicKernel", "TLanczosKernel", "THermiteKernel"}) {
    auto K = CreateKernel(N);
    EXPECT_NEAR(K->Filter(0), 1, 1e-6) << N;
    EXPECT_NEAR(K->Filter(1), 0, 1e-6) << N;
    EXPECT_NEAR(K->Filter(2), 0, 1e-6) << N;
  }
}

TEST_F(Resampler, NearestStretchPicksPixelCentres) {
  TBitmap32 Src(3, 2), Dst(6, 4), Want(6, 4);
  for (int32_t Y = 0; Y < 2; ++Y)
    for (int32_t X = 0; X < 3; ++X) Src.SetPixel(X, Y, 0xFF000000u | TColor32(Y * 3 + X));
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 6; ++X) Want.SetPixel(X, Y, Src.Pixel(X / 2, Y / 2));
  Src.DrawTo(Dst, Dst.BoundsRect());
  test::ExpectImagesMatch(Dst, Want, 0, "double");
  // 5 → 2: centres 1.25 and 3.75 fall into pixels 1 and 3.
  TBitmap32 Row(5, 1), Small(2, 1);
  for (int32_t X = 0; X < 5; ++X) Row.SetPixel(X, 0, TColor32(X));
  Row.DrawTo(Small, Small.BoundsRect());
  EXPECT_EQ(Small.Pixel(0, 0), 1u);
  EXPECT_EQ(Small.Pixel(1, 0), 3u);
}

TEST_F(Resampler, BoxAndDraftHalvingAverageBlocks) {
  // Pair sums are even, so the average of each 2 × 2 block is exact.
  TBitmap32 Src(8, 6);
  std::mt19937 Rng(3);
  for (int32_t Y = 0; Y < 6; ++Y)
    for (int32_t X = 0; X < 8; ++X) Src.SetPixel(X, Y, (Rng() & 0xFEFEFEFEu) | ((X + Y) % 2 ? 0x02020202u : 0));
  for (int32_t Y = 0; Y < 6; ++Y)
    for (int32_t X = 0; X < 8; X += 2) Src.SetPixel(X + 1, Y, Src.Pixel(X, Y) ^ 0x04040404u);
  for (int32_t Y = 0; Y < 6; Y += 2)
    for (int32_t X = 0; X < 8; ++X) Src.SetPixel(X, Y + 1, Src.Pixel(X, Y) ^ 0x08080808u);
  TBitmap32 Want(4, 3);
  for (int32_t Y = 0; Y < 3; ++Y)
    for (int32_t X = 0; X < 4; ++X) {
      TColor32 C = 0;
      for (int S = 0; S < 32; S += 8) {
        uint32_t Sum = 0;
        for (int32_t J = 0; J < 2; ++J)
          for (int32_t I = 0; I < 2; ++I) Sum += (Src.Pixel(2 * X + I, 2 * Y + J) >> S) & 0xFF;
        C |= (Sum / 4) << S;
      }
      Want.SetPixel(X, Y, C);
    }
  for (int I = 0; I < 2; ++I) {
    auto R = I == 0 ? MakeResampler("TKernelResampler", "TBoxKernel") : MakeResampler("TDraftResampler");
    const std::string Name(R->ClassName());
    Src.SetResampler(std::move(R));
    TBitmap32 Dst(4, 3);
    Src.DrawTo(Dst, Dst.BoundsRect());
    test::ExpectImagesMatch(Dst, Want, 0, Name);
  }
}

// Every resampler and kernel keeps a constant picture constant, at its edges too, when
// enlarging, reducing and at odd ratios, also from a part of the source.
TEST_F(Resampler, ConstantImageStaysConstant) {
  std::vector<std::unique_ptr<TCustomResampler>> All;
  for (const auto& R : ResamplerRegistry())
    if (R.Name != "TKernelResampler") All.push_back(MakeResampler(R.Name));
  for (const auto& K : KernelRegistry()) All.push_back(MakeResampler("TKernelResampler", K.Name));
  const TColor32 C = 0xC8326496;
  TBitmap32 Src(13, 9);
  Src.Clear(C);
  for (auto& R : All) {
    std::string Name(R->ClassName());
    if (R->Kind() == TResamplerKind::rkKernel) Name += std::string("/") + std::string(static_cast<TKernelResampler&>(*R).Kernel()->ClassName());
    Src.SetResampler(std::move(R));
    for (TRect D : {MakeRect(0, 0, 40, 31), MakeRect(0, 0, 5, 3), MakeRect(0, 0, 17, 8), MakeRect(0, 0, 1, 1)})
      for (TRect S : {Src.BoundsRect(), MakeRect(3, 2, 9, 7)}) {
        TBitmap32 Dst(D.Width(), D.Height()), Want(D.Width(), D.Height());
        Want.Clear(C);
        Src.DrawTo(Dst, D, S);
        test::ExpectImagesMatch(Dst, Want, 0, Name + "-" + std::to_string(D.Width()));
      }
  }
}

// The separable fixed-point stretch against a direct double-precision evaluation of the same
// definition: output i centred on source (i + 0.5)·scale, kernel widened by the scale when
// reducing, weights normalised, taps clamped to the source.
TEST_F(Resampler, SeparableStretchMatchesDirectReference) {
  TBitmap32 Src(37, 23);
  FillRandom(Src, 5, true);
  for (const auto& KE : KernelRegistry()) {
    auto K = KE.Create();
    Src.SetResampler(MakeResampler("TKernelResampler", KE.Name));
    for (TPoint Size : {TPoint{80, 51}, TPoint{15, 9}, TPoint{29, 40}}) {
      TBitmap32 Fast(Size.X, Size.Y), Ref(Size.X, Size.Y);
      Src.DrawTo(Fast, Fast.BoundsRect());
      const double SX = double(Src.Width()) / Size.X, SY = double(Src.Height()) / Size.Y;
      const double WX = std::max(1.0, SX), WY = std::max(1.0, SY);
      for (int32_t Y = 0; Y < Size.Y; ++Y)
        for (int32_t X = 0; X < Size.X; ++X) {
          const double CX = (X + 0.5) * SX, CY = (Y + 0.5) * SY;
          double Sum[4] = {0, 0, 0, 0}, WSum = 0;
          for (int32_t J = int32_t(CY - 4 * WY) - 1; J <= int32_t(CY + 4 * WY) + 1; ++J)
            for (int32_t I = int32_t(CX - 4 * WX) - 1; I <= int32_t(CX + 4 * WX) + 1; ++I) {
              const double W = double(K->Filter(float((I + 0.5 - CX) / WX))) * double(K->Filter(float((J + 0.5 - CY) / WY)));
              if (W == 0) continue;
              const TColor32 P = Src.Pixel(std::clamp(I, 0, Src.Width() - 1), std::clamp(J, 0, Src.Height() - 1));
              for (int Ch = 0; Ch < 4; ++Ch) Sum[Ch] += W * ((P >> (8 * Ch)) & 0xFF);
              WSum += W;
            }
          TColor32 R = 0;
          for (int Ch = 0; Ch < 4; ++Ch) R |= TColor32(std::clamp(std::lround(Sum[Ch] / WSum), 0L, 255L)) << (8 * Ch);
          Ref.SetPixel(X, Y, R);
        }
      const int Diff = test::MaxChannelDifference(Fast, Ref);
      // Rounding to 8 bits between the passes and 14-bit weights cost a couple of levels; kernels
      // with negative lobes also lose the overshoot that the first pass clips to 0 … 255 (the
      // reference keeps it until the end), a few levels next to saturated pixels.
      const bool Rings = K->Filter(1.5f) < 0 || K->Filter(2.5f) < 0;
      EXPECT_LE(Diff, Rings ? 4 : 2) << KE.Name << " " << Size.X << "x" << Size.Y;
      RecordProperty(std::string(KE.Name) + "-" + std::to_string(Size.X), Diff);
    }
  }
}

// Drawing in pieces (other clip rectangles, so other row splits and thread shares) gives the
// same pixels as drawing at once.
TEST_F(Resampler, StretchDoesNotDependOnHowItIsSplit) {
  TBitmap32 Src(640, 480);
  FillRandom(Src, 9, false);
  Src.SetResampler(MakeResampler("TKernelResampler", "TCubicKernel"));
  TBitmap32 Whole(1000, 700), Pieces(1000, 700);
  Src.DrawTo(Whole, Whole.BoundsRect());  // large enough for two threads
  for (TRect Clip : {MakeRect(0, 0, 1000, 233), MakeRect(0, 233, 517, 700), MakeRect(517, 233, 1000, 700)}) {
    Pieces.SetClipRect(Clip);
    Src.DrawTo(Pieces, Pieces.BoundsRect());
  }
  test::ExpectImagesMatch(Pieces, Whole, 0, "pieces");
}

TEST_F(Resampler, WrapStretchTiles) {
  // With pamWrap the kernel reaches across to the opposite edge, so a tile enlarged stays
  // seamless: the outermost output columns both mix the white last and the black first column.
  TBitmap32 Src(4, 1);
  Src.SetPixel(0, 0, 0xFF000000);
  Src.SetPixel(1, 0, 0xFF404040);
  Src.SetPixel(2, 0, 0xFF808080);
  Src.SetPixel(3, 0, 0xFFFFFFFF);
  Src.SetResampler(MakeResampler("TLinearResampler", {}, TPixelAccessMode::pamWrap));
  TBitmap32 Dst(16, 1);
  Src.DrawTo(Dst, Dst.BoundsRect());
  // Leftmost output centre lies at source 0.125: between column 3 (wrapped) and column 0.
  EXPECT_EQ(GreenComponent(Dst.Pixel(0, 0)), 96);    // 255·0.375 + 0·0.625 = 95.6
  EXPECT_EQ(GreenComponent(Dst.Pixel(15, 0)), 159);  // 255·0.625 + 0·0.375 = 159.4
}

}  // namespace
}  // namespace mozaro
