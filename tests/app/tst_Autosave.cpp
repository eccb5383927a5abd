// Recovery copies: the autosave of an unsaved document, their removal, and the recovery window at
// the next start.
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include "app/dialogs/Recovery.h"
#include "app/main/Autosave.h"
#include "app/main/MozaroMain.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/RecoveryCopies.h"
#include "app/view/ProjectView.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "harness/AppHarness.h"
#include "harness/ProjectFixture.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::ClickButton;
using mozaro::test::LayerRef;
using mozaro::test::MakeProject;
using mozaro::test::WhenModal;

namespace {

QByteArray Bytes(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

/// Waits for the running pack of Main's autosave and returns its copy.
QString WrittenCopy(TWMozaroMain& Main) {
  Main.Autosave().Wait();
  return Main.Autosave().Archive();
}

}  // namespace

class TAutosaveTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TWMozaroMain> Main;
  QString Work;

  std::unique_ptr<TWMozaroMain> NewMain() {
    auto M = std::make_unique<TWMozaroMain>();
    M->DoStartup();
    M->resize(1280, 800);
    M->show();
    return M;
  }

  /// The document File opened in Main with its first photo turned by Angle: unsaved work.
  void OpenAndTurn(const QString& File, float Angle) {
    QVERIFY(Main->DoOpenProject(File));
    LayerRef(Main->Project(), 0).SetAngle(Angle);
    Main->Project().SetSaved(false);
    QVERIFY(!Main->Project().Saved());
  }

  /// A copy left behind as a killed editor leaves it: written, then the window gone without a close.
  QString LeaveOrphan(const QString& File, float Angle) {
    OpenAndTurn(File, Angle);
    if (!Main->Autosave().WriteNow()) return {};
    const QString Copy = WrittenCopy(*Main);
    Main->Project().SetSaved(true);
    Main.reset();
    Main = NewMain();
    return Copy;
  }

 private slots:
  void init() {
    static int Case = 0;
    Work = QDir::tempPath() + QStringLiteral("/case%1").arg(++Case);
    QDir().mkpath(Work);
    Main = NewMain();
    QVERIFY(QTest::qWaitForWindowExposed(Main.get()));
    // Each case starts without the copies of the last one.
    const QString Folder = RecoveryFolder();
    QVERIFY2(QDir::isAbsolutePath(Folder) && Folder.endsWith(QStringLiteral("/Recovery/")), qPrintable(Folder));
    for (const QString& Name : QDir(Folder).entryList(QDir::Files | QDir::Hidden)) QFile::remove(Folder + Name);
  }
  void cleanup() {
    Main->Project().SetSaved(true);
    Main.reset();
  }

  // After the idle time the copy holds the document as it is, and the document is untouched.
  void CopyAfterIdleHoldsTheDocumentAndLeavesItAsItWas() {
    const QString File = MakeProject(Work, QStringLiteral("trip.cpf"));
    OpenAndTurn(File, 30);
    TGR32_CoreProject& P = Main->Project();
    const int Notes = P.History().Count();
    QSignalSpy Written(&Main->Autosave(), &TAutosave::Written);
    Main->Autosave().SetInterval(1);
    Main->Autosave().Touch();
    QVERIFY(Written.wait(10000));
    QCOMPARE(Written.at(0).at(0).toBool(), true);
    const QString Copy = Main->Autosave().Archive();
    QVERIFY(QFileInfo::exists(Copy));
    QVERIFY2(Copy.startsWith(RecoveryFolder()), qPrintable(Copy));
    QCOMPARE(QFileInfo(RecoveryFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The document: same path, still unsaved, same history; the user's file untouched.
    QCOMPARE(P.Path(), File);
    QVERIFY(!P.Saved());
    QCOMPARE(P.History().Count(), Notes);
    // While this editor runs, its copy is nobody else's to offer.
    QVERIFY(OrphanRecoveryCopies(RecoveryFolder()).isEmpty());

    TGR32_QvoProjectView Copied;
    Copied.Loaded();
    QVERIFY2(Copied.Load(Copy, true), qPrintable(Copied.LastError()));
    QCOMPARE(LayerRef(Copied, 0).Angle(), 30.f);
    // The photos travel in the copy: they open from the copy's own folder, not from the user's.
    const QString Photo = LayerRef(Copied, 1).Picture().Name();
    QVERIFY2(QFileInfo::exists(Photo) && !Photo.startsWith(Work), qPrintable(Photo));
    QCOMPARE(QImage(Photo).pixel(5, 5), qRgb(40, 40, 200));
  }

  // No copy while the autosave is off, the document is saved, or a modal window is open; the one
  // put off by the modal window is written once it closes.
  void NoCopyWhenOffSavedOrUnderAModalWindow() {
    const QString File = MakeProject(Work, QStringLiteral("quiet.cpf"));
    OpenAndTurn(File, 10);
    TAutosave& A = Main->Autosave();
    A.SetInterval(0);
    A.Touch();
    QTest::qWait(1500);
    QVERIFY(A.Archive().isEmpty());

    A.SetInterval(1);
    Main->Project().SetSaved(true);
    A.Touch();
    QTest::qWait(1500);
    QVERIFY(A.Archive().isEmpty());

    Main->Project().SetSaved(false);
    QDialog Preview(Main.get());
    Preview.setModal(true);
    Preview.show();
    A.Touch();
    QTest::qWait(1800);
    QVERIFY(!A.Running());
    QVERIFY(A.Archive().isEmpty());
    Preview.close();
    QTRY_VERIFY_WITH_TIMEOUT(!A.Archive().isEmpty(), 8000);
  }

  // The interval is a program setting: the settings window writes it and the autosave follows.
  void SettingsWindowSetsTheInterval() {
    auto Set = WhenModal(QStringLiteral("WSettignsProject"), [](QWidget* W) {
      W->findChild<QSpinBox*>(QStringLiteral("WAutosaveValue"))->setValue(0);
      ClickButton(W, QStringLiteral("WOk"));
    });
    Main->Action(QStringLiteral("WMenuSettingProject"))->trigger();
    QVERIFY(Set->Handled);
    QCOMPARE(ReadAutosaveInterval(), 0);
    QCOMPARE(Main->Autosave().Interval(), 0);
    WriteAutosaveInterval(AutosaveDefaultInterval);
  }

  // The copy goes when its work is kept or thrown away: a save, "Нет" at the prompt, opening another
  // document, a clean close.
  void CopyGoesWhenTheWorkIsKeptOrDropped_data() {
    QTest::addColumn<QString>("Way");
    QTest::newRow("save") << "save";
    QTest::newRow("no at the prompt") << "no";
    QTest::newRow("open another") << "open";
    QTest::newRow("clean close") << "close";
  }
  void CopyGoesWhenTheWorkIsKeptOrDropped() {
    QFETCH(QString, Way);
    const QString File = MakeProject(Work, QStringLiteral("gone.cpf"));
    const QString Other = MakeProject(Work + QStringLiteral("/other"), QStringLiteral("other.cpf"));
    OpenAndTurn(File, 20);
    QVERIFY(Main->Autosave().WriteNow());
    const QString Copy = WrittenCopy(*Main);
    QVERIFY(QFileInfo::exists(Copy));
    if (Way == QLatin1String("save")) {
      QVERIFY(Main->DoSaveProject(TSaveDialogType::sdtProject));
    } else if (Way == QLatin1String("no") || Way == QLatin1String("open")) {
      auto Answer = WhenModal(QStringLiteral("WDialogSaved"), [&Way](QWidget* W) {
        ClickButton(W, Way == QLatin1String("no") ? QStringLiteral("WNo") : QStringLiteral("WYes"));
      });
      QVERIFY(Main->DoOpenProject(Other));
      QVERIFY(Answer->Handled);
    } else {
      QVERIFY(Main->DoSaveProject(TSaveDialogType::sdtProject));
      QVERIFY(Main->close());
    }
    QVERIFY2(!QFileInfo::exists(Copy), qPrintable(Way));
    QVERIFY(!QFileInfo::exists(RecoveryNote(Copy)));
  }

  // Two documents of one name from different folders keep a copy each.
  void RC04_TwoDocumentsOfOneNameKeepTwoCopies() {
    const QString A = MakeProject(Work + QStringLiteral("/a"), QStringLiteral("same.cpf"));
    const QString B = MakeProject(Work + QStringLiteral("/b"), QStringLiteral("same.cpf"));
    const QString CopyA = LeaveOrphan(A, 15);
    const QString CopyB = LeaveOrphan(B, 25);
    QVERIFY(!CopyA.isEmpty() && !CopyB.isEmpty());
    QVERIFY(CopyA != CopyB);
    const QList<TRecoveryCopy> Copies = OrphanRecoveryCopies(RecoveryFolder());
    QCOMPARE(Copies.size(), 2);
    QStringList Paths{Copies[0].OriginalPath, Copies[1].OriginalPath};
    Paths.sort();
    QCOMPARE(Paths, (QStringList{A, B}));
    for (const TRecoveryCopy& C : Copies) QCOMPARE(C.Title, QStringLiteral("same"));
  }

  // The start window: "Позже" keeps the copy, "Удалить" removes it after the question,
  // "Восстановить" opens it unsaved and bound to the user's file, which the next save replaces
  // without a question, and the copy goes with that save.
  void StartWindowLaterDeleteRestore() {
    const QString File = MakeProject(Work, QStringLiteral("story.cpf"));
    const QString Copy = LeaveOrphan(File, 40);
    QVERIFY(QFileInfo::exists(Copy));

    auto Later = WhenModal(QStringLiteral("WRecovery"), [](QWidget* W) { ClickButton(W, QStringLiteral("WLater")); });
    Main->OfferRecovery();
    QVERIFY(Later->Handled);
    QVERIFY(QFileInfo::exists(Copy));
    QVERIFY(Main->Project().Path().isEmpty() || Main->Project().Pages().Count() == 0);

    auto Restore = WhenModal(QStringLiteral("WRecovery"), [](QWidget* W) {
      const auto* List = W->findChild<QTreeWidget*>(QStringLiteral("WCopies"));
      QCOMPARE(List->topLevelItemCount(), 1);
      QVERIFY(List->topLevelItem(0)->text(1).endsWith(QStringLiteral("story.cpf")));
      ClickButton(W, QStringLiteral("WRestore"));
    });
    Main->OfferRecovery();
    QVERIFY(Restore->Handled);
    TGR32_CoreProject& P = Main->Project();
    QCOMPARE(P.Path(), File);
    QVERIFY(!P.Saved());
    QCOMPARE(LayerRef(P, 0).Angle(), 40.f);
    // The user's file is as it was until the save; the save asks nothing and writes there.
    auto Asked = WhenModal(QStringLiteral("WMessageBox"), [](QWidget* W) { ClickButton(W, QStringLiteral("WNo")); }, 2000);
    QVERIFY(Main->DoSaveProject(TSaveDialogType::sdtProject));
    QTRY_VERIFY_WITH_TIMEOUT(Asked->TimedOut, 5000);
    QVERIFY(!Asked->Handled);
    QVERIFY(P.Saved());
    QVERIFY(!QFileInfo::exists(Copy));
    TGR32_QvoProjectView Reopened;
    Reopened.Loaded();
    QVERIFY(Reopened.Load(File, true));
    QCOMPARE(LayerRef(Reopened, 0).Angle(), 40.f);

    const QString Second = LeaveOrphan(File, 50);
    auto Delete = WhenModal(QStringLiteral("WRecovery"), [](QWidget* W) {
      auto Yes = WhenModal(QStringLiteral("WMessageBox"), [](QWidget* Box) { ClickButton(Box, QStringLiteral("WYes")); });
      ClickButton(W, QStringLiteral("WDelete"));
    });
    Main->OfferRecovery();
    QVERIFY(Delete->Handled);
    QVERIFY(!QFileInfo::exists(Second));
    QVERIFY(OrphanRecoveryCopies(RecoveryFolder()).isEmpty());
  }

  // A copy that cannot be read is listed as damaged: it cannot be restored, only deleted, and it
  // does not stop the start.
  void RC03_DamagedCopyIsListedAndCanOnlyBeDeleted() {
    const QString Folder = RecoveryFolder();
    const QString Bad = RecoveryArchive(Folder, QStringLiteral("broken"), QStringLiteral("0123456789ab"));
    QFile F(Bad);
    QVERIFY(F.open(QIODevice::WriteOnly));
    F.write("not an archive at all");
    F.close();
    const QList<TRecoveryCopy> Copies = OrphanRecoveryCopies(Folder);
    QCOMPARE(Copies.size(), 1);
    QVERIFY(Copies[0].Damaged);
    TWRecovery Window;
    Window.AskDelete = [](const TRecoveryCopy&) { return true; };
    bool RestoreEnabled = true;
    auto Drive = WhenModal(QStringLiteral("WRecovery"), [&](QWidget* W) {
      RestoreEnabled = W->findChild<QPushButton*>(QStringLiteral("WRestore"))->isEnabled();
      ClickButton(W, QStringLiteral("WDelete"));
    });
    QVERIFY(!Window.ExecuteShow(Copies));
    QVERIFY(Drive->Handled);
    QVERIFY(!RestoreEnabled);
    QVERIFY(!QFileInfo::exists(Bad));
  }

  // The window as a user meets it: a saved document, a never saved one and a damaged copy; every
  // control has a name a screen reader speaks.
  void RecoveryWindowLooksAsItDidAndEveryControlIsNamed() {
    mozaro::test::UsePlainLook();
    const QDateTime Time(QDate(2026, 12, 13), QTime(21, 40));
    const QList<TRecoveryCopy> Copies = {
        {QStringLiteral("/r/a.cpf"), QStringLiteral("Отпуск 2026"), QStringLiteral("/home/anna/Документы/Отпуск 2026.cpf"), Time, false},
        {QStringLiteral("/r/b.cpf"), QStringLiteral("Новый проект"), QString(), Time.addSecs(-3600), false},
        {QStringLiteral("/r/c.cpf"), QStringLiteral("Свадьба"), QStringLiteral("/home/anna/Свадьба.cpf"), Time.addDays(-2), true},
    };
    TWRecovery Window;
    QStringList Unnamed;
    QString Report;
    bool Same = false;
    auto Look = WhenModal(QStringLiteral("WRecovery"), [&](QWidget* W) {
      W->resize(W->minimumSize());
      Unnamed = mozaro::test::ControlsWithoutAccessibleName(W);
      Same = mozaro::test::MatchesGolden(mozaro::test::GrabWindow(W), QStringLiteral("Recovery"), &Report);
      ClickButton(W, QStringLiteral("WLater"));
    });
    QVERIFY(!Window.ExecuteShow(Copies));
    QVERIFY(Look->Handled);
    QVERIFY2(Same, qPrintable(Report));
    QVERIFY2(Unnamed.isEmpty(), qPrintable(Unnamed.join(QLatin1Char(' '))));
  }

  // A copy that cannot be written (a full disk) leaves the previous copy as it was, and the user is
  // told once, not at every try.
  void RC02_FailedCopyKeepsThePreviousAndTellsOnce() {
    const QString File = MakeProject(Work, QStringLiteral("full.cpf"));
    OpenAndTurn(File, 5);
    TAutosave& A = Main->Autosave();
    QVERIFY(A.WriteNow());
    const QString Copy = WrittenCopy(*Main);
    const QByteArray Before = Bytes(Copy);
    QVERIFY(!Before.isEmpty());
    A.Writer = [](const QString&, const std::vector<TArchiveEntry>&) {
      TArchiveResult R;
      R.Error = TArchiveError::aeCannotWrite;
      R.Reason = QStringLiteral("No space left on device");
      return R;
    };
    QSignalSpy Told(&A, &TAutosave::FirstFailure);
    int Warnings = 0;
    auto Count = [&Warnings](QWidget* W) {
      ++Warnings;
      static_cast<QDialog*>(W)->accept();
    };
    auto First = WhenModal(QStringLiteral("WMessage"), Count, 3000);
    for (int I = 0; I < 3; ++I) {
      LayerRef(Main->Project(), 0).SetAngle(float(6 + I));
      QVERIFY(A.WriteNow());
      A.Wait();
    }
    QVERIFY(First->Handled);
    auto Second = WhenModal(QStringLiteral("WMessage"), Count, 1500);
    LayerRef(Main->Project(), 0).SetAngle(9);
    QVERIFY(A.WriteNow());
    A.Wait();
    QTRY_VERIFY_WITH_TIMEOUT(Second->TimedOut, 5000);
    QCOMPARE(Told.count(), 1);
    QCOMPARE(Warnings, 1);
    QCOMPARE(Bytes(Copy), Before);
  }
};

MOZARO_APP_TEST_MAIN(TAutosaveTest)
#include "tst_Autosave.moc"
