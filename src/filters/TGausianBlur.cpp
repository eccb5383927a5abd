#include "filters/TGausianBlur.h"

#include <algorithm>

#include "raster/RasterThreads.h"

namespace mozaro {

namespace {

// Four channel sums side by side (B, G, R, A in memory order), wrapping like uint32_t.
typedef uint32_t TLanes __attribute__((vector_size(16)));

// Every true quotient is at most 255 and every non-integer one lies at least 1 / weight sum
// (> 1e-7) below the next integer; the product with the rounded inverse is off by far less
// than 1e-12. Adding this lifts exact quotients that came out a hair low, and nothing else.
constexpr double QuotientLift = 1e-9;

// The same with the sum offset by −2^31 into a signed integer, which converts to double in
// one vector instruction (there is no unsigned one before AVX-512): Offset = 2^31 · Inverse +
// lift. The sum of two products near 255 is off by ~1e-13 at most, far inside the margin.
inline int32_t QuotientBiased(uint32_t Sum, double Inverse, double Offset) {
  return int32_t(double(int32_t(Sum ^ 0x80000000u)) * Inverse + Offset);
}
constexpr double Bias = 2147483648.0;

inline TLanes Unpack(uint32_t C) { return TLanes{C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF, C >> 24}; }

// The column recursion over one row of lanes; the hot loop of the blur. Built for AVX2 too
// and chosen at load time (the results are the same integers either way).
#define MOZARO_MULTI_TARGET __attribute__((target_clones("avx2", "default")))

/// Dst[k] = S[k] div the weight sum whose inverse is Inverse[k].
MOZARO_MULTI_TARGET void DivideLanes(size_t Count, const uint32_t* __restrict S, const double* __restrict Inverse,
                                     uint8_t* __restrict Dst) {
  for (size_t K = 0; K < Count; ++K)
    Dst[K] = uint8_t(QuotientBiased(S[K], Inverse[K], Bias * Inverse[K] + QuotientLift));
}

MOZARO_MULTI_TARGET void ColumnStep(size_t Count, uint32_t* __restrict S1, uint32_t* __restrict S2,
                                    uint32_t* __restrict S3, const uint8_t* __restrict A, const uint8_t* __restrict B,
                                    const uint8_t* __restrict C, const uint8_t* __restrict D,
                                    const uint8_t* __restrict E, const uint8_t* __restrict F, uint32_t R4) {
  for (size_t K = 0; K < Count; ++K)
    S3[K] = 3 * (S1[K] - S2[K]) + S3[K] + uint32_t(A[K]) + uint32_t(B[K]) - uint32_t(C[K]) - uint32_t(D[K]) +
            R4 * (uint32_t(E[K]) - uint32_t(F[K]));
}

MOZARO_MULTI_TARGET void ColumnStepOut(size_t Count, const uint32_t* __restrict S1, const uint32_t* __restrict S2,
                                       uint32_t* __restrict S3, const uint8_t* __restrict A,
                                       const uint8_t* __restrict B, const uint8_t* __restrict C,
                                       const uint8_t* __restrict D, const uint8_t* __restrict E,
                                       const uint8_t* __restrict F, uint32_t R4, double Inverse,
                                       uint8_t* __restrict Dst) {
  const double Offset = Bias * Inverse + QuotientLift;
  for (size_t K = 0; K < Count; ++K) {
    const uint32_t S = 3 * (S1[K] - S2[K]) + S3[K] + uint32_t(A[K]) + uint32_t(B[K]) - uint32_t(C[K]) - uint32_t(D[K]) +
                       R4 * (uint32_t(E[K]) - uint32_t(F[K]));
    S3[K] = S;
    Dst[K] = uint8_t(QuotientBiased(S, Inverse, Offset));
  }
}

}  // namespace

void TGausianBlur::SetRadius(int32_t Radius) {
  FRadius = Radius < 1 ? 1 : Radius > 247 ? MaxRadius : Radius;
  const int32_t R = FRadius;
  FWeights.assign(size_t(2 * R + 1), 0);
  for (int32_t J = -R; J <= R; ++J) FWeights[size_t(J + R)] = uint32_t((R - std::abs(J)) * (R - std::abs(J)));
  FSideSums.assign(size_t(R + 1), 0);
  for (int32_t T = 1; T <= R; ++T) FSideSums[size_t(T)] = FSideSums[size_t(T - 1)] + uint32_t((R - T) * (R - T));
}

std::vector<double> TGausianBlur::InverseWeightSums(int32_t N) const {
  std::vector<double> Inv(static_cast<size_t>(N));
  const uint32_t Centre = uint32_t(FRadius * FRadius);
  for (int32_t I = 0; I < N; ++I) {
    const uint32_t Sum =
        Centre + FSideSums[size_t(std::min(FRadius, I))] + FSideSums[size_t(std::min(FRadius, N - 1 - I))];
    Inv[size_t(I)] = 1.0 / double(Sum);
  }
  return Inv;
}

// With S(i) = Σ w(i − k)·x(k) over the line (zero outside), the third difference of the
// weights is +1 at j = −r + 1 and −r + 2, −4r at 1, +4r at 2, −1 at r + 1 and r + 2, so
//   S(i) = 3·(S(i−1) − S(i−2)) + S(i−3) + x(i+r−1) + x(i+r−2) − x(i−r−1) − x(i−r−2)
//          + 4r·(x(i−2) − x(i−1)),
// and S(i) = 0 for i ≤ −r.

void TGausianBlur::RowPass(const TBitmap32& Bitmap, TRect Rect, uint32_t* Out) const {
  const int32_t R = FRadius, N = Rect.Width(), H = Rect.Height();
  const std::vector<double> Inv = InverseWeightSums(N);
  const uint32_t R4 = uint32_t(4 * R);
  const int32_t Offset = 2 * R + 1;  // X[k + Offset] = x(k), k = −2r − 1 … n + r − 2
  // One inverse per lane (a pixel's four channels share it), so the division vectorises.
  std::vector<double> InvLanes(size_t(N) * 4);
  for (size_t I = 0; I < InvLanes.size(); ++I) InvLanes[I] = Inv[I / 4];
  detail::ParallelRows(H, int64_t(N) * H, [&](int32_t Y0, int32_t Y1) {
    std::vector<TLanes> X(static_cast<size_t>(N + 3 * R)), Sums(static_cast<size_t>(N));
    for (int32_t Y = Y0; Y < Y1; ++Y) {
      const TColor32* Src = Bitmap.ScanLine(Rect.Top + Y) + Rect.Left;
      std::fill(X.begin(), X.end(), TLanes{});
      for (int32_t K = 0; K < N; ++K) X[size_t(K + Offset)] = Unpack(Src[K]);
      TLanes S1{}, S2{}, S3{};
      for (int32_t I = -R + 1; I < N; ++I) {
        const TLanes* P = X.data() + (I + Offset);
        const TLanes S = 3 * (S1 - S2) + S3 + P[R - 1] + P[R - 2] - P[-R - 1] - P[-R - 2] + R4 * (P[-2] - P[-1]);
        S3 = S2;
        S2 = S1;
        S1 = S;
        if (I >= 0) Sums[size_t(I)] = S;
      }
      DivideLanes(size_t(N) * 4, reinterpret_cast<const uint32_t*>(Sums.data()), InvLanes.data(),
                  reinterpret_cast<uint8_t*>(Out + size_t(Y) * size_t(N)));
    }
  });
}

void TGausianBlur::ColumnPass(const uint32_t* In, TBitmap32& Bitmap, TRect Rect) const {
  const int32_t R = FRadius, W = Rect.Width(), H = Rect.Height();
  const std::vector<double> Inv = InverseWeightSums(H);
  const uint32_t R4 = uint32_t(4 * R);
  const int32_t Lanes = 4 * W;  // one lane per byte of a row: channels never mix
  const std::vector<uint8_t> Zero(size_t(Lanes), 0);
  auto Row = [&](int32_t Y) -> const uint8_t* {
    return Y < 0 || Y >= H ? Zero.data() : reinterpret_cast<const uint8_t*>(In + size_t(Y) * size_t(W));
  };
  detail::ParallelRows(Lanes, int64_t(W) * H, [&](int32_t L0, int32_t L1) {
    const size_t Count = size_t(L1 - L0);
    std::vector<uint32_t> State(Count * 3, 0);
    uint32_t* S1 = State.data();
    uint32_t* S2 = S1 + Count;
    uint32_t* S3 = S2 + Count;
    for (int32_t I = -R + 1; I < H; ++I) {
      const uint8_t* A = Row(I + R - 1) + L0;
      const uint8_t* B = Row(I + R - 2) + L0;
      const uint8_t* C = Row(I - R - 1) + L0;
      const uint8_t* D = Row(I - R - 2) + L0;
      const uint8_t* E = Row(I - 2) + L0;
      const uint8_t* F = Row(I - 1) + L0;
      // The new sums replace the oldest ones (S3), which are read first.
      if (I < 0) {
        ColumnStep(Count, S1, S2, S3, A, B, C, D, E, F, R4);
      } else {
        uint8_t* Dst = reinterpret_cast<uint8_t*>(Bitmap.ScanLine(Rect.Top + I) + Rect.Left) + L0;
        ColumnStepOut(Count, S1, S2, S3, A, B, C, D, E, F, R4, Inv[size_t(I)], Dst);
      }
      uint32_t* Oldest = S3;
      S3 = S2;
      S2 = S1;
      S1 = Oldest;
    }
  });
}

void TGausianBlur::Execute(TBitmap32& Bitmap, int32_t X, int32_t Y, int32_t Width, int32_t Height) const {
  if (FRadius <= 1) return;  // weights 0, 1, 0
  // In 64 bits first: X + Width may not fit.
  auto Limit = [](int64_t V, int32_t Hi) { return int32_t(std::clamp<int64_t>(V, 0, Hi)); };
  const TRect Rect{Limit(X, Bitmap.Width()), Limit(Y, Bitmap.Height()),
                   Limit(int64_t(X) + std::max(Width, 0), Bitmap.Width()),
                   Limit(int64_t(Y) + std::max(Height, 0), Bitmap.Height())};
  if (Rect.Width() <= 0 || Rect.Height() <= 0) return;
  std::vector<uint32_t> Rows(size_t(Rect.Width()) * size_t(Rect.Height()));
  RowPass(Bitmap, Rect, Rows.data());
  ColumnPass(Rows.data(), Bitmap, Rect);
}

}  // namespace mozaro
