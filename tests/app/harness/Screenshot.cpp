// Screenshots of windows in tests.
#include "harness/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace mozaro::test {

namespace {

// Builds the golden's path from the build-time MOZARO_GOLDEN_DIR plus the "app" subfolder, so Name
// "Recovery" becomes <golden dir>/app/Recovery.png.
QString GoldenFile(const QString& Name) {
  return QStringLiteral(MOZARO_GOLDEN_DIR) + QStringLiteral("/app/") + Name + QStringLiteral(".png");
}

bool Save(const QImage& Image, const QString& File) {
  // Creates the parent folder first, so a name that points into a new subfolder can still be
  // written.
  QDir().mkpath(QFileInfo(File).absolutePath());
  return Image.save(File, "PNG");
}

}  // namespace

QString ScreenshotDir() {
  // A non-empty MOZARO_SCREENSHOT_DIR wins over the folder fixed at build time.
  const QString Dir = qEnvironmentVariableIsEmpty("MOZARO_SCREENSHOT_DIR") ? QStringLiteral(MOZARO_SCREENSHOT_DIR)
                                                                           : qEnvironmentVariable("MOZARO_SCREENSHOT_DIR");
  QDir().mkpath(Dir);
  return Dir;
}

QImage GrabWindow(QWidget* Window) {
  if (!Window) return {};
  // Polishing and activating the layout first lets a window that was never shown grab with its
  // style and child geometry applied.
  Window->ensurePolished();
  if (Window->layout()) Window->layout()->activate();
  // ARGB32 lets MatchesGolden read every pixel as one QRgb word per column.
  return Window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QString SaveScreenshot(QWidget* Window, const QString& Name) {
  const QString File = ScreenshotDir() + QLatin1Char('/') + Name + QStringLiteral(".png");
  return Save(GrabWindow(Window), File) ? File : QString();
}

bool MatchesGolden(const QImage& ActualImage, const QString& Name, QString* Report, const TImageTolerance& Tolerance) {
  const QImage Actual = ActualImage.convertToFormat(QImage::Format_ARGB32);
  const QString Golden = GoldenFile(Name);
  // Writes the actual picture every time, and the expected and diff pictures only when they exist.
  // It always returns false, so each failing branch can simply return its result.
  auto Fail = [&](const QString& Why, const QImage& Expected, const QImage& Diff) {
    const QString Base = ScreenshotDir() + QLatin1Char('/') + Name;
    Save(Actual, Base + QStringLiteral("-actual.png"));
    if (!Expected.isNull()) Save(Expected, Base + QStringLiteral("-expected.png"));
    if (!Diff.isNull()) Save(Diff, Base + QStringLiteral("-diff.png"));
    if (Report) *Report = Why + QStringLiteral(" (see %1-*.png)").arg(Base);
    return false;
  };
  // In update mode the golden is overwritten and the check passes without comparing anything.
  if (qEnvironmentVariable("MOZARO_UPDATE_GOLDENS") == QLatin1String("1")) {
    if (!Save(Actual, Golden)) return Fail(QStringLiteral("cannot write the golden %1").arg(Golden), {}, {});
    qWarning("Golden rewritten: %s", qUtf8Printable(Golden));
    return true;
  }
  QImage Expected;
  if (!Expected.load(Golden)) return Fail(QStringLiteral("golden %1 is missing").arg(Golden), {}, {});
  Expected = Expected.convertToFormat(QImage::Format_ARGB32);
  // Pixels cannot be paired when the sizes differ, so only the expected picture is written next to
  // the actual one.
  if (Expected.size() != Actual.size()) {
    return Fail(QStringLiteral("size %1×%2, golden %3×%4")
                    .arg(Actual.width())
                    .arg(Actual.height())
                    .arg(Expected.width())
                    .arg(Expected.height()),
                Expected, {});
  }
  QImage Diff(Actual.size(), QImage::Format_ARGB32);
  qint64 Differing = 0;
  int Worst = 0;
  for (int Y = 0; Y < Actual.height(); ++Y) {
    const QRgb* A = reinterpret_cast<const QRgb*>(Actual.constScanLine(Y));
    const QRgb* E = reinterpret_cast<const QRgb*>(Expected.constScanLine(Y));
    QRgb* D = reinterpret_cast<QRgb*>(Diff.scanLine(Y));
    for (int X = 0; X < Actual.width(); ++X) {
      // For each pixel the largest channel difference counts. For example, actual
      // (100,100,100,255) against expected (100,160,100,255) gives 60, which is above the default
      // 48, so that pixel differs. Its diff pixel is green 240, because 60×4 is clamped to 255 and
      // the diff is fully opaque.
      const int DR = std::abs(qRed(A[X]) - qRed(E[X])), DG = std::abs(qGreen(A[X]) - qGreen(E[X]));
      const int DB = std::abs(qBlue(A[X]) - qBlue(E[X])), DA = std::abs(qAlpha(A[X]) - qAlpha(E[X]));
      const int Max = std::max({DR, DG, DB, DA});
      Worst = std::max(Worst, Max);
      if (Max > Tolerance.Channel) ++Differing;
      D[X] = qRgba(std::min(255, DR * 4), std::min(255, DG * 4), std::min(255, DB * 4), 255);
    }
  }
  // The count of pixels is taken in 64 bits, and max(1, …) keeps an empty picture from dividing by
  // zero. For 800×600 = 480000 pixels, the default share of 0.01 allows 4800 differing pixels.
  const double Share = double(Differing) / double(std::max<qint64>(1, qint64(Actual.width()) * Actual.height()));
  // The test is strictly greater, so a share equal to the tolerance still passes.
  if (Share > Tolerance.DifferingShare) {
    return Fail(QStringLiteral("%1 % of the pixels differ by more than %2 (worst %3)")
                    .arg(Share * 100, 0, 'f', 2)
                    .arg(Tolerance.Channel)
                    .arg(Worst),
                Expected, Diff);
  }
  return true;
}

void UsePlainLook() {
  qApp->setStyleSheet(QString());
  qApp->setPalette(qApp->style()->standardPalette());
}

}  // namespace mozaro::test
