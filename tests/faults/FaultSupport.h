// What the fault tests share: child processes with limits, mounts that fail the way disks do, folder
// snapshots that show stray files, and the locations of the Debian-shipped image corpora.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace mozaro::faults {

// ---------------------------------------------------------------- files

inline QByteArray ReadBytes(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& Path, const QByteArray& Data) {
  QFile F(Path);
  return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Data) == Data.size();
}

/// Every entry below Folder (relative name → kind, size and content digest), links not followed: two
/// snapshots differ when anything was created, changed or removed.
using TSnapshot = std::map<QString, QByteArray>;
inline TSnapshot Snapshot(const QString& Folder) {
  TSnapshot S;
  QDirIterator It(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString Path = It.next();
    const QFileInfo Info(Path);
    QByteArray Value;
    if (Info.isSymLink()) {
      Value = "link:" + QFile::encodeName(Info.symLinkTarget());
    } else if (Info.isDir()) {
      Value = "dir";
    } else {
      Value = "file:" + QByteArray::number(Info.size()) + ":" +
              QCryptographicHash::hash(ReadBytes(Path), QCryptographicHash::Sha256).toHex();
    }
    S[QDir(Folder).relativeFilePath(Path)] = Value;
  }
  return S;
}

/// The names of a snapshot, for readable failure messages.
inline std::string Names(const TSnapshot& S) {
  std::string Out;
  for (const auto& [Name, Value] : S) Out += Name.toStdString() + " ";
  return Out;
}

// ---------------------------------------------------------------- child processes

struct TChildResult {
  bool Exited = false;
  int ExitCode = -1;
  int Signal = 0;
  /// Growth of the resident set above what the child had at its start (VmHWM after a peak reset), in KiB.
  int64_t PeakGrowthKB = -1;
};

namespace detail {
inline int64_t StatusKB(const char* Key) {
  QFile F(QStringLiteral("/proc/self/status"));
  if (!F.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& Line : F.readAll().split('\n'))
    if (Line.startsWith(Key)) return Line.mid(qsizetype(std::strlen(Key))).trimmed().split(' ').value(0).toLongLong();
  return -1;
}
}  // namespace detail

/// Runs Body in a forked child (its return value is the exit code) after Prepare, and reports how it ended
/// and how much its resident memory grew while Body ran. The child never returns into the test.
inline TChildResult RunInChild(const std::function<int()>& Body, const std::function<void()>& Prepare = {}) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) return {};
  const pid_t Pid = ::fork();
  if (Pid < 0) return {};
  if (Pid == 0) {
    ::close(Pipe[0]);
    if (Prepare) Prepare();
    // Reset the peak so that it measures the body alone.
    if (const int Fd = ::open("/proc/self/clear_refs", O_WRONLY); Fd >= 0) {
      (void)!::write(Fd, "5", 1);
      ::close(Fd);
    }
    const int64_t Before = detail::StatusKB("VmRSS:");
    const int Code = Body();
    const int64_t Growth = detail::StatusKB("VmHWM:") - Before;
    (void)!::write(Pipe[1], &Growth, sizeof Growth);
    ::_exit(Code);
  }
  ::close(Pipe[1]);
  TChildResult R;
  int64_t Growth = -1;
  if (::read(Pipe[0], &Growth, sizeof Growth) == ssize_t(sizeof Growth)) R.PeakGrowthKB = Growth;
  ::close(Pipe[0]);
  int Status = 0;
  while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  R.Exited = WIFEXITED(Status);
  R.ExitCode = R.Exited ? WEXITSTATUS(Status) : -1;
  R.Signal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
  return R;
}

/// A program run to its end: exit code, output and error text.
struct TRun {
  int Code = -1;
  QString Out, Err;
};
inline TRun RunProgram(const QString& Program, const QStringList& Args, int TimeoutMs = 30000) {
  QProcess P;
  P.setProgram(Program);
  P.setArguments(Args);
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  P.setProcessEnvironment(Env);
  P.start();
  TRun R;
  if (!P.waitForStarted(TimeoutMs) || !P.waitForFinished(TimeoutMs)) {
    P.kill();
    P.waitForFinished();
    R.Err = QStringLiteral("did not finish");
    return R;
  }
  R.Code = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  R.Out = QString::fromUtf8(P.readAllStandardOutput());
  R.Err = QString::fromUtf8(P.readAllStandardError());
  return R;
}

// ---------------------------------------------------------------- mounts and flags

/// A mount on an existing folder, undone when the object goes away. Mounting needs CAP_SYS_ADMIN:
/// callers skip with Why when it is refused.
class TScopedMount {
 public:
  TScopedMount() = default;
  TScopedMount(const TScopedMount&) = delete;
  TScopedMount& operator=(const TScopedMount&) = delete;
  ~TScopedMount() { Unmount(); }

  /// A tmpfs of Bytes (rounded up to whole pages by the kernel) on Folder.
  bool Tmpfs(const QString& Folder, int64_t Bytes, QString* Why) {
    const QByteArray Options = "size=" + QByteArray::number(qint64(Bytes)) + ",mode=0755";
    return Mount("tmpfs", Folder, "tmpfs", 0, Options.constData(), Why);
  }
  /// Source shown read-only at Folder (a bind mount remounted read-only).
  bool ReadOnlyBind(const QString& Source, const QString& Folder, QString* Why) {
    if (!Mount(QFile::encodeName(Source).constData(), Folder, nullptr, MS_BIND, nullptr, Why)) return false;
    if (::mount(nullptr, QFile::encodeName(Folder).constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
        0) {
      if (Why) *Why = QStringLiteral("read-only remount refused: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
      return false;
    }
    return true;
  }
  void Unmount() {
    if (FFolder.isEmpty()) return;
    (void)::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH);
    FFolder.clear();
  }

 private:
  bool Mount(const char* Source, const QString& Folder, const char* Type, unsigned long Flags, const char* Data,
             QString* Why) {
    if (::mount(Source, QFile::encodeName(Folder).constData(), Type, Flags, Data) != 0) {
      if (Why) *Why = QStringLiteral("mount refused: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
      return false;
    }
    FFolder = Folder;
    return true;
  }
  QString FFolder;
};

/// Sets or clears the immutable attribute (chattr +i); false with Why where the file system or the
/// privileges do not allow it.
inline bool SetImmutable(const QString& Path, bool On, QString* Why = nullptr) {
  const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) {
    if (Why) *Why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  int Flags = 0;
  bool Ok = ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
  if (Ok) {
    Flags = On ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
    Ok = ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
  }
  if (!Ok && Why) *Why = QStringLiteral("chattr refused: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  ::close(Fd);
  return Ok;
}

// ---------------------------------------------------------------- corpora

/// Image test files shipped by golang-1.19-src and golang-golang-x-image-dev (read in place).
inline QString GoPngTestdata() { return QStringLiteral("/usr/share/go-1.19/src/image/png/testdata"); }
inline QString GoPngSuite() { return GoPngTestdata() + QStringLiteral("/pngsuite"); }
inline QString GoImageTestdata() { return QStringLiteral("/usr/share/go-1.19/src/image/testdata"); }
inline QString XImageTestdata() { return QStringLiteral("/usr/share/gocode/src/golang.org/x/image/testdata"); }
inline bool HaveGoCorpus() { return QFileInfo(GoImageTestdata() + QStringLiteral("/video-001.jpeg")).isFile(); }
inline bool HaveXImageCorpus() { return QFileInfo(XImageTestdata() + QStringLiteral("/video-001.tiff")).isFile(); }

// ---------------------------------------------------------------- skips

/// CI=true: the machine was prepared by scripts/setup, so every tool and corpus the fault tests use
/// is installed (strace, setpriv, the Go corpora). MOZARO_ALLOW_FAULT_SKIPS=1 lifts that for a
/// CI-like run on a machine set up otherwise.
inline bool ToolsAreInstalled() {
  return qEnvironmentVariable("CI") == u"true" && qEnvironmentVariable("MOZARO_ALLOW_FAULT_SKIPS") != u"1";
}

}  // namespace mozaro::faults

/// Leaves a fault test because a tool or corpus that scripts/setup installs is missing. Under CI
/// that is a failure, so that a green run never hides a fault test that did not run; what the
/// machine itself refuses (a mount, ptrace, chattr on its file system) stays a plain GTEST_SKIP.
#define MOZARO_SKIP_WITHOUT_TOOL(Why)                                  \
  do {                                                                 \
    if (::mozaro::faults::ToolsAreInstalled()) {                       \
      FAIL() << "CI: " << Why << " (scripts/setup installs it)";       \
    } else {                                                           \
      GTEST_SKIP() << Why;                                             \
    }                                                                  \
  } while (0)
