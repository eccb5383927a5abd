// 16.16 fixed-point numbers and points, the coordinates of polygons.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/Geometry.h"

namespace mozaro {

/// A number in 16.16 fixed point: the value times 65536.
using TFixed = int32_t;
inline constexpr TFixed FixedOne = 0x10000;

struct TFixedPoint {
  TFixed X = 0;
  TFixed Y = 0;
  constexpr bool operator==(const TFixedPoint&) const = default;
};

using TArrayOfFixedPoint = std::vector<TFixedPoint>;
using TArrayOfArrayOfFixedPoint = std::vector<TArrayOfFixedPoint>;
using TArrayOfFloatPoint = std::vector<TFloatPoint>;

/// V × 65536 rounded (halves to even), saturated to the 32-bit range; NaN gives 0.
inline TFixed Fixed(double V) {
  if (!(V == V)) return 0;
  const double S = std::nearbyint(V * FixedOne);
  if (S >= 2147483647.0) return INT32_MAX;
  if (S <= -2147483648.0) return INT32_MIN;
  return TFixed(S);
}
constexpr double FixedToDouble(TFixed V) { return double(V) / FixedOne; }

inline TFixedPoint FixedPoint(double X, double Y) { return TFixedPoint{Fixed(X), Fixed(Y)}; }
inline TFixedPoint FixedPoint(TFloatPoint P) { return TFixedPoint{Fixed(P.X), Fixed(P.Y)}; }
constexpr TFloatPoint FloatPoint(TFixedPoint P) {
  return TFloatPoint{float(FixedToDouble(P.X)), float(FixedToDouble(P.Y))};
}

}  // namespace mozaro
