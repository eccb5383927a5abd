// Entry point of the editor: start-up in the designed order, the single instance, the message loop.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <QSocketNotifier>

#include <clocale>
#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

#include "app/dialogs/ExceptionHook.h"
#include "app/main/FileTypes.h"
#include "app/main/MozaroApplication.h"
#include "app/main/MozaroMain.h"
#include "app/main/Screenshot.h"
#include "app/main/SingleInstance.h"
#include "app/view/ProjectView.h"
#include "startup/MozaroStartup.h"
#include "storage/TManagerFolder.h"

using namespace mozaro::app;

namespace {

int TerminateSocket[2] = {-1, -1};

void OnTerminate(int) {
  const char Byte = 1;
  // Only async-signal-safe work here: the event loop picks the byte up.
  [[maybe_unused]] const ssize_t Written = ::write(TerminateSocket[0], &Byte, 1);
}

/// SIGTERM and SIGHUP (a session ending, `kill`) close the main window the ordinary way, with the
/// save prompt, instead of killing the program with the document in it.
void CloseOnTerminate(TWMozaroMain& Main) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, TerminateSocket) != 0) return;
  auto* Notifier = new QSocketNotifier(TerminateSocket[1], QSocketNotifier::Read, &Main);
  QObject::connect(Notifier, &QSocketNotifier::activated, &Main, [&Main] {
    char Byte;
    [[maybe_unused]] const ssize_t Read = ::read(TerminateSocket[1], &Byte, 1);
    // A long job finishes first (closing while busy does nothing): try until the window is free.
    auto* Retry = new QTimer(&Main);
    QObject::connect(Retry, &QTimer::timeout, &Main, [&Main, Retry] {
      if (TWMozaroMain::Busy() || QApplication::activeModalWidget()) return;
      Retry->deleteLater();
      Main.close();
    });
    Retry->start(100);
  });
  struct sigaction Action = {};
  Action.sa_handler = OnTerminate;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &Action, nullptr);
  ::sigaction(SIGHUP, &Action, nullptr);
}

}  // namespace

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
    // The running editor takes the document; a hand-over that fails is tried once more, then the
    // user is told (a document silently dropped would be lost work).
    if (TSingleInstance::HandOver(Document) || TSingleInstance::HandOver(Document)) return 0;
    if (Document.isEmpty())
      std::fprintf(stderr, "mozaro: the running editor does not answer\n");
    else
      std::fprintf(stderr, "mozaro: the running editor does not answer; %s was not opened\n", qPrintable(Document));
    return 1;
  }

  TWMozaroMain Main;
  QObject::connect(&Instance, &TSingleInstance::DocumentReceived, &Main, &TWMozaroMain::HandOver);
  // Errors that reach the event loop are shown in the error report, with the document's state.
  TMozaroApplication::ErrorReport = ErrorReporter(&Main, [&Main] { return &Main.Project(); });
  Main.DoStartup();
  CloseOnTerminate(Main);
  Main.showMaximized();
  // Work an earlier run did not save is offered first; then the document asked for.
  QTimer::singleShot(0, &Main, [&Main, Document] {
    Main.OfferRecovery();
    if (!Document.isEmpty()) Main.DoOpenProject(Document);
  });
  return App.exec();
}
