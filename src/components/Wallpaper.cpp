/*
 * Sets the desktop wallpaper by running the desktop environment's own command-line tool.
 * DetectDesktop maps environment variables to a desktop kind. SetDesktopWallpaper then picks the
 * tool and the arguments for that kind. RunTool runs each tool under a time limit and turns a
 * failure into an error message.
 */
#include "components/Wallpaper.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace mozaro {

namespace {

constexpr int ToolTimeoutMs = 3000;

/// Runs a desktop tool with a time limit; its standard output, or nothing on failure.
bool RunTool(const QString& Program, const QStringList& Arguments, QString* Output, QString* Error) {
  QProcess Process;
  Process.setProgram(Program);
  Process.setArguments(Arguments);
  // With standard input at the null device, a tool that reads input sees its end at once instead
  // of waiting out the timeout.
  Process.setStandardInputFile(QProcess::nullDevice());
  Process.start();
  if (!Process.waitForStarted(ToolTimeoutMs)) {
    if (Error) *Error = QStringLiteral("%1: %2").arg(Program, Process.errorString());
    return false;
  }
  if (!Process.waitForFinished(ToolTimeoutMs)) {
    Process.kill();
    // The short wait after kill collects the killed process before the QProcess is destroyed.
    Process.waitForFinished(500);
    if (Error) *Error = QStringLiteral("%1: no answer").arg(Program);
    return false;
  }
  if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0) {
    // A crash or a nonzero exit code reports the tool's standard error, trimmed, as the message.
    if (Error) *Error = QStringLiteral("%1: %2").arg(Program, QString::fromLocal8Bit(Process.readAllStandardError()).trimmed());
    return false;
  }
  // Output is read only after a clean exit, so callers never see partial output.
  if (Output) *Output = QString::fromLocal8Bit(Process.readAllStandardOutput());
  return true;
}

}  // namespace

TDesktopKind DetectDesktop(const QProcessEnvironment& Environment) {
  QString Names = Environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
  // DESKTOP_SESSION is used only when XDG_CURRENT_DESKTOP is empty.
  if (Names.isEmpty()) Names = Environment.value(QStringLiteral("DESKTOP_SESSION"));
  // XDG_CURRENT_DESKTOP is a colon-separated list, most specific first ("ubuntu:GNOME").
  for (const QString& N : Names.toLower().split(u':', Qt::SkipEmptyParts)) {
    // The first entry that matches decides the result. Cinnamon and MATE are tested before the
    // broader gnome test. For "ubuntu:GNOME", "ubuntu" matches nothing, then "gnome" gives
    // dkGnome.
    if (N.contains(u"cinnamon")) return TDesktopKind::dkCinnamon;
    if (N.contains(u"mate")) return TDesktopKind::dkMate;
    if (N.contains(u"gnome") || N == u"unity" || N == u"budgie") return TDesktopKind::dkGnome;
    if (N == u"kde" || N.contains(u"plasma")) return TDesktopKind::dkKde;
    if (N.contains(u"xfce")) return TDesktopKind::dkXfce;
  }
  return TDesktopKind::dkUnknown;
}

bool SetDesktopWallpaper(const QString& Path, const QProcessEnvironment& Environment, QString* Error) {
  // The absolute path makes the stored setting independent of this process's working directory.
  const QString File = QFileInfo(Path).absoluteFilePath();
  // The GNOME and Cinnamon keys take a file URI, while MATE, KDE and Xfce are given the plain
  // path.
  const QString Uri = QUrl::fromLocalFile(File).toString(QUrl::FullyEncoded);
  switch (DetectDesktop(Environment)) {
    case TDesktopKind::dkGnome: {
      const QString Schema = QStringLiteral("org.gnome.desktop.background");
      if (!RunTool(QStringLiteral("gsettings"), {QStringLiteral("set"), Schema, QStringLiteral("picture-uri"), Uri},
                   nullptr, Error)) {
        return false;
      }
      // The dark-style key exists from GNOME 42 on; older versions refuse it harmlessly.
      RunTool(QStringLiteral("gsettings"), {QStringLiteral("set"), Schema, QStringLiteral("picture-uri-dark"), Uri},
              nullptr, nullptr);
      return true;
    }
    case TDesktopKind::dkCinnamon:
      return RunTool(QStringLiteral("gsettings"),
                     {QStringLiteral("set"), QStringLiteral("org.cinnamon.desktop.background"),
                      QStringLiteral("picture-uri"), Uri},
                     nullptr, Error);
    case TDesktopKind::dkMate:
      return RunTool(QStringLiteral("gsettings"),
                     {QStringLiteral("set"), QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"),
                      File},
                     nullptr, Error);
    case TDesktopKind::dkKde:
      return RunTool(QStringLiteral("plasma-apply-wallpaperimage"), {File}, nullptr, Error);
    case TDesktopKind::dkXfce: {
      QString Listing;
      if (!RunTool(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                                   QStringLiteral("-l")},
                   &Listing, Error)) {
        return false;
      }
      bool Any = false;
      // Every listed property ending in /last-image is set. The loop stops at the first failure,
      // and properties set before it keep the new file.
      for (const QString& Property : Listing.split(u'\n', Qt::SkipEmptyParts)) {
        if (!Property.endsWith(u"/last-image")) continue;
        if (!RunTool(QStringLiteral("xfconf-query"),
                     {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), Property.trimmed(),
                      QStringLiteral("-s"), File},
                     nullptr, Error)) {
          return false;
        }
        Any = true;
      }
      // A listing with no /last-image property counts as failure even though xfconf-query ran
      // cleanly.
      if (!Any && Error) *Error = QStringLiteral("xfconf-query: no desktop background property");
      return Any;
    }
    case TDesktopKind::dkUnknown:
    default:
      if (Error) *Error = QStringLiteral("no supported desktop detected");
      return false;
  }
}

}  // namespace mozaro
