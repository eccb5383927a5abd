// Layer lists: order, notifications, viewport mapping and mouse routing with capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/TBitmap32.h"
#include "raster/TLayerCollection.h"
#include "raster/TPositionedLayer.h"

namespace mozaro {
namespace {

/// Records every mouse event it receives as "name:kind".
class TProbeLayer : public TPositionedLayer {
 public:
  // DoSetLocation places the layer, and mouse events are switched on because hit testing skips
  // layers without them (see C->SetMouseEvents(false) below).
  TProbeLayer(TLayerCollection* C, std::string Name, TFloatRect R, std::vector<std::string>* Log)
      : TPositionedLayer(C), FName(std::move(Name)), FLog(Log) {
    DoSetLocation(R);
    SetMouseEvents(true);
  }
  // Each override logs first and then forwards to the base class, so the base handling still runs;
  // that is how OnMouseDown fires in LayerRemovedByItsOwnHandlerReleasesTheCapture.
  void MouseDown(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
    FLog->push_back(FName + ":down");
    TPositionedLayer::MouseDown(B, S, X, Y);
  }
  void MouseMove(TShiftState S, int32_t X, int32_t Y) override {
    FLog->push_back(FName + ":move");
    TPositionedLayer::MouseMove(S, X, Y);
  }
  void MouseUp(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override {
    FLog->push_back(FName + ":up");
    TPositionedLayer::MouseUp(B, S, X, Y);
  }
  // This does not call the base Paint, yet OnPaint still fires after it, as
  // PaintsVisibleLayersBottomToTop expects.
  void Paint(TBitmap32&) override { FLog->push_back(FName + ":paint"); }
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
  // Non-owning pointer into the fixture's Log. Log is declared before Layers, so it is destroyed
  // after the layers that write to it.
  std::vector<std::string>* FLog;
};

class LayerCollectionFixture : public ::testing::Test {
 protected:
  // Bottom to top: A (0,0)-(100,100), B (50,50)-(150,150), C (80,0)-(120,40).
  void SetUp() override {
    // Add creates each layer inside the collection and returns a reference, so the pointers stay
    // owned by Layers; the order of these calls is the stacking order.
    A = &Layers.Add<TProbeLayer>("A", TFloatRect{0, 0, 100, 100}, &Log);
    B = &Layers.Add<TProbeLayer>("B", TFloatRect{50, 50, 150, 150}, &Log);
    C = &Layers.Add<TProbeLayer>("C", TFloatRect{80, 0, 120, 40}, &Log);
  }
  // The cast holds because every layer in the fixture is a TProbeLayer; "-" stands for no hit.
  std::string Hit(int X, int Y) {
    TCustomLayer* L = Layers.FindLayerAtPos(X, Y);
    return L ? static_cast<TProbeLayer*>(L)->Name() : "-";
  }

  std::vector<std::string> Log;
  TLayerCollection Layers;
  TProbeLayer* A = nullptr;
  TProbeLayer* B = nullptr;
  TProbeLayer* C = nullptr;
};

TEST_F(LayerCollectionFixture, TopmostVisibleLayerWithMouseEventsThatHitsTakesThePoint) {
  struct Case {
    int X, Y;
    std::string Expected;
  };
  // Right and bottom edges are exclusive: (100,10) misses A and falls only in C, and (150,150)
  // misses B. Where layers overlap, as at (99,99), the upper one wins.
  const Case Cases[] = {{10, 10, "A"},   {60, 60, "B"},   {90, 20, "C"}, {99, 99, "B"}, {100, 10, "C"},
                        {149, 149, "B"}, {150, 150, "-"}, {-1, 5, "-"},  {125, 10, "-"}};
  for (const Case& Cs : Cases) EXPECT_EQ(Hit(Cs.X, Cs.Y), Cs.Expected) << Cs.X << "," << Cs.Y;

  B->SetVisible(false);
  EXPECT_EQ(Hit(60, 60), "A");
  C->SetMouseEvents(false);
  EXPECT_EQ(Hit(90, 20), "A");
  // The hit-test handler rejects A even though the point lies inside it. With B hidden, nothing
  // takes (60,60).
  A->OnHitTest = [](TCustomLayer&, int32_t, int32_t, bool& Passed) { Passed = false; };
  EXPECT_EQ(Hit(60, 60), "-");
  EXPECT_EQ(Layers.MouseDown(TMouseButton::mbLeft, {}, 60, 60), nullptr);
  // The empty log shows that a failed press delivers no event to any layer.
  EXPECT_TRUE(Log.empty());
}

TEST_F(LayerCollectionFixture, PressCapturesMovesAndReleaseUntilMouseUp) {
  EXPECT_EQ(Layers.MouseDown(TMouseButton::mbLeft, {}, 60, 60), B);
  EXPECT_EQ(Layers.MouseListener(), B);
  EXPECT_TRUE(B->LayerStates().Contains(TLayerState::lsMouseLeft));
  // While B holds the capture, moves go to it wherever the pointer is.
  EXPECT_EQ(Layers.MouseMove({}, 10, 10), B);    // over A, still B
  EXPECT_EQ(Layers.MouseMove({}, 500, 500), B);  // outside everything
  EXPECT_EQ(Layers.MouseUp(TMouseButton::mbLeft, {}, 10, 10), B);
  EXPECT_EQ(Layers.MouseListener(), nullptr);
  EXPECT_TRUE(B->LayerStates().Empty());
  // After release, moves go to whatever is under the pointer again; a miss returns null and logs
  // nothing, hence a single A:move.
  EXPECT_EQ(Layers.MouseMove({}, 10, 10), A);
  EXPECT_EQ(Layers.MouseMove({}, 500, 500), nullptr);
  const std::vector<std::string> Expected = {"B:down", "B:move", "B:move", "B:up", "A:move"};
  EXPECT_EQ(Log, Expected);

  // A layer with loNoCapture takes the press but not the following moves.
  C->SetLayerOptions(C->LayerOptions() | loNoCapture);
  // C still receives the right-button press, but the listener stays empty, so the move over A at
  // (10,50) goes to A.
  EXPECT_EQ(Layers.MouseDown(TMouseButton::mbRight, {}, 90, 20), C);
  EXPECT_EQ(Layers.MouseListener(), nullptr);
  EXPECT_EQ(Layers.MouseMove({}, 10, 50), A);

  // Without mouse events the list routes nothing.
  Layers.SetMouseEvents(false);
  EXPECT_EQ(Layers.MouseDown(TMouseButton::mbLeft, {}, 10, 10), nullptr);
}

TEST_F(LayerCollectionFixture, LayerRemovedByItsOwnHandlerReleasesTheCapture) {
  // B removes itself during its own press; the collection must then report no target and set no
  // capture rather than keep a pointer to a layer it has removed.
  B->OnMouseDown = [this](TCustomLayer& L, TMouseButton, TShiftState, int32_t, int32_t) { Layers.Remove(&L); };
  EXPECT_EQ(Layers.MouseDown(TMouseButton::mbLeft, {}, 60, 60), nullptr);
  EXPECT_EQ(Layers.MouseListener(), nullptr);
  EXPECT_EQ(Layers.Count(), 2);
  EXPECT_EQ(Layers.MouseMove({}, 60, 60), A);
}

TEST_F(LayerCollectionFixture, SetIndexReordersClampsAndNotifiesInPairs) {
  int Changing = 0, Changed = 0;
  std::vector<TLayerListNotification> Notes;
  Layers.OnChanging = [&](TLayerCollection&) { ++Changing; };
  Layers.OnChange = [&](TLayerCollection&) { ++Changed; };
  Layers.OnListNotify = [&](TCustomLayer*, TLayerListNotification N, int32_t) { Notes.push_back(N); };

  // With three layers, indices past the top are clamped to 2, and B and C each move down one
  // place.
  A->SetIndex(5);  // clamped to the top
  EXPECT_EQ(A->Index(), 2);
  EXPECT_EQ(Layers.Items(0), B);
  EXPECT_EQ(Layers.Items(1), C);
  EXPECT_EQ(Hit(60, 60), "A");  // now on top
  C->SetIndex(-3);
  EXPECT_EQ(Layers.Items(0), C);
  const int Before = Changing;
  // Moving a layer to the index it already has must fire neither notification.
  C->SetIndex(0);  // already there: nothing
  EXPECT_EQ(Changing, Before);
  B->BringToFront();
  EXPECT_EQ(Layers.Items(2), B);
  B->SendToBack();
  EXPECT_EQ(Layers.Items(0), B);
  // Four real moves (SetIndex(5), SetIndex(-3), BringToFront, SendToBack), each giving one
  // changing, one changed and one lnLayerMoved.
  EXPECT_EQ(Changing, 4);
  EXPECT_EQ(Changed, 4);
  EXPECT_EQ(Notes, std::vector<TLayerListNotification>(4, TLayerListNotification::lnLayerMoved));

  // Layer setters and update brackets pair up too; nested brackets notify once.
  Layers.BeginUpdate();
  Layers.BeginUpdate();
  A->SetVisible(false);
  A->SetVisible(false);  // unchanged: nothing
  Layers.EndUpdate();
  EXPECT_EQ(Changed, 5);
  Layers.EndUpdate();
  EXPECT_EQ(Changing, 6);
  EXPECT_EQ(Changed, 6);
  Layers.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(Changed, 6);

  // Deleting index 0 removes the bottom layer.
  Layers.Delete(0);
  EXPECT_EQ(Layers.Count(), 2);
  EXPECT_EQ(Notes.back(), TLayerListNotification::lnLayerDeleted);
  Layers.Clear();
  EXPECT_EQ(Layers.Count(), 0);
  EXPECT_EQ(Notes.back(), TLayerListNotification::lnCleared);
  // Every notification path checked above keeps OnChanging and OnChange paired.
  EXPECT_EQ(Changing, Changed);
}

TEST_F(LayerCollectionFixture, PaintsVisibleLayersBottomToTop) {
  TBitmap32 Buffer(10, 10);
  std::vector<std::string> After;
  C->OnPaint = [&](TCustomLayer&, TBitmap32&) { Log.push_back("C:onpaint"); };
  B->SetVisible(false);
  // B is hidden, so only A and then C are painted, bottom to top.
  Layers.Paint(Buffer);
  const std::vector<std::string> Expected = {"A:paint", "C:paint", "C:onpaint"};
  EXPECT_EQ(Log, Expected);
  std::vector<std::string> Order;
  // Iteration follows index order and includes hidden layers.
  for (TCustomLayer* L : Layers) Order.push_back(static_cast<TProbeLayer*>(L)->Name());
  EXPECT_EQ(Order, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(LayerViewport, ScaledLayersMapThroughScaleAndShift) {
  TLayerCollection Layers;
  TFloatPoint Scale{0.5f, 2};
  TFloatPoint Shift{20, -10};
  Layers.OnGetViewportScale = [&] { return Scale; };
  Layers.OnGetViewportShift = [&] { return Shift; };
  TPositionedLayer& L = Layers.Add<TPositionedLayer>();
  L.SetMouseEvents(true);
  // Left 100 is greater than Right 20, which mirrors the layer horizontally.
  L.SetLocation(TFloatRect{100, 40, 20, 60});        // mirrored horizontally
  EXPECT_EQ(L.GetAdjustedLocation(), L.Location());  // not scaled yet
  L.SetScaled(true);
  // x·0.5 + 20 and y·2 − 10 give Left 70, Top 70, Right 30 and Bottom 110.
  EXPECT_EQ(L.GetAdjustedLocation(), (TFloatRect{70, 70, 30, 110}));

  // Hit testing uses the normalised mapped rectangle.
  EXPECT_EQ(Layers.FindLayerAtPos(30, 70), &L);
  EXPECT_EQ(Layers.FindLayerAtPos(69, 109), &L);
  EXPECT_EQ(Layers.FindLayerAtPos(70, 70), nullptr);
  EXPECT_EQ(Layers.FindLayerAtPos(29, 70), nullptr);

  // Round trips control ↔ page.
  for (TFloatPoint P : {TFloatPoint{0, 0}, TFloatPoint{123.5f, -7.25f}, TFloatPoint{1000, 3000}}) {
    const TFloatPoint Q = L.ControlToLayer(L.LayerToControl(P));
    EXPECT_NEAR(Q.X, P.X, 1e-3);
    EXPECT_NEAR(Q.Y, P.Y, 1e-3);
  }
  // (10·0.5 + 20, 10·2 − 10) = (25, 10).
  EXPECT_EQ(L.LayerToControl(TFloatPoint{10, 10}), (TFloatPoint{25, 10}));
  EXPECT_EQ(L.ControlToLayer(TFloatPoint{25, 10}), (TFloatPoint{10, 10}));

  // The viewport is asked each time: a new zoom moves the layer without touching it.
  Scale = {1, 1};
  Shift = {0, 0};
  EXPECT_EQ(L.GetAdjustedLocation(), L.Location());
  // A zero scale does not divide by zero.
  Scale = {0, 0};
  // With the shift already zero, a zero scale returns the point as given.
  EXPECT_EQ(L.ControlToLayer(TFloatPoint{5, 6}), (TFloatPoint{5, 6}));
}

}  // namespace
}  // namespace mozaro
