// Gradients: the colour table, the 23 patterns, reversing and turning, setters with their
// history, tags and gradient files.
#include "components/TGR32_Gradient.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "storage/SonFile.h"
#include "storage/TSonTag.h"
#include "ImageCompare.h"

namespace mozaro {
namespace {

using enum TGR32_GradientStyle;

// Shorthand that turns a UTF-8 literal into a QString.
QString S(const char* Text) { return QString::fromUtf8(Text); }

// Opaque grey with G in each of red, green and blue; for example Grey(254) is 0xFFFEFEFE.
constexpr TColor32 Grey(uint32_t G) { return 0xFF000000u | G << 16 | G << 8 | G; }

// Alpha is opaque and red and green are zero, so masking a pixel with 0xFF gives its table index.
TGR32_GradientTable IndexTable() {
  // Entry k holds k in its blue byte, so a pattern pixel names the table entry it came from.
  TGR32_GradientTable T{};
  for (uint32_t K = 0; K < 256; ++K) T[K] = 0xFF000000u | K;
  return T;
}

// Compares the five settings only. Name, history and notification handler are left out.
bool SameValues(const TGR32_Gradient& A, const TGR32_Gradient& B) {
  return A.Colors() == B.Colors() && A.Style() == B.Style() && A.Shift() == B.Shift() && A.Angle() == B.Angle() &&
         A.Reverse() == B.Reverse();
}

// ---------------------------------------------------------------- colour table

TEST(GradientTable, TwoStopsAtShiftOneStopShortOfTheLastStop) {
  TGR32_Gradient G;  // black to white
  const TGR32_GradientTable T = G.ColorTable();
  for (uint32_t I = 0; I < 256; ++I) ASSERT_EQ(T[I], Grey(I * 255 / 256)) << "entry " << I;
  EXPECT_EQ(T[0], clBlack32);
  EXPECT_EQ(T[255], Grey(254));  // 255/256 of the way
}

// Shift 2 spreads the two stops over 128 entries: entry 64 is 64·255/128 = 127, and entries
// 128–255 stay white.
TEST(GradientTable, ShiftTwoReachesTheLastStopHalfWay) {
  TGR32_Gradient G;
  G.SetShift(2);
  const TGR32_GradientTable T = G.ColorTable();
  for (uint32_t I = 0; I < 128; ++I) ASSERT_EQ(T[I], Grey(I * 255 / 128)) << "entry " << I;
  for (uint32_t I = 128; I < 256; ++I) ASSERT_EQ(T[I], clWhite32) << "entry " << I;
}

// With three stops each pair spans 128 entries, so entry 64 is half way between the first two and
// entry 192 half way between the last two.
TEST(GradientTable, StopsAreEvenlySpacedAndChannelsFloored) {
  TGR32_Gradient G;
  G.SetColors({clRed32, clLime32, 0x000000FF});
  const TGR32_GradientTable T = G.ColorTable();
  EXPECT_EQ(T[0], clRed32);
  EXPECT_EQ(T[64], Color32(127, 127, 0));        // half way from red to green: 127.5 floors
  EXPECT_EQ(T[128], clLime32);                   // exactly the middle stop
  EXPECT_EQ(T[192], Color32(0, 127, 127, 127));  // alpha too runs from 255 to 0
}

// Shift 0 collapses the table onto the first stop, and a single stop makes it constant.
TEST(GradientTable, EdgeShiftsAndStopCounts) {
  TGR32_Gradient G;
  G.SetColors({0xFF102030, 0xFFFFFFFF});
  G.SetShift(0);
  for (TColor32 C : G.ColorTable()) ASSERT_EQ(C, 0xFF102030u);  // Shift 0: the first stop everywhere
  G.SetColors({0x80402010});
  G.SetShift(1);
  for (TColor32 C : G.ColorTable()) ASSERT_EQ(C, 0x80402010u);  // one stop: constant
  // ColorAt gives 0 with no stops, the first stop for NaN, and the last stop for a position past
  // 1.
  EXPECT_EQ(TGR32_Gradient::ColorAt({}, 0.5), 0u);
  EXPECT_EQ(TGR32_Gradient::ColorAt({clBlack32, clWhite32}, std::nan("")), clBlack32);
  EXPECT_EQ(TGR32_Gradient::ColorAt({clBlack32, clWhite32}, 2.0), clWhite32);
}

// ---------------------------------------------------------------- patterns

TEST(GradientPattern, EachStyleHasItsSizeAndCorners) {
  struct Case {
    TGR32_GradientStyle Style;
    int32_t W, H;
    uint32_t TopLeft, TopRight, BottomLeft, BottomRight;  // table entries, from the pattern formulas
  };
  // Corner values are table entries read back through IndexTable's blue byte.
  const Case Cases[] = {
      {gsRadialC, 362, 362, 255, 255, 255, 255},  // sqrt(180² + 180²) = 254.6
      {gsRadialT, 362, 181, 180, 180, 255, 255},  {gsRadialB, 362, 181, 255, 255, 180, 180},
      {gsRadialL, 181, 362, 180, 255, 180, 255},  {gsRadialR, 181, 362, 255, 180, 255, 180},
      {gsRadialTL, 181, 181, 0, 180, 180, 255},   {gsRadialTR, 181, 181, 180, 0, 255, 180},
      {gsRadialBL, 181, 181, 180, 255, 0, 180},   {gsRadialBR, 181, 181, 255, 180, 180, 0},
      {gsLinearH, 256, 1, 0, 255, 0, 255},        {gsLinearV, 1, 256, 0, 0, 255, 255},
      {gsReflectedH, 1, 512, 255, 255, 255, 255}, {gsReflectedV, 512, 1, 255, 255, 255, 255},
      {gsDiagonalLF, 128, 129, 0, 127, 128, 255}, {gsDiagonalLB, 128, 129, 127, 0, 255, 128},
      {gsDiagonalRF, 256, 256, 255, 0, 0, 255},   {gsDiagonalRB, 256, 256, 0, 255, 255, 0},
      {gsArrowL, 129, 256, 255, 127, 255, 127},   {gsArrowR, 129, 256, 127, 255, 127, 255},
      {gsArrowU, 256, 129, 255, 255, 127, 127},   {gsArrowD, 256, 129, 127, 127, 255, 255},
      {gsDiamond, 256, 256, 255, 255, 255, 255},  {gsButterfly, 256, 256, 128, 128, 127, 128},
  };
  // The table must hold exactly one case per style.
  ASSERT_EQ(std::size(Cases), size_t(GradientStyleCount));
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(C.Style));
    TBitmap32 P;
    TGR32_Gradient::FillPattern(C.Style, IndexTable(), P);
    ASSERT_EQ(P.Width(), C.W);
    ASSERT_EQ(P.Height(), C.H);
    // PatternSize must report the same size FillPattern produces, without filling anything.
    EXPECT_EQ(TGR32_Gradient::PatternSize(C.Style), (TPoint{C.W, C.H}));
    EXPECT_EQ(P.Pixel(0, 0) & 0xFF, C.TopLeft);
    EXPECT_EQ(P.Pixel(C.W - 1, 0) & 0xFF, C.TopRight);
    EXPECT_EQ(P.Pixel(0, C.H - 1) & 0xFF, C.BottomLeft);
    EXPECT_EQ(P.Pixel(C.W - 1, C.H - 1) & 0xFF, C.BottomRight);
  }
}

TEST(GradientPattern, FirstStopSitsWhereTheStyleNamesIt) {
  struct Probe {
    TGR32_GradientStyle Style;
    int32_t X, Y;
    uint32_t Entry;
  };
  // Probes near each pattern's centre or named corner. gsRadialTL at (3,4) gives entry 5, the
  // distance √(3²+4²) from its corner. gsRadialC at (180,0) gives 180, the distance from the
  // centre row.
  const Probe Probes[] = {
      {gsRadialC, 180, 180, 0},     {gsRadialC, 181, 181, 0},     {gsRadialC, 180, 0, 180},
      {gsRadialT, 181, 0, 0},       {gsRadialB, 180, 180, 0},     {gsRadialL, 0, 181, 0},
      {gsRadialR, 180, 180, 0},     {gsRadialTL, 3, 4, 5},        {gsReflectedH, 0, 255, 0},
      {gsReflectedH, 0, 256, 0},    {gsReflectedV, 256, 0, 0},    {gsDiagonalRF, 100, 154, 1},
      {gsArrowL, 0, 127, 128},      {gsArrowL, 0, 128, 128},      {gsArrowU, 127, 0, 128},
      {gsDiamond, 127, 127, 1},     {gsDiamond, 128, 128, 1},     {gsButterfly, 127, 127, 128},
      {gsButterfly, 128, 128, 128}, {gsButterfly, 127, 128, 127},
  };
  for (const Probe& Pr : Probes) {
    TBitmap32 P;
    TGR32_Gradient::FillPattern(Pr.Style, IndexTable(), P);
    EXPECT_EQ(P.Pixel(Pr.X, Pr.Y) & 0xFF, Pr.Entry)
        << "style " << static_cast<int>(Pr.Style) << " at " << Pr.X << "," << Pr.Y;
  }
}

// At the pattern's own size and angle 0, Draw must reproduce FillPattern exactly (tolerance 0).
// The prefilled colour shows that every pixel is replaced.
TEST(GradientDraw, UnturnedPatternAtItsOwnSizeIsCopiedExactly) {
  for (const TGR32_GradientStyle S : {gsRadialC, gsLinearH, gsReflectedH, gsArrowD, gsButterfly}) {
    TGR32_Gradient G;
    G.SetColors({clRed32, 0x8000FF00, clBlue32, clWhite32});
    G.SetStyle(S);
    TBitmap32 Expected;
    TGR32_Gradient::FillPattern(S, G.ColorTable(), Expected);
    TBitmap32 Dest(Expected.Width(), Expected.Height());
    Dest.Clear(0xFF123456);
    G.Draw(Dest, Dest.BoundsRect());
    test::ExpectImagesMatch(Dest, Expected, 0, "style" + std::to_string(static_cast<int>(S)));
  }
}

// Stretching 256 entries across 1000 pixels must not blend the two ends into each other.
TEST(GradientDraw, StretchKeepsTheEndsAndReplacesThePixels) {
  TGR32_Gradient G;
  G.SetStyle(gsLinearH);
  G.SetColors({clBlack32, clTransparent32});
  TBitmap32 Dest(1000, 3);
  Dest.Clear(clWhite32);
  G.Draw(Dest, Dest.BoundsRect());
  // The ends are not mixed with the opposite end, and the transparent end replaces the white.
  EXPECT_EQ(Dest.Pixel(0, 1), clBlack32);
  // The transparent end replaces the white background instead of blending over it, so alpha drops
  // to 2 or less.
  EXPECT_LE(AlphaComponent(Dest.Pixel(999, 1)), 2);
}

TEST(GradientDraw, ReverseSwapsTheEnds) {
  // Without SetStyle the default style (gsLinearV, as UnchangedValuesRecordNothing shows) runs
  // from the top; the 4-pixel width is stretched from one.
  TGR32_Gradient G;  // black to white, top to bottom
  TBitmap32 Dest(4, 256);
  G.Draw(Dest, Dest.BoundsRect());
  EXPECT_EQ(Dest.Pixel(2, 0), clBlack32);
  EXPECT_EQ(Dest.Pixel(2, 255), Grey(254));
  G.SetReverse(true);
  G.Draw(Dest, Dest.BoundsRect());
  EXPECT_EQ(Dest.Pixel(2, 0), clWhite32);
  EXPECT_EQ(Dest.Pixel(2, 255), clBlack32);  // 255 − 255/256 · 255 = 0.996, floored
  EXPECT_EQ(Dest.Pixel(2, 1), Grey(254));    // 255 − 1/256 · 255 = 254.004
}

TEST(GradientDraw, TurnsThePatternBeforeStretching) {
  TGR32_Gradient G;
  G.SetStyle(gsLinearH);  // black on the left
  G.SetAngle(90);         // anticlockwise on screen: the left end goes to the bottom
  TBitmap32 Dest(1, 256);
  G.Draw(Dest, Dest.BoundsRect());
  EXPECT_EQ(Dest.Pixel(0, 255), clBlack32);
  EXPECT_EQ(Dest.Pixel(0, 0), Grey(254));
  // Row 128 shows entry 127: 127·255/256 = 126.5, which floors to 126.
  EXPECT_EQ(Dest.Pixel(0, 128), Grey(127 * 255 / 256));

  // gsLinearV runs top to bottom; turned by 180 degrees its top end reaches the bottom, as the
  // 90-degree turn did for gsLinearH.
  G.SetStyle(gsLinearV);
  G.SetAngle(180);
  G.Draw(Dest, Dest.BoundsRect());
  EXPECT_EQ(Dest.Pixel(0, 255), clBlack32);
  EXPECT_EQ(Dest.Pixel(0, 0), Grey(254));
}

TEST(GradientDraw, TurnedPatternLeavesNoEmptyCorners) {
  TGR32_Gradient G;
  G.SetStyle(gsDiamond);
  G.SetAngle(45);
  // The new bitmap starts transparent, so any pixel the turned diamond misses keeps alpha 0.
  TBitmap32 Dest(300, 200);  // transparent
  G.Draw(Dest, Dest.BoundsRect());
  for (int32_t Y = 0; Y < Dest.Height(); ++Y)
    for (int32_t X = 0; X < Dest.Width(); ++X) ASSERT_EQ(AlphaComponent(Dest.Pixel(X, Y)), 255) << X << "," << Y;
}

TEST(GradientDraw, NothingForAnEmptyRectOrNoStops) {
  TGR32_Gradient G;
  TBitmap32 Dest(8, 8);
  Dest.Clear(0xFF123456);
  // A zero-width rect and one whose left is greater than its right both draw nothing.
  G.Draw(Dest, TRect{4, 4, 4, 8});
  G.Draw(Dest, TRect{6, 2, 2, 6});
  G.SetColors({});
  G.Draw(Dest, Dest.BoundsRect());
  for (int32_t Y = 0; Y < 8; ++Y)
    for (int32_t X = 0; X < 8; ++X) ASSERT_EQ(Dest.Pixel(X, Y), 0xFF123456u);
  G.SetColors({clWhite32});
  // The rect reaches into negative coordinates. Only the part inside the bitmap, 0–3 on each axis,
  // is painted, and (4,4) keeps the prefill.
  G.Draw(Dest, TRect{-50, -50, 4, 4});  // partly outside: clipped
  EXPECT_EQ(Dest.Pixel(0, 0), clWhite32);
  EXPECT_EQ(Dest.Pixel(3, 3), clWhite32);
  EXPECT_EQ(Dest.Pixel(4, 4), 0xFF123456u);
}

TEST(GradientDraw, OutOfRangeStylePaintsAsTheDefaultStyle) {
  TGR32_Gradient Default;
  Default.SetColors({clRed32, clBlue32});
  TBitmap32 Expected(40, 30);
  Default.Draw(Expected, Expected.BoundsRect());
  // Ordinal 23 is the first value past the 23 styles 0–22. Each ordinal is kept as given but
  // painted like the default style.
  for (const int32_t Ordinal : {23, 99, -1, std::numeric_limits<int32_t>::max()}) {
    TGR32_Gradient G;
    G.SetColors({clRed32, clBlue32});
    G.SetStyle(static_cast<TGR32_GradientStyle>(Ordinal));
    EXPECT_EQ(static_cast<int32_t>(G.Style()), Ordinal);
    TBitmap32 Dest(40, 30);
    G.Draw(Dest, Dest.BoundsRect());
    test::ExpectImagesMatch(Dest, Expected, 0, "ordinal" + std::to_string(Ordinal));
  }
}

// ---------------------------------------------------------------- setters

TEST(GradientSetters, AngleIsKeptBetweenZeroAnd360) {
  struct Case {
    float In, Out;
  };
  // Positive multiples of 360 stay 360 (720 → 360) while negative ones give 0 (−360 → 0). Other
  // values are brought into range: −390 → 330, −725 → 355. NaN and infinity become 0.
  const Case Cases[] = {
      {-30, 330},
      {725, 5},
      {360, 360},
      {720, 360},
      {-360, 0},
      {-390, 330},
      {-725, 355},
      {45.5f, 45.5f},
      {-0.0f, 0},
      {std::nanf(""), 0},
      {std::numeric_limits<float>::infinity(), 0},
  };
  for (const Case& C : Cases) {
    TGR32_Gradient G;
    // Starting from 10 means every input, 0 included, is a change from the current value.
    G.SetAngle(10);
    G.SetAngle(C.In);
    EXPECT_EQ(G.Angle(), C.Out) << "input " << C.In;
    // −0 is stored as +0, so the sign bit is always clear.
    EXPECT_FALSE(std::signbit(G.Angle())) << "input " << C.In;
  }
  TGR32_Gradient G;
  // 1e30 must still end within 0–360.
  G.SetAngle(1e30f);  // no endless subtraction
  EXPECT_GE(G.Angle(), 0);
  EXPECT_LE(G.Angle(), 360);
}

TEST(GradientSetters, NegativeShiftBecomesOneHundredth) {
  // A negative or NaN shift becomes 0.01; 0 and positive values are kept as given.
  const std::pair<float, float> Cases[] = {{-1, 0.01f}, {-0.5f, 0.01f}, {std::nanf(""), 0.01f}, {0, 0}, {2.5f, 2.5f}};
  for (const auto& [In, Out] : Cases) {
    TGR32_Gradient G;
    G.SetShift(In);
    EXPECT_EQ(G.Shift(), Out) << "input " << In;
  }
}

TEST(GradientSetters, NotifyOnChangeOnlyAndOnlyWhenEnabled) {
  TGR32_Gradient G;
  int Calls = 0;
  G.OnRebuild = [&](TGR32_Gradient& Sender) {
    EXPECT_EQ(&Sender, &G);
    ++Calls;
  };
  G.SetStyle(gsDiamond);
  G.SetStyle(gsDiamond);
  G.SetShift(1);          // unchanged
  G.SetAngle(720 + 360);  // 360 … changed from 0
  G.SetAngle(360);
  G.SetReverse(true);
  G.SetColors(G.Colors());  // the very array it holds
  std::vector<TColor32> Same = G.Colors();
  G.SetColors(Same);  // equal stops
  // Three calls: the style change, the angle change from 0 to 360 (1080 brings it to 360), and
  // Reverse. The repeated style, the unchanged shift, the second 360 and both equal colour arrays
  // add none.
  EXPECT_EQ(Calls, 3);
  // While rebuilding is disabled, changes are applied but OnRebuild is not called.
  G.SetRebuildEnable(false);
  G.SetReverse(false);
  EXPECT_EQ(Calls, 3);
  G.SetRebuildEnable(true);
  // With the two default stops AddColor returns 2 and appends black.
  EXPECT_EQ(G.AddColor(), 2);  // records and notifies nothing
  EXPECT_EQ(G.Colors().back(), clBlack32);
  // Index 0 removes the first stop, leaving white and black. Indices 7 and −1 are out of range and
  // change nothing.
  G.RemoveColor(0);
  G.RemoveColor(7);
  G.RemoveColor(-1);
  EXPECT_EQ(G.Colors(), (std::vector<TColor32>{clWhite32, clBlack32}));
  EXPECT_EQ(Calls, 3);
  // Three removals empty the two stops; the third finds nothing to remove.
  G.RemoveColor(0);
  G.RemoveColor(0);
  G.RemoveColor(0);  // nothing left: nothing happens
  EXPECT_TRUE(G.Colors().empty());
}

// ---------------------------------------------------------------- history

struct TGradientHistory : testing::Test {
  // Enables recording so each test can count entries.
  TGradientHistory() { History.SetEnable(true); }
  TGR32_History History;
};

TEST_F(TGradientHistory, UndoAndRedoOfEachSetterRestoreTheValues) {
  struct Case {
    const char* Name;
    std::function<void(TGR32_Gradient&)> Set;
  };
  const Case Cases[] = {
      {"Colors",
       [](TGR32_Gradient& G) {
         G.SetColors({0x11223344, 0x00000000, 0xFFFFFFFF});
       }},
      {"Colors empty", [](TGR32_Gradient& G) { G.SetColors({}); }},
      {"Style", [](TGR32_Gradient& G) { G.SetStyle(gsButterfly); }},
      {"Style out of range", [](TGR32_Gradient& G) { G.SetStyle(static_cast<TGR32_GradientStyle>(77)); }},
      {"Shift", [](TGR32_Gradient& G) { G.SetShift(0.3f); }},
      {"Angle", [](TGR32_Gradient& G) { G.SetAngle(-30); }},
      {"Reverse", [](TGR32_Gradient& G) { G.SetReverse(true); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Before and After have no history. Assign snapshots G into them without touching History.
    TGR32_Gradient G(&History), Before, After;
    int Calls = 0;
    G.OnRebuild = [&](TGR32_Gradient&) { ++Calls; };
    Before.Assign(G);
    const int Entries = History.Count();
    C.Set(G);
    After.Assign(G);
    ASSERT_EQ(History.Count(), Entries + 1);
    ASSERT_FALSE(SameValues(Before, After));
    History.Undo();
    EXPECT_TRUE(SameValues(G, Before));
    History.Redo();
    EXPECT_TRUE(SameValues(G, After));
    // One notification each for the change, the Undo and the Redo.
    EXPECT_EQ(Calls, 3);  // the change, undo, redo
  }
}

TEST_F(TGradientHistory, AssignIsOneEntry) {
  TGR32_Gradient Source, G(&History);
  Source.SetColors({clRed32, clLime32});
  Source.SetStyle(gsArrowU);
  Source.SetShift(1.5f);
  Source.SetAngle(33);
  Source.SetReverse(true);
  G.Assign(Source);
  EXPECT_TRUE(SameValues(G, Source));
  // Assign copies all five settings in one entry, so one Undo returns to the defaults.
  ASSERT_EQ(History.Count(), 1);
  History.Undo();
  EXPECT_TRUE(SameValues(G, TGR32_Gradient()));
  History.Redo();
  EXPECT_TRUE(SameValues(G, Source));
}

TEST_F(TGradientHistory, UnchangedValuesRecordNothing) {
  TGR32_Gradient G(&History);
  G.SetColors(G.Colors());
  // gsLinearV, shift 1, angle 0 (also −0), no reverse and the default colours are the defaults.
  // Neither these setters nor assigning a default gradient records anything.
  G.SetStyle(gsLinearV);
  G.SetShift(1);
  G.SetAngle(0);
  G.SetAngle(-0.0f);
  G.SetReverse(false);
  G.Assign(TGR32_Gradient());
  EXPECT_EQ(History.Count(), 0);
}

TEST_F(TGradientHistory, TwoGradientsKeepTheirOwnValues) {
  TGR32_Gradient A(&History), B(&History);
  // Distinct history names keep one gradient's recorded values apart from the other's.
  EXPECT_NE(A.HistoryName(), B.HistoryName());
  {
    // The scope collects both setters into one entry once Commit is called. B's later SetAngle(30)
    // is a separate entry.
    THistoryChangeScope Change(History);
    A.SetAngle(10);
    B.SetAngle(20);
    Change.Commit();
  }
  B.SetAngle(30);
  // The first Undo removes only the 30; the second reverts the grouped change for both gradients.
  History.Undo();
  EXPECT_EQ(A.Angle(), 10);
  EXPECT_EQ(B.Angle(), 20);
  History.Undo();
  EXPECT_EQ(A.Angle(), 0);
  EXPECT_EQ(B.Angle(), 0);
}

// ---------------------------------------------------------------- tags and files

TGR32_Gradient& Sample(TGR32_Gradient& G) {
  G.SetColors({0xFFFF0000, 0x80000000, 0x0000FF00});
  G.SetStyle(gsDiagonalRB);
  G.SetShift(0.5f);
  // −30 is stored as 330, which the tag test expects.
  G.SetAngle(-30);
  G.SetReverse(true);
  return G;
}

TEST(GradientTags, WrittenInOrderWithTheFileEncodings) {
  TGR32_Gradient G;
  TSonTag Parent(S("FillGradient"));
  Sample(G).SaveSonTags(Parent);
  ASSERT_EQ(Parent.Count(), 5);
  const char* Names[] = {"Colors", "Style", "Shift", "Angle", "Reverse"};
  // Style 16 is gsDiagonalRB's ordinal, and Shift uses a comma decimal. Colors has no value of its
  // own, only children.
  const char* Values[] = {"", "16", "0,5", "330", "1"};
  for (int I = 0; I < 5; ++I) {
    EXPECT_EQ(Parent.Items(I).Name(), QString::fromLatin1(Names[I]));
    EXPECT_EQ(Parent.Items(I).Value(), QString::fromLatin1(Values[I]));
  }
  const TSonTag& Colors = Parent.Items(0);
  ASSERT_EQ(Colors.Count(), 3);
  EXPECT_EQ(Colors.Items(0).Name(), S("Color"));
  EXPECT_EQ(Colors.Items(0).Value(), S("$FFFF0000"));
  EXPECT_EQ(Colors.Items(1).Value(), S("$80000000"));
  // Colours are written in $-prefixed hex without leading zeros: 0x0000FF00 becomes "$FF00".
  EXPECT_EQ(Colors.Items(2).Value(), S("$FF00"));
}

TEST(GradientTags, RoundTripInAnyOrderWithUnknownTagsIgnored) {
  TGR32_Gradient G, Back;
  TSonTag Parent(S("FillGradient"));
  Sample(G).SaveSonTags(Parent);
  Back.LoadSonTags(Parent);
  EXPECT_TRUE(SameValues(Back, G));

  TSonTag Shuffled(S("X"));
  // Tags are read in any order. An unknown tag and a Colors child not named Color are skipped.
  Shuffled.Add(S("Reverse"), S("7"));  // non-zero is true
  Shuffled.Add(S("Whatever"), S("1"));
  Shuffled.Add(S("Angle"), S("725"));
  TSonTag& Colors = Shuffled.CreateTag(S("Colors"));
  Colors.Add(S("Color"), S("$ff0000ff"));
  Colors.Add(S("Other"), S("$FFFFFFFF"));
  Colors.Add(S("Color"), S("4278190080"));
  Shuffled.Add(S("Style"), S("3"));
  TGR32_Gradient H;
  H.LoadSonTags(Shuffled);
  EXPECT_TRUE(H.Reverse());
  EXPECT_EQ(H.Angle(), 5);
  // A Color value is read in lower-case hex or plain decimal; 4278190080 is 0xFF000000.
  EXPECT_EQ(H.Colors(), (std::vector<TColor32>{0xFF0000FF, 0xFF000000}));
  EXPECT_EQ(H.Style(), gsRadialL);
  // Style 3 is gsRadialL.
  EXPECT_EQ(H.Shift(), 1);  // missing: default kept
}

// An empty Colors tag and style 99 load as given and are written back unchanged.
TEST(GradientTags, EmptyColorsAndOutOfRangeStyleSurviveARoundTrip) {
  TSonTag Parent(S("X"));
  Parent.CreateTag(S("Colors"));
  Parent.Add(S("Style"), S("99"));
  TGR32_Gradient G;
  G.LoadSonTags(Parent);
  EXPECT_TRUE(G.Colors().empty());
  EXPECT_EQ(static_cast<int32_t>(G.Style()), 99);
  TSonTag Again(S("X"));
  G.SaveSonTags(Again);
  EXPECT_EQ(Again.FindTag(u"Style")->Value(), S("99"));
  EXPECT_EQ(Again.FindTag(u"Colors")->Count(), 0);
}

TEST_F(TGradientHistory, LoadingTagsIsOneEntryAndAMalformedValueRevertsIt) {
  TGR32_Gradient G(&History), Source;
  TSonTag Parent(S("X"));
  Sample(Source).SaveSonTags(Parent);
  G.LoadSonTags(Parent);
  EXPECT_EQ(History.Count(), 1);
  History.Undo();
  EXPECT_TRUE(SameValues(G, TGR32_Gradient()));

  TSonTag Bad(S("X"));
  Bad.Add(S("Angle"), S("12"));
  Bad.Add(S("Shift"), S("abc"));
  // The Angle of 12 is applied before Shift "abc" throws. The throw reverts the whole load and
  // leaves no change open.
  EXPECT_THROW(G.LoadSonTags(Bad), EConvertError);
  EXPECT_EQ(G.Angle(), 0);  // reverted with the change
  EXPECT_EQ(History.ChangeLevel(), 0);
}

// Each test gets its own temporary folder; Path joins a name onto it.
struct TGradientFiles : testing::Test {
  QTemporaryDir Dir;
  QString Path(const char* Name) const { return Dir.filePath(QString::fromLatin1(Name)); }
};

TEST_F(TGradientFiles, SaveThenLoadGivesTheSameValuesAndBytes) {
  ASSERT_TRUE(Dir.isValid());
  TGR32_Gradient G;
  const QString File = Path("sub/a.son");
  // SaveSon creates the missing "sub" folder and sets the gradient's name to the file.
  ASSERT_TRUE(Sample(G).SaveSon(File));
  EXPECT_EQ(G.Name(), File);
  TSonTag Root;
  ASSERT_TRUE(LoadSonFile(File, Root));
  // The root tag of a gradient file is "Gradient".
  EXPECT_EQ(Root.Name(), S("Gradient"));

  TGR32_Gradient Back;
  ASSERT_TRUE(Back.LoadSon(File));
  EXPECT_TRUE(SameValues(Back, G));
  EXPECT_EQ(Back.Name(), File);
  const QString Again = Path("b.son");
  ASSERT_TRUE(Back.SaveSon(Again));
  QFile A(File), B(Again);
  ASSERT_TRUE(A.open(QIODevice::ReadOnly) && B.open(QIODevice::ReadOnly));
  // Saving loaded values again gives byte-identical files.
  EXPECT_EQ(A.readAll(), B.readAll());

  // An empty name saves to the current one.
  Back.SetAngle(1);
  // After SaveSon(Again) the current name is Again, so this save overwrites Again, as Third then
  // shows.
  ASSERT_TRUE(Back.SaveSon());
  TGR32_Gradient Third;
  ASSERT_TRUE(Third.LoadSon(Again));
  EXPECT_EQ(Third.Angle(), 1);
}

TEST_F(TGradientFiles, SettingTheNameLoadsTheFile) {
  TGR32_Gradient G, Back;
  ASSERT_TRUE(Sample(G).SaveSon(Path("a.son")));
  // Setting a new name reads the file into the gradient.
  Back.SetName(Path("a.son"));
  EXPECT_TRUE(SameValues(Back, G));
  Back.SetAngle(0);
  Back.SetName(Path("a.son"));  // unchanged name: not read again
  EXPECT_EQ(Back.Angle(), 0);
}

// The cases are a missing file, two wrong root names, an unterminated tree, a malformed shift and
// a malformed colour. Each must leave every value unchanged and call OnRebuild never, yet still
// take the name.
TEST_F(TGradientFiles, RefusedFilesChangeNothingButTheName) {
  struct Case {
    const char* File;
    QByteArray Content;  // empty: no file
  };
  const Case Cases[] = {
      {"missing.son", {}},
      {"root.son", R"(<t n="TGR32_Gradient"><t n="Style" v="0"/></t>)"},
      {"project.son", R"(<t n="TGR32_QvoProjectView"><t n="Style" v="0"/></t>)"},
      {"broken.son", R"(<t n="Gradient"><t n="Style" v="0"/>)"},
      {"badvalue.son", R"(<t n="Gradient"><t n="Style" v="0"/><t n="Shift" v="1,2,3"/></t>)"},
      {"badcolor.son", R"(<t n="Gradient"><t n="Colors"><t n="Color" v="$XYZ"/></t></t>)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.File);
    const QString File = Path(C.File);
    if (!C.Content.isEmpty()) {
      QFile F(File);
      ASSERT_TRUE(F.open(QIODevice::WriteOnly));
      F.write(C.Content);
    }
    TGR32_Gradient G, Before;
    Sample(G);
    Sample(Before);
    int Calls = 0;
    G.OnRebuild = [&](TGR32_Gradient&) { ++Calls; };
    EXPECT_FALSE(G.LoadSon(File));
    EXPECT_TRUE(SameValues(G, Before));
    EXPECT_EQ(G.Name(), File);
    EXPECT_EQ(Calls, 0);
  }
}

TEST_F(TGradientFiles, FailedSaveKeepsTheOldFile) {
  TGR32_Gradient G;
  const QString File = Path("keep.son");
  ASSERT_TRUE(G.SaveSon(File));
  TGR32_Gradient Unnamed;
  // A gradient that was never named has nowhere to save.
  EXPECT_FALSE(Unnamed.SaveSon());  // no name at all
  ASSERT_TRUE(QDir(Dir.path()).mkdir(S("blocked.son")));
  // A folder with the target's name makes the save fail; keep.son still holds the defaults from
  // the first save.
  EXPECT_FALSE(Sample(G).SaveSon(Path("blocked.son")));  // a folder stands in the way
  TGR32_Gradient Back;
  ASSERT_TRUE(Back.LoadSon(File));
  EXPECT_TRUE(SameValues(Back, TGR32_Gradient()));
}

}  // namespace
}  // namespace mozaro
