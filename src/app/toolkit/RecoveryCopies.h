// Recovery copies: what the autosave leaves in the user's "Recovery/" folder and the start reads.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace mozaro::app {

/// One recovery copy: the archive, its note (the document's own path and the time of the copy) and
/// the lock its writer holds while it runs.
struct TRecoveryCopy {
  QString Archive;       ///< ".../Recovery/<name>.<key>.cpf"
  QString Title;         ///< the document's name as the user knows it
  QString OriginalPath;  ///< the document's own file; empty for a document never saved
  QDateTime Time;        ///< when the copy was written
  bool Damaged = false;  ///< the note or the archive cannot be read: the copy can only be deleted
};

/// Seconds of idle time before a recovery copy is written; 0 writes none.
inline constexpr int AutosaveDefaultInterval = 60;
inline constexpr int AutosaveMaxInterval = 3600;
/// The setting holding them ("Autosave.Interval"); a missing or bad value gives the default.
int ReadAutosaveInterval();
bool WriteAutosaveInterval(int Seconds);

/// The folder of the copies ("Recovery/" in the user's data folder), made 0700 when missing; empty
/// when it cannot be made.
QString RecoveryFolder();

/// The key that tells documents apart in the folder: a hash of the document's own path, so two
/// documents of one name from different folders never share a copy; a document without a file
/// gets a fresh random key.
QString RecoveryKey(const QString& OriginalPath);

/// The archive of the copy for a document of that title and key in Folder.
QString RecoveryArchive(const QString& Folder, const QString& Title, const QString& Key);
/// The note beside an archive, and the lock its writer holds.
QString RecoveryNote(const QString& Archive);
QString RecoveryLock(const QString& Archive);

/// Writes the note of Archive (atomically); false when it cannot be written.
bool WriteRecoveryNote(const QString& Archive, const QString& Title, const QString& OriginalPath,
                       const QDateTime& Time);

/// The copies in Folder that no running instance holds, newest first. A copy whose note or archive
/// cannot be read is listed as damaged; nothing here throws or blocks on a bad file.
QList<TRecoveryCopy> OrphanRecoveryCopies(const QString& Folder);

/// Removes the archive, its note and a stale lock; true when none of them is left.
bool RemoveRecoveryCopy(const QString& Archive);

}  // namespace mozaro::app
