// Undo and redo while the mouse drags a layer or a group: the drag ends put back (unrecorded), the
// step applies to the recorded document, the next click selects as usual, and nothing keeps
// pointing at a layer the step hid or freed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineProjectFixture.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "history/TGR32_History.h"
#include "raster/Rounding.h"

namespace mozaro::test {
namespace {

/// An 800 × 600 page shown 1:1 at (20, 20) in an 840 × 640 control, with one layer (Other) that
/// no step touches.
class UndoDuringDragTest : public EngineProjectFixture {
 protected:
  void SetUp() override {
    EngineProjectFixture::SetUp();
    Page = &AddPageShownOneToOne();
    Other = &Page->Layers().Add<TGR32_CoreLayer>();
    Other->SetLocation(OtherPlace);
    Project.History().Clear();
  }

  /// A layer whose creation is one history entry.
  TGR32_CoreLayer& Created(TFloatRect R) {
    THistoryChangeScope Change(Project.History());
    auto& L = Page->Layers().Add<TGR32_CoreLayer>();
    L.SetLocation(R);
    Change.Commit();
    return L;
  }
  static TPoint At(TFloatPoint P) { return TPoint{Round(P.X), Round(P.Y)}; }
  /// Control point of a page point.
  static TPoint Screen(float X, float Y) { return TPoint{Round(X) + 20, Round(Y) + 20}; }
  TGR32_TransformLayer& Frame() { return Project.TransformLayer(); }
  TGR32_TransformGroupLayer& GroupFrame() { return Project.TransformGroupLayer(); }
  TGR32_History& History() { return Project.History(); }

  /// Clicks Other and checks that it became the selection.
  void ExpectClickSelectsOther() {
    const TPoint P = Screen((OtherPlace.Left + OtherPlace.Right) / 2, (OtherPlace.Top + OtherPlace.Bottom) / 2);
    Project.Paint();
    Project.MouseDown(TMouseButton::mbLeft, {}, P.X, P.Y);
    Project.MouseUp(TMouseButton::mbLeft, {}, P.X, P.Y);
    EXPECT_EQ(Page->ActiveLayer(), Other);
    EXPECT_EQ(Frame().Layer(), Other);
    EXPECT_TRUE(Frame().Visible());
  }

  static constexpr TFloatRect Start{100, 100, 300, 200};
  static constexpr TFloatRect OtherPlace{500, 350, 700, 500};
  TGR32_CorePage* Page = nullptr;
  TGR32_CoreLayer* Other = nullptr;
};

// Today's fault: a resize drag whose layer an undo hid kept IsWork true, so no click selected
// anything; the next change freed the layer and the frame then read it.
TEST_F(UndoDuringDragTest, AStepThatHidesTheDraggedLayerEndsTheDragPutBack) {
  enum class TGrab { Size, Rotate, Move };
  enum class TStep { UndoCreation, RedoDeletion };
  struct TCase {
    const char* Name;
    TGrab Grab;
    TStep Step;
    bool ThroughProject;  // the host's entry, or the history stepped directly
  };
  const TCase Cases[] = {
      {"size, undo of creation, project", TGrab::Size, TStep::UndoCreation, true},
      {"size, undo of creation, history", TGrab::Size, TStep::UndoCreation, false},
      {"size, redo of deletion, project", TGrab::Size, TStep::RedoDeletion, true},
      {"size, redo of deletion, history", TGrab::Size, TStep::RedoDeletion, false},
      {"rotate, undo of creation, project", TGrab::Rotate, TStep::UndoCreation, true},
      {"rotate, undo of creation, history", TGrab::Rotate, TStep::UndoCreation, false},
      {"rotate, redo of deletion, history", TGrab::Rotate, TStep::RedoDeletion, false},
      {"move, undo of creation, project", TGrab::Move, TStep::UndoCreation, true},
      {"move, undo of creation, history", TGrab::Move, TStep::UndoCreation, false},
      {"move, redo of deletion, history", TGrab::Move, TStep::RedoDeletion, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Project.ClearSelect();
    History().Clear();
    TGR32_CoreLayer* Layer = &Created(Start);
    if (C.Step == TStep::RedoDeletion) {
      History().Clear();
      Layer->Delete();
      History().Undo();
      ASSERT_FALSE(Layer->Deleted());
    }
    // Where the step puts the layer when no drag runs: the recorded state.
    const bool Undo = C.Step == TStep::UndoCreation;
    Undo ? History().Undo() : History().Redo();
    const TFloatRect Recorded = Layer->Location();
    Undo ? History().Redo() : History().Undo();
    ASSERT_EQ(Layer->Location(), Start);
    const int Count = History().Count(), Index = History().Index();
    Project.SelectLayer(Layer, false);
    Project.Paint();
    const TPoint From = C.Grab == TGrab::Size     ? At(Frame().RSideHandle().Point())
                        : C.Grab == TGrab::Rotate ? At(Frame().RotateHandle().Point())
                                                  : At(Frame().MoveHandle().Point());
    const TPoint To{From.X + 60, From.Y + 40};
    Project.MouseDown(TMouseButton::mbLeft, {}, From.X, From.Y);
    Project.MouseMove({}, To.X, To.Y);
    ASSERT_TRUE(Layer->Location() != Start || Layer->Angle() != 0) << "the drag did not start";
    ASSERT_EQ(Frame().IsWork(), C.Grab != TGrab::Move);

    if (C.ThroughProject)
      Undo ? Project.Undo() : Project.Redo();
    else
      Undo ? History().Undo() : History().Redo();

    EXPECT_TRUE(Layer->Deleted());
    EXPECT_FALSE(Frame().IsWork());
    EXPECT_EQ(Frame().Layer(), nullptr);
    EXPECT_FALSE(Frame().Visible());
    EXPECT_EQ(Page->ActiveLayer(), nullptr);
    // Put back where the history has it, not left where the drag had taken it.
    EXPECT_EQ(Layer->Location(), Recorded);
    EXPECT_EQ(Layer->Angle(), 0);
    EXPECT_FALSE(Layer->FastRebuild());

    // The rest of the gesture records nothing.
    Project.MouseMove({}, To.X + 10, To.Y);
    Project.MouseUp(TMouseButton::mbLeft, {}, To.X + 10, To.Y);
    EXPECT_EQ(History().Count(), Count);
    EXPECT_EQ(History().Index(), Undo ? Index - 1 : Index + 1);
    EXPECT_EQ(Layer->Location(), Recorded);

    ExpectClickSelectsOther();
    // A new change discards the undone creation, which frees the layer; the frame and the page
    // must not reach it afterwards (ASan checks the reads).
    Other->SetCaption(QString::fromUtf8(C.Name));
    Project.Paint();
    const TPoint Grab = At(Frame().MoveHandle().Point());
    Project.MouseDown(TMouseButton::mbLeft, {}, Grab.X, Grab.Y);
    Project.MouseMove({}, Grab.X + 5, Grab.Y + 5);
    Project.MouseUp(TMouseButton::mbLeft, {}, Grab.X + 5, Grab.Y + 5);
    EXPECT_EQ(Other->Location(), (TFloatRect{505, 355, 705, 505}));
    Other->SetLocation(OtherPlace);
  }
}

// Today's fault: a group move with an undo in the middle committed from the mouse-down positions,
// so undoing the move left a member where the interrupted step had not put it.
TEST_F(UndoDuringDragTest, AGroupMoveWithAStepInTheMiddleEndsPutBack) {
  auto& A = Page->Layers().Add<TGR32_CoreLayer>();
  A.SetLocation(TFloatRect{100, 100, 200, 200});
  auto& B = Page->Layers().Add<TGR32_CoreLayer>();
  B.SetLocation(TFloatRect{300, 100, 400, 200});
  History().Clear();
  const TFloatRect Before{100, 100, 200, 200}, After{110, 100, 210, 200}, BPlace = B.Location();
  A.SetLocation(After);
  for (const bool StepIsUndo : {true, false}) {
    SCOPED_TRACE(StepIsUndo ? "undo in the middle" : "redo in the middle");
    const TFloatRect Was = StepIsUndo ? After : Before, Becomes = StepIsUndo ? Before : After;
    ASSERT_EQ(A.Location(), Was);
    Project.ClearSelect();
    Project.SelectLayer(&A, false);
    Project.SelectLayer(&B, true);
    ASSERT_EQ(GroupFrame().LayerCount(), 2);
    Project.Paint();
    const TPoint From = Screen(350, 150);  // inside B
    Project.MouseDown(TMouseButton::mbLeft, {}, From.X, From.Y);
    Project.MouseMove({}, From.X + 30, From.Y + 20);
    ASSERT_TRUE(GroupFrame().IsWork());
    ASSERT_EQ(B.Location(), OffsetRect(BPlace, 30, 20));

    StepIsUndo ? Project.Undo() : Project.Redo();
    EXPECT_FALSE(GroupFrame().IsWork());
    EXPECT_EQ(A.Location(), Becomes);
    EXPECT_EQ(B.Location(), BPlace);
    EXPECT_FALSE(A.FastRebuild());
    EXPECT_FALSE(B.FastRebuild());

    Project.MouseMove({}, From.X + 50, From.Y + 30);
    Project.MouseUp(TMouseButton::mbLeft, {}, From.X + 50, From.Y + 30);
    EXPECT_EQ(History().Count(), 1);
    EXPECT_EQ(History().Index(), StepIsUndo ? 0 : 1);
    EXPECT_EQ(A.Location(), Becomes);
    EXPECT_EQ(B.Location(), BPlace);
  }
  // The one entry still moves A between its two recorded places.
  Project.Undo();
  EXPECT_EQ(A.Location(), Before);
  Project.Redo();
  EXPECT_EQ(A.Location(), After);
}

// The history stepped directly (not through the project) hides a member: the group gives it up,
// which ends the move with every member put back.
TEST_F(UndoDuringDragTest, AHistoryStepThatHidesAGroupMemberEndsTheMovePutBack) {
  auto& B = Page->Layers().Add<TGR32_CoreLayer>();
  B.SetLocation(TFloatRect{300, 100, 400, 200});
  History().Clear();
  TGR32_CoreLayer& A = Created(TFloatRect{100, 100, 200, 200});
  History().Undo();
  const TFloatRect Recorded = A.Location();  // where undoing the creation puts A
  History().Redo();
  Project.SelectLayer(&A, false);
  Project.SelectLayer(&B, true);
  Project.Paint();
  const TPoint From = Screen(350, 150);
  Project.MouseDown(TMouseButton::mbLeft, {}, From.X, From.Y);
  Project.MouseMove({}, From.X + 30, From.Y + 20);
  ASSERT_EQ(A.Location(), (TFloatRect{130, 120, 230, 220}));
  History().Undo();
  EXPECT_TRUE(A.Deleted());
  EXPECT_FALSE(GroupFrame().IsWork());
  EXPECT_EQ(A.Location(), Recorded);
  EXPECT_EQ(B.Location(), (TFloatRect{300, 100, 400, 200}));
  EXPECT_FALSE(B.FastRebuild());
  Project.MouseMove({}, From.X + 40, From.Y + 20);
  Project.MouseUp(TMouseButton::mbLeft, {}, From.X + 40, From.Y + 20);
  EXPECT_EQ(History().Count(), 1);
  EXPECT_EQ(B.Location(), (TFloatRect{300, 100, 400, 200}));
  History().Redo();
  EXPECT_EQ(A.Location(), (TFloatRect{100, 100, 200, 200}));
}

}  // namespace
}  // namespace mozaro::test
