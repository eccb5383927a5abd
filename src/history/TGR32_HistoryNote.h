// One undo entry: the objects it changed, their values before and after, and the handlers that restore them.
#pragma once

#include "history/THistoryHandler.h"
#include "history/THistoryValue.h"

#include <QHash>
#include <QString>

#include <vector>

namespace mozaro {

class TGR32_History;

/// One undo entry. It records, under value names unique to each object, the value before the entry's first
/// change and after its last one. The note owns its lists, not its targets; freeing it notifies its handlers
/// with hnmDestroy.
class TGR32_HistoryNote {
 public:
  /// Throws EGR32_QvoException when History is null.
  explicit TGR32_HistoryNote(TGR32_History* History);
  virtual ~TGR32_HistoryNote();
  TGR32_HistoryNote(const TGR32_HistoryNote&) = delete;
  TGR32_HistoryNote& operator=(const TGR32_HistoryNote&) = delete;

  /// Not owned.
  TGR32_History* History() const { return FHistory; }
  TGR32_HistoryNoteMode Mode() const { return FMode; }

  /// Records a value while this note is being recorded and the history is enabled; does nothing otherwise.
  /// The first call for a name keeps Old as the undo value; later calls replace only the redo value.
  void SetValue(const QString& Name, const THistoryValue& NewValue, const THistoryValue& OldValue);
  /// The value for the current mode: the undo value in hnmUndo, the redo value in hnmRedo, integer 0 in other
  /// modes. False (and integer 0) when the name is not in the note.
  bool GetValue(const QString& Name, THistoryValue& Value) const;
  bool GetValue(const QString& Name, THistoryValue& RedoValue, THistoryValue& UndoValue) const;
  bool HasValue(const QString& Name) const { return IndexOfName(Name) >= 0; }

  // ---- contents ----

  /// Objects changed in this entry, each once, in order of first change. An entry is null after ForgetTarget.
  const std::vector<THistoryTarget*>& Targets() const { return FTargetList; }
  bool HasTarget(const THistoryTarget* Target) const;
  const std::vector<QString>& Names() const { return FNameValue; }
  const std::vector<THistoryValue>& RedoValues() const { return FRedoValue; }
  const std::vector<THistoryValue>& UndoValues() const { return FUndoValue; }
  const std::vector<const THistoryHandler*>& Handlers() const { return FOnEventList; }

  void AddTarget(THistoryTarget* Target);
  void AddHandler(const THistoryHandler* Handler);
  /// Drops Target from the note so that no handler is called with it any more. An owner that frees an object
  /// from inside a handler (hnmApply of a ".Delete", hnmAbout of a ".Create") calls this first, through
  /// TGR32_History::ForgetTarget.
  void ForgetTarget(const THistoryTarget* Target);

  // ---- notifications ----

  virtual void NotifyUndo();
  virtual void NotifyRedo();
  virtual void NotifyApply();
  virtual void NotifyAbout();

 protected:
  /// Calls, with the history disabled, each handler from the last to the first for each target from the last
  /// to the first.
  virtual void DoNotify();

 private:
  friend class TGR32_History;
  void Notify(TGR32_HistoryNoteMode Mode);
  int IndexOfName(const QString& Name) const;

  TGR32_History* FHistory;  // not owned
  TGR32_HistoryNoteMode FMode = TGR32_HistoryNoteMode::hnmUnknown;
  std::vector<THistoryTarget*> FTargetList;  // not owned
  std::vector<QString> FNameValue;
  std::vector<THistoryValue> FRedoValue;
  std::vector<THistoryValue> FUndoValue;
  std::vector<const THistoryHandler*> FOnEventList;  // not owned
  QHash<QString, int> FNameIndex;                    // position of each name in FNameValue
};

}  // namespace mozaro
