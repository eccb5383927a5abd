// The autosave of the open document.
#include "app/main/Autosave.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "engine/TGR32_CoreProject.h"

namespace mozaro::app {

// The default Writer is the project archive writer; tests may swap it before any pack starts. The
// idle timer is single-shot, so each restart replaces the running countdown instead of adding a
// second one.
TAutosave::TAutosave(TGR32_CoreProject& Project, QObject* Parent) : QObject(Parent), FProject(Project) {
  Writer = [](const QString& Target, const std::vector<TArchiveEntry>& Entries) { return WriteArchive(Target, Entries); };
  FIdle.setSingleShot(true);
  connect(&FIdle, &QTimer::timeout, this, &TAutosave::OnIdle);
}

// The worker's lambda reads FPending, FResult and Writer through this, so it is joined before any
// member is destroyed. A staging tree that no Finish removed is deleted afterwards.
TAutosave::~TAutosave() {
  if (FWorker.joinable()) FWorker.join();
  if (!FStaging.isEmpty()) QFile::remove(FStaging);
}

// The value is clamped to 0 through AutosaveMaxInterval. A positive interval restarts the
// countdown only while a change is unsaved: SetInterval(90) with FDirty set starts a 90000 ms
// countdown, and without FDirty it starts nothing.
void TAutosave::SetInterval(int Seconds) {
  FInterval = std::clamp(Seconds, 0, AutosaveMaxInterval);
  if (FInterval == 0)
    FIdle.stop();
  else if (FDirty)
    FIdle.start(FInterval * 1000);
}

// Each call restarts the whole interval, so a copy is made only after Interval seconds with no
// further change or input.
void TAutosave::Touch() {
  FDirty = true;
  if (FInterval > 0) FIdle.start(FInterval * 1000);
}

// Any busy sign puts the copy off by RetryMs (2000 ms) and leaves FDirty set, so the copy is
// delayed, not dropped: the owner's predicate, a held mouse button, a modal or pop-up widget, or a
// pack still running.
void TAutosave::OnIdle() {
  if (!FDirty || FInterval == 0) return;
  const bool Busy = (FBusy && FBusy()) || QGuiApplication::mouseButtons() != Qt::NoButton ||
                    QApplication::activeModalWidget() || QApplication::activePopupWidget() || Running();
  if (Busy) {
    FIdle.start(RetryMs);
    return;
  }
  WriteNow();
}

// The folder is resolved on first use; a folder given by SetFolder is kept as it is.
QString TAutosave::Folder() {
  if (FFolder.isEmpty()) FFolder = RecoveryFolder();
  return FFolder;
}

// FDirty is cleared before the snapshot, so a Touch during the pack marks the document again. A
// saved document, or one without pages, returns false with nothing pending.
bool TAutosave::WriteNow() {
  if (Running()) return false;
  FDirty = false;
  if (FProject.Saved() || FProject.Pages().Count() == 0) return false;
  const QString Dir = Folder();
  const QString Path = FProject.Path();
  // Only an absolute path counts as the document's own file. Otherwise the path text, or the
  // default project name, is the title. One key is made per untitled document and reused, so each
  // later copy replaces the earlier one.
  const bool OwnFile = !Path.isEmpty() && QFileInfo(Path).isAbsolute();
  QString Title = OwnFile ? QFileInfo(Path).completeBaseName() : Path;
  if (Title.isEmpty()) Title = TGR32_CoreProject::DefaultProjectName();
  if (!OwnFile && FUntitledKey.isEmpty()) FUntitledKey = RecoveryKey(QString());
  const QString Target = Dir.isEmpty() ? QString() : RecoveryArchive(Dir, Title, OwnFile ? RecoveryKey(Path) : FUntitledKey);
  // An empty target means the recovery folder is missing. FDirty is set again for the next idle
  // time, and FirstFailure is emitted only once until NewDocument.
  if (Target.isEmpty()) {
    FDirty = true;
    if (!FFailureTold) {
      FFailureTold = true;
      emit FirstFailure(QStringLiteral("cannot make the recovery folder"));
    }
    return false;
  }
  // The lock follows the target: a renamed document takes the new target's lock and lets the old
  // one go. tryLock(0) does not wait, so a copy held by another instance is left alone.
  if (!FLock || FLock->fileName() != RecoveryLock(Target)) {
    auto Lock = std::make_unique<QLockFile>(RecoveryLock(Target));
    Lock->setStaleLockTime(0);
    // Another instance keeps a copy of the same document: that one is its business.
    if (!Lock->tryLock(0)) return false;
    FLock = std::move(Lock);
  }
  // The staging tree is named from Dir, a dot, the archive's file name and ".tree". It lives until
  // Finish or the destructor removes it.
  FStaging = Dir + QLatin1Char('.') + QFileInfo(Target).fileName() + QStringLiteral(".tree");
  std::vector<TArchiveEntry> Entries;
  // The snapshot is taken here on the calling thread. On failure the partial tree is removed and
  // the countdown starts again.
  if (!FProject.SnapshotForArchive(FStaging, Entries)) {
    QFile::remove(FStaging);
    FStaging.clear();
    FDirty = true;
    if (FInterval > 0) FIdle.start(FInterval * 1000);
    return false;
  }
  // These fields are set before the thread starts: the worker reads FPending, and Finish reads all
  // of them.
  FPending = Target;
  FPendingTitle = Title;
  FPendingPath = OwnFile ? QFileInfo(Path).absoluteFilePath() : QString();
  FPendingTime = QDateTime::currentDateTime();
  // The generation keeps a late queued call away from a newer pack. For example, Wait finishes
  // pack 1, WriteNow starts pack 2, and pack 1's queued call then sees 1 != 2 and does nothing.
  const uint64_t Generation = ++FGeneration;
  FWorker = std::thread([this, Generation, Entries = std::move(Entries)] {
    FResult = Writer(FPending, Entries);
    QMetaObject::invokeMethod(
        this, [this, Generation] {
          if (Generation == FGeneration) Finish();
        },
        Qt::QueuedConnection);
  });
  return true;
}

// A pack that Wait has already handled leaves nothing joinable, so a later queued call returns
// here. Success needs both the archive and its note.
void TAutosave::Finish() {
  if (!FWorker.joinable()) return;
  FWorker.join();
  QFile::remove(FStaging);
  FStaging.clear();
  const bool Ok = FResult.Ok() && WriteRecoveryNote(FPending, FPendingTitle, FPendingPath, FPendingTime);
  // An older copy under another name is removed only after the new one exists.
  if (Ok) {
    // A document whose name changed leaves its older copy behind only until the new one is there.
    if (!FArchive.isEmpty() && FArchive != FPending) RemoveRecoveryCopy(FArchive);
    FArchive = FPending;
    emit Written(true, QString());
    return;
  }
  const QString Reason = FResult.Ok() ? QStringLiteral("cannot write the note of the copy") : FResult.Reason;
  // The previous copy is as it was (the writer replaces it atomically or not at all); the next
  // idle time tries again.
  FDirty = true;
  if (FInterval > 0) FIdle.start(FInterval * 1000);
  emit Written(false, Reason);
  if (!FFailureTold) {
    FFailureTold = true;
    emit FirstFailure(Reason);
  }
}

// This blocks in Finish's join until the worker ends, then handles the result at once.
void TAutosave::Wait() {
  if (FWorker.joinable()) Finish();
}

void TAutosave::ReleaseLock() { FLock.reset(); }

// Wait comes first, so a running pack cannot write the copy again after it is removed here.
void TAutosave::Discard() {
  Wait();
  FIdle.stop();
  FDirty = false;
  if (!FArchive.isEmpty()) RemoveRecoveryCopy(FArchive);
  FArchive.clear();
  ReleaseLock();
}

// If another instance holds the copy's lock, nothing is adopted and the current state stays.
void TAutosave::Adopt(const QString& Archive) {
  auto Lock = std::make_unique<QLockFile>(RecoveryLock(Archive));
  Lock->setStaleLockTime(0);
  if (!Lock->tryLock(0)) return;
  FLock = std::move(Lock);
  FArchive = Archive;
  // A document without a file of its own keeps the key of its copy, so its next copy replaces it.
  const QStringList Parts = QFileInfo(Archive).fileName().split(QLatin1Char('.'));
  // The key is the second-to-last dot-separated part of the file name, counted from the end, so
  // dots in the title do not matter: "My.Album.K.ext" gives "K".
  if (Parts.size() >= 3) FUntitledKey = Parts[Parts.size() - 2];
}

// The untitled key and the one-time failure notice are reset, so the next document gets a key and
// a warning of its own.
void TAutosave::NewDocument() {
  Discard();
  FUntitledKey.clear();
  FFailureTold = false;
}

}  // namespace mozaro::app
