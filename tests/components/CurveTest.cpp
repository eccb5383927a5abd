// Curves: drawing, points through tags, files, copies and undo.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "components/TGR32_Curve.h"
#include "raster/TBitmap32.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro {
namespace {

TEST(CurveTest, DrawsOnePixelWideInRed) {
  TGR32_Curve C;
  // The second argument sets whether the line is closed; false leaves this two-point line open.
  C.SetPoints({{2, 10.5f}, {30, 10.5f}}, false);
  TBitmap32 B(40, 20);
  C.Draw(B);
  // The line sits at y 10.5, so only row 10 may be coloured. Rows 9 and 11 stay empty, and so does
  // x 35, which lies past the end point at 30.
  EXPECT_EQ(B.Pixel(15, 10), TGR32_Curve::LineColor);
  EXPECT_EQ(B.Pixel(15, 9), 0u);
  EXPECT_EQ(B.Pixel(15, 11), 0u);
  EXPECT_EQ(B.Pixel(35, 10), 0u);
}

TEST(CurveTest, TagsAndFilesRoundTripThePoints) {
  TGR32_Curve C;
  // Fractional, negative and zero coordinates together with the closed flag, so the round trip
  // checks each of them.
  C.SetPoints({{1.25f, 2}, {-3, 4.5f}, {100, 0}}, true);
  TSonTag T1("Curve");
  C.SaveSonTags(T1);
  TGR32_Curve L;
  int Notified = 0;
  // Counts rebuild notifications; loading tags must fire at least one.
  L.OnRebuild = [&](TGR32_Curve&) { ++Notified; };
  L.LoadSonTags(T1);
  EXPECT_GT(Notified, 0);
  EXPECT_EQ(L.Line().Points(), C.Line().Points());
  EXPECT_TRUE(L.Line().Closed());
  TSonTag T2("Curve");
  L.SaveSonTags(T2);
  // Saving what was loaded must give the same tag tree as the original save.
  EXPECT_TRUE(T1.SameTree(T2));

  QTemporaryDir Dir;
  const QString File = Dir.filePath("c.son");
  ASSERT_TRUE(C.SaveSon(File));
  TSonTag Root;
  ASSERT_TRUE(LoadSonFile(File, Root));
  // The file's root tag carries the class name; a file with another root is refused below.
  EXPECT_EQ(Root.Name(), u"TGR32_Curve");
  TGR32_Curve F;
  ASSERT_TRUE(F.LoadSon(File));
  EXPECT_EQ(F.Line().Points(), C.Line().Points());
  // A shape file is not a curve file; a malformed point leaves the curve as it was.
  TSonTag Shape("TGR32_Shape");
  ASSERT_TRUE(SaveSonFile(Dir.filePath("s.son"), Shape));
  EXPECT_FALSE(F.LoadSon(Dir.filePath("s.son")));
  TSonTag Bad("TGR32_Curve");
  Bad.Add("PointX", "1");
  Bad.Add("PointY", "x");
  ASSERT_TRUE(SaveSonFile(Dir.filePath("bad.son"), Bad));
  // PointY "x" is not a number, so the load fails and F keeps the points it had.
  EXPECT_FALSE(F.LoadSon(Dir.filePath("bad.son")));
  EXPECT_EQ(F.Line().Points(), C.Line().Points());
}

TEST(CurveTest, EmptyTreeLeavesTheLineAndEmptyCurveSavesNoTags) {
  TGR32_Curve C;
  TSonTag T("Curve");
  C.SaveSonTags(T);
  // An empty curve writes no child tags at all.
  EXPECT_EQ(T.Count(), 0);
  C.SetPoints({{1, 1}, {2, 2}}, false);
  // Loading that empty tree changes nothing, so the two points set just before remain.
  C.LoadSonTags(T);
  EXPECT_EQ(C.Line().Count(), 2u);
}

TEST(CurveTest, AssignCopiesThePointsAsOneUndoStep) {
  TGR32_History H;
  H.SetEnable(true);
  TGR32_Curve Src;
  Src.SetPoints({{0, 0}, {5, 5}, {9, 1}}, false);
  // Only C records into H; Src has no history, so its SetPoints adds no entry.
  TGR32_Curve C(&H);
  C.SetPoints({{7, 7}}, true);
  C.Assign(Src);
  EXPECT_EQ(C.Line().Points(), Src.Line().Points());
  EXPECT_FALSE(C.Line().Closed());
  // Two entries: one for SetPoints on C and one for the whole Assign. A single Undo therefore
  // brings back the one closed point.
  EXPECT_EQ(H.Count(), 2);
  H.Undo();
  ASSERT_EQ(C.Line().Count(), 1u);
  EXPECT_EQ(C.Line().Points()[0], (TFloatPoint{7, 7}));
  EXPECT_TRUE(C.Line().Closed());
  H.Redo();
  EXPECT_EQ(C.Line().Points(), Src.Line().Points());
}

}  // namespace
}  // namespace mozaro
