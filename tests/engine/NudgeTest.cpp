// Arrow keys move the selection through the project's key input: one screen pixel a press (ten
// with Shift), by the rules of a drag, a burst of presses being one undo step.
#include <gtest/gtest.h>

#include <vector>

#include "EngineProjectFixture.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "history/TGR32_History.h"
#include "raster/Rounding.h"

namespace mozaro::test {
namespace {

using enum TShiftStateItem;

/// An 800 × 600 page shown 1:1 at (20, 20) in an 840 × 640 control, with two layers A and B.
class NudgeTest : public EngineProjectFixture {
 protected:
  void SetUp() override {
    EngineProjectFixture::SetUp();
    Page = &AddPageShownOneToOne();
    A = &Page->Layers().Add<TGR32_CoreLayer>();
    A->SetLocation(AStart);
    B = &Page->Layers().Add<TGR32_CoreLayer>();
    B->SetLocation(BStart);
    // Clearing here means the entries from adding and placing the two layers never count, so every
    // test reads History().Count() from zero.
    History().Clear();
  }

  /// One press after Pause milliseconds of the host's clock.
  void Press(int32_t Key, TShiftState Shift = {}, int Pause = 100) {
    // The pause moves the host's clock, and that clock decides whether a press joins the running
    // burst. Per the cases below, a gap of 999 ms still joins and a gap of 1000 ms starts a new
    // undo step.
    Host.Advance(Pause);
    Project.KeyDown(Key, Shift);
  }
  TGR32_History& History() { return Project.History(); }
  TGR32_TransformLayer& Frame() { return Project.TransformLayer(); }

  // Rectangles are left, top, right, bottom in page pixels, so A is 200 × 100 and B is 200 × 150;
  // each case puts the layers back here.
  static constexpr TFloatRect AStart{200, 200, 400, 300};
  static constexpr TFloatRect BStart{500, 350, 700, 500};
  TGR32_CorePage* Page = nullptr;
  TGR32_CoreLayer* A = nullptr;
  TGR32_CoreLayer* B = nullptr;
};

// Both corners shift by D, so the size is kept: AStart moved by {5, 0} is {205, 200, 405, 300}.
TFloatRect Moved(TFloatRect R, TFloatPoint D) { return OffsetRect(R, D.X, D.Y); }

TEST_F(NudgeTest, ArrowKeysMoveTheSelectionAndABurstIsOneUndoStep) {
  // One selects A alone and OneLocked locks it first; Group adds B to A, GroupOneLocked locks B in
  // that group; None selects nothing.
  enum class TSelection { One, OneLocked, Group, GroupOneLocked, None };
  struct TPress {
    int32_t Key;
    TShiftState Shift = {};
    int Pause = 100;  // milliseconds since the previous press
  };
  struct TCase {
    const char* Name;
    TSelection Selection;
    std::vector<TPress> Presses;
    TFloatPoint Moved;      // of each selected layer, page pixels
    int Steps;              // history entries left
    TFloatPoint AfterUndo;  // where one undo leaves the selection
  };
  // A plain right press, 100 ms after the previous one, well inside a burst.
  const TPress Right{VK_RIGHT};
  // Worked example, mixing burst: +1 right, +10 down with Shift, then −1 twice to the left gives
  // {−1, 10} in one step. Two bursts: three rights form one step, the 1000 ms pause opens a second
  // with two downs, so {3, 2}, two entries, and one undo leaves {3, 0}. The held key spans 1200 ms
  // in all but no gap reaches 1000 ms, so it stays one step. VK_DOWN + 1 and VK_LEFT − 1 sit just
  // outside the arrow range.
  const TCase Cases[] = {
      {"left", TSelection::One, {{VK_LEFT}}, {-1, 0}, 1, {0, 0}},
      {"right", TSelection::One, {{VK_RIGHT}}, {1, 0}, 1, {0, 0}},
      {"up", TSelection::One, {{VK_UP}}, {0, -1}, 1, {0, 0}},
      {"down", TSelection::One, {{VK_DOWN}}, {0, 1}, 1, {0, 0}},
      {"shift left", TSelection::One, {{VK_LEFT, {ssShift}}}, {-10, 0}, 1, {0, 0}},
      {"shift down", TSelection::One, {{VK_DOWN, {ssShift}}}, {0, 10}, 1, {0, 0}},
      {"burst of five", TSelection::One, {Right, Right, Right, Right, Right}, {5, 0}, 1, {0, 0}},
      {"held key (auto-repeat every 30 ms)",
       TSelection::One,
       std::vector<TPress>(40, TPress{VK_DOWN, {}, 30}),
       {0, 40},
       1,
       {0, 0}},
      {"burst mixing directions and Shift",
       TSelection::One,
       {{VK_RIGHT}, {VK_DOWN, {ssShift}}, {VK_LEFT}, {VK_LEFT}},
       {-1, 10},
       1,
       {0, 0}},
      {"presses 999 ms apart", TSelection::One, {Right, {VK_RIGHT, {}, 999}}, {2, 0}, 1, {0, 0}},
      {"two bursts a second apart",
       TSelection::One,
       {Right, Right, Right, {VK_DOWN, {}, 1000}, {VK_DOWN}},
       {3, 2},
       2,
       {3, 0}},
      {"locked layer", TSelection::OneLocked, {Right, {VK_DOWN, {ssShift}}}, {0, 0}, 0, {0, 0}},
      {"group", TSelection::Group, {Right, Right, {VK_UP, {ssShift}}}, {2, -10}, 1, {0, 0}},
      {"group with a locked member", TSelection::GroupOneLocked, {Right, {VK_UP}}, {0, 0}, 0, {0, 0}},
      {"nothing selected", TSelection::None, {Right, {VK_DOWN, {ssShift}}}, {0, 0}, 0, {0, 0}},
      {"Ctrl or Alt with an arrow, other keys",
       TSelection::One,
       {{VK_RIGHT, {ssCtrl}}, {VK_DOWN, {ssAlt}}, {'A'}, {VK_DOWN + 1}, {VK_LEFT - 1}},
       {0, 0},
       0,
       {0, 0}},
  };
  // Every case restores selection, locks, locations and history first, so no case depends on the
  // order of the list.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Project.ClearSelect();
    A->SetLock(false);
    B->SetLock(false);
    A->SetLocation(AStart);
    B->SetLocation(BStart);
    if (C.Selection == TSelection::OneLocked) A->SetLock(true);
    if (C.Selection == TSelection::GroupOneLocked) B->SetLock(true);
    // False replaces the selection and true adds to it, which is how the group cases get A and B
    // together.
    if (C.Selection != TSelection::None) Project.SelectLayer(A, false);
    if (C.Selection == TSelection::Group || C.Selection == TSelection::GroupOneLocked) Project.SelectLayer(B, true);
    // Cleared after selecting, so only the presses can leave entries.
    History().Clear();
    // An empty hint means any lock hint seen below came from this case's presses.
    Host.SetHint(QString());
    // 5000 ms is far past the burst gap, so the first press cannot join the last case's burst.
    Host.Advance(5000);
    Project.Paint();

    for (const TPress& P : C.Presses) Press(P.Key, P.Shift, P.Pause);
    // Only the last key is released, with no modifiers, before the results are read.
    Project.KeyUp(C.Presses.back().Key, {});

    const bool Group = C.Selection == TSelection::Group || C.Selection == TSelection::GroupOneLocked;
    const bool Selected = C.Selection != TSelection::None;
    // A moves whenever anything is selected and B only in the group cases; the locked cases expect
    // {0, 0}, so they check that nothing moved at all.
    auto Expect = [&](TFloatPoint D) {
      EXPECT_EQ(A->Location(), Moved(AStart, Selected ? D : TFloatPoint{0, 0}));
      EXPECT_EQ(B->Location(), Moved(BStart, Group ? D : TFloatPoint{0, 0}));
    };
    Expect(C.Moved);
    EXPECT_EQ(History().Count(), C.Steps);
    // With one layer selected, the transform frame must follow A to its new place.
    if (C.Selection == TSelection::One) {
      EXPECT_EQ(Frame().Location(), A->Location());
    }
    // A single locked layer and a group with a locked member report different hints.
    if (C.Selection == TSelection::OneLocked) {
      EXPECT_EQ(Host.Hint(), TGR32_TransformLayer::LayerLockHint());
    }
    if (C.Selection == TSelection::GroupOneLocked) {
      EXPECT_EQ(Host.Hint(), TGR32_TransformGroupLayer::LayersLockHint());
    }
    // With no entry there is nothing to undo, so the undo and redo checks are skipped.
    if (C.Steps == 0) continue;
    // One undo must take back the whole last burst and redo must bring all of it back.
    Project.Undo();
    Expect(C.AfterUndo);
    Project.Redo();
    Expect(C.Moved);
  }
}

TEST_F(NudgeTest, OnePressIsOneScreenPixelAtEveryZoom) {
  // Control sizes that show the page at 50 %, 100 % and 300 %.
  const TPoint Controls[] = {{440, 340}, {840, 640}, {2440, 1840}};
  // The page sits 20 pixels in from each edge, so 440 × 340 leaves 400 × 300 (50 %), 840 × 640
  // leaves 800 × 600 and 2440 × 1840 leaves 2400 × 1800 (300 %). A press therefore moves the layer
  // 2 page pixels at 50 % and a third of one at 300 %.
  for (const TPoint Control : Controls) {
    SCOPED_TRACE(testing::Message() << Control.X << " x " << Control.Y);
    Host.SetClientSize(Control);
    Project.Resize();
    Project.Wait();
    Project.SelectLayer(A, false);
    Project.Paint();
    for (const bool Shift : {false, true}) {
      const float Pixels = Shift ? 10 : 1;
      // The move handle is measured on screen, so the same press must shift it by the same amount
      // at every zoom.
      const TFloatPoint Before = Frame().MoveHandle().Point();
      // 2000 ms pauses keep each press apart; only the distance is measured here.
      Press(VK_RIGHT, Shift ? TShiftState{ssShift} : TShiftState{}, 2000);
      Press(VK_UP, Shift ? TShiftState{ssShift} : TShiftState{}, 2000);
      Project.Paint();
      const TFloatPoint After = Frame().MoveHandle().Point();
      // The tolerance allows for the fractional page moves at 300 %; up is negative Y, hence
      // −Pixels below.
      EXPECT_NEAR(After.X - Before.X, Pixels, 1e-3);
      EXPECT_NEAR(After.Y - Before.Y, -Pixels, 1e-3);
    }
  }
}

TEST_F(NudgeTest, UndoOrAnotherChangeDuringABurstEndsIt) {
  Project.SelectLayer(A, false);
  Project.Paint();
  Press(VK_RIGHT);
  Press(VK_RIGHT);
  Press(VK_RIGHT);
  // Undo in the middle of the burst takes the whole burst back; the next press begins anew.
  Project.Undo();
  // One undo brings back all three right presses together.
  EXPECT_EQ(A->Location(), AStart);
  Press(VK_DOWN);
  EXPECT_EQ(A->Location(), Moved(AStart, {0, 1}));
  // The new press drops the undone burst, so its own entry is the only one.
  EXPECT_EQ(History().Count(), 1);
  // Undo and redo at once: the press after them is a step of its own.
  Project.Undo();
  Project.Redo();
  Press(VK_DOWN);
  // Though only 100 ms after the earlier down, this press did not join it: the undo and redo in
  // between ended the burst.
  EXPECT_EQ(History().Count(), 2);
  // The same when the history is stepped directly.
  History().Undo();
  History().Redo();
  Press(VK_DOWN);
  EXPECT_EQ(History().Count(), 3);
  // Another recorded change between two presses separates them.
  const QString Caption = A->Caption();
  A->SetCaption(QStringLiteral("moved"));
  Press(VK_DOWN);
  // The caption change is the fourth entry and the following down a fifth, not part of the earlier
  // burst; the four downs put A at {0, 4}.
  EXPECT_EQ(History().Count(), 5);
  EXPECT_EQ(A->Location(), Moved(AStart, {0, 4}));
  // Two undos remove the last press and the caption change, leaving three downs; a third undo
  // removes one more.
  Project.Undo();
  Project.Undo();
  EXPECT_EQ(A->Location(), Moved(AStart, {0, 3}));
  EXPECT_EQ(A->Caption(), Caption);
  Project.Undo();
  EXPECT_EQ(A->Location(), Moved(AStart, {0, 2}));
  // A new selection begins a new burst too.
  History().Clear();
  Press(VK_LEFT);
  Project.SelectLayer(B, false);
  Press(VK_LEFT);
  Project.SelectLayer(A, false);
  Press(VK_LEFT);
  // Each selection change ends the burst: A, at {0, 2} after the undos, goes left twice, B once,
  // in three entries.
  EXPECT_EQ(History().Count(), 3);
  EXPECT_EQ(A->Location(), Moved(AStart, {-2, 2}));
  EXPECT_EQ(B->Location(), Moved(BStart, {-1, 0}));
}

TEST_F(NudgeTest, WithoutOutOfPageAPressThatWouldLeaveThePageIsRefused) {
  // A sits on the page's left edge with 5 pixels above it: left would give x = −1, and Shift up y
  // = −5, so both are refused outright, not clipped.
  Frame().SetOutOfPage(false);
  A->SetLocation(TFloatRect{0, 5, 200, 105});
  History().Clear();
  Project.SelectLayer(A, false);
  Project.Paint();
  Press(VK_LEFT);
  Press(VK_UP, {ssShift});
  EXPECT_EQ(A->Location(), (TFloatRect{0, 5, 200, 105}));
  EXPECT_EQ(History().Count(), 0);
  // A plain up stays inside (y = 4) and is taken.
  Press(VK_UP);
  EXPECT_EQ(A->Location(), (TFloatRect{0, 4, 200, 104}));
  EXPECT_EQ(History().Count(), 1);
  // The default lets the layer leave the page.
  Frame().SetOutOfPage(true);
  Press(VK_LEFT);
  EXPECT_EQ(A->Location(), (TFloatRect{-1, 4, 199, 104}));
}

TEST_F(NudgeTest, ALayerStopsAtTheLocationBoundKeepingItsSize) {
  constexpr float Max = TGR32_CoreLayer::MaxCoordinate;
  // Ten pixels right would push the right edge 5 past the bound; the layer moves only 5 so its
  // width stays 200, and a further press leaves it there.
  A->SetLocation(TFloatRect{Max - 205, 100, Max - 5, 200});
  History().Clear();
  Project.SelectLayer(A, false);
  Project.Paint();
  Press(VK_RIGHT, {ssShift});
  EXPECT_EQ(A->Location(), (TFloatRect{Max - 200, 100, Max, 200}));
  Press(VK_RIGHT);
  EXPECT_EQ(A->Location(), (TFloatRect{Max - 200, 100, Max, 200}));
  EXPECT_EQ(History().Count(), 1);
  Project.Undo();
  // Undo returns the layer to its place before the clamped move.
  EXPECT_EQ(A->Location(), (TFloatRect{Max - 205, 100, Max - 5, 200}));
}

TEST_F(NudgeTest, APressDuringADragIsIgnored) {
  Project.SelectLayer(A, false);
  Project.Paint();
  const TFloatPoint C = Frame().MoveHandle().Point();
  // Mouse events take whole pixels, so the handle point is rounded to press exactly on it.
  const TPoint From{Round(C.X), Round(C.Y)};
  Project.MouseDown(TMouseButton::mbLeft, {}, From.X, From.Y);
  Project.MouseMove({ssLeft}, From.X + 30, From.Y);
  Press(VK_DOWN, {ssShift});
  Project.MouseUp(TMouseButton::mbLeft, {}, From.X + 30, From.Y);
  EXPECT_EQ(A->Location(), Moved(AStart, {30, 0}));
  // The 30-pixel drag is the only change and the only entry; the Shift down press made during it
  // left no trace.
  EXPECT_EQ(History().Count(), 1);
}

}  // namespace
}  // namespace mozaro::test
