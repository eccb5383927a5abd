// `mozaro --screenshot`.
#include "app/main/Screenshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include <cstdio>

#include "app/main/MozaroMain.h"
#include "app/toolkit/ProgressBar.h"
#include "app/view/ProjectView.h"
#include "engine/TGR32_CoreProject.h"

namespace mozaro::app {

namespace {

// Prints one line on stderr with the "mozaro:" prefix and returns exit status 1, so callers can
// return its result directly.
int Fail(const QString& Text) {
  std::fprintf(stderr, "mozaro: %s\n", qPrintable(Text));
  return 1;
}

/// Lets timers, deferred rebuilds and paints run for a while.
void Settle(int Milliseconds) {
  QElapsedTimer Clock;
  Clock.start();
  while (Clock.elapsed() < Milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int RunScreenshot(const QStringList& Arguments) {
  // No output file, or more than two arguments, is a usage error with exit status 2.
  if (Arguments.isEmpty() || Arguments.size() > 2) {
    std::fprintf(stderr, "usage: mozaro --screenshot OUT.png [PROJECT]\n");
    return 2;
  }
  const QString Out = Arguments[0];
  // The extension check ignores case, so "SHOT.PNG" passes.
  if (!Out.toLower().endsWith(QLatin1String(".png"))) {
    std::fprintf(stderr, "mozaro: --screenshot writes a PNG file (OUT.png)\n");
    return 2;
  }
  TWMozaroMain Main;
  // Set before DoStartup, so any message raised during start-up goes to the log rather than a
  // modal box.
  Main.SetInteractive(false);
  Main.DoStartup();
  Main.resize(1440, 900);
  Main.show();
  Settle(300);
  if (Arguments.size() == 2) {
    if (!QFileInfo(Arguments[1]).isFile()) return Fail(QStringLiteral("%1: no such file").arg(Arguments[1]));
    // A missing photo must not stop the picture with a modal box: the report is what it says.
    if (!Main.DoOpenProject(Arguments[1])) return Fail(QStringLiteral("%1: cannot be opened").arg(Arguments[1]));
  }
  // The page is adjusted and the project awaited before the repaint is requested and given 800 ms
  // to land.
  Main.Project().AdjustPageSize(-1);
  Main.Project().Wait();
  Main.View().update();
  Settle(800);
  const QImage Shot = Main.grab().toImage();
  // A null grab and a failed save both end with status 1.
  if (Shot.isNull() || !Shot.save(Out, "PNG")) return Fail(QStringLiteral("cannot write %1").arg(Out));
  // On success, the absolute path of the written file is the only output on stdout.
  std::printf("%s\n", qPrintable(QFileInfo(Out).absoluteFilePath()));
  return 0;
}

}  // namespace mozaro::app
