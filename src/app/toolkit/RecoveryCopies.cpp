// Recovery copies in the user's data folder.
#include "app/toolkit/RecoveryCopies.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

#include <algorithm>

#include "app/toolkit/Settings.h"
#include "storage/SonFile.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

namespace mozaro::app {

namespace {

constexpr QLatin1StringView NoteRoot("TRecoveryNote");
constexpr QLatin1StringView ArchiveSuffix(".cpf");
constexpr QLatin1StringView NoteSuffix(".note");
constexpr QLatin1StringView LockSuffix(".lock");

/// A title as a file name part: what a file system refuses or a shell trips on becomes "_".
QString FileNamePart(const QString& Title) {
  QString Out;
  for (const QChar C : Title.left(60)) Out += C.isLetterOrNumber() || C == u' ' || C == u'-' || C == u'_' ? C : u'_';
  Out = Out.trimmed();
  return Out.isEmpty() ? QStringLiteral("Document") : Out;
}

constexpr QLatin1StringView IntervalValue("Autosave.Interval");

}  // namespace

int ReadAutosaveInterval() {
  bool Ok = false;
  const int Seconds = RegReadString(QString(IntervalValue), QString()).toInt(&Ok);
  return Ok && Seconds >= 0 && Seconds <= AutosaveMaxInterval ? Seconds : AutosaveDefaultInterval;
}

bool WriteAutosaveInterval(int Seconds) {
  return RegWriteString(QString(IntervalValue), QString::number(std::clamp(Seconds, 0, AutosaveMaxInterval)));
}

QString RecoveryFolder() {
  const QString Folder = ManagerFolder().PathCollapse(QStringLiteral("Recovery/"), mffAdvance | mffOverride);
  // Without a user data folder there is no place for copies (never the working folder).
  if (!QDir::isAbsolutePath(Folder)) return {};
  if (!QDir().mkpath(Folder)) return {};
  // The copies hold the user's photos: nobody else reads them.
  QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return QDir(Folder).absolutePath() + QLatin1Char('/');
}

QString RecoveryKey(const QString& OriginalPath) {
  if (OriginalPath.isEmpty()) return QUuid::createUuid().toString(QUuid::Id128).left(12);
  const QByteArray Path = QFileInfo(OriginalPath).absoluteFilePath().toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(Path, QCryptographicHash::Sha256).toHex().left(12));
}

QString RecoveryArchive(const QString& Folder, const QString& Title, const QString& Key) {
  return QDir(Folder).filePath(FileNamePart(Title) + QLatin1Char('.') + Key + ArchiveSuffix);
}

QString RecoveryNote(const QString& Archive) { return Archive + NoteSuffix; }
QString RecoveryLock(const QString& Archive) { return Archive + LockSuffix; }

bool WriteRecoveryNote(const QString& Archive, const QString& Title, const QString& OriginalPath,
                       const QDateTime& Time) {
  TSonTag Root{QString(NoteRoot)};
  Root.Add(QStringLiteral("Title"), Title);
  Root.Add(QStringLiteral("Path"), OriginalPath);
  Root.Add(QStringLiteral("Time"), Time.toUTC().toString(Qt::ISODateWithMs));
  return SaveSonFile(RecoveryNote(Archive), Root);
}

QList<TRecoveryCopy> OrphanRecoveryCopies(const QString& Folder) {
  QList<TRecoveryCopy> Copies;
  if (Folder.isEmpty()) return Copies;
  // The tree a killed writer was packing (".<copy>.tree") is of no use once nobody holds its copy.
  for (const QFileInfo& Staging : QDir(Folder).entryInfoList({QStringLiteral(".*.tree")}, QDir::Files | QDir::Hidden)) {
    QLockFile Lock(RecoveryLock(Staging.dir().filePath(Staging.completeBaseName().mid(1))));
    Lock.setStaleLockTime(0);
    if (!Lock.tryLock(0)) continue;
    QFile::remove(Staging.absoluteFilePath());
    Lock.unlock();
  }
  const QFileInfoList Files =
      QDir(Folder).entryInfoList({QStringLiteral("*") + ArchiveSuffix}, QDir::Files | QDir::NoSymLinks | QDir::Hidden);
  for (const QFileInfo& File : Files) {
    const QString Archive = File.absoluteFilePath();
    // A copy whose writer still runs (this instance or another) is that writer's business.
    QLockFile Lock(RecoveryLock(Archive));
    Lock.setStaleLockTime(0);
    if (!Lock.tryLock(0)) continue;
    Lock.unlock();
    TRecoveryCopy Copy;
    Copy.Archive = Archive;
    Copy.Time = File.lastModified();
    TSonTag Root;
    TSonLimits Limits;
    Limits.MaxBytes = 64 * 1024;
    if (LoadSonFile(RecoveryNote(Archive), QString(NoteRoot), Root, nullptr, Limits)) {
      Root.ReadString(u"Title", Copy.Title);
      Root.ReadString(u"Path", Copy.OriginalPath);
      QString Time;
      if (Root.ReadString(u"Time", Time)) {
        const QDateTime Stamp = QDateTime::fromString(Time, Qt::ISODateWithMs);
        if (Stamp.isValid()) Copy.Time = Stamp.toLocalTime();
      }
    } else {
      Copy.Damaged = true;
    }
    if (Copy.Title.isEmpty()) Copy.Title = File.completeBaseName().section(QLatin1Char('.'), 0, -2);
    // A cheap look only (a copy may be large): an archive starts with a ZIP entry. A copy whose data
    // proves bad later fails to open with the open flow's own message and can then be deleted.
    QFile Data(Archive);
    if (!Data.open(QIODevice::ReadOnly) || Data.read(4) != QByteArrayLiteral("PK\x03\x04")) Copy.Damaged = true;
    Copies.append(Copy);
  }
  std::sort(Copies.begin(), Copies.end(), [](const TRecoveryCopy& A, const TRecoveryCopy& B) { return A.Time > B.Time; });
  return Copies;
}

bool RemoveRecoveryCopy(const QString& Archive) {
  for (const QString& File : {Archive, RecoveryNote(Archive)})
    if (QFileInfo::exists(File) && !QFile::remove(File)) return false;
  // The lock goes only when nobody holds it.
  QLockFile Lock(RecoveryLock(Archive));
  Lock.setStaleLockTime(0);
  if (Lock.tryLock(0)) Lock.unlock();
  return !QFileInfo::exists(Archive) && !QFileInfo::exists(RecoveryNote(Archive));
}

}  // namespace mozaro::app
