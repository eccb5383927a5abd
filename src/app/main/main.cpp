// Entry point of the editor: start-up in the designed order, the single instance, the message loop.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <clocale>
#include <cstdio>

#include "app/main/FileTypes.h"
#include "app/main/MozaroApplication.h"
#include "app/main/MozaroMain.h"
#include "app/main/Screenshot.h"
#include "app/main/SingleInstance.h"
#include "app/view/ProjectView.h"
#include "startup/MozaroStartup.h"
#include "storage/TManagerFolder.h"

using namespace mozaro::app;

int main(int argc, char** argv) {
  // Qt's sockets and settings need the application object; no window is shown before the
  // single-instance hand-over has decided that this process runs.
  TMozaroApplication App(argc, argv);
  mozaro::MozaroStartup();
  QCoreApplication::setApplicationVersion(QStringLiteral(MOZARO_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("mozaro"));

  // Numbers in files never go through the locale; keep the C library's conversions neutral too.
  std::setlocale(LC_NUMERIC, "C");

  const QStringList Args = QCoreApplication::arguments().mid(1);
  if (Args.value(0) == QLatin1String("--version")) {
    std::printf("mozaro %s\n", MOZARO_VERSION);
    return 0;
  }
  if (Args.value(0) == QLatin1String("--screenshot")) return RunScreenshot(Args.mid(1));

  // The two document types and the program, made known to the desktop for this user.
  mozaro::TManagerFolder Probe;
  Probe.SetupDefaultFolders();
  RegisterFileTypes(QCoreApplication::applicationFilePath(),
                    QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                    Probe.BaseFolder().value(0) + QStringLiteral("Icon/hicolor"));

  // The start document: the first argument that names a regular file; the rest are ignored.
  QString Document;
  for (const QString& A : Args)
    if (QFileInfo(A).isFile()) {
      Document = QFileInfo(A).absoluteFilePath();
      break;
    }

  TSingleInstance Instance;
  if (!Instance.Acquire()) {
    TSingleInstance::HandOver(Document);
    return 0;
  }

  TWMozaroMain Main;
  QObject::connect(&Instance, &TSingleInstance::DocumentReceived, &Main, &TWMozaroMain::HandOver);
  Main.DoStartup();
  Main.showMaximized();
  if (!Document.isEmpty()) QTimer::singleShot(0, &Main, [&Main, Document] { Main.DoOpenProject(Document); });
  return App.exec();
}
