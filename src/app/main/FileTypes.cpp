// The two document types and the program made known to the desktop.
#include "app/main/FileTypes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "app/toolkit/Global.h"

namespace mozaro::app {

namespace {

/// Quotes an Exec argument the way desktop launchers read it back (reserved characters escaped).
QString QuoteExec(const QString& Path) {
  QString Out;
  for (const QChar C : Path) {
    if (C == QLatin1Char('"') || C == QLatin1Char('`') || C == QLatin1Char('$') || C == QLatin1Char('\\'))
      Out += QLatin1Char('\\');
    Out += C;
  }
  // A field code would be expanded by the launcher: a literal percent sign is doubled.
  Out.replace(QLatin1Char('%'), QStringLiteral("%%"));
  // The whole line is a string value, where a backslash is itself escaped once more.
  Out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return QLatin1Char('"') + Out + QLatin1Char('"');
}

/// Writes Bytes to Path atomically unless the file already holds exactly them; true when the file
/// holds them afterwards.
bool WriteIfChanged(const QString& Path, const QByteArray& Bytes, bool* Changed) {
  // A file that already holds exactly Bytes is left untouched, and Changed is not set. Changed is
  // only ever set to true, so callers start it at false and one flag can gather several files.
  QFile Old(Path);
  if (Old.open(QIODevice::ReadOnly) && Old.readAll() == Bytes) return true;
  Old.close();
  // The parent folders are created first. QSaveFile writes to a temporary file and replaces Path
  // only on commit, so a failed write leaves the old file as it was.
  if (!QDir().mkpath(QFileInfo(Path).absolutePath())) return false;
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit()) {
    qWarning("file types: cannot write %s", qPrintable(Path));
    return false;
  }
  *Changed = true;
  return true;
}

// The tool is looked up on the search path and started detached, so start-up does not wait for it.
// A missing tool is skipped without notice.
void RunIfPresent(const QString& Program, const QStringList& Arguments) {
  const QString Found = QStandardPaths::findExecutable(Program);
  if (!Found.isEmpty()) QProcess::startDetached(Found, Arguments);
}

}  // namespace

// %1 is the quoted executable and %f is the launcher's own field code for one file. The MimeType
// line lists both document types.
QString DesktopEntryText(const QString& Executable) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Version=1.4\n"
             "Name=Mozaro\n"
             "GenericName=Photo Collage Editor\n"
             "GenericName[ru]=Редактор фотоколлажей\n"
             "Comment=Make photo collages, print and export them\n"
             "Comment[ru]=Фотоколлажи: создание, печать и экспорт\n"
             "Exec=%1 %f\n"
             "Icon=mozaro\n"
             "Terminal=false\n"
             "Categories=Graphics;2DGraphics;RasterGraphics;Photography;Qt;\n"
             "MimeType=%2;%3;\n"
             "Keywords=collage;photo;print;template;\n"
             "StartupWMClass=mozaro\n")
      .arg(QuoteExec(Executable), QLatin1String(ProjectMimeType), QLatin1String(TemplateMimeType));
}

QString MimePackageText() {
  return QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"application/x-mozaro-project\">\n"
      "    <comment>Mozaro Project</comment>\n"
      "    <comment xml:lang=\"ru\">Проект Mozaro</comment>\n"
      "    <sub-class-of type=\"application/zip\"/>\n"
      "    <icon name=\"application-x-mozaro-project\"/>\n"
      "    <glob pattern=\"*.cpf\"/>\n"
      "  </mime-type>\n"
      "  <mime-type type=\"application/x-mozaro-template\">\n"
      "    <comment>Mozaro Template</comment>\n"
      "    <comment xml:lang=\"ru\">Шаблон Mozaro</comment>\n"
      "    <sub-class-of type=\"application/zip\"/>\n"
      "    <icon name=\"application-x-mozaro-template\"/>\n"
      "    <glob pattern=\"*.ctf\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n");
}

// With the switch set, this returns true at once, writes nothing and leaves Written untouched.
bool RegisterFileTypes(const QString& Executable, const QString& DataHome, const QString& IconFolder,
                       TFileTypeFiles* Written) {
  if (qEnvironmentVariableIsSet(EnvNoRegister)) return true;
  TFileTypeFiles Files;
  Files.DesktopFile = DataHome + QStringLiteral("/applications/") + QLatin1String(DesktopFileName);
  Files.MimePackage = DataHome + QStringLiteral("/mime/packages/mozaro.xml");
  bool Ok = true;
  bool DesktopChanged = false, MimeChanged = false, IconsChanged = false;
  // Ok gathers failures with &=, so one file that cannot be written does not stop the rest.
  Ok &= WriteIfChanged(Files.DesktopFile, DesktopEntryText(Executable).toUtf8(), &DesktopChanged);
  Ok &= WriteIfChanged(Files.MimePackage, MimePackageText().toUtf8(), &MimeChanged);
  if (!IconFolder.isEmpty() && QFileInfo(IconFolder).isDir()) {
    // Each PNG keeps its path relative to IconFolder: IconFolder/48x48/apps/mozaro.png goes to
    // DataHome/icons/hicolor/48x48/apps/mozaro.png. An unreadable source is skipped and not
    // listed; a target that fails to write is still listed.
    QDirIterator It(IconFolder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      const QString Source = It.next();
      const QString Target = DataHome + QStringLiteral("/icons/hicolor/") + QDir(IconFolder).relativeFilePath(Source);
      QFile In(Source);
      if (!In.open(QIODevice::ReadOnly)) continue;
      Ok &= WriteIfChanged(Target, In.readAll(), &IconsChanged);
      Files.Icons.append(Target);
    }
  }
  // Each cache is refreshed only when a file of its kind actually changed, so an unchanged start
  // runs no tools.
  if (MimeChanged) RunIfPresent(QStringLiteral("update-mime-database"), {DataHome + QStringLiteral("/mime")});
  if (DesktopChanged)
    RunIfPresent(QStringLiteral("update-desktop-database"), {DataHome + QStringLiteral("/applications")});
  if (IconsChanged)
    RunIfPresent(QStringLiteral("gtk-update-icon-cache"),
                 {QStringLiteral("-f"), QStringLiteral("-t"), DataHome + QStringLiteral("/icons/hicolor")});
  // Written is filled even when some write failed.
  if (Written) *Written = Files;
  return Ok;
}

}  // namespace mozaro::app
