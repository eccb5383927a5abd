// Text blocks drawn: placement, mirroring, contour, fills and golden renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "components/GlyphOutline.h"
#include "components/TGR32_Text.h"
#include "ImageCompare.h"

namespace mozaro {
namespace {

// The QGuiApplication these tests need is created by the environment in TextTest.cpp.

struct TInk {
  int32_t Left = INT32_MAX, Top = INT32_MAX, Right = INT32_MIN, Bottom = INT32_MIN;  // inclusive
  int64_t Count = 0;
  double CX() const { return (Left + Right + 1) / 2.0; }
  double CY() const { return (Top + Bottom + 1) / 2.0; }
};

/// Pixels whose alpha is at least half.
TInk InkOf(const TBitmap32& B) {
  TInk I;
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    for (int32_t X = 0; X < B.Width(); ++X)
      if (AlphaComponent(B.Pixel(X, Y)) >= 128) {
        I.Left = std::min(I.Left, X);
        I.Right = std::max(I.Right, X);
        I.Top = std::min(I.Top, Y);
        I.Bottom = std::max(I.Bottom, Y);
        ++I.Count;
      }
  return I;
}

void Solid(TGR32_Text& T, const QString& Text, float Height) {
  T.SetFontHeight(Height);
  T.SetContureEnable(false);
  T.SetFillMode(TGR32_TextFillMode::tfmSolid);
  T.SetFillSolid(clBlack32);
  T.SetText(Text);
}

TEST(TextDraw, AlignmentPlacesTheInk) {
  // "HH": its ink is symmetric within its advance, and sits on the baseline up to the cap height.
  constexpr double Em = 60, Ascent = 1854.0 / 2048 * Em, Descent = 434.0 / 2048 * Em;
  constexpr double CapHeight = 1409.0 / 2048 * Em;  // Liberation Sans's cap height
  const TFloatRect R{20, 20, 380, 280};
  for (const TGR32_TextHAlign H : {TGR32_TextHAlign::tahLeft, TGR32_TextHAlign::tahCenter, TGR32_TextHAlign::tahRight})
    for (const TGR32_TextVAlign V :
         {TGR32_TextVAlign::tavTop, TGR32_TextVAlign::tavCenter, TGR32_TextVAlign::tavBottom}) {
      SCOPED_TRACE(testing::Message() << "h " << int(H) << " v " << int(V));
      TGR32_Text T;
      Solid(T, "HH", float(Em));
      T.SetCoreHAlign(H);
      T.SetCoreVAlign(V);
      TGR32_Bitmap B;
      B.SetSize(400, 300);
      T.Draw(B, R);
      const TInk I = InkOf(B);
      ASSERT_GT(I.Count, 0);
      const double SideBearing = 162.0 / 2048 * Em;
      switch (H) {
        case TGR32_TextHAlign::tahLeft:
          EXPECT_NEAR(I.Left, R.Left + SideBearing, 1.5);
          break;
        case TGR32_TextHAlign::tahRight:
          EXPECT_NEAR(I.Right + 1, R.Right - SideBearing, 1.5);
          break;
        default:
          EXPECT_NEAR(I.CX(), 200, 1.0);
          break;
      }
      // The baseline lies Ascent below the block's top and Descent above its bottom.
      double Baseline = 0;
      switch (V) {
        case TGR32_TextVAlign::tavTop:
          Baseline = R.Top + Ascent;
          break;
        case TGR32_TextVAlign::tavBottom:
          Baseline = R.Bottom - Descent;
          break;
        default:
          Baseline = 150 - (Ascent + Descent) / 2 + Ascent;
          break;
      }
      EXPECT_NEAR(I.Bottom + 1, Baseline, 1.0);
      EXPECT_NEAR(I.Top, Baseline - CapHeight, 1.0);
    }
}

TEST(TextDraw, ContourStaysInsideAFullSizeRectangle) {
  // Right and bottom alignment with a thick stroke: the stroke must not leave the rectangle.
  TGR32_Text T;
  Solid(T, "HH", 60);
  T.SetContureEnable(true);
  T.SetContureLength(20);  // 12 px
  T.SetContureColor(clRed32);
  T.SetCoreHAlign(TGR32_TextHAlign::tahRight);
  T.SetCoreVAlign(TGR32_TextVAlign::tavTop);
  float W = 0, H = 0;
  T.FullSize(W, H, true);
  TGR32_Bitmap B;
  B.SetSize(400, 300);
  const TFloatRect R{300 - W, 100, 300, 100 + H};
  T.Draw(B, R);
  const TInk I = InkOf(B);
  EXPECT_GE(I.Left, std::floor(R.Left));
  EXPECT_LE(I.Right + 1, std::ceil(R.Right));
  EXPECT_GE(I.Top, std::floor(R.Top));
  EXPECT_NEAR(I.Right + 1, R.Right - 162.0 / 2048 * 60, 1.5);  // stroke edge: the glyph's edge + c/2
}

TEST(TextDraw, ContourLiesUnderTheFill) {
  TGR32_Text T;
  Solid(T, "I", 200);
  T.SetFillSolid(clBlue32);
  T.SetContureEnable(true);
  T.SetContureLength(10);  // 20 px stroke, 10 px outside the glyph
  T.SetContureColor(clRed32);
  T.SetCoreVAlign(TGR32_TextVAlign::tavCenter);
  TGR32_Bitmap B;
  B.SetSize(300, 300);
  T.Draw(B, {0, 0, 300, 300});
  // Across the stem at mid height: red, then blue, then red, nothing else opaque.
  const int32_t Y = 150;
  int32_t FirstRed = -1, FirstBlue = -1, LastBlue = -1, LastRed = -1;
  for (int32_t X = 0; X < 300; ++X) {
    const TColor32 C = B.Pixel(X, Y);
    if (C == clRed32) {
      if (FirstRed < 0) FirstRed = X;
      LastRed = X;
    }
    if (C == clBlue32) {
      if (FirstBlue < 0) FirstBlue = X;
      LastBlue = X;
    }
  }
  ASSERT_GE(FirstRed, 0);
  ASSERT_GE(FirstBlue, 0);
  EXPECT_LT(FirstRed, FirstBlue);
  EXPECT_GT(LastRed, LastBlue);
  EXPECT_NEAR(FirstBlue - FirstRed, 10, 1.5);
  EXPECT_NEAR(LastRed - LastBlue, 10, 1.5);
}

void Flip(const TBitmap32& S, TBitmap32& D, bool X, bool Y) {
  D.SetSize(S.Width(), S.Height());
  for (int32_t J = 0; J < S.Height(); ++J)
    for (int32_t I = 0; I < S.Width(); ++I)
      D.SetPixel(X ? S.Width() - 1 - I : I, Y ? S.Height() - 1 - J : J, S.Pixel(I, J));
}

TEST(TextDraw, MirroredAndInvertedRectanglesFlipTheInk) {
  struct TCase {
    bool X, Y;
  };
  for (const TCase C : {TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
    SCOPED_TRACE(testing::Message() << "x " << C.X << " y " << C.Y);
    TGR32_Text T;
    Solid(T, "Lg\nFq", 50);  // nothing symmetric about either axis
    T.SetContureEnable(true);
    T.SetContureColor(clRed32);
    T.SetCoreHAlign(TGR32_TextHAlign::tahLeft);
    T.SetCoreVAlign(TGR32_TextVAlign::tavTop);
    TGR32_Bitmap Normal, Mirror;
    Normal.SetSize(200, 160);
    Mirror.SetSize(200, 160);
    T.Draw(Normal, {0, 0, 200, 160});
    T.Draw(Mirror, {C.X ? 200.0f : 0.0f, C.Y ? 160.0f : 0.0f, C.X ? 0.0f : 200.0f, C.Y ? 0.0f : 160.0f});
    ASSERT_GT(InkOf(Normal).Count, 0);
    TBitmap32 Expected;
    Flip(Normal, Expected, C.X, C.Y);
    test::ExpectImagesMatch(Mirror, Expected, 2, "flipped");
  }
}

TEST(TextDraw, AngleTurnsTheBlockAboutTheRectangleCentre) {
  TGR32_Text T;
  Solid(T, "HHHH", 40);
  TGR32_Bitmap Flat, Turned;
  Flat.SetSize(300, 300);
  Turned.SetSize(300, 300);
  T.Draw(Flat, {0, 0, 300, 300});
  T.SetCoreAngle(90);
  T.Draw(Turned, {0, 0, 300, 300});
  const TInk A = InkOf(Flat), B = InkOf(Turned);
  // A quarter turn swaps the ink's extents and keeps its centre.
  EXPECT_NEAR(B.Right - B.Left, A.Bottom - A.Top, 1);
  EXPECT_NEAR(B.Bottom - B.Top, A.Right - A.Left, 1);
  EXPECT_NEAR(B.CX(), 150, 1.5);
  EXPECT_NEAR(A.CY() - 150, 150 - B.CX(), 1.5);  // anticlockwise: the ink above centre goes left
  EXPECT_NEAR(A.Count, B.Count, A.Count / 50);
}

TEST(TextDraw, CyrillicRendersGlyphs) {
  TGR32_Text T;
  Solid(T, "Привет, мир", 40);
  TGR32_Bitmap B;
  B.SetSize(300, 80);
  T.Draw(B, {0, 0, 300, 80});
  const TInk I = InkOf(B);
  EXPECT_GT(I.Count, 500);
  EXPECT_GT(I.Right - I.Left, 150);
}

TEST(TextDraw, GradientIsTiledFromTheBufferOrigin) {
  TGR32_Text T;
  Solid(T, "IIII", 120);
  T.SetFillMode(TGR32_TextFillMode::tfmGradient);
  T.FillGradient().SetColors({clBlack32, clWhite32});
  TGR32_Bitmap B, Mask, Expected;
  for (TGR32_Bitmap* X : {&B, &Mask, &Expected}) X->SetSize(200, 160);
  T.Draw(B, {40, 20, 200, 160});  // the rectangle does not start at the origin
  T.SetFillMode(TGR32_TextFillMode::tfmSolid);
  T.Draw(Mask, {40, 20, 200, 160});
  T.FillGradient().Draw(Expected, Expected.BoundsRect());
  int64_t Checked = 0;
  for (int32_t Y = 0; Y < 160; ++Y)
    for (int32_t X = 0; X < 200; ++X)
      if (AlphaComponent(Mask.Pixel(X, Y)) == 255) {
        ASSERT_EQ(B.Pixel(X, Y), Expected.Pixel(X, Y)) << X << "," << Y;
        ++Checked;
      }
  EXPECT_GT(Checked, 1000);
}

// The pattern's memory is kept between draws: what one draw leaves in it must not show in the
// next, whatever the fill or the part of the buffer drawn.
TEST(TextDraw, RepeatedDrawsDoNotReuseAStalePattern) {
  TGR32_Text T;
  Solid(T, "IIII", 120);
  T.SetFillMode(TGR32_TextFillMode::tfmGradient);
  T.FillGradient().SetColors({clRed32, clBlue32});
  auto Render = [&](TRect Clip) {
    TGR32_Bitmap B;
    B.SetSize(200, 160);
    B.SetClipRect(Clip);
    T.Draw(B, {40, 20, 200, 160});
    B.ResetClipRect();
    return std::vector<TColor32>(B.Bits(), B.Bits() + 200 * 160);
  };
  const TRect All{0, 0, 200, 160}, Part{90, 50, 150, 120};
  const std::vector<TColor32> First = Render(All);
  const std::vector<TColor32> Clipped = Render(Part);
  const std::vector<TColor32> Again = Render(All);
  int64_t Inked = 0;
  for (int32_t Y = 0; Y < 160; ++Y)
    for (int32_t X = 0; X < 200; ++X) {
      const size_t I = size_t(Y) * 200 + size_t(X);
      ASSERT_EQ(Again[I], First[I]) << X << "," << Y;
      ASSERT_EQ(Clipped[I], Part.Contains({X, Y}) ? First[I] : 0u) << X << "," << Y;
      Inked += Part.Contains({X, Y}) && AlphaComponent(First[I]) == 255;
    }
  EXPECT_GT(Inked, 500);
  // A gradient without colours draws nothing into the pattern: the fill is transparent, not
  // the previous draw's colours.
  T.FillGradient().SetColors(std::vector<TColor32>{});
  const std::vector<TColor32> Empty = Render(All);
  EXPECT_EQ(std::count(Empty.begin(), Empty.end(), 0u), ptrdiff_t(Empty.size()));
}

TEST(TextDraw, TextureTileKeepsTheTextureProportions) {
  struct TCase {
    TPoint Texture, Output, Tile;
  };
  for (const TCase C : {TCase{{200, 100}, {600, 200}, {180, 90}}, TCase{{200, 100}, {200, 600}, {90, 45}},
                        TCase{{100, 100}, {300, 300}, {135, 135}}, TCase{{0, 100}, {300, 300}, {0, 0}}}) {
    EXPECT_EQ(TGR32_Text::TextureTileSize(C.Texture, C.Output, 45), C.Tile);
  }
}

TEST(TextDraw, TextureFillAndItsSolidFallback) {
  TGR32_Text T;
  Solid(T, "IIII", 120);
  T.SetFillSolid(clBlue32);
  T.SetFillMode(TGR32_TextFillMode::tfmTexture);
  TGR32_Bitmap B;
  B.SetSize(200, 160);
  T.Draw(B, {0, 0, 200, 160});  // no texture: the solid colour
  EXPECT_EQ(B.Pixel(InkOf(B).Left + 5, 80), clBlue32);

  T.FillTexture().SetSize(4, 4);
  T.FillTexture().Clear(clLime32);
  B.Clear(0);
  T.Draw(B, {0, 0, 200, 160});
  EXPECT_EQ(B.Pixel(InkOf(B).Left + 5, 80), clLime32);

  T.FillTexture().SetName("/nonexistent/texture.png");  // unreadable: the solid colour again
  B.Clear(0);
  T.Draw(B, {0, 0, 200, 160});
  EXPECT_EQ(B.Pixel(InkOf(B).Left + 5, 80), clBlue32);
}

TEST(TextDraw, UnknownFillModeDrawsNothing) {
  TGR32_Text T;
  Solid(T, "IIII", 120);
  T.SetFillMode(static_cast<TGR32_TextFillMode>(7));
  TGR32_Bitmap B;
  B.SetSize(200, 160);
  T.Draw(B, {0, 0, 200, 160});
  EXPECT_EQ(InkOf(B).Count, 0);
}

TEST(TextDraw, HostileSizesAndNamesStayBounded) {
  struct TCase {
    const char* Name;
    float Height;
    QString Font;
    QString Text;
  };
  const std::vector<TCase> Cases = {
      {"size 0", 0, "Arial", "Hello"},
      {"size 1e6", 1.0e6f, "Arial", "Hello"},
      {"unknown font", 40, "No Such Font 1234", "Hello"},
      {"1000-char font name", 40, QString(1000, u'x'), "Hello"},
      {"10 MB text", 40, "Arial", QString(10 * 1024 * 1024, u'W')},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGR32_Text T;
    T.SetFontName(C.Font);
    T.SetFontHeight(C.Height);
    T.SetText(C.Text);
    float W = 0, H = 0;
    T.CallSize(W, H, true);
    EXPECT_TRUE(std::isfinite(W) && std::isfinite(H));
    TGR32_Bitmap B;
    B.SetSize(200, 100);
    T.Draw(B, {0, 0, 200, 100});
    if (C.Height >= 1 && C.Height <= 100) {
      EXPECT_GT(InkOf(B).Count, 0);  // a fallback face still draws
    }
  }
}

// ---------------------------------------------------------------- golden renders

// Anti-aliased glyph edges may shift by a rounding step between font engine builds; 4 levels
// per channel allows that and nothing visible. Goldens were made with fonts-liberation2 2.1.5.
constexpr int GoldenTolerance = 4;

TEST(TextGolden, TwoLineCyrillicWithContourAndGradient) {
  TGR32_Text T;
  T.SetFontHeight(64);
  T.SetText("Привет,\nколлаж!");
  T.SetContureLength(6);
  T.FillGradient().SetStyle(TGR32_GradientStyle::gsLinearV);
  float W = 0, H = 0;
  T.FullSize(W, H, true);
  TGR32_Bitmap B;
  B.SetSize(int32_t(std::ceil(W)) + 8, int32_t(std::ceil(H)) + 8);
  T.Draw(B, {4, 4, 4 + W, 4 + H});
  test::ExpectMatchesGolden(B, MOZARO_GOLDEN_DIR, "text/cyrillic-two-lines.png", GoldenTolerance);
}

TEST(TextGolden, SkewedScaledTurnedSolid) {
  TGR32_Text T;
  T.SetFontHeight(48);
  T.SetFontStyle({TFontStyle::fsBold, TFontStyle::fsUnderline});
  T.SetFontScale({1.3f, 0.9f});
  T.SetFontSkew({0.3f, 0});
  T.SetCoreAngle(20);
  T.SetCoreHAlign(TGR32_TextHAlign::tahLeft);
  T.SetFillMode(TGR32_TextFillMode::tfmSolid);
  T.SetFillSolid(0xFF2060C0);
  T.SetContureColor(0xC0FFD000);
  T.SetText("Mozaro\ntext");
  TGR32_Bitmap B;
  B.SetSize(320, 220);
  T.Draw(B, {10, 10, 310, 210});
  test::ExpectMatchesGolden(B, MOZARO_GOLDEN_DIR, "text/skewed-turned.png", GoldenTolerance);
}

}  // namespace
}  // namespace mozaro
