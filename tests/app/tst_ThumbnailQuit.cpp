// Quitting while a folder's thumbnails decode: the process ends normally, every time.
//
// The test binary runs itself as the program under test (`--quit-mid-load FOLDER MODE`): it shows a
// thumbnail view, fills it from a folder of hundreds of large photos, quits its event loop when the
// first thumbnail arrives (the other workers are still decoding) and returns from main. The parent
// starts it again and again and asserts it ends with exit code 0, no signal and no thread error,
// within a generous bound.
#include <cstring>
#include <random>

#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QtTest>

#include "app/view/ThumbnailView.h"
#include "harness/AppHarness.h"

using namespace mozaro;
using namespace mozaro::app;

namespace {

/// The child. MODE "closed": the application's loop ends and the view is destroyed before the
/// application object, as in the editor's main. "open": the view is left alive and loading as the
/// application goes. "local": a local loop waits, as the tests do, the application's own loop never
/// runs, and the view is left loading.
int QuitMidLoad(int argc, char** argv) {
  const QString Folder = QString::fromLocal8Bit(argv[2]);
  const QByteArray Mode = argv[3];
  test::TTestApplication App(argc, argv);
  test::StartEngine();
  auto View = std::make_unique<ThumbnailView>();
  View->resize(800, 600);
  View->show();
  QEventLoop Local;
  QObject::connect(View.get(), &ThumbnailView::ThumbnailLoaded, &App, [&] {
    if (Mode == "local") Local.quit(); else QCoreApplication::quit();
  });
  if (View->FillFromFolder(Folder) == 0) return 3;
  if (Mode == "local") Local.exec(); else App.exec();
  if (View->PendingCount() == 0) return 4;  // nothing was loading any more: the run proves nothing
  if (Mode != "closed") (void)View.release();  // never destroyed: still loading as the application goes
  return 0;
}

/// A photo-sized picture of noise saved as JPEG: its decode takes a while even at a reduced scale.
bool WriteNoisyJpeg(const QString& File, unsigned Seed) {
  QImage Image(4000, 3000, QImage::Format_RGB32);
  std::minstd_rand Random(Seed);
  for (int Y = 0; Y < Image.height(); ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int X = 0; X < Image.width(); ++X) Line[X] = 0xFF000000u | (Random() & 0xFFFFFFu);
  }
  return Image.save(File, "JPEG", 92);
}

}  // namespace

class TThumbnailQuitTest : public QObject {
  Q_OBJECT
  QTemporaryDir FTemp;
  QString FFolder;

 private slots:
  void initTestCase() {
    QVERIFY(FTemp.isValid());
    FFolder = FTemp.filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(FFolder));
    QStringList Sources;
    for (unsigned I = 0; I < 3; ++I) {
      Sources << FTemp.filePath(QStringLiteral("source%1.jpg").arg(I));
      QVERIFY(WriteNoisyJpeg(Sources.back(), I + 1));
    }
    // Hundreds of files as a camera folder has them: hard links to the few pictures.
    for (int I = 0; I < 600; ++I) {
      const QString Name = QDir(FFolder).filePath(QStringLiteral("IMG_%1.jpg").arg(I, 4, 10, QChar(u'0')));
      const QString& Source = Sources[I % Sources.size()];
      if (::link(QFile::encodeName(Source).constData(), QFile::encodeName(Name).constData()) != 0)
        QVERIFY(QFile::copy(Source, Name));
    }
  }

  void QuittingWhileThumbnailsDecodeEndsTheProcessNormally_data() {
    QTest::addColumn<QString>("Mode");
    QTest::newRow("view closed before the application goes") << QStringLiteral("closed");
    QTest::newRow("view still loading as the application goes") << QStringLiteral("open");
    QTest::newRow("application loop never run, view still loading") << QStringLiteral("local");
  }

  void QuittingWhileThumbnailsDecodeEndsTheProcessNormally() {
    QFETCH(QString, Mode);
    // The child leaves its view undestroyed on purpose: a leak checker must not fail it for that.
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       Environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    for (int Run = 1; Run <= 20; ++Run) {
      QProcess Child;
      Child.setProcessEnvironment(Environment);
      Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--quit-mid-load"), FFolder, Mode});
      QVERIFY(Child.waitForStarted(30000));
      const bool Ended = Child.waitForFinished(60000);
      const QString Errors = QString::fromLocal8Bit(Child.readAllStandardError());
      const QString What = QStringLiteral("run %1: %2").arg(Run).arg(Errors.right(2000));
      if (!Ended) {
        Child.kill();
        Child.waitForFinished(10000);
      }
      QVERIFY2(Ended, qPrintable(QStringLiteral("hangs at exit, ") + What));
      QVERIFY2(Child.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("crashes at exit, ") + What));
      QVERIFY2(Child.exitCode() == 0, qPrintable(QStringLiteral("exit code %1, ").arg(Child.exitCode()) + What));
      for (const char* Fault : {"QThread", "QWaitCondition", "QMutex", "malloc", "corrupt"})
        QVERIFY2(!Errors.contains(QLatin1String(Fault)), qPrintable(What));
    }
  }
};

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--quit-mid-load") == 0) return QuitMidLoad(argc, argv);
  test::TAppSandbox Sandbox;
  test::TTestApplication App(argc, argv);
  test::StartEngine();
  TThumbnailQuitTest Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_ThumbnailQuit.moc"
