// The delayed apply of the property dialogs: a control's change reaches the document after a pause.
#pragma once

#include <QObject>

#include <functional>

class QTimer;

namespace mozaro::app {

/// Applies a dialog's control changes to the document after a pause (WTimer: 500 ms in the property
/// dialogs, 100 ms in the shape editor), so that a burst of typing or dragging a slider is applied
/// once. A change replaces the pending change of the same control and restarts the pause; a change
/// of another control first applies the pending one, so no edit is lost. OK flushes, Cancel
/// discards (ExecDialogInHistory does both). Colour and browse buttons act on the click; only the
/// value they produce goes through here.
class TDelayedApply : public QObject {
  Q_OBJECT
 public:
  static constexpr int Pause = 500;
  static constexpr int ShortPause = 100;

  explicit TDelayedApply(QObject* Parent = nullptr, int Interval = Pause);

  /// Records Apply as the pending change of Source and restarts the pause.
  void Change(const QObject* Source, std::function<void()> Apply);
  /// Applies the pending change (if any) and then Apply at once: for actions that must not wait.
  void ApplyNow(std::function<void()> Apply);
  /// Applies the pending change now, if any.
  void Flush();
  /// Forgets the pending change.
  void Discard();

  bool Pending() const { return bool(FPending); }
  const QObject* PendingSource() const { return FSource; }
  int Interval() const;
  QTimer* Timer() const { return WTimer; }

  /// Called before each change is applied (the dialogs hide their hint there).
  std::function<void()> OnBeforeApply;
  /// Called when applying a change throws, before the exception goes on; ExecDialogInHistory closes
  /// the dialog from here so that the run is rolled back.
  std::function<void()> OnFailure;

 private:
  void Run(std::function<void()> Apply);

  QTimer* WTimer;
  std::function<void()> FPending;
  const QObject* FSource = nullptr;  // identity only, never dereferenced
  bool FApplying = false;
};

}  // namespace mozaro::app
