// The editor killed at random moments while it edits and writes recovery copies: the next start
// offers a copy that opens as the document was when the copy was taken, and the user's own file is
// never touched. The test runs this binary as the editor (a child in its own home) and kills it.
// MOZARO_KILLS sets the number of kills (10 by default; scripts/killtest-editor runs 100).
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstring>

#include "app/main/Autosave.h"
#include "app/main/MozaroMain.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "harness/AppHarness.h"
#include "harness/ProjectFixture.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::LayerRef;

namespace {

constexpr int NoCopyOffered = 3;
constexpr int RestoreFailed = 4;

/// A tree with the names of files made neutral: stored names and extracted paths differ from one
/// opening to the next, what the document says about its layers does not.
void Normalise(TSonTag& Tag) {
  const QString& V = Tag.Value();
  if (V.contains(QLatin1Char('/')) || V.endsWith(QLatin1String(".png")) || V.endsWith(QLatin1String(".jpg")))
    Tag.SetValue(QStringLiteral("<file>"));
  for (int I = 0; I < Tag.Count(); ++I) Normalise(Tag.Items(I));
}

bool LoadTree(const QString& Path, TSonTag& Root) {
  if (!LoadSonFile(Path, Root)) return false;
  Normalise(Root);
  return true;
}

/// The editor at work: opens File, changes its photos every few milliseconds and writes a copy
/// whenever the last one is done. Before each copy the tree it holds is noted in Log/pending.son;
/// once the copy is written that note becomes Log/copied.son. It runs until it is killed.
int EditUntilKilled(int argc, char** argv) {
  test::TTestApplication App(argc, argv);
  test::StartEngine();
  TWMozaroMain Main;
  Main.SetInteractive(false);
  Main.DoStartup();
  Main.show();
  const QString File = QString::fromLocal8Bit(argv[2]), Log = QString::fromLocal8Bit(argv[3]);
  if (!Main.DoOpenProject(File)) return 2;
  TGR32_CoreProject& P = Main.Project();
  TAutosave& A = Main.Autosave();
  A.SetInterval(0);
  QObject::connect(&A, &TAutosave::Written, [&](bool Ok) {
    if (Ok) {
      QFile::remove(Log + QStringLiteral("/copied.son"));
      QFile::rename(Log + QStringLiteral("/pending.son"), Log + QStringLiteral("/copied.son"));
    }
  });
  QTimer Edit;
  QObject::connect(&Edit, &QTimer::timeout, [&] {
    QRandomGenerator& R = *QRandomGenerator::global();
    TGR32_PictureLayer& L = LayerRef(P, int(R.bounded(2)));
    L.SetAngle(float(R.bounded(360)));
    const float X = float(R.bounded(400)), Y = float(R.bounded(300));
    L.SetLocation(TFloatRect{X, Y, X + 200, Y + 150});
    P.SetSaved(false);
    if (!A.Running() && P.SaveSon(Log + QStringLiteral("/pending.son"))) {
      if (!A.WriteNow()) QFile::remove(Log + QStringLiteral("/pending.son"));
    }
  });
  Edit.start(5);
  return App.exec();
}

/// The next start: takes the first copy offered that is not damaged, restores it and writes the
/// restored document's tree to Out.
int RestoreOffered(int argc, char** argv) {
  test::TTestApplication App(argc, argv);
  test::StartEngine();
  TWMozaroMain Main;
  Main.SetInteractive(false);
  Main.DoStartup();
  bool Offered = false;
  Main.AskRecovery = [&](const QList<TRecoveryCopy>& Copies) -> std::optional<TRecoveryCopy> {
    for (const TRecoveryCopy& C : Copies)
      if (!C.Damaged) {
        Offered = true;
        return C;
      }
    return std::nullopt;
  };
  Main.OfferRecovery();
  if (!Offered) return NoCopyOffered;
  if (Main.Project().Saved() || Main.Project().Pages().Count() == 0) return RestoreFailed;
  if (!Main.Project().SaveSon(QString::fromLocal8Bit(argv[2]))) return RestoreFailed;
  Main.Project().SetSaved(true);
  return 0;
}

QByteArray Bytes(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

}  // namespace

class TAutosaveKillTest : public QObject {
  Q_OBJECT

 private slots:
  void RC01_KilledEditorsWorkComesBackAndItsFileIsUntouched() {
    const int Kills = qEnvironmentVariableIntValue("MOZARO_KILLS") > 0 ? qEnvironmentVariableIntValue("MOZARO_KILLS") : 10;
    QRandomGenerator Moments(quint32(qEnvironmentVariableIntValue("MOZARO_KILL_SEED")));
    int Restored = 0, Offered = 0;
    for (int Kill = 1; Kill <= Kills; ++Kill) {
      const QString Trial = QDir::tempPath() + QStringLiteral("/kill%1").arg(Kill);
      for (const char* Sub : {"home", "config", "data", "cache", "runtime", "log", "doc"}) QDir().mkpath(Trial + QLatin1Char('/') + QLatin1String(Sub));
      QFile::setPermissions(Trial + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      const QString File = test::MakeProject(Trial + QStringLiteral("/doc"), QStringLiteral("mine.cpf"));
      const QByteArray Original = Bytes(File);
      QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
      Env.insert(QStringLiteral("HOME"), Trial + QStringLiteral("/home"));
      Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Trial + QStringLiteral("/config"));
      Env.insert(QStringLiteral("XDG_DATA_HOME"), Trial + QStringLiteral("/data"));
      Env.insert(QStringLiteral("XDG_CACHE_HOME"), Trial + QStringLiteral("/cache"));
      Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Trial + QStringLiteral("/runtime"));
      Env.insert(QStringLiteral("ASAN_OPTIONS"), Env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
      const QString Log = Trial + QStringLiteral("/log");

      QProcess Editor;
      Editor.setProcessEnvironment(Env);
      Editor.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--edit-until-killed"), File, Log});
      QVERIFY(Editor.waitForStarted(30000));
      // Some kills come before the first copy, most after a few.
      QTest::qWait(int(300 + Moments.bounded(2700)));
      const bool StillRunning = Editor.state() == QProcess::Running;
      Editor.kill();
      Editor.waitForFinished(30000);
      QVERIFY2(StillRunning, qPrintable(QStringLiteral("kill %1: the editor ended on its own: %2")
                                            .arg(Kill)
                                            .arg(QString::fromLocal8Bit(Editor.readAllStandardError().right(2000)))));
      QVERIFY2(Bytes(File) == Original, qPrintable(QStringLiteral("kill %1: the user's file changed").arg(Kill)));

      QProcess Start;
      Start.setProcessEnvironment(Env);
      const QString Out = Trial + QStringLiteral("/restored.son");
      Start.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--restore-offered"), Out});
      QVERIFY(Start.waitForFinished(60000));
      const QString Why = QString::fromLocal8Bit(Start.readAllStandardError().right(2000));
      QVERIFY2(Start.exitStatus() == QProcess::NormalExit, qPrintable(Why));
      const bool Copied = QFileInfo::exists(Log + QStringLiteral("/copied.son"));
      if (Start.exitCode() == NoCopyOffered) {
        // Killed before a first copy was whole: nothing to offer, and nothing was claimed.
        QVERIFY2(!Copied, qPrintable(QStringLiteral("kill %1: a written copy was not offered").arg(Kill)));
        continue;
      }
      QVERIFY2(Start.exitCode() == 0, qPrintable(QStringLiteral("kill %1: exit %2 %3").arg(Kill).arg(Start.exitCode()).arg(Why)));
      ++Offered;
      // The copy is the document at the moment of the last copy finished, or of the one the kill
      // interrupted after its archive was in place.
      TSonTag Got;
      QVERIFY(LoadTree(Out, Got));
      bool Same = false;
      for (const char* Name : {"copied.son", "pending.son"}) {
        TSonTag Expected;
        if (LoadTree(Log + QLatin1Char('/') + QLatin1String(Name), Expected) && Expected.SameTree(Got)) Same = true;
      }
      QVERIFY2(Same, qPrintable(QStringLiteral("kill %1: the restored document is not the copied one").arg(Kill)));
      QVERIFY2(Bytes(File) == Original, qPrintable(QStringLiteral("kill %1: the restore changed the user's file").arg(Kill)));
      // What a killed pack left behind is gone after the start looked at the folder.
      const QStringList Strays = QDir(Trial + QStringLiteral("/data/Tessaly/Mozaro/Recovery"))
                                     .entryList({QStringLiteral(".*.tree")}, QDir::Files | QDir::Hidden);
      QVERIFY2(Strays.isEmpty(), qPrintable(Strays.join(QLatin1Char(' '))));
      ++Restored;
      QDir(Trial).removeRecursively();
    }
    qInfo("%d kills, %d with a copy offered, %d restored as copied", Kills, Offered, Restored);
  }
};

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--edit-until-killed") == 0) return EditUntilKilled(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--restore-offered") == 0) return RestoreOffered(argc, argv);
  test::TAppSandbox Sandbox;
  test::TTestApplication App(argc, argv);
  test::StartEngine();
  TAutosaveKillTest Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_AutosaveKill.moc"
