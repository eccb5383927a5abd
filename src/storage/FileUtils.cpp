/*
 * Wraps POSIX calls for file presence, creation, deletion, copying and listing, and implements
 * TAtomicFile, which writes through a transient sibling file. Open resolves symbolic links and
 * sweeps leftovers of earlier writes under an exclusive folder flock. It then takes a shared flock
 * and creates a randomly named transient with O_EXCL, which Write, WriteFile or Reopen fill.
 * Commit syncs and closes it, renames it over the resolved target and syncs the folder. Every
 * failure inside TAtomicFile goes through Fail, which keeps the first errno and message and
 * discards the transient; CopyFile and WriteFileAtomic drive the Open, Write, Commit sequence.
 */
#include "storage/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace mozaro {

namespace {

// Converts to the local 8-bit file-name encoding that the POSIX calls below expect.
QByteArray Native(const QString& Path) { return QFile::encodeName(Path); }

// Follow picks stat (through links) or lstat (the link itself); an empty encoded path is refused
// before any system call.
bool StatPath(const QString& Path, struct stat& St, bool Follow) {
  const QByteArray N = Native(Path);
  if (N.isEmpty()) return false;
  return (Follow ? ::stat(N.constData(), &St) : ::lstat(N.constData(), &St)) == 0;
}

// Everything before the last slash: "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
QString FolderOf(const QString& Path) {
  const qsizetype Slash = Path.lastIndexOf(u'/');
  if (Slash < 0) return QStringLiteral(".");
  if (Slash == 0) return QStringLiteral("/");
  return Path.left(Slash);
}

// Flushes the folder entry so a completed rename survives a crash; an open failure is ignored
// because the renamed data is already in place.
void SyncFolder(const QString& Folder) {
  const int Fd = ::open(Native(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  // Some file systems refuse fsync on a folder (EINVAL); the rename itself has happened by then.
  (void)::fsync(Fd);
  ::close(Fd);
}

}  // namespace

// ---- presence and folders ----------------------------------------------------------------------------

bool ExistFile(const QString& Path) {
  struct stat St {};
  // Follows links, so a dangling link counts as absent.
  return StatPath(Path, St, true) && S_ISREG(St.st_mode);
}

bool ExistFolder(const QString& Path) {
  struct stat St {};
  return StatPath(Path, St, true) && S_ISDIR(St.st_mode);
}

bool CreateFile(const QString& Path) {
  if (Path.isEmpty()) return false;
  // An existing file is returned untouched; the open below has no O_TRUNC, so a file that appears
  // meanwhile keeps its content too.
  if (ExistFile(Path)) return true;
  // For a bare name FolderOf gives ".", which already exists.
  if (!CreateFolder(FolderOf(Path))) return false;
  const int Fd = ::open(Native(Path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (Fd < 0) return false;
  ::close(Fd);
  // Rechecks that a regular file now sits at Path rather than trusting the open alone.
  return ExistFile(Path);
}

bool CreateFolder(const QString& Path) {
  if (Path.isEmpty()) return false;
  if (ExistFolder(Path)) return true;
  // mkpath creates every missing level; a fresh stat then confirms a folder is really there.
  return QDir().mkpath(Path) && ExistFolder(Path);
}

bool DeleteFile(const QString& Path) {
  struct stat St {};
  // lstat judges a link by itself, so only the link is removed, never what it points to.
  if (!StatPath(Path, St, false)) return errno == ENOENT;
  if (S_ISDIR(St.st_mode)) return false;
  // ENOENT here covers a file removed by someone else between the stat and the unlink.
  return ::unlink(Native(Path).constData()) == 0 || errno == ENOENT;
}

bool DeleteFolder(const QString& Path) {
  struct stat St {};
  if (!StatPath(Path, St, false)) return errno == ENOENT;
  // A link standing in for the folder is unlinked and its target left untouched.
  if (S_ISLNK(St.st_mode)) return ::unlink(Native(Path).constData()) == 0;
  if (!S_ISDIR(St.st_mode)) return false;
  // removeRecursively removes links found inside without descending into them.
  return QDir(Path).removeRecursively();
}

bool CopyFile(const QString& Target, const QString& Source, QString* ErrorText) {
  QFile In(Source);
  struct stat St {};
  // The regular-file check follows links and refuses FIFOs and devices before any read could
  // block.
  if (!StatPath(Source, St, true) || !S_ISREG(St.st_mode) || !In.open(QIODevice::ReadOnly)) {
    if (ErrorText) *ErrorText = QStringLiteral("Cannot read %1").arg(Source);
    return false;
  }
  // On any early return Out's destructor discards the transient, so Target stays as it was.
  TAtomicFile Out(Target);
  if (!Out.Open()) {
    if (ErrorText) *ErrorText = Out.ErrorText();
    return false;
  }
  // One 64 KiB buffer is reused; read returns 0 at the end of Source.
  QByteArray Buffer(1 << 16, Qt::Uninitialized);
  for (;;) {
    const qint64 N = In.read(Buffer.data(), Buffer.size());
    if (N < 0) {
      if (ErrorText) *ErrorText = QStringLiteral("Cannot read %1: %2").arg(Source, In.errorString());
      return false;
    }
    if (N == 0) break;
    if (!Out.Write(Buffer.constData(), size_t(N))) {
      if (ErrorText) *ErrorText = Out.ErrorText();
      return false;
    }
  }
  if (!Out.Commit()) {
    if (ErrorText) *ErrorText = Out.ErrorText();
    return false;
  }
  return true;
}

QStringList GetFiles(const QString& Folder) {
  QStringList Names;
  QDir Dir(Folder);
  if (Folder.isEmpty() || !Dir.exists()) return Names;
  // Hidden and System make dot-files and special entries visible; isFile then keeps only regular
  // files, links followed.
  const QFileInfoList Infos = Dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
  for (const QFileInfo& Info : Infos) {
    if (Info.isFile()) Names.append(Info.fileName());
  }
  // Code-point order: stable across locales and machines.
  std::sort(Names.begin(), Names.end());
  return Names;
}

namespace {

// Marks names this writer creates; TransientSiblings matches on it.
constexpr QLatin1StringView KTransientMark("mozaro-");

// Exactly six ASCII letters or digits, the same alphabet Open draws its suffixes from.
bool IsSuffixOfSix(QStringView Suffix) {
  return Suffix.size() == 6 && std::all_of(Suffix.begin(), Suffix.end(), [](QChar C) {
           return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9');
         });
}

}  // namespace

/// Holds a flock on a folder for as long as it lives; Locked() is false when the lock was not granted.
class TFolderLock {
 public:
  // Operation is a flock mode such as LOCK_SH or LOCK_EX | LOCK_NB; interrupted calls are retried,
  // and an open failure leaves Locked false.
  TFolderLock(const QString& Folder, int Operation) {
    FHandle = ::open(Native(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FHandle < 0) return;
    int Result;
    do Result = ::flock(FHandle, Operation);
    while (Result != 0 && errno == EINTR);
    FLocked = Result == 0;
  }
  ~TFolderLock() {
    if (FHandle >= 0) ::close(FHandle);  // closing releases the lock
  }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  bool Locked() const { return FLocked; }

 private:
  int FHandle = -1;
  bool FLocked = false;
};

QStringList TransientSiblings(const QString& Target) {
  QStringList Found;
  const QString Folder = FolderOf(Target);
  // For Target "/d/a.son": Folder "/d", Prefix "a.son.mozaro-".
  const QString Prefix = Target.mid(Target.lastIndexOf(u'/') + 1) + u'.' + KTransientMark;
  // A plain directory read: only names that match are looked at further, however full the folder is.
  QStringList Names;
  if (DIR* Dir = ::opendir(Native(Folder).constData())) {
    const QByteArray NativePrefix = Native(Prefix);
    while (const dirent* Entry = ::readdir(Dir))
      if (std::strncmp(Entry->d_name, NativePrefix.constData(), size_t(NativePrefix.size())) == 0)
        Names.append(QFile::decodeName(Entry->d_name));
    ::closedir(Dir);
  }
  // Sorted so callers get a stable order.
  std::sort(Names.begin(), Names.end());
  for (const QString& Name : Names) {
    if (!Name.startsWith(Prefix)) continue;
    // "<name>.mozaro-XXXXXX", or "<name>.mozaro-XXXXXX.YYYYYY" that libzip builds inside it.
    const QStringView Rest = QStringView(Name).mid(Prefix.size());
    // Rest is six characters, or thirteen with a dot at index 6, e.g. "Ab3xY9" or "Ab3xY9.Qw12Er".
    const bool Ours = IsSuffixOfSix(Rest) || (Rest.size() == 13 && Rest[6] == u'.' && IsSuffixOfSix(Rest.left(6)) &&
                                               IsSuffixOfSix(Rest.mid(7)));
    struct stat St {};
    // lstat leaves links and folders that happen to match alone; only regular files are reported.
    if (Ours && StatPath(Folder + u'/' + Name, St, false) && S_ISREG(St.st_mode)) Found.append(Folder + u'/' + Name);
  }
  return Found;
}

int RemoveStaleTransients(const QString& Target) {
  // Every writer holds a shared lock on the folder while its transient exists, so an exclusive lock
  // granted here means that no write into this folder is in progress, in this process or any other.
  TFolderLock Exclusive(FolderOf(Target), LOCK_EX | LOCK_NB);
  // LOCK_NB makes a busy folder return 0 at once instead of waiting for the writers.
  if (!Exclusive.Locked()) return 0;
  int Removed = 0;
  for (const QString& Path : TransientSiblings(Target))
    if (::unlink(Native(Path).constData()) == 0) ++Removed;
  return Removed;
}

QString ResolveLinkTarget(const QString& Path, int* Errno) {
  QString Current = Path;
  // Each hop lstats Current; a missing path or a non-link ends the walk and is returned as it is.
  for (int Hop = 0; Hop < 40; ++Hop) {
    struct stat St {};
    if (!StatPath(Current, St, false) || !S_ISLNK(St.st_mode)) return Current;
    char Buffer[4096];
    // readlink adds no terminator, so only the N bytes it reports are used.
    const ssize_t N = ::readlink(Native(Current).constData(), Buffer, sizeof(Buffer) - 1);
    if (N < 0) {
      if (Errno) *Errno = errno;
      return {};
    }
    const QString Link = QFile::decodeName(QByteArray(Buffer, N));
    // A relative link is resolved against the link's own folder: "/d/a" pointing to "b/c" gives
    // "/d/b/c".
    Current = QDir::isAbsolutePath(Link) ? Link : FolderOf(Current) + u'/' + Link;
  }
  if (Errno) *Errno = ELOOP;
  return {};
}

// ---- atomic writer -----------------------------------------------------------------------------------

TAtomicFile::TAtomicFile(QString Target) : FTarget(std::move(Target)) {}

TAtomicFile::~TAtomicFile() {
  // An uncommitted writer removes its transient, leaving the target untouched.
  if (!FCommitted) Discard();
}

// Only the first errno and message are kept, so failures during cleanup cannot hide the cause;
// e.g. "Cannot write /d/a.son: No space left on device". Returns false so callers can return its
// result directly.
bool TAtomicFile::Fail(const char* What, int Errno) {
  if (FError == 0) {
    FError = Errno;
    FErrorText = QStringLiteral("Cannot %1 %2: %3")
                     .arg(QString::fromLatin1(What), FTarget, QString::fromLocal8Bit(std::strerror(Errno)));
  }
  Discard();
  return false;
}

bool TAtomicFile::Open() {
  // A writer opens once; a second call, or one after Commit, returns false without recording an
  // error.
  if (FHandle >= 0 || FCommitted) return false;
  if (FTarget.isEmpty()) return Fail("write", ENOENT);
  int Errno = 0;
  FResolved = ResolveLinkTarget(FTarget, &Errno);
  // ENOENT is the fallback when no errno came back.
  if (FResolved.isEmpty()) return Fail("write", Errno ? Errno : ENOENT);
  struct stat Old {};
  const bool HaveOld = StatPath(FResolved, Old, true);
  // A folder at the target gives EISDIR; a FIFO, device or socket gives EINVAL.
  if (HaveOld && !S_ISREG(Old.st_mode)) return Fail("write", S_ISDIR(Old.st_mode) ? EISDIR : EINVAL);
  // Renaming over a read-only file would succeed in a writable folder; a file the user protected stays.
  if (HaveOld && ::access(Native(FResolved).constData(), W_OK) != 0) return Fail("write", errno);

  // Leftovers of writes that were killed before they finished go first; then this write holds the folder
  // shared until its transient is renamed or removed, so that nobody sweeps it away meanwhile.
  RemoveStaleTransients(FResolved);
  // The sweep's exclusive lock is released when its TFolderLock is destroyed; this shared lock is
  // held in FFolderLock until Commit or Discard.
  FFolderLock = std::make_unique<TFolderLock>(FolderOf(FResolved), LOCK_SH);
  // Up to 100 random names are tried; only EEXIST moves on to the next one.
  for (int Try = 0; Try < 100; ++Try) {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString Suffix;
    // bounded(62) indexes the 62 letters and digits, excluding the terminating zero.
    for (int I = 0; I < 6; ++I) Suffix.append(QLatin1Char(Letters[QRandomGenerator::global()->bounded(62)]));
    const QString Candidate = FResolved + u'.' + KTransientMark + Suffix;
    // 0666 lets the umask decide a new file's mode, as for any other file the user creates.
    const int Fd =
        ::open(Native(Candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (Fd >= 0) {
      FHandle = Fd;
      FTransient = Candidate;
      // 07777 carries the old permission, setuid, setgid and sticky bits over to the replacement;
      // a failure is ignored.
      if (HaveOld) (void)::fchmod(Fd, Old.st_mode & 07777);
      return true;
    }
    if (errno != EEXIST) return Fail("create a file next to", errno);
  }
  return Fail("create a file next to", EEXIST);
}

bool TAtomicFile::Write(const char* Data, size_t Size) {
  // Writing without an open transient records EBADF.
  if (FHandle < 0) return Fail("write", EBADF);
  while (Size > 0) {
    // Loops over short writes; an interrupted call is retried.
    const ssize_t N = ::write(FHandle, Data, Size);
    if (N < 0) {
      if (errno == EINTR) continue;
      return Fail("write", errno);
    }
    // A zero-byte write is treated as ENOSPC so the loop cannot spin.
    if (N == 0) return Fail("write", ENOSPC);
    Data += N;
    Size -= size_t(N);
  }
  return true;
}

bool TAtomicFile::WriteFile(const QString& Source) {
  if (FHandle < 0) return Fail("write", EBADF);
  const int In = ::open(Native(Source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (In < 0) return Fail("read", errno);
  bool Ok = true;
  // copy_file_range lets the kernel move the bytes (or share extents); fall back to read/write where it
  // is not offered between these two file systems.
  bool Fallback = false;
  for (;;) {
    // Null offsets use and advance both files' positions, so data is appended; each call moves up
    // to 1 GiB until the source returns 0.
    const ssize_t N = ::copy_file_range(In, nullptr, FHandle, nullptr, size_t(1) << 30, 0);
    if (N > 0) continue;
    if (N == 0) break;
    if (errno == EINTR) continue;
    // These errors mean the kernel will not copy between these descriptors; the fallback continues
    // from In's current offset, so bytes already copied are not repeated.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
      Fallback = true;
      break;
    }
    Ok = Fail("write", errno);
    break;
  }
  if (Ok && Fallback) {
    std::vector<char> Buffer(size_t(1) << 20);
    for (;;) {
      const ssize_t N = ::read(In, Buffer.data(), Buffer.size());
      if (N < 0 && errno == EINTR) continue;
      if (N < 0) {
        Ok = Fail("read", errno);
        break;
      }
      if (N == 0) break;
      // Write has already recorded the failure through Fail.
      if (!Write(Buffer.data(), size_t(N))) {
        Ok = false;
        break;
      }
    }
  }
  ::close(In);
  return Ok;
}

bool TAtomicFile::Reopen() {
  if (FHandle < 0) return Fail("write", EBADF);
  struct stat Mode {};
  // The mode is read from the transient Open created (with the old target's bits) before an
  // external writer's rename replaces it.
  const bool HaveMode = ::fstat(FHandle, &Mode) == 0;
  ::close(FHandle);
  // O_APPEND makes later Writes extend the content the external writer left.
  FHandle = ::open(Native(FTransient).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (FHandle < 0) return Fail("write", errno);
  if (HaveMode) (void)::fchmod(FHandle, Mode.st_mode & 07777);
  return true;
}

bool TAtomicFile::Commit() {
  if (FHandle < 0) return Fail("write", EBADF);
  // Data reaches the disk before the rename, so the target never names a file whose bytes are
  // missing after a crash.
  if (::fdatasync(FHandle) != 0) return Fail("sync", errno);
  const int Fd = FHandle;
  // Cleared before close so Discard cannot close the descriptor a second time after a failed
  // close.
  FHandle = -1;
  if (::close(Fd) != 0) return Fail("close", errno);
  // Renames onto FResolved, so a symbolic-link target keeps its link and the file it names is
  // replaced.
  if (::rename(Native(FTransient).constData(), Native(FResolved).constData()) != 0) return Fail("replace", errno);
  // Cleared at once so a later Discard cannot unlink what is now the target.
  FTransient.clear();
  FCommitted = true;
  FFolderLock.reset();
  SyncFolder(FolderOf(FResolved));
  return true;
}

// Can be called repeatedly; each step runs only if its resource is still held.
void TAtomicFile::Discard() {
  if (FHandle >= 0) {
    ::close(FHandle);
    FHandle = -1;
  }
  if (!FTransient.isEmpty()) {
    ::unlink(Native(FTransient).constData());
    FTransient.clear();
  }
  FFolderLock.reset();
}

bool WriteFileAtomic(const QString& Target, const QByteArray& Data, QString* ErrorText) {
  TAtomicFile File(Target);
  // Short-circuits at the first failure; File's destructor then removes the transient.
  const bool Ok = File.Open() && File.Write(Data) && File.Commit();
  if (!Ok && ErrorText) *ErrorText = File.ErrorText();
  return Ok;
}

}  // namespace mozaro
