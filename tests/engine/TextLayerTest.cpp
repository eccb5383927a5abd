// Text layers: default placement, rendering at the target's resolution, fitting, setters, copies
// and tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <QCoreApplication>
#include <QGuiApplication>

#include "components/GlyphOutline.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Text.h"
#include "engine/TGR32_RebuildEvent.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_TextLayer.h"
#include "LayerFixture.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"
#include "GuiEnvironment.h"

namespace mozaro {
namespace {

// Qt's font engine needs a QGuiApplication; other files of this program may make it first.
[[maybe_unused]] ::testing::Environment* const TextLayerGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::TGuiEnvironment);

constexpr uint32_t White = 0xFFFFFFFF, Red = 0xFFFF0000;

class TextLayer : public test::LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    ASSERT_TRUE(GlyphOutline::Available());
  }

  /// A text layer with solid red glyphs and no contour.
  TGR32_TextLayer& AddText(const QString& Text) {
    auto& L = AddLayer<TGR32_TextLayer>();
    L.Text().SetFillMode(TGR32_TextFillMode::tfmSolid);
    L.Text().SetFillSolid(Red);
    L.Text().SetContureEnable(false);
    L.Text().SetText(Text);
    return L;
  }

  /// Paints until the layer needs no further rebuild; returns the number of paints.
  int PaintUntilSettled(TGR32_TextLayer& L, int Limit = 10) {
    TBitmap32 Buffer(800, 600);
    int N = 0;
    do {
      L.Paint(Buffer);
      ++N;
    } while (L.RebuildCount() > 0 && N < Limit);
    return N;
  }

  bool IsKey(QStringView Key) { return Project.RefreshEvent().IsKey(Key); }
};

/// Bounds of the pixels of Buffer that Ink accepts (an empty rectangle when none).
template <typename F>
TRect InkBounds(const TBitmap32& Buffer, F&& Ink) {
  TRect R{Buffer.Width(), Buffer.Height(), -1, -1};
  for (int Y = 0; Y < Buffer.Height(); ++Y)
    for (int X = 0; X < Buffer.Width(); ++X)
      if (Ink(Buffer.Pixel(X, Y))) {
        R.Left = std::min(R.Left, X);
        R.Top = std::min(R.Top, Y);
        R.Right = std::max(R.Right, X + 1);
        R.Bottom = std::max(R.Bottom, Y + 1);
      }
  return R;
}
bool NotWhite(uint32_t C) { return C != White; }
bool HasAlpha(uint32_t C) { return (C >> 24) != 0; }

TEST_F(TextLayer, NewTextOnAn800By600PageHasFontHeight300AndSpans640) {
  auto& L = AddText("Mozaro");
  ASSERT_TRUE(L.Stretch());
  ASSERT_TRUE(L.Tag().isEmpty());
  int32_t X = 400, Y = 300;
  L.LocationDefault(X, Y);
  EXPECT_FLOAT_EQ(L.Text().FontHeight(), 300);
  const TFloatRect R = L.Location();
  EXPECT_NEAR(R.Width(), 640, 1e-3);
  EXPECT_NEAR((R.Left + R.Right) / 2, 400, 1e-3);
  EXPECT_NEAR((R.Top + R.Bottom) / 2, 300, 1e-3);
  // Scaled about its centre, the location keeps the proportions of the text's extent.
  float W = 0, H = 0;
  L.Text().CallSize(W, H, true);
  EXPECT_NEAR(R.Height() / R.Width(), H / W, 1e-4);
  // The caller's next insertion point cascades by a twentieth of the page.
  EXPECT_EQ(X, 440);
  EXPECT_EQ(Y, 330);
}

TEST_F(TextLayer, UpdateLocationHugsTheTextOnlyWithStretch) {
  auto& L = AddText("Hello");
  L.Text().SetFontHeight(100);
  L.SetLocation(TFloatRect{500, 400, 100, 200});  // mirrored on both axes
  float W = 0, H = 0;
  L.Text().CallSize(W, H, true);
  L.UpdateLocation();
  TFloatRect R = L.Location();
  EXPECT_NEAR(R.Left - R.Right, W, 1e-3);
  EXPECT_NEAR(R.Top - R.Bottom, H, 1e-3);
  EXPECT_NEAR((R.Left + R.Right) / 2, 300, 1e-3);
  EXPECT_NEAR((R.Top + R.Bottom) / 2, 300, 1e-3);

  L.SetStretch(false);
  const TFloatRect Fixed{100, 100, 500, 300};
  L.SetLocation(Fixed);
  L.UpdateLocation();
  EXPECT_EQ(L.Location(), Fixed);
}

TEST_F(TextLayer, WithoutStretchTheTextIsDrawnIntoTheWholeLocation) {
  auto& L = AddText("Hi");
  L.SetStretch(false);
  L.Text().SetFontHeight(40);
  L.SetLocation(TFloatRect{100, 100, 500, 300});
  PaintUntilSettled(L);
  EXPECT_EQ(L.Image().Width(), 400);
  EXPECT_EQ(L.Image().Height(), 200);
  // The font is not fitted: the glyphs stay 40 pixels high, centred in the location.
  EXPECT_FLOAT_EQ(L.Text().FontHeight(), 40);
  const TRect Ink = InkBounds(L.Bitmap(), HasAlpha);
  EXPECT_GT(Ink.Left, 150);
  EXPECT_LT(Ink.Right, 250);
  EXPECT_NEAR((Ink.Top + Ink.Bottom) / 2.0, 100, 10);
}

TEST_F(TextLayer, StretchedTextFillsItsLocationAtTheTargetResolution) {
  auto& L = AddText("HH");
  L.SetLocation(TFloatRect{200, 150, 600, 450});
  PaintUntilSettled(L);
  // On the screen (1:1) the working image is the text's extent, fitted to the 400 × 300 location.
  EXPECT_NEAR(L.Image().Width(), 400, 2);
  EXPECT_NEAR(L.Image().Height(), 300, 2);

  // Printed at twice the size, the text is drawn anew at 800 × 600 target pixels.
  TBitmap32 Dest(1600, 1200);
  Page->PaintTo(Dest, Dest.BoundsRect());
  const TRect Ink = InkBounds(Dest, NotWhite);
  EXPECT_GE(Ink.Left, 398);
  EXPECT_GE(Ink.Top, 298);
  EXPECT_LE(Ink.Right, 1202);
  EXPECT_LE(Ink.Bottom, 902);
  EXPECT_GT(Ink.Width(), 700);
  // Capital letters: the cap height is 0.716 of the 1.117 em line box, so about 384 of 600.
  EXPECT_GT(Ink.Height(), 340);
  // The first H's left stem is drawn at this resolution, not enlarged from the screen's image:
  // its vertical edge goes from white to solid glyph colour within one pixel.
  EXPECT_EQ(Dest.Pixel(Ink.Left + 1, 600), Red);
  // Back on the screen the text is fitted to the screen again.
  PaintUntilSettled(L);
  EXPECT_NEAR(L.Image().Width(), 400, 2);
}

TEST_F(TextLayer, FittingSettlesWithinAFewPaintsAndRecordsNothing) {
  struct Case {
    QString Text;
    TFloatRect Location;
    bool Contour;
  };
  const Case Cases[] = {
      {"Hello", {100, 100, 700, 250}, false},
      {"Two\nlines", {50, 50, 250, 450}, true},
      {"Привет, мир", {0, 0, 800, 600}, true},
      {"mirrored", {700, 500, 100, 100}, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text.toStdString());
    auto& L = AddText(C.Text);
    L.Text().SetContureEnable(C.Contour);
    L.SetLocation(C.Location);
    const int Count = History().Count();
    Project.RefreshEvent().DoRebuild();
    const int Paints = PaintUntilSettled(L);
    EXPECT_LE(Paints, 3);
    EXPECT_EQ(L.RebuildCount(), 0);
    EXPECT_TRUE(IsKey(TGR32_TextLayer::KeyTextRebuild));
    EXPECT_EQ(History().Count(), Count);
    float W = 0, H = 0;
    L.Text().CallSize(W, H, true);
    EXPECT_NEAR(W, std::fabs(C.Location.Width()), 1.5);
    EXPECT_NEAR(H, std::fabs(C.Location.Height()), 1.5);
    // A settled text renders without asking again.
    L.Rebuild();
    TBitmap32 Buffer(800, 600);
    L.Paint(Buffer);
    EXPECT_EQ(L.RebuildCount(), 0);
  }
}

TEST_F(TextLayer, TagRaisesItsKeyWithoutRenderingAgain) {
  auto& L = AddText("Tagged");
  L.SetLocation(TFloatRect{0, 0, 300, 100});
  PaintUntilSettled(L);
  Project.RefreshEvent().DoRebuild();
  L.SetTag("caption");
  EXPECT_TRUE(IsKey(TGR32_TextLayer::KeyTag));
  EXPECT_EQ(L.RebuildCount(), 0);
  L.SetStretch(false);
  EXPECT_TRUE(IsKey(TGR32_TextLayer::KeyStretch));
  EXPECT_GT(L.RebuildCount(), 0);
}

TEST_F(TextLayer, SettersRecordOneStepEachAndUndoReRenders) {
  auto& L = AddText("Undo");
  L.SetLocation(TFloatRect{0, 0, 300, 100});
  struct Case {
    const char* Name;
    std::function<void()> Set;
    std::function<QString()> Read;
  };
  const Case Cases[] = {
      {"Stretch", [&] { L.SetStretch(false); }, [&] { return QString::number(L.Stretch()); }},
      {"Tag", [&] { L.SetTag("label"); }, [&] { return L.Tag(); }},
      {"Text", [&] { L.Text().SetText("Redo"); }, [&] { return L.Text().Text(); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    PaintUntilSettled(L);
    const int Count = History().Count();
    const QString Before = C.Read();
    C.Set();
    const QString After = C.Read();
    ASSERT_NE(Before, After);
    EXPECT_EQ(History().Count(), Count + 1);
    PaintUntilSettled(L);
    History().Undo();
    EXPECT_EQ(C.Read(), Before);
    if (QString(C.Name) != "Tag") {
      EXPECT_GT(L.RebuildCount(), 0);
    }
    History().Redo();
    EXPECT_EQ(C.Read(), After);
  }

  L.SetLock(true);
  const int Count = History().Count();
  L.SetStretch(true);
  L.SetTag("refused");
  EXPECT_FALSE(L.Stretch());
  EXPECT_EQ(L.Tag(), "label");
  EXPECT_EQ(History().Count(), Count);
}

TEST_F(TextLayer, AssignCopiesTheTextStretchAndTagAsOneStepAndTheLockLast) {
  auto& Source = AddText("Source");
  Source.SetLocation(TFloatRect{10, 10, 310, 110});
  Source.Text().SetCoreAngle(15);
  Source.SetStretch(false);
  Source.SetTag("copied");
  Source.SetLock(true);
  auto& Copy = AddLayer<TGR32_TextLayer>();
  const int Index = History().Index();
  Copy.Assign(Source);
  EXPECT_EQ(History().Index(), Index + 1);
  EXPECT_EQ(Copy.Text().Text(), "Source");
  EXPECT_FLOAT_EQ(Copy.Text().CoreAngle(), 15);
  EXPECT_EQ(Copy.Text().FillSolid(), Red);
  EXPECT_FALSE(Copy.Stretch());
  EXPECT_EQ(Copy.Tag(), "copied");
  EXPECT_EQ(Copy.Location(), Source.Location());
  EXPECT_TRUE(Copy.Lock());
  History().Undo();
  EXPECT_TRUE(Copy.Text().Text().isEmpty());
  EXPECT_TRUE(Copy.Stretch());
  EXPECT_TRUE(Copy.Tag().isEmpty());
  EXPECT_FALSE(Copy.Lock());

  // From a layer of another kind only the common values come over.
  auto& Shape = AddLayer<TGR32_ShapeLayer>();
  Shape.SetLocation(TFloatRect{10, 20, 110, 220});
  Copy.SetTag("kept");
  Copy.Assign(Shape);
  EXPECT_EQ(Copy.Location(), Shape.Location());
  EXPECT_EQ(Copy.Tag(), "kept");
}

TEST_F(TextLayer, UsesTheTexturesFile) {
  auto& L = AddText("Texture");
  const QString Texture = WriteSolid("texture.png", 8, 8, 0xFF00FF00);
  L.Text().FillTexture().SetName(Texture);
  QStringList List;
  L.GetUsesFile(List);
  EXPECT_TRUE(List.contains(Texture));
}

TEST_F(TextLayer, TagsRoundTripAfterTheImageLayersTags) {
  History().SetEnable(false);
  auto& L = AddText("Строка 1\nLine 2");
  L.SetLocation(TFloatRect{80, 60, 720, 300});
  L.SetFlipX(true);
  L.SetStretch(false);
  L.SetTag("my tag");
  L.Text().SetFontSkew(TFloatPoint{0.2f, 0.1f});
  TSonTag First("TGR32_TextLayer");
  L.SaveSonTags(First);
  // "Text", "Stretch" and "Tag" follow "FlipX" and "FlipY".
  QStringList Names;
  for (const TSonTag& T : First) Names << T.Name();
  const qsizetype Flip = Names.indexOf("FlipY");
  ASSERT_GE(Flip, 0);
  EXPECT_EQ(Names.mid(Flip + 1), (QStringList{"Text", "Stretch", "Tag"}));

  auto& Copy = AddLayer<TGR32_TextLayer>();
  Copy.LoadSonTags(First);
  EXPECT_EQ(Copy.Text().Text(), L.Text().Text());
  EXPECT_FALSE(Copy.Stretch());
  EXPECT_EQ(Copy.Tag(), "my tag");
  TSonTag Second(First.Name());
  Copy.SaveSonTags(Second);
  QByteArray A, B;
  EXPECT_TRUE(SaveSonBytes(First, A));
  EXPECT_TRUE(SaveSonBytes(Second, B));
  EXPECT_TRUE(First.SameTree(Second)) << A.toStdString() << "\n" << B.toStdString();
}

}  // namespace
}  // namespace mozaro
