// One history change around the whole run of a dialog that edits the document.
#pragma once

namespace mozaro {
class TGR32_CoreProject;
class TGR32_History;
}  // namespace mozaro

class QDialog;

namespace mozaro::app {

class TDelayedApply;

/// Brackets a dialog's run in one change of the project's history: Commit (OK) keeps everything
/// as one undo step; Rollback (Cancel, Escape, the title bar's close) and the end of the scope
/// without Commit (an exception) put everything back. With the history switched off the run still
/// records, on a history switched on just for it, so that a rollback restores what the dialog
/// changed through the same recorded values; a commit then keeps the changes and stores no undo
/// step. A run that changed nothing (or was rolled back) leaves the project's Saved and Modifed
/// flags as they were. Inside a change the caller opened, the run joins it: a rollback then marks
/// the caller's whole change not valid, as the history's nesting does.
class TDialogHistoryRun {
 public:
  explicit TDialogHistoryRun(TGR32_CoreProject& Project);
  ~TDialogHistoryRun();
  TDialogHistoryRun(const TDialogHistoryRun&) = delete;
  TDialogHistoryRun& operator=(const TDialogHistoryRun&) = delete;

  void Commit();
  void Rollback();
  /// Whether the run is still open (neither committed nor rolled back).
  bool Open() const { return FOpen; }
  /// Whether anything was recorded since the run opened (for a joined change: in the whole change).
  bool Changed() const;

 private:
  void RestoreFlags();

  TGR32_CoreProject& FProject;
  TGR32_History& FHistory;
  bool FSaved;
  bool FModifed;
  bool FSwitchedOn = false;  // the history was off and is on for the run only
  bool FJoined = false;      // the run joined a change the caller opened
  bool FOpen = false;
};

/// Runs Dialog modally inside one history change of Project. True when it was accepted: a pending
/// delayed change is applied first and the run is committed. Otherwise the pending change is
/// discarded and the run rolled back. When applying a delayed change fails (it throws), Delayed
/// closes the dialog and the run is rolled back even if OK was pressed; the exception goes on to
/// the application's handler. Exceptions from committing pass to the caller after the rollback.
bool ExecDialogInHistory(QDialog& Dialog, TGR32_CoreProject& Project, TDelayedApply* Delayed = nullptr);

}  // namespace mozaro::app
