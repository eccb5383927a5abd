// Internal: the separable stretch shared by the linear, draft and kernel resamplers.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "raster/Geometry.h"
#include "raster/TColor32.h"

namespace mozaro {
class TBitmap32;
}

namespace mozaro::detail {

inline constexpr int32_t WeightBits = 14;
inline constexpr int32_t WeightOne = 1 << WeightBits;

/// The 1-D filter of one axis: a kernel with its half-width, or (Coverage) exact area
/// coverage when reducing.
struct TFilterSpec {
  std::function<double(double)> Filter;
  float Width = 1;
  bool Coverage = false;
};

/// Taps per output pixel, Taps entries each: consecutive source positions starting at First
/// (relative to the source range's start, possibly outside it), the same positions resolved
/// into the source (Index, absolute: clamped or wrapped) and fixed-point weights that sum to
/// exactly WeightOne (zero-padded at the end).
struct TWeightTable {
  int32_t Taps = 1;
  std::vector<int32_t> First;
  std::vector<int32_t> Index;
  std::vector<int32_t> Weight;
};

/// Weights for outputs ClipBegin … ClipEnd − 1 of DstSize covering source SrcBegin … SrcEnd − 1.
/// Output i is centred on source (i + 0.5)·scale; when reducing the kernel is widened by the
/// scale. Taps outside the source range clamp to its edge, or wrap when Wrap.
TWeightTable BuildWeights(int32_t DstSize, int32_t ClipBegin, int32_t ClipEnd, int32_t SrcBegin, int32_t SrcEnd,
                          const TFilterSpec& Spec, bool Wrap);

/// Horizontal pass into an 8-bit intermediate, then vertical pass; both split over two threads.
void SeparableStretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip, const TBitmap32& Src,
                      TRect SrcRect, const TFilterSpec& Spec, bool Wrap);

}  // namespace mozaro::detail
