// Growing and shrinking polygons, bounding rectangles, outlines.
#include <gtest/gtest.h>

#include "raster/TAffineTransformation.h"
#include "raster/TBitmap32.h"
#include "raster/TPolygon32.h"

namespace mozaro {
namespace {

// Builds one four-point contour starting at (L, T); the counter-clockwise order visits indices 0,
// 3, 2, 1, so both orders share the start point and only the direction differs.
TPolygon32 Square(float L, float T, float Size, bool Clockwise = true) {
  TPolygon32 P;
  const TFloatPoint Pts[4] = {{L, T}, {L + Size, T}, {L + Size, T + Size}, {L, T + Size}};
  for (int K = 0; K < 4; ++K) P.Add(Pts[Clockwise ? K : (4 - K) % 4]);
  return P;
}

// Draws P filled white on a black W × H bitmap, then returns the count of pure white pixels.
// Partial, when given, is reset and then counts pixels that are neither white nor black, which
// come from edges that cover a pixel only in part.
int CountFilled(const TPolygon32& P, int W, int H, int* Partial = nullptr) {
  TBitmap32 B(W, H);
  B.Clear(clBlack32);
  P.DrawFill(B, clWhite32);
  int N = 0;
  if (Partial) *Partial = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      if (B.Pixel(X, Y) == clWhite32)
        ++N;
      else if (B.Pixel(X, Y) != clBlack32 && Partial)
        ++*Partial;
    }
  return N;
}

TEST(PolygonGrow, SquareGrowsAndShrinksByDelta) {
  struct Case {
    float Delta;
    float Sharpness;
    bool Clockwise;
    TFloatRect Expected;
  };
  // The square spans 10 … 20, so a delta of 2 gives 8 … 22. A delta of −4.5 leaves 14.5 … 15.5, a
  // single unit square, even with sharpness 0.
  const Case Cases[] = {
      {2, 1, true, TFloatRect{8, 8, 22, 22}},
      {2, 1, false, TFloatRect{8, 8, 22, 22}},  // orientation does not decide the direction
      {2, 0.5f, true, TFloatRect{8, 8, 22, 22}},
      {-2, 1, true, TFloatRect{12, 12, 18, 18}},
      {-4.5f, 0, false, TFloatRect{14.5f, 14.5f, 15.5f, 15.5f}},
  };
  for (const Case& C : Cases) {
    const TPolygon32 G = Square(10, 10, 10, C.Clockwise).Grow(C.Delta, C.Sharpness);
    const TFloatRect R = G.GetBoundingRect();
    EXPECT_NEAR(R.Left, C.Expected.Left, 0.01) << C.Delta;
    EXPECT_NEAR(R.Top, C.Expected.Top, 0.01) << C.Delta;
    EXPECT_NEAR(R.Right, C.Expected.Right, 0.01) << C.Delta;
    EXPECT_NEAR(R.Bottom, C.Expected.Bottom, 0.01) << C.Delta;
  }
  // The mitred 14 × 14 square fills exactly 196 whole pixels.
  int Partial = 0;
  // The grown edges lie on whole coordinates 8 and 22, so 14 × 14 pixels are fully covered and
  // none are partial.
  EXPECT_EQ(CountFilled(Square(10, 10, 10).Grow(2, 1), 30, 30, &Partial), 196);
  EXPECT_EQ(Partial, 0);
  // Round corners leave the corner pixels partly empty.
  EXPECT_LT(CountFilled(Square(10, 10, 10).Grow(2, 0), 30, 30, &Partial), 196);
  // Partial holds the count from the round-cornered call, because CountFilled resets it on each
  // call.
  EXPECT_GT(Partial, 0);
}

TEST(PolygonGrow, ShrinkingByMoreThanHalfLeavesNothing) {
  // Half the side is 5, so any delta just beyond −5 must remove the whole contour rather than turn
  // it inside out.
  for (float Delta : {-5.01f, -6.0f, -100.0f}) {
    const TPolygon32 G = Square(10, 10, 10).Grow(Delta, 1);
    EXPECT_EQ(G.PointCount(), 0u) << Delta;
    EXPECT_EQ(CountFilled(G, 30, 30), 0);
  }
}

TEST(PolygonGrow, HolesMoveInward) {
  // A 20 × 20 square with a 10 × 10 hole, grown by 2: the hole becomes 6 × 6.
  TPolygon32 P = Square(0, 0, 20);
  P.NewLine();
  // The reversed inner square becomes a second contour after NewLine, so it acts as a hole.
  P.AddPoints(Square(5, 5, 10, false).Points().front());
  // Outer 0 … 20 grows to −2 … 22 (24 wide); hole 5 … 15 shrinks to 7 … 13 (6 wide).
  const TPolygon32 G = P.Grow(2, 1);
  ASSERT_EQ(G.Points().size(), 2u);
  int Partial = 0;
  TPolygon32 Shifted = G;
  // The shift moves −2 to 3, so the whole shape lies inside the 40 × 40 bitmap and all edges stay
  // on whole pixels.
  Shifted.Offset(5, 5);
  EXPECT_EQ(CountFilled(Shifted, 40, 40, &Partial), 24 * 24 - 6 * 6);
  EXPECT_EQ(Partial, 0);
}

TEST(Polygon, BoundingRectOffsetTransformOutline) {
  TPolygon32 P = Square(1, 2, 3);
  EXPECT_EQ(P.GetBoundingRect(), (TFloatRect{1, 2, 4, 5}));
  P.Offset(0.5f, -1);
  EXPECT_EQ(P.GetBoundingRect(), (TFloatRect{1.5f, 1, 4.5f, 4}));
  P.Transform([](TFloatPoint Q) { return TFloatPoint{Q.X * 2, Q.Y + 10}; });
  // The lambda doubles x (1.5 … 4.5 → 3 … 9) and adds 10 to y (1 … 4 → 11 … 14).
  EXPECT_EQ(P.GetBoundingRect(), (TFloatRect{3, 11, 9, 14}));
  TAffineTransformation T;
  T.Scale(0.5, 1);
  T.Translate(0.25, -11);
  P.Transform(T);
  // Scale runs first, then Translate: x 3·0.5 + 0.25 = 1.75 and 9·0.5 + 0.25 = 4.75; y 11 − 11 = 0
  // and 14 − 11 = 3.
  EXPECT_EQ(P.GetBoundingRect(), (TFloatRect{1.75f, 0, 4.75f, 3}));
  const TPolygon32 O = P.Outline();
  EXPECT_FALSE(O.Closed());
  // The outline is open and repeats the first point at the end, so the four corners give five
  // points.
  ASSERT_EQ(O.Points().front().size(), 5u);
  EXPECT_EQ(O.Points().front().front(), O.Points().front().back());
  EXPECT_EQ(TPolygon32().GetBoundingRect(), (TFloatRect{}));
  P.Clear();
  EXPECT_EQ(P.PointCount(), 0u);
  // Clear empties the points but keeps one empty contour, so later Add calls have a contour to
  // append to.
  EXPECT_EQ(P.Points().size(), 1u);
}

TEST(Polygon, DrawEdgeStrokesTheContour) {
  TBitmap32 B(20, 20);
  B.Clear(clBlack32);
  // Edges along pixel centres: a one-pixel stroke covers whole pixels.
  TPolygon32 P;
  P.Add(TFloatPoint{4.5f, 4.5f});
  P.Add(TFloatPoint{14.5f, 4.5f});
  P.Add(TFloatPoint{14.5f, 14.5f});
  P.Add(TFloatPoint{4.5f, 14.5f});
  // The edge is drawn red and the interior filled blue.
  P.Draw(B, clRed32, clBlue32);
  EXPECT_EQ(B.Pixel(9, 4), clRed32);
  EXPECT_EQ(B.Pixel(14, 9), clRed32);
  EXPECT_EQ(B.Pixel(4, 4), clRed32);  // the mitred corner
  EXPECT_EQ(B.Pixel(9, 9), clBlue32);
  // With the edge centred on x or y = 4.5, the one-pixel stroke covers only row or column 4, so
  // the pixels just outside stay black.
  EXPECT_EQ(B.Pixel(9, 3), clBlack32);
  EXPECT_EQ(B.Pixel(3, 9), clBlack32);
}

}  // namespace
}  // namespace mozaro
