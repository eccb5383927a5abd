// Drawing of full and edge frames: window placement, masks, piece arithmetic, mitred corners.
#include <cmath>

#include <gtest/gtest.h>

#include "components/TGR32_FrameBitmap.h"
#include "components/TGR32_FrameEdge.h"
#include "raster/TResampler.h"

namespace mozaro {
namespace {

constexpr TColor32 Red = 0xFFFF0000, Blue = 0xFF0000FF, Grey = 0xFF808080;

void Fill(TBitmap32& B, int32_t W, int32_t H, TColor32 C) {
  B.SetSize(W, H);
  B.Clear(C);
}

class FrameDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterRasterClasses(); }
};

// ---------------------------------------------------------------- full frames

TEST_F(FrameDrawTest, WindowPlacesThePictureInRoundedPixels) {
  TGR32_FrameBitmap F;
  F.SetEnable(true);
  F.SetRect(TFloatRect{0.1f, 0.1f, 0.9f, 0.9f});
  Fill(F.Frame(), 1000, 800, Red);
  Fill(F.MaskA(), 1000, 800, 0xFF000000);  // black: the frame is cut away everywhere
  TGR32_Bitmap Picture;
  Picture.ApplyResampler(TResamplerClass::Of<TNearestResampler>());
  Fill(Picture, 50, 40, Blue);
  F.Draw(Picture);

  ASSERT_EQ(Picture.Width(), 1000);
  ASSERT_EQ(Picture.Height(), 800);
  // The window is (100, 80, 900, 720); outside it the canvas stays transparent.
  EXPECT_EQ(Picture.Pixel(100, 80), Blue);
  EXPECT_EQ(Picture.Pixel(899, 719), Blue);
  EXPECT_EQ(Picture.Pixel(99, 80) >> 24, 0u);
  EXPECT_EQ(Picture.Pixel(100, 79) >> 24, 0u);
  EXPECT_EQ(Picture.Pixel(900, 719) >> 24, 0u);
  EXPECT_EQ(Picture.Pixel(899, 720) >> 24, 0u);
  // The picture keeps its resampling settings when it becomes the canvas.
  EXPECT_EQ(Picture.ResamplerClassName(), TNearestResampler::StaticClassName);
}

struct TMaskCase {
  const char* Name;
  TColor32 MaskA;  // 0: no mask
  bool AlphaA;
  TColor32 MaskB;
  bool AlphaB;
  uint32_t FrameAlpha;    // expected frame alpha after the masks
  uint32_t PictureAlpha;  // expected picture alpha after the masks
};

// Frame red, picture blue, both opaque; mask values come from the alpha channel or from the
// grey level (61 R + 174 G + 21 B) >> 8.
const TMaskCase MaskCases[] = {
    {"A white keeps the frame", 0xFFFFFFFF, false, 0, false, 255, 255},
    {"A black cuts the frame only", 0xFF000000, false, 0, false, 0, 255},
    {"A grey level of green", 0xFF00FF00, false, 0, false, 173, 255},  // 174 · 255 >> 8
    {"A by alpha: white but transparent cuts", 0x00FFFFFF, true, 0, false, 0, 255},
    {"A by grey: white but transparent keeps", 0x00FFFFFF, false, 0, false, 255, 255},
    {"B white leaves the picture", 0, false, 0xFFFFFFFF, false, 255, 255},
    {"B black clears frame and picture", 0, false, 0xFF000000, false, 0, 0},
    {"B grey 128 halves both", 0, false, 0xFF808080, false, 128, 128},
    {"B by alpha: black but opaque keeps", 0, false, 0xFF000000, true, 255, 255},
    {"B by alpha 100", 0, false, 0x64FFFFFF, true, 100, 100},
    {"A and B: the lower value wins", 0xFF404040, false, 0xFFC0C0C0, false, 64, 192},
    {"A black, B white: the picture shows", 0xFF000000, false, 0xFFFFFFFF, false, 0, 255},
};

TEST_F(FrameDrawTest, MasksLowerAlphaByAlphaOrGreyLevel) {
  for (const TMaskCase& C : MaskCases) {
    SCOPED_TRACE(C.Name);
    TGR32_FrameBitmap F;
    F.SetEnable(true);
    F.SetRect(TFloatRect{0, 0, 0, 0});  // no window: the picture has the frame's size
    Fill(F.Frame(), 4, 3, Red);
    if (C.MaskA) Fill(F.MaskA(), 4, 3, C.MaskA);
    if (C.MaskB) Fill(F.MaskB(), 4, 3, C.MaskB);
    F.MaskA().SetExtractAlphaChannel(C.AlphaA);
    F.MaskB().SetExtractAlphaChannel(C.AlphaB);
    TBitmap32 Picture;
    Fill(Picture, 4, 3, Blue);
    F.Draw(Picture);
    EXPECT_EQ(F.Frame().Pixel(2, 1) >> 24, C.FrameAlpha);
    const TColor32 Expected = MergePixel(SetAlpha(Red, uint8_t(C.FrameAlpha)), SetAlpha(Blue, uint8_t(C.PictureAlpha)));
    EXPECT_EQ(Picture.Pixel(2, 1), Expected);
    EXPECT_EQ(Picture.Pixel(0, 0), Expected);
  }
}

TEST_F(FrameDrawTest, FullFrameWithoutImagesLeavesThePicture) {
  struct {
    const char* Name;
    bool Enable, Frame, Mask;
  } Cases[] = {
      {"disabled", false, true, true},
      {"no frame image", true, false, true},
      {"no mask at all", true, true, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGR32_FrameBitmap F;
    F.SetEnable(C.Enable);
    if (C.Frame) Fill(F.Frame(), 4, 4, Red);
    if (C.Mask) Fill(F.MaskA(), 4, 4, 0xFFFFFFFF);
    TBitmap32 Picture;
    Fill(Picture, 3, 2, Blue);
    F.Draw(Picture);
    EXPECT_EQ(Picture.Width(), 3);
    EXPECT_EQ(Picture.Pixel(1, 1), Blue);
  }
}

TEST_F(FrameDrawTest, PictureOfAnotherSizeWithoutWindowIsStretchedToTheFrame) {
  TGR32_FrameBitmap F;
  F.SetEnable(true);
  F.SetRect(TFloatRect{0, 0, 0, 0});
  Fill(F.Frame(), 8, 6, Red);
  Fill(F.MaskB(), 8, 6, 0xFFFFFFFF);
  Fill(F.MaskA(), 3, 3, 0xFF000000);  // a stray mask of its own size only cuts where it lies
  TBitmap32 Picture;
  Fill(Picture, 2, 2, Blue);
  F.Draw(Picture);
  ASSERT_EQ(Picture.Width(), 8);
  ASSERT_EQ(Picture.Height(), 6);
  EXPECT_EQ(Picture.Pixel(1, 1), Blue);
  EXPECT_EQ(Picture.Pixel(7, 5), Red);
}

// ---------------------------------------------------------------- edge frames: arithmetic

TEST_F(FrameDrawTest, EdgePieceArithmetic) {
  struct {
    int32_t W, H;
    double Size;
    bool Valid;
    double S;
    int32_t NX, NY;
  } Cases[] = {
      {1000, 600, 5, true, 40, 23, 13},  // s = 40: 920 / 40 = 23 and 520 / 40 = 13 pieces of 40
      {1000, 600, 7, true, 56, 16, 9},   // 888 / 56 = 15,86 → 16 pieces, stretched shorter
      {600, 1000, 5, true, 40, 13, 23}, {100, 20, 50, true, 10, 8, 0},  // 30 would leave no inner height: limited to 10
      {50, 50, 100, true, 25, 0, 0},                                    // the corners meet
      {1000, 600, 0, false, 0, 0, 0},   {1000, 600, -5, false, 0, 0, 0},
      {1, 1, 100, false, 0, 0, 0},  // half a pixel rounds to an empty tile
      {0, 600, 5, false, 0, 0, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.W << "x" << C.H << " size " << C.Size);
    const TGR32_FrameEdgeLayout L = FrameEdgeLayout(C.W, C.H, C.Size);
    ASSERT_EQ(L.Valid, C.Valid);
    if (!C.Valid) continue;
    EXPECT_DOUBLE_EQ(L.S, C.S);
    EXPECT_EQ(L.NX, C.NX);
    EXPECT_EQ(L.NY, C.NY);
    // The pieces fill each side's inner length exactly and are never longer than the border.
    const double IW = C.W - 2 * L.S, IH = C.H - 2 * L.S;
    if (L.NX > 0) {
      EXPECT_NEAR(L.NX * L.SX, IW, 1e-9);
    }
    if (L.NY > 0) {
      EXPECT_NEAR(L.NY * L.SY, IH, 1e-9);
    }
    EXPECT_LE(L.SX, L.S);
    EXPECT_LE(L.SY, L.S);
  }
  const TGR32_FrameEdgeLayout L = FrameEdgeLayout(1000, 600, 5);
  EXPECT_EQ(L.SX, 40);
  EXPECT_EQ(L.SY, 40);
  EXPECT_EQ(L.Inner, (TRect{40, 40, 960, 560}));
  EXPECT_EQ(L.PieceX(0), 40);
  EXPECT_EQ(L.PieceX(22), 920);
  EXPECT_EQ(L.PieceY(12), 520);
}

TEST_F(FrameDrawTest, QuarterTurnsAndMitre) {
  // 2 × 3 source: a b / c d / e f.
  TBitmap32 S;
  S.SetSize(2, 3);
  const TColor32 A = 1, B = 2, C = 3, D = 4, E = 5, Fv = 6;
  S.SetPixel(0, 0, A);
  S.SetPixel(1, 0, B);
  S.SetPixel(0, 1, C);
  S.SetPixel(1, 1, D);
  S.SetPixel(0, 2, E);
  S.SetPixel(1, 2, Fv);
  TBitmap32 R;
  RotateCounterClockwise(S, R);  // top row "a b" becomes the left column, read bottom up
  ASSERT_EQ(R.Width(), 3);
  ASSERT_EQ(R.Height(), 2);
  EXPECT_EQ(R.Pixel(0, 0), B);
  EXPECT_EQ(R.Pixel(0, 1), A);
  EXPECT_EQ(R.Pixel(2, 0), Fv);
  RotateClockwise(S, R);  // left column "a c e" becomes the top row, read right to left
  EXPECT_EQ(R.Pixel(0, 0), E);
  EXPECT_EQ(R.Pixel(2, 0), A);
  EXPECT_EQ(R.Pixel(2, 1), B);

  // Corner of a 3 × 3 tile: the tile's own pixels strictly above the diagonal (y < x).
  TBitmap32 T, Turned, Corner;
  T.SetSize(3, 3);
  for (int Y = 0; Y < 3; ++Y) {
    for (int X = 0; X < 3; ++X) T.SetPixel(X, Y, TColor32(10 * Y + X));
  }
  RotateCounterClockwise(T, Turned);
  MitredCorner(T, Corner);
  for (int Y = 0; Y < 3; ++Y) {
    for (int X = 0; X < 3; ++X) {
      SCOPED_TRACE(testing::Message() << X << "," << Y);
      EXPECT_EQ(Corner.Pixel(X, Y), Y < X ? T.Pixel(X, Y) : Turned.Pixel(X, Y));
    }
  }
}

// ---------------------------------------------------------------- edge frames: drawing

constexpr TColor32 Outer = 0xFFFF0000, Inner = 0xFF00FF00, Marker = 0xFF0000FF;

/// An 8 × 8 tile: outer half (top) red, inner half green, its left column blue.
void EdgeTile(TGR32_FrameBitmap& F) {
  TGR32_Bitmap& T = F.Frame();
  T.SetSize(8, 8);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) T.SetPixel(X, Y, X == 0 ? Marker : (Y < 4 ? Outer : Inner));
  F.ApplyResampler(TResamplerClass::Of<TNearestResampler>());
}

/// Number of runs of Marker pixels along a row or a column between From and To (exclusive).
int MarkerRuns(const TBitmap32& B, bool Row, int Fixed, int From, int To) {
  int Runs = 0;
  bool In = false;
  for (int I = From; I < To; ++I) {
    const bool M = (Row ? B.Pixel(I, Fixed) : B.Pixel(Fixed, I)) == Marker;
    if (M && !In) ++Runs;
    In = M;
  }
  return Runs;
}

TEST_F(FrameDrawTest, EdgeFrameLaysPiecesAlongTheSides) {
  TGR32_FrameBitmap F;
  F.SetEnable(true);
  F.SetTypes(TGR32_FrameBitmapType::fbtExt);
  EdgeTile(F);
  TGR32_Bitmap Picture;
  Fill(Picture, 1000, 600, Grey);
  F.Draw(Picture);
  ASSERT_EQ(Picture.Width(), 1000);
  ASSERT_EQ(Picture.Height(), 600);

  // 23 pieces along the top and bottom, 13 along each side, each starting with its marker.
  EXPECT_EQ(MarkerRuns(Picture, true, 10, 40, 960), 23);
  EXPECT_EQ(MarkerRuns(Picture, true, 589, 40, 960), 23);
  EXPECT_EQ(MarkerRuns(Picture, false, 10, 40, 560), 13);
  EXPECT_EQ(MarkerRuns(Picture, false, 989, 40, 560), 13);
  EXPECT_EQ(Picture.Pixel(40, 10), Marker);
  EXPECT_EQ(Picture.Pixel(920, 10), Marker);

  // The tile's top is the outer side on all four sides.
  EXPECT_EQ(Picture.Pixel(500, 5), Outer);
  EXPECT_EQ(Picture.Pixel(500, 30), Inner);
  EXPECT_EQ(Picture.Pixel(500, 594), Outer);
  EXPECT_EQ(Picture.Pixel(500, 569), Inner);
  EXPECT_EQ(Picture.Pixel(5, 300), Outer);
  EXPECT_EQ(Picture.Pixel(30, 300), Inner);
  EXPECT_EQ(Picture.Pixel(994, 300), Outer);
  EXPECT_EQ(Picture.Pixel(969, 300), Inner);

  // The picture is shrunk into the inner rectangle.
  EXPECT_EQ(Picture.Pixel(40, 40), Grey);
  EXPECT_EQ(Picture.Pixel(959, 559), Grey);
  EXPECT_EQ(Picture.Pixel(500, 300), Grey);
}

TEST_F(FrameDrawTest, EdgeCornersAreMitred) {
  TGR32_FrameBitmap F;
  F.SetEnable(true);
  F.SetTypes(TGR32_FrameBitmapType::fbtExt);
  EdgeTile(F);
  TGR32_Bitmap Picture;
  Fill(Picture, 1000, 600, Grey);
  F.Draw(Picture);
  // In each corner both points near the outer sides are outer: beside the top (or bottom) the
  // corner follows the top side, beside the left (or right) the left side. A corner that only
  // turned the tile, or did not turn it, would show the inner colour at one of them.
  struct {
    const char* Name;
    int X1, Y1, X2, Y2;
  } Corners[] = {
      {"top left", 5, 30, 30, 5},
      {"top right", 994, 30, 969, 5},
      {"bottom right", 994, 569, 969, 594},
      {"bottom left", 5, 569, 30, 594},
  };
  for (const auto& C : Corners) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(Picture.Pixel(C.X1, C.Y1), Outer);
    EXPECT_EQ(Picture.Pixel(C.X2, C.Y2), Outer);
  }
  // Deep in the corner, on the inner side of both borders.
  EXPECT_EQ(Picture.Pixel(30, 25), Inner);
  EXPECT_EQ(Picture.Pixel(25, 30), Inner);
}

TEST_F(FrameDrawTest, EdgeFrameWithNoInnerAreaCoversThePicture) {
  struct {
    int32_t W, H;
    float Size;
  } Cases[] = {{100, 20, 50}, {40, 40, 100}, {300, 7, 1000}, {3, 500, 20}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.W << "x" << C.H << " size " << C.Size);
    TGR32_FrameBitmap F;
    F.SetEnable(true);
    F.SetTypes(TGR32_FrameBitmapType::fbtExt);
    F.SetSize(C.Size);
    Fill(F.Frame(), 8, 8, Outer);
    TGR32_Bitmap Picture;
    Fill(Picture, C.W, C.H, Grey);
    F.Draw(Picture);
    ASSERT_EQ(Picture.Width(), C.W);
    ASSERT_EQ(Picture.Height(), C.H);
    for (int Y = 0; Y < C.H; ++Y)
      for (int X = 0; X < C.W; ++X) ASSERT_EQ(Picture.Pixel(X, Y), Outer) << X << "," << Y;
  }
}

TEST_F(FrameDrawTest, EdgeFrameLeavesThePictureWhenThereIsNoBorder) {
  struct {
    const char* Name;
    float Size;
    bool Tile;
  } Cases[] = {{"no tile", 5, false}, {"size 0", 0, true}, {"negative size", -3, true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGR32_FrameBitmap F;
    F.SetEnable(true);
    F.SetTypes(TGR32_FrameBitmapType::fbtExt);
    F.SetSize(C.Size);
    if (C.Tile) Fill(F.Frame(), 8, 8, Outer);
    TGR32_Bitmap Picture;
    Fill(Picture, 30, 20, Grey);
    F.Draw(Picture);
    EXPECT_EQ(Picture.Pixel(0, 0), Grey);
    EXPECT_EQ(Picture.Pixel(29, 19), Grey);
  }
}

}  // namespace
}  // namespace mozaro
