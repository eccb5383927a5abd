// Outlines of the shape builders and their register.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "components/TGR32_ArrowShape.h"
#include "components/TGR32_OvalShape.h"
#include "components/TGR32_RectangleShape.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_ShapeBuilder.h"
#include "components/TGR32_StarShape.h"
#include "components/TGR32_TriangleShape.h"

namespace mozaro {
namespace {

std::vector<TFloatPoint> Outline(const TGR32_Shape& S) {
  std::vector<TFloatPoint> R;
  for (const TFixedPoint& P : S.Polygon().Points().front()) R.push_back(FloatPoint(P));
  return R;
}

constexpr float Eps = 1.0f / 4096;  // 16.16 rounding and float sines

void ExpectPoints(const std::vector<TFloatPoint>& Actual, const std::vector<TFloatPoint>& Expected) {
  ASSERT_EQ(Actual.size(), Expected.size());
  for (size_t I = 0; I < Actual.size(); ++I) {
    EXPECT_NEAR(Actual[I].X, Expected[I].X, Eps) << "point " << I;
    EXPECT_NEAR(Actual[I].Y, Expected[I].Y, Eps) << "point " << I;
  }
}

double Dist(TFloatPoint P, double CX, double CY) { return std::hypot(P.X - CX, P.Y - CY); }

// The rectangle's size minus one is the builder's extent: a 101 × 51 target gives w = 100, h = 50.
constexpr TFloatRect Rect101x51{0, 0, 101, 51};

TEST(ShapeBuilderTest, FixedOutlines) {
  struct TCase {
    const char* Name;
    std::function<void(TGR32_Shape&)> Make;
    TFloatRect Rect;
    std::vector<TFloatPoint> Expected;
  };
  const std::vector<TCase> Cases = {
      {"isosceles triangle",
       [](TGR32_Shape& S) { S.CreateBuilder<TGR32_TriangleShape>(); },
       Rect101x51,
       {{0, 50}, {100, 50}, {50, 0}}},
      {"right triangle",
       [](TGR32_Shape& S) { S.CreateBuilder<TGR32_TriangleShape>().SetTypes(TGR32_TriangleShapeType::tstRectangular); },
       Rect101x51,
       {{0, 0}, {0, 50}, {100, 50}}},
      {"unknown triangle kind builds isosceles",
       [](TGR32_Shape& S) { S.CreateBuilder<TGR32_TriangleShape>().SetTypes(TGR32_TriangleShapeType(7)); },
       Rect101x51,
       {{0, 50}, {100, 50}, {50, 0}}},
      {"rectangle",
       [](TGR32_Shape& S) { S.CreateBuilder<TGR32_RectangleShape>(); },
       Rect101x51,
       {{0, 0}, {0, 50}, {100, 50}, {100, 0}}},
      // Radius 0: the straight edges only, each corner met twice, no arc points.
      {"rounded rectangle of radius 0",
       [](TGR32_Shape& S) {
         auto& R = S.CreateBuilder<TGR32_RectangleShape>();
         R.SetRounded(true);
         R.SetRadius(0);
       },
       Rect101x51,
       {{0, 0}, {0, 50}, {0, 50}, {100, 50}, {100, 50}, {100, 0}, {100, 0}, {0, 0}}},
      // Head 30 % of 100 long, shaft inset 20 % of 50 = 10, tip at mid-height.
      {"arrow",
       [](TGR32_Shape& S) { S.CreateBuilder<TGR32_ArrowShape>(); },
       Rect101x51,
       {{70, 0}, {70, 10}, {0, 10}, {0, 40}, {70, 40}, {70, 50}, {100, 25}}},
      // A head longer than the figure starts at x = 0; an inset beyond half the height stops there.
      {"arrow with Width above 100",
       [](TGR32_Shape& S) {
         auto& A = S.CreateBuilder<TGR32_ArrowShape>();
         A.SetWidth(150);
         A.SetHeight(80);
       },
       Rect101x51,
       {{0, 0}, {0, 25}, {0, 25}, {0, 25}, {0, 25}, {0, 50}, {100, 25}}},
      // A mirrored target builds the same outline: mirroring is the placement's job.
      {"arrow for a reversed rectangle",
       [](TGR32_Shape& S) { S.CreateBuilder<TGR32_ArrowShape>(); },
       TFloatRect{101, 51, 0, 0},
       {{70, 0}, {70, 10}, {0, 10}, {0, 40}, {70, 40}, {70, 50}, {100, 25}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGR32_Shape S;
    C.Make(S);
    S.Builder()->Build(C.Rect);
    ASSERT_EQ(S.Polygon().Points().size(), 1u);
    ExpectPoints(Outline(S), C.Expected);
  }
}

TEST(ShapeBuilderTest, StarTipsOnTheOuterEllipseAndCornersOnTheInner) {
  struct TCase {
    int Beams;
    float Center;
    TFloatRect Rect;
  };
  for (const TCase& C :
       {TCase{5, 40, {0, 0, 101, 101}}, TCase{3, 50, {0, 0, 201, 101}}, TCase{12, 80, {0, 0, 61, 141}}}) {
    SCOPED_TRACE(C.Beams);
    TGR32_Shape S;
    auto& Star = S.CreateBuilder<TGR32_StarShape>();
    Star.SetBeamCount(C.Beams);
    Star.SetCenterSize(C.Center);
    Star.Build(C.Rect);
    const std::vector<TFloatPoint> P = Outline(S);
    ASSERT_EQ(int(P.size()), 2 * C.Beams);
    const double A = (C.Rect.Width() - 1) / 2, B = (C.Rect.Height() - 1) / 2;
    // The first point lies straight below the centre on the inner ellipse.
    EXPECT_NEAR(P[0].X, A, Eps);
    EXPECT_NEAR(P[0].Y, B + B * C.Center / 100, Eps);
    for (size_t K = 0; K < P.size(); ++K) {
      // On the ellipse of semi-axes (a, b) scaled by s: ((x−a)/a)² + ((y−b)/b)² = s².
      const double S2 = std::pow((P[K].X - A) / A, 2) + std::pow((P[K].Y - B) / B, 2);
      const double Expected = K % 2 == 0 ? C.Center / 100 : 1.0;
      EXPECT_NEAR(std::sqrt(S2), Expected, 1e-4) << "point " << K;
      // Evenly turned: point k at angle k·π/n.
      const double Theta = std::atan2((P[K].X - A) / A, (P[K].Y - B) / B);
      const double Want = std::remainder(K * std::numbers::pi / C.Beams, 2 * std::numbers::pi);
      EXPECT_NEAR(std::remainder(Theta - Want, 2 * std::numbers::pi), 0, 1e-4) << "point " << K;
    }
  }
}

TEST(ShapeBuilderTest, StarWithoutBeamsIsEmptyAndHugeCountsAreCapped) {
  TGR32_Shape S;
  auto& Star = S.CreateBuilder<TGR32_StarShape>();
  Star.SetBeamCount(0);
  Star.Build({0, 0, 100, 100});
  EXPECT_EQ(S.Polygon().PointCount(), 0u);
  Star.SetBeamCount(-3);
  Star.Build({0, 0, 100, 100});
  EXPECT_EQ(S.Polygon().PointCount(), 0u);
  Star.SetBeamCount(2'000'000'000);
  Star.Build({0, 0, 100, 100});
  EXPECT_EQ(S.Polygon().PointCount(), size_t(2 * TGR32_StarShape::MaxBeamCount));
}

TEST(ShapeBuilderTest, OvalIsACircleOfTheSmallerHalfSide) {
  TGR32_Shape S;
  S.CreateBuilder<TGR32_OvalShape>().Build(Rect101x51);
  const std::vector<TFloatPoint> P = Outline(S);
  ASSERT_EQ(P.size(), 100u);
  for (const TFloatPoint& Q : P) EXPECT_NEAR(Dist(Q, 50, 25), 25, 1e-3);
  EXPECT_NEAR(P[0].X, 50, Eps);  // θ = 0: straight below the centre
  EXPECT_NEAR(P[0].Y, 50, Eps);
  EXPECT_NEAR(P[25].X, 75, Eps);  // θ = π/2: to the right
  EXPECT_NEAR(P[25].Y, 25, Eps);
}

TEST(ShapeBuilderTest, RoundedRectangleHasFourArcsOf24PointsBetweenItsEdges) {
  TGR32_Shape S;
  auto& R = S.CreateBuilder<TGR32_RectangleShape>();
  R.SetRounded(true);
  R.SetRadius(20);
  R.Build({0, 0, 201, 101});  // w = 200, h = 100, r = 300 / 200 · 20 = 30
  const std::vector<TFloatPoint> P = Outline(S);
  ASSERT_EQ(P.size(), 8u + 4 * 24);
  const double Rad = 30, X1 = 170, Y1 = 70;
  // Left edge, arc about (r, y1), bottom edge, arc about (x1, y1), right edge, arc about (x1, r),
  // top edge, arc about (r, r).
  const struct {
    size_t First;
    TFloatPoint A, B;
    double CX, CY;
  } Sides[] = {{0, {0, 30}, {0, 70}, Rad, Y1},
               {26, {30, 100}, {170, 100}, X1, Y1},
               {52, {200, 70}, {200, 30}, X1, Rad},
               {78, {170, 0}, {30, 0}, Rad, Rad}};
  for (const auto& Side : Sides) {
    SCOPED_TRACE(Side.First);
    EXPECT_NEAR(P[Side.First].X, Side.A.X, Eps);
    EXPECT_NEAR(P[Side.First].Y, Side.A.Y, Eps);
    EXPECT_NEAR(P[Side.First + 1].X, Side.B.X, Eps);
    EXPECT_NEAR(P[Side.First + 1].Y, Side.B.Y, Eps);
    for (size_t K = 0; K < 24; ++K) {
      const TFloatPoint Q = P[Side.First + 2 + K];
      EXPECT_NEAR(Dist(Q, Side.CX, Side.CY), Rad, 1e-3);
      // Every arc point lies in its corner's quadrant, outside the inner rectangle.
      EXPECT_TRUE(Q.X <= Rad + Eps || Q.X >= X1 - Eps);
      EXPECT_TRUE(Q.Y <= Rad + Eps || Q.Y >= Y1 - Eps);
    }
  }
}

TEST(ShapeBuilderTest, FreePolygonBuildLeavesThePolygon) {
  TGR32_Shape S;
  S.Polygon().Add(TFloatPoint{1, 2});
  S.Polygon().Add(TFloatPoint{30, 4});
  S.Polygon().Add(TFloatPoint{5, 60});
  S.CreateBuilder<TGR32_ShapeBuilder>();
  S.Builder()->Build({0, 0, 500, 500});
  ExpectPoints(Outline(S), {{1, 2}, {30, 4}, {5, 60}});
}

TEST(ShapeBuilderRegisterTest, SixClassesInOrderFoundByExactName) {
  RegisterShapeBuilderClasses();
  RegisterShapeBuilderClasses();  // twice changes nothing
  const std::vector<TGR32_ShapeBuilderClass>& C = ShapeBuilderClasses();
  const std::vector<std::string_view> Names{"TGR32_ShapeBuilder", "TGR32_StarShape",      "TGR32_TriangleShape",
                                            "TGR32_OvalShape",    "TGR32_RectangleShape", "TGR32_ArrowShape"};
  ASSERT_GE(C.size(), Names.size());
  for (size_t I = 0; I < Names.size(); ++I) EXPECT_EQ(C[I].Name, Names[I]);
  TGR32_Shape S;
  for (const std::string_view N : Names) {
    const TGR32_ShapeBuilderClass* F = FindShapeBuilderClass(QString::fromLatin1(N.data(), qsizetype(N.size())));
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->Create(S)->ClassName(), N);
  }
  EXPECT_EQ(FindShapeBuilderClass(u"tgr32_starshape"), nullptr);
  EXPECT_EQ(FindShapeBuilderClass(u"TGR32_StarShape "), nullptr);
  EXPECT_EQ(FindShapeBuilderClass(u""), nullptr);
}

}  // namespace
}  // namespace mozaro
