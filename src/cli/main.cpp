// Entry point of mozaro-cli: dispatches to the sub-commands and turns their errors into exit codes.
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

#include "cli/CliArgs.h"
#include "cli/CliProject.h"
#include "startup/MozaroStartup.h"

namespace {

constexpr const char* Usage =
    "usage: mozaro-cli <command> [arguments]   (mozaro-cli <command> --help for its options)\n"
    "\n"
    "commands:\n"
    "  info PROJECT [--json]              pages, formats, fills, layers and the active page\n"
    "  render PROJECT -o OUT [options]    one page exported as an image at print size\n"
    "  grid PHOTO... -o OUT [options]     a grid collage as a project, template or image\n"
    "  sheet PROJECT -o OUT [options]     print sheets as PDF, TIFF, PNG or JPEG\n"
    "  filter IN -o OUT --apply CLASS…    image filters on one image\n"
    "  demo [OUT.png]                     render the demo collage from generated content\n"
    "  help                               this text\n"
    "  version                            the program version\n"
    "\n"
    "Exit status: 0 done, 1 failed (one line on stderr), 2 bad command line.\n";

struct TCommand {
  const char* Name;
  int (*Run)(const QStringList&);
  const char* (*UsageText)();
};


const TCommand Commands[] = {
    {"info", mozaro::cli::RunInfo, mozaro::cli::InfoUsageText},
    {"render", mozaro::cli::RunRender, mozaro::cli::RenderUsageText},
    {"grid", mozaro::cli::RunGrid, mozaro::cli::GridUsageText},
    {"filter", mozaro::cli::RunFilter, mozaro::cli::FilterUsageText},
    {"sheet", mozaro::cli::RunSheet, nullptr},
    {"demo", mozaro::cli::RunDemo, nullptr},
};

/// Library chatter (Qt's platform notes, the engine's swallowed render warnings) would break the
/// promise of one line on stderr; it is shown only with MOZARO_VERBOSE set.
void QuietMessages(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  static const bool Verbose = !qEnvironmentVariableIsEmpty("MOZARO_VERBOSE");
  if (!Verbose && (Type == QtDebugMsg || Type == QtInfoMsg || Type == QtWarningMsg)) return;
  std::fprintf(stderr, "mozaro-cli: %s\n", qPrintable(Message));
}

/// Messages are one line: whatever a library put into them.
QString OneLine(const char* Text) { return QString::fromUtf8(Text).simplified(); }

}  // namespace

int main(int argc, char** argv) {
  // The engine draws text through Qt's font engine, which needs a GUI application object but
  // no display: use the offscreen platform unless the caller chose one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  QGuiApplication App(argc, argv);
  mozaro::MozaroStartup();
  QCoreApplication::setApplicationVersion(MOZARO_VERSION);

  QStringList Args = QCoreApplication::arguments().mid(1);
  if (Args.isEmpty()) {
    std::fputs(Usage, stderr);
    return mozaro::cli::ExitUsage;
  }
  const QString Command = Args.takeFirst();
  if (Command == "help" || Command == "--help" || Command == "-h") {
    std::fputs(Usage, stdout);
    return mozaro::cli::ExitOk;
  }
  if (Command == "version" || Command == "--version") {
    std::printf("mozaro-cli %s\n", MOZARO_VERSION);
    return mozaro::cli::ExitOk;
  }
  for (const TCommand& C : Commands) {
    if (Command != QLatin1String(C.Name)) continue;
    try {
      mozaro::cli::SetupCliDataFolders();
      return C.Run(Args);
    } catch (const mozaro::cli::TUsageError& E) {
      std::fprintf(stderr, "mozaro-cli %s: %s\n\n%s", C.Name, qPrintable(OneLine(E.what())),
                   C.UsageText ? C.UsageText() : Usage);
      return mozaro::cli::ExitUsage;
    } catch (const std::exception& E) {
      std::fprintf(stderr, "mozaro-cli %s: %s\n", C.Name, qPrintable(OneLine(E.what())));
      return mozaro::cli::ExitFailed;
    }
  }
  std::fprintf(stderr, "mozaro-cli: unknown command '%s'\n\n%s", qPrintable(Command), Usage);
  return mozaro::cli::ExitUsage;
}
