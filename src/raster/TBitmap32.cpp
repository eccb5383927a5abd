/*
 * Implements the 32-bit bitmap: per-pixel merge and blend arithmetic, row combiners with copy
 * paths for opaque chunks, rectangle fills and frames, clipped integer and float lines with an
 * optional stipple, and copying or stretching onto another bitmap. Writes go through ScanLine. The
 * S variants clip to FClipRect, and the T variants combine through FCombineMode. Changes call
 * Changed, which bumps FChangeStamp and fires OnChange unless an update is open, in which case
 * EndUpdate sends one deferred call. DrawTo clips both sides, treats a bitmap drawn onto itself
 * apart, and splits rows over ParallelRows.
 */
#include "raster/TBitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/RasterThreads.h"

namespace mozaro {

// ---------------------------------------------------------------- pixel arithmetic

TColor32 MergePixel(TColor32 F, TColor32 B) {
  // Shortcuts first: an opaque foreground wins and a transparent one leaves B. Over an opaque
  // back, merge equals blend. Over a transparent back, F is kept.
  const uint32_t Fa = F >> 24;
  if (Fa == 255) return F;
  if (Fa == 0) return B;
  const uint32_t Ba = B >> 24;
  if (Ba == 255) return BlendPixel(F, B);
  if (Ba == 0) return F;
  // Weights are scaled by 255 so the division stays integer. Example: both alphas 128, F red 255,
  // B red 0: Wf = 32640, Wb = 16256, W = 48896, so red = (2·8323200 + 48896) / 97792 = 170.
  const uint32_t Wf = Fa * 255;
  const uint32_t Wb = Ba * (255 - Fa);
  const uint32_t W = Wf + Wb;
  TColor32 R = Div255(W) << 24;
  for (int Shift = 0; Shift < 24; Shift += 8) {
    const uint32_t N = ((F >> Shift) & 0xFF) * Wf + ((B >> Shift) & 0xFF) * Wb;
    R |= ((2 * N + W) / (2 * W)) << Shift;  // halves up
  }
  return R;
}

namespace {

__extension__ typedef __int128 Wide;  // products of two 33-bit line lengths

// Packed form of BlendPixel for two channels in 16-bit lanes: exact for every alpha, so the
// loop needs no branches and the compiler vectorises it.
inline uint32_t Div255Pair(uint32_t T) {
  // Adding 128 and then (T + T/256)/256 divides each 16-bit lane by 255 with rounding. A lane
  // holds at most 255·255 + 128 + 254 = 65407, so it never carries into its neighbour. Example:
  // 65025 → 65153 → 65407 → 255.
  T += 0x00800080u;
  return ((T + ((T >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline TColor32 BlendPacked(TColor32 F, TColor32 B, uint32_t A) {
  const uint32_t IA = 255 - A;
  const uint32_t RB = Div255Pair((F & 0x00FF00FFu) * A + (B & 0x00FF00FFu) * IA);
  // The foreground's alpha slot is set to 255, so the alpha lane gives A + Ba·(255 − A)/255. The
  // green lane is blended like red and blue.
  const uint32_t AG = Div255Pair((0x00FF0000u | ((F >> 8) & 0xFFu)) * A + ((B >> 8) & 0x00FF00FFu) * IA);
  return RB | (AG << 8);
}

// Chunk width of the row loops: a chunk whose source is all opaque (photos, mostly) is copied, which
// is what blending and merging give there; the test costs one AND per pixel.
constexpr int32_t Chunk = 16;

inline bool OpaqueChunk(const TColor32* __restrict Src) {
  uint32_t All = 0xFF000000u;
  // The constant has zero colour bits, so the AND keeps 0xFF000000 only when every alpha byte is
  // 255.
  for (int32_t J = 0; J < Chunk; ++J) All &= Src[J];
  return All == 0xFF000000u;
}

__attribute__((target_clones("avx2", "default"))) void BlendRow(const TColor32* __restrict Src,
                                                                TColor32* __restrict Dst, int32_t Count,
                                                                uint32_t Master) {
  // With full master alpha, an opaque source chunk blends to itself, so a copy gives the same
  // bytes.
  if (Master == 255) {
    int32_t I = 0;
    for (; I + Chunk <= Count; I += Chunk) {
      if (OpaqueChunk(Src + I)) {
        std::memcpy(Dst + I, Src + I, Chunk * sizeof(TColor32));
        continue;
      }
      for (int32_t J = I; J < I + Chunk; ++J) Dst[J] = BlendPacked(Src[J], Dst[J], Src[J] >> 24);
    }
    // Pixels left over after the last full chunk take the per-pixel blend even when they are
    // opaque.
    for (; I < Count; ++I) Dst[I] = BlendPacked(Src[I], Dst[I], Src[I] >> 24);
  } else {
    // The master alpha scales each source alpha before blending.
    for (int32_t I = 0; I < Count; ++I) Dst[I] = BlendPacked(Src[I], Dst[I], Div255((Src[I] >> 24) * Master));
  }
}

// Over an opaque destination merge equals blend, and page buffers are mostly opaque: chunks
// whose destination is all opaque take the vectorised blend, the rest the exact division.
__attribute__((target_clones("avx2", "default"))) void MergeRow(const TColor32* __restrict Src,
                                                                TColor32* __restrict Dst, int32_t Count,
                                                                uint32_t Master) {
  int32_t I = 0;
  for (; I + Chunk <= Count; I += Chunk) {
    // The copy applies only when Master is 255, because a lower master alpha turns opaque source
    // pixels translucent.
    if (Master == 255 && OpaqueChunk(Src + I)) {
      std::memcpy(Dst + I, Src + I, Chunk * sizeof(TColor32));
      continue;
    }
    uint32_t AllOpaque = 0xFF000000u;
    for (int32_t J = 0; J < Chunk; ++J) AllOpaque &= Dst[I + J];
    if (AllOpaque == 0xFF000000u) {
      for (int32_t J = 0; J < Chunk; ++J) {
        const uint32_t A = Master == 255 ? Src[I + J] >> 24 : Div255((Src[I + J] >> 24) * Master);
        Dst[I + J] = BlendPacked(Src[I + J], Dst[I + J], A);
      }
      continue;
    }
    // The destination has translucent pixels, so each pixel takes the exact MergePixel division.
    // Transparent sources are skipped because they leave the destination unchanged.
    for (int32_t J = I; J < I + Chunk; ++J) {
      const TColor32 F = Master == 255 ? Src[J] : ScaleAlpha(Src[J], Master);
      if ((F >> 24) != 0) Dst[J] = MergePixel(F, Dst[J]);
    }
  }
  for (; I < Count; ++I) {
    const TColor32 F = Master == 255 ? Src[I] : ScaleAlpha(Src[I], Master);
    if ((F >> 24) != 0) Dst[I] = MergePixel(F, Dst[I]);
  }
}

}  // namespace

void CombineRow(const TColor32* Src, TColor32* Dst, int32_t Count, TDrawMode DrawMode, TCombineMode CombineMode,
                uint8_t Master) {
  if (Count <= 0) return;
  // Any mode other than blend copies the row. memmove is used because a bitmap drawing onto itself
  // can pass overlapping spans.
  if (DrawMode != TDrawMode::dmBlend) {
    std::memmove(Dst, Src, size_t(Count) * sizeof(TColor32));
    return;
  }
  // A master alpha of 0 makes every source pixel transparent, so Dst stays as it is.
  if (Master == 0) return;
  if (CombineMode == TCombineMode::cmMerge)
    MergeRow(Src, Dst, Count, Master);
  else
    BlendRow(Src, Dst, Count, Master);
}

// ---------------------------------------------------------------- construction

TBitmap32::TBitmap32() : FResampler(std::make_unique<TNearestResampler>()) {}

// Delegates first so that the default nearest resampler exists before SetSize notifies.
TBitmap32::TBitmap32(int32_t W, int32_t H) : TBitmap32() { SetSize(W, H); }

TBitmap32::~TBitmap32() = default;

// Copies pixels and drawing settings but resets the clip to the full bounds. The resampler is
// cloned, so the two bitmaps never share one. Stipple, OnChange and update state stay as they
// were.
void TBitmap32::Assign(const TBitmap32& Source) {
  if (&Source == this) return;
  FWidth = Source.FWidth;
  FHeight = Source.FHeight;
  FBits = Source.FBits;
  FClipRect = BoundsRect();
  FDrawMode = Source.FDrawMode;
  FCombineMode = Source.FCombineMode;
  FMasterAlpha = Source.FMasterAlpha;
  FOuterColor = Source.FOuterColor;
  FResampler = Source.FResampler->Clone();
  Changed();
}

void TBitmap32::SetSize(int32_t W, int32_t H) {
  // Any dimension below 1 makes the bitmap 0×0; SetSize(5, 0) gives 0×0. An unchanged size returns
  // early, keeping the pixels and skipping the notification. Otherwise all pixels become 0 and the
  // clip covers the new bounds.
  if (W < 1 || H < 1) W = H = 0;
  if (W == FWidth && H == FHeight) return;
  FBits.assign(size_t(W) * size_t(H), 0);
  FBits.shrink_to_fit();
  FWidth = W;
  FHeight = H;
  FClipRect = BoundsRect();
  Changed();
}

void TBitmap32::SetResampler(std::unique_ptr<TCustomResampler> Value) {
  // A null value falls back to the nearest resampler. The stamp moves, but OnChange is not called.
  FResampler = Value ? std::move(Value) : std::make_unique<TNearestResampler>();
  ++FChangeStamp;
}

// Normalising first lets reversed edges clip correctly; the result always lies within the bounds.
void TBitmap32::SetClipRect(TRect Value) { FClipRect = IntersectRect(NormalizedRect(Value), BoundsRect()); }

void TBitmap32::Changed() {
  ++FChangeStamp;
  // The stamp moves on every call, even while notification is deferred.
  if (FUpdateCount > 0) {
    FChangedWhileUpdating = true;
    return;
  }
  if (OnChange) OnChange();
}

void TBitmap32::EndUpdate() {
  // An unmatched EndUpdate is ignored. Only the outermost one sends the single deferred
  // notification.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0 && FChangedWhileUpdating) {
    FChangedWhileUpdating = false;
    Changed();
  }
}

// ---------------------------------------------------------------- pixels

TColor32 TBitmap32::CombineOne(TColor32 F, TColor32 B) const {
  return FCombineMode == TCombineMode::cmMerge ? MergePixel(F, B) : BlendPixel(F, B);
}

TColor32 TBitmap32::PixelS(int32_t X, int32_t Y) const {
  // Tests the bitmap bounds, not the clip rectangle.
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return FOuterColor;
  return Pixel(X, Y);
}

void TBitmap32::SetPixelS(int32_t X, int32_t Y, TColor32 C) {
  if (FClipRect.Contains(TPoint{X, Y})) SetPixel(X, Y, C);
}

void TBitmap32::SetPixelT(int32_t X, int32_t Y, TColor32 C) {
  // Takes no bounds check, so X and Y must lie inside the bitmap; SetPixelTS is the clipped form.
  TColor32& P = ScanLine(Y)[X];
  P = CombineOne(C, P);
}

void TBitmap32::SetPixelTS(int32_t X, int32_t Y, TColor32 C) {
  if (FClipRect.Contains(TPoint{X, Y})) SetPixelT(X, Y, C);
}

// ---------------------------------------------------------------- rectangles

void TBitmap32::FillSpan(TColor32* P, int32_t Count, TColor32 C, bool Blended) {
  // Unblended spans overwrite pixels. Blended ones go pixel by pixel through the bitmap's combine
  // mode.
  if (!Blended) {
    std::fill(P, P + Count, C);
  } else if (FCombineMode == TCombineMode::cmMerge) {
    for (int32_t I = 0; I < Count; ++I) P[I] = MergePixel(C, P[I]);
  } else {
    for (int32_t I = 0; I < Count; ++I) P[I] = BlendPixel(C, P[I]);
  }
}

void TBitmap32::Clear(TColor32 C) {
  std::fill(FBits.begin(), FBits.end(), C);
  Changed();
}

void TBitmap32::FillRect(TRect R, TColor32 C) {
  // Clips to the bounds only, not to FClipRect (FillRectS adds that). Changed fires only if some
  // pixel was filled.
  R = IntersectRect(R, BoundsRect());
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) FillSpan(ScanLine(Y) + R.Left, R.Width(), C, false);
  if (!R.IsEmpty()) Changed();
}

void TBitmap32::FillRectS(TRect R, TColor32 C) { FillRect(IntersectRect(R, FClipRect), C); }

void TBitmap32::FillRectT(TRect R, TColor32 C) {
  R = IntersectRect(R, BoundsRect());
  // A fully transparent colour would leave every pixel unchanged, so it returns without a
  // notification.
  if ((C >> 24) == 0) return;
  for (int32_t Y = R.Top; Y < R.Bottom; ++Y) FillSpan(ScanLine(Y) + R.Left, R.Width(), C, true);
  if (!R.IsEmpty()) Changed();
}

void TBitmap32::FillRectTS(TRect R, TColor32 C) { FillRectT(IntersectRect(R, FClipRect), C); }

void TBitmap32::FrameRectS(TRect R, TColor32 C) {
  R = NormalizedRect(R);
  if (R.IsEmpty()) return;
  // The scope folds up to four notifications into one. Each edge skips pixels already drawn, so a
  // blended frame never covers a pixel twice. Example: a 3×1 rectangle draws only its top row,
  // since the side spans from Top + 1 to Bottom − 1 are empty.
  TBitmapUpdateScope Update(*this);
  FillRectS(TRect{R.Left, R.Top, R.Right, R.Top + 1}, C);
  if (R.Height() > 1) FillRectS(TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom}, C);
  FillRectS(TRect{R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1}, C);
  if (R.Width() > 1) FillRectS(TRect{R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1}, C);
}

void TBitmap32::FrameRectTS(TRect R, TColor32 C) {
  R = NormalizedRect(R);
  if (R.IsEmpty()) return;
  TBitmapUpdateScope Update(*this);
  FillRectTS(TRect{R.Left, R.Top, R.Right, R.Top + 1}, C);
  if (R.Height() > 1) FillRectTS(TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom}, C);
  FillRectTS(TRect{R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1}, C);
  if (R.Width() > 1) FillRectTS(TRect{R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1}, C);
}

// ---------------------------------------------------------------- lines

void TBitmap32::LineImpl(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 C, bool DrawLast, bool Blended) {
  // Bresenham in closed form: step k on the major axis has the minor offset
  // floor((2·k·minor + major) / (2·major)), so the walk can start and stop at the clip
  // rectangle and far-away end points cost nothing.
  const int64_t DX = int64_t(X2) - X1, DY = int64_t(Y2) - Y1;
  // Example: from (0,0) to (4,2), Major = 4 and Minor = 2. Step k gets offset (4k + 4)/8, giving
  // 0, 1, 1, 2, 2, so the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
  const bool XMajor = std::abs(DX) >= std::abs(DY);
  const int64_t Major = XMajor ? std::abs(DX) : std::abs(DY), Minor = XMajor ? std::abs(DY) : std::abs(DX);
  const int64_t SMaj = (XMajor ? DX : DY) < 0 ? -1 : 1, SMin = (XMajor ? DY : DX) < 0 ? -1 : 1;
  const int64_t M0 = XMajor ? X1 : Y1, N0 = XMajor ? Y1 : X1;
  const int64_t Lo = XMajor ? FClipRect.Left : FClipRect.Top, Hi = XMajor ? FClipRect.Right : FClipRect.Bottom;
  // DrawLast = false leaves out the end point, so a line whose two ends coincide then draws
  // nothing.
  const int64_t Last = DrawLast ? Major : Major - 1;
  if (Last < 0 || FClipRect.IsEmpty()) return;
  // Steps whose major coordinate lies in [Lo, Hi).
  int64_t K0 = SMaj > 0 ? Lo - M0 : M0 - (Hi - 1);
  int64_t K1 = SMaj > 0 ? Hi - 1 - M0 : M0 - Lo;
  K0 = std::max<int64_t>(K0, 0);
  K1 = std::min<int64_t>(K1, Last);
  bool Any = false;
  for (int64_t K = K0; K <= K1; ++K) {
    const int64_t Off =
        Major == 0 ? 0 : int64_t((Wide(2) * Wide(K) * Wide(Minor) + Wide(Major)) / (Wide(2) * Wide(Major)));
    const int64_t M = M0 + SMaj * K, N = N0 + SMin * Off;
    const int64_t X = XMajor ? M : N, Y = XMajor ? N : M;
    if (X < FClipRect.Left || X >= FClipRect.Right || Y < FClipRect.Top || Y >= FClipRect.Bottom) continue;
    TColor32& P = ScanLine(int32_t(Y))[X];
    P = Blended ? CombineOne(C, P) : C;
    Any = true;
  }
  if (Any) Changed();
}

void TBitmap32::LineS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 C, bool DrawLast) {
  LineImpl(X1, Y1, X2, Y2, C, DrawLast, false);
}

void TBitmap32::LineTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 C, bool DrawLast) {
  LineImpl(X1, Y1, X2, Y2, C, DrawLast, true);
}

void TBitmap32::LineFImpl(float X1, float Y1, float X2, float Y2, TColor32 C, bool Stippled) {
  // Non-finite ends draw nothing and leave the stipple phase as it was.
  if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(X2) || !std::isfinite(Y2)) return;
  const double DX = double(X2) - X1, DY = double(Y2) - Y1;
  const double Len = std::max(std::fabs(DX), std::fabs(DY));
  // Caps the length so that Round64 stays within int64.
  if (Len > 4e18) return;
  // N steps are drawn at K = 0 … N − 1, so the end point is not drawn. Example: (0,0) to (3,1.5)
  // gives SX = 1 and SY = 0.5. Y rounds 0, 0.5→0, 1, giving pixels (0,0), (1,0), (2,1).
  const int64_t N = Round64(Len);
  if (N <= 0) return;
  const double SX = DX / double(N), SY = DY / double(N);
  // Steps whose major coordinate can fall inside the clip rectangle (one step of margin).
  const bool XMajor = std::fabs(DX) >= std::fabs(DY);
  const double S = XMajor ? SX : SY, P0 = XMajor ? X1 : Y1;
  const double Lo = XMajor ? FClipRect.Left : FClipRect.Top, Hi = XMajor ? FClipRect.Right : FClipRect.Bottom;
  // S is nonzero because the major extent equals Len > 0. The one-pixel margin covers points that
  // rounding moves by up to half a pixel.
  double KA = (Lo - 1 - P0) / S, KB = (Hi + 1 - P0) / S;
  if (KA > KB) std::swap(KA, KB);
  const int64_t K0 = int64_t(std::clamp(std::floor(KA), 0.0, double(N)));
  const int64_t K1 = int64_t(std::clamp(std::ceil(KB), 0.0, double(N)));
  // Skipped leading steps advance the stipple so that the visible part keeps the phase of an
  // unclipped line.
  if (Stippled) AdvanceStipple(K0);
  bool Any = false;
  for (int64_t K = K0; K < K1; ++K) {
    const double XF = X1 + SX * double(K), YF = Y1 + SY * double(K);
    const TColor32 Col = Stippled ? GetStippleColor() : C;
    const int64_t X = Round64(XF), Y = Round64(YF);
    if (X < FClipRect.Left || X >= FClipRect.Right || Y < FClipRect.Top || Y >= FClipRect.Bottom) continue;
    TColor32& P = ScanLine(int32_t(Y))[X];
    P = Stippled ? CombineOne(Col, P) : Col;
    Any = true;
  }
  // K0 ≤ K1, so this adds the N − K1 trailing steps. In total the counter moves once per step,
  // including pixels rejected on the minor axis below.
  if (Stippled) AdvanceStipple(N - std::max(K0, K1));
  if (Any) Changed();
}

void TBitmap32::AdvanceStipple(int64_t Steps) {
  const size_t L = FStipple.size();
  if (L == 0 || Steps <= 0) return;
  // Keeps the counter in [0, L); fmod can return a negative value, which is shifted up, and a
  // non-finite result restarts at 0.
  double Counter = std::fmod(double(FStippleCounter) + double(Steps) * FStippleStep, double(L));
  if (!std::isfinite(Counter)) Counter = 0;
  if (Counter < 0) Counter += double(L);
  FStippleCounter = float(Counter);
}

void TBitmap32::LineFS(float X1, float Y1, float X2, float Y2, TColor32 C) { LineFImpl(X1, Y1, X2, Y2, C, false); }

void TBitmap32::LineFSP(float X1, float Y1, float X2, float Y2) { LineFImpl(X1, Y1, X2, Y2, 0, true); }

TColor32 TBitmap32::GetStippleColor() {
  const size_t L = FStipple.size();
  if (L == 0) return 0;
  double Counter = std::fmod(double(FStippleCounter), double(L));
  if (!std::isfinite(Counter)) Counter = 0;
  if (Counter < 0) Counter += double(L);
  size_t I0 = size_t(Counter);
  // Adding L to a tiny negative remainder can round to exactly L, which would index past the end.
  if (I0 >= L) I0 = 0;
  const size_t I1 = (I0 + 1) % L;
  // Interpolates linearly between this entry and the next, wrapping at the end, with an 8-bit
  // weight. Example: counter 2.25 with L = 4 gives I0 = 2, I1 = 3, W1 = 64, and each channel =
  // (c0·192 + c1·64 + 128) >> 8.
  const uint32_t W1 = uint32_t(std::lround((Counter - double(I0)) * 256));
  TColor32 R = FStipple[I0];
  if (W1 != 0) {
    const TColor32 C0 = FStipple[I0], C1 = FStipple[I1];
    R = 0;
    for (int Shift = 0; Shift < 32; Shift += 8)
      R |= ((((C0 >> Shift) & 0xFF) * (256 - W1) + ((C1 >> Shift) & 0xFF) * W1 + 128) >> 8) << Shift;
  }
  FStippleCounter = float(Counter + FStippleStep);
  return R;
}

// ---------------------------------------------------------------- drawing onto another bitmap

void TBitmap32::DrawTo(TBitmap32& Dst) const { DrawTo(Dst, 0, 0, BoundsRect()); }

void TBitmap32::DrawTo(TBitmap32& Dst, int32_t DstX, int32_t DstY) const { DrawTo(Dst, DstX, DstY, BoundsRect()); }

void TBitmap32::DrawTo(TBitmap32& Dst, int32_t DstX, int32_t DstY, TRect SrcRect) const {
  const TRect Src = NormalizedRect(SrcRect);
  TRect Clipped = IntersectRect(Src, BoundsRect());
  if (Clipped.IsEmpty()) return;
  // Shifts the destination by what clipping cut from the source. Example: SrcRect.Left = −3 gives
  // Clipped.Left = 0 and DstX += 3.
  DstX += Clipped.Left - Src.Left;
  DstY += Clipped.Top - Src.Top;
  const TRect D = IntersectRect(TRect{DstX, DstY, DstX + Clipped.Width(), DstY + Clipped.Height()}, Dst.ClipRect());
  if (D.IsEmpty()) return;
  if (this == &Dst && FDrawMode == TDrawMode::dmBlend) {
    // Blending a bitmap onto itself: the rows may overlap, so blend from a copy.
    TBitmap32 Copy;
    Copy.Assign(*this);
    // Passes the original position and SrcRect so the copy repeats the same clipping.
    Copy.DrawTo(Dst, DstX - (Clipped.Left - Src.Left), DstY - (Clipped.Top - Src.Top), SrcRect);
    return;
  }
  // Adding OX and OY to a destination coordinate gives its source coordinate.
  const int32_t OX = Clipped.Left - DstX, OY = Clipped.Top - DstY;
  const TDrawMode DM = FDrawMode;
  const TCombineMode CM = FCombineMode;
  const uint8_t MA = FMasterAlpha;
  if (this == &Dst && DM == TDrawMode::dmOpaque) {
    // Overlapping copy inside one bitmap: walk rows in the safe direction.
    if (OY < 0) {
      for (int32_t Y = D.Bottom - 1; Y >= D.Top; --Y)
        CombineRow(ScanLine(Y + OY) + D.Left + OX, Dst.ScanLine(Y) + D.Left, D.Width(), DM, CM, MA);
    } else {
      for (int32_t Y = D.Top; Y < D.Bottom; ++Y)
        CombineRow(ScanLine(Y + OY) + D.Left + OX, Dst.ScanLine(Y) + D.Left, D.Width(), DM, CM, MA);
    }
  } else {
    // Each thread writes distinct destination rows, and the source is another bitmap here.
    detail::ParallelRows(D.Height(), int64_t(D.Width()) * D.Height(), [&](int32_t B, int32_t E) {
      for (int32_t Y = D.Top + B; Y < D.Top + E; ++Y)
        CombineRow(ScanLine(Y + OY) + D.Left + OX, Dst.ScanLine(Y) + D.Left, D.Width(), DM, CM, MA);
    });
  }
  Dst.Changed();
}

void TBitmap32::DrawTo(TBitmap32& Dst, TRect DstRect) const { DrawTo(Dst, DstRect, BoundsRect()); }

void TBitmap32::DrawTo(TBitmap32& Dst, TRect DstRect, TRect SrcRect) const {
  const TRect Src = IntersectRect(NormalizedRect(SrcRect), BoundsRect());
  if (Src.IsEmpty()) return;
  // Reversed DstRect edges request a mirrored image.
  const bool FlipX = DstRect.Left > DstRect.Right, FlipY = DstRect.Top > DstRect.Bottom;
  const TRect D = NormalizedRect(DstRect);
  if (D.IsEmpty()) return;
  // Same size and no mirror means no resampling, so the plain copy path runs.
  if (!FlipX && !FlipY && D.Width() == Src.Width() && D.Height() == Src.Height()) {
    DrawTo(Dst, D.Left, D.Top, Src);
    return;
  }
  const TRect Vis = IntersectRect(D, Dst.ClipRect());
  if (Vis.IsEmpty()) return;
  // The visible part in the stretched image's own coordinates (mirrored back when flipped).
  TRect Local = OffsetRect(Vis, -D.Left, -D.Top);
  // Mirrors the visible span inside the stretched image. Example: width 10 with local columns [2,
  // 5) gives [5, 8), which is then reversed per row.
  if (FlipX) Local = TRect{D.Width() - Local.Right, Local.Top, D.Width() - Local.Left, Local.Bottom};
  if (FlipY) Local = TRect{Local.Left, D.Height() - Local.Bottom, Local.Right, D.Height() - Local.Top};
  const int32_t W = Local.Width(), H = Local.Height();
  // Opaque, unmirrored drawing onto another bitmap stretches straight into Dst with its row
  // stride. Everything else goes through a W×H temporary and CombineRow.
  const bool Direct = !FlipX && !FlipY && FDrawMode == TDrawMode::dmOpaque && this != &Dst;
  if (Direct) {
    FResampler->Stretch(Dst.ScanLine(Vis.Top) + Vis.Left, Dst.Width(), D.Width(), D.Height(), Local, *this, Src);
  } else {
    std::vector<TColor32> Tmp(size_t(W) * size_t(H));
    FResampler->Stretch(Tmp.data(), W, D.Width(), D.Height(), Local, *this, Src);
    if (FlipX) {
      for (int32_t Y = 0; Y < H; ++Y) std::reverse(Tmp.begin() + ptrdiff_t(Y) * W, Tmp.begin() + ptrdiff_t(Y + 1) * W);
    }
    const TDrawMode DM = FDrawMode;
    const TCombineMode CM = FCombineMode;
    const uint8_t MA = FMasterAlpha;
    detail::ParallelRows(H, int64_t(W) * H, [&](int32_t B, int32_t E) {
      for (int32_t Y = B; Y < E; ++Y) {
        // Mirroring vertically reads the temporary's rows in reverse.
        const int32_t SrcRow = FlipY ? H - 1 - Y : Y;
        CombineRow(Tmp.data() + size_t(SrcRow) * W, Dst.ScanLine(Vis.Top + Y) + Vis.Left, W, DM, CM, MA);
      }
    });
  }
  Dst.Changed();
}

}  // namespace mozaro
