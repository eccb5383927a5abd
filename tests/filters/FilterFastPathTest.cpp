// The table-driven HSL correction and the sliding-window sharpen against the straightforward
// per-pixel versions they replaced (kept below, arithmetic unchanged, as the reference):
// every output pixel must be identical, over random pictures and random settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "filters/FilterKernels.h"
#include "raster/Rounding.h"

namespace mozaro {
namespace {

namespace reference {

constexpr int32_t Clamp255(int64_t V) { return V < 0 ? 0 : V > 255 ? 255 : int32_t(V); }

/// Exact division of 0 … 65535 by 1 … 510 through a multiplication: with M = 2^32 div d + 1
/// the product overshoots n / d by less than n / 2^32 < 1 / d, so its integer part is exact.
struct TReciprocals {
  std::array<uint64_t, 511> M{};
  TReciprocals() {
    for (uint64_t D = 1; D < M.size(); ++D) M[D] = (uint64_t(1) << 32) / D + 1;
  }
  int32_t Div(int32_t N, int32_t D) const { return int32_t((uint64_t(N) * M[size_t(D)]) >> 32); }
};

void HSLCorrect(TBitmap32& Bitmap, int32_t Hue, int32_t Saturation, int32_t Lightness) {
  const int32_t DH = std::clamp(Hue, -180, 180);
  int32_t DS = std::clamp(Saturation, -255, 255);
  const int32_t DL = std::clamp(Lightness, -255, 255);
  if (DS > 0) DS = Round(std::pow(DS / 25.5, 1.7) * 14.5);
  std::array<uint8_t, 256> L{};
  for (int32_t I = 0; I < 256; ++I)
    L[size_t(I)] = uint8_t(DL < 0 ? Clamp255(I - ((I * -DL) >> 8)) : Clamp255(DL * (255 - I) / 256 + I));
  static const TReciprocals Recip;
  TColor32* P = Bitmap.Bits();
  const int64_t N = int64_t(Bitmap.Width()) * Bitmap.Height();
  for (int64_t I = 0; I < N; ++I) {
    const TColor32 C = P[I];
    const int32_t R = (C >> 16) & 0xFF, G = (C >> 8) & 0xFF, B = C & 0xFF;
    int32_t Mn = R, Mx = G, Base = 120, Num = (B - R) * 60;
    if (G < R) {
      Mn = G;
      Mx = R;
      Base = 0;
      Num = (G - B) * 60;
    }
    if (B > Mx) {
      Mx = B;
      Base = 240;
      Num = (R - G) * 60;
    } else if (B < Mn) {
      Mn = B;
    }
    const int32_t S0 = Mx + Mn, D = Mx - Mn;
    int32_t W = S0 / 2, Hh, S;
    if (D == 0) {
      Hh = DH;
      S = 0;
    } else {
      S = Recip.Div(255 * D, S0 > 255 ? 512 - S0 : S0);
      Hh = (Num < 0 ? -Recip.Div(-Num, D) : Recip.Div(Num, D)) + DH + Base;
      S = S + S * DS / 255;
    }
    W = Clamp255(W);
    S = Clamp255(S);
    if (Hh > 359) Hh -= 360;
    if (Hh < 0) Hh += 360;
    const TColor32 A = C & 0xFF000000u;
    if (S == 0) {
      P[I] = A | (TColor32(L[size_t(W)]) * 0x010101u);
      continue;
    }
    const int32_t C2 = W > 127 ? S * 255 - W * (S - 255) : (S + 255) * W;
    const int32_t E = 511 * W - C2;
    constexpr int32_t K = 15300;
    int32_t R2, G2, B2;
    switch (Hh / 60) {
      case 0:
        R2 = C2 / 255, G2 = (E * 60 + (C2 - E) * Hh) / K, B2 = E / 255;
        break;
      case 1:
        R2 = ((C2 - E) * (120 - Hh) + E * 60) / K, G2 = C2 / 255, B2 = E / 255;
        break;
      case 2:
        R2 = E / 255, G2 = C2 / 255, B2 = ((C2 - E) * (Hh - 120) + E * 60) / K;
        break;
      case 3:
        R2 = E / 255, G2 = ((240 - Hh) * (C2 - E) + E * 60) / K, B2 = C2 / 255;
        break;
      case 4:
        R2 = ((C2 - E) * (Hh - 240) + E * 60) / K, G2 = E / 255, B2 = C2 / 255;
        break;
      default:
        R2 = C2 / 255, G2 = E / 255, B2 = ((C2 - E) * (360 - Hh) + E * 60) / K;
        break;
    }
    P[I] = A | (TColor32(L[size_t(Clamp255(R2))]) << 16) | (TColor32(L[size_t(Clamp255(G2))]) << 8) |
           TColor32(L[size_t(Clamp255(B2))]);
  }
}

void Sharpen(TBitmap32& Bitmap, int32_t Intensity, int32_t Neighbourhood) {
  if (Bitmap.Empty()) return;
  const int32_t W = Bitmap.Width(), H = Bitmap.Height();
  const int32_t R = std::clamp(Neighbourhood / 2, 0, std::max(W, H));
  const double K = Intensity / 10.0;
  const std::vector<TColor32> Src(Bitmap.Bits(), Bitmap.Bits() + size_t(W) * size_t(H));
  auto Channel = [](TColor32 C, int Ch) { return int64_t((C >> (16 - 8 * Ch)) & 0xFF); };
  // Column sums over the rows of the current window, three channels per column.
  std::vector<int64_t> Col(size_t(W) * 3, 0), ColPrefix(size_t(W + 1) * 3), RowPrefix(size_t(W + 1) * 3);
  int32_t Top = 0, Bottom = Top - 1;  // rows in the sums: Top … Bottom
  for (int32_t Y = 0; Y < H; ++Y) {
    const int32_t WantTop = std::max(0, Y - R), WantBottom = std::min(H - 1, Y + R);
    while (Bottom < WantBottom) {
      ++Bottom;
      const TColor32* Row = &Src[size_t(Bottom) * size_t(W)];
      for (int32_t X = 0; X < W; ++X)
        for (int Ch = 0; Ch < 3; ++Ch) Col[size_t(X) * 3 + size_t(Ch)] += Channel(Row[X], Ch);
    }
    while (Top < WantTop) {
      const TColor32* Row = &Src[size_t(Top) * size_t(W)];
      for (int32_t X = 0; X < W; ++X)
        for (int Ch = 0; Ch < 3; ++Ch) Col[size_t(X) * 3 + size_t(Ch)] -= Channel(Row[X], Ch);
      ++Top;
    }
    const TColor32* Row = &Src[size_t(Y) * size_t(W)];
    for (int Ch = 0; Ch < 3; ++Ch) ColPrefix[size_t(Ch)] = RowPrefix[size_t(Ch)] = 0;
    for (int32_t X = 0; X < W; ++X)
      for (int Ch = 0; Ch < 3; ++Ch) {
        const size_t I = size_t(X + 1) * 3 + size_t(Ch), J = size_t(X) * 3 + size_t(Ch);
        ColPrefix[I] = ColPrefix[J] + Col[J];
        RowPrefix[I] = RowPrefix[J] + Channel(Row[X], Ch);
      }
    const int64_t Rows = Bottom - Top + 1;
    TColor32* Out = Bitmap.ScanLine(Y);
    for (int32_t X = 0; X < W; ++X) {
      const int32_t X0 = std::max(0, X - R), X1 = std::min(W - 1, X + R);
      const int64_t Count = (Rows - 1) * (X1 - X0);
      TColor32 Pixel = 0xFF000000u;
      for (int Ch = 0; Ch < 3; ++Ch) {
        const int64_t V = Channel(Row[X], Ch);
        int64_t Mean = 0;
        if (Count > 0) {
          const size_t Hi = size_t(X1 + 1) * 3 + size_t(Ch), Lo = size_t(X0) * 3 + size_t(Ch);
          const int64_t Window = ColPrefix[Hi] - ColPrefix[Lo];
          const int64_t RowPart = RowPrefix[Hi] - RowPrefix[Lo];
          Mean = (Window - RowPart - Col[size_t(X) * 3 + size_t(Ch)] + V) / Count;
        }
        const double Value = std::trunc((double(V) - double(Mean)) * K + double(V));
        const int32_t Ci = Value <= 0 ? 0 : Value >= 255 ? 255 : int32_t(Value);
        Pixel |= TColor32(Ci) << (16 - 8 * Ch);
      }
      Out[X] = Pixel;
    }
  }
}

}  // namespace reference

/// Largest difference of any channel (alpha included) over two pictures of the same size.
int LargestDifference(const TBitmap32& A, const TBitmap32& B) {
  int Worst = 0;
  const int64_t N = int64_t(A.Width()) * A.Height();
  for (int64_t I = 0; I < N; ++I)
    for (int Shift = 0; Shift < 32 && A.Bits()[I] != B.Bits()[I]; Shift += 8)
      Worst = std::max(Worst, std::abs(int((A.Bits()[I] >> Shift) & 0xFF) - int((B.Bits()[I] >> Shift) & 0xFF)));
  return Worst;
}

/// Random pixels; with Coherent, runs of near-equal colours and exact greys, as photographs
/// have, where max − min is small and the divisions are at their edges.
void Randomise(TBitmap32& B, std::mt19937& Rng, bool Coherent) {
  TColor32 Last = Rng();
  const int64_t N = int64_t(B.Width()) * B.Height();
  for (int64_t I = 0; I < N; ++I) {
    TColor32 C = Rng();
    if (Coherent) {
      switch (Rng() % 4) {
        case 0: C = (C & 0xFF000000u) | ((C & 0xFF) * 0x010101u); break;             // grey
        case 1: C = Last ^ (C & 0x03030303u); break;                                // a near neighbour
        case 2: C = (C & 0xFF0000FFu) | (((C >> 16) & 0xFF) == 0 ? 0 : 0x00FF0000u); break;  // extremes
        default: break;
      }
    }
    B.Bits()[I] = Last = C;
  }
}

struct TCopy : TBitmap32 {
  explicit TCopy(const TBitmap32& Source) { Assign(Source); }
};

TEST(FilterFastPathTest, HSLCorrectMatchesThePerPixelVersion) {
  std::mt19937 Rng(20261212);
  // The extremes of each range, then random settings, some beyond the ranges.
  std::vector<std::array<int32_t, 3>> Settings = {{0, 0, 0},         {15, 10, 5},     {-180, -255, -255},
                                                  {180, 255, 255},   {180, -255, 0},  {-180, 255, -1},
                                                  {1, 1, 1},         {-1, -1, 255},   {1000, 1000, -1000}};
  for (int I = 0; I < 120; ++I)
    Settings.push_back({int32_t(Rng() % 401) - 200, int32_t(Rng() % 561) - 280, int32_t(Rng() % 561) - 280});
  for (size_t I = 0; I < Settings.size(); ++I) {
    const auto& P = Settings[I];
    TBitmap32 Fast(97, 61);
    Randomise(Fast, Rng, I % 2 == 1);
    TCopy Slow(Fast);
    FilterKernels::HSLCorrect(Fast, P[0], P[1], P[2]);
    reference::HSLCorrect(Slow, P[0], P[1], P[2]);
    ASSERT_EQ(LargestDifference(Fast, Slow), 0) << "hue " << P[0] << ", saturation " << P[1] << ", lightness " << P[2];
  }
}

TEST(FilterFastPathTest, HSLCorrectMatchesOnEveryColour) {
  // All 2^24 colours once (alpha varying too), above the threading threshold, at a few
  // settings that reach every sector, the saturation clamps and both lightness branches.
  TBitmap32 Cube(4096, 4096);
  for (uint32_t I = 0; I < (1u << 24); ++I) Cube.Bits()[I] = (I * 2654435761u & 0xFF000000u) | I;
  const int32_t Settings[][3] = {{15, 10, 5}, {-180, 255, -255}};
  for (const auto& P : Settings) {
    TCopy Fast(Cube), Slow(Cube);
    FilterKernels::HSLCorrect(Fast, P[0], P[1], P[2]);
    reference::HSLCorrect(Slow, P[0], P[1], P[2]);
    ASSERT_EQ(LargestDifference(Fast, Slow), 0) << "hue " << P[0] << ", saturation " << P[1] << ", lightness " << P[2];
  }
}

TEST(FilterFastPathTest, SharpenMatchesThePerPixelVersion) {
  std::mt19937 Rng(7);
  struct TCase {
    int32_t W, H, Intensity, Neighbourhood;
  };
  std::vector<TCase> Cases = {
      {1, 1, 20, 10},     {1, 9, 20, 10},   {9, 1, 35, 4},      {2, 2, 20, 2},   {5, 3, 20, 0},
      {5, 3, 20, 1},      {5, 3, -7, -6},   {8, 8, 3, 100000},  {40, 30, 13, 21},
      {100, 100, 20, 62},   // inner counts of 62·62, the largest for the 32-bit reciprocal
      {200, 150, 20, 100},  // inner counts of 100·100: the wide reciprocal
      {300, 290, 20, 256},  // inner counts of 256·256 and more: plain divisions
      // Above the threading threshold, the halves reading each other's rows: a little, a
      // lot, all of them, none, and a single row split into an empty half and a full one.
      {700, 400, 20, 10}, {600, 450, 17, 300}, {600, 450, 20, 2000}, {1100, 240, 25, 1}, {262200, 1, 20, 6},
  };
  for (int I = 0; I < 60; ++I)
    Cases.push_back({int32_t(1 + Rng() % 70), int32_t(1 + Rng() % 70), int32_t(Rng() % 251) - 50,
                     int32_t(Rng() % 40) - 2});
  for (const TCase& C : Cases) {
    TBitmap32 Fast(C.W, C.H);
    Randomise(Fast, Rng, C.W % 2 == 0);
    TCopy Slow(Fast);
    FilterKernels::Sharpen(Fast, C.Intensity, C.Neighbourhood);
    reference::Sharpen(Slow, C.Intensity, C.Neighbourhood);
    ASSERT_EQ(LargestDifference(Fast, Slow), 0)
        << C.W << " x " << C.H << ", intensity " << C.Intensity << ", neighbourhood " << C.Neighbourhood;
  }
  // White: every window sum is 255 times its count, the largest numerator each division sees;
  // a negative intensity makes a mean one too small visible (white would stay white).
  for (const int32_t Neighbourhood : {2, 62, 64, 100, 256}) {
    TBitmap32 Fast(300, 290);
    std::fill_n(Fast.Bits(), 300 * 290, 0xFFFFFFFFu);
    TCopy Slow(Fast);
    FilterKernels::Sharpen(Fast, -35, Neighbourhood);
    reference::Sharpen(Slow, -35, Neighbourhood);
    ASSERT_EQ(LargestDifference(Fast, Slow), 0) << "white, neighbourhood " << Neighbourhood;
  }
}

}  // namespace
}  // namespace mozaro
