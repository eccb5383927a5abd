// The main window's file flows as a user meets them: open, move with the mouse, undo, save, save
// as template, reopen; the save prompt, failed opens, the print bracket and hand-overs.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

#include "app/main/MozaroMain.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/Settings.h"
#include "app/view/ProjectView.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "harness/AppHarness.h"
#include "harness/ProjectFixture.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::ClickButton;
using mozaro::test::LayerAt;
using mozaro::test::LayerRef;
using mozaro::test::MakeProject;
using mozaro::test::TPhotoFault;
using mozaro::test::WritePhoto;
using mozaro::test::WhenModal;

namespace {

/// The view's widget point (logical pixels) of a page point.
QPoint ViewPoint(ProjectView& View, TFloatPoint PagePoint) {
  TGR32_CoreProject& P = View.Project();
  const TRect R = P.GetPageRect(-1);
  const TPoint Size = P.GetPageSize(-1);
  const double Sx = double(R.Right - R.Left) / Size.X, Sy = double(R.Bottom - R.Top) / Size.Y;
  const double Dpr = View.devicePixelRatioF();
  return QPoint(int((R.Left + PagePoint.X * Sx) / Dpr), int((R.Top + PagePoint.Y * Sy) / Dpr));
}

}  // namespace

class TMainFlowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TWMozaroMain> Main;
  QString Work;

 private slots:
  void init() {
    static int Case = 0;
    Work = QDir::tempPath() + QStringLiteral("/case%1").arg(++Case);
    QDir().mkpath(Work);
    // The list of files that failed is the program's; a case starts without the last one's.
    ClearMissingFileList();
    SetMissingFileReport(false);
    Main = std::make_unique<TWMozaroMain>();
    Main->DoStartup();
    Main->resize(1280, 800);
    Main->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main.get()));
  }
  void cleanup() {
    // Nothing asks on the way out: the flows are over.
    Main->Project().SetSaved(true);
    Main.reset();
  }

  void OpenMoveUndoSaveReopen() {
    const QString File = MakeProject(Work, QStringLiteral("two.cpf"));
    QVERIFY(Main->Control(QStringLiteral("WActionPanel"))->isVisible());
    QVERIFY(Main->DoOpenProject(File));
    TGR32_CoreProject& P = Main->Project();
    QCOMPARE(P.Path(), File);
    QVERIFY(!Main->Control(QStringLiteral("WActionPanel"))->isVisible());
    QVERIFY(Main->windowTitle().endsWith(QStringLiteral(" - ") + File));
    QCOMPARE(Main->RecentProjects().Items(0), File);
    QCOMPARE(Main->findChild<QLabel*>(QStringLiteral("WActionProjectLast_01"))->text(), TWMozaroMain::ShortPath(File));

    // Click selects the second photo; a drag moves it by the dragged distance.
    ProjectView& View = Main->View();
    P.Wait();
    QApplication::processEvents();
    const QPoint Centre = ViewPoint(View, TFloatPoint{550, 275});
    QTest::mouseClick(&View, Qt::LeftButton, {}, Centre);
    TGR32_PictureLayer* Second = &LayerRef(P, 1);
    QVERIFY(Second);
    QCOMPARE(P.ActivePage()->ActiveLayer(), static_cast<TGR32_CoreLayer*>(Second));
    QTRY_VERIFY(Main->Action(QStringLiteral("WMenuEditCut"))->isEnabled());
    const TFloatRect Before = Second->Location();
    QTest::mousePress(&View, Qt::LeftButton, {}, Centre);
    for (int Step = 1; Step <= 4; ++Step) {
      QMouseEvent Move(QEvent::MouseMove, Centre + QPoint(10 * Step, 5 * Step), View.mapToGlobal(Centre + QPoint(10 * Step, 5 * Step)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&View, &Move);
    }
    QTest::mouseRelease(&View, Qt::LeftButton, {}, Centre + QPoint(40, 20));
    const TFloatRect After = Second->Location();
    QVERIFY2(After.Left > Before.Left && After.Top > Before.Top, "the drag moved the photo right and down");
    QVERIFY(qAbs((After.Right - After.Left) - (Before.Right - Before.Left)) < 0.01f);
    QVERIFY(!P.Saved());

    // One undo step puts it back; redo moves it again.
    QTRY_VERIFY(Main->Action(QStringLiteral("WMenuEditUndo"))->isEnabled());
    Main->Action(QStringLiteral("WMenuEditUndo"))->trigger();
    QCOMPARE(Second->Location(), Before);
    Main->Action(QStringLiteral("WMenuEditRedo"))->trigger();
    QCOMPARE(Second->Location(), After);

    // Save as asks for a name; ".cpf" is added; reopening shows the moved photo.
    QString Asked;
    Main->AskSaveFile = [&](const QString&, const QString&) { return Asked = Work + QStringLiteral("/moved"); };
    QVERIFY(Main->DoSaveProject(TSaveDialogType::sdtAsProject));
    QCOMPARE(P.Path(), Work + QStringLiteral("/moved.cpf"));
    QVERIFY(P.Saved());
    // A plain save of a saved, unchanged project writes nothing.
    const QDateTime Written = QFileInfo(P.Path()).lastModified();
    QVERIFY(!Main->DoSaveProject(TSaveDialogType::sdtProject));
    QCOMPARE(QFileInfo(P.Path()).lastModified(), Written);

    QVERIFY(Main->DoOpenProject(File));
    QCOMPARE(LayerRef(P, 1).Location(), Before);
    QVERIFY(Main->DoOpenProject(Work + QStringLiteral("/moved.cpf")));
    QCOMPARE(LayerRef(P, 1).Location(), After);
    QCOMPARE(Main->RecentProjects().Items(0), Work + QStringLiteral("/moved.cpf"));
  }

  void FailedOpenKeepsTheDocumentAndSaysWhy() {
    const QString File = MakeProject(Work, QStringLiteral("good.cpf"));
    QVERIFY(Main->DoOpenProject(File));
    QFile Bad(Work + QStringLiteral("/bad.cpf"));
    QVERIFY(Bad.open(QIODevice::WriteOnly));
    Bad.write("this is no archive");
    Bad.close();
    QString Said;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Said = static_cast<QMessageBox*>(W)->text();
      static_cast<QDialog*>(W)->accept();
    });
    // The clipboard survives a failed open too.
    Main->Project().ActivePage()->SetActiveLayer(&LayerRef(Main->Project(), 0));
    Main->DoCopy();
    QVERIFY(Main->Action(QStringLiteral("WMenuEditPaste"))->isEnabled());
    QVERIFY(!Main->DoOpenProject(Bad.fileName()));
    QVERIFY(Seen->Handled);
    QVERIFY2(Main->Action(QStringLiteral("WMenuEditPaste"))->isEnabled(), "a failed open emptied the clipboard");
    QVERIFY2(Said.startsWith(QStringLiteral("Проект не может быть загружен")) ||
                 Said.startsWith(QStringLiteral("The project cannot be loaded")),
             qPrintable(Said));
    QCOMPARE(Main->Project().Path(), File);
    QCOMPARE(Main->Project().Pages().Count(), 1);
    QVERIFY(!Main->Control(QStringLiteral("WActionPanel"))->isVisible());
  }

  // "Да" followed by a cancelled save keeps the project: the work the user asked to keep is kept.
  void YesWithACancelledSaveDoesNotGoOn() {
    QVERIFY(Main->DoOpenProject(MakeProject(Work, QStringLiteral("p.cpf"))));
    TGR32_CoreProject& P = Main->Project();
    P.SetPath(TGR32_CoreProject::DefaultProjectName());
    LayerRef(P, 0).SetAngle(30);
    QVERIFY(!P.Saved());
    Main->AskSaveFile = [](const QString&, const QString&) { return QString(); };
    auto Seen = WhenModal(QStringLiteral("WDialogSaved"), [](QWidget* W) { ClickButton(W, QStringLiteral("WYes")); });
    Main->DoCreateProject();
    QVERIFY(Seen->Handled);
    QCOMPARE(LayerRef(P, 0).Angle(), 30.0f);
    QVERIFY(!P.Saved());

    // "Отмена" on closing keeps the window and the project.
    auto Cancel = WhenModal(QStringLiteral("WDialogSaved"), [](QWidget* W) { ClickButton(W, QStringLiteral("WCancel")); });
    QVERIFY(!Main->close());
    QVERIFY(Cancel->Handled);
    QVERIFY(Main->isVisible());

    // "Нет" goes on: the new-project wizard makes the project (here one page of 640 × 480 px).
    Main->NewProjectWizard = [&] {
      const TProjectUpdateScope Update(P, false);
      P.Clear(true);
      TGR32_CorePage& Page = P.Pages().CreatePage();
      Page.PageFormat().SetWidth(640);
      Page.PageFormat().SetHeight(480);
      P.SetActivePage(&Page);
      P.SetPath(TGR32_CoreProject::DefaultProjectName());
      return true;
    };
    auto No = WhenModal(QStringLiteral("WDialogSaved"), [](QWidget* W) { ClickButton(W, QStringLiteral("WNo")); });
    Main->DoCreateProject();
    QVERIFY(No->Handled);
    QCOMPARE(P.Pages().Count(), 1);
    QCOMPARE(P.Path(), TGR32_CoreProject::DefaultProjectName());
    QVERIFY(P.ActivePage()->Layers().Count() == 0);
  }

  void TemplateSaveKeepsTheProjectUnsavedAndOpensAsNew() {
    QVERIFY(Main->DoOpenProject(MakeProject(Work, QStringLiteral("t.cpf"))));
    TGR32_CoreProject& P = Main->Project();
    LayerRef(P, 0).SetAngle(15);
    QVERIFY(!P.Saved());
    const QString Base = Work + QStringLiteral("/Template/Mine/20260101000000000");
    Main->AskTemplatePath = [&] { return Base; };
    QVERIFY(Main->DoSaveProject(TSaveDialogType::sdtAsTemplate));
    QVERIFY(QFileInfo(Base + QStringLiteral(".ctf")).isFile());
    const QImage Preview(Base + QStringLiteral(".ctf.jpg"));
    QVERIFY(!Preview.isNull());
    QVERIFY(Preview.width() <= 256 && Preview.height() <= 256);
    QVERIFY2(!P.Saved(), "a template save does not save the project");

    // An opened template (capital extension) becomes a new project; the install is cancelled.
    P.SetSaved(true);
    QFile::rename(Base + QStringLiteral(".ctf"), Work + QStringLiteral("/copy.CTF"));
    int Asked = 0;
    Main->AskTemplatePath = [&] {
      ++Asked;
      return QString();
    };
    QVERIFY(Main->DoOpenProject(Work + QStringLiteral("/copy.CTF")));
    QCOMPARE(Asked, 1);
    QCOMPARE(P.Path(), TGR32_CoreProject::DefaultProjectName());
    QVERIFY(Main->RecentProjects().Count() == 0 || Main->RecentProjects().Items(0) != Work + QStringLiteral("/copy.CTF"));
    // The next plain save asks for a name and never writes over the template.
    QString Offered;
    Main->AskSaveFile = [&](const QString&, const QString&) {
      Offered = QStringLiteral("asked");
      return QString();
    };
    QVERIFY(!Main->DoSaveProject(TSaveDialogType::sdtProject));
    QCOMPARE(Offered, QStringLiteral("asked"));
  }

  void PrintBracketLeavesNoUndoStep() {
    QVERIFY(Main->DoOpenProject(MakeProject(Work, QStringLiteral("print.cpf"))));
    TGR32_CoreProject& P = Main->Project();
    const bool Undo = P.History().UndoEnable();
    Main->DoPrintProject([&] { LayerRef(P, 0).SetAngle(45); });
    QCOMPARE(LayerRef(P, 0).Angle(), 0.0f);
    QCOMPARE(P.History().UndoEnable(), Undo);
    QVERIFY(P.Saved());
  }

  void HandOverWaitsForTheModalWindow() {
    const QString First = MakeProject(Work, QStringLiteral("first.cpf"));
    const QString Second = MakeProject(Work + QStringLiteral("/b"), QStringLiteral("second.cpf"));
    QVERIFY(Main->DoOpenProject(First));
    QDialog Dialog(Main.get());
    Dialog.setObjectName(QStringLiteral("WSomeDialog"));
    QString PathUnderDialog;
    WhenModal(QStringLiteral("WSomeDialog"), [&](QWidget* W) {
      Main->HandOver(Second);
      QTest::qWait(300);
      PathUnderDialog = Main->Project().Path();
      static_cast<QDialog*>(W)->accept();
    });
    Dialog.exec();
    QCOMPARE(PathUnderDialog, First);
    QTRY_COMPARE_WITH_TIMEOUT(Main->Project().Path(), Second, 10000);
  }

  // Files dropped from a file manager: photos become layers at the point in one undo step; what is
  // no image is named; a project goes through the open flow.
  void DroppedFilesBecomePhotosOrOpen() {
    const QString File = MakeProject(Work, QStringLiteral("drop.cpf"));
    QVERIFY(Main->DoOpenProject(File));
    TGR32_CoreProject& P = Main->Project();
    const int Before = P.ActivePage()->Layers().Count();
    const QString A = WritePhoto(Work + QStringLiteral("/a.png"), 64, 48, qRgb(1, 2, 3));
    const QString B = WritePhoto(Work + QStringLiteral("/b.jpg"), 64, 48, qRgb(4, 5, 6));
    QFile Text(Work + QStringLiteral("/notes.txt"));
    QVERIFY(Text.open(QIODevice::WriteOnly));
    Text.write("not a picture");
    Text.close();
    QString Said;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Said = static_cast<QMessageBox*>(W)->text();
      static_cast<QDialog*>(W)->accept();
    });
    Main->DropFiles({A, Text.fileName(), B}, QPoint(400, 300));
    QVERIFY(Seen->Handled);
    QVERIFY2(Said.contains(QStringLiteral("notes.txt")) && !Said.contains(QStringLiteral("a.png")), qPrintable(Said));
    QCOMPARE(P.ActivePage()->Layers().Count(), Before + 2);
    const TFloatRect First = LayerRef(P, 2).Location();
    QVERIFY(qAbs((First.Left + First.Right) / 2 - 400) < 1 && qAbs((First.Top + First.Bottom) / 2 - 300) < 1);
    Main->DoUndo();
    QCOMPARE(LayerAt(P, 2), nullptr);

    // A project among the files is opened instead.
    const QString Other = MakeProject(Work + QStringLiteral("/o"), QStringLiteral("other.cpf"));
    P.SetSaved(true);
    Main->DropFiles({A, Other}, QPoint(10, 10));
    QCOMPARE(P.Path(), Other);
  }

  // MI-03: a drop of hundreds of files takes the first hundred as one undo step; what is no photo
  // (text, an address, a folder) is named on its own, and the rest beyond the bound is counted.
  void MI03_AHugeDropIsBoundedAndEachRefusalNamed() {
    QVERIFY(Main->DoOpenProject(MakeProject(Work, QStringLiteral("many.cpf"))));
    TGR32_CoreProject& P = Main->Project();
    const int Before = P.ActivePage()->Layers().Count();
    const QString Photo = WritePhoto(Work + QStringLiteral("/one.png"), 16, 12, qRgb(9, 9, 9));
    QStringList Files{Work + QStringLiteral("/notes.txt"), QStringLiteral("https://example.org/photo.jpg"), Work};
    QFile Text(Files[0]);
    QVERIFY(Text.open(QIODevice::WriteOnly));
    Text.write("not a picture");
    Text.close();
    for (int I = 0; I < 300; ++I) {
      const QString Link = Work + QStringLiteral("/p%1.png").arg(I);
      QVERIFY(QFile::link(Photo, Link));
      Files << Link;
    }
    QString Said;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Said = static_cast<QMessageBox*>(W)->text();
      static_cast<QDialog*>(W)->accept();
    });
    const int UndoBefore = P.History().Count();
    Main->DropFiles(Files, QPoint(100, 100));
    QTRY_VERIFY(Seen->Handled);
    for (const QString& Name : {QStringLiteral("notes.txt"), QStringLiteral("photo.jpg"), QFileInfo(Work).fileName()})
      QVERIFY2(Said.contains(Name), qPrintable(Said));
    QVERIFY2(Said.contains(QStringLiteral("(203)")), qPrintable(Said));
    QCOMPARE(P.ActivePage()->Layers().Count(), Before + 97);
    QCOMPARE(P.History().Count(), UndoBefore + 1);
    Main->DoUndo();
    QCOMPARE(P.ActivePage()->Layers().Count() - Before, 97);  // logically deleted, kept for redo
    QCOMPARE(LayerAt(P, 2), nullptr);
  }

  // A photo the project lacks, or holds but cannot decode, is reported after the open by the name
  // the user gave it and its page, and the two cases are told apart.
  void OpenedProjectNamesItsBadPhotos_data() {
    QTest::addColumn<int>("Fault");
    QTest::addColumn<bool>("Gone");
    QTest::newRow("left out of the project") << int(TPhotoFault::Gone) << true;
    QTest::newRow("packed but undecodable") << int(TPhotoFault::Garbage) << false;
  }
  void OpenedProjectNamesItsBadPhotos() {
    QFETCH(int, Fault);
    QFETCH(bool, Gone);
    const QString File = MakeProject(Work, QStringLiteral("bad.cpf"), TPhotoFault(Fault));
    QString Said;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Said = static_cast<QMessageBox*>(W)->text();
      static_cast<QDialog*>(W)->accept();
    }, 10000);
    QVERIFY(Main->DoOpenProject(File));
    QTRY_VERIFY_WITH_TIMEOUT(Seen->Handled, 10000);
    // A photo that is there is found on its page; one that is gone has no file to look for.
    const QString Page = Main->Project().ActivePage()->Caption();
    const QString Line = Gone ? QStringLiteral("\nphoto0.png") : QStringLiteral("\nphoto0.png (%1)").arg(Page);
    QVERIFY2(Said.contains(Line), qPrintable(Said));
    QVERIFY2(!Said.contains(QStringLiteral("photo1.png")), qPrintable(Said));
    QCOMPARE(Said.startsWith(Msg(u"LANG_FILE_NOT_FOUND").trimmed()), Gone);
    QCOMPARE(Said.startsWith(Msg(u"LANG_FILE_NOT_READ").trimmed()), !Gone);

    // Tried again at another size, the same photo is not reported a second time.
    int Boxes = 0;
    auto Again = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      ++Boxes;
      static_cast<QDialog*>(W)->accept();
    }, 1500);
    Main->resize(900, 700);
    Main->Project().Wait();
    Main->View().repaint();
    Main->DoRefresh();
    QTRY_VERIFY_WITH_TIMEOUT(Again->TimedOut || Again->Handled, 5000);
    QCOMPARE(Boxes, 0);
  }

  // A plain save over a file another program changed since the open asks first; "Нет" keeps that
  // file and the document unsaved, "Да" writes.
  void SV14_ASaveOverAnotherProgramsChangesAsks() {
    const QString File = MakeProject(Work, QStringLiteral("shared.cpf"));
    QVERIFY(Main->DoOpenProject(File));
    TGR32_CoreProject& P = Main->Project();
    LayerRef(P, 0).SetAngle(30);
    // Unchanged on disk: saved without a question.
    QVERIFY(Main->DoSaveProject(TSaveDialogType::sdtProject));
    LayerRef(P, 0).SetAngle(60);
    {
      QFile Other(File);
      QVERIFY(Other.open(QIODevice::Append));
      Other.write("another program was here");
    }
    const QByteArray Theirs = [&] {
      QFile F(File);
      return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    QString Asked;
    auto No = WhenModal(QStringLiteral("WMessageBox"), [&](QWidget* W) {
      Asked = W->findChild<QLabel*>(QStringLiteral("WLabel"))->text();
      ClickButton(W, QStringLiteral("WNo"));
    });
    QVERIFY(!Main->DoSaveProject(TSaveDialogType::sdtProject));
    QVERIFY(No->Handled);
    QVERIFY2(Asked.contains(Msg(u"LANG_FILE_CHANGED")), qPrintable(Asked));
    QFile Kept(File);
    QVERIFY(Kept.open(QIODevice::ReadOnly));
    QCOMPARE(Kept.readAll(), Theirs);
    QVERIFY(!P.Saved());
    auto Yes = WhenModal(QStringLiteral("WMessageBox"), [](QWidget* W) { ClickButton(W, QStringLiteral("WYes")); });
    QVERIFY(Main->DoSaveProject(TSaveDialogType::sdtProject));
    QVERIFY(Yes->Handled);
    QVERIFY(P.Saved());
  }

  // "Save as" starts at the project's own file; a new project's name goes in the folder last used.
  void SaveAsStartsWhereTheProjectIs() {
    const QString New = TGR32_CoreProject::DefaultProjectName() + QStringLiteral(".cpf");
    RegWriteString(QString::fromLatin1(TWMozaroMain::ProjectFolderValue), QString());  // a first run
    Main->Project().SetPath(TGR32_CoreProject::DefaultProjectName());
    QCOMPARE(Main->SaveStartPath(), QDir::home().filePath(New));
    const QString File = MakeProject(Work, QStringLiteral("start.cpf"));
    QVERIFY(Main->DoOpenProject(File));
    QCOMPARE(Main->SaveStartPath(), File);
    Main->Project().SetPath(TGR32_CoreProject::DefaultProjectName());
    QCOMPARE(Main->SaveStartPath(), QDir(Work).filePath(New));
  }

  // Choosing the open project in the recent list and cancelling at the save prompt leaves its mark.
  void CancelledReopenKeepsTheRecentMark() {
    const QString File = MakeProject(Work, QStringLiteral("recent.cpf"));
    QVERIFY(Main->DoOpenProject(File));
    auto* First = Main->findChild<QAction*>(QStringLiteral("WMenuFileOpenLast_0"));
    QVERIFY(First);
    QVERIFY(First->isChecked());
    LayerRef(Main->Project(), 0).SetAngle(30);
    auto Cancel = WhenModal(QStringLiteral("WDialogSaved"), [](QWidget* W) { ClickButton(W, QStringLiteral("WCancel")); });
    First->trigger();
    QVERIFY(Cancel->Handled);
    QCOMPARE(LayerRef(Main->Project(), 0).Angle(), 30.0f);
    QVERIFY(First->isChecked());
  }

  void MissingPhotosAreReportedAfterTheOpen() {
    const QString File = MakeProject(Work, QStringLiteral("missing.cpf"));
    // Unpacked photos live in the project; a photo missing from the archive is reported by name.
    QVERIFY(Main->DoOpenProject(File));
    QString Said;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Said = static_cast<QMessageBox*>(W)->text();
      static_cast<QDialog*>(W)->accept();
    }, 5000);
    LayerRef(Main->Project(), 0).Picture().SetName(Work + QStringLiteral("/gone.png"));
    Main->Project().Wait();
    Main->View().repaint();
    Main->DoRefresh();
    QTRY_VERIFY_WITH_TIMEOUT(Seen->Handled, 10000);
    QVERIFY2(Said.contains(QStringLiteral("gone.png")), qPrintable(Said));
  }
};

MOZARO_APP_TEST_MAIN(TMainFlowsTest)

#include "tst_MainFlows.moc"
