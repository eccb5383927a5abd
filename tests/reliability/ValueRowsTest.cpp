// Numbers and values inside a project tree (NV-07 … NV-17): each hostile value is written into a
// real project archive, opened with Load, rendered on screen and, where the page stays small,
// exported at print size. Settings values go through LoadEnvSon.
#include "ReliabilityFixture.h"

#include <cmath>

#include "components/TGR32_Curve.h"
#include "components/TGR32_FilterCollection.h"
#include "components/TGR32_CoreFilter.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_Text.h"
#include "engine/EngineValues.h"
#include "engine/TGR32_CurveLayer.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "engine/TGR32_TextLayer.h"
#include "export/ExportImage.h"

namespace mozaro::test {
namespace {

/// Sets the value at a slash-separated path of tag names (the first of each name), creating what
/// is missing. Shorthands: "P/" the page, "L/" the photo layer, "T/" the text layer, "S/" the
/// shape layer, "C/" the curve layer.
TSonTag& At(TSonTag& Root, QString Path) {
  static const std::pair<const char*, const char*> Short[] = {
      {"P/", "Pages/TGR32_CorePage/"},
      {"L/", "Pages/TGR32_CorePage/Layers/TGR32_PictureLayer/"},
      {"T/", "Pages/TGR32_CorePage/Layers/TGR32_TextLayer/"},
      {"S/", "Pages/TGR32_CorePage/Layers/TGR32_ShapeLayer/"},
      {"C/", "Pages/TGR32_CorePage/Layers/TGR32_CurveLayer/"}};
  for (const auto& [From, To] : Short)
    if (Path.startsWith(QLatin1String(From))) Path = QLatin1String(To) + Path.mid(2);
  TSonTag* Tag = &Root;
  for (const QString& Name : Path.split(u'/', Qt::SkipEmptyParts)) {
    TSonTag* Child = Tag->FindTag(Name);
    Tag = Child ? Child : &Tag->CreateTag(Name);
  }
  return *Tag;
}

enum class TOutcome { Loads, Refused };

struct TValueCase {
  const char* Id;
  std::vector<std::pair<const char*, QString>> Values;
  TOutcome Expect = TOutcome::Loads;
  /// Pins what the value became (D); runs after the load.
  std::function<void(TGR32_CorePage&)> Check = {};
  /// Layers left without pixels by the screen render (a layer whose rebuild fails is left out).
  QStringList Undrawn = {};
  /// False where rendering is not bounded yet (see the case).
  bool Render = true;
};

class ValueRows : public ReliabilityTest {
 protected:
  /// One page with a photo (contour, shadow, a blur filter), a text, a shape and a curve layer; the
  /// photo's stored name is "photo.png".
  TSonTag RichTree() {
    TGR32_CorePage& Page = Project->Pages().CreatePage();
    Project->SetActivePage(&Page);
    Page.SetCaption(QStringLiteral("Page"));
    auto& P = Page.Layers().Add<TGR32_PictureLayer>();
    P.Picture().SetName(Put(QStringLiteral("photo.png"), PngBytes(64, 48)));
    P.SetLocation(TFloatRect{40, 40, 400, 300});
    P.SetContureEnable(true);
    P.SetContureSize(TRect{2, 2, 2, 2});
    P.Shadow().SetEnable(true);
    P.Shadow().SetLength(5);
    P.Shadow().SetSmooth(3);
    P.Filters().Create(QStringLiteral("TGR32_GausianBlurFilter"));
    auto& T = Page.Layers().Add<TGR32_TextLayer>();
    T.Text().SetText(QStringLiteral("Hello"));
    T.SetLocation(TFloatRect{100, 300, 500, 400});
    auto& S = Page.Layers().Add<TGR32_ShapeLayer>();
    S.SetLocation(TFloatRect{500, 100, 700, 300});
    auto& C = Page.Layers().Add<TGR32_CurveLayer>();
    C.Curve().SetPoints({{0, 0}, {10, 20}, {30, 5}}, false);
    C.SetLocation(TFloatRect{100, 400, 300, 550});
    TSonTag Root(QStringLiteral("TGR32_QvoProjectView"));
    Project->SaveSonTags(Root);
    Project->Clear(true);
    At(Root, QStringLiteral("L/Picture/Name")).SetValue(QStringLiteral("photo.png"));
    return Root;
  }

  /// Opens Root as a project with the photo packed beside it.
  bool Open(const TSonTag& Root) {
    std::vector<TRawEntry> Extra;
    Extra.push_back({"photo.png", PngBytes(64, 48)});
    return LoadChecked(PackTree(QStringLiteral("case.cpf"), Root, std::move(Extra)));
  }

  void RunCase(const TValueCase& C);

  /// Screen render, then the print-size page: within the caps, and exported when it is small. Returns
  /// the classes of the layers the screen render left without pixels.
  QStringList RenderBounded(TGR32_CorePage& Page) {
    QElapsedTimer Clock;
    Clock.start();
    Project->SetDesigned(true);
    Project->Paint();
    EXPECT_LT(Clock.elapsed(), HangGuardMs) << "screen render";
    QStringList Undrawn;
    for (TCustomLayer* L : Page.Layers())
      if (auto* C = dynamic_cast<TGR32_CoreLayer*>(L); C && C->Bitmap().Empty())
        Undrawn.append(QString::fromLatin1(C->ClassName().data(), qsizetype(C->ClassName().size())));
    Project->SetDesigned(false);
    const TPoint Size = Page.PageFormat().OriginalSize(0);
    EXPECT_GE(Size.X, 0);
    EXPECT_GE(Size.Y, 0);
    EXPECT_LE(Size.X, MaxPageSide);
    EXPECT_LE(Size.Y, MaxPageSide);
    EXPECT_LE(int64_t(Size.X) * Size.Y, MaxPagePixels);
    if (int64_t(Size.X) * Size.Y <= 4'000'000) {
      Clock.restart();
      TExportOptions Options;
      QString Error;
      const QString Out = Project->TempFolder() + QStringLiteral("out.png");
      if (ExportPage(Page, Out, Options, &Error)) {
        const QImage Written(Out);
        EXPECT_EQ(Written.size(), QSize(Size.X, Size.Y));
      } else {
        EXPECT_FALSE(Error.isEmpty());
      }
      EXPECT_LT(Clock.elapsed(), HangGuardMs) << "print-size render";
    }
    Project->SetDesigned(true);
    return Undrawn;
  }
};

const QString Nan = QStringLiteral("NAN");
const QString Big = QStringLiteral("1e30");

TEST_F(ValueRows, HostileValuesAreClampedOrRefusedAndNeverReachTheRenderUnchecked) {
  using enum TOutcome;
  auto Photo = [](TGR32_CorePage& P) { return dynamic_cast<TGR32_PictureLayer*>(P.Layers().Items(0)); };
  const std::vector<TValueCase> Cases = {
      // NV-07: ordinals out of range stay representable and are never used as an index unchecked.
      {"NV-07 FillType 7", {{"P/FillType", "7"}}},
      {"NV-07 FillType -1", {{"P/FillType", "-1"}}},
      {"NV-07 FillPictureType 3", {{"P/FillType", "3"}, {"P/FillPictureType", "3"}}},
      {"NV-07 gradient style 99", {{"P/FillType", "1"}, {"P/FillGradient/Style", "99"}}},
      {"NV-07 Units 9", {{"P/PageFormat/Units", "9"}}},
      {"NV-07 Orientation 5", {{"P/PageFormat/Orientation", "5"}}},
      {"NV-07 Order 2", {{"L/Order", "2"}}},
      {"NV-07 Order -1", {{"L/Order", "-1"}}},
      {"NV-07 text alignment and fill 9", {{"T/Text/CoreHAlign", "9"}, {"T/Text/CoreVAlign", "-3"}, {"T/Text/FillMode", "9"}}},
      {"NV-07 shape fill and contour 9", {{"S/Shape/FillMode", "9"}, {"S/Shape/ContureType", "9"}}},
      {"NV-07 frame types 99", {{"L/Frame/Types", "99"}, {"L/Frame/Enable", "1"}}},
      // NV-08: page formats: clamped before any bitmap is made, no division by zero.
      {"NV-08 width 0", {{"P/PageFormat/Width", "0"}}},
      {"NV-08 width negative", {{"P/PageFormat/Width", "-640"}}},
      {"NV-08 width 1e9", {{"P/PageFormat/Width", "1e9"}}},
      {"NV-08 both sides 1e9", {{"P/PageFormat/Width", "1e9"}, {"P/PageFormat/Height", "1e9"}}},
      {"NV-08 dpi 0", {{"P/PageFormat/Units", "1"}, {"P/PageFormat/Quality", "0"}}},
      {"NV-08 dpi negative", {{"P/PageFormat/Units", "1"}, {"P/PageFormat/Quality", "-300"}}},
      {"NV-08 dpi 1e6", {{"P/PageFormat/Units", "1"}, {"P/PageFormat/Quality", "1e6"}}},
      {"NV-08 1e6 mm at 2400 dpi",
       {{"P/PageFormat/Units", "1"}, {"P/PageFormat/Width", "1e6"}, {"P/PageFormat/Height", "1e6"},
        {"P/PageFormat/Quality", "2400"}}},
      {"NV-08 width NaN", {{"P/PageFormat/Width", Nan}}, Refused},
      {"NV-08 dpi infinite", {{"P/PageFormat/Quality", "INF"}}, Refused},
      // NV-09: location fractions.
      {"NV-09 left NaN", {{"L/Location/Left", Nan}}, Refused},
      {"NV-09 right infinite", {{"L/Location/Right", "-INF"}}, Refused},
      {"NV-09 left 1e30", {{"L/Location/Left", Big}}, Loads,
       [=](TGR32_CorePage& P) {
         const TGR32_PictureLayer* L = Photo(P);
         ASSERT_NE(L, nullptr);
         EXPECT_NEAR(L->Location().Left, TGR32_CoreLayer::MaxLocationFraction * P.Width(), 1);
       }},
      // Clamped to ten page sizes beyond the edges (D); the layer, 21 × 21 pages, renders through a bitmap
      // of at most four page areas.
      {"NV-09 all 1e30",
       {{"L/Location/Left", "-1e30"}, {"L/Location/Top", "-1e30"}, {"L/Location/Right", Big}, {"L/Location/Bottom", Big}},
       Loads,
       [=](TGR32_CorePage& P) {
         const TGR32_PictureLayer* L = Photo(P);
         ASSERT_NE(L, nullptr);
         EXPECT_NEAR(L->Location().Right, TGR32_CoreLayer::MaxLocationFraction * P.Width(), 1);
         EXPECT_NEAR(L->Location().Bottom, TGR32_CoreLayer::MaxLocationFraction * P.Height(), 1);
         EXPECT_EQ(L->Location().Left, -L->Location().Right);
       }},
      {"NV-09 zero size", {{"L/Location/Left", "0,5"}, {"L/Location/Right", "0,5"}}, Loads, {}, {"TGR32_PictureLayer"}},
      {"NV-09 mirrored", {{"L/Location/Left", "0,9"}, {"L/Location/Right", "0,1"}},
       Loads,
       [=](TGR32_CorePage& P) {
         const TGR32_PictureLayer* L = Photo(P);
         ASSERT_NE(L, nullptr);
         EXPECT_GT(L->Location().Left, L->Location().Right) << "mirroring is legitimate";
       }},
      // NV-10: angles.
      {"NV-10 angle 1e30", {{"L/Angle", Big}}},
      {"NV-10 angle NaN", {{"L/Angle", Nan}}, Refused},
      {"NV-10 shadow angle 1e30", {{"L/Shadow/Angle", Big}}},
      {"NV-10 text angle 1e30", {{"T/Text/CoreAngle", Big}}},
      // NV-11: crop rectangles.
      {"NV-11 crop outside 0..1", {{"L/AutoCrop", "0"}, {"L/CropRect/Left", "-5"}, {"L/CropRect/Top", "-1"}, {"L/CropRect/Right", "7"}, {"L/CropRect/Bottom", "3"}}},
      {"NV-11 crop inverted", {{"L/AutoCrop", "0"}, {"L/CropRect/Left", "0,9"}, {"L/CropRect/Top", "0,9"}, {"L/CropRect/Right", "0,1"}, {"L/CropRect/Bottom", "0,1"}}},
      {"NV-11 crop zero area", {{"L/AutoCrop", "0"}, {"L/CropRect/Left", "0,5"}, {"L/CropRect/Top", "0,5"}, {"L/CropRect/Right", "0,5"}, {"L/CropRect/Bottom", "0,5"}}},
      {"NV-11 crop 1e30", {{"L/AutoCrop", "0"}, {"L/CropRect/Left", "-1e30"}, {"L/CropRect/Right", Big}}},
      // NV-12: sizes of contours, alpha, shadows, texture tiles.
      {"NV-12 contour -100", {{"L/ContureSize/Left", "-100"}, {"L/ContureSize/Top", "-100"}}},
      {"NV-12 contour 1e6", {{"L/ContureSize/Left", "1000000"}, {"L/ContureSize/Right", "1000000"}, {"L/ContureSize/Top", "1000000"}}},
      {"NV-12 page contour 1e6", {{"P/ContureEnable", "1"}, {"P/ContureSize/Left", "1000000"}, {"P/ContureSize/Bottom", "-100"}}},
      {"NV-12 master alpha 300", {{"L/MasterAlpha", "300"}}, Loads,
       [=](TGR32_CorePage& P) {
         TGR32_PictureLayer* L = Photo(P);
         ASSERT_NE(L, nullptr);
         EXPECT_EQ(L->Bitmap().MasterAlpha(), 255u);
       }},
      {"NV-12 master alpha -5", {{"L/MasterAlpha", "-5"}}, Loads,
       [=](TGR32_CorePage& P) {
         TGR32_PictureLayer* L = Photo(P);
         ASSERT_NE(L, nullptr);
         EXPECT_EQ(L->Bitmap().MasterAlpha(), 0u);
       }},
      {"NV-12 shadow 1e6", {{"L/Shadow/Length", "1e6"}, {"L/Shadow/Smooth", "1e6"}}},
      {"NV-12 shadow negative", {{"L/Shadow/Length", "-1e6"}, {"L/Shadow/Smooth", "-50"}}},
      {"NV-12 texture scale 0", {{"P/FillType", "2"}, {"P/FillTexture/Name", "photo.png"}, {"P/FillTextureScale", "0"}}},
      {"NV-12 texture scale -1", {{"P/FillType", "2"}, {"P/FillTexture/Name", "photo.png"}, {"P/FillTextureScale", "-1"}}},
      {"NV-12 text texture scale 0", {{"T/Text/FillMode", "2"}, {"T/Text/FillTexture/Name", "photo.png"}, {"T/Text/FillTextureScale", "0"}}},
      {"NV-12 frame size 1e6", {{"L/Frame/Enable", "1"}, {"L/Frame/Size", "1000000"}}},
      // NV-13: filter parameters.
      {"NV-13 blur radius 1e9", {{"L/Filters/TGR32_GausianBlurFilter/Radius", "1e9"}}},
      {"NV-13 blur kernel 1e9", {{"L/Filters/TGR32_GausianBlurFilter/KernelSize", "1000000000"}}},
      {"NV-13 blur negative", {{"L/Filters/TGR32_GausianBlurFilter/Radius", "-1e9"}, {"L/Filters/TGR32_GausianBlurFilter/KernelSize", "-7"}}},
      {"NV-13 unknown filter class", {{"L/Filters/TGR32_NoSuchFilter/Radius", "1"}}},
      // NV-14: text.
      {"NV-14 font size 0", {{"T/Text/FontHeight", "0"}}},
      {"NV-14 font size 1e6", {{"T/Text/FontHeight", "1e6"}}},
      {"NV-14 font size negative", {{"T/Text/FontHeight", "-40"}}},
      {"NV-14 font scale 1e6", {{"T/Text/FontScale/X", "1e6"}, {"T/Stretch", "0"}}},
      {"NV-14 font skew 1e6", {{"T/Text/FontSkew/Y", "1e6"}}},
      {"NV-14 font skew 1e6 unstretched", {{"T/Text/FontSkew/X", "1e6"}, {"T/Stretch", "0"}}},
      {"NV-14 unknown font", {{"T/Text/FontName", "No Such Font Family"}}},
      // The text is kept whole; its layout is bounded (TGR32_Text::MaxLayoutChars, MaxLayoutLines).
      {"NV-14 10 MB text in 2.5 million lines", {{"T/Text/Text", QStringLiteral("abc\n").repeated(2'500'000)}}, Loads,
       [](TGR32_CorePage& P) {
         auto* T = dynamic_cast<TGR32_TextLayer*>(P.Layers().Items(1));
         ASSERT_NE(T, nullptr);
         EXPECT_EQ(T->Text().Text().size(), 10'000'000);
       },
       {}},
      {"NV-14 10 MB text in one line", {{"T/Text/Text", QString(10'000'000, u'w')}}, },
      {"NV-14 1000-character font name", {{"T/Text/FontName", QString(1000, u'W')}}},
      {"NV-14 contour 1e6", {{"T/Text/ContureLength", "1e6"}}},
      {"NV-14 line offset 1e30", {{"T/Text/CoreLineOffset", Big}, {"T/Text/Text", "a\nb\nc"}}},
      // NV-15: shapes and curves.
      {"NV-15 curve point NaN", {{"C/Curve/PointX", Nan}}, Refused},
      // Beyond the raster's coordinate range: that layer is left out of the render (D), the page paints.
      {"NV-15 curve point 1e30", {{"C/Curve/PointX", Big}, {"C/Curve/PointY", "-1e30"}}, Loads, {}, {"TGR32_CurveLayer"}},
      {"NV-15 shape contour 1e6", {{"S/Shape/ContureLength", "1e6"}}},
      {"NV-15 unknown shape builder", {{"S/Shape/Builder", "TGR32_NoSuchBuilder"}}},
      {"NV-15 shape builder of the wrong kind", {{"S/Shape/Builder", "TGR32_PictureLayer"}}},
  };
  for (const TValueCase& C : Cases) {
    SCOPED_TRACE(C.Id);
    try {
      RunCase(C);
    } catch (const std::exception& E) {
      ADD_FAILURE() << C.Id << ": " << E.what();
    }
    Project->Clear(true);
  }
}

void ValueRows::RunCase(const TValueCase& C) {
  {
    TSonTag Root = RichTree();
    for (const auto& [Path, Value] : C.Values) At(Root, QString::fromLatin1(Path)).SetValue(Value);
    const bool Loaded = Open(Root);
    if (C.Expect == TOutcome::Refused) {
      EXPECT_FALSE(Loaded);
      EXPECT_FALSE(Project->LastError().isEmpty());
      EXPECT_TRUE(Project->Path().isEmpty());
      EXPECT_EQ(Project->History().ChangeLevel(), 0);
      EXPECT_TRUE(Project->History().Enable());
    } else {
      EXPECT_TRUE(Loaded) << Project->LastError().toStdString();
    }
    if (Project->Pages().Count() > 0) {
      TGR32_CorePage& Page = *Project->Pages().Items(0);
      if (!C.Render) {
        if (Loaded && C.Check) C.Check(Page);
        return;
      }
      if (Loaded && C.Check) C.Check(Page);
      const QStringList Undrawn = RenderBounded(Page);
      if (Loaded) {
        EXPECT_EQ(Undrawn.join(u' ').toStdString(), C.Undrawn.join(u' ').toStdString());
      }
    }
  }
}

// NV-15: a curve's points are capped at TGR32_Curve::MaxPoints (the first ones are kept, D), so
// stroking stays bounded; a tree over the node cap (2,000,000) is refused as a whole; repeated
// points (zero-length segments) are harmless.
TEST_F(ValueRows, NV15_CurvePointCounts) {
  struct TCase {
    const char* Id;
    int Points;
    bool Same;
    size_t Kept;
  };
  for (const TCase& C : {TCase{"NV-15 zero-length segments", 1000, true, 1000},
                         TCase{"NV-15 at the cap", int(TGR32_Curve::MaxPoints), false, TGR32_Curve::MaxPoints},
                         TCase{"NV-15 100000 points", 100000, false, TGR32_Curve::MaxPoints}}) {
    SCOPED_TRACE(C.Id);
    TSonTag Root = RichTree();
    TSonTag& Curve = At(Root, QStringLiteral("C/Curve"));
    while (Curve.FindTag(u"PointX")) Curve.DeleteTag(Curve.FindTag(u"PointX"));
    while (Curve.FindTag(u"PointY")) Curve.DeleteTag(Curve.FindTag(u"PointY"));
    for (int I = 0; I < C.Points; ++I) {
      Curve.AddFloat(QStringLiteral("PointX"), C.Same ? 5.f : float(I % 97));
      Curve.AddFloat(QStringLiteral("PointY"), C.Same ? 5.f : float(I % 89));
    }
    ASSERT_TRUE(Open(Root)) << Project->LastError().toStdString();
    TGR32_CorePage& Page = *Project->Pages().Items(0);
    auto* Layer = dynamic_cast<TGR32_CurveLayer*>(Page.Layers().Items(3));
    ASSERT_NE(Layer, nullptr);
    ASSERT_EQ(Layer->Curve().Line().Points().size(), C.Kept);
    EXPECT_EQ(Layer->Curve().Line().Points().back(),
              (TFloatPoint{C.Same ? 5.f : float((C.Kept - 1) % 97), C.Same ? 5.f : float((C.Kept - 1) % 89)}));
    RenderBounded(Page);
    Project->Clear(true);
  }

  // Over the node cap: the writer refuses such a tree, so the text is made here.
  QByteArray Text = "<t n=\"TGR32_QvoProjectView\"><t n=\"Pages\"><t n=\"TGR32_CorePage\"><t n=\"Layers\">"
                    "<t n=\"TGR32_CurveLayer\"><t n=\"Curve\">";
  const QByteArray Point = "<t n=\"PointX\" v=\"1\"/><t n=\"PointY\" v=\"2\"/>";
  Text.reserve(Text.size() + Point.size() * 1'000'001 + 100);
  for (int I = 0; I < 1'000'001; ++I) Text.append(Point);
  Text.append("</t></t></t></t></t></t>\n");
  TRawZip Zip;
  Zip.Entries.push_back({"Project.son", Text, 8});
  ExpectRefused(Put(QStringLiteral("nodes.cpf"), BuildZip(Zip)), "NV-15 over the node cap");
}

}  // namespace
}  // namespace mozaro::test
