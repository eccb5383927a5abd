// The grid geometry: which cells get photos, where the centre goes, the default centre size.
#include <gtest/gtest.h>

#include "generate/CollageGenerate.h"

namespace mozaro::test {
namespace {

TGR32_CollageGridGenerate Grid(TPoint Count, float Margin, float Gap, bool Center, TFloatPoint CenterSize) {
  TGR32_CollageGridGenerate G;
  G.Page.Margin = {Margin, Margin, Margin, Margin};
  G.Layer.Count = Count;
  G.Layer.Offset = {Gap, Gap};
  G.Layer.Center = {Center, CenterSize};
  return G;
}

TFloatRect CenterOf(TPoint PageSize, const TGR32_CollageGridGenerate& G) {
  const float W = float(PageSize.X) * G.Layer.Center.Size.X, H = float(PageSize.Y) * G.Layer.Center.Size.Y;
  const float A = PageSize.X * (1 - G.Page.Margin.Left - G.Page.Margin.Right);
  const float B = PageSize.Y * (1 - G.Page.Margin.Top - G.Page.Margin.Bottom);
  const float L = A / 2 + PageSize.X * G.Page.Margin.Left - W / 2, T = B / 2 + PageSize.Y * G.Page.Margin.Top - H / 2;
  return {L, T, L + W, T + H};
}

void ExpectRectNear(const TFloatRect& A, const TFloatRect& B, float Tolerance = 1e-3f) {
  EXPECT_NEAR(A.Left, B.Left, Tolerance);
  EXPECT_NEAR(A.Top, B.Top, Tolerance);
  EXPECT_NEAR(A.Right, B.Right, Tolerance);
  EXPECT_NEAR(A.Bottom, B.Bottom, Tolerance);
}

struct TCountCase {
  const char* Name;
  TPoint Page;
  TGR32_CollageGridGenerate Grid;
  size_t Photos;
  bool CenterFirst;
};

TEST(CollageLayout, PhotoCountsAndCentre) {
  const TCountCase Cases[] = {
      // The centre of CollageGridCenterSize covers the four inner cells: 1 + 12.
      {"4x4 default centre", {1000, 1000}, Grid({4, 4}, 0.01f, 0.01f, true, {0.475f, 0.475f}), 13, true},
      // At 50 % it reaches into every outer cell as well.
      {"4x4 centre 50%", {1000, 1000}, Grid({4, 4}, 0.01f, 0.01f, true, {0.5f, 0.5f}), 1, true},
      {"4x4 no centre", {1000, 1000}, Grid({4, 4}, 0.01f, 0.01f, false, {0.5f, 0.5f}), 16, false},
      // Both counts below four switch the centre off.
      {"3x3 centre asked", {1000, 1000}, Grid({3, 3}, 0.01f, 0.01f, true, {0.5f, 0.5f}), 9, false},
      // One count of four or more keeps it: the rows 0 and 4 stay (3 + 3) beside the centre.
      {"3x5 centre kept", {1000, 1000}, Grid({3, 5}, 0.01f, 0.01f, true, {0.5f, 0.5f}), 7, true},
      // No gaps: the 50 % centre's edges fall exactly on the outer cells' edges, and touching
      // counts as meeting; a hair smaller, the outer ring is free.
      {"touching edges skip", {800, 800}, Grid({4, 4}, 0, 0, true, {0.5f, 0.5f}), 1, true},
      {"just clear of the edges", {800, 800}, Grid({4, 4}, 0, 0, true, {0.49f, 0.49f}), 13, true},
      {"1x1", {640, 480}, Grid({1, 1}, 0.05f, 0.02f, false, {0.5f, 0.5f}), 1, false},
      {"no columns", {1000, 1000}, Grid({0, 4}, 0.01f, 0.01f, false, {0.5f, 0.5f}), 0, false},
      {"too many rows", {1000, 1000}, Grid({4, CollageGridMaxCount + 1}, 0, 0, false, {0.5f, 0.5f}), 0, false},
      {"margins eat the page", {1000, 1000}, Grid({2, 2}, 0.5f, 0, false, {0.5f, 0.5f}), 0, false},
      {"no page", {0, 0}, Grid({2, 2}, 0, 0, false, {0.5f, 0.5f}), 0, false},
  };
  for (const TCountCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Rects = CollageGridLayout(C.Page, C.Grid);
    ASSERT_EQ(Rects.size(), C.Photos);
    if (Rects.empty()) continue;
    if (C.CenterFirst) {
      ExpectRectNear(Rects[0], CenterOf(C.Page, C.Grid));
      for (size_t I = 1; I < Rects.size(); ++I) EXPECT_FALSE(CollageRectMeet(Rects[I], Rects[0])) << I;
    }
    for (const TFloatRect& R : Rects) {
      EXPECT_GT(R.Width(), 0);
      EXPECT_GT(R.Height(), 0);
    }
  }
}

// Every gap, the outer ones included, equals the offset; cells go row by row, left to right.
TEST(CollageLayout, CellsAreEvenlySpacedInRowOrder) {
  TGR32_CollageGridGenerate G = Grid({3, 2}, 0, 0, false, {});
  G.Page.Margin = {0.1f, 0.05f, 0.2f, 0.15f};
  G.Layer.Offset = {0.02f, 0.05f};
  const TPoint Page{1000, 400};
  const auto R = CollageGridLayout(Page, G);
  ASSERT_EQ(R.size(), 6u);
  const float Ox = 20, Oy = 20;
  EXPECT_NEAR(R[0].Left, 100 + Ox, 1e-3);
  EXPECT_NEAR(R[0].Top, 20 + Oy, 1e-3);
  EXPECT_NEAR(R[2].Right, 1000 - 200 - Ox, 1e-3);
  EXPECT_NEAR(R[5].Bottom, 400 - 60 - Oy, 1e-3);
  EXPECT_NEAR(R[1].Left - R[0].Right, Ox, 1e-3);
  EXPECT_NEAR(R[3].Top - R[0].Bottom, Oy, 1e-3);
  EXPECT_FLOAT_EQ(R[3].Left, R[0].Left);  // second row starts again at the left
  for (const TFloatRect& Cell : R) {
    EXPECT_NEAR(Cell.Width(), R[0].Width(), 1e-3);
    EXPECT_NEAR(Cell.Height(), R[0].Height(), 1e-3);
  }
}

TEST(CollageLayout, DefaultCentreSize) {
  // Fewer than four columns or rows: unchanged.
  TGR32_CollageGridGenerate G = Grid({3, 6}, 0.01f, 0.01f, false, {0.33f, 0.44f});
  CollageGridCenterSize(TPoint{1000, 1000}, G);
  EXPECT_EQ(G.Layer.Center.Size, (TFloatPoint{0.33f, 0.44f}));

  // The square page of the 13-photo case: 47.5 % × 47.5 %.
  G = Grid({4, 4}, 0.01f, 0.01f, false, {});
  CollageGridCenterSize(TPoint{1000, 1000}, G);
  EXPECT_NEAR(G.Layer.Center.Size.X, 0.475, 1e-6);
  EXPECT_NEAR(G.Layer.Center.Size.Y, 0.475, 1e-6);

  // 4 × 4 on an oblong page with uneven margins: exactly the span of the inner 2 × 2 cells.
  G = Grid({4, 4}, 0, 0, false, {});
  G.Page.Margin = {0.05f, 0.02f, 0.1f, 0.08f};
  G.Layer.Offset = {0.015f, 0.03f};
  const TPoint Page{1200, 700};
  CollageGridCenterSize(Page, G);
  const auto Cells = CollageGridLayout(Page, G);
  ASSERT_EQ(Cells.size(), 16u);
  G.Layer.Center.Enable = true;
  const auto WithCentre = CollageGridLayout(Page, G);
  ASSERT_EQ(WithCentre.size(), 13u);
  ExpectRectNear(WithCentre[0], TFloatRect{Cells[5].Left, Cells[5].Top, Cells[10].Right, Cells[10].Bottom});
}

TEST(CollageLayout, FileByIndexReusesTheList) {
  const QStringList Files{"1", "2", "3", "4", "5"};
  QStringList Used;
  for (int I = 0; I < 13; ++I) Used << CollageFileByIndex(I, Files);
  EXPECT_EQ(Used.join(""), "1234512345123");
  EXPECT_EQ(CollageFileByIndex(7, {}), "");
  EXPECT_EQ(CollageFileByIndex(-1, Files), "");
}

}  // namespace
}  // namespace mozaro::test
