// Entry point of mozaro-cli: dispatches to the sub-commands.
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

#include "raster/TResampler.h"

namespace {

constexpr const char* Usage =
    "usage: mozaro-cli <command> [arguments]\n"
    "\n"
    "commands:\n"
    "  demo [OUT.png]   render the demo collage from generated content (default demo.png)\n"
    "  help             this text\n"
    "  version          the program version\n";

}  // namespace

int main(int argc, char** argv) {
  // The engine draws text through Qt's font engine, which needs a GUI application object but
  // no display: use the offscreen platform unless the caller chose one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  QCoreApplication::setOrganizationName("Tessaly");
  QCoreApplication::setApplicationName("Mozaro");
  QCoreApplication::setApplicationVersion(MOZARO_VERSION);

  mozaro::RegisterRasterClasses();

  QStringList Args = QCoreApplication::arguments().mid(1);
  if (Args.isEmpty()) {
    std::fputs(Usage, stderr);
    return mozaro::cli::ExitUsage;
  }
  const QString Command = Args.takeFirst();
  try {
    if (Command == "demo") return mozaro::cli::RunDemo(Args);
    if (Command == "help" || Command == "--help" || Command == "-h") {
      std::fputs(Usage, stdout);
      return mozaro::cli::ExitOk;
    }
    if (Command == "version" || Command == "--version") {
      std::printf("mozaro-cli %s\n", MOZARO_VERSION);
      return mozaro::cli::ExitOk;
    }
  } catch (const std::exception& E) {
    std::fprintf(stderr, "mozaro-cli: %s\n", E.what());
    return mozaro::cli::ExitFailed;
  }
  std::fprintf(stderr, "mozaro-cli: unknown command '%s'\n\n%s", qPrintable(Command), Usage);
  return mozaro::cli::ExitUsage;
}
