// The autosave: a recovery copy of an unsaved document after a minute of idle time.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/toolkit/RecoveryCopies.h"
#include "storage/Archive.h"

class QLockFile;

namespace mozaro {
class TGR32_CoreProject;
}

namespace mozaro::app {

/// Writes a recovery copy of the document into the user's "Recovery/" folder while it has unsaved
/// changes: Interval seconds after the last change or input, never while the owner says it is busy
/// (a drag, a modal window, the progress window): then it tries again shortly, so a copy is delayed
/// but never skipped. The document's tree is taken on the calling (UI) thread at once; the archive
/// is packed on a worker thread by the same atomic writer a save uses, so the input stays with the
/// user. The document's path, flags and history are never touched; the copy notes the document's
/// own path and the time. While a copy exists this instance holds its lock, so another instance's
/// start does not offer it. The worker is joined before the object goes.
class TAutosave : public QObject {
  Q_OBJECT
 public:
  static constexpr int RetryMs = 2000;

  explicit TAutosave(TGR32_CoreProject& Project, QObject* Parent = nullptr);
  ~TAutosave() override;

  /// Seconds of idle time before a copy; 0 turns the autosave off (a copy already written stays
  /// until the document is saved or closed).
  void SetInterval(int Seconds);
  int Interval() const { return FInterval; }
  /// Asked when the idle time is over: true puts the copy off by RetryMs.
  void SetBusyPredicate(std::function<bool()> Busy) { FBusy = std::move(Busy); }
  /// The folder of the copies; RecoveryFolder() by default (tests give their own).
  void SetFolder(const QString& Folder) { FFolder = Folder; }

  /// The document changed or the user did something: the idle time starts again.
  void Touch();
  /// Another document is shown now: the previous copy goes, the new document gets a key of its own.
  void NewDocument();
  /// The document was saved, closed cleanly or discarded: its copy goes.
  void Discard();
  /// A restored copy becomes the current document's copy: kept (and held) until the document is
  /// saved or closed, and replaced by its next copy.
  void Adopt(const QString& Archive);
  /// Takes the snapshot now and starts packing it; false when there is nothing to keep, a pack is
  /// running, or the snapshot cannot be taken.
  bool WriteNow();
  /// Waits for a running pack and handles its end.
  void Wait();
  bool Running() const { return FWorker.joinable(); }
  /// The current document's copy (it may not exist yet).
  const QString& Archive() const { return FArchive; }
  /// The writer the worker runs (the project archive writer; tests put a failing one in).
  std::function<TArchiveResult(const QString&, const std::vector<TArchiveEntry>&)> Writer;

 signals:
  /// A pack ended. A failure keeps the previous copy as it was.
  void Written(bool Ok, const QString& Reason);
  /// The first failure of this document's copies (a full disk): the owner tells the user once.
  void FirstFailure(const QString& Reason);

 private:
  void OnIdle();
  void Finish();
  QString Folder();
  void ReleaseLock();

  TGR32_CoreProject& FProject;
  QTimer FIdle;
  int FInterval = AutosaveDefaultInterval;
  std::function<bool()> FBusy;
  QString FFolder;
  QString FUntitledKey;
  QString FArchive;       // the copy of the current document
  QString FPending;       // the archive the running pack writes
  QString FStaging;       // the tree the running pack reads
  QString FPendingTitle, FPendingPath;
  QDateTime FPendingTime;
  std::unique_ptr<QLockFile> FLock;
  std::thread FWorker;
  TArchiveResult FResult;
  uint64_t FGeneration = 0;
  bool FDirty = false;
  bool FFailureTold = false;
};

}  // namespace mozaro::app
