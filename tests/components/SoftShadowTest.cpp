// The soft shadow against a plain reference: three box passes per line, one value at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "components/SoftShadow.h"
#include "raster/TBitmap32.h"

namespace mozaro {
namespace {

/// Alpha of Src blurred as the shadow is (zeros outside each line, rounded means), on a plane
/// with K = 3 B of room on every side.
std::vector<uint8_t> ReferencePlane(const TBitmap32& Src, int32_t B, int32_t& PW, int32_t& PH) {
  const int32_t K = 3 * B, W = Src.Width(), H = Src.Height();
  PW = W + 2 * K;
  PH = H + 2 * K;
  std::vector<uint8_t> P(size_t(PW) * size_t(PH), 0);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X) P[size_t(Y + K) * size_t(PW) + size_t(X + K)] = uint8_t(Src.Pixel(X, Y) >> 24);
  auto Pass = [&](int32_t Count, auto&& At) {
    std::vector<int32_t> In(static_cast<size_t>(Count), 0);
    for (int32_t I = 0; I < Count; ++I) In[size_t(I)] = At(I);
    for (int32_t I = 0; I < Count; ++I) {
      int32_t Sum = 0;
      for (int32_t J = std::max(0, I - B); J <= std::min(Count - 1, I + B); ++J) Sum += In[size_t(J)];
      At(I) = uint8_t((Sum + (2 * B + 1) / 2) / (2 * B + 1));
    }
  };
  for (int R = 0; R < 3; ++R)
    for (int32_t Y = 0; Y < PH; ++Y) Pass(PW, [&](int32_t I) -> uint8_t& { return P[size_t(Y) * size_t(PW) + size_t(I)]; });
  for (int R = 0; R < 3; ++R)
    for (int32_t X = 0; X < PW; ++X) Pass(PH, [&](int32_t I) -> uint8_t& { return P[size_t(I) * size_t(PW) + size_t(X)]; });
  return P;
}

TEST(SoftShadow, ShadowAlphaIsTheThreeBoxPassBlurOfTheAlpha) {
  struct Case {
    int32_t W, H;
    float Radius;
    int32_t DX, DY;
  };
  // Odd and tiny sizes (smaller than the box), offsets either way, several radii.
  const Case Cases[] = {{37, 23, 15, 8, 8}, {5, 3, 9, -4, 2}, {64, 64, 1, 0, 0}, {1, 1, 30, 3, -7}, {50, 9, 7.5f, -2, -2}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.W << "x" << C.H << " r " << C.Radius);
    TBitmap32 Src(C.W, C.H);
    for (int32_t Y = 0; Y < C.H; ++Y)
      for (int32_t X = 0; X < C.W; ++X) {
        // Opaque with holes and partial alpha: every sum range is visited.
        const uint32_t A = (X * 7 + Y * 13) % 5 == 0 ? 0 : (X + Y) % 3 == 0 ? 128 : 255;
        Src.SetPixel(X, Y, (A << 24) | 0x00336699u);
      }
    TBitmap32 Dst;
    TPoint Origin;
    DrawSoftShadow(Src, Dst, C.Radius, C.DX, C.DY, 0xFF000000u, &Origin);
    const int32_t B = std::max(1, int32_t(std::ceil(C.Radius / 3.0))), K = 3 * B;
    int32_t PW = 0, PH = 0;
    const std::vector<uint8_t> Ref = ReferencePlane(Src, B, PW, PH);
    // Where the picture does not cover it, a pixel is the shadow alone.
    const int32_t SX = Origin.X + C.DX - K, SY = Origin.Y + C.DY - K;
    int32_t Checked = 0;
    for (int32_t Y = 0; Y < PH; ++Y)
      for (int32_t X = 0; X < PW; ++X) {
        const int32_t PX = SX + X - Origin.X, PY = SY + Y - Origin.Y;
        if (PX >= 0 && PY >= 0 && PX < C.W && PY < C.H) continue;
        const uint8_t A = Ref[size_t(Y) * size_t(PW) + size_t(X)];
        ASSERT_EQ(Dst.Pixel(SX + X, SY + Y), A ? TColor32(A) << 24 : 0u) << X << "," << Y;
        ++Checked;
      }
    EXPECT_GT(Checked, 0);
  }
}

}  // namespace
}  // namespace mozaro
