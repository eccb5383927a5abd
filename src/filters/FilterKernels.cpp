#include "filters/FilterKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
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

/// Exact division of 0 … 65535 by 1 … 510 through a multiplication: with M = 2^32 div d + 1
/// the product overshoots n / d by less than n / 2^32 < 1 / d, so its integer part is exact.
struct TReciprocals {
  std::array<uint64_t, 511> M{};
  TReciprocals() {
    for (uint64_t D = 1; D < M.size(); ++D) M[D] = (uint64_t(1) << 32) / D + 1;
  }
  int32_t Div(int32_t N, int32_t D) const { return int32_t((uint64_t(N) * M[size_t(D)]) >> 32); }
};
const TReciprocals& Reciprocals() {
  static const TReciprocals Table;
  return Table;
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

void HSLCorrect(TBitmap32& Bitmap, int32_t Hue, int32_t Saturation, int32_t Lightness) {
  const int32_t DH = std::clamp(Hue, -180, 180);
  int32_t DS = std::clamp(Saturation, -255, 255);
  const int32_t DL = std::clamp(Lightness, -255, 255);
  if (DS > 0) DS = Round(std::pow(DS / 25.5, 1.7) * 14.5);
  std::array<uint8_t, 256> L{};
  for (int32_t I = 0; I < 256; ++I)
    L[size_t(I)] = uint8_t(DL < 0 ? Clamp255(I - ((I * -DL) >> 8)) : Clamp255(DL * (255 - I) / 256 + I));
  const TReciprocals& Recip = Reciprocals();
  ForEachRowSpan(Bitmap, [&](TColor32* P, int64_t N) {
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

void Sharpen(TBitmap32& Bitmap, int32_t Intensity, int32_t Neighbourhood) {
  if (Bitmap.Empty()) return;
  const int32_t W = Bitmap.Width(), H = Bitmap.Height();
  const int32_t R = std::clamp(Neighbourhood / 2, 0, std::max(W, H));
  const double K = Intensity / 10.0;
  const std::vector<TColor32> Src(Bitmap.Bits(), Bitmap.Bits() + size_t(W) * size_t(H));
  auto Channel = [](TColor32 C, int Ch) { return int64_t((C >> (16 - 8 * Ch)) & 0xFF); };
  detail::ParallelRows(H, int64_t(W) * H, [&](int32_t Y0, int32_t Y1) {
    // Column sums over the rows of the current window, three channels per column.
    std::vector<int64_t> Col(size_t(W) * 3, 0), ColPrefix(size_t(W + 1) * 3), RowPrefix(size_t(W + 1) * 3);
    int32_t Top = std::max(0, Y0 - R), Bottom = Top - 1;  // rows in the sums: Top … Bottom
    for (int32_t Y = Y0; Y < Y1; ++Y) {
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
  });
}

}  // namespace mozaro::FilterKernels
