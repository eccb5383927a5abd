// Shape and curve layers: default placement, rendering at the target's resolution, component
// changes and their undo, copies, files and tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Curve.h"
#include "components/TGR32_RectangleShape.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_ShapeBuilder.h"
#include "components/TGR32_StarShape.h"
#include "engine/LayerClasses.h"
#include "engine/TGR32_CurveLayer.h"
#include "engine/TGR32_RebuildEvent.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_TextLayer.h"
#include "LayerFixture.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"
#include "startup/MozaroStartup.h"

namespace mozaro {
namespace {

// Opaque 32-bit colours with alpha in the top byte, compared directly against bitmap pixels; White
// is also what the page shows where no layer draws.
constexpr uint32_t White = 0xFFFFFFFF, Red = 0xFFFF0000, Blue = 0xFF0000FF;

class ShapeLayer : public test::LayerFixture {
 protected:
  static void SetUpTestSuite() {
    LayerFixture::SetUpTestSuite();
  }

  /// A shape layer with a solid red rectangle and no band.
  TGR32_ShapeLayer& AddRectangle() {
    auto& L = AddLayer<TGR32_ShapeLayer>();
    L.Shape().CreateBuilder<TGR32_RectangleShape>();
    L.Shape().SetFillSolid(Red);
    // With the contour off, every drawn pixel comes from the fill, so a single red or blue probe
    // reflects the fill alone.
    L.Shape().SetContureEnable(false);
    return L;
  }

  // True when the project's pending refresh event holds Key; tests call DoRebuild first so that
  // only keys raised by the next change are seen.
  bool IsKey(QStringView Key) { return Project.RefreshEvent().IsKey(Key); }
};

// Saves Source, loads the tags into a fresh layer of the same type on Page, and saves that layer
// again; both trees must match, and their serialised bytes are printed only on failure to show
// where they differ.
template <typename T>
void ExpectRoundTrip(TGR32_CorePage& Page, T& Source) {
  TSonTag First(QString::fromLatin1(T::StaticClassName.data(), qsizetype(T::StaticClassName.size())));
  Source.SaveSonTags(First);
  auto& Copy = Page.Layers().template Add<T>();
  Copy.LoadSonTags(First);
  TSonTag Second(First.Name());
  Copy.SaveSonTags(Second);
  QByteArray A, B;
  EXPECT_TRUE(SaveSonBytes(First, A));
  EXPECT_TRUE(SaveSonBytes(Second, B));
  EXPECT_TRUE(First.SameTree(Second)) << T::StaticClassName << "\n" << A.toStdString() << "\n" << B.toStdString();
}

TEST(LayerClassRegister, ProjectFilesCanNameTextShapeAndCurveLayers) {
  // Registration must run before lookup; an unregistered name gives nullptr.
  RegisterLayerClasses();
  for (QStringView Name : {u"TGR32_TextLayer", u"TGR32_ShapeLayer", u"TGR32_CurveLayer"})
    EXPECT_NE(TGR32_ClassRegister::FindLayerClass(Name), nullptr) << Name.toString().toStdString();
}

TEST_F(ShapeLayer, NewShapesAndCurvesAreSquaresCascadingByATenthOfThePage) {
  auto& S = AddLayer<TGR32_ShapeLayer>();
  auto& C = AddLayer<TGR32_CurveLayer>();
  // Each default location is a 200 × 200 square centred on (X, Y), after which X and Y advance by
  // 80 and 60, a tenth of the 800 × 600 page. So (300, 200) gives 200…400 × 100…300 and moves the
  // point to (380, 260).
  int32_t X = 300, Y = 200;
  S.LocationDefault(X, Y);
  EXPECT_EQ(S.Location(), (TFloatRect{200, 100, 400, 300}));
  EXPECT_EQ(X, 380);
  EXPECT_EQ(Y, 260);
  C.LocationDefault(X, Y);
  EXPECT_EQ(C.Location(), (TFloatRect{280, 160, 480, 360}));
  EXPECT_EQ(X, 460);
  EXPECT_EQ(Y, 320);
  // With no point given, the square is centred on the page's centre (400, 300), giving 300…500 ×
  // 200…400.
  S.LocationDefault();  // the page's centre
  EXPECT_EQ(S.Location(), (TFloatRect{300, 200, 500, 400}));
}

TEST_F(ShapeLayer, RendersAtTheTargetResolution) {
  auto& L = AddLayer<TGR32_ShapeLayer>();
  L.Shape().CreateBuilder<TGR32_StarShape>();
  L.Shape().SetFillSolid(Red);
  L.Shape().SetContureColor(Blue);
  L.SetLocation(TFloatRect{200, 150, 600, 450});
  TBitmap32 Screen(800, 600);
  // A screen paint at 1:1 builds the working image at the location's own 400 × 300 pixels.
  L.Paint(Screen);
  EXPECT_EQ(L.Image().Width(), 400);
  EXPECT_EQ(L.Image().Height(), 300);

  TBitmap32 Dest(1600, 1200);
  // At 1600 × 1200, twice the page, the location maps to 400…1200 × 300…900 with the star's centre
  // at (800, 600).
  Page->PaintTo(Dest, Dest.BoundsRect());
  EXPECT_EQ(Dest.Pixel(800, 600), Red);     // the star's centre
  EXPECT_EQ(Dest.Pixel(800, 330), Red);     // inside the beam pointing up to the top edge
  EXPECT_EQ(Dest.Pixel(405, 305), White);   // the location's corner lies between two beams
  EXPECT_EQ(Dest.Pixel(1210, 600), White);  // outside the location
  // The band lies outside the figure and inside the location.
  int Band = 0;
  // Every blue contour pixel in the whole target must lie inside the doubled location.
  for (int Y = 0; Y < Dest.Height(); ++Y)
    for (int X = 0; X < Dest.Width(); ++X)
      if (Dest.Pixel(X, Y) == Blue) {
        ++Band;
        EXPECT_TRUE(X >= 400 && X < 1200 && Y >= 300 && Y < 900) << X << "," << Y;
      }
  // The lower bound makes sure the contour was drawn at all, rather than the bounds loop passing
  // with no blue pixels.
  EXPECT_GT(Band, 1000);
}

TEST_F(ShapeLayer, EdgesKeepTheirColourOverTheTransparentImage) {
  auto& L = AddLayer<TGR32_ShapeLayer>();
  L.Shape().CreateBuilder<TGR32_StarShape>();
  L.Shape().SetFillSolid(Red);
  L.Shape().SetContureEnable(false);
  L.SetLocation(TFloatRect{0, 0, 60, 60});
  TBitmap32 Screen(800, 600);
  L.Paint(Screen);
  // Partly covered pixels of the working image are red with partial alpha, not darkened
  // towards the transparent black they were drawn over.
  const TBitmap32& Work = L.Image();
  ASSERT_EQ(Work.Width(), 60);
  int Partial = 0;
  for (int Y = 0; Y < Work.Height(); ++Y)
    for (int X = 0; X < Work.Width(); ++X) {
      const uint32_t C = Work.Pixel(X, Y);
      const uint32_t A = C >> 24;
      // Fully transparent and fully opaque pixels are skipped; only antialiased edge pixels are
      // checked for exact red RGB.
      if (A == 0 || A == 255) continue;
      ++Partial;
      EXPECT_EQ(C & 0x00FFFFFF, 0x00FF0000u) << X << "," << Y;
    }
  // Guards against a vacuous pass when the star has no partly covered pixels.
  EXPECT_GT(Partial, 0);
}

TEST_F(ShapeLayer, ShapeChangesReRenderAndUndoRestoresThem) {
  auto& L = AddRectangle();
  L.SetLocation(TFloatRect{0, 0, 100, 100});
  TBitmap32 Screen(800, 600);
  L.Paint(Screen);
  // The paint consumed the pending rebuild, so any later count comes from the change that follows.
  ASSERT_EQ(L.RebuildCount(), 0);
  // A builder exchanged and undone gives the rectangle back.
  L.Shape().CreateBuilder<TGR32_StarShape>();
  EXPECT_GT(L.RebuildCount(), 0);
  History().Undo();
  EXPECT_NE(dynamic_cast<TGR32_RectangleShape*>(L.Shape().Builder()), nullptr);
  L.Paint(Screen);
  EXPECT_EQ(Screen.Pixel(2, 2), Red);  // a star would leave the corner empty

  // Clears the keys raised so far so that the check below sees only the fill change.
  Project.RefreshEvent().DoRebuild();
  const int Count = History().Count();
  L.Shape().SetFillSolid(Blue);
  // Recording after an undo drops the undone entry, so the count is unchanged even though a step
  // was added.
  EXPECT_EQ(History().Count(), Count);  // the undone builder entry made way for this one
  EXPECT_TRUE(IsKey(TGR32_ShapeLayer::KeyShapeRebuild));
  EXPECT_GT(L.RebuildCount(), 0);
  L.Paint(Screen);
  EXPECT_EQ(Screen.Pixel(50, 50), Blue);
  History().Undo();
  EXPECT_GT(L.RebuildCount(), 0);
  L.Paint(Screen);
  EXPECT_EQ(Screen.Pixel(50, 50), Red);
}

TEST_F(ShapeLayer, AssignCopiesTheShapeAsOneStep) {
  auto& Source = AddLayer<TGR32_ShapeLayer>();
  Source.SetLocation(TFloatRect{10, 10, 210, 110});
  Source.Shape().CreateBuilder<TGR32_StarShape>().SetBeamCount(7);
  Source.Shape().SetContureType(TGR32_ShapeContureType::sctDashed);
  Source.Shape().SetFillSolid(Blue);
  Source.SetLock(true);
  auto& Copy = AddLayer<TGR32_ShapeLayer>();
  // Assign must record exactly one history step for all copied values, so a single Undo reverts
  // the whole copy.
  const int Index = History().Index();
  Copy.Assign(Source);
  EXPECT_EQ(History().Index(), Index + 1);
  const auto* Star = dynamic_cast<const TGR32_StarShape*>(Copy.Shape().Builder());
  ASSERT_NE(Star, nullptr);
  // The copy gets its own builder object, not a pointer shared with the source.
  EXPECT_NE(Star, Source.Shape().Builder());
  EXPECT_EQ(Star->BeamCount(), 7);
  EXPECT_EQ(Copy.Shape().ContureType(), TGR32_ShapeContureType::sctDashed);
  EXPECT_EQ(Copy.Shape().FillSolid(), Blue);
  EXPECT_TRUE(Copy.Lock());
  History().Undo();
  // After the undo the copy is back to its defaults: no builder, the default fill and unlocked.
  EXPECT_EQ(Copy.Shape().Builder(), nullptr);
  EXPECT_EQ(Copy.Shape().FillSolid(), TGR32_Shape::DefaultFillSolid);
  EXPECT_FALSE(Copy.Lock());
}

TEST_F(ShapeLayer, UsesTheTexturesFile) {
  auto& L = AddRectangle();
  const QString Texture = WriteSolid("texture.png", 8, 8, Blue);
  L.Shape().FillTexture().SetName(Texture);
  QStringList List;
  L.GetUsesFile(List);
  EXPECT_TRUE(List.contains(Texture));
}

TEST_F(ShapeLayer, TagsRoundTripForShapeAndCurveLayers) {
  // With history off, the setters record nothing, so only the saved tags are under test.
  History().SetEnable(false);
  auto& S = AddLayer<TGR32_ShapeLayer>();
  // Left > Right and Top > Bottom give a mirrored location, which must survive the round trip as
  // is.
  S.SetLocation(TFloatRect{400, 300, 100, 100});
  S.SetFlipY(true);
  auto& Star = S.Shape().CreateBuilder<TGR32_StarShape>();
  Star.SetBeamCount(6);
  Star.SetCenterSize(25);
  S.Shape().SetCoreAngle(30);
  S.Shape().SetContureType(TGR32_ShapeContureType::sctDouble);
  ExpectRoundTrip(*Page, S);
  TSonTag Tree("L");
  S.SaveSonTags(Tree);
  ASSERT_GE(Tree.Count(), 2);
  // The shape's tags come last, straight after FlipY.
  EXPECT_EQ(Tree.Items(Tree.Count() - 1).Name(), "Shape");
  EXPECT_EQ(Tree.Items(Tree.Count() - 2).Name(), "FlipY");

  auto& C = AddLayer<TGR32_CurveLayer>();
  C.SetLocation(TFloatRect{0, 0, 100, 100});
  C.Curve().SetPoints(TArrayOfFloatPoint{{10, 10}, {90, 20}, {50, 90}}, true);
  ExpectRoundTrip(*Page, C);
  TSonTag CurveTree("L");
  C.SaveSonTags(CurveTree);
  EXPECT_EQ(CurveTree.Items(CurveTree.Count() - 1).Name(), "Curve");
}

TEST_F(ShapeLayer, CurveIsDrawnIntoTheWorkingImageAndItsChangesReRender) {
  auto& C = AddLayer<TGR32_CurveLayer>();
  C.SetLocation(TFloatRect{100, 100, 200, 200});
  // A horizontal line at local y 50.5 in a 100 × 100 box placed at (100, 100), so it crosses
  // screen row 150.
  C.Curve().SetPoints(TArrayOfFloatPoint{{0.5f, 50.5f}, {99.5f, 50.5f}}, false);
  TBitmap32 Screen(800, 600);
  Screen.Clear(White);
  C.Paint(Screen);
  const uint32_t OnLine = Screen.Pixel(150, 150);
  // The line pixel must be mostly red, with high red and low green, over the white background.
  EXPECT_GT((OnLine >> 16) & 0xFF, 200u);
  EXPECT_LT((OnLine >> 8) & 0xFF, 60u);
  // Thirty pixels above the line the background stays untouched.
  EXPECT_EQ(Screen.Pixel(150, 120), White);
  Project.RefreshEvent().DoRebuild();
  // The key is checked after DoRebuild cleared older ones, so KeyCurve here comes from this point
  // change.
  C.Curve().SetPoints(TArrayOfFloatPoint{{50.5f, 0.5f}, {50.5f, 99.5f}}, false);
  EXPECT_TRUE(IsKey(TGR32_CurveLayer::KeyCurve));
  EXPECT_GT(C.RebuildCount(), 0);
  History().Undo();
  // Undo restores the horizontal line, whose first point has y 50.5 rather than 0.5.
  EXPECT_EQ(C.Curve().Line().Points().front().Y, 50.5f);

  auto& Copy = AddLayer<TGR32_CurveLayer>();
  Copy.Assign(C);
  EXPECT_EQ(Copy.Curve().Line().Points(), C.Curve().Line().Points());
}

}  // namespace
}  // namespace mozaro
