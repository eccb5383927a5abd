#include "components/QvoUtils.h"

#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace mozaro {
namespace {

using enum TGR32_PageFormatUnits;

TEST(UnitsConvert, ConvertsThroughInches) {
  struct Case {
    TGR32_PageFormatUnits From, To;
    float Dpi, Value, Expected;
  };
  const Case Cases[] = {
      {pfuMm, pfuPx, 300, 210, 2480},        // A4 width at 300 dpi
      {pfuMm, pfuPx, 300, 297, 3508},        // A4 height
      {pfuInch, pfuPx, 96, 2.5f, 240},
      {pfuCm, pfuPx, 100, 2.54f, 100},
      {pfuPx, pfuInch, 300, 600, 2},
      {pfuPx, pfuMm, 254, 100, 10},
      {pfuInch, pfuCm, 72, 1, 2.54f},
      {pfuMm, pfuMm, 300, 12.5f, 12.5f},
      {pfuPx, pfuPx, 300, 7, 7},
      {pfuInch, pfuPx, 2, 1.25f, 2},         // 2.5 px: half goes to the even neighbour
      {pfuInch, pfuPx, 2, 1.75f, 4},         // 3.5 px
  };
  for (const Case& C : Cases) {
    EXPECT_NEAR(UnitsConvert(C.From, C.To, C.Dpi, C.Value), C.Expected, 1e-3)
        << int(C.From) << "->" << int(C.To) << " " << C.Value;
  }
  // Separate resolutions: 300 px at 300 dpi is one inch, which is 72 px at 72 dpi.
  EXPECT_EQ(UnitsConvert(pfuPx, pfuPx, 300, 72, 300), 72);
}

TEST(FitSize, TableOfCases) {
  struct Case {
    int32_t Mode, SrcW, SrcH, BoxW, BoxH;
    TPoint Expected;
  };
  const Case Cases[] = {
      {0, 1000, 500, 300, 200, {300, 150}},  // landscape fits by width
      {0, 500, 1000, 300, 200, {100, 200}},  // portrait fits by height
      {0, 1000, 900, 300, 200, {222, 200}},  // landscape that overflows the height shrinks again
      {0, 200, 300, 300, 200, {133, 200}},
      {0, 100, 300, 50, 200, {50, 150}},     // portrait that overflows the width
      {0, 400, 400, 300, 200, {200, 200}},   // square: by height
      {1, 1000, 500, 300, 200, {300, 150}},  // wide box: width ratio
      {1, 1000, 500, 200, 300, {600, 300}},  // tall box: height ratio (covers)
      {1, 500, 500, 200, 200, {200, 200}},
      {0, 0, 500, 300, 200, {300, 200}},     // any input below 1: the box
      {0, 1000, 500, 0, 200, {0, 200}},
      {7, 1000, 500, 300, 200, {300, 200}},  // unknown mode: the box
  };
  for (const Case& C : Cases) {
    // The argument order is the historical one: box width, mode, source height, source width, box height.
    EXPECT_EQ(FitSize(C.BoxW, C.Mode, C.SrcH, C.SrcW, C.BoxH), C.Expected)
        << C.Mode << " " << C.SrcW << "x" << C.SrcH << " into " << C.BoxW << "x" << C.BoxH;
  }
}

TEST(FitSizeF, KeepsFractionsAndGuardsZero) {
  const TFloatPoint F = FitSizeF(0, 1000, 900, 300, 200);
  EXPECT_NEAR(F.X, 222.2222f, 1e-3);
  EXPECT_EQ(F.Y, 200);
  EXPECT_EQ(FitSizeF(0, 1000, 500, 300, 200), (TFloatPoint{300, 150}));
  EXPECT_EQ(FitSizeF(1, 1000, 500, 200, 300), (TFloatPoint{600, 300}));
  EXPECT_EQ(FitSizeF(0, 0.0f, 500, 300, 200), (TFloatPoint{300, 200}));
  EXPECT_EQ(FitSizeF(0, 0.5f, 0.25f, 300, 200), (TFloatPoint{300, 150}));  // below 1 is fine in floats
}

TEST(ScaleFactorAndRects, RoundTripAndGuards) {
  EXPECT_EQ(ScaleFactor(TPoint{300, 100}, TPoint{600, 400}), (TFloatPoint{0.5f, 0.25f}));
  EXPECT_EQ(ScaleFactor(TPoint{300, 100}, TPoint{0, 400}), (TFloatPoint{1, 1}));
  const TFloatRect R{0.25f, 0.5f, 0.75f, 1};
  const TFloatRect P = RectToPixels(R, 400, 200);
  EXPECT_EQ(P, (TFloatRect{100, 100, 300, 200}));
  EXPECT_EQ(RectToRelative(P, 400, 200), R);
  EXPECT_EQ(RectToRelative(P, 0, 200), (TFloatRect{0, 0.5f, 0, 1}));
}

TEST(PointInTriangle, EdgesAndVerticesAreOutside) {
  const TFloatPoint A{0, 0}, B{10, 0}, C{0, 10};
  struct Case {
    TFloatPoint P;
    bool Inside;
  };
  const Case Cases[] = {
      {{1, 1}, true},   {{3, 3}, true},    {{5, 0}, false},  {{0, 5}, false},  {{5, 5}, false},  // on the hypotenuse
      {{0, 0}, false},  {{10, 0}, false},  {{6, 6}, false},  {{-1, 1}, false}, {{1, -0.001f}, false},
  };
  for (const Case& K : Cases) {
    EXPECT_EQ(PointInTriangle(A, B, C, K.P), K.Inside) << K.P.X << "," << K.P.Y;
    // The winding of the triangle does not matter.
    EXPECT_EQ(PointInTriangle(A, C, B, K.P), K.Inside) << K.P.X << "," << K.P.Y;
  }
  EXPECT_EQ(PointSide(A, B, TFloatPoint{3, 1}), 1);
  EXPECT_EQ(PointSide(A, B, TFloatPoint{3, -1}), -1);
  EXPECT_EQ(PointSide(A, B, TFloatPoint{30, 0}), 0);
}

TEST(VectorAngle, FullCircle) {
  const TFloatPoint O{1, 1};
  struct Case {
    TFloatPoint P, Q;
    float Degrees;
  };
  const Case Cases[] = {
      {{2, 1}, {2, 1}, 0},     {{2, 1}, {1, 0}, 90},   {{2, 1}, {0, 1}, 180},
      {{2, 1}, {1, 2}, 270},   {{2, 1}, {2, 2}, 315},  {{2, 1}, {2, 0}, 45},
      {{1, 1}, {2, 1}, 90},    // a zero vector: denominator 1, dot product 0
  };
  for (const Case& C : Cases) {
    EXPECT_NEAR(VectorAngle(C.P, O, C.Q), C.Degrees, 1e-3) << C.Q.X << "," << C.Q.Y;
  }
}

TEST(RotatePoint, QuarterTurns) {
  const TFloatPoint P = RotatePoint(TFloatPoint{0, 10}, 90);
  EXPECT_NEAR(P.X, -10, 1e-5);
  EXPECT_NEAR(P.Y, 0, 1e-5);
  TFloatPoint Q{3, 4};
  for (int I = 0; I < 4; ++I) Q = RotatePoint(Q, 90);
  EXPECT_NEAR(Q.X, 3, 1e-4);
  EXPECT_NEAR(Q.Y, 4, 1e-4);
}

TEST(FileTitle, DropsFolderAndLastExtension) {
  struct Case {
    const char* Path;
    const char* Title;
  };
  const Case Cases[] = {
      {"/home/u/Pictures/cat.photo.jpg", "cat.photo"}, {"Image/Blank.png", "Blank"},
      {"Frame\\Gold\\a.frame", "a"},                 {"C:\\P\\Data\\Image\\Blank.png", "Blank"},
      {"noext", "noext"},                              {"/dir.d/file", "file"},
      {"/a/b/", ""},                                   {".hidden", ""},
      {"", ""},
  };
  for (const Case& C : Cases) EXPECT_EQ(FileTitle(QString::fromUtf8(C.Path)), QString::fromUtf8(C.Title)) << C.Path;
}

TEST(UniqueTimeName, NeverRepeatsEvenAcrossThreads) {
  const QString First = UniqueTimeName();
  EXPECT_EQ(First.size(), 17);
  EXPECT_EQ(LastGenName(), First);
  const QString Second = UniqueTimeName();  // certainly within the same millisecond or the next
  EXPECT_NE(First, Second);
  EXPECT_LT(First, Second);

  std::vector<std::vector<QString>> Names(4);
  std::vector<std::thread> Threads;
  for (auto& List : Names) {
    Threads.emplace_back([&List] {
      for (int I = 0; I < 200; ++I) List.push_back(UniqueTimeName());
    });
  }
  for (auto& T : Threads) T.join();
  std::set<QString> All;
  for (const auto& List : Names) All.insert(List.begin(), List.end());
  EXPECT_EQ(All.size(), 800u);
}

}  // namespace
}  // namespace mozaro
