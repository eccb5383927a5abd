// The sub-commands of mozaro-cli.
#pragma once

#include <QStringList>

namespace mozaro::cli {

/// Exit codes: 0 done, 1 the job failed (file, data), 2 bad command line.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

/// Renders the demo collage from generated content into a PNG file; Args = [output path].
int RunDemo(const QStringList& Args);

}  // namespace mozaro::cli
