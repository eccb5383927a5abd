// The 32-bit ARGB bitmap of the engine: pixels, drawing, blending and stretching.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "raster/Geometry.h"
#include "raster/TColor32.h"
#include "raster/TResampler.h"

namespace mozaro {

/// How a bitmap is drawn onto another: copied, or blended by its alpha (and MasterAlpha).
enum class TDrawMode : uint8_t { dmOpaque = 0, dmBlend = 1 };
/// How a blended colour meets the destination. See BlendPixel and MergePixel.
enum class TCombineMode : uint8_t { cmBlend = 0, cmMerge = 1 };

// ---------------------------------------------------------------- pixel arithmetic

/// round(X / 255) for 0 <= X <= 255·255 (exact; X/255 is never a half).
constexpr uint32_t Div255(uint32_t X) { return ((X + 128) * 257) >> 16; }

/// cmBlend of colour F onto B: every colour channel is round(f·a + b·(255 − a)) / 255 with
/// a = F's alpha, whatever B's alpha (the destination is treated as opaque); the alpha
/// becomes round(a·255 + b_a·(255 − a)) / 255, so an opaque destination stays opaque.
constexpr TColor32 BlendPixel(TColor32 F, TColor32 B) {
  const uint32_t A = F >> 24;
  if (A == 255) return F;
  if (A == 0) return B;
  const uint32_t IA = 255 - A;
  uint32_t R = 0;
  for (int Shift = 0; Shift < 24; Shift += 8)
    R |= Div255(((F >> Shift) & 0xFF) * A + ((B >> Shift) & 0xFF) * IA) << Shift;
  R |= Div255(255 * A + (B >> 24) * IA) << 24;
  return R;
}

/// cmMerge: Porter-Duff "over" of non-premultiplied colours. With Wf = a_f·255 and
/// Wb = a_b·(255 − a_f): alpha = round((Wf + Wb) / 255) and each channel is
/// round((f·Wf + b·Wb) / (Wf + Wb)) with halves rounded up; a fully transparent F leaves B as it is.
/// Over an opaque destination this equals BlendPixel exactly.
TColor32 MergePixel(TColor32 F, TColor32 B);

/// F with its alpha scaled by Master/255 (rounded).
constexpr TColor32 ScaleAlpha(TColor32 F, uint32_t Master) {
  return (F & 0x00FFFFFF) | (Div255((F >> 24) * Master) << 24);
}

/// Combines a row of Count source pixels onto Dst: dmOpaque copies; dmBlend scales alpha by
/// Master and blends or merges. Vectorised; equals the per-pixel functions above exactly.
void CombineRow(const TColor32* Src, TColor32* Dst, int32_t Count, TDrawMode DrawMode, TCombineMode CombineMode,
                uint8_t Master);

// ---------------------------------------------------------------- bitmap

/// A W × H array of TColor32 in rows (stride = width) with the drawing state that goes with it:
/// draw and combine mode, master alpha, clip rectangle, outer colour, stipple and resampler.
/// Not copyable: Assign is the copy.
///
/// Change notification: Changed() (OnChange, unless inside BeginUpdate/EndUpdate, where it is
/// delivered once by the last EndUpdate) follows SetSize, Assign, Clear, the FillRect/FrameRect/
/// Line operations and every draw onto this bitmap. Pixel setters and direct writes through
/// Bits() do not notify; callers call Changed() themselves.
///
/// The "T" operations (SetPixelT, FillRectT, LineTS, LineFSP …) blend the given colour with
/// this bitmap's CombineMode; MasterAlpha and DrawMode only matter when this bitmap is drawn
/// onto another one. dmOpaque copies source pixels unchanged (MasterAlpha is ignored).
class TBitmap32 {
 public:
  TBitmap32();
  TBitmap32(int32_t W, int32_t H);
  TBitmap32(const TBitmap32&) = delete;
  TBitmap32& operator=(const TBitmap32&) = delete;
  virtual ~TBitmap32();

  /// Pixels, draw and combine mode, master alpha, outer colour and resampler (class, pixel
  /// access, kernel). Clip rectangle is reset to the new bounds; stipple not copied.
  virtual void Assign(const TBitmap32& Source);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
  TRect BoundsRect() const { return TRect{0, 0, FWidth, FHeight}; }
  /// New pixels are 0; a size below 1 on either side gives an empty 0 × 0 bitmap. Resets the
  /// clip rectangle. Does nothing (no notification) when the size is unchanged.
  void SetSize(int32_t W, int32_t H);
  /// Releases the pixels (0 × 0).
  void Delete() { SetSize(0, 0); }

  TColor32* Bits() { return FBits.data(); }
  const TColor32* Bits() const { return FBits.data(); }
  TColor32* ScanLine(int32_t Y) { return FBits.data() + size_t(Y) * size_t(FWidth); }
  const TColor32* ScanLine(int32_t Y) const { return FBits.data() + size_t(Y) * size_t(FWidth); }

  // ---- pixels
  TColor32 Pixel(int32_t X, int32_t Y) const { return ScanLine(Y)[X]; }
  void SetPixel(int32_t X, int32_t Y, TColor32 C) { ScanLine(Y)[X] = C; }
  /// OuterColor outside the bitmap.
  TColor32 PixelS(int32_t X, int32_t Y) const;
  /// Nothing outside the clip rectangle.
  void SetPixelS(int32_t X, int32_t Y, TColor32 C);
  void SetPixelT(int32_t X, int32_t Y, TColor32 C);
  void SetPixelTS(int32_t X, int32_t Y, TColor32 C);

  // ---- rectangles
  void Clear(TColor32 C = 0);
  /// R is clipped to the bitmap (FillRect) or to the clip rectangle (the S forms).
  void FillRect(TRect R, TColor32 C);
  void FillRectS(TRect R, TColor32 C);
  void FillRectT(TRect R, TColor32 C);
  void FillRectTS(TRect R, TColor32 C);
  /// One-pixel outline of R (Right and Bottom exclusive: the right column is Right − 1).
  void FrameRectS(TRect R, TColor32 C);
  void FrameRectTS(TRect R, TColor32 C);

  // ---- lines (clipped to ClipRect, not anti-aliased)
  /// Bresenham line from (X1, Y1) to (X2, Y2); the end point is drawn only when DrawLast.
  void LineS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 C, bool DrawLast = false);
  void LineTS(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 C, bool DrawLast = false);
  /// Float end points, not anti-aliased: one pixel per unit step along the major axis, at
  /// start + k·step rounded (halves to even), k = 0 … n − 1 with n = round(major length);
  /// the end pixel is not drawn, so a closed outline sets every corner once.
  void LineFS(float X1, float Y1, float X2, float Y2, TColor32 C);

  // ---- stippled lines
  /// The dash pattern; a copy of Pattern is kept. The counter is not reset.
  void SetStipple(std::vector<TColor32> Pattern) { FStipple = std::move(Pattern); }
  const std::vector<TColor32>& Stipple() const { return FStipple; }
  float StippleStep() const { return FStippleStep; }
  void SetStippleStep(float Value) { FStippleStep = Value; }
  float StippleCounter() const { return FStippleCounter; }
  void SetStippleCounter(float Value) { FStippleCounter = Value; }
  void ResetStippleCounter(float Value = 0) { FStippleCounter = Value; }
  /// The pattern colour at the counter (wrapped into [0, length) and stored so); between two entries the
  /// channels are interpolated linearly (rounded), so fractional steps give soft dashes. Then
  /// the counter advances by StippleStep. An empty pattern gives transparent 0.
  TColor32 GetStippleColor();
  /// LineFS with each pixel's colour from GetStippleColor, blended (CombineMode), clipped; the
  /// counter advances for clipped-away pixels too, so the dashes do not depend on the clip.
  void LineFSP(float X1, float Y1, float X2, float Y2);

  // ---- drawing state
  uint8_t MasterAlpha() const { return FMasterAlpha; }
  void SetMasterAlpha(uint8_t Value) { FMasterAlpha = Value; }
  TDrawMode DrawMode() const { return FDrawMode; }
  void SetDrawMode(TDrawMode Value) { FDrawMode = Value; }
  TCombineMode CombineMode() const { return FCombineMode; }
  void SetCombineMode(TCombineMode Value) { FCombineMode = Value; }
  TColor32 OuterColor() const { return FOuterColor; }
  void SetOuterColor(TColor32 Value) { FOuterColor = Value; }
  TRect ClipRect() const { return FClipRect; }
  /// Intersected with the bounds.
  void SetClipRect(TRect Value);
  void ResetClipRect() { FClipRect = BoundsRect(); }
  bool Clipping() const { return FClipRect != BoundsRect(); }

  /// Never null; a new bitmap has a TNearestResampler with pamSafe.
  TCustomResampler* Resampler() const { return FResampler.get(); }
  /// A null Value is replaced by a TNearestResampler.
  void SetResampler(std::unique_ptr<TCustomResampler> Value);

  // ---- drawing onto another bitmap (this bitmap is the source)
  /// Draws this bitmap (or SrcRect of it) at (DstX, DstY) 1:1, or stretched into DstRect through
  /// this bitmap's resampler, with this bitmap's DrawMode, CombineMode and MasterAlpha, inside
  /// Dst's clip rectangle. SrcRect is clipped to this bitmap; DstRect may be mirrored (Left >
  /// Right or Top > Bottom flips the image).
  void DrawTo(TBitmap32& Dst) const;
  void DrawTo(TBitmap32& Dst, int32_t DstX, int32_t DstY) const;
  void DrawTo(TBitmap32& Dst, int32_t DstX, int32_t DstY, TRect SrcRect) const;
  void DrawTo(TBitmap32& Dst, TRect DstRect) const;
  void DrawTo(TBitmap32& Dst, TRect DstRect, TRect SrcRect) const;

  // ---- change notification
  std::function<void()> OnChange;
  void Changed();
  /// Goes up at every Changed() call (inside BeginUpdate/EndUpdate too) and every SetResampler,
  /// so that a kept drawing of this bitmap can tell it is out of date.
  uint64_t ChangeStamp() const { return FChangeStamp; }
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int32_t UpdateCount() const { return FUpdateCount; }

 private:
  void FillSpan(TColor32* P, int32_t Count, TColor32 C, bool Blended);
  void LineImpl(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 C, bool DrawLast, bool Blended);
  void LineFImpl(float X1, float Y1, float X2, float Y2, TColor32 C, bool Stippled);
  TColor32 CombineOne(TColor32 F, TColor32 B) const;
  void AdvanceStipple(int64_t Steps);

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<TColor32> FBits;
  TRect FClipRect;
  TDrawMode FDrawMode = TDrawMode::dmOpaque;
  TCombineMode FCombineMode = TCombineMode::cmBlend;
  uint8_t FMasterAlpha = 255;
  TColor32 FOuterColor = 0;
  std::vector<TColor32> FStipple;
  float FStippleStep = 1;
  float FStippleCounter = 0;
  std::unique_ptr<TCustomResampler> FResampler;
  int32_t FUpdateCount = 0;
  bool FChangedWhileUpdating = false;
  uint64_t FChangeStamp = 0;
};

/// RAII bracket around BeginUpdate/EndUpdate.
class TBitmapUpdateScope {
 public:
  explicit TBitmapUpdateScope(TBitmap32& B) : FBitmap(B) { FBitmap.BeginUpdate(); }
  ~TBitmapUpdateScope() { FBitmap.EndUpdate(); }
  TBitmapUpdateScope(const TBitmapUpdateScope&) = delete;
  TBitmapUpdateScope& operator=(const TBitmapUpdateScope&) = delete;

 private:
  TBitmap32& FBitmap;
};

}  // namespace mozaro
