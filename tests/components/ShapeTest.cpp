// Shapes: placement, outline bands, fills, builder history, tags and files.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <vector>

#include "ImageCompare.h"
#include "components/TGR32_ArrowShape.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Gradient.h"
#include "components/TGR32_OvalShape.h"
#include "components/TGR32_RectangleShape.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_StarShape.h"
#include "components/TGR32_TriangleShape.h"
#include "raster/EGR32_QvoException.h"
#include "raster/TBitmap32.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro {
namespace {

// Two distinct opaque colours, one for the figure and one for its outline band, so every pixel
// check can tell fill, band and the buffer's untouched value 0 apart with a plain equality.
constexpr TColor32 Fill = 0xFF2040C0;
constexpr TColor32 Band = 0xFFE03010;

// Reads the outline after placement into the target rectangle, as opposed to Polygon(), which
// holds the builder's unplaced outline; only the first contour is read.
std::vector<TFloatPoint> Placed(const TGR32_Shape& S) {
  std::vector<TFloatPoint> R;
  for (const TFixedPoint& P : S.Drawed().Points().front()) R.push_back(FloatPoint(P));
  return R;
}

// Shoelace sum over the closed outline: the modulo joins the last point back to the first, and the
// result is twice the signed area, whose sign gives the winding. Example: (0, 0), (1, 0), (0, 1)
// gives 0 + 1 + 0 = 1, twice the area 0.5. An empty outline never enters the loop and gives 0.
double Area2(const std::vector<TFloatPoint>& P) {
  double A = 0;
  for (size_t I = 0; I < P.size(); ++I) {
    const TFloatPoint U = P[I], V = P[(I + 1) % P.size()];
    A += double(U.X) * V.Y - double(V.X) * U.Y;
  }
  return A;
}

// Each test starts with the builder classes registered, because loading tags finds a builder by
// its class name; registering more than once is harmless.
class ShapeTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterShapeBuilderClasses(); }
};

// ---------------------------------------------------------------- placement

TEST_F(ShapeTest, PlacementStretchesMirrorsAndTurns) {
  struct TCase {
    const char* Name;
    TFloatRect Rect;
    float Angle;
    std::vector<TFloatPoint> Expected;
  };
  // The right triangle (0, 0), (0, h), (w, h): right angle at the bottom left.
  const std::vector<TCase> Cases = {
      {"plain", {10, 20, 110, 70}, 0, {{10, 20}, {10, 70}, {110, 70}}},
      // Mirrored left-right: the right angle moves right; the points after the first turn round.
      {"mirrored x", {110, 20, 10, 70}, 0, {{110, 20}, {10, 70}, {110, 70}}},
      {"mirrored y", {10, 70, 110, 20}, 0, {{10, 70}, {110, 20}, {10, 20}}},
      // Both mirrored is a half turn: order kept.
      {"mirrored both", {110, 70, 10, 20}, 0, {{110, 70}, {110, 20}, {10, 20}}},
      // A quarter turn anticlockwise on screen about the centre (50, 50).
      {"turned 90", {0, 0, 100, 100}, 90, {{0, 100}, {100, 100}, {100, 0}}},
      {"turned 180", {0, 0, 100, 100}, 180, {{100, 100}, {100, 0}, {0, 0}}},
  };
  // A rectangle whose Left exceeds its Right, or whose Top exceeds its Bottom, is the mirrored
  // case; the builder and angle must be set before Build, which both builds and places.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGR32_Shape S;
    S.CreateBuilder<TGR32_TriangleShape>().SetTypes(TGR32_TriangleShapeType::tstRectangular);
    S.SetCoreAngle(C.Angle);
    // The placed points land exactly on the rectangle's corners: the builder's outline is
    // stretched onto the whole target, e.g. (0, h) of the plain case becomes (10, 70).
    S.Build(C.Rect);
    const std::vector<TFloatPoint> P = Placed(S);
    ASSERT_EQ(P.size(), C.Expected.size());
    for (size_t I = 0; I < P.size(); ++I) {
      EXPECT_NEAR(P[I].X, C.Expected[I].X, 1e-3) << I;
      EXPECT_NEAR(P[I].Y, C.Expected[I].Y, 1e-3) << I;
    }
  }
}

// A mirror in one axis alone would flip the sign of the signed area; a positive product with the
// plain result shows placement restores the original winding for every mirrored rectangle.
TEST_F(ShapeTest, MirroringKeepsTheWindingOfTheOutline) {
  auto Winding = [](TFloatRect R) {
    TGR32_Shape S;
    S.CreateBuilder<TGR32_StarShape>();
    S.Build(R);
    return Area2(Placed(S));
  };
  const double Plain = Winding({0, 0, 100, 80});
  // A zero area has no sign, so the comparisons below would say nothing about winding.
  ASSERT_NE(Plain, 0);
  for (const TFloatRect R : {TFloatRect{100, 0, 0, 80}, TFloatRect{0, 80, 100, 0}, TFloatRect{100, 80, 0, 0}})
    EXPECT_GT(Winding(R) * Plain, 0) << R.Left << " " << R.Top;
}

// The stored polygon has two contours: a triangle, then a lone point far away at (500, 500).
TEST_F(ShapeTest, OnlyTheFirstContourIsPlacedAndAZeroRectangleSkipsTheStretch) {
  TGR32_Shape S;
  S.Polygon().Add(TFloatPoint{0, 0});
  S.Polygon().Add(TFloatPoint{10, 0});
  S.Polygon().Add(TFloatPoint{10, 20});
  S.Polygon().NewLine();
  S.Polygon().Add(TFloatPoint{500, 500});
  // With a 40 × 40 target the first contour is stretched, yet the second contour never reaches
  // Drawed().
  S.Build({0, 0, 40, 40});
  ASSERT_EQ(S.Drawed().Points().size(), 1u);
  EXPECT_EQ(S.Drawed().PointCount(), 3u);
  // Zero width: unscaled, centred on the rectangle's centre (0, 20).
  S.Build({0, 0, 0, 40});
  // The triangle's box (0, 0)–(10, 20) has centre (5, 10); moving it to (0, 20) shifts every point
  // by (−5, +10), so (0, 0) becomes (−5, 10) and (10, 20) becomes (5, 30). The far point at (500,
  // 500) would move that centre, so it plays no part.
  const std::vector<TFloatPoint> P = Placed(S);
  EXPECT_NEAR(P[0].X, -5, 1e-4);
  EXPECT_NEAR(P[0].Y, 10, 1e-4);
  EXPECT_NEAR(P[2].X, 5, 1e-4);
  EXPECT_NEAR(P[2].Y, 30, 1e-4);
}

// Without a builder, Build places the stored 10 × 10 square as it is. With the band off, only the
// fill reaches the buffer.
TEST_F(ShapeTest, ShapeWithoutBuilderDrawsItsStoredPolygon) {
  TGR32_Shape S;
  S.Polygon().Add(TFloatPoint{0, 0});
  S.Polygon().Add(TFloatPoint{0, 10});
  S.Polygon().Add(TFloatPoint{10, 10});
  S.Polygon().Add(TFloatPoint{10, 0});
  S.SetContureEnable(false);
  S.SetFillSolid(Fill);
  TBitmap32 B(40, 40);
  S.Build({0, 0, 40, 40});
  S.Draw(B, {0, 0, 40, 40});
  EXPECT_EQ(B.Pixel(20, 20), Fill);
  // Pixel (0, 0) is filled only because the square was stretched to the full 40 × 40 target;
  // centred but unscaled, it would have covered 15…25 alone.
  EXPECT_EQ(B.Pixel(0, 0), Fill);
}

// ---------------------------------------------------------------- bands

/// A 100 × 100 square placed at (50, 50) in a 200 × 200 buffer with a band 15 pixels wide:
/// ContureLength 5 × (100 + 2 · 100) / 100.
struct TSquare {
  TBitmap32 B{200, 200};
  TGR32_Shape S;
  // Builds and draws at once with the same rectangle; R may be mirrored, as the band tests pass in
  // all four orientations of the same square.
  TSquare(TGR32_ShapeContureType Type, TFloatRect R = {50, 50, 150, 150}) {
    S.CreateBuilder<TGR32_RectangleShape>();
    S.SetFillSolid(Fill);
    S.SetContureColor(Band);
    S.SetContureType(Type);
    S.SetContureLength(5);
    S.Build(R);
    S.Draw(B, R);
  }
};

// The four rectangles are the same square plain, mirrored in x, in y and in both; each must give
// the identical ring, so the band follows the placed outline, not the rectangle's direction.
TEST_F(ShapeTest, SolidBandIsARingOutsideTheFigure) {
  for (const TFloatRect R : {TFloatRect{50, 50, 150, 150}, TFloatRect{150, 50, 50, 150}, TFloatRect{50, 150, 150, 50},
                             TFloatRect{150, 150, 50, 50}}) {
    TSquare Q(TGR32_ShapeContureType::sctSolid, R);
    SCOPED_TRACE(R.Left);
    ASSERT_EQ(Q.S.Conture().Points().size(), 2u);  // grown outline + outline
    EXPECT_EQ(Q.B.Pixel(100, 100), Fill);          // even-odd: the figure's inside is no band
    EXPECT_EQ(Q.B.Pixel(52, 100), Fill);
    // On the right and bottom the square ends at 150, so pixel 149 + D has its centre D − 0.5
    // outside, matching the left and top offsets.
    for (const int D : {1, 7, 14}) {  // pixel centres 0.5, 6.5, 13.5 outside
      EXPECT_EQ(Q.B.Pixel(50 - D, 100), Band) << D;
      EXPECT_EQ(Q.B.Pixel(149 + D, 100), Band) << D;
      EXPECT_EQ(Q.B.Pixel(100, 50 - D), Band) << D;
      EXPECT_EQ(Q.B.Pixel(100, 149 + D), Band) << D;
    }
    // Pixel 34 has its centre 15.5 outside, just beyond the 15-pixel band, so it keeps the
    // buffer's initial 0. The corner check that follows uses pixel (37, 37), 12.5 out on both axes
    // but about 17.7 from the corner, so only a square-cornered grow covers it.
    EXPECT_EQ(Q.B.Pixel(50 - 16, 100), 0u);
    // Sharp grow keeps the corner square.
    EXPECT_EQ(Q.B.Pixel(50 - 13, 50 - 13), Band);
  }
}

TEST_F(ShapeTest, DoubleBandIsTwoRings) {
  TSquare Q(TGR32_ShapeContureType::sctDouble);
  // Each ring needs an outer and an inner contour, so two rings make four.
  ASSERT_EQ(Q.S.Conture().Points().size(), 4u);
  // Rings at 0…5 and 10…15 outside the edge, a gap between them.
  EXPECT_EQ(Q.B.Pixel(100, 100), Fill);
  for (const int D : {1, 4}) EXPECT_EQ(Q.B.Pixel(50 - D, 100), Band) << D;
  // Centres 5.5 and 8.5 outside lie in the gap between the rings, where nothing is drawn.
  for (const int D : {6, 9}) EXPECT_EQ(Q.B.Pixel(50 - D, 100), 0u) << D;
  for (const int D : {11, 14}) EXPECT_EQ(Q.B.Pixel(50 - D, 100), Band) << D;
  EXPECT_EQ(Q.B.Pixel(50 - 16, 100), 0u);
}

TEST_F(ShapeTest, DashedBandIsStripsOutsideAlternatingWithGaps) {
  for (const TFloatRect R : {TFloatRect{50, 50, 150, 150}, TFloatRect{150, 50, 50, 150}}) {
    TSquare Q(TGR32_ShapeContureType::sctDashed, R);
    SCOPED_TRACE(R.Left);
    // Perimeter 400 cut into dashes of 15 and gaps of 15: 13 whole dashes and a piece of 10.
    EXPECT_EQ(Q.S.Conture().Points().size(), 14u);
    // Nothing of the band inside the figure.
    for (int Y = 50; Y < 150; ++Y)
      for (int X = 50; X < 150; ++X) ASSERT_EQ(Q.B.Pixel(X, Y), Fill) << X << "," << Y;
    // Along the top edge, 7.5 pixels out: dash and gap alternate every 15 pixels.
    int Dash = 0, Gap = 0;
    // Row 42 runs 7.5 pixels above the top edge, through the middle of the band. The 98 pixels
    // from 51 to 148 should split about evenly between dash and gap; the tolerance of 6 covers
    // where the dash pattern starts along the perimeter, and anti-aliased dash ends, which are
    // neither Band nor 0 and count in neither total.
    for (int X = 51; X < 149; ++X) {
      const TColor32 C = Q.B.Pixel(X, 42);
      Dash += C == Band;
      Gap += C == 0;
    }
    EXPECT_NEAR(Dash, 49, 6);
    EXPECT_NEAR(Gap, 49, 6);
    // Pixel 33 has its centre 16.5 outside, beyond the 15-pixel band, so no dash sticks out
    // further than the solid band would.
    EXPECT_EQ(Q.B.Pixel(100, 50 - 17), 0u);  // no wider than the band
  }
}

// A band length is set, yet with the band disabled Build makes no band outline at all, not merely
// one that is never drawn.
TEST_F(ShapeTest, DisabledBandDrawsNothingAndBuildsNoBand) {
  TGR32_Shape S;
  S.CreateBuilder<TGR32_OvalShape>();
  S.SetContureEnable(false);
  S.SetContureLength(5);
  S.Build({0, 0, 100, 100});
  EXPECT_EQ(S.Conture().PointCount(), 0u);
}

// ---------------------------------------------------------------- fills

TEST(ShapeTextureTileTest, TileSizes) {
  struct TCase {
    TPoint Texture;
    float W, H, Scale;
    TPoint Expected;
  };
  // The figure's smaller side times Scale / 100 gives the tile side along it; the other tile side
  // is that length times texture height / texture width. Example: 600 × 200 at 30 gives a tile 0.3
  // · 200 = 60 high and 60 · 100 / 200 = 30 wide. A texture of width 0 gives a zero tile, so the
  // one-pixel floor does not apply to it.
  const TCase Cases[] = {
      // The same ratio texture height / width is used for wide and tall figures alike.
      {{200, 100}, 600, 200, 30, {30, 60}},
      {{200, 100}, 200, 600, 30, {60, 30}},
      {{100, 100}, 300, 300, 50, {150, 150}},
      {{100, 400}, 1000, 100, 30, {120, 30}},
      // Never below one pixel.
      {{200, 100}, 2, 1, 30, {1, 1}},
      {{0, 100}, 600, 200, 30, {0, 0}},
  };
  for (const TCase& C : Cases) {
    // Figure sizes are floats while the texture and result are whole pixels.
    const TPoint T = ShapeTextureTileSize(C.Texture, C.W, C.H, C.Scale);
    EXPECT_EQ(T.X, C.Expected.X) << C.Texture.X << "x" << C.Texture.Y << " in " << C.W << "x" << C.H;
    EXPECT_EQ(T.Y, C.Expected.Y) << C.Texture.X << "x" << C.Texture.Y << " in " << C.W << "x" << C.H;
  }
}

TEST_F(ShapeTest, TextureFillTilesFromTheBufferOriginAndReleasesThePixels) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  // 2 × 1: left red, right blue. A 60 × 30 figure at 30 % (W ≥ H) gives a tile round(0.3 · 30) = 9
  // high and round(0.5 · 9) = 4 wide (the half goes to the even neighbour).
  QImage Img(2, 1, QImage::Format_ARGB32);
  Img.setPixel(0, 0, 0xFFFF0000);
  Img.setPixel(1, 0, 0xFF0000FF);
  const QString File = Dir.filePath("t.png");
  ASSERT_TRUE(Img.save(File));
  TGR32_Shape S;
  S.CreateBuilder<TGR32_RectangleShape>();
  S.SetContureEnable(false);
  S.SetFillMode(TGR32_ShapeFillMode::sfmTexture);
  S.FillTexture().SetName(File);
  TBitmap32 B(60, 30);
  S.Build({0, 0, 60, 30});
  S.Draw(B, {0, 0, 60, 30});
  // After drawing, the texture's pixels are released while its file name stays, so a later draw
  // can load the file again.
  EXPECT_TRUE(S.FillTexture().Empty());
  EXPECT_EQ(S.FillTexture().Name(), File);
  // Tile 4 × 9 through the buffer's nearest resampler: columns 0–1 red, 2–3 blue, repeating.
  const TColor32 C0 = B.Pixel(0, 5), C3 = B.Pixel(3, 5), C4 = B.Pixel(4, 5), C7 = B.Pixel(7, 5);
  // Only which channel dominates is checked, so the resampler's exact blend at tile edges does not
  // matter.
  EXPECT_EQ(RedComponent(C0) > BlueComponent(C0), true);
  EXPECT_EQ(BlueComponent(C3) > RedComponent(C3), true);
  // Columns 4 and 7 repeat columns 0 and 3 because the tile is 4 wide; row 9 repeats row 0 because
  // it is 9 high, counted from the buffer's origin.
  EXPECT_EQ(C4, C0);
  EXPECT_EQ(C7, C3);
  EXPECT_EQ(B.Pixel(0, 9), B.Pixel(0, 0));
}

// Texture mode with no texture file named: drawing falls back to the solid fill colour.
TEST_F(ShapeTest, MissingTextureFillsSolid) {
  TGR32_Shape S;
  S.CreateBuilder<TGR32_RectangleShape>();
  S.SetContureEnable(false);
  S.SetFillSolid(Fill);
  S.SetFillMode(TGR32_ShapeFillMode::sfmTexture);
  TBitmap32 B(20, 20);
  S.Build({0, 0, 20, 20});
  S.Draw(B, {0, 0, 20, 20});
  EXPECT_EQ(B.Pixel(10, 10), Fill);
}

TEST_F(ShapeTest, GradientFillFollowsTheRectangleWhereverItLies) {
  // Draws a horizontal three-colour gradient oval fitted to R into B, with the band off so only
  // the fill is compared.
  auto Render = [](TFloatRect R, TBitmap32& B) {
    TGR32_Shape S;
    S.CreateBuilder<TGR32_OvalShape>();
    S.SetContureEnable(false);
    S.SetFillMode(TGR32_ShapeFillMode::sfmGradient);
    S.FillGradient().SetColors({0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
    S.FillGradient().SetStyle(TGR32_GradientStyle::gsLinearH);
    S.Build(R);
    S.Draw(B, R);
  };
  TBitmap32 A(100, 60), B(160, 100);
  Render({0, 0, 100, 60}, A);
  // The same 100 × 60 oval placed at (37, 23) in a larger buffer; every pixel must match the first
  // render shifted by that offset, so the gradient is laid out on the shape's rectangle, not on
  // the buffer.
  Render({37, 23, 137, 83}, B);
  int Differ = 0;
  for (int Y = 0; Y < 60; ++Y)
    for (int X = 0; X < 100; ++X) Differ += A.Pixel(X, Y) != B.Pixel(X + 37, Y + 23);
  EXPECT_EQ(Differ, 0);
  // A gradient indeed: the two ends of the middle row differ.
  EXPECT_NE(A.Pixel(5, 30), A.Pixel(94, 30));
}

// ---------------------------------------------------------------- history

/// A free-polygon builder that counts how many of its kind are alive.
class TProbeBuilder : public TGR32_ShapeBuilder {
 public:
  // Construction count minus destruction count of probe builders, so a test sees exactly when the
  // shape or its history frees one; each fixture SetUp resets it.
  static inline int Alive = 0;
  explicit TProbeBuilder(TGR32_Shape& S) : TGR32_ShapeBuilder(S) { ++Alive; }
  ~TProbeBuilder() override { --Alive; }
};

class ShapeHistoryTest : public ShapeTest {
 public:
  void SetUp() override {
    ShapeTest::SetUp();
    // Shapes made with &H record every change, so replaced builders are kept for undo instead of
    // being freed.
    H.SetEnable(true);
    TProbeBuilder::Alive = 0;
  }
  // Hands a new probe to the shape through SetBuilder, which records the change; the returned
  // pointer stays valid only while the shape or the history still holds that builder.
  TProbeBuilder* Probe(TGR32_Shape& S) {
    auto B = std::make_unique<TProbeBuilder>(S);
    TProbeBuilder* P = B.get();
    S.SetBuilder(std::move(B));
    return P;
  }
  // Declared in the fixture, so the history outlives every shape a test body creates.
  TGR32_History H;
};

// Undo and redo swap the very objects back in, so pointer comparisons hold; after both redos A is
// still alive because undo could bring it back again.
TEST_F(ShapeHistoryTest, UndoAndRedoSwapTheSameBuilderObjects) {
  TGR32_Shape S(&H);
  TProbeBuilder* A = Probe(S);
  TProbeBuilder* B = Probe(S);
  EXPECT_EQ(S.Builder(), B);
  H.Undo();
  EXPECT_EQ(S.Builder(), A);
  H.Undo();
  EXPECT_EQ(S.Builder(), nullptr);
  H.Redo();
  H.Redo();
  EXPECT_EQ(S.Builder(), B);
  EXPECT_EQ(TProbeBuilder::Alive, 2);
}

TEST_F(ShapeHistoryTest, ReplacedBuildersAreFreedExactlyWhenNoEntryCanBringThemBack) {
  struct TCase {
    const char* Name;
    std::function<void(ShapeHistoryTest&, TGR32_Shape&)> Run;
    int AliveAfter;
  };
  // AliveAfter counts the builders still held once Run ends: the one in use plus any that an undo
  // or redo could still bring back.
  const std::vector<TCase> Cases = {
      {"kept while undoable",
       [](ShapeHistoryTest& T, TGR32_Shape& S) {
         T.Probe(S);
         T.Probe(S);
       },
       2},
      {"applied entry falls off the old end",
       [](ShapeHistoryTest& T, TGR32_Shape& S) {
         T.H.SetDepth(1);
         T.Probe(S);
         T.Probe(S);  // the first entry (none → A) falls off; A is still named by (A → B)
         T.Probe(S);  // (A → B) falls off: A can never come back
       },
       2},
      {"undone entry discarded by a new change",
       [](ShapeHistoryTest& T, TGR32_Shape& S) {
         T.Probe(S);
         T.Probe(S);
         T.H.Undo();                 // A in use, B parked
         S.SetContureEnable(false);  // discards (A → B): B goes, A stays in use
       },
       1},
      {"history cleared",
       [](ShapeHistoryTest& T, TGR32_Shape& S) {
         T.Probe(S);
         T.Probe(S);
         T.H.Clear();
       },
       1},
      {"cleared after undo keeps the one in use",
       [](ShapeHistoryTest& T, TGR32_Shape& S) {
         T.Probe(S);
         T.Probe(S);
         T.H.Undo();
         T.H.Clear();
       },
       1},
      {"replaced twice inside one change",
       [](ShapeHistoryTest& T, TGR32_Shape& S) {
         THistoryChangeScope Change(T.H);
         T.Probe(S);
         T.Probe(S);  // the first one was never visible outside the change
         Change.Commit();
       },
       1},
      {"cancelled change",
       [](ShapeHistoryTest& T, TGR32_Shape& S) {
         T.Probe(S);
         THistoryChangeScope Change(T.H);
         T.Probe(S);
         Change.Cancel();
       },
       1},
      {"disabled history frees at once",
       [](ShapeHistoryTest& T, TGR32_Shape& S) {
         T.H.SetEnable(false);
         T.Probe(S);
         T.Probe(S);
         T.Probe(S);
       },
       1},
  };
  // Each case starts from an empty, enabled history of depth 100 and a zero counter, since the
  // cases share the fixture's history.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    H.Clear();
    H.SetEnable(true);
    H.SetDepth(100);
    TProbeBuilder::Alive = 0;
    {
      // The shape lives in an inner block so its destruction can be checked below.
      TGR32_Shape S(&H);
      C.Run(*this, S);
      EXPECT_EQ(TProbeBuilder::Alive, C.AliveAfter);
      // The shape's own count of builders it holds, in use or parked for history, must agree with
      // the probes actually alive.
      EXPECT_EQ(S.BuilderCount(), C.AliveAfter);
      ASSERT_NE(S.Builder(), nullptr);
      // The probe defines no class name of its own, so it reports the base builder's name.
      EXPECT_EQ(S.Builder()->ClassName(), TGR32_ShapeBuilder::StaticClassName);
      // Clearing before the shape goes frees the parked builders while the shape still exists;
      // afterwards the counter must reach 0.
      H.Clear();
    }
    EXPECT_EQ(TProbeBuilder::Alive, 0);
  }
}

// A shape made without a history frees the replaced builder inside SetBuilder, and
// SetBuilder(nullptr) frees the last one.
TEST_F(ShapeHistoryTest, NoHistoryFreesTheReplacedBuilderAtOnce) {
  TGR32_Shape S;
  Probe(S);
  Probe(S);
  EXPECT_EQ(TProbeBuilder::Alive, 1);
  S.SetBuilder(nullptr);
  EXPECT_EQ(TProbeBuilder::Alive, 0);
}

TEST_F(ShapeHistoryTest, ShapeFreedBeforeItsHistoryLeavesNothingBehind) {
  {
    TGR32_Shape S(&H);
    Probe(S);
    Probe(S);
    // B is in use and A is parked in the history when the shape is destroyed; both must go with
    // the shape.
    H.Undo();
  }
  EXPECT_EQ(TProbeBuilder::Alive, 0);
  H.Clear();  // notes no longer name the shape: no handler call on a freed object
  EXPECT_EQ(H.Count(), 0);
}

// A free-polygon builder leaves whatever points were stored; switching to the star rebuilds the
// polygon as its outline, 5 beams times 2 = 10 points.
TEST_F(ShapeHistoryTest, UndoingABuilderChangeBringsAFreePolygonBack) {
  TGR32_Shape S(&H);
  S.CreateBuilder<TGR32_ShapeBuilder>();
  S.Polygon().Clear();
  S.Polygon().Add(TFloatPoint{3, 4});
  S.Polygon().Add(TFloatPoint{40, 5});
  S.Polygon().Add(TFloatPoint{20, 30});
  const TArrayOfArrayOfFixedPoint Free = S.Polygon().Points();
  S.CreateBuilder<TGR32_StarShape>();
  S.Build({0, 0, 100, 100});
  EXPECT_EQ(S.Polygon().PointCount(), 10u);
  H.Undo();
  // The undo restores the free points exactly, so the builder change also recorded the polygon it
  // replaced.
  EXPECT_EQ(S.Polygon().Points(), Free);
  H.Redo();
  S.Build({0, 0, 100, 100});
  EXPECT_EQ(S.Polygon().PointCount(), 10u);
}

// Regression: recording a builder change after an undo dropped the undone entry, and collecting
// the builders that entry named freed the new builder before it was in use.
TEST_F(ShapeHistoryTest, BuilderChangeAfterUndoKeepsTheNewBuilder) {
  TGR32_Shape S(&H);
  S.CreateBuilder<TGR32_RectangleShape>();
  // Records a property change that is undone next, so the builder change after it must first
  // discard that undone entry.
  S.SetFillSolid(0xFF102030);
  H.Undo();
  auto& Star = S.CreateBuilder<TGR32_StarShape>();
  // The new star is the builder in use, not freed while the undone entry was being discarded.
  EXPECT_EQ(S.Builder(), &Star);
  S.Build({0, 0, 100, 100});
  EXPECT_EQ(S.Polygon().PointCount(), 10u);
  H.Undo();
  H.Redo();
  S.Build({0, 0, 100, 100});
  EXPECT_EQ(S.Polygon().PointCount(), 10u);
}

TEST_F(ShapeHistoryTest, PropertiesAndBuilderParametersUndoAndRedo) {
  TGR32_Shape S(&H);
  auto& Star = S.CreateBuilder<TGR32_StarShape>();
  int Notified = 0;
  // Counts rebuild notifications; the star's own setters must reach it as well as the shape's.
  S.OnRebuild = [&](TGR32_Shape&) { ++Notified; };
  {
    // All nine setters form one change, so a single Undo must restore every value below, including
    // the star's defaults of 5 beams and size 40.
    THistoryChangeScope Change(H);
    S.SetCoreAngle(30);
    S.SetFillMode(TGR32_ShapeFillMode::sfmGradient);
    S.SetFillSolid(0xFF112233);
    S.SetContureEnable(false);
    S.SetContureType(TGR32_ShapeContureType::sctDashed);
    S.SetContureLength(1.5f);
    S.SetContureColor(0xFF445566);
    Star.SetBeamCount(7);
    Star.SetCenterSize(60);
    Change.Commit();
  }
  EXPECT_GT(Notified, 0);  // builder changes reach the shape's listener
  H.Undo();
  EXPECT_EQ(S.CoreAngle(), 0);
  EXPECT_EQ(S.FillMode(), TGR32_ShapeFillMode::sfmSolid);
  EXPECT_EQ(S.FillSolid(), TGR32_Shape::DefaultFillSolid);
  EXPECT_TRUE(S.ContureEnable());
  EXPECT_EQ(S.ContureType(), TGR32_ShapeContureType::sctSolid);
  EXPECT_EQ(S.ContureLength(), TGR32_Shape::DefaultContureLength);
  EXPECT_EQ(S.ContureColor(), TGR32_Shape::DefaultContureColor);
  EXPECT_EQ(Star.BeamCount(), 5);
  EXPECT_EQ(Star.CenterSize(), 40);
  H.Redo();
  EXPECT_EQ(S.CoreAngle(), 30);
  EXPECT_EQ(S.ContureLength(), 1.5f);
  EXPECT_EQ(S.ContureColor(), 0xFF445566u);
  EXPECT_EQ(Star.BeamCount(), 7);
  EXPECT_EQ(Star.CenterSize(), 60);
}

TEST_F(ShapeHistoryTest, FillGradientAndTextureChangesUndoAndACancelledChangeRollsThemBack) {
  TGR32_Shape S(&H);
  const std::vector<TColor32> Colors = S.FillGradient().Colors();
  const std::vector<TColor32> Chosen{0xFF102030u, 0xFFA0B0C0u};
  // Undo and redo of each change on its own.
  S.FillGradient().SetColors(Chosen);
  S.FillTexture().SetName(QStringLiteral("Texture/paper.jpg"));
  // Outside a change scope, each of the two setters records its own entry; undo therefore reverts
  // them in reverse order.
  ASSERT_EQ(H.Count(), 2);
  H.Undo();
  EXPECT_TRUE(S.FillTexture().Name().isEmpty());
  H.Undo();
  EXPECT_EQ(S.FillGradient().Colors(), Colors);
  H.Redo();
  H.Redo();
  EXPECT_EQ(S.FillGradient().Colors(), Chosen);
  EXPECT_EQ(S.FillTexture().Name(), QStringLiteral("Texture/paper.jpg"));
  // A dialog's run is one change; Cancel reverts every fill chosen meanwhile.
  {
    // The scope gathers the dialog's three changes, and Cancel reverts them without leaving an
    // entry, so the count stays 2 and the earlier choices return.
    THistoryChangeScope Dialog(H);
    S.SetFillMode(TGR32_ShapeFillMode::sfmTexture);
    S.FillGradient().SetColors({0xFF000000u, 0xFFFFFFFFu, 0xFF00FF00u});
    S.FillTexture().SetName(QStringLiteral("Texture/cloth.jpg"));
    Dialog.Cancel();
  }
  EXPECT_EQ(H.Count(), 2);
  EXPECT_EQ(S.FillMode(), TGR32_ShapeFillMode::sfmSolid);
  EXPECT_EQ(S.FillGradient().Colors(), Chosen);
  EXPECT_EQ(S.FillTexture().Name(), QStringLiteral("Texture/paper.jpg"));
}

TEST_F(ShapeHistoryTest, AssignCopiesEverythingAsOneUndoStep) {
  // The source has no history, so only the target's assignment is recorded.
  TGR32_Shape Src;
  auto& R = Src.CreateBuilder<TGR32_RectangleShape>();
  R.SetRounded(true);
  R.SetRadius(25);
  Src.SetCoreAngle(15);
  Src.SetContureType(TGR32_ShapeContureType::sctDouble);
  Src.FillGradient().SetStyle(TGR32_GradientStyle::gsDiamond);
  TGR32_Shape S(&H);
  S.CreateBuilder<TGR32_ArrowShape>();
  const int Before = H.Count();
  S.Assign(Src);
  // Builder, angle, band and gradient all arrive in a single entry, so one Undo restores the arrow
  // and angle 0 together.
  EXPECT_EQ(H.Count(), Before + 1);
  auto* Copy = dynamic_cast<TGR32_RectangleShape*>(S.Builder());
  ASSERT_NE(Copy, nullptr);
  // Assign gives the target its own copy of the builder rather than sharing the source's object.
  EXPECT_NE(Copy, &R);
  EXPECT_TRUE(Copy->Rounded());
  EXPECT_EQ(Copy->Radius(), 25);
  EXPECT_EQ(S.CoreAngle(), 15);
  EXPECT_EQ(S.ContureType(), TGR32_ShapeContureType::sctDouble);
  EXPECT_EQ(S.FillGradient().Style(), TGR32_GradientStyle::gsDiamond);
  H.Undo();
  EXPECT_EQ(S.Builder()->ClassName(), TGR32_ArrowShape::StaticClassName);
  EXPECT_EQ(S.CoreAngle(), 0);
}

TEST_F(ShapeHistoryTest, AssignOfAFreePolygonCopiesItsPoints) {
  TGR32_Shape Src;
  Src.CreateBuilder<TGR32_ShapeBuilder>();
  Src.Polygon().Add(TFloatPoint{1, 1});
  Src.Polygon().Add(TFloatPoint{9, 1});
  Src.Polygon().Add(TFloatPoint{5, 7});
  TGR32_Shape S(&H);
  S.Assign(Src);
  EXPECT_EQ(S.Polygon().Points(), Src.Polygon().Points());
  H.Undo();
  // Undo returns to the state before Assign: no builder and no points.
  EXPECT_EQ(S.Builder(), nullptr);
  EXPECT_EQ(S.Polygon().PointCount(), 0u);
}

TEST_F(ShapeHistoryTest, BuilderOfAnotherShapeIsRefused) {
  TGR32_Shape A, B;
  // A builder constructed for shape B is rejected by A with an exception, and A keeps its previous
  // builder, here none.
  EXPECT_THROW(A.SetBuilder(std::make_unique<TGR32_StarShape>(B)), EGR32_QvoException);
  EXPECT_EQ(A.Builder(), nullptr);
}

// ---------------------------------------------------------------- tags and files

TEST_F(ShapeTest, TagsRoundTripEveryProperty) {
  TGR32_Shape S;
  auto& Star = S.CreateBuilder<TGR32_StarShape>();
  Star.SetBeamCount(7);
  Star.SetCenterSize(55.5f);
  S.SetCoreAngle(12.5f);
  S.SetFillMode(TGR32_ShapeFillMode::sfmGradient);
  S.SetFillSolid(0x80112233);
  S.SetContureEnable(false);
  S.SetContureType(TGR32_ShapeContureType::sctDashed);
  S.SetContureLength(0.7f);
  S.SetContureColor(0xFF00FF00);
  S.FillGradient().SetColors({0xFF000000, 0xFFFF0000, 0xFFFFFFFF});
  // Saves every property and then reloads it into a fresh shape; saving that shape again must give
  // an identical tree.
  TSonTag T1("Shape");
  S.SaveSonTags(T1);
  const QStringList Order{"Builder",     "CoreAngle",     "FillMode",    "FillSolid",     "FillGradient",
                          "FillTexture", "ContureEnable", "ContureType", "ContureLength", "ContureColor"};
  // The ten property tags appear in this fixed order, and the Builder tag holds one child named
  // after the builder's class.
  ASSERT_EQ(T1.Count(), Order.size());
  for (int I = 0; I < T1.Count(); ++I) EXPECT_EQ(T1.Items(I).Name(), Order[I]);
  ASSERT_EQ(T1.Items(0).Count(), 1);
  EXPECT_EQ(T1.Items(0).Items(0).Name(), u"TGR32_StarShape");

  TGR32_Shape L;
  L.LoadSonTags(T1);
  auto* LS = dynamic_cast<TGR32_StarShape*>(L.Builder());
  ASSERT_NE(LS, nullptr);
  EXPECT_EQ(LS->BeamCount(), 7);
  EXPECT_EQ(LS->CenterSize(), 55.5f);
  EXPECT_EQ(L.CoreAngle(), 12.5f);
  EXPECT_EQ(L.FillMode(), TGR32_ShapeFillMode::sfmGradient);
  EXPECT_EQ(L.FillSolid(), 0x80112233u);
  EXPECT_FALSE(L.ContureEnable());
  EXPECT_EQ(L.ContureType(), TGR32_ShapeContureType::sctDashed);
  EXPECT_EQ(L.ContureLength(), 0.7f);
  EXPECT_EQ(L.ContureColor(), 0xFF00FF00u);
  EXPECT_EQ(L.FillGradient().Colors(), S.FillGradient().Colors());
  TSonTag T2("Shape");
  L.SaveSonTags(T2);
  EXPECT_TRUE(T1.SameTree(T2));
}

TEST_F(ShapeTest, FreePolygonTagsAreFigurePointXPointY) {
  TGR32_Shape S;
  S.CreateBuilder<TGR32_ShapeBuilder>();
  S.Polygon().Add(TFloatPoint{1.5f, 2});
  S.Polygon().Add(TFloatPoint{3, 4.25f});
  S.Polygon().NewLine();
  S.Polygon().Add(TFloatPoint{-5, 6});
  TSonTag T("Shape");
  S.SaveSonTags(T);
  const TSonTag& B = *T.FindTag(u"Builder")->FindTag(u"TGR32_ShapeBuilder");
  // Each point is a PointX tag followed by a PointY tag, and a Figure tag with an empty value
  // starts every contour after the first.
  const QStringList Names{"PointX", "PointY", "PointX", "PointY", "Figure", "PointX", "PointY"};
  // The values are written with a decimal comma, so 1.5 is stored as "1,5".
  const QStringList Values{"1,5", "2", "3", "4,25", "", "-5", "6"};
  ASSERT_EQ(B.Count(), Names.size());
  for (int I = 0; I < B.Count(); ++I) {
    EXPECT_EQ(B.Items(I).Name(), Names[I]);
    EXPECT_EQ(B.Items(I).Value(), Values[I]);
  }
  TGR32_Shape L;
  L.LoadSonTags(T);
  EXPECT_EQ(L.Polygon().Points(), S.Polygon().Points());
  ASSERT_NE(L.Builder(), nullptr);
  EXPECT_EQ(L.Builder()->ClassName(), TGR32_ShapeBuilder::StaticClassName);
}

TEST_F(ShapeTest, FreePolygonLoadingPairsEachPointYWithTheLastPointX) {
  TSonTag T("Shape");
  TSonTag& B = T.Add("Builder", "").CreateTag("TGR32_ShapeBuilder");
  B.Add("PointX", "1");
  B.Add("PointY", "2");
  B.Add("PointY", "3");  // reuses x = 1
  B.Add("PointX", "7");  // never paired: no point
  B.Add("Figure", "");
  B.Add("Figure", "");  // an empty contour in between
  B.Add("PointX", "4");
  B.Add("PointY", "5");
  TGR32_Shape S;
  S.LoadSonTags(T);
  // Three contours: the two points sharing x = 1, an empty contour from the second Figure, then
  // (4, 5).
  const TArrayOfArrayOfFixedPoint Expected{{FixedPoint(1, 2), FixedPoint(1, 3)}, {}, {FixedPoint(4, 5)}};
  EXPECT_EQ(S.Polygon().Points(), Expected);
}

TEST_F(ShapeTest, ShapeWithoutBuilderSavesAnEmptyBuilderTagOrItsFigure) {
  TGR32_Shape S;
  TSonTag T("Shape");
  S.SaveSonTags(T);
  // With no builder and no points, the Builder tag is still written, with no child.
  EXPECT_EQ(T.FindTag(u"Builder")->Count(), 0);
  // With points, the figure it draws is written as a free polygon rather than lost.
  S.Polygon().Add(TFloatPoint{1, 1});
  S.Polygon().Add(TFloatPoint{5, 1});
  S.Polygon().Add(TFloatPoint{3, 4});
  TSonTag T2("Shape");
  S.SaveSonTags(T2);
  ASSERT_EQ(T2.FindTag(u"Builder")->Count(), 1);
  TGR32_Shape L;
  L.LoadSonTags(T2);
  EXPECT_EQ(L.Polygon().Points(), S.Polygon().Points());
}

TEST_F(ShapeTest, UnknownBuilderClassIsSkippedAndTheRestLoads) {
  TSonTag T("Shape");
  TSonTag& B = T.Add("Builder", "");
  // No registered builder has this class name, and Mystery is no shape property; loading skips
  // both.
  B.CreateTag("TGR32_HexagonShape").Add("Corners", "6");
  T.Add("CoreAngle", "45");
  T.Add("Mystery", "1");
  TGR32_Shape S;
  S.CreateBuilder<TGR32_OvalShape>();
  S.LoadSonTags(T);
  ASSERT_NE(S.Builder(), nullptr);
  // The skipped class leaves the oval that was already in place, and CoreAngle after it still
  // loads.
  EXPECT_EQ(S.Builder()->ClassName(), TGR32_OvalShape::StaticClassName);
  EXPECT_EQ(S.CoreAngle(), 45);
  // Unknown first, known after it: the known one is used.
  B.CreateTag("TGR32_ArrowShape").Add("Width", "50");
  TGR32_Shape S2;
  S2.LoadSonTags(T);
  auto* A = dynamic_cast<TGR32_ArrowShape*>(S2.Builder());
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A->Width(), 50);
}

TEST_F(ShapeTest, FilesRoundTripAndRefuseOtherRootsAndBadValues) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  TGR32_Shape S;
  S.CreateBuilder<TGR32_ArrowShape>().SetWidth(45);
  S.SetFillSolid(0xFF123456);
  const QString File = Dir.filePath("sub/a.son");
  // The sub folder does not exist yet; the save succeeds by creating it.
  ASSERT_TRUE(S.SaveSon(File));
  TSonTag Root;
  ASSERT_TRUE(LoadSonFile(File, Root));
  // The file's root tag carries the shape's class name, which LoadSon checks.
  EXPECT_EQ(Root.Name(), u"TGR32_Shape");

  TGR32_History H;
  H.SetEnable(true);
  TGR32_Shape L(&H);
  ASSERT_TRUE(L.LoadSon(File));
  // The whole load is recorded as a single entry, so one Undo reverts it.
  EXPECT_EQ(H.Count(), 1);  // one undo step
  auto* A = dynamic_cast<TGR32_ArrowShape*>(L.Builder());
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A->Width(), 45);
  EXPECT_EQ(L.FillSolid(), 0xFF123456u);

  // Another root, and a malformed value: refused, the shape unchanged.
  TSonTag Other("TGR32_Curve");
  Other.Add("FillSolid", "$FF000000");
  ASSERT_TRUE(SaveSonFile(Dir.filePath("b.son"), Other));
  EXPECT_FALSE(L.LoadSon(Dir.filePath("b.son")));
  TSonTag Bad("TGR32_Shape");
  Bad.Add("FillSolid", "$FF000000");
  Bad.Add("ContureLength", "thick");
  ASSERT_TRUE(SaveSonFile(Dir.filePath("c.son"), Bad));
  // The bad file's FillSolid comes before the malformed ContureLength, yet the shape keeps its
  // colour: nothing is applied when any value fails.
  EXPECT_FALSE(L.LoadSon(Dir.filePath("c.son")));
  EXPECT_FALSE(L.LoadSon(Dir.filePath("missing.son")));
  EXPECT_EQ(L.FillSolid(), 0xFF123456u);
  // Refused loads, including a missing file, add no history entry.
  EXPECT_EQ(H.Count(), 1);
}

TEST_F(ShapeTest, UsesTheTexturesFile) {
  QTemporaryDir Dir;
  QImage Img(4, 4, QImage::Format_ARGB32);
  Img.fill(0xFF00FF00);
  const QString File = Dir.filePath("tex.png");
  ASSERT_TRUE(Img.save(File));
  TGR32_Shape S;
  QStringList L;
  S.GetUsesFile(L);
  // Without a texture the shape names no file.
  EXPECT_TRUE(L.isEmpty());
  S.FillTexture().SetName(File);
  S.GetUsesFile(L);
  // Once a texture is named, the list gets two entries, the texture's file first.
  ASSERT_EQ(L.size(), 2);
  EXPECT_EQ(L[0], File);
}

TEST_F(ShapeTest, ShippedShapeFilesLoadAndDraw) {
  // Walks every .son file under the shipped Shape folder and its subfolders; MOZARO_DATA_DIR is a
  // macro supplied to the build.
  QDirIterator It(QStringLiteral(MOZARO_DATA_DIR "/Shape"), {QStringLiteral("*.son")}, QDir::Files,
                  QDirIterator::Subdirectories);
  int Count = 0;
  while (It.hasNext()) {
    const QString File = It.next();
    SCOPED_TRACE(File.toStdString());
    ++Count;
    TGR32_Shape S;
    ASSERT_TRUE(S.LoadSon(File));
    ASSERT_NE(S.Builder(), nullptr);
    // The gallery shows the thumbnail of the same title beside it.
    EXPECT_TRUE(QFile::exists(File.chopped(4) + QStringLiteral(".png")));
    TBitmap32 B(64, 64);
    S.Build({4, 4, 60, 60});
    S.Draw(B, {4, 4, 60, 60});
    // The default fill must cover the point below the middle of the 56 × 56 figure, leaving an
    // opaque pixel there.
    EXPECT_EQ(AlphaComponent(B.Pixel(32, 40)), 255);
  }
  // At least six files must be found, so an empty or misplaced data folder fails rather than
  // passing vacuously.
  EXPECT_GE(Count, 6);
}

// ---------------------------------------------------------------- golden images

/// Anti-aliased edges may move by a rounding step between compilers.
constexpr int GoldenTolerance = 3;

TEST_F(ShapeTest, GoldenEveryBuilderWithEveryBand) {
  const int Cell = 120;
  // A sheet of 5 × 3 cells of 120 pixels: the column picks the builder and the row the band type.
  TBitmap32 Sheet(5 * Cell, 3 * Cell);
  Sheet.Clear(0xFFFFFFFF);
  const std::vector<std::function<void(TGR32_Shape&)>> Makers = {
      [](TGR32_Shape& S) { S.CreateBuilder<TGR32_StarShape>(); },
      [](TGR32_Shape& S) { S.CreateBuilder<TGR32_TriangleShape>(); },
      [](TGR32_Shape& S) { S.CreateBuilder<TGR32_OvalShape>(); },
      [](TGR32_Shape& S) {
        auto& R = S.CreateBuilder<TGR32_RectangleShape>();
        R.SetRounded(true);
        R.SetRadius(15);
      },
      [](TGR32_Shape& S) { S.CreateBuilder<TGR32_ArrowShape>(); },
  };
  const TGR32_ShapeContureType Bands[] = {TGR32_ShapeContureType::sctSolid, TGR32_ShapeContureType::sctDouble,
                                          TGR32_ShapeContureType::sctDashed};
  for (int Row = 0; Row < 3; ++Row)
    for (int Col = 0; Col < 5; ++Col) {
      TGR32_Shape S;
      Makers[size_t(Col)](S);
      S.SetContureType(Bands[Row]);
      S.SetContureLength(1.5f);  // 4.5 pixels on a 100 × 100 figure
      // Each figure is 100 × 100 with a 10-pixel margin inside its cell, leaving room for the
      // band.
      const TFloatRect R{float(Col * Cell + 10), float(Row * Cell + 10), float(Col * Cell + 110),
                         float(Row * Cell + 110)};
      S.Build(R);
      S.Draw(Sheet, R);
    }
  // Compared against the stored reference image, with GoldenTolerance allowed for anti-aliased
  // edges.
  test::ExpectMatchesGolden(Sheet, MOZARO_GOLDEN_DIR, "shape/bands.png", GoldenTolerance);
}

TEST_F(ShapeTest, GoldenMirroredTurnedAndGradientFilled) {
  TBitmap32 Sheet(360, 140);
  Sheet.Clear(0xFFFFFFFF);
  struct TCase {
    TFloatRect Rect;
    float Angle;
    TGR32_ShapeContureType Band;
  };
  // Six-beam radial-gradient stars: one plain, one mirrored both ways with a dashed band, one
  // turned by 30 degrees with a double band.
  const TCase Cases[] = {{{10, 10, 110, 130}, 0, TGR32_ShapeContureType::sctSolid},
                         {{230, 130, 130, 10}, 0, TGR32_ShapeContureType::sctDashed},  // mirrored both ways
                         {{250, 20, 350, 120}, 30, TGR32_ShapeContureType::sctDouble}};
  for (const TCase& C : Cases) {
    TGR32_Shape S;
    auto& Star = S.CreateBuilder<TGR32_StarShape>();
    Star.SetBeamCount(6);
    S.SetCoreAngle(C.Angle);
    S.SetContureType(C.Band);
    S.SetContureLength(1.2f);
    S.SetFillMode(TGR32_ShapeFillMode::sfmGradient);
    S.FillGradient().SetColors({0xFFFFD700, 0xFFE0306A, 0xFF3040C0});
    S.FillGradient().SetStyle(TGR32_GradientStyle::gsRadialC);
    S.Build(C.Rect);
    S.Draw(Sheet, C.Rect);
  }
  test::ExpectMatchesGolden(Sheet, MOZARO_GOLDEN_DIR, "shape/fills.png", GoldenTolerance);
}

}  // namespace
}  // namespace mozaro
