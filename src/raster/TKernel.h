// Reconstruction kernels for the kernel resampler, and their register.
#pragma once

#include <memory>
#include <string_view>

namespace mozaro {

/// A symmetric filter kernel: Filter(X) for |X| <= Width(), zero beyond. The resampler
/// normalises the weights it takes from a kernel, so kernels need not integrate to 1.
class TCustomKernel {
 public:
  virtual ~TCustomKernel() = default;
  virtual std::string_view ClassName() const = 0;
  /// Half-width of the support in source pixels (before widening for downscaling).
  virtual float Width() const = 0;
  virtual float Filter(float X) const = 0;
  virtual std::unique_ptr<TCustomKernel> Clone() const = 0;
};

#define MOZARO_KERNEL_CLASS(Name)                                                          \
  class Name : public TCustomKernel {                                                      \
   public:                                                                                 \
    static constexpr std::string_view StaticClassName = #Name;                             \
    std::string_view ClassName() const override { return StaticClassName; }                \
    float Width() const override;                                                          \
    float Filter(float X) const override;                                                  \
    std::unique_ptr<TCustomKernel> Clone() const override { return std::make_unique<Name>(*this); } \
  };

/// 1 for |x| < 0.5 (0.5 at the boundary): area averaging when downscaling, nearest when enlarging.
MOZARO_KERNEL_CLASS(TBoxKernel)
/// Tent 1 − |x| on [−1, 1]: bilinear.
MOZARO_KERNEL_CLASS(TLinearKernel)
/// Raised cosine (1 + cos πx) / 2 on [−1, 1].
MOZARO_KERNEL_CLASS(TCosineKernel)
/// Cubic B-spline on [−2, 2]: smooth, never overshoots, slightly blurry.
MOZARO_KERNEL_CLASS(TSplineKernel)
/// Mitchell–Netravali cubic with B = C = 1/3 on [−2, 2].
MOZARO_KERNEL_CLASS(TMitchellKernel)
/// Keys cubic convolution with a = −0.5 (Catmull-Rom) on [−2, 2]; interpolating and sharp.
/// It is the release-mode kernel and the one the peer comparison ("vips resize --kernel cubic",
/// also Catmull-Rom) uses.
MOZARO_KERNEL_CLASS(TCubicKernel)
/// Hermite cubic (2|x| − 3)x² + 1 on [−1, 1].
MOZARO_KERNEL_CLASS(THermiteKernel)
/// Lanczos-3: sinc(x)·sinc(x/3) on [−3, 3].
MOZARO_KERNEL_CLASS(TLanczosKernel)
/// Gaussian exp(−x²/(2σ²)) with σ = 0.5, cut at |x| = 2 (4σ).
MOZARO_KERNEL_CLASS(TGaussianKernel)

#undef MOZARO_KERNEL_CLASS

}  // namespace mozaro
