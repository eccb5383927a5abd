// The undo history of one project: entries of recorded values, undo and redo, depth and nesting of changes.
#pragma once

#include "history/TGR32_HistoryNote.h"
#include "history/THistoryHandler.h"
#include "history/THistoryValue.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mozaro {

class TSonTag;

/// Records every change of the project's persistent objects as entries of old and new values, oldest first.
/// Entries below Index() are applied, the rest can be redone. Changes made between the outermost
/// BeginChange and EndChange form one entry. The history owns its notes, never the objects they name:
/// handlers free logically deleted or created objects through their owners when an entry is applied for good
/// (hnmApply) or discarded from the redo end (hnmAbout).
class TGR32_History {
 public:
  static constexpr int DefaultDepth = 100;
  static constexpr int MinDepth = 1;
  static constexpr int MaxDepth = 1000;

  TGR32_History();
  /// Frees the notes without calling handlers (their targets may be freed already).
  virtual ~TGR32_History();
  TGR32_History(const TGR32_History&) = delete;
  TGR32_History& operator=(const TGR32_History&) = delete;

  // ---- recording ----

  /// Opens the entry being recorded, or joins it one level deeper. Adds Target (unless null or present) and
  /// Handler (unless null or present). False, with nothing opened, when the history is disabled.
  [[nodiscard]] bool BeginChange(THistoryTarget* Target = nullptr, const THistoryHandler* Handler = nullptr);
  /// Closes one level. The outermost level stores the entry when it is valid (a target, a value, a handler, and
  /// no level closed with Valid false); otherwise the entry is reverted and freed. Does nothing when no entry
  /// is open.
  void EndChange(bool Valid);
  /// Records one value in the entry being recorded: BeginChange, SetValue, EndChange(true). False when the
  /// history is disabled (then nothing is recorded).
  bool RecordValue(THistoryTarget* Target, const THistoryHandler* Handler, const QString& Name,
                   const THistoryValue& NewValue, const THistoryValue& OldValue);

  // ---- undo and redo ----

  /// Undo and Redo do nothing while disabled, while an entry is being recorded, or while handlers run.
  void Undo();
  void Redo();
  bool UndoEnable() const;
  bool RedoEnable() const;

  // ---- entries ----

  /// Null: frees every entry (handlers see hnmDestroy). Otherwise frees every entry that changed Target.
  void Clear(THistoryTarget* Target = nullptr);
  /// Appends a finished note: the redo end is discarded, the note appended, the list trimmed to Depth.
  void Add(std::unique_ptr<TGR32_HistoryNote> Note);
  /// Takes Note out of the list without freeing it; null when it is not there.
  std::unique_ptr<TGR32_HistoryNote> Remove(TGR32_HistoryNote* Note);
  /// Removes Target from every note, so that no handler is called with it any more. Call before freeing an
  /// object that notes may still name.
  void ForgetTarget(const THistoryTarget* Target);

  /// The text values recorded under value names ending with Suffix, both sides (before and after),
  /// in every stored entry and in the entry being recorded: everything undo, redo or closing the open
  /// change as not valid can put back. Appended to List in entry order, duplicates kept.
  void GetStringValues(QStringList& List, QStringView Suffix) const;

  /// A new history name: "1", "2", … counted over the whole program run, never reused.
  static void GenName(QString& Name);
  static QString GenName();

  // ---- properties ----

  bool Enable() const { return FEnable; }
  void SetEnable(bool Value) { FEnable = Value; }
  int Index() const { return FIndex; }
  /// Lowering the index frees the entries past it (applied ones get hnmApply, undone ones hnmAbout) and reports
  /// once; raising it redoes entries up to it. Clamped to 0…Count.
  void SetIndex(int Value);
  int Depth() const { return FDepth; }
  /// Clamped to MinDepth…MaxDepth; lowering it frees the oldest entries.
  void SetDepth(int Value);
  int Count() const { return int(FNotes.size()); }
  TGR32_HistoryNote& Notes(int Index) const { return *FNotes[size_t(Index)]; }
  /// The entry being recorded, or null.
  TGR32_HistoryNote* ChangingNote() const { return FActiveNote.get(); }
  /// Nesting depth of open changes.
  int ChangeLevel() const { return FActiveRef; }
  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  /// Change notification (single listener).
  std::function<void(TGR32_History&)> OnRebuild;
  void DoOnRebuild();

  // ---- persistence: "Enable" and "Depth" ----

  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent) const;

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent) const;

 private:
  friend class TGR32_HistoryNote;
  void TruncateRedo();
  void TrimToDepth();

  bool FEnable = false;
  int FIndex = 0;
  int FDepth = DefaultDepth;
  std::vector<std::unique_ptr<TGR32_HistoryNote>> FNotes;
  std::unique_ptr<TGR32_HistoryNote> FActiveNote;
  int FActiveRef = 0;
  bool FActiveValid = true;                         // false once any level of the open entry closed not valid
  int FNotifying = 0;                               // handlers running
  std::vector<TGR32_HistoryNote*> FNotifyingNotes;  // notes whose handlers run now (maybe out of FNotes already)
  bool FRebuildEnable = true;
};

/// Keeps one history change open for a scope: the change is reverted on scope exit unless Commit() was called,
/// so an early return or an exception cannot leave it open or half-recorded.
class THistoryChangeScope {
 public:
  explicit THistoryChangeScope(TGR32_History& History, THistoryTarget* Target = nullptr,
                               const THistoryHandler* Handler = nullptr)
      : FHistory(History), FOpen(History.BeginChange(Target, Handler)) {}
  /// Reverting runs handlers; an exception from one is logged here, since a destructor cannot pass it on.
  ~THistoryChangeScope();
  THistoryChangeScope(const THistoryChangeScope&) = delete;
  THistoryChangeScope& operator=(const THistoryChangeScope&) = delete;

  /// Whether BeginChange succeeded (false on a disabled history: nothing is recorded).
  bool Active() const { return FOpen; }
  void Commit() {
    if (FOpen) {
      FOpen = false;
      FHistory.EndChange(true);
    }
  }
  /// Closes the change now as not valid: it is reverted.
  void Cancel() {
    if (FOpen) {
      FOpen = false;
      FHistory.EndChange(false);
    }
  }

 private:
  TGR32_History& FHistory;
  bool FOpen;
};

}  // namespace mozaro
