// One history change around the whole run of a dialog.
#include "app/toolkit/DialogHistoryRun.h"

#include <QDialog>
#include <QtGlobal>

#include <exception>
#include <functional>

#include "app/toolkit/DelayedApply.h"
#include "engine/TGR32_CoreProject.h"
#include "history/TGR32_History.h"

namespace mozaro::app {

TDialogHistoryRun::TDialogHistoryRun(TGR32_CoreProject& Project)
    : FProject(Project), FHistory(Project.History()), FSaved(Project.Saved()), FModifed(Project.Modifed()) {
  FJoined = FHistory.ChangingNote() != nullptr;
  if (!FHistory.Enable()) {
    FHistory.SetEnable(true);
    FSwitchedOn = true;
  }
  FOpen = FHistory.BeginChange();
}

TDialogHistoryRun::~TDialogHistoryRun() {
  try {
    Rollback();
  } catch (const std::exception& E) {
    qWarning("Rolling back a dialog's changes failed: %s", E.what());
  } catch (...) {
    qWarning("Rolling back a dialog's changes failed");
  }
  if (FSwitchedOn) FHistory.SetEnable(false);
}

bool TDialogHistoryRun::Changed() const {
  const TGR32_HistoryNote* Note = FHistory.ChangingNote();
  return FOpen && Note && !Note->Names().empty();
}

void TDialogHistoryRun::RestoreFlags() {
  FProject.SetSaved(FSaved);
  FProject.SetModifed(FModifed);
}

void TDialogHistoryRun::Commit() {
  if (!FOpen) return;
  const bool Changes = Changed();
  FOpen = false;
  if (FSwitchedOn && !FJoined) {
    // Keep the changes, store no undo step: the entry goes in and straight out again. The depth is
    // raised meanwhile so that storing it does not push an older entry off for good.
    const TGR32_HistoryNote* Note = FHistory.ChangingNote();
    const int Depth = FHistory.Depth();
    if (FHistory.Count() >= Depth) FHistory.SetDepth(FHistory.Count() + 1);
    FHistory.EndChange(true);
    for (int I = FHistory.Count() - 1; I >= 0; --I) {
      if (&FHistory.Notes(I) != Note) continue;
      FHistory.Remove(&FHistory.Notes(I));  // freed here: its handlers see hnmDestroy and do nothing
      break;
    }
    FHistory.SetDepth(Depth);
  } else {
    FHistory.EndChange(true);
  }
  if (FSwitchedOn) {
    FHistory.SetEnable(false);
    FSwitchedOn = false;
  }
  if (!Changes && !FJoined) RestoreFlags();
}

void TDialogHistoryRun::Rollback() {
  if (!FOpen) return;
  FOpen = false;
  FHistory.EndChange(false);
  if (FSwitchedOn) {
    FHistory.SetEnable(false);
    FSwitchedOn = false;
  }
  // Everything recorded is back as it was, so is the document.
  if (!FJoined) RestoreFlags();
}

bool ExecDialogInHistory(QDialog& Dialog, TGR32_CoreProject& Project, TDelayedApply* Delayed) {
  TDialogHistoryRun Run(Project);
  bool Failed = false;
  // The dialog's own failure handler runs too; it is given back however the run ends.
  struct THook {
    TDelayedApply* Delayed;
    std::function<void()> Previous;
    ~THook() {
      if (Delayed) Delayed->OnFailure = std::move(Previous);
    }
  } Hook{Delayed, Delayed ? Delayed->OnFailure : std::function<void()>()};
  if (Delayed) {
    Delayed->OnFailure = [&Failed, &Dialog, Previous = Hook.Previous] {
      Failed = true;
      if (Previous) Previous();
      Dialog.reject();
    };
  }
  const bool Accepted = Dialog.exec() == QDialog::Accepted && !Failed;
  if (!Accepted) {
    if (Delayed) Delayed->Discard();
    Run.Rollback();
    return false;
  }
  if (Delayed) Delayed->Flush();
  if (Failed) return false;  // the scope's end rolls back
  Run.Commit();
  return true;
}

}  // namespace mozaro::app
