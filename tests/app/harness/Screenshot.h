// Screenshots of windows in tests: PNGs under the build folder and comparison with goldens.
#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace mozaro::test {

/// $MOZARO_SCREENSHOT_DIR when set, else the build folder's "screenshots" (created on use).
QString ScreenshotDir();

/// The window as it would be painted (QWidget::grab), in ARGB32.
QImage GrabWindow(QWidget* Window);

/// Puts the application's look back to Qt's own (no skin's style sheet or palette), so a golden does
/// not depend on which case of the run applied a skin before.
void UsePlainLook();

/// Writes Window's picture to ScreenshotDir()/Name.png; the file name, or empty on failure.
QString SaveScreenshot(QWidget* Window, const QString& Name);

/// How far a picture may stray from its golden.
struct TImageTolerance {
  int Channel = 48;              ///< a pixel differs when a channel differs by more than this
  double DifferingShare = 0.01;  ///< share of differing pixels allowed (anti-aliased text moves)
};

/// Compares Actual with the golden PNG tests/golden/app/Name.png. Sizes must match and the pixels
/// that differ must stay within Tolerance. A missing golden fails. On failure Report says why and
/// Name-actual.png, Name-expected.png and Name-diff.png (difference × 4) are written to
/// ScreenshotDir(). With MOZARO_UPDATE_GOLDENS=1 the golden is written from Actual instead.
bool MatchesGolden(const QImage& Actual, const QString& Name, QString* Report,
                   const TImageTolerance& Tolerance = {});

}  // namespace mozaro::test
