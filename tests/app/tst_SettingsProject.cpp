// The program settings dialog: it shows the project's settings, applies only what the user touched
// (untouched controls never clamp engine values), records no undo step, writes Env.son and reports a
// failed write.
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
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "engine/THeadlessHost.h"
#include "harness/AppHarness.h"
#include "harness/FormFields.h"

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
    QVERIFY(!RunSettings(nullptr, *Project, QString()));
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
    QVERIFY(RunSettings(nullptr, *Project, File));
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
    QVERIFY(RunSettings(nullptr, *Project, File));
    QVERIFY(Dialog->Handled);
    QVERIFY(Warning->Handled);
    QVERIFY2(Shown.startsWith(QStringLiteral("Настройки не могут быть сохранены")), qPrintable(Shown));
  }

  void Screenshot() {
    TWSettignsProject D;
    D.Refresh(*Project);
    D.show();
    QVERIFY(QTest::qWaitForWindowExposed(&D));
    QVERIFY(!mozaro::test::SaveScreenshot(&D, QStringLiteral("SettignsProject")).isEmpty());
    QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(&D).join(u','), QString());
    Get<QTabWidget>(&D, "WPageControl")->setCurrentIndex(1);
    QVERIFY(!mozaro::test::SaveScreenshot(&D, QStringLiteral("SettignsProject-2")).isEmpty());
  }
};

MOZARO_APP_TEST_MAIN(TestSettingsProject)
#include "tst_SettingsProject.moc"
