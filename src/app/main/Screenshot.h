// `mozaro --screenshot OUT.png [PROJECT]`: the editor's main window as a picture, for the README and smoke tests.
#pragma once

#include <QStringList>

namespace mozaro::app {

/// Starts the main window (no single instance, no file types), opens Arguments[1] when given,
/// waits until the view has rendered, writes the window to Arguments[0] and returns the exit
/// status: 0 written, 1 failed (one line on stderr), 2 bad arguments.
int RunScreenshot(const QStringList& Arguments);

}  // namespace mozaro::app
