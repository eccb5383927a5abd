/*
 * Tests the 32-bit ARGB bitmap, where alpha is the top byte as the `>> 24` shifts show. First, the
 * per-pixel blend and merge rules are checked against independent double-precision formulas and
 * against the vectorised row combiner. Then the drawing primitives are checked: clipping,
 * outlines, lines and stipple patterns. After that, DrawTo is checked with offsets, source
 * rectangles, draw and combine modes, master alpha, overlapping copies and mirrored destinations.
 * Last come change notifications and Assign. Each test builds its own bitmaps, so no state is
 * shared between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ImageCompare.h"
#include "raster/TBitmap32.h"

namespace mozaro {
namespace {

// Independent double-precision statement of the blend rules.
TColor32 ReferenceBlend(TColor32 F, TColor32 B) {
  // Each colour channel is the foreground channel weighted by its alpha A plus the background
  // weighted by 1-A, rounded half up. The result alpha is 255·A plus the background alpha times
  // 1-A. Example: 0x80FF0000 over 0xFF0000FF has A=128/255, giving red 128, blue 127 and alpha
  // 255, so 0xFF80007F.
  const double A = (F >> 24) / 255.0;
  TColor32 R = 0;
  for (int S = 0; S < 24; S += 8)
    R |= TColor32(std::floor(((F >> S) & 0xFF) * A + ((B >> S) & 0xFF) * (1 - A) + 0.5)) << S;
  R |= TColor32(std::floor(255 * A + (B >> 24) * (1 - A) + 0.5)) << 24;
  return R;
}

// A non-premultiplied "over": the result alpha Ra is Fa + Ba(1-Fa), and each channel is the
// alpha-weighted sum divided by Ra. A foreground alpha of zero returns the background unchanged,
// which also keeps two zero alphas from dividing by zero.
TColor32 ReferenceMerge(TColor32 F, TColor32 B) {
  const double Fa = (F >> 24) / 255.0, Ba = (B >> 24) / 255.0;
  const double Ra = Fa + Ba * (1 - Fa);
  if ((F >> 24) == 0) return B;  // nothing to draw
  TColor32 R = TColor32(std::floor(Ra * 255 + 0.5)) << 24;
  for (int S = 0; S < 24; S += 8) {
    const double C = (((F >> S) & 0xFF) * Fa + ((B >> S) & 0xFF) * Ba * (1 - Fa)) / Ra;
    R |= TColor32(std::floor(C + 0.5 + 1e-9)) << S;  // halves up, despite float noise
  }
  return R;
}

TEST(BitmapBlend, Div255IsRoundedDivision) {
  // Covers every product of two bytes, 0 to 255·255.
  for (uint32_t X = 0; X <= 255 * 255; ++X) ASSERT_EQ(Div255(X), uint32_t(std::lround(X / 255.0))) << X;
}

TEST(BitmapBlend, KnownColours) {
  struct Case {
    TColor32 F, B, Blend, Merge;
  };
  // Half-transparent red over opaque blue: 128/255 of red, 127/255 of blue, opaque.
  // Over half-transparent blue, merge weights the blue by 128·127/255² and the alpha is
  // 128/255 + 128/255·127/255 = 0.7519 → 192.
  for (const Case& C : {Case{0x80FF0000, 0xFF0000FF, 0xFF80007F, 0xFF80007F},
                        Case{0x80FF0000, 0x800000FF, 0xC080007F, 0xC0AA0055},
                        Case{0x00123456, 0x80ABCDEF, 0x80ABCDEF, 0x80ABCDEF},
                        Case{0xFF123456, 0x00ABCDEF, 0xFF123456, 0xFF123456},
                        Case{0x40FFFFFF, 0x00000000, 0x40404040, 0x40FFFFFF}}) {
    EXPECT_EQ(BlendPixel(C.F, C.B), C.Blend) << std::hex << C.F << " " << C.B;
    EXPECT_EQ(MergePixel(C.F, C.B), C.Merge) << std::hex << C.F << " " << C.B;
  }
}

TEST(BitmapBlend, MatchesReferenceOnRandomColours) {
  std::mt19937 Rng(7);
  for (int I = 0; I < 200000; ++I) {
    const TColor32 F = Rng(), B = Rng();
    ASSERT_EQ(BlendPixel(F, B), ReferenceBlend(F, B)) << std::hex << F << " " << B;
    ASSERT_EQ(MergePixel(F, B), ReferenceMerge(F, B)) << std::hex << F << " " << B;
  }
}

TEST(BitmapBlend, VectorisedRowEqualsPerPixel) {
  std::mt19937 Rng(11);
  // 1037 is not a multiple of 4, 8 or 16, so the vectorised path also ends in a partial chunk.
  std::vector<TColor32> Src(1037), Dst(1037);
  for (auto& C : Src) C = Rng();
  for (auto& C : Dst) C = Rng();
  // Some shortcuts: fully opaque and fully transparent sources.
  for (size_t I = 0; I < Src.size(); I += 7) Src[I] |= 0xFF000000;
  for (size_t I = 3; I < Src.size(); I += 11) Src[I] &= 0x00FFFFFF;
  // Second pass: an opaque destination (merge takes its blend shortcut there), with a few
  // translucent pixels breaking some chunks. Third pass: a mostly opaque source as photos are
  // (whole opaque chunks are copied), with a few translucent pixels breaking some chunks.
  for (int Pass = 0; Pass < 3; ++Pass) {
  if (Pass == 1)
    for (size_t I = 0; I < Dst.size(); ++I) Dst[I] |= (I % 97 == 5) ? 0 : 0xFF000000u;
  if (Pass == 2)
    for (size_t I = 0; I < Src.size(); ++I) Src[I] = (I % 89 == 7) ? Src[I] & 0x7FFFFFFFu : Src[I] | 0xFF000000u;
  for (TCombineMode Mode : {TCombineMode::cmBlend, TCombineMode::cmMerge})
    for (uint32_t Master : {255u, 200u, 1u, 0u}) {
      std::vector<TColor32> Out = Dst;
      CombineRow(Src.data(), Out.data(), int32_t(Out.size()), TDrawMode::dmBlend, Mode, uint8_t(Master));
      for (size_t I = 0; I < Out.size(); ++I) {
        // The expected pixel scales the source alpha by the master value first, then uses the
        // per-pixel rule already checked against the references.
        const TColor32 F = ScaleAlpha(Src[I], Master);
        const TColor32 Want = Mode == TCombineMode::cmMerge ? MergePixel(F, Dst[I]) : BlendPixel(F, Dst[I]);
        ASSERT_EQ(Out[I], Want) << I << " master " << Master << " pass " << Pass;
      }
    }
  }
}

TEST(Bitmap, SizeAndPixels) {
  TBitmap32 B(3, 2);
  EXPECT_EQ(B.BoundsRect(), MakeRect(0, 0, 3, 2));
  for (int32_t Y = 0; Y < 2; ++Y)
    for (int32_t X = 0; X < 3; ++X) EXPECT_EQ(B.Pixel(X, Y), 0u);
  B.SetPixel(2, 1, clRed32);
  // Rows are contiguous with a stride of the width, so (2,1) is at index 1·3+2 = 5.
  EXPECT_EQ(B.Bits()[5], clRed32);
  B.SetOuterColor(0x12345678);
  EXPECT_EQ(B.PixelS(2, 1), clRed32);
  // PixelS returns the outer colour for any coordinate outside the bitmap.
  EXPECT_EQ(B.PixelS(3, 1), 0x12345678u);
  EXPECT_EQ(B.PixelS(-1, 0), 0x12345678u);
  // A negative size leaves the bitmap empty.
  B.SetSize(-5, 4);
  EXPECT_TRUE(B.Empty());
  EXPECT_EQ(B.Width(), 0);
}

TEST(Bitmap, ClippedOperationsStayInsideClipRect) {
  TBitmap32 B(6, 6);
  // The right and bottom edges are exclusive: columns 1 to 3 and rows 1 to 4.
  B.SetClipRect(MakeRect(1, 1, 4, 5));
  EXPECT_TRUE(B.Clipping());
  B.FillRectS(MakeRect(-10, -10, 100, 100), clWhite32);
  B.SetPixelS(0, 0, clRed32);
  B.SetPixelS(5, 5, clRed32);
  B.LineS(0, 3, 6, 3, clBlue32, true);
  for (int32_t Y = 0; Y < 6; ++Y)
    for (int32_t X = 0; X < 6; ++X) {
      const bool In = X >= 1 && X < 4 && Y >= 1 && Y < 5;
      const TColor32 Want = !In ? 0 : (Y == 3 ? clBlue32 : clWhite32);
      EXPECT_EQ(B.Pixel(X, Y), Want) << X << "," << Y;
    }
  B.ResetClipRect();
  EXPECT_FALSE(B.Clipping());
}

TEST(Bitmap, FrameRectDrawsTheOutlineOnce) {
  TBitmap32 B(5, 4);
  B.SetCombineMode(TCombineMode::cmMerge);
  // Blended, so a corner drawn twice would come out more opaque.
  B.FrameRectTS(MakeRect(0, 0, 5, 4), 0x80FF0000);
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 5; ++X) {
      const bool Edge = X == 0 || Y == 0 || X == 4 || Y == 3;
      EXPECT_EQ(B.Pixel(X, Y), Edge ? 0x80FF0000u : 0u) << X << "," << Y;
    }
}

TEST(Bitmap, LinesLeaveTheEndPointUnlessAsked) {
  TBitmap32 B(8, 8);
  B.LineS(1, 1, 5, 1, clRed32);
  B.LineS(1, 3, 5, 3, clRed32, true);
  B.LineFS(1.0f, 5.0f, 5.0f, 5.0f, clRed32);
  int Row1 = 0, Row3 = 0, Row5 = 0;
  for (int32_t X = 0; X < 8; ++X) {
    Row1 += B.Pixel(X, 1) == clRed32;
    Row3 += B.Pixel(X, 3) == clRed32;
    Row5 += B.Pixel(X, 5) == clRed32;
  }
  // Without the final flag, the end point is skipped: x 1 to 4 gives 4 pixels; with the flag set,
  // 5.
  EXPECT_EQ(Row1, 4);
  EXPECT_EQ(Row3, 5);
  EXPECT_EQ(Row5, 4);
  EXPECT_EQ(B.Pixel(5, 1), 0u);
  // Diagonal reaches the far corner when asked.
  B.Clear();
  B.LineS(0, 0, 7, 7, clRed32, true);
  for (int32_t I = 0; I < 8; ++I) EXPECT_EQ(B.Pixel(I, I), clRed32);
  // Far-away end points do not hang or crash.
  B.LineFS(-1e30f, 0, 1e30f, 0, clRed32);
  B.LineS(-2000000000, 4, 2000000000, 4, clRed32);
  B.LineFS(-3e9f, 6, 3e9f, 6, clRed32);
  for (int32_t X = 0; X < 8; ++X) {
    EXPECT_EQ(B.Pixel(X, 4), clRed32);
    EXPECT_EQ(B.Pixel(X, 6), clRed32);
  }
}

TEST(Bitmap, StippleSequenceAndPhase) {
  TBitmap32 B(10, 3);
  const TColor32 A = 0xFFFF0000, C = 0xFF0000FF;
  B.SetStipple({A, A, C});
  B.SetStippleStep(1);
  EXPECT_EQ(B.GetStippleColor(), A);
  EXPECT_EQ(B.GetStippleColor(), A);
  EXPECT_EQ(B.GetStippleColor(), C);
  EXPECT_EQ(B.GetStippleColor(), A);  // wraps
  // The counter wraps modulo the pattern length, 3, and the fourth step then moves it to 1.
  EXPECT_FLOAT_EQ(B.StippleCounter(), 1);  // kept wrapped: 3 → 0, then one step
  // Half steps fall between entries: the channels are averaged (rounded).
  B.ResetStippleCounter(1.5f);
  // Position 1.5 lies between entry 1 (A) and entry 2 (C), so each channel is averaged: 255/2
  // rounds to 0x80, giving 0xFF800080.
  EXPECT_EQ(B.GetStippleColor(), 0xFF800080u);
  // A stippled line advances the counter once per pixel, clipped pixels included.
  B.SetStipple({A, A, 0, 0});
  B.ResetStippleCounter();
  B.SetClipRect(MakeRect(3, 0, 10, 3));
  B.LineFSP(0, 1, 10, 1);
  EXPECT_FLOAT_EQ(B.StippleCounter(), 2);  // 10 steps on a pattern of 4
  // Pixel x takes entry x mod 4. Columns 0 to 2 are clipped but still advance the counter.
  for (int32_t X = 0; X < 10; ++X) EXPECT_EQ(B.Pixel(X, 1), (X >= 3 && X % 4 < 2) ? A : 0u) << X;
  // An empty pattern draws nothing.
  B.SetStipple({});
  EXPECT_EQ(B.GetStippleColor(), 0u);
}

TEST(Bitmap, DrawToCopiesClipsAndOffsets) {
  TBitmap32 Src(4, 3), Dst(6, 5);
  for (int32_t Y = 0; Y < 3; ++Y)
    for (int32_t X = 0; X < 4; ++X) Src.SetPixel(X, Y, 0xFF000000u | TColor32(Y * 16 + X));
  Dst.Clear(clWhite32);
  Dst.SetClipRect(MakeRect(0, 0, 5, 5));
  // Source (SX,SY) lands at (SX+2, SY-1). Source row 0 falls above the destination, and source
  // column 3 maps to column 5, outside the clip.
  Src.DrawTo(Dst, 2, -1);  // top row and right column fall outside
  for (int32_t Y = 0; Y < 5; ++Y)
    for (int32_t X = 0; X < 6; ++X) {
      const int32_t SX = X - 2, SY = Y + 1;
      const bool In = SX >= 0 && SX < 4 && SY < 3 && X < 5;
      EXPECT_EQ(Dst.Pixel(X, Y), In ? Src.Pixel(SX, SY) : clWhite32) << X << "," << Y;
    }
  // A source rectangle partly outside the source is clipped to it.
  Dst.Clear();
  // The rectangle is clipped to (2,1)-(4,3), a 2×2 block drawn at the origin.
  Src.DrawTo(Dst, 0, 0, MakeRect(2, 1, 10, 10));
  EXPECT_EQ(Dst.Pixel(0, 0), Src.Pixel(2, 1));
  EXPECT_EQ(Dst.Pixel(1, 1), Src.Pixel(3, 2));
  EXPECT_EQ(Dst.Pixel(2, 0), 0u);
}

TEST(Bitmap, DrawModesAndMasterAlpha) {
  TBitmap32 Src(1, 1), Dst(1, 1);
  Src.SetPixel(0, 0, 0x80FF0000);
  struct Case {
    TDrawMode Draw;
    TCombineMode Combine;
    uint8_t Master;
    TColor32 Under, Want;
  };
  const Case Cases[] = {
      {TDrawMode::dmOpaque, TCombineMode::cmBlend, 10, 0xFF0000FF, 0x80FF0000},  // copy, master ignored
      {TDrawMode::dmBlend, TCombineMode::cmBlend, 255, 0xFF0000FF, 0xFF80007F},
      // Master 128 halves alpha 128 → 64: red 64/255, blue 191/255.
      {TDrawMode::dmBlend, TCombineMode::cmBlend, 128, 0xFF0000FF, 0xFF4000BF},
      {TDrawMode::dmBlend, TCombineMode::cmMerge, 255, 0x800000FF, 0xC0AA0055},
      {TDrawMode::dmBlend, TCombineMode::cmMerge, 0, 0x800000FF, 0x800000FF},
      {TDrawMode::dmBlend, TCombineMode::cmMerge, 255, 0x00000000, 0x80FF0000},
  };
  for (const Case& C : Cases) {
    Src.SetDrawMode(C.Draw);
    Src.SetCombineMode(C.Combine);
    Src.SetMasterAlpha(C.Master);
    Dst.SetPixel(0, 0, C.Under);
    Src.DrawTo(Dst);
    EXPECT_EQ(Dst.Pixel(0, 0), C.Want) << int(C.Draw) << int(C.Combine) << " " << int(C.Master);
  }
}

TEST(Bitmap, DrawingOntoItselfReadsTheOldPixels) {
  TBitmap32 B(6, 1), Want(6, 1);
  for (int32_t X = 0; X < 6; ++X) B.SetPixel(X, 0, 0xFF000000u | TColor32(X * 10));
  Want.Assign(B);
  for (int32_t X = 1; X < 6; ++X) Want.SetPixel(X, 0, B.Pixel(X - 1, 0));
  B.SetDrawMode(TDrawMode::dmBlend);
  // The copy must read the old row: each pixel becomes its left neighbour's original value. All
  // pixels are opaque, so blending equals copying.
  B.DrawTo(B, 1, 0);  // overlapping, shifted right by one
  test::ExpectImagesMatch(B, Want, 0, "shifted");
}

TEST(Bitmap, MirroredDestinationFlips) {
  TBitmap32 Src(3, 2), Dst(3, 2), Want(3, 2);
  for (int32_t Y = 0; Y < 2; ++Y)
    for (int32_t X = 0; X < 3; ++X) {
      Src.SetPixel(X, Y, 0xFF000000u | TColor32(Y * 3 + X + 1));
      Want.SetPixel(2 - X, 1 - Y, Src.Pixel(X, Y));
    }
  // A rectangle with left > right and top > bottom mirrors both axes.
  Src.DrawTo(Dst, MakeRect(3, 2, 0, 0));
  test::ExpectImagesMatch(Dst, Want, 0, "flipped");
}

TEST(Bitmap, ChangeNotifications) {
  TBitmap32 B(4, 4);
  int Count = 0;
  B.OnChange = [&] { ++Count; };
  B.FillRect(MakeRect(0, 0, 2, 2), clRed32);
  // One notification per drawing call that touches pixels; a fill entirely outside the bitmap
  // sends none.
  EXPECT_EQ(Count, 1);
  B.FillRect(MakeRect(10, 10, 12, 12), clRed32);  // nothing inside: no change
  EXPECT_EQ(Count, 1);
  {
    TBitmapUpdateScope Scope(B);
    B.Clear();
    B.FrameRectS(B.BoundsRect(), clRed32);
    B.LineS(0, 0, 3, 3, clBlue32);
    // Inside the update scope, notifications are held back. One is sent when the scope closes.
    EXPECT_EQ(Count, 1);
  }
  EXPECT_EQ(Count, 2);
  TBitmap32 Other(2, 2);
  Other.DrawTo(B);
  EXPECT_EQ(Count, 3);
  B.SetPixel(0, 0, 0);  // pixel writes do not notify
  EXPECT_EQ(Count, 3);
}

TEST(Bitmap, AssignCopiesPixelsAndSettings) {
  TBitmap32 Src(2, 2);
  Src.Clear(0x11223344);
  Src.SetDrawMode(TDrawMode::dmBlend);
  Src.SetCombineMode(TCombineMode::cmMerge);
  Src.SetMasterAlpha(77);
  Src.SetOuterColor(clRed32);
  auto R = std::make_unique<TKernelResampler>();
  R->SetKernel(std::make_unique<TLanczosKernel>());
  R->SetPixelAccessMode(TPixelAccessMode::pamWrap);
  Src.SetResampler(std::move(R));
  TBitmap32 Copy;
  Copy.Assign(Src);
  // Pixels, draw and combine modes, master alpha and outer colour are all copied.
  EXPECT_EQ(test::MaxChannelDifference(Copy, Src), 0);
  EXPECT_EQ(Copy.DrawMode(), TDrawMode::dmBlend);
  EXPECT_EQ(Copy.CombineMode(), TCombineMode::cmMerge);
  EXPECT_EQ(Copy.MasterAlpha(), 77);
  EXPECT_EQ(Copy.OuterColor(), clRed32);
  ASSERT_EQ(Copy.Resampler()->ClassName(), "TKernelResampler");
  EXPECT_EQ(Copy.Resampler()->PixelAccessMode(), TPixelAccessMode::pamWrap);
  EXPECT_EQ(static_cast<TKernelResampler*>(Copy.Resampler())->Kernel()->ClassName(), "TLanczosKernel");
  // The resampler is duplicated, with its kernel and access mode, not shared.
  EXPECT_NE(Copy.Resampler(), Src.Resampler());
  Copy.SetResampler(nullptr);
  // Setting a null resampler falls back to nearest-neighbour.
  EXPECT_EQ(Copy.Resampler()->ClassName(), "TNearestResampler");
}

}  // namespace
}  // namespace mozaro
