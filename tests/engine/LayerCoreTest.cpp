#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "components/TGR32_Bitmap.h"
#include "engine/LayerClasses.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_ImageLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "engine/TGR32_ToolLayer.h"
#include "LayerFixture.h"

namespace mozaro {
namespace {

using test::LayerFixture;
using LayerCore = LayerFixture;

TEST(LayerAngle, NormalisationTable) {
  struct Case {
    float In, Out;
  };
  const Case Cases[] = {{-90, 270}, {360, 360}, {400, 40},  {725, 5},    {-30, 330},
                        {0, 0},     {-360, 0},  {720, 360}, {-400, 320}, {359.5f, 359.5f}};
  for (const Case& C : Cases) EXPECT_FLOAT_EQ(TGR32_CoreLayer::NormalizeAngle(C.In), C.Out) << C.In;
}

TEST_F(LayerCore, CaptionsAreNumberedOverTheProgramRun) {
  auto& A = AddLayer<TGR32_CoreLayer>();
  auto& B = AddLayer<TGR32_CoreLayer>();
  ASSERT_TRUE(A.Caption().startsWith(TGR32_CoreLayer::CaptionPrefix()));
  const int NA = A.Caption().mid(TGR32_CoreLayer::CaptionPrefix().size()).toInt();
  const int NB = B.Caption().mid(TGR32_CoreLayer::CaptionPrefix().size()).toInt();
  EXPECT_GE(NA, 1);
  EXPECT_EQ(NB, NA + 1);
}

// Each setter records exactly one undo step; undo restores the old value, redo the new one.
TEST_F(LayerCore, EverySetterRecordsOneStepThatUndoAndRedoRestore) {
  auto& Other = AddLayer<TGR32_CoreLayer>();
  auto& L = AddLayer<TGR32_CoreLayer>();
  L.SetLocation(TFloatRect{10, 10, 110, 110});
  (void)Other;
  struct Case {
    const char* Name;
    std::function<void()> Set;
    std::function<QString()> Read;
  };
  const std::vector<Case> Cases = {
      {"Caption", [&] { L.SetCaption("Фото"); }, [&] { return L.Caption(); }},
      {"Angle", [&] { L.SetAngle(-90); }, [&] { return QString::number(L.Angle()); }},
      {"MasterAlpha", [&] { L.SetMasterAlpha(100); }, [&] { return QString::number(L.MasterAlpha()); }},
      {"Location",
       [&] {
         L.SetLocation(TFloatRect{20, 30, 220, 130});
       },
       [&] {
         const TFloatRect R = L.Location();
         return QString("%1 %2 %3 %4").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom);
       }},
      {"Index", [&] { L.SetIndex(0); }, [&] { return QString::number(L.Index()); }},
      {"Visible", [&] { L.SetVisible(false); }, [&] { return QString::number(L.Visible()); }},
      {"Lock", [&] { L.SetLock(true); }, [&] { return QString::number(L.Lock()); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const int Count = History().Count();
    const QString Before = C.Read();
    C.Set();
    const QString After = C.Read();
    ASSERT_NE(Before, After);
    EXPECT_EQ(History().Count(), Count + 1);
    History().Undo();
    EXPECT_EQ(C.Read(), Before);
    History().Redo();
    EXPECT_EQ(C.Read(), After);
  }
  EXPECT_FLOAT_EQ(L.Angle(), 270);
}

TEST_F(LayerCore, LockedLayerRefusesChangesAndRecordsNothing) {
  auto& L = AddLayer<TGR32_CoreLayer>();
  L.SetLocation(TFloatRect{10, 10, 110, 110});
  L.SetLock(true);
  const int Count = History().Count();
  const TFloatRect Location = L.Location();
  const QString Caption = L.Caption();
  L.SetLocation(TFloatRect{0, 0, 300, 300});
  L.SetCaption("x");
  L.SetAngle(45);
  L.SetMasterAlpha(10);
  L.SetHandles({TGR32_CoreLayerHandle::clhTLCorner});
  L.SetAlphaHit(false);
  L.SetAlphaHitSize(3);
  EXPECT_EQ(L.Location(), Location);
  EXPECT_EQ(L.Caption(), Caption);
  EXPECT_EQ(L.Angle(), 0);
  EXPECT_EQ(L.MasterAlpha(), 255u);
  EXPECT_TRUE(L.Handles().Empty());
  EXPECT_TRUE(L.AlphaHit());
  EXPECT_EQ(L.AlphaHitSize(), 10);
  EXPECT_EQ(History().Count(), Count);
  // Order and options do not look at the lock.
  auto& Above = AddLayer<TGR32_CoreLayer>();
  (void)Above;
  L.SetIndex(5);
  EXPECT_EQ(L.Index(), 1);
}

TEST_F(LayerCore, LocationKeepsMirroringAndMapsHandlesToTheCorners) {
  auto& L = AddLayer<TGR32_CoreLayer>();
  L.SetLocation(TFloatRect{300, 200, 100, 50});
  EXPECT_EQ(L.Location(), (TFloatRect{300, 200, 100, 50}));
  EXPECT_EQ(L.TLCornerHandle().Point(), (TFloatPoint{300, 200}));
  EXPECT_EQ(L.BRCornerHandle().Point(), (TFloatPoint{100, 50}));
  EXPECT_EQ(L.BoundSize(), (TFloatRect{100, 50, 300, 200}));
}

TEST(LayerLocation, MinimumSizeReplacementTable) {
  const TFloatRect Current{100, 100, 200, 300};  // centre (150, 200)
  struct Case {
    TFloatRect Request;
    TFloatPoint Min;
    TFloatRect Out;
  };
  const Case Cases[] = {
      // 4 × 2 is not wider than tall against a square box: scaled by 10 / 2 to 20 × 10.
      {{0, 0, 4, 2}, {10, 10}, {140, 195, 160, 205}},
      // Mirrored requests stay mirrored.
      {{4, 2, 0, 0}, {10, 10}, {160, 205, 140, 195}},
      // Scaled by the box's long-side ratio 10 / 8: 2.5 × 10, rounded (halves to even) to 2 × 10.
      {{0, 0, 2, 8}, {10, 10}, {149, 195, 151, 205}},
      // Large enough: unchanged.
      {{0, 0, 30, 10}, {10, 10}, {0, 0, 30, 10}},
      // A minimum of 0 checks nothing on that axis.
      {{0, 0, 30, 0.2f}, {10, 0}, {0, 0, 30, 0.2f}},
  };
  for (const Case& C : Cases) {
    const TFloatRect R = TGR32_CoreLayer::MinSizeLocation(C.Request, Current, C.Min);
    EXPECT_EQ(R, C.Out) << C.Request.Left << "," << C.Request.Top << "," << C.Request.Right << "," << C.Request.Bottom;
  }
}

TEST(LayerLocation, BoundedLocationTable) {
  constexpr float M = TGR32_CoreLayer::MaxCoordinate;
  constexpr float Inf = std::numeric_limits<float>::infinity();
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const TFloatRect Current{100, 100, 200, 300};
  const struct {
    TFloatRect Request;
    TFloatRect Out;
  } Cases[] = {
      // Within the bound (a stored file's farthest placement on the largest page): unchanged.
      {{-M, -10, M, 10}, {-M, -10, M, 10}},
      // Beyond it, mirrored or not: stopped at the bound.
      {{-1e30f, 5, 2.4e9f, Inf}, {-M, 5, M, M}},
      {{3e9f, -Inf, -3e9f, 0}, {M, -M, -M, 0}},
      // Not a number: the current coordinate.
      {{NaN, 1, 2, NaN}, {100, 1, 2, 300}},
  };
  for (const auto& C : Cases) {
    const TFloatRect R = TGR32_CoreLayer::BoundedLocation(C.Request, Current);
    EXPECT_EQ(R, C.Out) << C.Request.Left << "," << C.Request.Top << "," << C.Request.Right << "," << C.Request.Bottom;
  }
  // The largest size the bound allows still converts to whole pixels.
  EXPECT_LT(2.0 * M, double(std::numeric_limits<int32_t>::max()));
}

TEST_F(LayerCore, TooSmallLocationIsEnlargedToTheMinimumAroundTheCurrentCentre) {
  // The project's transform frame has a minimum of 1 × 1: a request that rounds to 0 × 0
  // becomes 1 × 1, centred where the layer was, and keeps the requested mirroring.
  auto& L = AddLayer<TGR32_CoreLayer>();
  L.SetLocation(TFloatRect{100, 100, 200, 300});
  L.SetLocation(TFloatRect{10.3f, 10, 10, 10.2f});
  EXPECT_EQ(L.Location(), (TFloatRect{150.5f, 199.5f, 149.5f, 200.5f}));
}

TEST_F(LayerCore, SizeChangeAboveOnePixelReRendersAndSmallerOnesDoNot) {
  auto& L = AddLayer<TGR32_ImageLayer>();
  L.SetLocation(TFloatRect{0, 0, 100, 100});
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  ASSERT_EQ(L.RebuildCount(), 0);
  struct Case {
    TFloatRect To;
    bool Renders;
  };
  const Case Cases[] = {{{0, 0, 100.6f, 100}, false}, {{50, 50, 150, 150}, false}, {{50, 50, 151.4f, 150}, false},
                        {{0, 0, 102, 100}, true},     {{0, 0, 100, 98}, true},     {{0, 0, 99, 101}, false}};
  for (const Case& C : Cases) {
    L.SetLocation(TFloatRect{0, 0, 100, 100});
    L.Paint(Buffer);
    L.SetLocation(C.To);
    EXPECT_EQ(L.RebuildCount() > 0, C.Renders) << C.To.Right - C.To.Left << " x " << C.To.Bottom - C.To.Top;
  }
}

TEST_F(LayerCore, CreateDeleteUndoRedo) {
  auto& Below = AddLayer<TGR32_CoreLayer>();
  (void)Below;
  auto& L = AddLayer<TGR32_CoreLayer>();
  auto& Above = AddLayer<TGR32_CoreLayer>();
  (void)Above;
  Page->SetActiveLayer(&L);
  L.Delete();
  EXPECT_TRUE(L.Deleted());
  EXPECT_FALSE(L.Visible());
  EXPECT_EQ(Page->ActiveLayer(), nullptr);
  EXPECT_EQ(Page->Layers().Count(), 3);
  History().Undo();
  EXPECT_FALSE(L.Deleted());
  EXPECT_TRUE(L.Visible());
  EXPECT_EQ(L.Index(), 1);
  History().Redo();
  EXPECT_TRUE(L.Deleted());
  EXPECT_FALSE(L.Visible());
  // Undoing the creation hides the layer as well.
  History().Undo();
  History().Undo();
  EXPECT_TRUE(Above.Deleted());
  History().Redo();
  EXPECT_FALSE(Above.Deleted());
}

// The history frees deleted layers when their entry falls off the old end, and created layers
// when their entry is discarded from the redo end; the list then no longer holds them.
TEST_F(LayerCore, HistoryFreesDeletedAndDiscardedLayers) {
  History().SetDepth(2);
  auto& A = AddLayer<TGR32_CoreLayer>();
  A.Delete();
  EXPECT_EQ(Page->Layers().Count(), 1);
  auto& B = AddLayer<TGR32_CoreLayer>();  // the creation of A falls off
  B.SetCaption("b");                      // the deletion of A falls off: A is freed
  EXPECT_EQ(Page->Layers().Count(), 1);
  EXPECT_EQ(Page->Layers().Items(0), &B);

  auto& C = AddLayer<TGR32_CoreLayer>();
  (void)C;
  History().Undo();  // C is hidden, its creation can be redone
  EXPECT_EQ(Page->Layers().Count(), 2);
  B.SetCaption("b2");  // the redo end is discarded: C is freed
  EXPECT_EQ(Page->Layers().Count(), 1);
  History().Undo();
  History().Redo();
  EXPECT_EQ(B.Caption(), "b2");
}

TEST_F(LayerCore, UpAndDownSkipDeletedLayers) {
  auto& A = AddLayer<TGR32_CoreLayer>();
  auto& B = AddLayer<TGR32_CoreLayer>();
  auto& Gone = AddLayer<TGR32_CoreLayer>();
  Gone.Delete();
  EXPECT_FALSE(B.UpEnable());
  EXPECT_TRUE(B.DownEnable());
  A.Up();
  EXPECT_EQ(A.Index(), 1);
  EXPECT_EQ(B.Index(), 0);
  EXPECT_FALSE(A.UpEnable());
  auto& Top = AddLayer<TGR32_CoreLayer>();
  EXPECT_TRUE(A.UpEnable());
  A.Up();  // over the deleted layer, above Top
  EXPECT_EQ(A.Index(), 3);
  EXPECT_EQ(Top.Index(), 2);
  EXPECT_FALSE(B.DownEnable());
}

// A layer whose only visible pixel lies 10 pixels right of the click is hit with AlphaHitSize
// 10 and missed with 9.
TEST_F(LayerCore, AlphaHitSquare) {
  auto& L = AddLayer<TGR32_CoreLayer>();
  L.SetLocation(TFloatRect{100, 100, 140, 140});
  L.UpdateHandles();
  L.Bitmap().SetSize(40, 40);
  L.Bitmap().Clear(0);
  L.Bitmap().SetPixel(30, 20, 0x01000000);
  EXPECT_TRUE(L.HitTestBitmap(120, 120));
  L.SetAlphaHitSize(9);
  EXPECT_FALSE(L.HitTestBitmap(120, 120));
  EXPECT_TRUE(L.HitTestBitmap(TFloatRect{125.9f, 118, 130.5f, 119}) == false);
  EXPECT_TRUE(L.HitTestBitmap(TFloatRect{125.9f, 118, 130.5f, 120.2f}));
}

TEST_F(LayerCore, HitTestFollowsTheTurnedOutlineAndTheAlpha) {
  auto& L = AddLayer<TGR32_ImageLayer>();
  L.SetLocation(TFloatRect{100, 100, 300, 140});
  L.SetAngle(90);
  TBitmap32 Buffer(800, 600);
  L.Paint(Buffer);
  // Turned about its centre (200, 120): now 40 wide and 200 tall.
  EXPECT_TRUE(L.HitTest(200, 30));
  EXPECT_FALSE(L.HitTest(120, 120));
  EXPECT_FALSE(L.HitTest(200, 20));          // on the edge: outside
  EXPECT_TRUE(L.HitTestLocation(202, 110));  // on the diagonal shared by the two triangles
  EXPECT_TRUE(L.HitTestLocation(TFloatRect{150, 150, 199.7f, 210}));
  // Transparent pixels inside the outline: a miss with AlphaHit, a hit without.
  L.Bitmap().Clear(0);
  EXPECT_FALSE(L.HitTest(200, 120));
  L.SetAlphaHit(false);
  EXPECT_TRUE(L.HitTest(200, 120));
  L.SetVisible(false);
  EXPECT_FALSE(L.HitTest(200, 120));
}

TEST_F(LayerCore, DefaultPlacementsAndCentring) {
  auto& L = AddLayer<TGR32_CoreLayer>();
  L.LocationFull();
  EXPECT_EQ(L.Location(), (TFloatRect{0, 0, 800, 600}));
  int32_t X = 400, Y = 300;
  L.LocationDefault(X, Y);
  EXPECT_EQ(L.Location(), (TFloatRect{200, 150, 600, 450}));
  EXPECT_EQ(X, 440);
  EXPECT_EQ(Y, 330);
  L.SetLocation(TFloatRect{0, 0, 100, 50});
  L.Centered(TGR32_CoreLayerCenteredMode::clcmVertical);
  EXPECT_EQ(L.Location(), (TFloatRect{0, 275, 100, 325}));
  L.Centered(TGR32_CoreLayerCenteredMode::clcmHorizontal);
  EXPECT_EQ(L.Location(), (TFloatRect{350, 275, 450, 325}));
  L.SetLocation(TFloatRect{100, 50, 0, 0});
  L.Centered(TGR32_CoreLayerCenteredMode::clcmAbsolute);
  EXPECT_EQ(L.Location(), (TFloatRect{450, 325, 350, 275}));
}

TEST_F(LayerCore, AssignCopiesEverythingAndTakesTheLockLast) {
  auto& Source = AddLayer<TGR32_CoreLayer>();
  Source.SetLocation(TFloatRect{10, 20, 110, 220});
  Source.SetAngle(30);
  Source.SetCaption("Источник");
  Source.SetMasterAlpha(77);
  Source.Shadow().SetEnable(true);
  Source.SetLock(true);
  auto& Copy = AddLayer<TGR32_CoreLayer>();
  const int Count = History().Count();
  Copy.Assign(Source);
  EXPECT_EQ(History().Count(), Count + 1);
  EXPECT_EQ(Copy.Location(), Source.Location());
  EXPECT_EQ(Copy.Angle(), 30);
  EXPECT_EQ(Copy.Caption(), "Источник");
  EXPECT_EQ(Copy.MasterAlpha(), 77u);
  EXPECT_TRUE(Copy.Shadow().Enable());
  EXPECT_TRUE(Copy.Lock());
  // Undo and redo of the one step: redo must not be refused by the lock it restores.
  History().Undo();
  EXPECT_FALSE(Copy.Lock());
  EXPECT_EQ(Copy.Angle(), 0);
  History().Redo();
  EXPECT_EQ(Copy.Angle(), 30);
  EXPECT_EQ(Copy.Location(), Source.Location());
  EXPECT_TRUE(Copy.Lock());
}

TEST_F(LayerCore, OnResizeKeepsTheMinimumUnlessMirroringIsAllowed) {
  auto& L = AddLayer<TGR32_CoreLayer>();
  TFloatRect R{10, 10, 10.5f, 10.25f};
  L.OnResize(R, TFloatRect{}, TGR32_CoreLayerDragState::cldsSizeBR);
  EXPECT_FLOAT_EQ(R.Width(), 2);  // 0.5 × 0.25 scaled by 1 / 0.25
  EXPECT_FLOAT_EQ(R.Height(), 1);
  TFloatRect Big{0, 0, 50, 40};
  L.OnResize(Big, TFloatRect{}, TGR32_CoreLayerDragState::cldsSizeBR);
  EXPECT_EQ(Big, (TFloatRect{0, 0, 50, 40}));
}

TEST_F(LayerCore, HandlesDrawTheStippledOutline) {
  auto& L = AddLayer<TGR32_CoreLayer>();
  L.SetLocation(TFloatRect{10, 10, 50, 30});
  L.Stipple().SetPatternArray({0xFFFF0000});
  L.SetHandles({TGR32_CoreLayerHandle::clhTLCorner, TGR32_CoreLayerHandle::clhTRCorner});
  TBitmap32 Buffer(100, 100);
  Buffer.SetClipRect(TRect{0, 0, 5, 5});
  L.Paint(Buffer);
  EXPECT_EQ(Buffer.Pixel(30, 10), 0xFFFF0000u);  // top edge only: TL and TR are both shown
  EXPECT_EQ(Buffer.Pixel(10, 20), 0u);           // the left edge needs BL too
  EXPECT_EQ(Buffer.ClipRect(), (TRect{0, 0, 5, 5}));
}

}  // namespace
}  // namespace mozaro
