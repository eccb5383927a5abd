/*
 * Keeps an undo list of notes split by FIndex: notes below it are applied, notes at or above it
 * are undone and can be redone. A change is recorded between BeginChange and EndChange, which nest
 * on one active note; the outermost EndChange either adds the note or undoes and drops it. Adding
 * discards the undone notes and trims the list to FDepth, and each note that leaves is told how:
 * NotifyApply when an applied one becomes permanent, NotifyAbout when an undone one is discarded.
 * OnRebuild runs after the list changes.
 */
#include "history/TGR32_History.h"

#include "storage/SonValue.h"
#include "storage/TSonTag.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <exception>
#include <variant>

namespace mozaro {

namespace {
// Shared by every history and atomic, so generated names stay unique across instances and threads;
// the first one is "1".
std::atomic<uint64_t> NameCounter{0};
}  // namespace

// ---- construction ------------------------------------------------------------------------------------

TGR32_History::TGR32_History() = default;

TGR32_History::~TGR32_History() {
  // Owners free their objects in any order around the history's own end, and hnmDestroy asks nothing of a
  // handler: the notes are freed without calling handlers with targets that may be gone already.
  if (FActiveNote) FActiveNote->FTargetList.clear();
  FActiveNote.reset();
  for (auto& Note : FNotes) Note->FTargetList.clear();
  FNotes.clear();
}

void TGR32_History::GenName(QString& Name) { Name = QString::number(++NameCounter); }

QString TGR32_History::GenName() {
  QString Name;
  GenName(Name);
  return Name;
}

// ---- recording ---------------------------------------------------------------------------------------

bool TGR32_History::BeginChange(THistoryTarget* Target, const THistoryHandler* Handler) {
  // A disabled history opens no nesting level and returns false; a matching EndChange belongs only
  // to a call that returned true.
  if (!FEnable) return false;
  // FActiveRef counts open BeginChange calls; only the first creates the note, so nested changes
  // by several targets and handlers land in one entry.
  if (FActiveNote) {
    ++FActiveRef;
  } else {
    FActiveNote = std::make_unique<TGR32_HistoryNote>(this);
    FActiveRef = 1;
    FActiveValid = true;
  }
  FActiveNote->AddTarget(Target);
  FActiveNote->AddHandler(Handler);
  return true;
}

void TGR32_History::EndChange(bool Valid) {
  // Acts on an open entry even if the history was disabled inside it, so the nesting always returns to 0.
  if (!FActiveNote) return;
  // One invalid level spoils the whole note, even when the outer levels end valid.
  if (!Valid) FActiveValid = false;
  if (--FActiveRef > 0) return;
  std::unique_ptr<TGR32_HistoryNote> Note = std::move(FActiveNote);
  FActiveRef = 0;
  // Kept only when valid and none of its targets, names, values or handlers is empty; e.g. a
  // change that set no value has no names and is dropped.
  const bool Keep = FActiveValid && !Note->Targets().empty() && !Note->Names().empty() && !Note->RedoValues().empty() &&
                    !Note->UndoValues().empty() && !Note->Handlers().empty();
  FActiveValid = true;
  if (Keep) {
    Add(std::move(Note));
  } else {
    // Undoing a dropped note reverts whatever its handlers already did, so a failed change leaves
    // no trace.
    Note->NotifyUndo();
    Note.reset();
  }
  DoOnRebuild();
}

bool TGR32_History::RecordValue(THistoryTarget* Target, const THistoryHandler* Handler, const QString& Name,
                                const THistoryValue& NewValue, const THistoryValue& OldValue) {
  if (!BeginChange(Target, Handler)) return false;
  FActiveNote->SetValue(Name, NewValue, OldValue);
  EndChange(true);
  return true;
}

// ---- undo and redo -----------------------------------------------------------------------------------

bool TGR32_History::UndoEnable() const { return FEnable && FIndex > 0; }
bool TGR32_History::RedoEnable() const { return FEnable && FIndex < Count(); }

void TGR32_History::Undo() {
  // Refused while a change is open or notes are notifying, so a handler cannot move the index
  // under itself.
  if (!UndoEnable() || FActiveNote || FNotifying > 0) return;
  --FIndex;
  // The index moves first: with three notes and FIndex 3, Undo undoes note 2 and leaves FIndex at
  // 2.
  FNotes[size_t(FIndex)]->NotifyUndo();
}

void TGR32_History::Redo() {
  if (!RedoEnable() || FActiveNote || FNotifying > 0) return;
  FNotes[size_t(FIndex)]->NotifyRedo();
  ++FIndex;
}

// ---- entries -----------------------------------------------------------------------------------------

void TGR32_History::Add(std::unique_ptr<TGR32_HistoryNote> Note) {
  if (!Note) return;
  // A new change discards every undone note, so redo is lost once something new is recorded.
  TruncateRedo();
  FNotes.push_back(std::move(Note));
  TrimToDepth();
  FIndex = Count();
}

void TGR32_History::TruncateRedo() {
  if (FIndex >= Count()) {
    FIndex = Count();
    return;
  }
  while (Count() > FIndex) {
    std::unique_ptr<TGR32_HistoryNote> Note = std::move(FNotes.back());
    FNotes.pop_back();
    Note->NotifyAbout();
  }
  FIndex = Count();
  DoOnRebuild();
}

void TGR32_History::TrimToDepth() {
  bool Removed = false;
  // E.g. depth 2 with three applied notes and FIndex 3: the oldest note is applied for good and
  // removed, leaving FIndex at 2.
  while (Count() > FDepth) {
    std::unique_ptr<TGR32_HistoryNote> Note;
    if (FIndex > 0) {
      // The oldest entry is applied: its effect becomes permanent.
      Note = std::move(FNotes.front());
      FNotes.erase(FNotes.begin());
      --FIndex;
      Note->NotifyApply();
    } else {
      // Every entry is undone: drop from the redo end instead, so an undone entry is never "applied".
      Note = std::move(FNotes.back());
      FNotes.pop_back();
      Note->NotifyAbout();
    }
    Removed = true;
  }
  FIndex = std::min(FIndex, Count());
  if (Removed) DoOnRebuild();
}

void TGR32_History::Clear(THistoryTarget* Target) {
  if (!Target) {
    // Without a target every note is freed without being notified, neither applied nor reverted.
    while (!FNotes.empty()) {
      std::unique_ptr<TGR32_HistoryNote> Note = std::move(FNotes.front());
      FNotes.erase(FNotes.begin());
    }
    FIndex = 0;
    return;
  }
  // Walks from the end so that erasing an entry does not shift the ones still to visit.
  for (int I = Count() - 1; I >= 0; --I) {
    if (!FNotes[size_t(I)]->HasTarget(Target)) continue;
    std::unique_ptr<TGR32_HistoryNote> Note = std::move(FNotes[size_t(I)]);
    FNotes.erase(FNotes.begin() + I);
    // Keep the entries that stay in their applied or undone state.
    if (I < FIndex) --FIndex;
  }
  FIndex = std::min(FIndex, Count());
}

std::unique_ptr<TGR32_HistoryNote> TGR32_History::Remove(TGR32_HistoryNote* Note) {
  const auto It = std::find_if(FNotes.begin(), FNotes.end(), [Note](const auto& N) { return N.get() == Note; });
  if (It == FNotes.end()) return nullptr;
  // Removing a note below FIndex shifts the applied range down by one; the undone notes are then
  // discarded, so the history ends fully applied. Returns null when Note is not in the list;
  // otherwise the caller takes ownership.
  const int Position = int(It - FNotes.begin());
  std::unique_ptr<TGR32_HistoryNote> Taken = std::move(*It);
  FNotes.erase(It);
  if (Position < FIndex) --FIndex;
  TruncateRedo();
  TrimToDepth();
  FIndex = Count();
  return Taken;
}

// Clears Target from the stored notes, the open note and the notes being notified, so none of them
// refers to it afterwards.
void TGR32_History::ForgetTarget(const THistoryTarget* Target) {
  if (!Target) return;
  for (const auto& Note : FNotes) Note->ForgetTarget(Target);
  if (FActiveNote) FActiveNote->ForgetTarget(Target);
  for (TGR32_HistoryNote* Note : FNotifyingNotes) Note->ForgetTarget(Target);
}

void TGR32_History::GetStringValues(QStringList& List, QStringView Suffix) const {
  const auto Take = [&List, Suffix](const TGR32_HistoryNote& Note) {
    const std::vector<QString>& Names = Note.Names();
    // Names, undo values and redo values are parallel lists indexed by I; for each matching name
    // the undo text comes before the redo text.
    for (size_t I = 0; I < Names.size(); ++I) {
      if (!Names[I].endsWith(Suffix)) continue;
      for (const THistoryValue* V : {&Note.UndoValues()[I], &Note.RedoValues()[I]})
        if (const auto* Text = std::get_if<QString>(V)) List.append(*Text);
    }
  };
  for (const auto& Note : FNotes) Take(*Note);
  if (FActiveNote) Take(*FActiveNote);
}

// ---- properties --------------------------------------------------------------------------------------

void TGR32_History::SetIndex(int Value) {
  Value = std::clamp(Value, 0, Count());
  if (Value == FIndex) return;
  if (Value > FIndex) {
    // Entries below the index are applied ones: bring them to that state.
    while (FIndex < Value) {
      FNotes[size_t(FIndex)]->NotifyRedo();
      ++FIndex;
    }
    // Moving forward ends like a new change: with five notes, FIndex 1 and Value 3, notes 1 and 2
    // are redone and notes 3 and 4 are discarded.
    TruncateRedo();
    return;
  }
  // The undone entries go first, newest first, as a new change would discard them…
  while (Count() > FIndex) {
    std::unique_ptr<TGR32_HistoryNote> Note = std::move(FNotes.back());
    FNotes.pop_back();
    Note->NotifyAbout();
  }
  // …then the applied ones past the new index stay in effect for good, oldest first.
  std::vector<std::unique_ptr<TGR32_HistoryNote>> Applied;
  // E.g. five notes, FIndex 4, Value 2: note 4 was discarded above, notes 2 and 3 are applied for
  // good, and two notes remain.
  for (int I = Value; I < Count(); ++I) Applied.push_back(std::move(FNotes[size_t(I)]));
  FNotes.resize(size_t(Value));
  FIndex = Value;
  for (auto& Note : Applied) {
    Note->NotifyApply();
    Note.reset();
  }
  DoOnRebuild();
}

void TGR32_History::SetDepth(int Value) {
  Value = std::clamp(Value, MinDepth, MaxDepth);
  if (Value == FDepth) return;
  FDepth = Value;
  TrimToDepth();
}

void TGR32_History::DoOnRebuild() {
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
}

// ---- persistence -------------------------------------------------------------------------------------

void TGR32_History::LoadSonTags(const TSonTag& Parent) {
  // Settings: a value that does not convert keeps the current setting.
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == u"Enable") {
      if (const auto V = TrySonToBool(Tag.Value())) SetEnable(*V);
    } else if (Tag.Name() == u"Depth") {
      // Clamped while still 64-bit, so a huge stored value cannot wrap when converted to int.
      if (const auto V = TrySonToInt64(Tag.Value())) SetDepth(int(std::clamp<int64_t>(*V, MinDepth, MaxDepth)));
    } else {
      LoadSonTagsUnknown(Tag);
    }
  }
}

void TGR32_History::SaveSonTags(TSonTag& Parent) const {
  Parent.AddBool(QStringLiteral("Enable"), FEnable);
  Parent.AddInt(QStringLiteral("Depth"), FDepth);
  SaveSonTagsUnknown(Parent);
}

void TGR32_History::LoadSonTagsUnknown(const TSonTag& /*Tag*/) {}
void TGR32_History::SaveSonTagsUnknown(TSonTag& /*Parent*/) const {}

// ---- scope guard -------------------------------------------------------------------------------------

THistoryChangeScope::~THistoryChangeScope() {
  // A scope still open at its end closes with Valid false, which drops and undoes the whole
  // change; handler exceptions are logged rather than thrown out of the destructor.
  if (!FOpen) return;
  try {
    FHistory.EndChange(false);
  } catch (const std::exception& E) {
    qWarning("History handler failed while a change was reverted: %s", E.what());
  } catch (...) {
    qWarning("History handler failed while a change was reverted");
  }
}

}  // namespace mozaro
