// Points and rectangles, integer and single-precision.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/Rounding.h"

namespace mozaro {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  constexpr bool operator==(const TPoint&) const = default;
};

struct TFloatPoint {
  float X = 0;
  float Y = 0;
  constexpr bool operator==(const TFloatPoint&) const = default;
};

/// Integer rectangle; Right and Bottom are exclusive.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(TPoint P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
  constexpr bool operator==(const TRect&) const = default;
};

/// Float rectangle; Left > Right or Top > Bottom is allowed and means mirrored.
struct TFloatRect {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  constexpr float Width() const { return Right - Left; }
  constexpr float Height() const { return Bottom - Top; }
  constexpr bool operator==(const TFloatRect&) const = default;
};

constexpr TRect MakeRect(int32_t L, int32_t T, int32_t R, int32_t B) { return TRect{L, T, R, B}; }
constexpr TFloatRect FloatRect(TRect R) {
  return TFloatRect{float(R.Left), float(R.Top), float(R.Right), float(R.Bottom)};
}
/// Each edge rounded to the nearest integer (halves to even).
inline TRect RoundRect(TFloatRect R) { return TRect{Round(R.Left), Round(R.Top), Round(R.Right), Round(R.Bottom)}; }

/// Same rectangle with Left <= Right and Top <= Bottom.
constexpr TFloatRect NormalizedRect(TFloatRect R) {
  return TFloatRect{std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
                    std::max(R.Top, R.Bottom)};
}
constexpr TRect NormalizedRect(TRect R) {
  return TRect{std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
               std::max(R.Top, R.Bottom)};
}

/// Intersection; an empty result when they do not overlap.
constexpr TRect IntersectRect(TRect A, TRect B) {
  TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
  if (R.IsEmpty()) return TRect{};
  return R;
}
constexpr TRect OffsetRect(TRect R, int32_t DX, int32_t DY) {
  return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}
constexpr TFloatRect OffsetRect(TFloatRect R, float DX, float DY) {
  return TFloatRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

}  // namespace mozaro
