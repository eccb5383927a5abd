/*
 * Draws one bitmap into another through the reverse of an affine matrix or of a general
 * transformation, and samples single points. Render turns the destination bounds into a pixel area
 * and picks an access-mode template. RenderWithMode picks a sampler from the resampler kind;
 * rkLinear and rkDraft share the bilinear one. RenderRows maps each destination row back to source
 * points, samples the points inside the source area, and blends runs of them with the source's
 * draw mode, combine mode and master alpha. Rows may be split across threads, and each chunk keeps
 * its own buffers. SampleAt reuses the same samplers for one point.
 */
#include "raster/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/RasterThreads.h"

namespace mozaro {

namespace {

using enum TPixelAccessMode;

// A point is drawn when it maps this far around the source rectangle at most.
constexpr float SoftEdge = 1.0f;

/// Reads source pixels with one pixel access mode; inlined into the sampling loops.
template <TPixelAccessMode Mode>
struct TFetch {
  const TBitmap32& Src;
  int32_t W, H;
  TColor32 operator()(int32_t X, int32_t Y) const {
    if constexpr (Mode == pamWrap) {
      // The remainder can be negative, so it is shifted back into range; for example X = −1 with W
      // = 4 gives −1, then 3.
      X %= W;
      if (X < 0) X += W;
      Y %= H;
      if (Y < 0) Y += H;
    } else if constexpr (Mode == pamTransparentEdge) {
      if (X < 0 || Y < 0 || X >= W || Y >= H) return 0;
    } else {
      // pamUnsafe is also handled here, because Render and SampleAt send it to pamSafe. Both
      // callers return early on an empty source before a fetch is built.
      X = std::clamp(X, 0, W - 1);
      Y = std::clamp(Y, 0, H - 1);
    }
    return Src.Pixel(X, Y);
  }
};

inline int32_t FloorI(float V) {
  // Clamping first keeps huge or infinite coordinates inside int32 range before the conversion.
  V = std::clamp(V, -1e9f, 1e9f);
  return int32_t(std::floor(V));
}

template <TPixelAccessMode Mode>
struct TNearestSampler {
  TFetch<Mode> Fetch;
  TColor32 operator()(float X, float Y) const { return Fetch(FloorI(X), FloorI(Y)); }
};

// a + (b − a)·f/256 on two channels at once (16-bit lanes), rounded.
inline uint32_t LerpPacked(uint32_t A, uint32_t B, uint32_t F) {
  // The red and blue bytes sit in 16-bit lanes. The largest lane value is 255·256 + 128 = 65408,
  // so nothing carries into the next lane. F runs from 0 to 256, where 256 gives B. For example, 0
  // and 255 at F = 128 give (32640 + 128) >> 8 = 128.
  const uint32_t RB = (((A & 0x00FF00FFu) * (256 - F) + (B & 0x00FF00FFu) * F + 0x00800080u) >> 8) & 0x00FF00FFu;
  // Alpha and green are shifted down for the arithmetic. The final mask leaves the rounded results
  // already shifted back up into bytes 1 and 3, so no second shift is needed.
  const uint32_t AG = ((((A >> 8) & 0x00FF00FFu) * (256 - F) + ((B >> 8) & 0x00FF00FFu) * F + 0x00800080u)) & 0xFF00FF00u;
  return RB | AG;
}

/// Bilinear with weights in 1/256 steps: across, then down. Points whose four pixels lie
/// inside read them directly; the rest go through the access mode.
template <TPixelAccessMode Mode>
struct TLinearSampler {
  TFetch<Mode> Fetch;
  TColor32 operator()(float X, float Y) const {
    // Pixel centres lie at +0.5, so subtracting 0.5 gives index space. X = 0.5 yields X0 = 0 and
    // FX = 0, which is exactly pixel 0.
    const float U = X - 0.5f, V = Y - 0.5f;
    const int32_t X0 = FloorI(U), Y0 = FloorI(V);
    const uint32_t FX = uint32_t((U - float(X0)) * 256 + 0.5f), FY = uint32_t((V - float(Y0)) * 256 + 0.5f);
    TColor32 C00, C10, C01, C11;
    // The unsigned cast turns a negative X0 into a huge value, so one compare checks 0 ≤ X0 < W −
    // 1. When W = 1, no point qualifies and every read goes through Fetch.
    if (uint32_t(X0) < uint32_t(Fetch.W - 1) && uint32_t(Y0) < uint32_t(Fetch.H - 1)) {
      const TColor32* P = Fetch.Src.ScanLine(Y0) + X0;
      C00 = P[0];
      C10 = P[1];
      C01 = P[Fetch.W];
      C11 = P[Fetch.W + 1];
    } else {
      C00 = Fetch(X0, Y0);
      C10 = Fetch(X0 + 1, Y0);
      C01 = Fetch(X0, Y0 + 1);
      C11 = Fetch(X0 + 1, Y0 + 1);
    }
    return LerpPacked(LerpPacked(C00, C10, FX), LerpPacked(C01, C11, FX), FY);
  }
};

/// Kernel values at 1/Steps intervals from 0 to the kernel width.
struct TKernelTable {
  static constexpr int32_t Steps = 256;
  std::vector<float> Values;
  float Width = 1;
  int32_t Taps = 2;
  explicit TKernelTable(const TCustomKernel& K) : Width(K.Width()) {
    // Two extra entries make sure index I + 1 exists for every distance up to the width.
    const int32_t N = int32_t(std::ceil(Width * Steps)) + 2;
    Values.resize(size_t(N));
    for (int32_t I = 0; I < N; ++I) Values[size_t(I)] = K.Filter(float(I) / Steps);
    // A width of 1 gives 2 taps and a width of 2 gives 4 taps.
    Taps = std::max(1, int32_t(std::ceil(2 * Width)));
  }
  float operator()(float D) const {
    // The kernel is symmetric, so only |D| is looked up. The result is linearly interpolated
    // between table entries, and it is 0 past the end of the table.
    const float A = std::fabs(D) * Steps;
    const int32_t I = int32_t(A);
    if (I + 1 >= int32_t(Values.size())) return 0;
    const float F = A - float(I);
    return Values[size_t(I)] + (Values[size_t(I) + 1] - Values[size_t(I)]) * F;
  }
};

template <TPixelAccessMode Mode>
struct TKernelSampler {
  TFetch<Mode> Fetch;
  const TKernelTable& Table;
  TColor32 operator()(float X, float Y) const {
    const float U = X - 0.5f, V = Y - 0.5f;
    const int32_t Taps = Table.Taps;
    // First tap so that the taps sit symmetrically around the point.
    const int32_t X0 = FloorI(U) - (Taps - 1) / 2, Y0 = FloorI(V) - (Taps - 1) / 2;
    // At most 16 taps are applied per axis; wider kernels are cut to 16.
    float WX[16], WY[16];
    const int32_t N = std::min(Taps, 16);
    for (int32_t K = 0; K < N; ++K) {
      WX[K] = Table(U - float(X0 + K));
      WY[K] = Table(V - float(Y0 + K));
    }
    float Sum[4] = {0, 0, 0, 0}, WSum = 0;
    for (int32_t J = 0; J < N; ++J) {
      // Zero weights are skipped entirely, so such pixels are neither fetched nor counted in WSum.
      if (WY[J] == 0) continue;
      for (int32_t I = 0; I < N; ++I) {
        const float W = WX[I] * WY[J];
        if (W == 0) continue;
        const TColor32 C = Fetch(X0 + I, Y0 + J);
        Sum[0] += W * float(C & 0xFF);
        Sum[1] += W * float((C >> 8) & 0xFF);
        Sum[2] += W * float((C >> 16) & 0xFF);
        Sum[3] += W * float(C >> 24);
        WSum += W;
      }
    }
    // Dividing by WSum means the kernel need not sum to 1. When every weight is 0, the pixel under
    // the point is used instead.
    if (WSum == 0) return Fetch(FloorI(X), FloorI(Y));
    TColor32 R = 0;
    for (int Ch = 0; Ch < 4; ++Ch) {
      // Negative kernel lobes can push a sum outside 0…255, so each channel is clamped before
      // rounding. Channel Ch fills byte Ch.
      const float V2 = std::clamp(Sum[Ch] / WSum, 0.0f, 255.0f);
      R |= TColor32(std::lround(V2)) << (8 * Ch);
    }
    return R;
  }
};

/// Maps destination rows back to the source: a virtual call per row, never per pixel.
struct TRowMapper {
  const TAffineMatrix* Inverse = nullptr;
  const TTransformation* General = nullptr;
  void operator()(int32_t Y, int32_t X0, int32_t Count, float* SX, float* SY) const {
    // Exactly one of Inverse and General is set by the callers. The affine path evaluates pixel
    // centres in double precision.
    if (Inverse) {
      const TAffineMatrix& M = *Inverse;
      const double YC = double(Y) + 0.5;
      for (int32_t K = 0; K < Count; ++K) {
        const double XC = double(X0 + K) + 0.5;
        SX[K] = float(M.A * XC + M.B * YC + M.C);
        SY[K] = float(M.D * XC + M.E * YC + M.F);
      }
    } else {
      General->ReverseTransformRow(Y, X0, Count, SX, SY);
    }
  }
};

template <typename Sampler>
void RenderRows(TBitmap32& Dst, const TBitmap32& Src, TRect Area, TFloatRect SrcArea, const TRowMapper& Map,
                const Sampler& Sample) {
  const TDrawMode DM = Src.DrawMode();
  const TCombineMode CM = Src.CombineMode();
  const uint8_t MA = Src.MasterAlpha();
  const int32_t W = Area.Width();
  // B and E are row offsets relative to Area.Top. The second argument is the total pixel count of
  // the work.
  detail::ParallelRows(Area.Height(), int64_t(W) * Area.Height(), [&](int32_t B, int32_t E) {
    std::vector<float> SX(static_cast<size_t>(W)), SY(static_cast<size_t>(W));
    std::vector<TColor32> Row(static_cast<size_t>(W));
    for (int32_t Y = Area.Top + B; Y < Area.Top + E; ++Y) {
      Map(Y, Area.Left, W, SX.data(), SY.data());
      TColor32* D = Dst.ScanLine(Y) + Area.Left;
      int32_t RunStart = -1;
      // K runs to W inclusive. The extra step counts as outside, which flushes a run that reaches
      // the row's end.
      for (int32_t K = 0; K <= W; ++K) {
        const bool Inside = K < W && SX[size_t(K)] >= SrcArea.Left && SX[size_t(K)] < SrcArea.Right &&
                            SY[size_t(K)] >= SrcArea.Top && SY[size_t(K)] < SrcArea.Bottom;
        // The source-area test is half-open. Pixels outside it leave the destination untouched.
        if (Inside) {
          Row[size_t(K)] = Sample(SX[size_t(K)], SY[size_t(K)]);
          if (RunStart < 0) RunStart = K;
        } else if (RunStart >= 0) {
          CombineRow(Row.data() + RunStart, D + RunStart, K - RunStart, DM, CM, MA);
          RunStart = -1;
        }
      }
    }
  });
}

template <TPixelAccessMode Mode>
void RenderWithMode(TBitmap32& Dst, const TBitmap32& Src, TRect Area, TFloatRect SrcArea, const TRowMapper& Map) {
  const TFetch<Mode> Fetch{Src, Src.Width(), Src.Height()};
  const TCustomResampler& R = *Src.Resampler();
  switch (R.Kind()) {
    case TResamplerKind::rkNearest:
      RenderRows(Dst, Src, Area, SrcArea, Map, TNearestSampler<Mode>{Fetch});
      break;
    case TResamplerKind::rkKernel: {
      // Only TKernelResampler reports rkKernel, so the cast holds. The table is built once per
      // draw and must outlive RenderRows, because the sampler holds a reference to it.
      const TKernelTable Table(*static_cast<const TKernelResampler&>(R).Kernel());
      RenderRows(Dst, Src, Area, SrcArea, Map, TKernelSampler<Mode>{Fetch, Table});
      break;
    }
    case TResamplerKind::rkLinear:
    case TResamplerKind::rkDraft:
    default:
      RenderRows(Dst, Src, Area, SrcArea, Map, TLinearSampler<Mode>{Fetch});
      break;
  }
}

void Render(TBitmap32& Dst, const TBitmap32& Src, TFloatRect Bounds, TFloatRect SrcRect, const TRowMapper& Map,
            bool ClipToSource) {
  if (Src.Empty() || Dst.Empty()) return;
  const TPixelAccessMode Mode = Src.Resampler()->PixelAccessMode();
  TFloatRect SrcArea = NormalizedRect(SrcRect);
  // General transformations draw every pixel inside their bounds, and the access mode decides what
  // points outside the source read.
  if (!ClipToSource) {
    constexpr float Huge = 3e38f;
    SrcArea = TFloatRect{-Huge, -Huge, Huge, Huge};
  } else if (Mode == pamTransparentEdge) {
    // The soft edge fades over about one pixel outside the source, so both the accepted source
    // area and the destination bounds grow to include it.
    SrcArea = TFloatRect{SrcArea.Left - SoftEdge, SrcArea.Top - SoftEdge, SrcArea.Right + SoftEdge,
                         SrcArea.Bottom + SoftEdge};
    Bounds = TFloatRect{Bounds.Left - 2, Bounds.Top - 2, Bounds.Right + 2, Bounds.Bottom + 2};
  }
  // Pixels whose centres lie in the bounds.
  auto Lo = [](float V) { return int32_t(std::clamp(std::ceil(double(V) - 0.5), -1e9, 1e9)); };
  // Pixel i is included when its centre i + 0.5 lies in [V0, V1), which means i ≥ V − 0.5 on the
  // low side and an exclusive upper end on the high side. For example, bounds 0 to 10 give pixels
  // 0 to 9, while a left bound of 0.6 gives ceil(0.1) = 1.
  auto Hi = [](float V) { return int32_t(std::clamp(std::ceil(double(V) - 0.5), -1e9, 1e9)); };
  const TRect Area = IntersectRect(TRect{Lo(Bounds.Left), Lo(Bounds.Top), Hi(Bounds.Right), Hi(Bounds.Bottom)},
                                   Dst.ClipRect());
  if (Area.IsEmpty()) return;
  if (&Src == &Dst) {
    // Reading and writing one bitmap: work from a copy.
    TBitmap32 Copy;
    Copy.Assign(Src);
    // The copy is a different object from Dst, so this recursion happens only once.
    Render(Dst, Copy, Bounds, SrcRect, Map, ClipToSource);
    return;
  }
  switch (Mode) {
    case pamWrap:
      RenderWithMode<pamWrap>(Dst, Src, Area, SrcArea, Map);
      break;
    case pamTransparentEdge:
      RenderWithMode<pamTransparentEdge>(Dst, Src, Area, SrcArea, Map);
      break;
    case pamUnsafe:
    case pamSafe:
    default:
      RenderWithMode<pamSafe>(Dst, Src, Area, SrcArea, Map);
      break;
  }
  // Reached only when some area was actually rendered; the early returns skip it.
  Dst.Changed();
}

}  // namespace

void Transform(TBitmap32& Dst, const TBitmap32& Src, const TAffineTransformation& T) {
  TAffineMatrix Inv;
  // A matrix without an inverse draws nothing.
  if (!T.Inverse(Inv)) return;
  TRowMapper Map;
  Map.Inverse = &Inv;
  // Affine draws keep only the points that map inside the source rectangle.
  Render(Dst, Src, T.GetTransformedBounds(), T.SrcRect(), Map, true);
}

void Transform(TBitmap32& Dst, const TBitmap32& Src, const TTransformation& T) {
  TRowMapper Map;
  Map.General = &T;
  Render(Dst, Src, T.GetTransformedBounds(), T.SrcRect(), Map, false);
}

TColor32 SampleAt(const TBitmap32& Src, float X, float Y) {
  // An empty source samples as transparent 0.
  if (Src.Empty()) return 0;
  const TCustomResampler& R = *Src.Resampler();
  auto Run = [&]<TPixelAccessMode Mode>() -> TColor32 {
    const TFetch<Mode> Fetch{Src, Src.Width(), Src.Height()};
    switch (R.Kind()) {
      case TResamplerKind::rkNearest:
        return TNearestSampler<Mode>{Fetch}(X, Y);
      case TResamplerKind::rkKernel: {
        // The kernel table is rebuilt on every call, so sampling many points this way repeats that
        // work.
        const TKernelTable Table(*static_cast<const TKernelResampler&>(R).Kernel());
        return TKernelSampler<Mode>{Fetch, Table}(X, Y);
      }
      default:
        return TLinearSampler<Mode>{Fetch}(X, Y);
    }
  };
  switch (R.PixelAccessMode()) {
    case pamWrap:
      return Run.template operator()<pamWrap>();
    case pamTransparentEdge:
      return Run.template operator()<pamTransparentEdge>();
    // pamUnsafe and pamSafe both read with clamping.
    default:
      return Run.template operator()<pamSafe>();
  }
}

}  // namespace mozaro
