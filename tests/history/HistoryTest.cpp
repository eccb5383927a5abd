// The undo history: recording, nesting, undo/redo, trimming, clearing, settings, and random sequences.
#include "history/TGR32_History.h"

#include "raster/EGR32_QvoException.h"
#include "storage/TSonTag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace mozaro {
namespace {

using enum TGR32_HistoryNoteMode;

/// A recording object with a few properties of every value kind, restored by its class handler.
class TThing : public THistoryTarget {
 public:
  // Suffixes of the five recorded properties, one per value kind. Each is appended to the object's
  // history name to form a value name, and the cancel test and the random test iterate over them.
  static constexpr std::array<QStringView, 5> Properties = {u".Count", u".Color", u".Angle", u".Visible", u".Caption"};
  // GenName hands out consecutive numbers (see the first test), so two things never share a value
  // name such as "<n>.Count". The defaults below give one value of each kind: int64, uint32,
  // float, bool and string.
  explicit TThing(TGR32_History* History) : FHistory(History), FName(TGR32_History::GenName()) {
    FValues[".Count"] = int64_t(0);
    FValues[".Color"] = uint32_t(0xFF000000u);
    FValues[".Angle"] = 0.0f;
    FValues[".Visible"] = true;
    FValues[".Caption"] = QString();
  }
  static const THistoryHandler* Handler() { return THistoryHandlerFor<TThing>::Instance(); }

  const QString& HistoryName() const { return FName; }
  const THistoryValue& Get(const QString& Property) const { return FValues.at(Property); }
  /// The setter pattern: unchanged values do nothing; otherwise record, then store.
  void Set(const QString& Property, const THistoryValue& Value) {
    // Copied before the map is written, because this becomes the undo side of the recorded value.
    const THistoryValue Old = FValues.at(Property);
    if (Old == Value) return;
    // BeginChange returns false while the history is disabled; the value is then stored below
    // without any record. Inside an open THistoryChangeScope, this call nests into the open note
    // instead of making its own entry.
    if (FHistory->BeginChange(this, Handler())) {
      // SetValue takes the new value (the redo side) first and the old value (the undo side)
      // second, matching the Redo, Undo order of the two-output GetValue.
      FHistory->ChangingNote()->SetValue(FName + Property, Value, Old);
      FHistory->EndChange(true);
    }
    // The value is stored whether or not anything was recorded.
    FValues[Property] = Value;
  }
  // Counts every call by mode. On undo or redo, each own property found in the note is written
  // straight into FValues rather than through Set, so restoring a value records nothing. All other
  // modes are only counted.
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
    ++Calls[Mode];
    for (const auto& [Property, Stored] : FValues) {
      THistoryValue V;
      if (Note.GetValue(FName + Property, V) && (Mode == hnmUndo || Mode == hnmRedo)) FValues[Property] = V;
    }
    // Handlers run with the history disabled: a setter called here must record nothing.
    EXPECT_FALSE(FHistory->Enable());
  }
  // Per-mode call counts; the tests read the hnmUndo and hnmDestroy counts.
  std::map<TGR32_HistoryNoteMode, int> Calls;
  // Public so the random test can snapshot the whole state and compare it.
  std::map<QString, THistoryValue> FValues;

 private:
  TGR32_History* FHistory;
  QString FName;
};

/// A layer of a collection: creation and deletion are logical and recorded; the owner frees it for good.
class TLayerCollection;
// A layer that is only flagged on delete. Its creation and deletion are recorded as value names
// with both sides zero: the note carries no data, only the fact that the name is present.
class TLayer : public THistoryTarget {
 public:
  TLayer(TGR32_History* History, TLayerCollection* Owner)
      : FHistory(History), FOwner(Owner), FName(History->GenName()) {}
  static const THistoryHandler* Handler() { return THistoryHandlerFor<TLayer>::Instance(); }
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);
  // Logical visibility that undo and redo flip; the object itself lives until the owner frees it.
  bool Deleted = false;
  TGR32_History* FHistory;
  TLayerCollection* FOwner;  // not owned
  QString FName;
};

// Owns its layers through unique_ptr. A layer is destroyed only through Free, which the layer's
// own handler calls when an entry can no longer be undone or redone.
class TLayerCollection {
 public:
  explicit TLayerCollection(TGR32_History& History) : FHistory(History) {}
  TLayer* Create() {
    FLayers.push_back(std::make_unique<TLayer>(&FHistory, this));
    TLayer* L = FLayers.back().get();
    // Recorded after the push, so the target pointer in the note already refers to the owned
    // object.
    FHistory.RecordValue(L, TLayer::Handler(), L->FName + ".Create", int64_t(0), int64_t(0));
    return L;
  }
  void Delete(TLayer* L) {
    // Recorded before the flag is set, so undoing the entry clears the flag again.
    FHistory.RecordValue(L, TLayer::Handler(), L->FName + ".Delete", int64_t(0), int64_t(0));
    L->Deleted = true;
  }
  // ForgetTarget runs first, so the history drops every reference to the layer before erase_if
  // destroys it. Freed counts these final releases for the tests.
  void Free(TLayer* L) {
    FHistory.ForgetTarget(L);
    ++Freed;
    std::erase_if(FLayers, [L](const auto& P) { return P.get() == L; });
  }
  // Compares pointers only, so it stays valid for a layer that has already been freed; the handler
  // uses it to detect calls on freed layers.
  bool Alive(const THistoryTarget* T) const {
    return std::any_of(FLayers.begin(), FLayers.end(), [T](const auto& P) { return P.get() == T; });
  }
  int Count() const { return int(FLayers.size()); }
  int Freed = 0;

 private:
  TGR32_History& FHistory;
  std::vector<std::unique_ptr<TLayer>> FLayers;
};

// Undo reverses the recorded event and redo repeats it. hnmApply arrives when an entry that is in
// effect is dropped, at the depth limit or by SetIndex; a recorded deletion then becomes final, so
// the layer is freed. hnmAbout arrives when an undone entry is discarded; an undone creation means
// the layer never existed, so it is freed too.
void TLayer::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  EXPECT_TRUE(FOwner->Alive(this)) << "handler called with a freed layer";
  THistoryValue V;
  const bool Created = Note.GetValue(FName + ".Create", V);
  const bool Removed = Note.GetValue(FName + ".Delete", V);
  switch (Mode) {
    case hnmUndo:
      if (Created) Deleted = true;
      if (Removed) Deleted = false;
      break;
    case hnmRedo:
      if (Created) Deleted = false;
      if (Removed) Deleted = true;
      break;
    case hnmApply:
      // Free destroys this object, so the case breaks at once and touches no member afterwards.
      if (Removed) FOwner->Free(this);  // `this` is gone after this line
      break;
    case hnmAbout:
      if (Created) FOwner->Free(this);
      break;
    default:
      break;
  }
}

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    History.SetEnable(true);
    // Counts rebuild reports; the SetIndex(0) test expects exactly one for a whole drop.
    History.OnRebuild = [this](TGR32_History&) { ++Reports; };
  }
  TGR32_History History;
  int Reports = 0;
};

// ---- basics ----

TEST_F(HistoryTest, GenNameIsUniqueSoValueNamesNeverCollide) {
  TThing A(&History), B(&History);
  EXPECT_NE(A.HistoryName(), B.HistoryName());
  // Things built one after another get consecutive numeric names.
  EXPECT_EQ(B.HistoryName().toLongLong(), A.HistoryName().toLongLong() + 1);
  A.Set(".Angle", 5.0f);
  B.Set(".Angle", 9.0f);
  // Only the latest entry, B's, is reversed, so A keeps its value.
  History.Undo();
  EXPECT_EQ(B.Get(".Angle"), THistoryValue(0.0f));
  EXPECT_EQ(A.Get(".Angle"), THistoryValue(5.0f));
}

TEST_F(HistoryTest, StringValuesHoldBothSidesOfEveryEntryAndOfTheOpenChange) {
  TThing T(&History);
  T.Set(".Caption", QStringLiteral("first"));
  T.Set(".Caption", QStringLiteral("second"));
  T.Set(".Count", int64_t(3));
  History.Undo();
  // The index is now 1. Entry one ("" to "first") is applied, entry two ("first" to "second") is
  // undone, and the caption reads "first".
  History.Undo();  // "second" now lives only on the redo side
  // A manually opened change. The Set below nests into it, so "open" lands in the open note with
  // "first" as its old side.
  ASSERT_TRUE(History.BeginChange(&T, TThing::Handler()));
  T.Set(".Caption", QStringLiteral("open"));
  QStringList Values;
  History.GetStringValues(Values, u".Caption");
  for (const char* Expected : {"first", "second", "open"})
    EXPECT_TRUE(Values.contains(QString::fromUtf8(Expected))) << Expected;
  // Six strings in all: "first"/"", "second"/"first" and "open"/"first". The list therefore keeps
  // duplicates and empty strings.
  EXPECT_EQ(Values.size(), 6);  // two entries and the open one, each with its undo and redo text
  QStringList Other;
  // Matching is by value-name suffix, so no ".Name" value matches.
  History.GetStringValues(Other, u".Name");
  EXPECT_TRUE(Other.isEmpty());
  // EndChange(false) discards the open note together with its strings.
  History.EndChange(false);
  Values.clear();
  History.GetStringValues(Values, u".Caption");
  EXPECT_FALSE(Values.contains(QStringLiteral("open")));
}

TEST_F(HistoryTest, NoteWithoutHistoryThrowsTheDesignedText) {
  try {
    TGR32_HistoryNote Note(nullptr);
    FAIL() << "no exception";
  } catch (const EGR32_QvoException& E) {
    // The exception's text is fixed exactly, not only its type.
    EXPECT_STREQ(E.what(), "Bad constructor from \"TGR32_HistoryNote.Create\"");
  }
}

TEST_F(HistoryTest, EveryValueKindRoundTripsThroughUndoAndRedo) {
  TThing T(&History);
  // Each value differs from its default, so every Set records its own entry; that is why the count
  // checked below is 5.
  const std::vector<std::pair<QString, THistoryValue>> Changes = {
      {".Count", int64_t(-9007199254740993)},  // not representable as a double
      {".Color", uint32_t(0x80FF00FFu)},
      {".Angle", 0.1f},
      {".Visible", false},
      {".Caption", QStringLiteral(" Line 1\nЛиния 2 ")}};
  for (const auto& [P, V] : Changes) T.Set(P, V);
  ASSERT_EQ(History.Count(), 5);
  for (int I = 0; I < 5; ++I) History.Undo();
  // A fresh object holds the defaults, so undoing all five entries must give the same values.
  TThing Fresh(&History);
  for (const auto& [P, V] : Changes) EXPECT_EQ(T.Get(P), Fresh.Get(P)) << P.toStdString();
  for (int I = 0; I < 5; ++I) History.Redo();
  for (const auto& [P, V] : Changes) EXPECT_EQ(T.Get(P), V) << P.toStdString();
}

TEST_F(HistoryTest, DisabledHistoryRecordsNothingEvenOnAStaleNote) {
  TThing T(&History);
  ASSERT_TRUE(History.BeginChange(&T, TThing::Handler()));
  // The pointer is kept after EndChange(true), when the note has become stored entry 0.
  TGR32_HistoryNote* Stale = History.ChangingNote();
  Stale->SetValue(T.HistoryName() + ".Count", int64_t(1), int64_t(0));
  History.EndChange(true);
  ASSERT_EQ(History.Count(), 1);
  History.SetEnable(false);
  EXPECT_FALSE(History.BeginChange(&T, TThing::Handler()));
  // Disabled: the stale note takes no value.
  Stale->SetValue(T.HistoryName() + ".Caption", QStringLiteral("x"), QString());
  EXPECT_FALSE(Stale->HasValue(T.HistoryName() + ".Caption"));
  // The setter still stores the value, but BeginChange refused, so no entry is added.
  T.Set(".Count", int64_t(7));
  EXPECT_EQ(History.Count(), 1);
  EXPECT_FALSE(History.UndoEnable());
  // UndoEnable is false while disabled, so this call changes nothing and the value 7 stays.
  History.Undo();  // refused while disabled
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(7)));
  // A stored entry does not take values either, while enabled.
  History.SetEnable(true);
  // Even once enabled again, a note that is already stored accepts no new values.
  Stale->SetValue(T.HistoryName() + ".Caption", QStringLiteral("x"), QString());
  EXPECT_FALSE(Stale->HasValue(T.HistoryName() + ".Caption"));
}

TEST_F(HistoryTest, GetValueFollowsTheNotesMode) {
  TThing T(&History);
  T.Set(".Count", int64_t(4));
  TGR32_HistoryNote& Note = History.Notes(0);
  THistoryValue V = QStringLiteral("junk");
  // The single-output GetValue on a note outside undo or redo still reports the value as present,
  // but yields integer 0 rather than either side.
  EXPECT_TRUE(Note.GetValue(T.HistoryName() + ".Count", V));
  EXPECT_EQ(V, THistoryValue(int64_t(0))) << "integer 0 outside undo and redo";
  // A name with no recorded value returns false.
  EXPECT_FALSE(Note.GetValue(T.HistoryName() + ".Angle", V));
  THistoryValue Redo, Undo;
  EXPECT_TRUE(Note.GetValue(T.HistoryName() + ".Count", Redo, Undo));
  EXPECT_EQ(Redo, THistoryValue(int64_t(4)));
  EXPECT_EQ(Undo, THistoryValue(int64_t(0)));
}

// ---- grouping and validity ----

TEST_F(HistoryTest, SamePropertyTwiceInOneGroupUndoesToTheFirstOldAndRedoesToTheLastNew) {
  TThing T(&History);
  // Recorded as its own entry, so the group below is the second entry.
  T.Set(".Count", int64_t(1));
  {
    // The scope opens one change level. Commit closes it as valid; destroying the scope without
    // Commit cancels it.
    THistoryChangeScope Change(History);
    // Both Sets merge into the group's note. Its undo side keeps the first old value, 1, and its
    // redo side keeps the last new value, 3.
    T.Set(".Count", int64_t(2));
    T.Set(".Count", int64_t(3));
    Change.Commit();
  }
  ASSERT_EQ(History.Count(), 2);
  History.Undo();
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(1)));
  History.Redo();
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(3)));
}

TEST_F(HistoryTest, CancelledGroupLeavesNoEntryAndRestoresEveryValue) {
  TThing T(&History);
  {
    THistoryChangeScope Dialog(History);
    T.Set(".Count", int64_t(5));
    T.Set(".Angle", 45.0f);
    T.Set(".Caption", QStringLiteral("new"));
    // Setters inside the scope nest into it, so the level stays at 1.
    EXPECT_EQ(History.ChangeLevel(), 1);
  }  // not committed: Cancel
  EXPECT_EQ(History.Count(), 0);
  EXPECT_EQ(History.ChangeLevel(), 0);
  EXPECT_EQ(History.ChangingNote(), nullptr);
  TThing Fresh(&History);
  // Cancelling rolled back all three changed properties, not just the last one.
  for (QStringView P : TThing::Properties) EXPECT_EQ(T.Get(P.toString()), Fresh.Get(P.toString()));
}

TEST_F(HistoryTest, ExceptionInsideAChangeRevertsItAndClosesEveryLevel) {
  TThing T(&History);
  auto Edit = [&] {
    THistoryChangeScope Outer(History);
    T.Set(".Count", int64_t(5));
    THistoryChangeScope Inner(History);
    T.Set(".Angle", 10.0f);
    EXPECT_EQ(History.ChangeLevel(), 2);
    // Unwinding destroys Inner and then Outer, neither committed, so the whole change is reverted.
    throw std::runtime_error("conversion error");
  };
  EXPECT_THROW(Edit(), std::runtime_error);
  EXPECT_EQ(History.ChangeLevel(), 0);
  EXPECT_EQ(History.Count(), 0);
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(0)));
  EXPECT_EQ(T.Get(".Angle"), THistoryValue(0.0f));
}

TEST_F(HistoryTest, AnInnerLevelClosedNotValidRevertsTheWholeEntry) {
  TThing T(&History);
  {
    THistoryChangeScope Outer(History);
    T.Set(".Count", int64_t(5));
    {
      THistoryChangeScope Inner(History);
      T.Set(".Angle", 10.0f);
    }  // inner failed
    Outer.Commit();
  }
  EXPECT_EQ(History.Count(), 0);
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(0)));
}

TEST_F(HistoryTest, EntriesWithoutTargetValueOrHandlerAreDiscarded) {
  TThing T(&History);
  struct TCase {
    const char* What;
    bool Target, Handler, Value;
  };
  for (const TCase& C : {TCase{"no target", false, true, true}, TCase{"no handler", true, false, true},
                         TCase{"no value", true, true, false}}) {
    // BeginChange accepts a null target or handler; the check happens at EndChange(true), which
    // discards an entry lacking a target, a handler or at least one value.
    ASSERT_TRUE(History.BeginChange(C.Target ? &T : nullptr, C.Handler ? TThing::Handler() : nullptr));
    if (C.Value) History.ChangingNote()->SetValue(T.HistoryName() + ".Count", int64_t(1), int64_t(0));
    History.EndChange(true);
    EXPECT_EQ(History.Count(), 0) << C.What;
    EXPECT_EQ(History.ChangeLevel(), 0) << C.What;
  }
}

TEST_F(HistoryTest, HandlersAreCalledOncePerTargetAndClass) {
  TThing A(&History), B(&History);
  {
    THistoryChangeScope Change(History);
    A.Set(".Count", int64_t(1));
    A.Set(".Angle", 1.0f);
    B.Set(".Count", int64_t(2));
    Change.Commit();
  }
  ASSERT_EQ(History.Count(), 1);
  // Two targets share one handler class, so the note lists two targets but one handler.
  EXPECT_EQ(History.Notes(0).Targets().size(), 2u);
  EXPECT_EQ(History.Notes(0).Handlers().size(), 1u);
  // Although A changed two properties, each target's handler is called once per undo.
  History.Undo();
  EXPECT_EQ(A.Calls[hnmUndo], 1);
  EXPECT_EQ(B.Calls[hnmUndo], 1);
}

// ---- undo, redo and dropping entries ----

TEST_F(HistoryTest, UndoThenANewChangeDiscardsTheRedoTailAndFreesItsCreatedLayer) {
  TLayerCollection Layers(History);
  TThing T(&History);
  T.Set(".Count", int64_t(1));
  TLayer* L = Layers.Create();
  // The creation is undone: the layer is hidden and can be redone.
  History.Undo();
  EXPECT_TRUE(L->Deleted);
  EXPECT_TRUE(History.RedoEnable());
  // A new entry discards the redo tail. The undone creation goes out through hnmAbout, which frees
  // the layer, so L dangles after this line.
  T.Set(".Count", int64_t(2));
  EXPECT_EQ(Layers.Freed, 1);
  EXPECT_EQ(Layers.Count(), 0);
  // The entries left are Count=1 and the new Count=2, both applied.
  EXPECT_EQ(History.Count(), 2);
  EXPECT_EQ(History.Index(), 2);
  EXPECT_FALSE(History.RedoEnable());
}

TEST_F(HistoryTest, TheEntryFallingOffAtDepthFreesTheLayerItDeleted) {
  TLayerCollection Layers(History);
  TThing T(&History);
  ASSERT_EQ(History.Depth(), 100);
  TLayer* L = Layers.Create();
  Layers.Delete(L);
  // One creation, one deletion and 98 sets fill the default depth of 100.
  for (int I = 1; I <= 98; ++I) T.Set(".Count", int64_t(I));
  ASSERT_EQ(History.Count(), 100);
  EXPECT_EQ(Layers.Freed, 0);
  // The oldest entry, the creation, is dropped through hnmApply, and the layer's handler frees
  // nothing for a creation.
  T.Set(".Count", int64_t(99));  // the create falls off: nothing is freed
  EXPECT_EQ(Layers.Freed, 0);
  T.Set(".Count", int64_t(100));  // the delete falls off: freed for good
  EXPECT_EQ(Layers.Freed, 1);
  EXPECT_EQ(Layers.Count(), 0);
  EXPECT_EQ(History.Count(), 100);
  EXPECT_EQ(History.Index(), 100);
  // The 100 entries left are the sets 1 to 100, and the first one's old value is 0.
  for (int I = 0; I < 100; ++I) History.Undo();
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(0)));
}

TEST_F(HistoryTest, IndexZeroFreesEveryEntryAndReportsOnce) {
  TLayerCollection Layers(History);
  TThing T(&History);
  TLayer* Kept = Layers.Create();
  TLayer* Gone = Layers.Create();
  Layers.Delete(Gone);
  T.Set(".Count", int64_t(1));
  T.Set(".Count", int64_t(2));
  // Five entries, all applied: two creations, one deletion and two sets.
  ASSERT_EQ(History.Count(), 5);
  Reports = 0;
  // SetIndex(0) does not undo. It drops the entries before the index as applied, so their effects
  // stay and the deletion frees Gone.
  History.SetIndex(0);
  EXPECT_EQ(History.Count(), 0);
  EXPECT_EQ(History.Index(), 0);
  EXPECT_EQ(Reports, 1);
  // The entries were in effect: their results stay, and the deletion becomes permanent.
  EXPECT_EQ(Layers.Freed, 1);
  EXPECT_TRUE(Layers.Alive(Kept));
  EXPECT_FALSE(Kept->Deleted);
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(2)));
}

TEST_F(HistoryTest, LoweringTheIndexPastUndoneEntriesDiscardsThemAsAbout) {
  TLayerCollection Layers(History);
  Layers.Create();
  Layers.Create();
  // The index is now 1. The second creation lies above the index, as an undone entry.
  History.Undo();  // second layer hidden, its creation redoable
  // The applied creation is dropped without undoing it, so its layer stays. The undone creation is
  // discarded through hnmAbout, which frees its layer.
  History.SetIndex(0);
  EXPECT_EQ(Layers.Freed, 1);  // only the undone creation is freed
  EXPECT_EQ(Layers.Count(), 1);
}

TEST_F(HistoryTest, LoweringTheDepthAppliesTheOldestEntriesAndKeepsUndoneOnesRedoable) {
  TLayerCollection Layers(History);
  TThing T(&History);
  TLayer* L = Layers.Create();
  Layers.Delete(L);
  // Six entries: creation, deletion, and sets 1 to 4; T reads 4.
  for (int I = 1; I <= 4; ++I) T.Set(".Count", int64_t(I));  // 6 entries
  History.Undo();
  // T reads 2. Four entries are applied and two are undone.
  History.Undo();  // Index 4
  // To keep three entries, the three oldest applied ones (creation, deletion, set 1) are dropped
  // as applied, and dropping the deletion frees L. This leaves set 2 applied and sets 3 and 4
  // undone, so the index is 1.
  History.SetDepth(3);
  EXPECT_EQ(History.Count(), 3);
  EXPECT_EQ(History.Index(), 1);
  EXPECT_EQ(Layers.Freed, 1);
  History.Redo();
  History.Redo();
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(4)));
  // All entries undone: lowering the depth drops from the redo end, never "applies" an undone entry.
  for (int I = 0; I < 3; ++I) History.Undo();
  // Only undone entries remain, so the newest are cut from the redo end and set 2 stays redoable.
  History.SetDepth(1);
  EXPECT_EQ(History.Count(), 1);
  EXPECT_EQ(History.Index(), 0);
  History.Redo();
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(2)));
}

TEST_F(HistoryTest, DepthIsClampedToItsRange) {
  for (const auto& [Asked, Expected] :
       std::vector<std::pair<int, int>>{{-1, 1}, {0, 1}, {1, 1}, {1000, 1000}, {1001, 1000}, {INT32_MAX, 1000}}) {
    History.SetDepth(Asked);
    EXPECT_EQ(History.Depth(), Expected) << Asked;
  }
}

TEST_F(HistoryTest, ClearByTargetRemovesOnlyItsEntriesAndKeepsTheUndoneState) {
  TThing A(&History), B(&History);
  A.Set(".Count", int64_t(1));
  B.Set(".Count", int64_t(1));
  A.Set(".Count", int64_t(2));
  B.Set(".Count", int64_t(2));
  // Entries A1, B1, A2 and B2 sit at index 3, with B2 undone.
  History.Undo();  // B back to 1, redoable
  // Both of A's entries are removed, each notifying hnmDestroy. B1 stays applied and B2 stays
  // undone, so the index falls to 1.
  History.Clear(&A);
  EXPECT_EQ(History.Count(), 2);
  EXPECT_EQ(History.Index(), 1);
  EXPECT_EQ(A.Calls[hnmDestroy], 2);
  History.Redo();
  EXPECT_EQ(B.Get(".Count"), THistoryValue(int64_t(2)));
}

TEST_F(HistoryTest, ClearAllNotifiesDestroyAndFreesNothing) {
  TLayerCollection Layers(History);
  TLayer* L = Layers.Create();
  Layers.Delete(L);
  // Clear sends only hnmDestroy, never hnmApply or hnmAbout, so no layer is freed and L stays
  // flagged as deleted.
  History.Clear();
  EXPECT_EQ(History.Count(), 0);
  EXPECT_EQ(History.Index(), 0);
  EXPECT_EQ(Layers.Freed, 0);
  EXPECT_TRUE(L->Deleted);
}

TEST_F(HistoryTest, UndoIsRefusedWhileAChangeIsOpen) {
  TThing T(&History);
  T.Set(".Count", int64_t(1));
  THistoryChangeScope Change(History);
  T.Set(".Count", int64_t(2));
  // Refused while a level is open: the index stays at 1 and the uncommitted value stays.
  History.Undo();
  EXPECT_EQ(History.Index(), 1);
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(2)));
  Change.Commit();
  // After Commit there are two entries, and this undo reverts to 1.
  History.Undo();
  EXPECT_EQ(T.Get(".Count"), THistoryValue(int64_t(1)));
}

TEST_F(HistoryTest, RemoveTakesANoteOutWithoutFreeingIt) {
  TThing T(&History);
  T.Set(".Count", int64_t(1));
  T.Set(".Count", int64_t(2));
  // Taking out the applied entry 0 shifts the index from 2 to 1. The note is handed over intact.
  std::unique_ptr<TGR32_HistoryNote> Taken = History.Remove(&History.Notes(0));
  ASSERT_TRUE(Taken);
  EXPECT_EQ(History.Count(), 1);
  EXPECT_EQ(History.Index(), 1);
  EXPECT_EQ(T.Calls[hnmDestroy], 0);
  // hnmDestroy is sent only when the returned note is destroyed.
  Taken.reset();
  EXPECT_EQ(T.Calls[hnmDestroy], 1);
}

// ---- settings ----

TEST_F(HistoryTest, EnableAndDepthTagsRoundTripAndBadValuesKeepTheSetting) {
  History.SetDepth(250);
  TSonTag Saved(QStringLiteral("TGR32_History"));
  History.SaveSonTags(Saved);
  ASSERT_NE(Saved.FindTag(u"Enable"), nullptr);
  // Enable is saved as "1" and Depth in decimal.
  EXPECT_EQ(Saved.FindTag(u"Enable")->Value(), QStringLiteral("1"));
  EXPECT_EQ(Saved.FindTag(u"Depth")->Value(), QStringLiteral("250"));

  TGR32_History Loaded;
  Loaded.LoadSonTags(Saved);
  EXPECT_TRUE(Loaded.Enable());
  EXPECT_EQ(Loaded.Depth(), 250);

  struct TCase {
    const char* Depth;
    int Expected;
  };
  // Numeric depths are clamped to the range 1 to 1000, even past the 32-bit range. Text that is
  // not a number, or an empty value, keeps the previous depth of 250.
  for (const TCase& C : {TCase{"-1", 1}, TCase{"0", 1}, TCase{"2147483647", 1000}, TCase{"99999999999", 1000},
                         TCase{"abc", 250}, TCase{"", 250}}) {
    TGR32_History H;
    H.SetDepth(250);
    TSonTag Tag(QStringLiteral("TGR32_History"));
    Tag.Add(QStringLiteral("Depth"), QString::fromLatin1(C.Depth));
    Tag.Add(QStringLiteral("Enable"), QStringLiteral("yes"));
    H.LoadSonTags(Tag);
    EXPECT_EQ(H.Depth(), C.Expected) << C.Depth;
    // An Enable value of "yes" does not turn the history on.
    EXPECT_FALSE(H.Enable());
  }
}

// ---- random sequences: after every step the state is the one of the applied entries ----

using TState = std::vector<std::map<QString, THistoryValue>>;

TEST(HistoryPropertyTest, RandomSequencesUndoAllToTheStartAndRedoAllToTheEnd) {
  // 300 seeds, each with a random depth of 1 to 30, three things and 100 random steps, checked
  // against a model of snapshots.
  for (uint32_t Seed = 1; Seed <= 300; ++Seed) {
    SCOPED_TRACE(testing::Message() << "seed " << Seed);
    std::mt19937 Random(Seed);
    auto Pick = [&](int N) { return int(Random() % uint32_t(N)); };
    TGR32_History History;
    History.SetEnable(true);
    History.SetDepth(1 + Pick(30));
    std::vector<std::unique_ptr<TThing>> Things;
    for (int I = 0; I < 3; ++I) Things.push_back(std::make_unique<TThing>(&History));
    auto State = [&] {
      TState S;
      for (const auto& T : Things) S.push_back(T->FValues);
      return S;
    };
    auto RandomValue = [&](QStringView P) -> THistoryValue {
      if (P == u".Count") return int64_t(Pick(5)) - 2;
      if (P == u".Color") return uint32_t(Random() % 3);
      if (P == u".Angle") return float(Pick(7)) * 0.5f;
      if (P == u".Visible") return Pick(2) == 0;
      return QString::number(Pick(4));
    };
    // Returns whether the setter recorded (the value differed).
    auto RandomSet = [&] {
      const QString P = TThing::Properties[size_t(Pick(5))].toString();
      TThing& T = *Things[size_t(Pick(3))];
      const THistoryValue V = RandomValue(P);
      // Worked out before Set, because the setter records only when the value differs.
      const bool Changes = !(T.Get(P) == V);
      T.Set(P, V);
      return Changes;
    };
    // The model: states with 0, 1, 2 … of the held entries applied, and how many are applied.
    std::vector<TState> Snapshots = {State()};
    size_t Applied = 0;
    auto NewEntry = [&] {
      // Cuts the redo tail, as a new entry does in the history, then appends the state after the
      // change. Past the depth, the oldest snapshot is dropped. Example with depth 2: s0, s1, s2
      // plus s3 give four snapshots, s0 is removed, and Applied ends at 2.
      Snapshots.resize(Applied + 1);
      Snapshots.push_back(State());
      Applied = Snapshots.size() - 1;
      while (int(Snapshots.size()) - 1 > History.Depth()) {
        Snapshots.erase(Snapshots.begin());
        --Applied;
      }
    };
    for (int Step = 0; Step < 100; ++Step) {
      const TState Before = State();
      // Two in six steps make single sets, one in six makes groups, two in six undo and one in six
      // redo.
      switch (Pick(6)) {
        case 0:
        case 1:
          if (RandomSet()) NewEntry();
          break;
        case 2: {
          bool Recorded = false;
          {
            THistoryChangeScope Group(History);
            // Makes one to four Sets. The group records an entry only if one of them changed a
            // value and the group is committed.
            for (int K = Pick(4); K >= 0; --K) Recorded |= RandomSet();
            // One group in four is cancelled, which must leave the state exactly as it was before.
            if (Pick(4) == 0)
              Recorded = false;  // cancelled
            else
              Group.Commit();
          }
          if (Recorded)
            NewEntry();
          else
            ASSERT_EQ(State(), Before) << "cancelled group not restored, step " << Step;
          break;
        }
        case 3:
        case 4:
          History.Undo();
          // Undo at index 0 does nothing, and the model mirrors this by not going below zero.
          if (Applied > 0) --Applied;
          break;
        default:
          History.Redo();
          // Redo at the newest entry does nothing either.
          if (Applied + 1 < Snapshots.size()) ++Applied;
          break;
      }
      ASSERT_EQ(History.ChangeLevel(), 0);
      ASSERT_LE(History.Count(), History.Depth());
      // Snapshots hold one more state than there are entries: the state with none of them applied.
      ASSERT_EQ(History.Count(), int(Snapshots.size()) - 1) << "step " << Step;
      ASSERT_EQ(History.Index(), int(Applied)) << "step " << Step;
      ASSERT_EQ(State(), Snapshots[Applied]) << "step " << Step;
    }
    while (History.UndoEnable()) History.Undo();
    EXPECT_EQ(State(), Snapshots.front());
    while (History.RedoEnable()) History.Redo();
    EXPECT_EQ(State(), Snapshots.back());
  }
}

}  // namespace
}  // namespace mozaro
