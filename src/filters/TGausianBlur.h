// The blur engine of the blur filter: a separable quadratic kernel, exact in integers.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/TBitmap32.h"

namespace mozaro {

/// Blurs a rectangle of a bitmap with the kernel whose tap at distance j from the centre
/// weighs (r − |j|)² (|j| ≤ r): first along rows, then along columns of the row result, each
/// of A, R, G, B separately. Each sum runs over the taps inside the rectangle and is divided
/// (truncating) by the weight of those taps only, so edges do not darken. Radius 1 is the
/// identity.
///
/// The weights are piecewise quadratic, so their third difference has six non-zero taps:
/// the sums are carried along a line by an exact integer recursion (modulo 2^32, where every
/// true sum fits) at a cost that does not depend on the radius. The result equals the direct
/// weighted sum exactly. Large rectangles use two threads; the result never depends on it.
class TGausianBlur {
 public:
  static constexpr int32_t MaxRadius = 248;

  explicit TGausianBlur(int32_t Radius = 1) { SetRadius(Radius); }

  /// Radius below 1 becomes 1, above 247 becomes 248.
  void SetRadius(int32_t Radius);
  int32_t Radius() const { return FRadius; }
  /// 2·Radius + 1.
  int32_t Taps() const { return 2 * FRadius + 1; }
  /// The tap weights from −Radius to Radius.
  const std::vector<uint32_t>& Weights() const { return FWeights; }

  /// Blurs the part of (X, Y, Width, Height) that lies in Bitmap. Does not notify.
  void Execute(TBitmap32& Bitmap, int32_t X, int32_t Y, int32_t Width, int32_t Height) const;

 private:
  /// 1 / (sum of the weights of the taps inside a line of N pixels) for each position.
  std::vector<double> InverseWeightSums(int32_t N) const;
  void RowPass(const TBitmap32& Bitmap, TRect R, uint32_t* Out) const;
  void ColumnPass(const uint32_t* In, TBitmap32& Bitmap, TRect R) const;

  int32_t FRadius = 1;
  std::vector<uint32_t> FWeights;
  std::vector<uint32_t> FSideSums;  // FSideSums[t] = weights of distances 1 … t, t = 0 … r
};

}  // namespace mozaro
