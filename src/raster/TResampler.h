// Resamplers: how a bitmap is sampled when it is stretched or transformed; the class registers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "raster/Geometry.h"
#include "raster/TColor32.h"
#include "raster/TKernel.h"

namespace mozaro {

class TBitmap32;

/// What a sample outside the source bitmap reads. Ordinals are stored in settings files.
/// pamUnsafe: the caller promises samples stay inside; we still clamp, so it behaves as pamSafe.
/// pamSafe: clamp to the nearest edge pixel. pamWrap: tile the bitmap.
/// pamTransparentEdge: outside is transparent 0; since filtering mixes the edge pixels with
/// that transparent outside, the edge fades out over about one source pixel (a soft edge).
enum class TPixelAccessMode : uint8_t { pamUnsafe = 0, pamSafe = 1, pamWrap = 2, pamTransparentEdge = 3 };

/// How a resampler samples; the drawing code switches on it once per call, never per pixel.
enum class TResamplerKind : uint8_t { rkNearest = 0, rkLinear = 1, rkDraft = 2, rkKernel = 3 };

/// Base of the resamplers. A resampler belongs to one bitmap (the source of draws) and holds
/// its pixel access mode.
class TCustomResampler {
 public:
  virtual ~TCustomResampler() = default;
  virtual std::string_view ClassName() const = 0;
  virtual TResamplerKind Kind() const = 0;
  virtual std::unique_ptr<TCustomResampler> Clone() const = 0;

  TPixelAccessMode PixelAccessMode() const { return FPixelAccessMode; }
  void SetPixelAccessMode(TPixelAccessMode Value) { FPixelAccessMode = Value; }

  /// Writes SrcRect of Src stretched to a DstW × DstH image, only the part Clip (in
  /// 0..DstW × 0..DstH coordinates), into Out (row stride OutStride pixels; Out is Clip's
  /// top-left). Large outputs are split over two threads; the result never depends on that.
  virtual void Stretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip,
                       const TBitmap32& Src, TRect SrcRect) const = 0;

 protected:
  TPixelAccessMode FPixelAccessMode = TPixelAccessMode::pamSafe;
};

/// Nearest neighbour: destination pixel i of n reads source pixel floor((i + 0.5)·m / n).
class TNearestResampler : public TCustomResampler {
 public:
  static constexpr std::string_view StaticClassName = "TNearestResampler";
  std::string_view ClassName() const override { return StaticClassName; }
  TResamplerKind Kind() const override { return TResamplerKind::rkNearest; }
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TNearestResampler>(*this); }
  void Stretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip, const TBitmap32& Src,
               TRect SrcRect) const override;
};

/// Bilinear when enlarging; when reducing, the tent widened to the reduction (area-correct).
class TLinearResampler : public TCustomResampler {
 public:
  static constexpr std::string_view StaticClassName = "TLinearResampler";
  std::string_view ClassName() const override { return StaticClassName; }
  TResamplerKind Kind() const override { return TResamplerKind::rkLinear; }
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TLinearResampler>(*this); }
  void Stretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip, const TBitmap32& Src,
               TRect SrcRect) const override;
};

/// Fast: box average (area coverage) when reducing, bilinear when enlarging; transforms
/// sample bilinearly.
class TDraftResampler : public TCustomResampler {
 public:
  static constexpr std::string_view StaticClassName = "TDraftResampler";
  std::string_view ClassName() const override { return StaticClassName; }
  TResamplerKind Kind() const override { return TResamplerKind::rkDraft; }
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TDraftResampler>(*this); }
  void Stretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip, const TBitmap32& Src,
               TRect SrcRect) const override;
};

/// Separable filtering with a kernel (default TBoxKernel), widened by the reduction factor
/// when reducing so that every source pixel contributes.
class TKernelResampler : public TCustomResampler {
 public:
  static constexpr std::string_view StaticClassName = "TKernelResampler";
  TKernelResampler();
  TKernelResampler(const TKernelResampler& Other);
  TKernelResampler& operator=(const TKernelResampler&) = delete;
  std::string_view ClassName() const override { return StaticClassName; }
  TResamplerKind Kind() const override { return TResamplerKind::rkKernel; }
  std::unique_ptr<TCustomResampler> Clone() const override { return std::make_unique<TKernelResampler>(*this); }
  void Stretch(TColor32* Out, int32_t OutStride, int32_t DstW, int32_t DstH, TRect Clip, const TBitmap32& Src,
               TRect SrcRect) const override;

  /// Never null.
  TCustomKernel* Kernel() const { return FKernel.get(); }
  /// A null Kernel is replaced by a TBoxKernel.
  void SetKernel(std::unique_ptr<TCustomKernel> Kernel);

 private:
  std::unique_ptr<TCustomKernel> FKernel;
};

// ---------------------------------------------------------------- registers

template <typename T>
struct TClassEntry {
  std::string_view Name;
  std::function<std::unique_ptr<T>()> Create;
};

/// Fills both registers in their documented order (resamplers: TNearestResampler,
/// TLinearResampler, TDraftResampler, TKernelResampler; kernels: TBoxKernel, TLinearKernel,
/// TCosineKernel, TSplineKernel, TMitchellKernel, TCubicKernel, THermiteKernel,
/// TLanczosKernel, TGaussianKernel). Called by main() and the tests; repeated calls do nothing.
void RegisterRasterClasses();

const std::vector<TClassEntry<TCustomResampler>>& ResamplerRegistry();
const std::vector<TClassEntry<TCustomKernel>>& KernelRegistry();
/// A new instance of the registered class of that exact name; nullptr when unknown.
std::unique_ptr<TCustomResampler> CreateResampler(std::string_view Name);
std::unique_ptr<TCustomKernel> CreateKernel(std::string_view Name);

}  // namespace mozaro
