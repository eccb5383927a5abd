#include "components/TGR32_FrameEdge.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mozaro {

namespace {

/// Pieces along one side of inner length Inner, and their length.
void SidePieces(double Inner, double S, int32_t& N, double& Length) {
  if (Inner <= 0) {
    // No inner length (the corners meet): no pieces; the inset is the full thickness.
    N = 0;
    Length = S;
    return;
  }
  const double Ratio = Inner / S;
  N = int32_t(std::ceil(Ratio));
  double K = N / Ratio;
  if (K < 1) K = 1;
  Length = S / K;
}

}  // namespace

TGR32_FrameEdgeLayout FrameEdgeLayout(int32_t W, int32_t H, double Size) {
  TGR32_FrameEdgeLayout L;
  if (W < 1 || H < 1 || !std::isfinite(Size)) return L;
  double S = (W + H) / 2.0 / 100.0 * Size;
  if (!(S > 0)) return L;
  // A border thicker than half the shorter side would leave a negative inner length (and
  // piece counts of zero or below): the corners meet instead.
  S = std::min(S, std::min(W, H) / 2.0);
  L.RoundS = Round(S);
  if (L.RoundS < 1) return L;
  L.S = S;
  SidePieces(W - 2 * S, S, L.NX, L.SX);
  SidePieces(H - 2 * S, S, L.NY, L.SY);
  L.Inner = TRect{Round(L.SX), Round(L.SY), Round(W - L.SX), Round(H - L.SY)};
  L.Valid = true;
  return L;
}

void RotateCounterClockwise(const TBitmap32& Src, TBitmap32& Dst) {
  const int32_t W = Src.Width(), H = Src.Height();
  Dst.SetSize(H, W);
  if (Dst.Empty()) return;
  // Dst(x, y) = Src(W − 1 − y, x): Src's top row becomes Dst's left column, read bottom up.
  for (int32_t Y = 0; Y < W; ++Y) {
    TColor32* D = Dst.ScanLine(Y);
    const int32_t SX = W - 1 - Y;
    for (int32_t X = 0; X < H; ++X) D[X] = Src.Pixel(SX, X);
  }
  Dst.Changed();
}

void RotateClockwise(const TBitmap32& Src, TBitmap32& Dst) {
  const int32_t W = Src.Width(), H = Src.Height();
  Dst.SetSize(H, W);
  if (Dst.Empty()) return;
  // Dst(x, y) = Src(y, H − 1 − x): Src's left column becomes Dst's top row.
  for (int32_t Y = 0; Y < W; ++Y) {
    TColor32* D = Dst.ScanLine(Y);
    for (int32_t X = 0; X < H; ++X) D[X] = Src.Pixel(Y, H - 1 - X);
  }
  Dst.Changed();
}

void FlipBitmap(TBitmap32& B, bool Horizontal) {
  const int32_t W = B.Width(), H = B.Height();
  if (B.Empty()) return;
  if (Horizontal) {
    for (int32_t Y = 0; Y < H; ++Y) std::reverse(B.ScanLine(Y), B.ScanLine(Y) + W);
  } else {
    for (int32_t Y = 0; Y < H / 2; ++Y) std::swap_ranges(B.ScanLine(Y), B.ScanLine(Y) + W, B.ScanLine(H - 1 - Y));
  }
  B.Changed();
}

void MitredCorner(const TBitmap32& T, TBitmap32& C) {
  RotateCounterClockwise(T, C);
  // T is square, so C has T's size and the pixels pair up.
  const int32_t N = std::min(T.Width(), T.Height());
  for (int32_t Y = 0; Y < N; ++Y) {
    TColor32* D = C.ScanLine(Y);
    const TColor32* S = T.ScanLine(Y);
    for (int32_t X = Y + 1; X < N; ++X) D[X] = S[X];
  }
  C.Changed();
}

}  // namespace mozaro
