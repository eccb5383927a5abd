/*
 * Each Filter evaluates one reconstruction kernel declared in the header. It folds X to |X|, so
 * every kernel is symmetric, returns the kernel's profile inside its support and 0 beyond. Width
 * gives the support's half-width in source pixels. The Mitchell and cubic kernels share the
 * BCCubic helper and differ only in their (B, C) pair.
 */
#include "raster/TKernel.h"

#include <cmath>
#include <numbers>

namespace mozaro {

namespace {
constexpr float Pi = std::numbers::pi_v<float>;
float Sinc(float X) {
  // sin(πX)/πX is 0/0 at the origin, so the limit value 1 is returned directly.
  if (X == 0) return 1;
  const float P = Pi * X;
  return std::sin(P) / P;
}
}  // namespace

float TBoxKernel::Width() const { return 0.5f; }
float TBoxKernel::Filter(float X) const {
  X = std::fabs(X);
  // Only the exact boundary gets 0.5, so two neighbours sampled at ±0.5 share the weight.
  return X < 0.5f ? 1.0f : (X == 0.5f ? 0.5f : 0.0f);
}

float TLinearKernel::Width() const { return 1; }
float TLinearKernel::Filter(float X) const {
  X = std::fabs(X);
  return X < 1 ? 1 - X : 0;
}

float TCosineKernel::Width() const { return 1; }
float TCosineKernel::Filter(float X) const {
  X = std::fabs(X);
  return X < 1 ? (std::cos(Pi * X) + 1) * 0.5f : 0;
}

float TSplineKernel::Width() const { return 2; }
float TSplineKernel::Filter(float X) const {
  X = std::fabs(X);
  // At X = 1 both pieces give 1/6, so the two pieces meet without a step; at X = 0 the peak is
  // 2/3.
  if (X < 1) return (0.5f * X - 1) * X * X + 2.0f / 3.0f;
  if (X < 2) {
    const float T = 2 - X;
    return T * T * T / 6.0f;
  }
  return 0;
}

namespace {
// Mitchell–Netravali family; (B, C) = (1/3, 1/3) is Mitchell, (0, −a) is Keys.
float BCCubic(float X, float B, float C) {
  X = std::fabs(X);
  const float X2 = X * X, X3 = X2 * X;
  if (X < 1) return ((12 - 9 * B - 6 * C) * X3 + (-18 + 12 * B + 6 * C) * X2 + (6 - 2 * B)) / 6;
  if (X < 2) return ((-B - 6 * C) * X3 + (6 * B + 30 * C) * X2 + (-12 * B - 48 * C) * X + (8 * B + 24 * C)) / 6;
  return 0;
}
}  // namespace

float TMitchellKernel::Width() const { return 2; }
float TMitchellKernel::Filter(float X) const { return BCCubic(X, 1.0f / 3, 1.0f / 3); }

float TCubicKernel::Width() const { return 2; }
// With B = 0 the value at X = 0 is (6 − 0)/6 = 1, so the kernel passes through the samples;
// Mitchell's B = 1/3 gives 16/18 there.
float TCubicKernel::Filter(float X) const { return BCCubic(X, 0, 0.5f); }

float THermiteKernel::Width() const { return 1; }
float THermiteKernel::Filter(float X) const {
  X = std::fabs(X);
  return X < 1 ? (2 * X - 3) * X * X + 1 : 0;
}

float TLanczosKernel::Width() const { return 3; }
float TLanczosKernel::Filter(float X) const {
  X = std::fabs(X);
  return X < 3 ? Sinc(X) * Sinc(X / 3) : 0;
}

float TGaussianKernel::Width() const { return 2; }
float TGaussianKernel::Filter(float X) const {
  constexpr float Sigma = 0.5f;
  // At X = 1 this gives exp(−2) ≈ 0.135; at the cut, X = 2, it would be exp(−8) ≈ 0.0003.
  return std::fabs(X) < 2 ? std::exp(-X * X / (2 * Sigma * Sigma)) : 0;
}

}  // namespace mozaro
