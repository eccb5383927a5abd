#include "filters/FilterKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

#include "raster/RasterThreads.h"
#include "raster/Rounding.h"

namespace mozaro::FilterKernels {

namespace {

constexpr int32_t Clamp255(int64_t V) { return V < 0 ? 0 : V > 255 ? 255 : int32_t(V); }

int32_t ClampAmount(int32_t Amount) { return std::clamp(Amount, 0, 255); }

/// Runs Fn(Pixels, Count) over the bitmap's rows, split over the cores when it is large.
template <typename F>
void ForEachRowSpan(TBitmap32& Bitmap, F&& Fn) {
  if (Bitmap.Empty()) return;
  const int32_t W = Bitmap.Width();
  detail::ParallelRows(Bitmap.Height(), int64_t(W) * Bitmap.Height(),
                       [&](int32_t Y0, int32_t Y1) { Fn(Bitmap.ScanLine(Y0), int64_t(Y1 - Y0) * W); });
}

/// Each colour channel through its table; alpha kept, or 255 when Opaque.
void ApplyTables(TBitmap32& Bitmap, const uint8_t* TR, const uint8_t* TG, const uint8_t* TB, bool Opaque) {
  const TColor32 AlphaOr = Opaque ? 0xFF000000u : 0u;
  ForEachRowSpan(Bitmap, [&](TColor32* P, int64_t N) {
    for (int64_t I = 0; I < N; ++I) {
      const TColor32 C = P[I];
      P[I] = ((C & 0xFF000000u) | AlphaOr) | (TColor32(TR[(C >> 16) & 0xFF]) << 16) |
             (TColor32(TG[(C >> 8) & 0xFF]) << 8) | TColor32(TB[C & 0xFF]);
    }
  });
}

void ApplyTable(TBitmap32& Bitmap, const std::array<uint8_t, 256>& T, bool Opaque = false) {
  ApplyTables(Bitmap, T.data(), T.data(), T.data(), Opaque);
}

/// round(N / 100) with halves to even, for N = 30·R + 59·G + 11·B.
struct TLumaTable {
  std::array<uint8_t, 25501> Y{};
  TLumaTable() {
    for (int32_t N = 0; N <= 25500; ++N) {
      int32_t Q = N / 100;
      const int32_t Rem = N % 100;
      if (Rem > 50 || (Rem == 50 && (Q & 1))) ++Q;
      Y[size_t(N)] = uint8_t(Q);
    }
  }
};
const TLumaTable& LumaTable() {
  static const TLumaTable Table;
  return Table;
}

inline uint32_t LumaOf(const TLumaTable& T, TColor32 C) {
  return T.Y[30 * ((C >> 16) & 0xFF) + 59 * ((C >> 8) & 0xFF) + 11 * (C & 0xFF)];
}

}  // namespace

uint8_t Luma(uint32_t R, uint32_t G, uint32_t B) { return LumaTable().Y[30 * R + 59 * G + 11 * B]; }

// ---------------------------------------------------------------- simple tables

void Negative(TBitmap32& Bitmap) {
  ForEachRowSpan(Bitmap, [](TColor32* P, int64_t N) {
    for (int64_t I = 0; I < N; ++I) P[I] ^= 0x00FFFFFFu;
  });
}

void GrayScale(TBitmap32& Bitmap) {
  const TLumaTable& T = LumaTable();
  ForEachRowSpan(Bitmap, [&](TColor32* P, int64_t N) {
    for (int64_t I = 0; I < N; ++I) {
      const TColor32 Y = LumaOf(T, P[I]);
      P[I] = (P[I] & 0xFF000000u) | (Y * 0x010101u);
    }
  });
}

void Lightness(TBitmap32& Bitmap, int32_t Amount) {
  const int32_t A = ClampAmount(Amount);
  std::array<uint8_t, 256> T{};
  for (int32_t V = 0; V < 256; ++V) T[size_t(V)] = uint8_t(V + A * (255 - V) / 255);
  ApplyTable(Bitmap, T);
}

void Darkness(TBitmap32& Bitmap, int32_t Amount) {
  const int32_t A = ClampAmount(Amount);
  std::array<uint8_t, 256> T{};
  for (int32_t V = 0; V < 256; ++V) T[size_t(V)] = uint8_t(V - A * V / 255);
  ApplyTable(Bitmap, T);
}

void Saturation(TBitmap32& Bitmap, int32_t Amount) {
  const int32_t A = ClampAmount(Amount);
  // a·(v − m) div 255 by the difference v − m (−255 … 255); truncates toward zero.
  std::array<int16_t, 511> D{};
  for (int32_t Diff = -255; Diff <= 255; ++Diff) D[size_t(Diff + 255)] = int16_t(A * Diff / 255);
  ForEachRowSpan(Bitmap, [&](TColor32* P, int64_t N) {
    for (int64_t I = 0; I < N; ++I) {
      const TColor32 C = P[I];
      const int32_t R = (C >> 16) & 0xFF, G = (C >> 8) & 0xFF, B = C & 0xFF;
      const int32_t M = (R + G + B) / 3;
      const int32_t R2 = M + D[size_t(R - M + 255)], G2 = M + D[size_t(G - M + 255)], B2 = M + D[size_t(B - M + 255)];
      P[I] = (C & 0xFF000000u) | (TColor32(R2) << 16) | (TColor32(G2) << 8) | TColor32(B2);
    }
  });
}

void Contrast(TBitmap32& Bitmap, int32_t Amount) {
  const int32_t A = ClampAmount(Amount);
  std::array<uint8_t, 256> T{};
  for (int32_t V = 0; V < 256; ++V) {
    const int32_t D = V >= 128 ? V - 127 : 127 - V;
    const int32_t E = A * D / 255;
    T[size_t(V)] = uint8_t(V >= 128 ? Clamp255(V + E) : Clamp255(V - E));
  }
  ApplyTable(Bitmap, T);
}

// ---------------------------------------------------------------- auto contrast

void AutoContrast(TBitmap32& Bitmap) {
  if (Bitmap.Empty()) return;
  struct TRange {
    std::array<int32_t, 3> Lo{255, 255, 255};
    std::array<int32_t, 3> Hi{0, 0, 0};
  };
  TRange Parts[2];
  const int32_t W = Bitmap.Width(), H = Bitmap.Height();
  detail::ParallelRows(H, int64_t(W) * H, [&](int32_t Y0, int32_t Y1) {
    TRange& R = Parts[Y0 == 0 ? 0 : 1];
    for (int32_t Y = Y0; Y < Y1; ++Y) {
      const TColor32* P = Bitmap.ScanLine(Y);
      for (int32_t X = 0; X < W; ++X)
        for (int32_t Ch = 0; Ch < 3; ++Ch) {
          const int32_t V = (P[X] >> (16 - 8 * Ch)) & 0xFF;
          R.Lo[size_t(Ch)] = std::min(R.Lo[size_t(Ch)], V);
          R.Hi[size_t(Ch)] = std::max(R.Hi[size_t(Ch)], V);
        }
    }
  });
  std::array<int32_t, 3> Lo{}, Hi{};
  bool Full = true;
  for (size_t Ch = 0; Ch < 3; ++Ch) {
    Lo[Ch] = std::min(Parts[0].Lo[Ch], Parts[1].Lo[Ch]);
    Hi[Ch] = std::max(Parts[0].Hi[Ch], Parts[1].Hi[Ch]);
    Full = Full && Lo[Ch] == 0 && Hi[Ch] == 255;
  }
  if (Full) return;
  std::array<std::array<uint8_t, 256>, 3> T{};
  for (size_t Ch = 0; Ch < 3; ++Ch) {
    for (int32_t I = 0; I < 256; ++I) T[Ch][size_t(I)] = uint8_t(I);
    if (Lo[Ch] >= Hi[Ch]) continue;  // a constant channel keeps its value
    const int32_t Step = (1 << 24) / (Hi[Ch] - Lo[Ch]);
    for (int32_t I = Lo[Ch]; I <= Hi[Ch]; ++I) T[Ch][size_t(I)] = uint8_t(std::min(255, ((I - Lo[Ch]) * Step) >> 16));
  }
  ApplyTables(Bitmap, T[0].data(), T[1].data(), T[2].data(), true);
}

// ---------------------------------------------------------------- gamma

void Gamma(TBitmap32& Bitmap, float Gamma) {
  double X = Gamma;
  if (!(X >= 0.01)) X = 0.01;  // NaN too
  if (X > 7) X = 7;
  std::array<uint8_t, 256> T{};
  for (int32_t I = 1; I < 256; ++I) T[size_t(I)] = uint8_t(Clamp255(Round(std::pow(I / 255.0, 1.0 / X) * 255.0)));
  ApplyTable(Bitmap, T);
}

// ---------------------------------------------------------------- HSL correction

// Per pixel the correction depends on max, min and the channel order only through three
// small things: the hue offset n div d (a fixed table over the signed channel difference
// and d), the pair (max, min), which fixes w, the corrected S and so C2 and E (a per-call
// table), and the corrected hue, which fixes the sector and its interpolation weight (a
// per-call table over every hue the sum can reach). Every sector's result is a permutation
// of (C2 div 255, E div 255, ((C2 − E)·t + E·60) div 15300) with t = 0 … 60, so a pixel is
// a few table lookups, one multiplication, one exact reciprocal division and three shifts,
// with no jumps on its colour. The result is the same, pixel for pixel, as evaluating the
// formulas directly (the filter tests compare the two over every colour).
namespace {

/// trunc(diff·60 / d) for diff = −d … d, at [d·512 + diff + 256]; d = 0 gives 0.
struct THueOffsets {
  std::array<int8_t, 256 * 512> Q{};
  THueOffsets() {
    for (int32_t D = 1; D < 256; ++D)
      for (int32_t Diff = -D; Diff <= D; ++Diff) Q[size_t(D * 512 + Diff + 256)] = int8_t(Diff * 60 / D);
  }
};
const THueOffsets& HueOffsets() {
  static const THueOffsets Table;
  return Table;
}

/// What a (max, min) pair gives: the mid channel's numerator (C2 − E)·t + E·60 as A·t + B,
/// and the other two channels already through the lightness table. A grey result (S = 0)
/// is A = 0, B = w·15300 and both channels L[w].
struct THslPair {
  int32_t A, B;
  uint8_t C2, E;
};

/// The sector of a corrected hue as the weight t and the shifts of the three channels.
struct THslSector {
  uint8_t T, ShiftC2, ShiftE, ShiftMid;
};

/// Exact n div 15300 for 0 ≤ n < 2^40 / 15300 through n·M shr 40 (the numerators stay
/// below 60·65280).
constexpr uint64_t Div15300M = (uint64_t(1) << 40) / 15300 + 1;

}  // namespace

void HSLCorrect(TBitmap32& Bitmap, int32_t Hue, int32_t Saturation, int32_t Lightness) {
  if (Bitmap.Empty()) return;
  const int32_t DH = std::clamp(Hue, -180, 180);
  int32_t DS = std::clamp(Saturation, -255, 255);
  const int32_t DL = std::clamp(Lightness, -255, 255);
  if (DS > 0) DS = Round(std::pow(DS / 25.5, 1.7) * 14.5);
  // The lightness table, twice as long so that a clamped index needs no test.
  std::array<uint8_t, 512> L{};
  for (int32_t I = 0; I < 512; ++I) {
    const int32_t V = std::min(I, 255);
    L[size_t(I)] = uint8_t(DL < 0 ? Clamp255(V - ((V * -DL) >> 8)) : Clamp255(DL * (255 - V) / 256 + V));
  }
  constexpr int32_t K = 15300;
  // Pairs with max ≥ min only, row by row: the pair (max, min) at max·(max + 1) / 2 + min.
  std::vector<THslPair> Pairs(256 * 257 / 2);
  for (int32_t Mx = 0; Mx < 256; ++Mx)
    for (int32_t Mn = 0; Mn <= Mx; ++Mn) {
      const int32_t S0 = Mx + Mn, D = Mx - Mn, W = Clamp255(S0 / 2);
      int32_t S = 0;
      if (D != 0) {
        S = 255 * D / (S0 > 255 ? 512 - S0 : S0);
        S = Clamp255(S + S * DS / 255);
      }
      THslPair& P = Pairs[size_t(Mx * (Mx + 1) / 2 + Mn)];
      if (S == 0) {
        P = {0, W * K, L[size_t(W)], L[size_t(W)]};
        continue;
      }
      const int32_t C2 = W > 127 ? S * 255 - W * (S - 255) : (S + 255) * W;
      const int32_t E = 511 * W - C2;
      P = {C2 - E, E * 60, L[size_t(Clamp255(C2 / 255))], L[size_t(Clamp255(E / 255))]};
    }
  // Raw hue n div d + base + dh over −240 … 480, stored from index 0.
  std::array<THslSector, 721> Sectors{};
  for (int32_t Raw = -240; Raw <= 480; ++Raw) {
    int32_t H = Raw;
    if (H > 359) H -= 360;
    if (H < 0) H += 360;
    THslSector& S = Sectors[size_t(Raw + 240)];
    switch (H / 60) {
      case 0: S = {uint8_t(H), 16, 0, 8}; break;
      case 1: S = {uint8_t(120 - H), 8, 0, 16}; break;
      case 2: S = {uint8_t(H - 120), 8, 16, 0}; break;
      case 3: S = {uint8_t(240 - H), 0, 16, 8}; break;
      case 4: S = {uint8_t(H - 240), 0, 8, 16}; break;
      default: S = {uint8_t(360 - H), 16, 8, 0}; break;
    }
  }
  const THslPair* PairAt = Pairs.data();
  const int8_t* QAt = HueOffsets().Q.data();
  const THslSector* SectorAt = Sectors.data() + 240 + DH;
  const uint8_t* LAt = L.data();
  ForEachRowSpan(Bitmap, [&](TColor32* P, int64_t N) {
    // Two passes over each run of pixels: the first, plain arithmetic that the compiler turns
    // into vector code, finds per pixel where its (max, min) pair and its hue offset are; the
    // second looks them up and puts the pixel together.
    constexpr int64_t Run = 256;
    std::array<uint32_t, Run> PairKey, HueKey;
    for (int64_t Start = 0; Start < N; Start += Run) {
      TColor32* Px = P + Start;
      const int32_t Count = int32_t(std::min(Run, N - Start));
      for (int32_t I = 0; I < Count; ++I) {
        const TColor32 C = Px[I];
        const int32_t R = int32_t((C >> 16) & 0xFF), G = int32_t((C >> 8) & 0xFF), B = int32_t(C & 0xFF);
        // Max and min of the three; base and numerator of the largest channel (blue when it
        // is above both, else red when green is below red, else green), chosen by masks: the
        // order of the channels is noise in a photograph, and jumps on it would mispredict.
        const int32_t MaxRG = std::max(R, G);
        const int32_t Mx = std::max(MaxRG, B), Mn = std::min(std::min(R, G), B);
        const int32_t GBelowR = -int32_t(G < R), BAbove = -int32_t(B > MaxRG);
        const int32_t Diff = (BAbove & (R - G)) | (~BAbove & ((GBelowR & (G - B)) | (~GBelowR & (B - R))));
        const int32_t Base = (BAbove & 240) | (~BAbove & ~GBelowR & 120);
        // Pairs with max ≥ min only, row by row; the hue offset at (d, diff) and the base.
        PairKey[size_t(I)] = uint32_t(((Mx * (Mx + 1)) >> 1) + Mn);
        HueKey[size_t(I)] = uint32_t((((Mx - Mn) << 9) + Diff + 256) | (Base << 17));
      }
      for (int32_t I = 0; I < Count; ++I) {
        const TColor32 C = Px[I];
        const uint32_t Key = HueKey[size_t(I)];
        const THslPair& Pair = PairAt[PairKey[size_t(I)]];
        const THslSector& Sector = SectorAt[QAt[Key & 0x1FFFF] + int32_t(Key >> 17)];
        const uint32_t Mid = uint32_t((uint64_t(uint32_t(Pair.A * int32_t(Sector.T) + Pair.B)) * Div15300M) >> 40);
        Px[I] = (C & 0xFF000000u) | (TColor32(Pair.C2) << Sector.ShiftC2) | (TColor32(Pair.E) << Sector.ShiftE) |
                (TColor32(LAt[Mid]) << Sector.ShiftMid);
      }
    }
  });
}

// ---------------------------------------------------------------- brightness, contrast, saturation

void BCSCorrect(TBitmap32& Bitmap, int32_t Brightness, int32_t Contrast, int32_t Saturation) {
  // Below −100 the lengths would turn negative; above 99 the contrast curve would turn over.
  const double B = std::max(Brightness, -100), S = std::max(Saturation, -100);
  const int32_t C = std::clamp(Contrast, -100, 99);
  const int64_t LenA = int64_t(std::trunc((B / 100 + 1) * 256));
  const int64_t LenB = int64_t(std::trunc((S / 100 + 1) * 256));
  const double F = C >= 1 ? 1 / std::cos(C * std::numbers::pi / 200) : std::cos(C * 0.015708);
  std::array<uint8_t, 256> T2{}, T1{};
  for (int32_t I = 0; I < 256; ++I) T2[size_t(I)] = uint8_t(Clamp255(Round((I - 170) * F + 170)));
  for (int32_t I = 0; I < 256; ++I) {
    const int64_t K = (LenA * (I - 1) + 256) / 256;
    T1[size_t(I)] = T2[size_t(std::clamp<int64_t>(K, 0, 255))];
  }
  // G[k] = (k·lenB) shr 8 for k = 1 … 256, stored at k − 1; the mean term by channel sum.
  std::array<int64_t, 256> G{};
  for (int64_t K = 1; K <= 256; ++K) G[size_t(K - 1)] = (K * LenB) >> 8;
  std::array<int64_t, 766> MeanTerm{};
  for (int32_t Sum = 0; Sum <= 765; ++Sum) MeanTerm[size_t(Sum)] = Sum / 3 - G[size_t(Sum / 3)];
  ForEachRowSpan(Bitmap, [&](TColor32* P, int64_t N) {
    for (int64_t I = 0; I < N; ++I) {
      const TColor32 Px = P[I];
      const int32_t R = (Px >> 16) & 0xFF, Gr = (Px >> 8) & 0xFF, Bl = Px & 0xFF;
      const int64_t M = MeanTerm[size_t(R + Gr + Bl)];
      P[I] = 0xFF000000u | (TColor32(T1[size_t(Clamp255(G[size_t(R)] + M))]) << 16) |
             (TColor32(T1[size_t(Clamp255(G[size_t(Gr)] + M))]) << 8) |
             TColor32(T1[size_t(Clamp255(G[size_t(Bl)] + M))]);
    }
  });
}

// ---------------------------------------------------------------- colorize

void Colorize(TBitmap32& Bitmap, int32_t Hue, int32_t Saturation, double Luminosity) {
  // The result depends only on L = (21·R + 71·G + 8·B) shr 8 (0 … 99): one colour per L.
  int32_t H = Hue % 360;
  if (H < 0) H += 360;
  const int32_t Sat = std::clamp(Saturation, 0, 99);
  const double Lum = std::isfinite(Luminosity) ? std::clamp(Luminosity, -1e6, 1e6) : 0.0;
  std::array<TColor32, 100> T{};
  for (int32_t L = 0; L < 100; ++L) {
    const int32_t V = std::clamp(Trunc(Lum * L), 0, 99);
    int32_t R, G, B;
    if (Sat == 0) {
      R = G = B = V;
    } else {
      constexpr int32_t D = 5940;
      const int32_t E = V - Sat * V * (60 - H % 60) / D;
      const int32_t F = V - Sat * V * (H % 60) / D;
      const int32_t Gv = V - Sat * V / 99;
      switch (H / 60) {
        case 0:
          R = V, G = E, B = Gv;
          break;
        case 1:
          R = F, G = V, B = Gv;
          break;
        case 2:
          R = Gv, G = V, B = E;
          break;
        case 3:
          R = Gv, G = F, B = V;
          break;
        case 4:
          R = E, G = Gv, B = V;
          break;
        default:
          R = V, G = Gv, B = F;
          break;
      }
    }
    auto To255 = [](int32_t Ch) { return TColor32(Clamp255(Round(Ch / 99.0 * 255.0))); };
    T[size_t(L)] = 0xFF000000u | (To255(R) << 16) | (To255(G) << 8) | To255(B);
  }
  ForEachRowSpan(Bitmap, [&](TColor32* P, int64_t N) {
    for (int64_t I = 0; I < N; ++I) {
      const TColor32 C = P[I];
      P[I] = T[(21 * ((C >> 16) & 0xFF) + 71 * ((C >> 8) & 0xFF) + 8 * (C & 0xFF)) >> 8];
    }
  });
}

// ---------------------------------------------------------------- monochrome

void Monochrome(TBitmap32& Bitmap, uint8_t Level, TColor32 AColor, TColor32 BColor) {
  const TLumaTable& T = LumaTable();
  ForEachRowSpan(Bitmap, [&](TColor32* P, int64_t N) {
    for (int64_t I = 0; I < N; ++I) {
      const TColor32 C = P[I];
      const uint32_t A = C >> 24;
      if (A == 0) continue;
      const TColor32 Target = LumaOf(T, C) > Level ? AColor : BColor;
      if (A == 255) {
        P[I] = 0xFF000000u | (Target & 0x00FFFFFFu);
        continue;
      }
      // round(t·target + (1 − t)·own) with t = a / 255: never a half, so Div255 is exact.
      TColor32 Out = C & 0xFF000000u;
      for (int Shift = 0; Shift < 24; Shift += 8)
        Out |= Div255(A * ((Target >> Shift) & 0xFF) + (255 - A) * ((C >> Shift) & 0xFF)) << Shift;
      P[I] = Out;
    }
  });
}

// ---------------------------------------------------------------- sharpen

// Each row keeps, per channel, the column sums over the rows of its window. Taking the own
// row out of them and summing them from the left gives, for any column range, the window
// without the own row; taking the own column out as well leaves the sum to divide. Inner
// columns share one count, divided through an exact reciprocal; the result of a (value,
// mean) pair comes from a per-call table holding the very floating-point expression.
// The picture is sharpened in place: each half keeps the source rows of its window in a
// small ring, and the rows next to the split, which both halves read, are copied first.
namespace {

/// n div d for the sums of one window size: a multiplication by a reciprocal where it is
/// exact (n ≤ 255·d and 255·d² < 2^40), else a plain division. d = 0 gives 0.
class TWindowDivider {
 public:
  explicit TWindowDivider(uint64_t D)
      : FD(D),
        FPlain(D >= 65536),
        FM(D == 0 || D >= 65536 ? 0 : (uint64_t(1) << 40) / D + 1),
        FM32(D < 2 || D >= 4096 ? 0 : uint32_t((uint64_t(1) << 32) / D + 1)) {}
  bool Plain() const { return FPlain; }
  uint32_t ByReciprocal(uint64_t N) const { return uint32_t((N * FM) >> 40); }
  uint32_t ByDivision(uint64_t N) const { return FD == 0 ? 0 : uint32_t(N / FD); }
  /// With 2 ≤ d < 4096 (255·d² < 2^32) the reciprocal fits 32 bits, which vector code can use.
  bool Short() const { return FM32 != 0; }
  uint32_t ByShortReciprocal(uint32_t N) const { return uint32_t((uint64_t(N) * FM32) >> 32); }

 private:
  uint64_t FD;
  bool FPlain;
  uint64_t FM;
  uint32_t FM32;
};

/// What one half of the picture needs: the copied rows HaloTop … HaloTop + HaloRows − 1 and
/// the (value, mean) → result table.
struct TSharpenJob {
  TBitmap32& Bitmap;
  int32_t R;
  const uint8_t* Result;
  const TColor32* Halo;
  int32_t HaloTop, HaloRows;
};

/// Rows Y0 … Y1 − 1, in place. TSum holds any window's channel sum; the running column
/// prefixes may wrap, their differences are exact.
template <typename TSum>
void SharpenRows(const TSharpenJob& Job, int32_t Y0, int32_t Y1) {
  TBitmap32& Bitmap = Job.Bitmap;
  const int32_t W = Bitmap.Width(), H = Bitmap.Height(), R = Job.R;
  const size_t Wz = size_t(std::max(W, 0));
  const int32_t First = std::max(0, Y0 - R), Last = int32_t(std::min<int64_t>(H, int64_t(Y1) + R));  // rows read
  // The source rows of the window (and the one leaving it), at row mod RingRows.
  const int32_t RingRows = int32_t(std::min<int64_t>(2 * int64_t(R) + 2, Last - First));
  std::vector<TColor32> Ring(size_t(RingRows) * Wz);
  auto RingRow = [&](int32_t Y) { return Ring.data() + size_t(Y % RingRows) * Wz; };
  // Per channel (red, green, blue): the column sums, the same without the own row, and the
  // prefixes of the latter (Prefix[x] covers columns 0 … x − 1).
  std::vector<TSum> ColBuf(3 * Wz, 0), OtherBuf(3 * Wz), PrefixBuf(3 * (Wz + 1), 0);
  TSum* const Col[3] = {ColBuf.data(), ColBuf.data() + Wz, ColBuf.data() + 2 * Wz};
  TSum* const Other[3] = {OtherBuf.data(), OtherBuf.data() + Wz, OtherBuf.data() + 2 * Wz};
  TSum* const Prefix[3] = {PrefixBuf.data(), PrefixBuf.data() + Wz + 1, PrefixBuf.data() + 2 * (Wz + 1)};
  std::vector<TSum> MeanBuf(3 * Wz);
  TSum* const Means[3] = {MeanBuf.data(), MeanBuf.data() + Wz, MeanBuf.data() + 2 * Wz};
  // Rows of the other half are read from the halo; rows of this half are still unwritten
  // when they enter the window.
  auto AddRow = [&](int32_t Y) {
    const TColor32* Row = Y >= Job.HaloTop && Y < Job.HaloTop + Job.HaloRows
                              ? Job.Halo + size_t(Y - Job.HaloTop) * Wz
                              : Bitmap.ScanLine(Y);
    TColor32* Keep = RingRow(Y);
    TSum *CR = Col[0], *CG = Col[1], *CB = Col[2];
    for (size_t X = 0; X < Wz; ++X) {
      const TColor32 C = Row[X];
      Keep[X] = C;
      CR[X] += TSum((C >> 16) & 0xFF), CG[X] += TSum((C >> 8) & 0xFF), CB[X] += TSum(C & 0xFF);
    }
  };
  auto RemoveRow = [&](int32_t Y) {
    const TColor32* Row = RingRow(Y);
    TSum *CR = Col[0], *CG = Col[1], *CB = Col[2];
    for (size_t X = 0; X < Wz; ++X) {
      const TColor32 C = Row[X];
      CR[X] -= TSum((C >> 16) & 0xFF), CG[X] -= TSum((C >> 8) & 0xFF), CB[X] -= TSum(C & 0xFF);
    }
  };
  const int64_t Inner0 = std::min<int64_t>(R, W), Inner1 = std::max<int64_t>(Inner0, int64_t(W) - R);
  int32_t Top = First, Bottom = Top - 1;  // rows in the column sums: Top … Bottom
  for (int32_t Y = Y0; Y < Y1; ++Y) {
    const int32_t WantTop = std::max(0, Y - R), WantBottom = int32_t(std::min<int64_t>(H - 1, int64_t(Y) + R));
    while (Bottom < WantBottom) AddRow(++Bottom);
    for (; Top < WantTop; ++Top) RemoveRow(Top);
    const TColor32* Row = RingRow(Y);
    {
      TSum *OR = Other[0], *OG = Other[1], *OB = Other[2];
      const TSum *CR = Col[0], *CG = Col[1], *CB = Col[2];
      for (size_t X = 0; X < Wz; ++X) {
        const TColor32 C = Row[X];
        OR[X] = CR[X] - TSum((C >> 16) & 0xFF), OG[X] = CG[X] - TSum((C >> 8) & 0xFF), OB[X] = CB[X] - TSum(C & 0xFF);
      }
      // Three independent running sums side by side.
      TSum *PR = Prefix[0], *PG = Prefix[1], *PB = Prefix[2];
      TSum SR = 0, SG = 0, SB = 0;
      for (size_t X = 0; X < Wz; ++X) {
        SR += OR[X], SG += OG[X], SB += OB[X];
        PR[X + 1] = SR, PG[X + 1] = SG, PB[X + 1] = SB;
      }
    }
    const uint64_t Rows1 = uint64_t(Bottom - Top);  // rows − 1
    const uint8_t* Result = Job.Result;
    TColor32* Out = Bitmap.ScanLine(Y);
    // Columns X0 … X1 of one channel without the own row and column; their count is
    // (rows − 1)·(X1 − X0).
    auto Sum = [&](int Ch, int64_t X, int64_t X0, int64_t X1) {
      return TSum(Prefix[Ch][X1 + 1] - Prefix[Ch][X0] - Other[Ch][X]);
    };
    auto Edge = [&](int64_t X) {
      const int64_t X0 = std::max<int64_t>(0, X - R), X1 = std::min<int64_t>(W - 1, X + R);
      const TWindowDivider Div(Rows1 * uint64_t(X1 - X0));
      TColor32 Px = 0xFF000000u;
      for (int Ch = 0; Ch < 3; ++Ch) {
        const uint32_t V = (Row[X] >> (16 - 8 * Ch)) & 0xFF;
        Px |= TColor32(Result[V * 256 + Div.ByDivision(Sum(Ch, X, X0, X1))]) << (16 - 8 * Ch);
      }
      Out[X] = Px;
    };
    for (int64_t X = 0; X < Inner0; ++X) Edge(X);
    const TWindowDivider Div(Rows1 * uint64_t(2 * int64_t(R)));
    auto Inner = [&](auto DivideFn) {
      const TSum *PR = Prefix[0], *PG = Prefix[1], *PB = Prefix[2];
      const TSum *OR = Other[0], *OG = Other[1], *OB = Other[2];
      for (int64_t X = Inner0; X < Inner1; ++X) {
        const int64_t Hi = X + R + 1, Lo = X - R;
        const TColor32 C = Row[X];
        const uint32_t MR = DivideFn(TSum(PR[Hi] - PR[Lo] - OR[X]));
        const uint32_t MG = DivideFn(TSum(PG[Hi] - PG[Lo] - OG[X]));
        const uint32_t MB = DivideFn(TSum(PB[Hi] - PB[Lo] - OB[X]));
        Out[X] = 0xFF000000u | (TColor32(Result[((C >> 8) & 0xFF00) + MR]) << 16) |
                 (TColor32(Result[(C & 0xFF00) + MG]) << 8) | TColor32(Result[((C & 0xFF) << 8) + MB]);
      }
    };
    if constexpr (std::is_same_v<TSum, uint32_t>) {
      if (Div.Short()) {
        // The usual window: the means first, in a loop the compiler turns into vector code.
        for (int Ch = 0; Ch < 3; ++Ch) {
          const TSum *PC = Prefix[Ch], *OC = Other[Ch];
          TSum* MC = Means[Ch];
          for (int64_t X = Inner0; X < Inner1; ++X) MC[X] = Div.ByShortReciprocal(PC[X + R + 1] - PC[X - R] - OC[X]);
        }
        const TSum *MR = Means[0], *MG = Means[1], *MB = Means[2];
        for (int64_t X = Inner0; X < Inner1; ++X) {
          const TColor32 C = Row[X];
          Out[X] = 0xFF000000u | (TColor32(Result[((C >> 8) & 0xFF00) + MR[X]]) << 16) |
                   (TColor32(Result[(C & 0xFF00) + MG[X]]) << 8) | TColor32(Result[((C & 0xFF) << 8) + MB[X]]);
        }
        for (int64_t X = Inner1; X < W; ++X) Edge(X);
        continue;
      }
    }
    if (Div.Plain())
      Inner([&](TSum N) { return Div.ByDivision(N); });
    else
      Inner([&](TSum N) { return Div.ByReciprocal(N); });
    for (int64_t X = Inner1; X < W; ++X) Edge(X);
  }
}

}  // namespace

void Sharpen(TBitmap32& Bitmap, int32_t Intensity, int32_t Neighbourhood) {
  if (Bitmap.Empty()) return;
  const int32_t W = Bitmap.Width(), H = Bitmap.Height();
  const int32_t R = std::clamp(Neighbourhood / 2, 0, std::max(W, H));
  const double K = Intensity / 10.0;
  // clamp(trunc((v − mean)·k + v)) at [v·256 + mean].
  std::vector<uint8_t> Result(256 * 256);
  for (int32_t V = 0; V < 256; ++V)
    for (int32_t M = 0; M < 256; ++M) {
      const double Value = std::trunc((double(V) - double(M)) * K + double(V));
      Result[size_t(V * 256 + M)] = uint8_t(Value <= 0 ? 0 : Value >= 255 ? 255 : int32_t(Value));
    }
  // The halves are rows 0 … Split − 1 and Split … H − 1; each reads up to R rows of the other.
  const int32_t Split = H / 2;
  const int32_t HaloTop = std::max(0, Split - R), HaloEnd = int32_t(std::min<int64_t>(H, int64_t(Split) + R));
  const std::vector<TColor32> Halo(Bitmap.ScanLine(HaloTop), Bitmap.ScanLine(HaloTop) + size_t(HaloEnd - HaloTop) * size_t(W));
  const TSharpenJob Job{Bitmap, R, Result.data(), Halo.data(), HaloTop, HaloEnd - HaloTop};
  const int64_t Side = 2 * int64_t(R) + 1;
  const bool Narrow = std::min<int64_t>(Side, H) * std::min<int64_t>(Side, W) * 255 < (int64_t(1) << 32);
  const int32_t Bounds[3] = {0, Split, H};
  detail::ParallelRows(2, int64_t(W) * H, [&](int32_t Part0, int32_t Part1) {
    if (Narrow)
      SharpenRows<uint32_t>(Job, Bounds[Part0], Bounds[Part1]);
    else
      SharpenRows<uint64_t>(Job, Bounds[Part0], Bounds[Part1]);
  });
}

}  // namespace mozaro::FilterKernels
