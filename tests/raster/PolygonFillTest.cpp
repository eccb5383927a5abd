// Filling polygons: exact coverage, fill rules, patterns, clipping, and the rasteriser against
// a supersampled reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "raster/TBitmap32.h"
#include "raster/TPolygon32.h"
#include "raster/TPolygonRasterizer.h"

namespace mozaro {
namespace {

TPolygon32 RectPolygon(float L, float T, float R, float B, bool Clockwise = true) {
  TPolygon32 P;
  if (Clockwise) {
    P.Add(TFloatPoint{L, T});
    P.Add(TFloatPoint{R, T});
    P.Add(TFloatPoint{R, B});
    P.Add(TFloatPoint{L, B});
  } else {
    P.Add(TFloatPoint{L, T});
    P.Add(TFloatPoint{L, B});
    P.Add(TFloatPoint{R, B});
    P.Add(TFloatPoint{R, T});
  }
  return P;
}

void AddRect(TPolygon32& P, float L, float T, float R, float B, bool Clockwise) {
  P.NewLine();
  const TPolygon32 Q = RectPolygon(L, T, R, B, Clockwise);
  P.AddPoints(Q.Points().front());
}

// Coverage map (0 … 255) of what the rasteriser produces for P.
std::vector<int> CoverageOf(const TPolygon32& P, int W, int H) {
  TPolygonRasterizer R;
  R.Reset(TRect{0, 0, W, H});
  P.AddToRasterizer(R);
  std::vector<int> Cov(size_t(W * H), 0);
  R.Sweep(P.FillMode(), P.Antialiased(), [&](int32_t Y, std::span<const TCoverageSpan> Spans) {
    for (const TCoverageSpan& S : Spans)
      for (int X = S.X; X < S.X + S.Length; ++X) Cov[size_t(Y * W + X)] = S.Coverage;
  });
  return Cov;
}

TEST(PolygonFill, RectangleOnPixelBoundariesFillsExactlyItsPixels) {
  struct Case {
    TRect R;
    TPolyFillMode Mode;
    bool Clockwise;
  };
  const Case Cases[] = {
      {TRect{2, 3, 7, 9}, TPolyFillMode::pfAlternate, true},     {TRect{2, 3, 7, 9}, TPolyFillMode::pfWinding, false},
      {TRect{0, 0, 12, 1}, TPolyFillMode::pfWinding, true},      // touches the bitmap's edges
      {TRect{-5, 10, 3, 40}, TPolyFillMode::pfAlternate, true},  // reaches outside the bitmap
      {TRect{11, 0, 12, 12}, TPolyFillMode::pfAlternate, false},
  };
  for (const Case& C : Cases) {
    TBitmap32 B(12, 12);
    B.Clear(clBlack32);
    TPolygon32 P = RectPolygon(float(C.R.Left), float(C.R.Top), float(C.R.Right), float(C.R.Bottom), C.Clockwise);
    P.SetFillMode(C.Mode);
    P.DrawFill(B, clRed32);
    for (int Y = 0; Y < 12; ++Y)
      for (int X = 0; X < 12; ++X) {
        const bool Inside = C.R.Contains(TPoint{X, Y});
        ASSERT_EQ(B.Pixel(X, Y), Inside ? clRed32 : clBlack32)
            << "pixel " << X << "," << Y << " rect " << C.R.Left << "," << C.R.Top << "," << C.R.Right << ","
            << C.R.Bottom;
      }
  }
}

TEST(PolygonFill, PartialPixelsGetTheirAreaAsCoverage) {
  // A rectangle from x = 2 + F to 6 over whole rows: column 2 is covered by 1 - F.
  struct Case {
    float F;
    int Expected;  // coverage of column 2 in 0 … 255
  };
  const Case Cases[] = {{0.5f, 128}, {0.25f, 191}, {0.75f, 64}, {0.0f, 255}};
  for (const Case& C : Cases) {
    TPolygon32 P = RectPolygon(2 + C.F, 1, 6, 5);
    const std::vector<int> Cov = CoverageOf(P, 8, 6);
    for (int Y = 1; Y < 5; ++Y) {
      EXPECT_NEAR(Cov[size_t(Y * 8 + 2)], C.Expected, 1) << "F " << C.F;
      EXPECT_EQ(Cov[size_t(Y * 8 + 3)], 255);
      EXPECT_EQ(Cov[size_t(Y * 8 + 6)], 0);
    }
    EXPECT_EQ(Cov[size_t(0 * 8 + 3)], 0);
  }
  // A corner pixel covered by a quarter.
  TPolygon32 Q = RectPolygon(1.5f, 1.5f, 4, 4);
  EXPECT_NEAR(CoverageOf(Q, 6, 6)[1 * 6 + 1], 64, 1);
  // Through the bitmap: half coverage of opaque white over opaque black gives mid grey.
  TBitmap32 B(8, 6);
  B.Clear(clBlack32);
  RectPolygon(2.5f, 1, 6, 5).DrawFill(B, clWhite32);
  EXPECT_NEAR(int(RedComponent(B.Pixel(2, 2))), 128, 1);
  EXPECT_EQ(AlphaComponent(B.Pixel(2, 2)), 255);
}

TEST(PolygonFill, FillRulesOnNestedSquaresAndAStar) {
  struct Case {
    bool SameOrientation;
    TPolyFillMode Mode;
    bool CentreFilled;
  };
  const Case Cases[] = {
      {true, TPolyFillMode::pfAlternate, false},
      {true, TPolyFillMode::pfWinding, true},
      {false, TPolyFillMode::pfAlternate, false},
      {false, TPolyFillMode::pfWinding, false},
  };
  for (const Case& C : Cases) {
    TPolygon32 P = RectPolygon(2, 2, 18, 18, true);
    AddRect(P, 6, 6, 14, 14, C.SameOrientation);
    P.SetFillMode(C.Mode);
    const std::vector<int> Cov = CoverageOf(P, 20, 20);
    EXPECT_EQ(Cov[10 * 20 + 10], C.CentreFilled ? 255 : 0) << C.SameOrientation << " " << int(C.Mode);
    EXPECT_EQ(Cov[3 * 20 + 3], 255);  // the ring
    EXPECT_EQ(Cov[0 * 20 + 0], 0);    // outside
  }

  // Pentagram drawn as one self-crossing contour: the inner pentagon winds twice.
  TPolygon32 Star;
  for (int K = 0; K < 5; ++K) {
    const double A = -std::numbers::pi / 2 + K * 4 * std::numbers::pi / 5;
    Star.Add(TFloatPoint{float(50 + 45 * std::cos(A)), float(50 + 45 * std::sin(A))});
  }
  Star.SetFillMode(TPolyFillMode::pfAlternate);
  EXPECT_EQ(CoverageOf(Star, 100, 100)[50 * 100 + 50], 0);
  EXPECT_EQ(CoverageOf(Star, 100, 100)[15 * 100 + 50], 255);  // in the top tip
  Star.SetFillMode(TPolyFillMode::pfWinding);
  EXPECT_EQ(CoverageOf(Star, 100, 100)[50 * 100 + 50], 255);
  EXPECT_EQ(CoverageOf(Star, 100, 100)[15 * 100 + 50], 255);
}

TEST(PolygonFill, PatternIsTiledFromTheDestinationOrigin) {
  TBitmap32 Pattern(3, 2);
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 3; ++X) Pattern.SetPixel(X, Y, Color32(uint8_t(10 + 40 * X), uint8_t(100 + 50 * Y), 7));
  TBitmap32 B(16, 12);
  B.Clear(clBlack32);
  RectPolygon(4, 5, 13, 11).DrawFill(B, Pattern);
  for (int Y = 0; Y < 12; ++Y)
    for (int X = 0; X < 16; ++X) {
      const bool Inside = X >= 4 && X < 13 && Y >= 5 && Y < 11;
      ASSERT_EQ(B.Pixel(X, Y), Inside ? Pattern.Pixel(X % 3, Y % 2) : clBlack32) << X << "," << Y;
    }
}

// A pattern laid from another origin, including negative ones and ones past the pattern's size:
// pixel (x, y) takes Pattern((x - ox) mod 3, (y - oy) mod 2).
TEST(PolygonFill, PatternIsTiledFromTheGivenOrigin) {
  TBitmap32 Pattern(3, 2);
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 3; ++X) Pattern.SetPixel(X, Y, Color32(uint8_t(10 + 40 * X), uint8_t(100 + 50 * Y), 7));
  for (const TPoint Origin : {TPoint{4, 5}, TPoint{-7, -3}, TPoint{11, 9}}) {
    TBitmap32 B(16, 12);
    B.Clear(clBlack32);
    RectPolygon(4, 5, 13, 11).DrawFill(B, Pattern, Origin);
    for (int Y = 0; Y < 12; ++Y)
      for (int X = 0; X < 16; ++X) {
        const bool Inside = X >= 4 && X < 13 && Y >= 5 && Y < 11;
        const int PX = (((X - Origin.X) % 3) + 3) % 3, PY = (((Y - Origin.Y) % 2) + 2) % 2;
        ASSERT_EQ(B.Pixel(X, Y), Inside ? Pattern.Pixel(PX, PY) : clBlack32) << X << "," << Y << " " << Origin.X;
      }
  }
}

TEST(PolygonFill, TranslucentColourAndPatternBlendByCoverage) {
  // Half coverage of a half-transparent colour is a quarter of the colour over the background.
  TBitmap32 B(8, 4);
  B.Clear(clBlack32);
  RectPolygon(2.5f, 0, 6, 4).DrawFill(B, SetAlpha(clWhite32, 128));
  EXPECT_EQ(B.Pixel(3, 1), BlendPixel(SetAlpha(clWhite32, 128), clBlack32));
  EXPECT_NEAR(int(RedComponent(B.Pixel(2, 1))), 64, 1);
}

TEST(PolygonFill, StaysInsideTheClipRectangle) {
  TBitmap32 B(20, 20);
  B.Clear(clBlack32);
  B.SetClipRect(TRect{3, 4, 9, 15});
  TPolygon32 P;  // a triangle larger than the bitmap
  P.Add(TFloatPoint{-30, -30});
  P.Add(TFloatPoint{60, -10});
  P.Add(TFloatPoint{0, 70});
  P.DrawFill(B, clLime32);
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 20; ++X)
      ASSERT_EQ(B.Pixel(X, Y), (X >= 3 && X < 9 && Y >= 4 && Y < 15) ? clLime32 : clBlack32) << X << "," << Y;
}

TEST(PolygonFill, NonAntialiasedSetsPixelsAtLeastHalfInside) {
  TPolygon32 P = RectPolygon(2.5f, 1.4f, 6.6f, 5);
  P.SetAntialiased(false);
  const std::vector<int> Cov = CoverageOf(P, 8, 6);
  EXPECT_EQ(Cov[2 * 8 + 2], 255);  // exactly half
  EXPECT_EQ(Cov[2 * 8 + 6], 255);  // 0.6
  EXPECT_EQ(Cov[1 * 8 + 3], 255);  // 0.6
  EXPECT_EQ(Cov[2 * 8 + 7], 0);
  for (int V : Cov) EXPECT_TRUE(V == 0 || V == 255);
}

TEST(PolygonFill, GarbageCoordinatesDoNotCrash) {
  TBitmap32 B(10, 10);
  B.Clear(clBlack32);
  TPolygon32 P;
  P.Add(TFixedPoint{INT32_MIN, INT32_MIN});
  P.Add(TFixedPoint{INT32_MAX, INT32_MIN});
  P.Add(TFixedPoint{INT32_MAX, INT32_MAX});
  P.Add(TFixedPoint{INT32_MIN, INT32_MAX});
  P.DrawFill(B, clRed32);
  EXPECT_EQ(B.Pixel(5, 5), clRed32);  // the whole bitmap lies inside
  TPolygon32 Q;
  Q.Add(TFloatPoint{NAN, 1});
  Q.Add(TFloatPoint{5, INFINITY});
  Q.Add(TFloatPoint{3, 3});
  Q.DrawFill(B, clBlue32);
  TPolygon32 Empty;
  Empty.DrawFill(B, clBlue32);
  TBitmap32 None;
  RectPolygon(0, 0, 5, 5).DrawFill(None, clBlue32);
}

TEST(PolygonFill, ManyLoopsInsideOnePixelDoNotOverflow) {
  // 20000 turns round a square inside pixel (5, 5): the cell's area sum exceeds 32 bits.
  TPolygon32 P;
  for (int K = 0; K < 20000; ++K) {
    P.Add(TFloatPoint{5.1f, 5.1f});
    P.Add(TFloatPoint{5.1f, 5.9f});
    P.Add(TFloatPoint{5.9f, 5.9f});
    P.Add(TFloatPoint{5.9f, 5.1f});
  }
  P.SetFillMode(TPolyFillMode::pfWinding);
  const std::vector<int> Cov = CoverageOf(P, 10, 10);
  for (int I = 0; I < 100; ++I) EXPECT_EQ(Cov[size_t(I)], I == 55 ? 255 : 0) << I;
}

// ---------------------------------------------------------------- reference comparison

bool InsideReference(const std::vector<TFloatPoint>& Pts, double X, double Y, TPolyFillMode Mode) {
  int Winding = 0;
  const size_t N = Pts.size();
  for (size_t I = 0; I < N; ++I) {
    const TFloatPoint A = Pts[I];
    const TFloatPoint B = Pts[(I + 1) % N];
    if ((A.Y <= Y) == (B.Y <= Y)) continue;
    const double XC = A.X + (Y - A.Y) * (double(B.X) - A.X) / (double(B.Y) - A.Y);
    if (XC > X) Winding += B.Y > A.Y ? 1 : -1;
  }
  return Mode == TPolyFillMode::pfAlternate ? (Winding & 1) != 0 : Winding != 0;
}

// 16 × 16 samples per pixel.
std::vector<int> Supersampled(const std::vector<TFloatPoint>& Pts, int W, int H, TPolyFillMode Mode) {
  std::vector<int> Cov(size_t(W * H));
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      int N = 0;
      for (int SY = 0; SY < 16; ++SY)
        for (int SX = 0; SX < 16; ++SX) N += InsideReference(Pts, X + (SX + 0.5) / 16, Y + (SY + 0.5) / 16, Mode);
      Cov[size_t(Y * W + X)] = (N * 255 + 128) / 256;
    }
  return Cov;
}

TEST(PolygonFill, MatchesSupersampledReferenceOnRandomPolygons) {
  std::mt19937 Rng(12345);
  std::uniform_real_distribution<float> Coord(-5, 37);
  std::uniform_int_distribution<int> Count(3, 9);
  constexpr int W = 32, H = 32;
  int WorstSimple = 0;
  int WorstAny = 0;
  double SumAny = 0;
  int PixelsAny = 0;
  int LargeAny = 0;
  for (int Round = 0; Round < 20; ++Round) {
    // Even rounds: star-shaped (simple) polygons; odd rounds: arbitrary, usually self-crossing.
    const bool Simple = Round % 2 == 0;
    std::vector<TFloatPoint> Pts;
    const int N = Count(Rng);
    if (Simple) {
      std::uniform_real_distribution<double> Radius(3, 19);
      for (int K = 0; K < N; ++K) {
        const double A = 2 * std::numbers::pi * (K + 0.8 * std::uniform_real_distribution<double>(0, 1)(Rng)) / N;
        const double Rr = Radius(Rng);
        Pts.push_back(TFloatPoint{float(16 + Rr * std::cos(A)), float(16 + Rr * std::sin(A))});
      }
    } else {
      for (int K = 0; K < N; ++K) Pts.push_back(TFloatPoint{Coord(Rng), Coord(Rng)});
    }
    for (TPolyFillMode Mode : {TPolyFillMode::pfAlternate, TPolyFillMode::pfWinding}) {
      TPolygon32 P;
      for (TFloatPoint Q : Pts) P.Add(Q);
      P.SetFillMode(Mode);
      // The reference sees the same fixed-point coordinates.
      std::vector<TFloatPoint> Fixed;
      for (TFixedPoint Q : P.Points().front()) Fixed.push_back(FloatPoint(Q));
      const std::vector<int> Fast = CoverageOf(P, W, H);
      const std::vector<int> Ref = Supersampled(Fixed, W, H, Mode);
      if (Simple) {
        // Exact area: the coverage adds up to the polygon's area (shoelace), up to rounding of
        // each pixel to 1/255 and of the edges to 1/256 pixel. Moved to lie inside a larger raster.
        double Area = 0;
        for (size_t K = 0; K < Fixed.size(); ++K) {
          const TFloatPoint A = Fixed[K];
          const TFloatPoint B = Fixed[(K + 1) % Fixed.size()];
          Area += double(A.X) * B.Y - double(B.X) * A.Y;
        }
        TPolygon32 Moved = P;
        Moved.Offset(16, 16);
        double Sum = 0;
        int Edge = 0;
        for (int V : CoverageOf(Moved, 2 * W, 2 * H)) {
          Sum += V / 255.0;
          Edge += V > 0 && V < 255;
        }
        EXPECT_NEAR(Sum, std::fabs(Area) / 2, 0.5 / 255 * Edge + 0.05) << "round " << Round;
      }
      for (size_t I = 0; I < Fast.size(); ++I) {
        const int D = std::abs(Fast[I] - Ref[I]);
        if (Simple) WorstSimple = std::max(WorstSimple, D);
        if (D > 18) ++LargeAny;
        WorstAny = std::max(WorstAny, D);
        SumAny += D;
        ++PixelsAny;
      }
    }
  }
  const double Mean = SumAny / PixelsAny;
  RecordProperty("LargestDifferenceSimple", WorstSimple);
  RecordProperty("LargestDifferenceAny", WorstAny);
  std::printf(
      "rasteriser vs 16x16 supersampling: largest difference %d (simple polygons), %d (any; %d of %d pixels above "
      "18), mean %.4f\n",
      WorstSimple, WorstAny, LargeAny, PixelsAny, Mean);
  // Sampling a pixel crossed by one edge at 16 × 16 is off by at most about 16 samples of 256.
  EXPECT_LE(WorstSimple, 18);
  // Where two edges cross inside one pixel the cell method approximates; that stays rare.
  EXPECT_LT(Mean, 0.5);
  EXPECT_LT(LargeAny, PixelsAny / 500);
}

}  // namespace
}  // namespace mozaro
