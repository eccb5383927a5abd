// Stroked polylines and one-sided strips.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "raster/TBitmap32.h"
#include "raster/TLine32.h"

namespace mozaro {
namespace {

// Sum of coverage over the bitmap, in pixels (white on black).
double CoveredArea(const TBitmap32& B) {
  double Sum = 0;
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X) Sum += RedComponent(B.Pixel(X, Y)) / 255.0;
  return Sum;
}

TEST(LineStroke, HorizontalStrokeCoversWidthRows) {
  struct Case {
    float Width;
    TEndStyle End;
    int FirstColumn, LastColumn;  // fully covered columns of the middle row
    double Area;
  };
  const Case Cases[] = {
      {4, TEndStyle::esButt, 4, 15, 12 * 4},
      {4, TEndStyle::esSquared, 2, 17, 16 * 4},
      {2, TEndStyle::esButt, 4, 15, 12 * 2},
      {4, TEndStyle::esRounded, 4, 15, 12 * 4 + std::numbers::pi * 4},
  };
  for (const Case& C : Cases) {
    TBitmap32 B(24, 20);
    B.Clear(clBlack32);
    TLine32 L;
    L.AddPoint(TFloatPoint{4, 10});
    L.AddPoint(TFloatPoint{16, 10});
    L.SetEndStyle(C.End);
    L.Draw(B, C.Width, clWhite32);
    const int Half = int(C.Width / 2);
    for (int X = C.FirstColumn; X <= C.LastColumn; ++X) {
      EXPECT_EQ(B.Pixel(X, 10 - Half), clWhite32) << X << " width " << C.Width;
      EXPECT_EQ(B.Pixel(X, 10 + Half - 1), clWhite32) << X;
      EXPECT_EQ(B.Pixel(X, 10 - Half - 1), clBlack32) << X;
      EXPECT_EQ(B.Pixel(X, 10 + Half), clBlack32) << X;
    }
    EXPECT_NEAR(CoveredArea(B), C.Area, C.Area * 0.01) << int(C.End);
  }
}

TEST(LineStroke, StrokeAreaIsLengthTimesWidthAtAnyAngle) {
  for (int Deg = 0; Deg < 180; Deg += 17) {
    const double A = Deg * std::numbers::pi / 180;
    TBitmap32 B(64, 64);
    B.Clear(clBlack32);
    TLine32 L;
    L.AddPoint(TFloatPoint{float(32 - 20 * std::cos(A)), float(32 - 20 * std::sin(A))});
    L.AddPoint(TFloatPoint{float(32 + 20 * std::cos(A)), float(32 + 20 * std::sin(A))});
    L.Draw(B, 3, clWhite32);
    EXPECT_NEAR(CoveredArea(B), 40 * 3, 1.0) << Deg;
  }
}

TEST(LineStroke, ClosedLineIsARing) {
  TLine32 L;
  for (TFloatPoint P : {TFloatPoint{5, 5}, TFloatPoint{25, 5}, TFloatPoint{25, 25}, TFloatPoint{5, 25}}) L.AddPoint(P);
  L.SetClosed(true);
  TBitmap32 B(30, 30);
  B.Clear(clBlack32);
  L.Draw(B, 2, clWhite32);
  EXPECT_EQ(B.Pixel(15, 15), clBlack32);
  EXPECT_EQ(B.Pixel(15, 4), clWhite32);
  EXPECT_EQ(B.Pixel(15, 5), clWhite32);
  EXPECT_EQ(B.Pixel(4, 4), clWhite32);  // mitred corner
  EXPECT_EQ(B.Pixel(15, 6), clBlack32);
  EXPECT_NEAR(CoveredArea(B), 22 * 22 - 18 * 18, 0.5);
}

TEST(LineStroke, DegenerateInputsDrawNothingOrADot) {
  TBitmap32 B(10, 10);
  B.Clear(clBlack32);
  TLine32 L;
  L.Draw(B, 3, clWhite32);
  L.AddPoint(TFloatPoint{5, 5});
  L.Draw(B, 3, clWhite32);  // one point with butt ends
  L.Draw(B, 0, clWhite32);
  L.Draw(B, -2, clWhite32);
  EXPECT_EQ(CoveredArea(B), 0);
  L.SetEndStyle(TEndStyle::esRounded);
  L.Draw(B, 4, clWhite32);
  EXPECT_NEAR(CoveredArea(B), std::numbers::pi * 4, 0.2);
}

TEST(LineStroke, PatternStrokeTilesFromOrigin) {
  TBitmap32 Pattern(2, 2);
  Pattern.SetPixel(0, 0, clRed32);
  Pattern.SetPixel(1, 0, clLime32);
  Pattern.SetPixel(0, 1, clBlue32);
  Pattern.SetPixel(1, 1, clWhite32);
  TBitmap32 B(12, 12);
  B.Clear(clBlack32);
  TLine32 L;
  L.AddPoint(TFloatPoint{2, 6});
  L.AddPoint(TFloatPoint{10, 6});
  L.Draw(B, 4, Pattern);
  for (int Y = 4; Y < 8; ++Y)
    for (int X = 2; X < 10; ++X) EXPECT_EQ(B.Pixel(X, Y), Pattern.Pixel(X % 2, Y % 2)) << X << "," << Y;
}

TEST(OffsetStrip, MitreOrBevelAtTheLimit) {
  // An L turning right then down (on screen); the strip lies to the right of travel.
  const TFloatPoint Pts[3] = {{0, 0}, {10, 0}, {10, 10}};
  // Offset of 2 to the left of travel (outside of the turn): the mitre tip is at (12, -2),
  // 2·sqrt(2) from the vertex.
  TArrayOfFloatPoint Mitre = OffsetStrip(Pts, -2, 1.5f);
  ASSERT_EQ(Mitre.size(), 6u);
  EXPECT_EQ(Mitre[0], (TFloatPoint{0, 0}));
  EXPECT_EQ(Mitre[2], (TFloatPoint{10, 10}));
  EXPECT_EQ(Mitre[3], (TFloatPoint{12, 10}));
  EXPECT_NEAR(Mitre[4].X, 12, 1e-5);
  EXPECT_NEAR(Mitre[4].Y, -2, 1e-5);
  EXPECT_EQ(Mitre[5], (TFloatPoint{0, -2}));
  // Below the ratio sqrt(2) the corner is bevelled: both offset points of the vertex.
  TArrayOfFloatPoint Bevel = OffsetStrip(Pts, -2, 1.2f);
  ASSERT_EQ(Bevel.size(), 7u);
  EXPECT_EQ(Bevel[4], (TFloatPoint{12, 0}));
  EXPECT_EQ(Bevel[5], (TFloatPoint{10, -2}));
  // Positive width: right of travel, inside the turn.
  TArrayOfFloatPoint Inside = OffsetStrip(Pts, 2, 10);
  ASSERT_EQ(Inside.size(), 6u);
  EXPECT_NEAR(Inside[4].X, 8, 1e-5);
  EXPECT_NEAR(Inside[4].Y, 2, 1e-5);
  // Duplicates and non-finite points are dropped; a single distinct point gives nothing.
  const TFloatPoint Bad[3] = {{1, 1}, {1, 1}, {NAN, 3}};
  EXPECT_TRUE(OffsetStrip(Bad, 2, 4).empty());
}

TEST(DashPolyline, CutsDashesAcrossCorners) {
  const TFloatPoint Pts[3] = {{0, 0}, {10, 0}, {10, 10}};
  const float Pattern[2] = {4, 2};
  const std::vector<TArrayOfFloatPoint> D = DashPolyline(Pts, false, Pattern);
  // Dashes at 0-4, 6-10 (ends on the corner), 12-16, 18-20 along the path.
  ASSERT_EQ(D.size(), 4u);
  EXPECT_EQ(D[0], (TArrayOfFloatPoint{{0, 0}, {4, 0}}));
  EXPECT_EQ(D[1], (TArrayOfFloatPoint{{6, 0}, {10, 0}}));
  EXPECT_EQ(D[2], (TArrayOfFloatPoint{{10, 2}, {10, 6}}));
  EXPECT_EQ(D[3], (TArrayOfFloatPoint{{10, 8}, {10, 10}}));
  // A dash running through the corner keeps it; an offset shifts the pattern.
  const float Long[2] = {5, 1};
  const std::vector<TArrayOfFloatPoint> E = DashPolyline(Pts, false, Long, 3);
  ASSERT_GE(E.size(), 2u);
  EXPECT_EQ(E[0], (TArrayOfFloatPoint{{0, 0}, {2, 0}}));
  EXPECT_EQ(E[1], (TArrayOfFloatPoint{{3, 0}, {8, 0}}));
  EXPECT_EQ(E[2], (TArrayOfFloatPoint{{9, 0}, {10, 0}, {10, 4}}));
  // A closed square of side 10 with dash = gap = 5 gives four dashes, one per side.
  const TFloatPoint Sq[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const float Even[1] = {5};
  EXPECT_EQ(DashPolyline(Sq, true, Even).size(), 4u);
  // Degenerate patterns draw nothing.
  const float Zero[2] = {0, 0};
  EXPECT_TRUE(DashPolyline(Pts, false, Zero).empty());
  EXPECT_TRUE(DashPolyline(Pts, false, {}).empty());
  const float Dust[2] = {1e-7f, 1e-7f};
  EXPECT_TRUE(DashPolyline(Pts, false, Dust).empty());
}

}  // namespace
}  // namespace mozaro
