/*
 * Implements TSandbox. The constructor makes a unique folder under the starting TMPDIR, creates
 * the subfolders, and points HOME, the XDG variables and TMPDIR into them, saving the old values.
 * The destructor restores those values and then removes the folder. Snapshot walks the sandbox and
 * any watched folders with lstat into a map keyed by path, and Changes compares two such maps
 * while skipping allowed paths. SandboxTest gives each case its own sandbox through SetUp and
 * TearDown.
 */
#include "Sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mozaro::test {

namespace {

// The order matches the Values array in the constructor: each variable is set to the folder at the
// same index.
const char* const Variables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};

QString Normal(const QString& Path) { return QDir::cleanPath(Path); }

// Maps the file-type bits of st_mode to the one-letter Kind codes of TSandboxEntry.
char KindOf(mode_t Mode) {
  if (S_ISREG(Mode)) return 'f';
  if (S_ISDIR(Mode)) return 'd';
  if (S_ISLNK(Mode)) return 'l';
  if (S_ISFIFO(Mode)) return 'p';
  if (S_ISSOCK(Mode)) return 's';
  if (S_ISCHR(Mode)) return 'c';
  if (S_ISBLK(Mode)) return 'b';
  return '?';
}

/// Hash of a regular file, read without following links and without blocking.
std::string FileDigest(const std::string& Path) {
  // O_NOFOLLOW refuses links, and O_NONBLOCK keeps opening a FIFO from hanging. If the open fails,
  // the digest is the text "unreadable".
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return "unreadable";
  QCryptographicHash Hash(QCryptographicHash::Sha1);
  char Buffer[1 << 16];
  for (;;) {
    const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
    // A read interrupted by a signal is retried. End of file or any other error stops the loop
    // with whatever was hashed so far.
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    Hash.addData(QByteArrayView(Buffer, N));
  }
  ::close(Fd);
  return Hash.result().toHex().toStdString();
}

void Walk(const std::string& Path, TSandboxSnapshot& Out) {
  struct stat St {};
  if (::lstat(Path.c_str(), &St) != 0) return;
  TSandboxEntry E;
  E.Kind = KindOf(St.st_mode);
  E.Mode = uint32_t(St.st_mode & 07777);
  // Folders get size and mtime 0, so adding a file inside one shows only as "created" for the file
  // and not also as a changed folder.
  E.Size = E.Kind == 'd' ? 0 : int64_t(St.st_size);
  E.MTimeNs = E.Kind == 'd' ? 0 : int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
  E.Inode = St.st_ino;
  if (E.Kind == 'f') {
    E.Digest = FileDigest(Path);
  } else if (E.Kind == 'l') {
    char Target[4096];
    // One byte is held back and the length N is used directly, since readlink adds no terminator.
    // A failed readlink leaves the target empty.
    const ssize_t N = ::readlink(Path.c_str(), Target, sizeof Target - 1);
    E.Digest = N >= 0 ? std::string(Target, size_t(N)) : std::string();
  }
  Out[Path] = E;
  // lstat does not follow links, so a link to a folder has Kind 'l' and is not descended into.
  if (E.Kind != 'd') return;
  DIR* D = ::opendir(Path.c_str());
  if (!D) return;
  while (const dirent* Ent = ::readdir(D)) {
    const std::string Name = Ent->d_name;
    if (Name == "." || Name == "..") continue;
    // Joining with "/" directly would give "//name" when the walk starts at the root.
    Walk(Path == "/" ? "/" + Name : Path + "/" + Name, Out);
  }
  ::closedir(D);
}

// Tests whether Path equals an allowed folder or lies below it. The "/" required after the prefix
// keeps "/a/bc" from counting as below "/a/b". cleanPath drops a trailing "/", and empty entries
// are skipped.
bool Under(const std::string& Path, const QStringList& Allowed) {
  for (const QString& A : Allowed) {
    const std::string P = Normal(A).toStdString();
    if (P.empty()) continue;
    if (Path == P || (Path.size() > P.size() && Path.compare(0, P.size(), P) == 0 && Path[P.size()] == '/'))
      return true;
  }
  return false;
}

}  // namespace

TSandbox::TSandbox() {
  // The sandbox itself lives in the temporary folder the test started with.
  const char* Outer = std::getenv("TMPDIR");
  // TMPDIR is read before the loop below overwrites it. mkdtemp replaces the X's in place.
  QByteArray Template = QByteArray(Outer && *Outer ? Outer : "/tmp") + "/mozaro-sandbox-XXXXXX";
  // If mkdtemp fails, FRoot stays empty, IsValid is false, and no variable is changed.
  if (!::mkdtemp(Template.data())) return;
  FRoot = Normal(QFile::decodeName(Template));
  // Every path here is built from FRoot, so the list must come after FRoot is set.
  const QString Folders[] = {Home(), Config(), Data(), Cache(), Runtime(), Temp(), Work()};
  for (const QString& F : Folders)
    if (!QDir().mkpath(F)) {
      // A half-built sandbox is removed and FRoot is cleared. The environment is still untouched
      // at this point, so the destructor has nothing to undo.
      QDir(FRoot).removeRecursively();
      FRoot.clear();
      return;
    }
  ::chmod(QFile::encodeName(Runtime()).constData(), 0700);
  const QString Values[] = {Home(), Config(), Data(), Cache(), Runtime(), Temp()};
  for (size_t I = 0; I < std::size(Variables); ++I) {
    const char* Old = std::getenv(Variables[I]);
    // An unset variable is saved as nullopt, so the destructor unsets it again instead of setting
    // it to an empty string.
    FSaved.emplace_back(Variables[I], Old ? std::optional<std::string>(Old) : std::nullopt);
    ::setenv(Variables[I], QFile::encodeName(Values[I]).constData(), 1);
  }
}

TSandbox::~TSandbox() {
  for (const auto& [Name, Value] : FSaved) {
    if (Value)
      ::setenv(Name.c_str(), Value->c_str(), 1);
    else
      ::unsetenv(Name.c_str());
  }
  if (!FRoot.isEmpty()) QDir(FRoot).removeRecursively();
}

QProcessEnvironment TSandbox::Environment() const {
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("HOME"), Home());
  Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Config());
  Env.insert(QStringLiteral("XDG_DATA_HOME"), Data());
  Env.insert(QStringLiteral("XDG_CACHE_HOME"), Cache());
  Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
  Env.insert(QStringLiteral("TMPDIR"), Temp());
  return Env;
}

TSandboxSnapshot TSandbox::Snapshot() const {
  TSandboxSnapshot Out;
  // Keys are the encoded byte paths, the same form Walk builds for child entries.
  if (!FRoot.isEmpty()) Walk(QFile::encodeName(FRoot).toStdString(), Out);
  // Watched folders are walked after the sandbox. A path that appears in both keeps the later
  // entry.
  for (const QString& W : FWatched) Walk(QFile::encodeName(Normal(W)).toStdString(), Out);
  return Out;
}

QStringList TSandbox::Changes(const TSandboxSnapshot& Before, const TSandboxSnapshot& After,
                              const QStringList& Allowed) {
  QStringList Out;
  for (const auto& [Path, Entry] : After) {
    // Allowed paths are skipped in both loops, so they never show as created, changed or removed.
    if (Under(Path, Allowed)) continue;
    const auto It = Before.find(Path);
    if (It == Before.end())
      Out.append(QStringLiteral("created ") + QString::fromStdString(Path));
    else if (!(It->second == Entry))
      Out.append(QStringLiteral("changed ") + QString::fromStdString(Path));
  }
  for (const auto& [Path, Entry] : Before)
    if (!Under(Path, Allowed) && !After.count(Path)) Out.append(QStringLiteral("removed ") + QString::fromStdString(Path));
  return Out;
}

QString TSandbox::ChangesSince(const TSandboxSnapshot& Before, const QStringList& Allowed) const {
  return Changes(Before, Snapshot(), Allowed).join(u'\n');
}

void SandboxTest::SetUp() {
  Box = std::make_unique<TSandbox>();
  // An ASSERT failure in SetUp stops the case before its body runs.
  ASSERT_TRUE(Box->IsValid()) << "cannot create the sandbox folder";
}

// Resetting here restores the environment and removes the folder before the next case builds its
// own sandbox.
void SandboxTest::TearDown() { Box.reset(); }

void SandboxTest::ExpectNoChanges(const TSandboxSnapshot& Before, const QStringList& Allowed) const {
  const QString Changed = Box->ChangesSince(Before, Allowed);
  EXPECT_TRUE(Changed.isEmpty()) << "outside the allowed folders:\n" << Changed.toStdString();
}

}  // namespace mozaro::test
