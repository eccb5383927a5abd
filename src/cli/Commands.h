// The sub-commands of mozaro-cli.
#pragma once

#include <QStringList>

namespace mozaro::cli {

/// Exit codes: 0 done, 1 the job failed (file, data), 2 bad command line.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

/// Each command takes the arguments after its name. Usage errors are thrown as TUsageError and
/// failed jobs as TJobError (CliArgs.h); main() prints them and picks the exit code.

/// Renders the demo collage from generated content into a PNG file; Args = [output path].
int RunDemo(const QStringList& Args);
/// "info PROJECT [--json]".
int RunInfo(const QStringList& Args);
/// "render PROJECT -o OUT [--page N] [--dpi D] [--quality Q] [--smooth S] [--no-optimize]".
int RunRender(const QStringList& Args);
/// "grid PHOTO... -o OUT.cpf|OUT.ctf|OUT.<image> [options]".
int RunGrid(const QStringList& Args);
/// "filter IN -o OUT --apply Class:Param=Value …".
int RunFilter(const QStringList& Args);
/// "sheet PROJECT -o OUT …": print sheets (SheetCommand.cpp).
int RunSheet(const QStringList& Args);

/// The usage texts printed with a usage error.
const char* InfoUsageText();
const char* RenderUsageText();
const char* GridUsageText();
const char* FilterUsageText();

}  // namespace mozaro::cli
