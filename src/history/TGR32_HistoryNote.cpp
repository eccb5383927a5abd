/*
 * Implements one undo entry. Values are accepted only while this note is the history's open entry,
 * and are kept in parallel name, redo and undo vectors indexed through a name hash. Notify sets
 * the mode and DoNotify calls every handler for every target. During those calls the history is
 * disabled and this note sits on its notifying stack; both are restored on exit. The destructor
 * takes the same path in hnmDestroy mode and logs handler exceptions instead of passing them on.
 */
#include "history/TGR32_HistoryNote.h"

#include "history/TGR32_History.h"
#include "raster/EGR32_QvoException.h"

#include <QtGlobal>

#include <algorithm>
#include <exception>

namespace mozaro {

using enum TGR32_HistoryNoteMode;

// ---- construction ------------------------------------------------------------------------------------

TGR32_HistoryNote::TGR32_HistoryNote(TGR32_History* History) : FHistory(History) {
  // Construction fails at once, since every later step reads the history's state through this
  // pointer.
  if (!History) throw EGR32_QvoException("Bad constructor from \"TGR32_HistoryNote.Create\"");
}

TGR32_HistoryNote::~TGR32_HistoryNote() {
  // Exceptions cannot leave a destructor, so handler failures are caught and logged.
  FMode = hnmDestroy;
  try {
    DoNotify();
  } catch (const std::exception& E) {
    qWarning("History handler failed while an entry was freed: %s", E.what());
  } catch (...) {
    qWarning("History handler failed while an entry was freed");
  }
}

// ---- values ------------------------------------------------------------------------------------------

int TGR32_HistoryNote::IndexOfName(const QString& Name) const { return FNameIndex.value(Name, -1); }

void TGR32_HistoryNote::SetValue(const QString& Name, const THistoryValue& NewValue, const THistoryValue& OldValue) {
  // Only the entry being recorded takes values: a stored entry kept by a caller must not change afterwards.
  if (!FHistory->Enable() || FHistory->ChangingNote() != this) return;
  const int I = IndexOfName(Name);
  // A repeated name keeps its first undo value: Width 10→20 then 20→30 leaves undo 10 and redo 30.
  if (I >= 0) {
    FRedoValue[size_t(I)] = NewValue;
    return;
  }
  // The hash gets the position the name is about to take, then all three vectors grow together so
  // one index stays valid for each of them.
  FNameIndex.insert(Name, int(FNameValue.size()));
  FNameValue.push_back(Name);
  FRedoValue.push_back(NewValue);
  FUndoValue.push_back(OldValue);
}

bool TGR32_HistoryNote::GetValue(const QString& Name, THistoryValue& Value) const {
  // Reset first, so a missing name, or any mode other than undo or redo, yields integer 0.
  Value = int64_t(0);
  const int I = IndexOfName(Name);
  if (I < 0) return false;
  if (FMode == hnmUndo) Value = FUndoValue[size_t(I)];
  if (FMode == hnmRedo) Value = FRedoValue[size_t(I)];
  return true;
}

bool TGR32_HistoryNote::GetValue(const QString& Name, THistoryValue& RedoValue, THistoryValue& UndoValue) const {
  const int I = IndexOfName(Name);
  if (I < 0) return false;
  RedoValue = FRedoValue[size_t(I)];
  UndoValue = FUndoValue[size_t(I)];
  return true;
}

// ---- targets and handlers ----------------------------------------------------------------------------

bool TGR32_HistoryNote::HasTarget(const THistoryTarget* Target) const {
  return Target && std::find(FTargetList.begin(), FTargetList.end(), Target) != FTargetList.end();
}

void TGR32_HistoryNote::AddTarget(THistoryTarget* Target) {
  if (Target && !HasTarget(Target)) FTargetList.push_back(Target);
}

void TGR32_HistoryNote::AddHandler(const THistoryHandler* Handler) {
  if (Handler && std::find(FOnEventList.begin(), FOnEventList.end(), Handler) == FOnEventList.end())
    FOnEventList.push_back(Handler);
}

void TGR32_HistoryNote::ForgetTarget(const THistoryTarget* Target) {
  // Nulled, not erased: DoNotify may be walking the list right now.
  for (THistoryTarget*& T : FTargetList) {
    if (T == Target) T = nullptr;
  }
}

// ---- notifications -----------------------------------------------------------------------------------

void TGR32_HistoryNote::NotifyUndo() { Notify(hnmUndo); }
void TGR32_HistoryNote::NotifyRedo() { Notify(hnmRedo); }
void TGR32_HistoryNote::NotifyApply() { Notify(hnmApply); }
void TGR32_HistoryNote::NotifyAbout() { Notify(hnmAbout); }

void TGR32_HistoryNote::Notify(TGR32_HistoryNoteMode Mode) {
  FMode = Mode;
  DoNotify();
}

void TGR32_HistoryNote::DoNotify() {
  // Handlers restore values through the objects' own setters; with the history disabled they record nothing.
  struct TRestore {
    TGR32_History& History;
    bool WasEnabled;
    // Runs on normal exit and when a handler throws, so the count, the stack and the enable state
    // never stay changed.
    ~TRestore() {
      History.FNotifyingNotes.pop_back();
      --History.FNotifying;
      History.SetEnable(WasEnabled);
    }
  } Restore{*FHistory, FHistory->Enable()};
  FHistory->SetEnable(false);
  ++FHistory->FNotifying;
  FHistory->FNotifyingNotes.push_back(this);

  // Counting down with T-- > 0 visits the last index to 0 without unsigned underflow; an empty
  // list runs no iteration.
  for (size_t T = FTargetList.size(); T-- > 0;) {
    for (size_t H = FOnEventList.size(); H-- > 0;) {
      // Read the target again for every call: a handler may have freed it (and forgotten it) meanwhile.
      THistoryTarget* Target = FTargetList[T];
      // A forgotten target skips its remaining handlers and moves on to the next target.
      if (!Target) break;
      FOnEventList[H]->HistoryApply(*this, *Target, FMode);
    }
  }
}

}  // namespace mozaro
