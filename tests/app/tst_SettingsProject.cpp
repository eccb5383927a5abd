// The program settings dialog: it shows the project's settings, applies only what the user touched
// (untouched controls never clamp engine values), records no undo step, writes Env.son, reports a
// failed write and then keeps the settings for the run, and speaks English with the English file.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

#include "app/dialogs/SettignsProject.h"
#include "app/lang/LanguageStartup.h"
#include "app/main/MozaroMain.h"
#include "app/view/ProjectView.h"
#include "catalogues/CatalogueFiles.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "engine/THeadlessHost.h"
#include "harness/AppHarness.h"
#include "harness/FormFields.h"
#include "harness/LanguageCheck.h"
#include "harness/RenderWatch.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Get;
using mozaro::test::WhenModal;

class TestSettingsProject : public QObject {
  Q_OBJECT

 private:
  THeadlessHost Host{TPoint{800, 600}, TPoint{1920, 1200}};
  std::unique_ptr<TGR32_QvoProjectView> Project;

 private slots:
  void init() {
    Project = std::make_unique<TGR32_QvoProjectView>(&Host);
    Project->History().SetEnable(true);
    Project->SetActivePage(&Project->Pages().CreatePage());
    Project->History().Clear();
    // Values the dialog's ranges cannot show: a minimum size of 1 and snapping off.
    TGR32_TransformLayer& T = Project->TransformLayer();
    T.SetMinSize(TFloatPoint{1, 1});
    T.SetAngleStep(0);
    T.SetPrimaryDragMode(TGR32_TransformLayerDragMode::tldmCenter);
  }
  void cleanup() { Project.reset(); }

  void ShowsTheSettings() {
    TWSettignsProject D;
    D.Refresh(*Project);
    QCOMPARE(Get<QComboBox>(&D, "WTransformLayerPrimaryDragModeValue")->currentText(),
             QStringLiteral("Непропорциональный относительно центра"));
    QCOMPARE(Get<QSpinBox>(&D, "WTransformLayerMinSizeXValue")->value(), 5);
    QVERIFY(D.Touched().isEmpty());
    QVERIFY(!D.Apply(*Project));
  }

  void OnlyTouchedControlsAreApplied() {
    const int Depth = Project->History().Depth();
    const auto Result = WhenModal(QStringLiteral("WSettignsProject"), [](QWidget* D) {
      Get<QSpinBox>(D, "WTransformLayerMinSizeYValue")->setValue(20);
      auto* Live = Get<QCheckBox>(D, "WTransformRefreshDrag");
      Live->toggle();
      Live->toggle();
      Live->setChecked(true);
      Get<QComboBox>(D, "WReleaseResamplerValue")->setCurrentIndex(1);
      Get<QPushButton>(D, "WOk")->click();
    });
    TWSettignsProject Dialog;
    QVERIFY(Dialog.ExecuteShow(*Project));
    QVERIFY(Result->Handled);
    QCOMPARE(Dialog.Touched(), (QStringList{"WReleaseResamplerValue", "WTransformLayerMinSizeYValue",
                                            "WTransformRefreshDrag"}));
    const TGR32_TransformLayer& T = Project->TransformLayer();
    QCOMPARE(T.MinSize().X, 1.0f);
    QCOMPARE(T.MinSize().Y, 20.0f);
    QCOMPARE(T.AngleStep(), 0.0f);
    QCOMPARE(T.PrimaryDragMode(), TGR32_TransformLayerDragMode::tldmCenter);
    QVERIFY(T.RefreshDrag() && T.RefreshRotate());
    QVERIFY(Project->TransformGroupLayer().Cropped() && Project->TransformGroupLayer().RefreshDrag());
    QCOMPARE(Project->ReleaseResampler().Name, std::string_view("TLinearResampler"));
    QCOMPARE(Project->ReleaseResamplerKernel().Name, std::string_view("TBoxKernel"));
    QCOMPARE(Project->History().Depth(), Depth);
    QCOMPARE(Project->History().Count(), 0);
    QVERIFY(Project->History().Enable());
  }

  void CancelAppliesNothing() {
    const auto Result = WhenModal(QStringLiteral("WSettignsProject"), [](QWidget* D) {
      Get<QSpinBox>(D, "WHistoryDepthValue")->setValue(3);
      Get<QPushButton>(D, "WCancel")->click();
    });
    const int Depth = Project->History().Depth();
    QCOMPARE(RunSettings(nullptr, *Project, QString(), nullptr), TSettingsRun::srNone);
    QVERIFY(Result->Handled);
    QCOMPARE(Project->History().Depth(), Depth);
  }

  void SettingsAreWrittenToEnvSon() {
    const QString File = QDir::tempPath() + QStringLiteral("/Config/Env.son");
    QVERIFY(QDir().mkpath(QDir::tempPath() + QStringLiteral("/Config")));
    const auto Result = WhenModal(QStringLiteral("WSettignsProject"), [](QWidget* D) {
      Get<QSpinBox>(D, "WTransformLayerAngleStepValue")->setValue(45);
      Get<QSpinBox>(D, "WHistoryDepthValue")->setValue(7);
      Get<QPushButton>(D, "WOk")->click();
    });
    QCOMPARE(RunSettings(nullptr, *Project, File, nullptr), TSettingsRun::srStored);
    QVERIFY(Result->Handled);
    TGR32_QvoProjectView Read(&Host);
    QVERIFY(Read.LoadEnvSon(File));
    QCOMPARE(Read.TransformLayer().AngleStep(), 45.0f);
    QCOMPARE(Read.History().Depth(), 7);
    QCOMPARE(Read.TransformLayer().MinSize().X, 1.0f);
  }

  void AFailedWriteIsReported() {
    // A file stands where the folder would be: the write cannot succeed.
    const QString Blocker = QDir::tempPath() + QStringLiteral("/blocker");
    QFile B(Blocker);
    QVERIFY(B.open(QIODevice::WriteOnly));
    B.close();
    const QString File = Blocker + QStringLiteral("/Env.son");
    const auto Dialog = WhenModal(QStringLiteral("WSettignsProject"), [](QWidget* D) {
      Get<QCheckBox>(D, "WTransformLayerGuideDraw")->toggle();
      Get<QPushButton>(D, "WOk")->click();
    });
    QString Shown;
    const auto Warning = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Shown = static_cast<QMessageBox*>(W)->text();
      static_cast<QMessageBox*>(W)->accept();
    });
    const bool Guides = Project->TransformLayer().GuideDraw();
    QCOMPARE(RunSettings(nullptr, *Project, File, nullptr), TSettingsRun::srNotStored);
    QVERIFY(Dialog->Handled);
    QVERIFY(Warning->Handled);
    QVERIFY2(Shown.startsWith(QStringLiteral("Настройки не могут быть сохранены")), qPrintable(Shown));
    QCOMPARE(Project->TransformLayer().GuideDraw(), !Guides);
  }

  // The main window's command: a change that cannot be written to Env.son still holds for this run;
  // reading the old file back would undo it.
  void AnUnstoredChangeHoldsForTheRun() {
    SetupDataFolders();
    const QString Env = UserCatalogueFile(EnvFileName.toString());
    QVERIFY(QFileInfo(Env).isFile());
    // Env.son links to a file whose name is as long as a name may be: it reads, but the new copy
    // written beside it for an atomic replace cannot be named, so every write fails.
    const QString Target = QFileInfo(Env).absolutePath() + u'/' + QString(250, u'e');
    QVERIFY(QFile::rename(Env, Target));
    QVERIFY(QFile::link(Target, Env));
    TWMozaroMain Main;
    Main.DoStartup();
    const int Depth = Main.Project().History().Depth();
    QVERIFY(Depth != 7);
    const auto Dialog = WhenModal(QStringLiteral("WSettignsProject"), [](QWidget* D) {
      Get<QSpinBox>(D, "WHistoryDepthValue")->setValue(7);
      Get<QPushButton>(D, "WOk")->click();
    });
    const auto Warning =
        WhenModal(QStringLiteral("WMessage"), [](QWidget* W) { static_cast<QMessageBox*>(W)->accept(); });
    QAction* Command = Main.Action(QStringLiteral("WMenuSettingProject"));
    QVERIFY(Command);
    Command->trigger();
    QVERIFY(Dialog->Handled);
    QVERIFY(Warning->Handled);
    QCOMPARE(Main.Project().History().Depth(), 7);
    TGR32_QvoProjectView Stored(&Host);
    QVERIFY(Stored.LoadEnvSon(Env));
    QCOMPARE(Stored.History().Depth(), Depth);
    QVERIFY(QFile::remove(Env));
    QVERIFY(QFile::rename(Target, Env));
    // The window loaded the English file: the later cases read the built-in texts again.
    mozaro::Lang().Clear();
    LoadMessages(mozaro::Lang());
  }

  // While the settings are applied the main window's view shows its last picture: rendering is off
  // and the view is the one the render progress goes to.
  void TheMainViewWaitsWhileSettingsAreApplied() {
    ProjectView View;
    TGR32_CoreProject& P = View.Project();
    P.SetActivePage(&P.Pages().CreatePage());
    mozaro::test::TRenderWatch Watch;
    const auto Old = P.Pages().OnChanged;
    P.Pages().OnChanged = [&](TGR32_CorePage* Sender) {
      Watch.Count(P);
      Old(Sender);
    };
    TWSettignsProject D;
    D.Refresh(P);
    Get<QCheckBox>(&D, "WTransformLayerGuideDraw")->toggle();
    QVERIFY(D.Apply(P, &View));
    P.Pages().OnChanged = Old;
    QCOMPARE(Watch.Verdict(P), QString());
  }

  void EnglishThroughout() {
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    TWSettignsProject D;
    D.Refresh(*Project);
    QCOMPARE(mozaro::test::CyrillicTexts(&D).join(u'\n'), QString());
    QCOMPARE(Get<QSpinBox>(&D, "WHistoryDepthValue")->accessibleName(), QStringLiteral("Undo steps:"));
  }

  // Both pages look as they did (goldens at a tolerance), and every control has a name.
  void LooksAsItDidAndEveryControlIsNamed() {
    mozaro::test::UsePlainLook();
    TWSettignsProject D;
    D.Refresh(*Project);
    D.show();
    QVERIFY(QTest::qWaitForWindowExposed(&D));
    for (const char* Name : {"SettignsProject", "SettignsProject-2"}) {
      if (QByteArray(Name).endsWith("-2")) Get<QTabWidget>(&D, "WPageControl")->setCurrentIndex(1);
      QString Report;
      QVERIFY2(mozaro::test::MatchesGolden(mozaro::test::GrabWindow(&D), QString::fromLatin1(Name), &Report),
               qPrintable(Report));
      mozaro::test::SaveScreenshot(&D, QString::fromLatin1(Name));
    }
    QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(&D).join(u','), QString());
  }
};

MOZARO_APP_TEST_MAIN(TestSettingsProject)
#include "tst_SettingsProject.moc"
