/*
 * Stretches a source rectangle into the clipped part of a destination, by nearest pixel or by
 * separable filtering, and keeps name-keyed registers of resampler and kernel classes.
 * BuildWeights turns a filter into per-output rows of integer weights summing to WeightOne, with
 * matching source indices. SeparableStretch filters only the source rows the vertical table needs,
 * horizontally into an intermediate buffer, then combines those rows vertically into the output;
 * each pass works on row ranges handed out by ParallelRows. The horizontal pass has an SSE2 path
 * on 16-bit weight pairs and a vector-extension fallback. The registers and Create functions find
 * nothing until RegisterRasterClasses runs.
 */
#include "raster/TResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/RasterThreads.h"
#include "raster/StretchWeights.h"
#include "raster/TBitmap32.h"

namespace mozaro {

// ---------------------------------------------------------------- weights

namespace detail {

TWeightTable BuildWeights(int32_t DstSize, int32_t ClipBegin, int32_t ClipEnd, int32_t SrcBegin, int32_t SrcEnd,
                          const TFilterSpec& Spec, bool Wrap) {
  TWeightTable T;
  const int32_t Count = std::max(0, ClipEnd - ClipBegin);
  const int32_t SrcLen = SrcEnd - SrcBegin;
  const double Scale = double(SrcLen) / double(DstSize);  // source pixels per destination pixel
  const bool Reduce = Scale > 1;
  const double Stretch = Reduce ? Scale : 1.0;  // kernel widening
  const bool Coverage = Spec.Coverage && Reduce;
  const double Support = Coverage ? Scale / 2 : double(Spec.Width) * Stretch;
  std::vector<int32_t> Firsts(static_cast<size_t>(Count));
  std::vector<std::vector<double>> Lists(static_cast<size_t>(Count));
  int32_t MaxTaps = 1;
  for (int32_t I = 0; I < Count; ++I) {
    // Centre maps each output pixel's centre into source-range units; when reducing, the kernel is
    // widened by Scale so it averages, and with Coverage the weight is each source pixel's overlap
    // with the output pixel's footprint. Example: SrcLen 100, DstSize 50, Coverage: Scale 2,
    // output 0 has Centre 1 and Support 1, J runs -1 … 2 with overlaps 0, 1, 1, 0, giving First 0
    // and weights 0.5, 0.5.
    const double Centre = (double(ClipBegin + I) + 0.5) * Scale;  // in source-range units
    // J0 … J1 covers every source pixel whose centre lies within Support of Centre.
    const int32_t J0 = int32_t(std::floor(Centre - Support - 0.5)), J1 = int32_t(std::ceil(Centre + Support - 0.5));
    std::vector<double>& L = Lists[size_t(I)];
    int32_t First = J0;
    double Sum = 0;
    for (int32_t J = J0; J <= J1; ++J) {
      double W;
      if (Coverage) {
        W = std::min(double(J + 1), Centre + Support) - std::max(double(J), Centre - Support);
        if (W < 0) W = 0;
      } else {
        W = Spec.Filter((double(J) + 0.5 - Centre) / Stretch);
      }
      if (L.empty() && W == 0) {  // leading zeros are dropped, inner ones kept: taps stay consecutive
        First = J + 1;
        continue;
      }
      L.push_back(W);
      Sum += W;
    }
    while (!L.empty() && L.back() == 0) L.pop_back();
    if (L.empty() || Sum == 0) {
      // A kernel narrower than the pixel spacing hit nothing: take the nearest pixel.
      L.assign(1, 1.0);
      First = int32_t(std::floor(Centre));
      Sum = 1;
    }
    for (double& W : L) W /= Sum;
    Firsts[size_t(I)] = First;
    MaxTaps = std::max<int32_t>(MaxTaps, int32_t(L.size()));
  }
  // Every row gets MaxTaps slots; rows with fewer weights keep zeros in the extra slots, whose
  // indices are still valid pixels.
  T.Taps = MaxTaps;
  T.First = std::move(Firsts);
  T.Index.assign(size_t(Count) * MaxTaps, SrcBegin);
  T.Weight.assign(size_t(Count) * MaxTaps, 0);
  for (int32_t I = 0; I < Count; ++I) {
    const auto& L = Lists[size_t(I)];
    int32_t* Idx = T.Index.data() + size_t(I) * MaxTaps;
    int32_t* Wt = T.Weight.data() + size_t(I) * MaxTaps;
    int32_t Total = 0;
    size_t Largest = 0;
    for (size_t K = 0; K < size_t(MaxTaps); ++K) {
      int32_t J = T.First[size_t(I)] + int32_t(K);
      // Wrap takes J modulo SrcLen, correcting C++'s negative remainder, otherwise clamps to the
      // edge: with SrcLen 10, J -1 becomes 9 or 0.
      if (Wrap) {
        J %= SrcLen;
        if (J < 0) J += SrcLen;
      } else {
        J = std::clamp(J, 0, SrcLen - 1);
      }
      Idx[K] = SrcBegin + J;
      if (K >= L.size()) continue;
      // Rounding each weight to WeightOne units can leave the row total a few units off.
      Wt[K] = int32_t(std::lround(L[K] * WeightOne));
      Total += Wt[K];
      // The correction goes to the largest weight, where it changes the kernel's shape least.
      if (std::abs(Wt[K]) > std::abs(Wt[Largest])) Largest = K;
    }
    // Exactly WeightOne in total, so a constant image stays constant.
    Wt[Largest] += WeightOne - Total;
  }
  return T;
}

namespace {

/// One row of the horizontal pass. Row holds the source row with Pad pixels of edge (or
/// wrapped) pixels on either side, so the taps of every output are consecutive pixels. Pairs
/// holds the weights two by two as (w[k], w[k+1]) 16-bit pairs, Taps rounded up to even.
#if defined(__SSE2__)
void HorizontalRow(const TColor32* __restrict Row, int32_t Pad, TColor32* __restrict Out, const TWeightTable& T,
                   const std::vector<int32_t>& Pairs, int32_t EvenTaps) {
  const int32_t Count = int32_t(T.First.size());
  const int32_t* Wp = Pairs.data();
  const __m128i Zero = _mm_setzero_si128();
  for (int32_t X = 0; X < Count; ++X, Wp += EvenTaps / 2) {
    const uint8_t* P = reinterpret_cast<const uint8_t*>(Row + T.First[size_t(X)] + Pad);
    // Each 32-bit lane accumulates one channel; starting at WeightOne / 2 rounds the final shift
    // to nearest.
    __m128i Acc = _mm_set1_epi32(WeightOne / 2);
    for (int32_t K = 0; K < EvenTaps; K += 2) {
      // Two pixels b0 g0 r0 a0 b1 g1 r1 a1 → 16-bit b0 b1 g0 g1 r0 r1 a0 a1, then one
      // multiply-add per channel with the weight pair.
      const __m128i Px = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(P + 4 * K)), Zero);
      const __m128i Inter = _mm_unpacklo_epi16(Px, _mm_srli_si128(Px, 8));
      // madd multiplies the 16-bit pairs and adds neighbours, so lane 0 gets b0·w0 + b1·w1, and
      // likewise for g, r, a. When Taps is odd the last pair's second weight is 0, so the extra
      // pixel read from the padding adds nothing.
      Acc = _mm_add_epi32(Acc, _mm_madd_epi16(Inter, _mm_set1_epi32(Wp[K / 2])));
    }
    Acc = _mm_srai_epi32(Acc, WeightBits);
    const __m128i Packed = _mm_packus_epi16(_mm_packs_epi32(Acc, Zero), Zero);  // saturates to 0 … 255
    // The low 32 bits hold the four channel bytes in their original order.
    Out[X] = TColor32(_mm_cvtsi128_si32(Packed));
  }
}
#else
// Fallback using GCC/Clang vector extensions: four 32-bit lanes, one per channel, reading the
// plain Weight table instead of pairs.
typedef int32_t TLanes __attribute__((vector_size(16)));
typedef uint8_t TBytes __attribute__((vector_size(4)));

void HorizontalRow(const TColor32* __restrict Row, int32_t Pad, TColor32* __restrict Out, const TWeightTable& T,
                   const std::vector<int32_t>&, int32_t) {
  const int32_t Taps = T.Taps;
  const int32_t Count = int32_t(T.First.size());
  const int32_t* Wt = T.Weight.data();
  for (int32_t X = 0; X < Count; ++X, Wt += Taps) {
    const uint8_t* P = reinterpret_cast<const uint8_t*>(Row + T.First[size_t(X)] + Pad);
    TLanes Acc = {WeightOne / 2, WeightOne / 2, WeightOne / 2, WeightOne / 2};
    for (int32_t K = 0; K < Taps; ++K) {
      TBytes B;
      std::memcpy(&B, P + 4 * K, 4);
      Acc += __builtin_convertvector(B, TLanes) * Wt[K];
    }
    Acc >>= WeightBits;
    Acc = Acc < 0 ? 0 : Acc;
    Acc = Acc > 255 ? 255 : Acc;
    Out[X] = TColor32(Acc[0]) | (TColor32(Acc[1]) << 8) | (TColor32(Acc[2]) << 16) | (TColor32(Acc[3]) << 24);
  }
}
#endif

// target_clones builds an AVX2 and a default copy, picked at run time. Acc is seeded from the
// first tap plus the rounding bias, so it needs no separate clearing; Bytes counts every channel
// of every pixel, each summed on its own.
__attribute__((target_clones("avx2", "default"))) void VerticalRow(const uint8_t* const* Rows, const int32_t* Wt,
                                                                   int32_t Taps, int32_t Bytes,
                                                                   int32_t* __restrict Acc,
                                                                   uint8_t* __restrict Out) {
  {
    const uint8_t* __restrict R0 = Rows[0];
    const int32_t W0 = Wt[0];
    for (int32_t I = 0; I < Bytes; ++I) Acc[I] = W0 * int32_t(R0[I]) + WeightOne / 2;
  }
  for (int32_t K = 1; K < Taps; ++K) {
    const int32_t W = Wt[K];
    // Zero weights, such as the padding slots of shorter rows, are skipped.
    if (W == 0) continue;
    const uint8_t* __restrict R = Rows[K];
    for (int32_t I = 0; I < Bytes; ++I) Acc[I] += W * int32_t(R[I]);
  }
  for (int32_t I = 0; I < Bytes; ++I) {
    const int32_t V = Acc[I] >> WeightBits;
    Out[I] = uint8_t(V < 0 ? 0 : (V > 255 ? 255 : V));
  }
}

}  // namespace

void SeparableStretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip, const TBitmap32& Src,
                      TRect SrcRect, const TFilterSpec& Spec, bool Wrap) {
  if (Clip.IsEmpty() || SrcRect.IsEmpty()) return;
  const TWeightTable HT = BuildWeights(DstW, Clip.Left, Clip.Right, SrcRect.Left, SrcRect.Right, Spec, Wrap);
  const TWeightTable VT = BuildWeights(DstH, Clip.Top, Clip.Bottom, SrcRect.Top, SrcRect.Bottom, Spec, Wrap);
  const int32_t W = Clip.Width(), H = Clip.Height();
  // Source rows the vertical pass reads.
  const int32_t RowMin = *std::min_element(VT.Index.begin(), VT.Index.end());
  const int32_t RowMax = *std::max_element(VT.Index.begin(), VT.Index.end());
  const int32_t Rows = RowMax - RowMin + 1;
  std::vector<TColor32> Mid(size_t(Rows) * size_t(W));
  // Padding so that every tap lands in the padded row.
  const int32_t SrcLen = SrcRect.Width();
  // Rounded up to even for the SSE2 pairs: 3 taps become 4.
  const int32_t EvenTaps = (HT.Taps + 1) & ~1;
  int32_t Pad = 0;
  // Pad is the farthest any output's taps reach before column 0 or past the last column; a First
  // of -2 needs at least 2.
  for (int32_t F : HT.First) Pad = std::max({Pad, -F, F + EvenTaps - SrcLen});
  // Weight pairs for the 16-bit multiply-add. Single weights are within ±2·WeightOne (a
  // normalised kernel's lobes), so they fit 16 bits.
  std::vector<int32_t> Pairs(HT.First.size() * size_t(EvenTaps / 2));
  for (size_t X = 0; X < HT.First.size(); ++X)
    for (int32_t K = 0; K < EvenTaps; K += 2) {
      const int32_t W0 = HT.Weight[X * HT.Taps + size_t(K)];
      const int32_t W1 = K + 1 < HT.Taps ? HT.Weight[X * HT.Taps + size_t(K) + 1] : 0;
      // Each weight is truncated to int16 and the pair packed as low and high halves, the layout
      // _mm_madd_epi16 expects; past Taps the second is 0.
      Pairs[X * size_t(EvenTaps / 2) + size_t(K / 2)] = int32_t(uint32_t(uint16_t(int16_t(W0))) | (uint32_t(uint16_t(int16_t(W1))) << 16));
    }
  ParallelRows(Rows, int64_t(Rows) * W * HT.Taps / 4, [&](int32_t B, int32_t E) {
    // Each row range allocates its own padded buffer rather than sharing one.
    std::vector<TColor32> Padded(size_t(SrcLen) + 2 * size_t(Pad));
    for (int32_t Y = B; Y < E; ++Y) {
      const TColor32* In = Src.ScanLine(RowMin + Y) + SrcRect.Left;
      std::memcpy(Padded.data() + Pad, In, size_t(SrcLen) * sizeof(TColor32));
      for (int32_t K = 0; K < Pad; ++K) {
        // Left padding wraps from the row's end, SrcLen 10 and Pad 2 giving columns 8 and 9, or
        // repeats column 0; right padding wraps from column 0 or repeats the last column.
        const int32_t L = Wrap ? ((SrcLen - Pad + K) % SrcLen + SrcLen) % SrcLen : 0;
        const int32_t R = Wrap ? K % SrcLen : SrcLen - 1;
        Padded[size_t(K)] = In[L];
        Padded[size_t(Pad + SrcLen + K)] = In[R];
      }
      HorizontalRow(Padded.data(), Pad, Mid.data() + size_t(Y) * W, HT, Pairs, EvenTaps);
    }
  });
  ParallelRows(H, int64_t(H) * W * VT.Taps / 4, [&](int32_t B, int32_t E) {
    std::vector<int32_t> Acc(size_t(W) * 4);
    std::vector<const uint8_t*> RowPtrs(size_t(VT.Taps));
    for (int32_t Y = B; Y < E; ++Y) {
      for (int32_t K = 0; K < VT.Taps; ++K)
        RowPtrs[size_t(K)] = reinterpret_cast<const uint8_t*>(
            Mid.data() + size_t(VT.Index[size_t(Y) * VT.Taps + K] - RowMin) * W);
      VerticalRow(RowPtrs.data(), VT.Weight.data() + size_t(Y) * VT.Taps, VT.Taps, W * 4, Acc.data(),
                  reinterpret_cast<uint8_t*>(Out + size_t(Y) * OutStride));
    }
  });
}

}  // namespace detail

// ---------------------------------------------------------------- resamplers

void TNearestResampler::Stretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip,
                                const TBitmap32& Src, TRect SrcRect) const {
  if (Clip.IsEmpty() || SrcRect.IsEmpty()) return;
  const int64_t SW = SrcRect.Width(), SH = SrcRect.Height();
  std::vector<int32_t> Cols(size_t(Clip.Width()));
  for (int32_t X = Clip.Left; X < Clip.Right; ++X)
    Cols[size_t(X - Clip.Left)] = SrcRect.Left + int32_t((2 * int64_t(X) + 1) * SW / (2 * int64_t(DstW)));
  detail::ParallelRows(Clip.Height(), int64_t(Clip.Width()) * Clip.Height(), [&](int32_t B, int32_t E) {
    for (int32_t Y = Clip.Top + B; Y < Clip.Top + E; ++Y) {
      const TColor32* In = Src.ScanLine(SrcRect.Top + int32_t((2 * int64_t(Y) + 1) * SH / (2 * int64_t(DstH))));
      TColor32* O = Out + size_t(Y - Clip.Top) * OutStride;
      for (size_t I = 0; I < Cols.size(); ++I) O[I] = In[Cols[I]];
    }
  });
}

void TLinearResampler::Stretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip,
                               const TBitmap32& Src, TRect SrcRect) const {
  const TLinearKernel K;
  // Coverage false: when reducing, the tent is widened by the scale factor.
  detail::TFilterSpec Spec{[&](double X) { return double(K.Filter(float(X))); }, K.Width(), false};
  detail::SeparableStretch(Out, OutStride, DstW, DstH, Clip, Src, SrcRect, Spec,
                           FPixelAccessMode == TPixelAccessMode::pamWrap);
}

void TDraftResampler::Stretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip,
                              const TBitmap32& Src, TRect SrcRect) const {
  const TLinearKernel K;
  // Same tent, but Coverage true, so when reducing the weights are plain pixel overlaps (a box
  // average); enlarging matches TLinearResampler.
  detail::TFilterSpec Spec{[&](double X) { return double(K.Filter(float(X))); }, K.Width(), true};
  detail::SeparableStretch(Out, OutStride, DstW, DstH, Clip, Src, SrcRect, Spec,
                           FPixelAccessMode == TPixelAccessMode::pamWrap);
}

TKernelResampler::TKernelResampler() : FKernel(std::make_unique<TBoxKernel>()) {}

TKernelResampler::TKernelResampler(const TKernelResampler& Other)
    : TCustomResampler(Other), FKernel(Other.FKernel->Clone()) {}

void TKernelResampler::SetKernel(std::unique_ptr<TCustomKernel> Kernel) {
  // A null kernel falls back to a box, so FKernel is never null, which Stretch's dereference
  // relies on.
  FKernel = Kernel ? std::move(Kernel) : std::make_unique<TBoxKernel>();
}

void TKernelResampler::Stretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip,
                               const TBitmap32& Src, TRect SrcRect) const {
  const TCustomKernel& K = *FKernel;
  detail::TFilterSpec Spec{[&](double X) { return double(K.Filter(float(X))); }, K.Width(), false};
  detail::SeparableStretch(Out, OutStride, DstW, DstH, Clip, Src, SrcRect, Spec,
                           FPixelAccessMode == TPixelAccessMode::pamWrap);
}

// ---------------------------------------------------------------- registers

namespace {

// Function-local statics are built on first use, so registration does not depend on the order of
// static initialisation.
std::vector<TClassEntry<TCustomResampler>>& Resamplers() {
  static std::vector<TClassEntry<TCustomResampler>> R;
  return R;
}
std::vector<TClassEntry<TCustomKernel>>& Kernels() {
  static std::vector<TClassEntry<TCustomKernel>> K;
  return K;
}

template <typename Base, typename T>
void Add(std::vector<TClassEntry<Base>>& List) {
  // The entry pairs the class name with a factory that default-constructs T and returns it as
  // Base.
  List.push_back(TClassEntry<Base>{T::StaticClassName, [] { return std::unique_ptr<Base>(std::make_unique<T>()); }});
}

}  // namespace

void RegisterRasterClasses() {
  // call_once registers each class once, however many times or threads call this.
  static std::once_flag Once;
  std::call_once(Once, [] {
    auto& R = Resamplers();
    Add<TCustomResampler, TNearestResampler>(R);
    Add<TCustomResampler, TLinearResampler>(R);
    Add<TCustomResampler, TDraftResampler>(R);
    Add<TCustomResampler, TKernelResampler>(R);
    auto& K = Kernels();
    Add<TCustomKernel, TBoxKernel>(K);
    Add<TCustomKernel, TLinearKernel>(K);
    Add<TCustomKernel, TCosineKernel>(K);
    Add<TCustomKernel, TSplineKernel>(K);
    Add<TCustomKernel, TMitchellKernel>(K);
    Add<TCustomKernel, TCubicKernel>(K);
    Add<TCustomKernel, THermiteKernel>(K);
    Add<TCustomKernel, TLanczosKernel>(K);
    Add<TCustomKernel, TGaussianKernel>(K);
  });
}

const std::vector<TClassEntry<TCustomResampler>>& ResamplerRegistry() { return Resamplers(); }
const std::vector<TClassEntry<TCustomKernel>>& KernelRegistry() { return Kernels(); }

// Exact, case-sensitive match by linear search; nullptr for unknown names, including any before
// RegisterRasterClasses has run.
std::unique_ptr<TCustomResampler> CreateResampler(std::string_view Name) {
  for (const auto& E : Resamplers())
    if (E.Name == Name) return E.Create();
  return nullptr;
}

std::unique_ptr<TCustomKernel> CreateKernel(std::string_view Name) {
  for (const auto& E : Kernels())
    if (E.Name == Name) return E.Create();
  return nullptr;
}

}  // namespace mozaro
