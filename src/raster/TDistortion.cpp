/*
 * Holds the reverse mappings of the distortions, which turn a destination point into the source
 * point to read. The radial ones recompute the centre and radius from the source rectangle on
 * every call and scale the point's offset from that centre. The disturbance hashes the point's
 * integer pixel together with the seed. ReverseTransformRow feeds every pixel centre of a row
 * through the virtual mapping.
 */
#include "raster/TDistortion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace mozaro {

void TTransformation::ReverseTransformRow(int32_t Y, int32_t X0, int32_t Count, float* SX, float* SY) const {
  for (int32_t K = 0; K < Count; ++K) {
    // Pixel centres are sampled. For Y 3, X0 10 and K 2 the point is (12.5, 3.5).
    const TFloatPoint P = ReverseTransform(TFloatPoint{float(X0 + K) + 0.5f, float(Y) + 0.5f});
    SX[K] = P.X;
    SY[K] = P.Y;
  }
}

namespace {

struct TPolar {
  double CX, CY, R;
};

TPolar Centre(TFloatRect Src) {
  // Normalising keeps the radius positive for a mirrored rectangle. A rectangle (0, 0, 200, 100)
  // gives the centre (100, 50) and R 50.
  const TFloatRect N = NormalizedRect(Src);
  return TPolar{(double(N.Left) + N.Right) / 2, (double(N.Top) + N.Bottom) / 2,
                std::min(double(N.Width()), double(N.Height())) / 2};
}

// Scales the offset of P from the centre by F.
TFloatPoint Radial(TFloatPoint P, const TPolar& C, double F) {
  return TFloatPoint{float(C.CX + (P.X - C.CX) * F), float(C.CY + (P.Y - C.CY) * F)};
}

uint64_t SplitMix(uint64_t X) {
  X += 0x9E3779B97F4A7C15ull;
  X = (X ^ (X >> 30)) * 0xBF58476D1CE4E5B9ull;
  X = (X ^ (X >> 27)) * 0x94D049BB133111EBull;
  return X ^ (X >> 31);
}

}  // namespace

TFloatPoint TTwirlTransformation::ReverseTransform(TFloatPoint P) const {
  const TPolar C = Centre(FSrcRect);
  const double DX = P.X - C.CX, DY = P.Y - C.CY;
  const double R = std::sqrt(DX * DX + DY * DY);
  // The angle grows with the distance, so the centre stays fixed. With Twirl 0.03 and r 100, the
  // point is turned by −3 radians.
  const double A = -double(FTwirl) * R;
  const double S = std::sin(A), Co = std::cos(A);
  return TFloatPoint{float(C.CX + DX * Co - DY * S), float(C.CY + DX * S + DY * Co)};
}

TFloatPoint TBloatTransformation::ReverseTransform(TFloatPoint P) const {
  const TPolar C = Centre(FSrcRect);
  // A rectangle with no area leaves every point in place.
  if (C.R <= 0) return P;
  const double DX = P.X - C.CX, DY = P.Y - C.CY;
  const double Rho = std::sqrt(DX * DX + DY * DY) / C.R;
  if (Rho >= 1) return P;
  const double Power = std::clamp(double(FBloatPower), -1.0, 0.95);
  // With Power 0.3, ρ 0.5 gives the factor 1 − 0.3·0.25 = 0.925. At ρ 1 the factor is 1.
  return Radial(P, C, 1 - Power * (1 - Rho) * (1 - Rho));
}

TDisturbanceTransformation::TDisturbanceTransformation() : FSeed(std::random_device{}()) {}

TFloatPoint TDisturbanceTransformation::ReverseTransform(TFloatPoint P) const {
  // Flooring gives every point in a pixel the same offset. Negative pixels wrap when cast to
  // unsigned.
  const uint64_t XI = uint64_t(int64_t(std::floor(P.X))), YI = uint64_t(int64_t(std::floor(P.Y)));
  const uint64_t H = SplitMix(FSeed ^ SplitMix(XI * 0x100000001B3ull ^ SplitMix(YI)));
  const double U = double(H >> 40) / double(1 << 24) - 0.5;  // [-0.5, 0.5)
  // This takes bits 16–39 of the hash, which do not overlap the bits used for U.
  const double V = double((H >> 16) & 0xFFFFFF) / double(1 << 24) - 0.5;
  return TFloatPoint{float(P.X + U * FDisturbance), float(P.Y + V * FDisturbance)};
}

TFloatPoint TFishEyeTransformation::ReverseTransform(TFloatPoint P) const {
  const TPolar C = Centre(FSrcRect);
  if (C.R <= 0) return P;
  const double DX = P.X - C.CX, DY = P.Y - C.CY;
  const double Rho = std::sqrt(DX * DX + DY * DY) / C.R;
  // ρ 0 is excluded because asin(ρ)/ρ would divide by zero. With ρ 0.5 the factor is
  // (2/π)(π/6)/0.5 = 2/3.
  if (Rho >= 1 || Rho == 0) return P;
  return Radial(P, C, (2 / std::numbers::pi) * std::asin(Rho) / Rho);
}

}  // namespace mozaro
