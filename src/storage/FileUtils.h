// File helpers: presence checks, folders, copies, listings and the atomic writer every user file goes through.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>

namespace mozaro {

/// True when Path names a regular file (symbolic links followed).
bool ExistFile(const QString& Path);
/// True when Path names a folder (symbolic links followed).
bool ExistFolder(const QString& Path);

/// Creates an empty file, making its folders; an existing file is left as it is.
[[nodiscard]] bool CreateFile(const QString& Path);
/// Creates the folder and every missing folder above it.
[[nodiscard]] bool CreateFolder(const QString& Path);
/// Removes a file or a symbolic link (never what the link points to). A missing file counts as removed.
[[nodiscard]] bool DeleteFile(const QString& Path);
/// Removes a folder and its contents without following symbolic links; a link in place of the folder
/// is removed itself. A missing folder counts as removed.
[[nodiscard]] bool DeleteFolder(const QString& Path);
/// Copies Source over Target atomically: Target is either its old self or a complete copy afterwards.
[[nodiscard]] bool CopyFile(const QString& Target, const QString& Source, QString* ErrorText = nullptr);
/// Names (not paths) of the regular files in Folder, sorted by code point; empty when Folder is missing.
QStringList GetFiles(const QString& Folder);

/// Writes a file so that a failure at any point leaves the old target byte-identical: the data goes into a
/// transient sibling "<name>.mozaro-XXXXXX" in the target's folder, which is synced, renamed over the target and
/// followed by a sync of the folder. A symbolic-link target is written through to the file it names and the
/// link is kept. The error number of the first failing call is kept for the message.
class TFolderLock;

class TAtomicFile {
 public:
  explicit TAtomicFile(QString Target);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  /// Creates the transient sibling. False (with ErrorText) when the folder cannot take it.
  [[nodiscard]] bool Open();
  [[nodiscard]] bool Write(const char* Data, size_t Size);
  [[nodiscard]] bool Write(const QByteArray& Data) { return Write(Data.constData(), size_t(Data.size())); }
  /// Appends the whole file at Source, copied inside the kernel where the file systems allow it.
  [[nodiscard]] bool WriteFile(const QString& Source);
  /// For writers that produce the transient themselves by renaming their own file over TransientPath()
  /// (libzip does): takes the file now at TransientPath() as the content to commit.
  [[nodiscard]] bool Reopen();
  /// Syncs and renames the transient over the target. After a failure the transient is gone.
  [[nodiscard]] bool Commit();
  /// Removes the transient; the target is untouched. Called by the destructor unless committed.
  void Discard();

  const QString& Target() const { return FTarget; }
  const QString& TransientPath() const { return FTransient; }
  /// errno of the failing call (0 when none).
  int Error() const { return FError; }
  const QString& ErrorText() const { return FErrorText; }

 private:
  bool Fail(const char* What, int Errno);
  QString FTarget;
  QString FResolved;
  QString FTransient;
  int FHandle = -1;
  int FError = 0;
  QString FErrorText;
  bool FCommitted = false;
  std::unique_ptr<TFolderLock> FFolderLock;
};

/// Writes Data to Target through TAtomicFile.
[[nodiscard]] bool WriteFileAtomic(const QString& Target, const QByteArray& Data, QString* ErrorText = nullptr);

/// Leftovers of interrupted atomic writes of Target: regular files "<name>.mozaro-XXXXXX" beside it (and
/// "<name>.mozaro-XXXXXX.YYYYYY", libzip's file inside one), sorted. Only names this writer makes match, so
/// a user's "<name>.backup" is never one of them.
QStringList TransientSiblings(const QString& Target);

/// Removes Target's transient siblings when no atomic write into its folder is in progress (writers hold a
/// shared flock on the folder); returns how many were removed. Every atomic write of Target calls it
/// first, so that the leftovers of a killed save are gone after the next save of the same file.
int RemoveStaleTransients(const QString& Target);

/// Follows symbolic links from Path (at most 40 hops, then ELOOP) and returns the final path, which may not
/// exist yet. Empty with Errno set on a loop or an unreadable link.
QString ResolveLinkTarget(const QString& Path, int* Errno = nullptr);

}  // namespace mozaro
