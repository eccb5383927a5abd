#include "components/SoftShadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mozaro {

namespace {

/// Rounded quotients (S + Width / 2) / Width for every sum S of up to Width bytes: a table
/// instead of a division per value.
std::vector<uint8_t> BoxQuotients(int32_t Width) {
  std::vector<uint8_t> Q(size_t(255 * Width + 1));
  for (size_t S = 0; S < Q.size(); ++S) Q[S] = uint8_t((int32_t(S) + Width / 2) / Width);
  return Q;
}

/// One box pass of radius B along a row of Count values, with zeros outside.
void BoxPassRow(uint8_t* Data, int32_t Count, int32_t B, const uint8_t* Quotient, std::vector<uint8_t>& Tmp) {
  Tmp.assign(Data, Data + Count);
  int32_t Sum = 0;
  for (int32_t I = 0; I <= std::min(B, Count - 1); ++I) Sum += Tmp[size_t(I)];
  for (int32_t I = 0; I < Count; ++I) {
    Data[I] = Quotient[Sum];
    const int32_t In = I + B + 1, Out = I - B;
    if (In < Count) Sum += Tmp[size_t(In)];
    if (Out >= 0) Sum -= Tmp[size_t(Out)];
  }
}

/// The same box pass down every column of a Width × Height plane, from In to Out, a row at a
/// time (the running sums of all columns side by side), so memory is read in order.
void BoxPassColumns(const uint8_t* In, uint8_t* Out, int32_t Width, int32_t Height, int32_t B,
                    const uint8_t* Quotient, std::vector<int32_t>& Sum) {
  const size_t W = size_t(Width);
  Sum.assign(W, 0);
  for (int32_t Y = 0; Y <= std::min(B, Height - 1); ++Y) {
    const uint8_t* R = In + size_t(Y) * W;
    for (size_t X = 0; X < W; ++X) Sum[X] += R[X];
  }
  for (int32_t Y = 0; Y < Height; ++Y) {
    uint8_t* D = Out + size_t(Y) * W;
    for (size_t X = 0; X < W; ++X) D[X] = Quotient[Sum[X]];
    if (Y + B + 1 < Height) {
      const uint8_t* R = In + size_t(Y + B + 1) * W;
      for (size_t X = 0; X < W; ++X) Sum[X] += R[X];
    }
    if (Y - B >= 0) {
      const uint8_t* R = In + size_t(Y - B) * W;
      for (size_t X = 0; X < W; ++X) Sum[X] -= R[X];
    }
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
    // Each box pass of a line sees zeros outside it; rows outside the picture stay zero.
    const std::vector<uint8_t> Quotient = BoxQuotients(2 * B + 1);
    std::vector<uint8_t> Tmp;
    for (int32_t Y = K; Y < K + H; ++Y) {
      for (int Pass = 0; Pass < 3; ++Pass) BoxPassRow(Plane.data() + size_t(Y) * size_t(PW), PW, B, Quotient.data(), Tmp);
    }
    std::vector<uint8_t> Other(Plane.size());
    std::vector<int32_t> Sum;
    BoxPassColumns(Plane.data(), Other.data(), PW, PH, B, Quotient.data(), Sum);
    BoxPassColumns(Other.data(), Plane.data(), PW, PH, B, Quotient.data(), Sum);
    BoxPassColumns(Plane.data(), Other.data(), PW, PH, B, Quotient.data(), Sum);
    Plane.swap(Other);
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
