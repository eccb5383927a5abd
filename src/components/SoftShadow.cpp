#include "components/SoftShadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mozaro {

namespace {

/// One box pass of radius B over Count values spaced Step apart, with zeros outside.
void BoxPass(uint8_t* Data, int32_t Count, int32_t Step, int32_t B, std::vector<uint8_t>& Tmp) {
  Tmp.resize(size_t(Count));
  for (int32_t I = 0; I < Count; ++I) Tmp[size_t(I)] = Data[size_t(I) * size_t(Step)];
  const int32_t Width = 2 * B + 1;
  int32_t Sum = 0;
  for (int32_t I = 0; I <= std::min(B, Count - 1); ++I) Sum += Tmp[size_t(I)];
  for (int32_t I = 0; I < Count; ++I) {
    Data[size_t(I) * size_t(Step)] = uint8_t((Sum + Width / 2) / Width);
    const int32_t In = I + B + 1, Out = I - B;
    if (In < Count) Sum += Tmp[size_t(In)];
    if (Out >= 0) Sum -= Tmp[size_t(Out)];
  }
}

}  // namespace

void DrawSoftShadow(const TBitmap32& Src, TBitmap32& Dst, float Radius, int32_t OffsetX, int32_t OffsetY,
                    TColor32 Color, TPoint* SrcOrigin) {
  if (Src.Empty()) {
    Dst.SetSize(0, 0);
    return;
  }
  const int32_t W = Src.Width(), H = Src.Height();
  // Three passes of radius B spread the alpha by 3·B on each side.
  const int32_t B = Radius > 0 ? std::max(1, int32_t(std::ceil(double(Radius) / 3.0))) : 0;
  const int32_t K = 3 * B;
  const int32_t PW = W + 2 * K, PH = H + 2 * K;
  std::vector<uint8_t> Plane(size_t(PW) * size_t(PH), 0);
  for (int32_t Y = 0; Y < H; ++Y) {
    const TColor32* Line = Src.ScanLine(Y);
    uint8_t* P = Plane.data() + size_t(Y + K) * size_t(PW) + size_t(K);
    for (int32_t X = 0; X < W; ++X) P[X] = uint8_t(Line[X] >> 24);
  }
  if (B > 0) {
    std::vector<uint8_t> Tmp;
    for (int32_t Y = K; Y < K + H; ++Y) {
      for (int Pass = 0; Pass < 3; ++Pass) BoxPass(Plane.data() + size_t(Y) * size_t(PW), PW, 1, B, Tmp);
    }
    for (int32_t X = 0; X < PW; ++X) {
      for (int Pass = 0; Pass < 3; ++Pass) BoxPass(Plane.data() + X, PH, PW, B, Tmp);
    }
  }

  // Canvas: the union of the picture at (0, 0) and the shadow plane at (dx − K, dy − K).
  const int32_t MinX = std::min(0, OffsetX - K), MinY = std::min(0, OffsetY - K);
  const int32_t MaxX = std::max(W, OffsetX - K + PW), MaxY = std::max(H, OffsetY - K + PH);
  const int32_t SX = OffsetX - K - MinX, SY = OffsetY - K - MinY;  // shadow plane origin
  const int32_t OX = -MinX, OY = -MinY;                            // picture origin
  Dst.SetSize(MaxX - MinX, MaxY - MinY);
  Dst.Clear(0);
  const TColor32 Rgb = Color & 0x00FFFFFF;
  for (int32_t Y = 0; Y < PH; ++Y) {
    TColor32* Out = Dst.ScanLine(Y + SY) + SX;
    const uint8_t* P = Plane.data() + size_t(Y) * size_t(PW);
    for (int32_t X = 0; X < PW; ++X) Out[X] = P[X] ? (Rgb | (TColor32(P[X]) << 24)) : 0;
  }
  for (int32_t Y = 0; Y < H; ++Y) {
    const TColor32* In = Src.ScanLine(Y);
    TColor32* Out = Dst.ScanLine(Y + OY) + OX;
    for (int32_t X = 0; X < W; ++X) Out[X] = MergePixel(In[X], Out[X]);
  }
  Dst.Changed();
  if (SrcOrigin) *SrcOrigin = TPoint{OX, OY};
}

}  // namespace mozaro
