/*
 * Makes a private folder for this process under a base folder, removes it again on destruction,
 * and sweeps such folders left behind by processes that have ended. The constructor builds a
 * mkdtemp template from the user id, the process id and six X's. CleanStale parses those two ids
 * back out of folder names and probes the process with kill(Pid, 0). FPath stays empty when
 * creation fails, and both IsValid and the destructor depend on that.
 */
#include "storage/TTempFolder.h"

#include "storage/FileUtils.h"
#include "storage/TManagerFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace mozaro {

namespace {

// The real user id is part of every name, so CleanStale can pick out this user's folders; uid 1000
// gives "mozaro-1000-".
QString Prefix() { return QStringLiteral("mozaro-%1-").arg(::getuid()); }

}  // namespace

TTempFolder::TTempFolder(const QString& Parent) {
  const QString Base = Parent.isEmpty() ? TempFolderPath() : FolderNormalize(Parent);
  // mkdtemp rewrites the six X's in place, so the template must be a writable buffer; for example
  // "<base>mozaro-1000-4242-XXXXXX".
  QByteArray Template = QFile::encodeName(Base + Prefix() + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
  // mkdtemp creates the folder 0700 with a name nobody could have prepared.
  if (::mkdtemp(Template.data())) FPath = FolderNormalize(QFile::decodeName(Template));
}

TTempFolder::~TTempFolder() {
  // chopped(1) drops the trailing "/" that Path carries. The result is ignored because a
  // destructor has no way to report it.
  if (!FPath.isEmpty()) (void)DeleteFolder(FPath.chopped(1));
}

int TTempFolder::CleanStale(const QString& Parent) {
  const QString Base = Parent.isEmpty() ? TempFolderPath() : FolderNormalize(Parent);
  static const QRegularExpression Pattern(QStringLiteral("^mozaro-(\\d+)-(\\d+)-[A-Za-z0-9]{6}$"));
  int Removed = 0;
  const QStringList Names = QDir(Base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QString& Name : Names) {
    const QRegularExpressionMatch M = Pattern.match(Name);
    // The name must end in exactly six alphanumerics, as mkdtemp produces, and must carry this
    // user's uid.
    if (!M.hasMatch() || M.captured(1).toUInt() != ::getuid()) continue;
    const QString Path = Base + Name;
    struct stat St {};
    // lstat is used instead of stat, so a symlink with a matching name is skipped rather than
    // followed, and the real owner must match as well as the name.
    if (::lstat(QFile::encodeName(Path).constData(), &St) != 0 || !S_ISDIR(St.st_mode) || St.st_uid != ::getuid())
      continue;
    bool PidOk = false;
    const pid_t Pid = pid_t(M.captured(2).toInt(&PidOk));
    // A pid of 0 or below would make kill address a process group, so such names are skipped.
    if (!PidOk || Pid <= 0) continue;
    // ESRCH: no such process. EPERM means one runs (under another user), so the folder stays.
    if (::kill(Pid, 0) == 0 || errno != ESRCH) continue;
    if (DeleteFolder(Path)) ++Removed;
  }
  return Removed;
}

}  // namespace mozaro
