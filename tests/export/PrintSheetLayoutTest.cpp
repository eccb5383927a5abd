// Print-sheet layout quantities: sheet and cell sizes, columns and rows, shrinking, units, printer area.
#include <gtest/gtest.h>

#include "export/PrintSheet.h"

namespace mozaro::test {
namespace {

using enum TGR32_PageFormatUnits;
using enum TGR32_PageFormatOrientation;

TPrintSheetSettings A4At300() {
  TPrintSheetSettings S;
  S.PaperWidth = 297;  // as the preset stores it; the orientation decides
  S.PaperHeight = 210;
  S.PaperUnits = pfuMm;
  S.Dpi = 300;
  S.Orientation = pfoPortrait;
  S.Units = pfuMm;
  S.MarginH = 5;
  S.MarginV = 5;
  S.Spacing = 5;
  return S;
}

// 10 × 15 cm at 300 dpi: 1181 × 1772.
constexpr TPoint Photo10x15{1181, 1772};

TEST(PrintSheetLayout, A4WithTenByFifteenTakesTwoColumnsOneRow) {
  TPrintSheetLayout L;
  ASSERT_TRUE(PrintSheetLayout(A4At300(), Photo10x15, L));
  EXPECT_EQ(L.Sheet, (TPoint{2480, 3508}));
  EXPECT_EQ(L.MarginH, 59);
  EXPECT_EQ(L.MarginV, 59);
  EXPECT_EQ(L.Spacing, 59);
  EXPECT_EQ(L.MarkLength, 59);
  EXPECT_EQ(L.Columns, 2);
  EXPECT_EQ(L.Rows, 1);
  EXPECT_EQ(L.Cell, Photo10x15);
  EXPECT_EQ(L.FirstCell, (TRect{59, 59, 1240, 1831}));
  EXPECT_EQ(L.CellRect(1, 0), (TRect{1299, 59, 2480, 1831}));  // ends exactly at the sheet's edge
  EXPECT_FALSE(L.Shrunk);
  EXPECT_FALSE(L.Warning);
  EXPECT_EQ(L.SheetCount(8), 4);
}

TEST(PrintSheetLayout, OrientationDecidesTheLongerSide) {
  TPrintSheetSettings S = A4At300();
  S.PaperWidth = 210;
  S.PaperHeight = 297;
  S.Orientation = pfoLandscape;
  TPrintSheetLayout L;
  ASSERT_TRUE(PrintSheetLayout(S, Photo10x15, L));
  EXPECT_EQ(L.Sheet, (TPoint{3508, 2480}));
  EXPECT_EQ(L.Columns, 2);  // (3508 − 59 + 59) / (1181 + 59) = 2.8
  EXPECT_EQ(L.Rows, 1);
}

TEST(PrintSheetLayout, EightCopiesOnSheetsOfFourNeedTwoSheets) {
  TPrintSheetSettings S = A4At300();
  S.MarginH = S.MarginV = S.Spacing = 0;
  TPrintSheetLayout L;
  ASSERT_TRUE(PrintSheetLayout(S, TPoint{1200, 1700}, L));
  EXPECT_EQ(L.PerSheet(), 4);
  EXPECT_EQ(L.SheetCount(8), 2);
  EXPECT_EQ(L.SheetCount(9), 3);
  EXPECT_EQ(L.SheetCount(1), 1);
}

TEST(PrintSheetLayout, MillimetresAndInchesGiveTheSameLayout) {
  TPrintSheetSettings Mm = A4At300();
  Mm.MarginH = 25.4f;
  Mm.MarginV = 12.7f;
  Mm.Spacing = 2.54f;
  TPrintSheetSettings In = A4At300();
  In.Units = pfuInch;
  In.MarginH = 1;
  In.MarginV = 0.5f;
  In.Spacing = 0.1f;
  TPrintSheetLayout A, B;
  ASSERT_TRUE(PrintSheetLayout(Mm, Photo10x15, A));
  ASSERT_TRUE(PrintSheetLayout(In, Photo10x15, B));
  EXPECT_EQ(A.MarginH, 300);
  EXPECT_EQ(A.MarginV, 150);
  EXPECT_EQ(A.Spacing, 30);
  EXPECT_EQ(A.MarginH, B.MarginH);
  EXPECT_EQ(A.MarginV, B.MarginV);
  EXPECT_EQ(A.Spacing, B.Spacing);
  EXPECT_EQ(A.FirstCell, B.FirstCell);
  EXPECT_EQ(A.Columns, B.Columns);
  EXPECT_EQ(A.Rows, B.Rows);
}

TEST(PrintSheetLayout, ShrinkWarningOnlyAboveSevenPercent) {
  // A 1000 × 2000 pixel sheet without margins; pages just wider than it shrink to 1000 wide.
  struct Case {
    int32_t PageWidth;
    bool Shrunk;
    bool Warning;
    TPoint Cell;
  };
  const Case Cases[] = {
      {1000, false, false, {1000, 500}}, {1001, true, false, {1000, 500}},
      {1070, true, false, {1000, 467}},  // 1070 / 1000 = 1.07 exactly: no warning
      {1071, true, true, {1000, 467}},   {3000, true, true, {1000, 167}},
  };
  for (const Case& C : Cases) {
    TPrintSheetSettings S;
    S.PaperWidth = 1000;
    S.PaperHeight = 2000;
    S.PaperUnits = pfuPx;
    S.Dpi = 96;
    S.Orientation = pfoPortrait;
    S.Units = pfuPx;
    S.MarginH = S.MarginV = S.Spacing = 0;
    TPrintSheetLayout L;
    ASSERT_TRUE(PrintSheetLayout(S, TPoint{C.PageWidth, 500}, L)) << C.PageWidth;
    EXPECT_EQ(L.Shrunk, C.Shrunk) << C.PageWidth;
    EXPECT_EQ(L.Warning, C.Warning) << C.PageWidth;
    EXPECT_EQ(L.Cell, C.Cell) << C.PageWidth;
    EXPECT_EQ(L.FirstCell.Left, 0);
    EXPECT_EQ(L.FirstCell.Top, 0);
    EXPECT_EQ(L.Columns, 1) << C.PageWidth;
    EXPECT_GE(L.Rows, 1) << C.PageWidth;
  }
}

TEST(PrintSheetLayout, ShrinkingFitsInsideBothMarginsAnchoredTopLeft) {
  TPrintSheetSettings S = A4At300();
  TPrintSheetLayout L;
  ASSERT_TRUE(PrintSheetLayout(S, TPoint{4960, 3508}, L));  // A3 landscape onto A4 portrait
  EXPECT_TRUE(L.Shrunk);
  EXPECT_TRUE(L.Warning);
  EXPECT_EQ(L.Cell.X, 2480 - 2 * 59);
  EXPECT_EQ(L.Cell.Y, 1671);  // 3508 × 2362 / 4960 = 1670.54
  EXPECT_EQ(L.FirstCell, (TRect{59, 59, 59 + 2362, 59 + 1671}));
  EXPECT_EQ(L.Columns, 1);
  EXPECT_EQ(L.Rows, 2);  // shrunk copies are laid out again: two fit down the sheet
}

// Regression: columns counted as (W − M) / w alone put the last copy partly off the sheet whenever the
// spacing between copies did not fit as well. Copies are never cut.
TEST(PrintSheetLayout, CopiesAreNeverCutBySpacing) {
  TPrintSheetSettings S;
  S.PaperWidth = 2480;
  S.PaperHeight = 3508;
  S.PaperUnits = pfuPx;
  S.Orientation = pfoPortrait;
  S.Units = pfuPx;
  S.MarginH = S.MarginV = 0;
  S.Spacing = 100;
  TPrintSheetLayout L;
  ASSERT_TRUE(PrintSheetLayout(S, TPoint{1200, 1200}, L));
  EXPECT_EQ(L.Columns, 1);
  EXPECT_EQ(L.Rows, 2);
  EXPECT_LE(L.CellRect(L.Columns - 1, L.Rows - 1).Right, L.Sheet.X);
  EXPECT_LE(L.CellRect(L.Columns - 1, L.Rows - 1).Bottom, L.Sheet.Y);
}

TEST(PrintSheetLayout, PrintModeUsesThePrintableArea) {
  TPrintSheetSettings S = A4At300();
  S.Mode = TPrintSheetMode::psmPrint;
  S.Printer = TPrinterOffsets{0.2f, 0.1f, 0.25f, 0.3f};  // inches
  S.MarginH = 10;                                        // mm; the horizontal minimum is 0.25 in = 6.35 mm
  S.MarginV = 5;  // below the vertical minimum of 0.3 in: counts as the border itself
  TPrintSheetLayout L;
  ASSERT_TRUE(PrintSheetLayout(S, Photo10x15, L));
  EXPECT_EQ(L.Sheet, (TPoint{2480 - 60 - 75, 3508 - 30 - 90}));
  EXPECT_EQ(L.MarginH, 43);  // (10 − 6.35) mm at 300 dpi = 43.1
  EXPECT_EQ(L.MarginV, 0);
}

TEST(PrintSheetLayout, PreviewScalesEverythingToTheScreenWidth) {
  TPrintSheetSettings S = A4At300();
  S.Mode = TPrintSheetMode::psmPreview;
  S.PreviewWidth = 620;  // a quarter of 2480
  TPrintSheetLayout L;
  ASSERT_TRUE(PrintSheetLayout(S, Photo10x15, L));
  EXPECT_EQ(L.Sheet, (TPoint{620, 877}));
  EXPECT_EQ(L.Cell, (TPoint{295, 443}));
  EXPECT_EQ(L.MarginH, 15);
  EXPECT_EQ(L.Spacing, 15);
  EXPECT_EQ(L.MarkLength, 15);
  EXPECT_EQ(L.Columns, 2);
  EXPECT_EQ(L.Rows, 1);
}

TEST(PrintSheetLayout, RefusedSettings) {
  struct Case {
    const char* Name;
    void (*Change)(TPrintSheetSettings&);
  };
  const Case Cases[] = {
      {"no copies", [](TPrintSheetSettings& S) { S.Copies = 0; }},
      {"too many copies", [](TPrintSheetSettings& S) { S.Copies = MaxPrintCopies + 1; }},
      {"dpi 0", [](TPrintSheetSettings& S) { S.Dpi = 0; }},
      {"dpi above 2400", [](TPrintSheetSettings& S) { S.Dpi = 2401; }},
      {"negative margin", [](TPrintSheetSettings& S) { S.MarginH = -1; }},
      {"margins fill the sheet", [](TPrintSheetSettings& S) { S.MarginH = 105; }},
      {"A0 at 2400 dpi is over the bitmap cap",
       [](TPrintSheetSettings& S) {
         S.PaperWidth = 1189;
         S.PaperHeight = 841;
         S.Dpi = 2400;
       }},
      {"paper without size", [](TPrintSheetSettings& S) { S.PaperWidth = 0; }},
  };
  for (const Case& C : Cases) {
    TPrintSheetSettings S = A4At300();
    C.Change(S);
    TPrintSheetLayout L;
    QString Error;
    // A page larger than the sheet, so that "margins fill the sheet" reaches the fitting step.
    EXPECT_FALSE(PrintSheetLayout(S, TPoint{3000, 4000}, L, &Error)) << C.Name;
    EXPECT_FALSE(Error.isEmpty()) << C.Name;
  }
}

}  // namespace
}  // namespace mozaro::test
