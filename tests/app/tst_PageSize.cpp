// The page size dialog on a real page: the preset found by its values, unit switching, the limits,
// OK only after the check, one undo step for a change and nothing at all for a run without one.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

#include "app/dialogs/PageSize.h"
#include "app/toolkit/Hint.h"
#include "app/view/ProjectView.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/THeadlessHost.h"
#include "harness/AppHarness.h"
#include "harness/FormFields.h"
#include "harness/LanguageCheck.h"
#include "harness/RenderWatch.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Get;
using mozaro::test::Type;
using mozaro::test::Choose;
using mozaro::test::WhenModal;
using enum TGR32_PageFormatUnits;

namespace {

// Looks the button up by object name on each call, so it always finds the OK of the dialog that is
// open at that moment.
QPushButton* Ok(QWidget* Dialog) { return Get<QPushButton>(Dialog, QStringLiteral("WOk")); }

}  // namespace

class TestPageSize : public QObject {
  Q_OBJECT

 private:
  // The catalogue loaded once in initTestCase and used by every test. TheButtonsFollowTheirEntries
  // edits a separate TManagerPreset, so this one keeps its loaded order.
  TManagerPreset Manager;
  THeadlessHost Host{TPoint{800, 600}, TPoint{1920, 1200}};
  // Built again in init and reset in cleanup, so history, saved and modified flags never carry
  // over from one test to the next.
  std::unique_ptr<TGR32_QvoProjectView> Project;
  // Points into Project and so becomes invalid once cleanup resets it.
  TGR32_CorePage* Page = nullptr;

  /// Runs the dialog on the page with Action inside it; the dialog's result.
  bool Run(const std::function<void(QWidget*)>& Action) {
    // The handler is registered with WhenModal before ExecuteShow enters the modal loop.
    // Registering it afterwards would leave nobody to drive the dialog, and the test would hang.
    TWPageSize Dialog(nullptr, &Manager);
    const auto Result = WhenModal(QStringLiteral("WPageSize"), [Action](QWidget* D) {
      Action(D);
      // If Action neither accepted nor cancelled, the dialog is rejected here so ExecuteShow
      // returns. Without this, an Action that only inspects fields would block the run.
      if (D->isVisible()) static_cast<QDialog*>(D)->reject();
    });
    const bool Changed = Dialog.ExecuteShow(*Page);
    // QVERIFY returns from the function it is written in. The lambda lets it fail the test while
    // Run still returns a bool. Handled stays false when no window named WPageSize appeared.
    [&] { QVERIFY(Result->Handled); }();
    return Changed;
  }

 private slots:
  // Every later expectation depends on this file: the A4 and A5 entries, the "mm" caption and the
  // dpi list.
  void initTestCase() { QVERIFY(Manager.LoadSon(QStringLiteral(MOZARO_DATA_DIR "/Language/Eng/Preset.son"))); }

  void init() {
    Project = std::make_unique<TGR32_QvoProjectView>(&Host);
    // Enabled so a change made by OK is recorded and can be counted and undone.
    Project->History().SetEnable(true);
    Page = &Project->Pages().CreatePage();
    Project->SetActivePage(Page);
    TGR32_PageFormat& F = Page->PageFormat();
    F.SetUnits(pfuMm);
    F.SetWidth(210);
    F.SetHeight(297);
    F.SetQuality(300);
    // The setters above may record steps or set flags. Clearing afterwards gives each test a zero
    // baseline, so a History count of 0 or 1 measures only the dialog.
    Project->History().Clear();
    Project->SetSaved(true);
    Project->SetModifed(false);
  }
  void cleanup() { Project.reset(); }

  void ShowsThePageAndFindsItsPreset() {
    // 297 × 210 mm portrait at 300 dpi is "A4"; the page is 210 × 297 landscape: custom.
    Run([](QWidget* D) {
      // The field shows two decimals with a decimal comma.
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("210,00"));
      QCOMPARE(Get<QComboBox>(D, "WEditUnits")->currentText(), QStringLiteral("mm"));
      QCOMPARE(Get<QLabel>(D, "WLabelUnits")->text(), QStringLiteral("mm"));
      QCOMPARE(Get<QComboBox>(D, "WEditQuality")->currentText(), QStringLiteral("300 dpi"));
      QVERIFY(Get<QRadioButton>(D, "WOrientation1Edit")->isChecked());
      QCOMPARE(Get<QComboBox>(D, "WEditPreset")->currentIndex(), 0);
      // OK waits for the check.
      QVERIFY(!Ok(D)->isEnabled());
      // QTRY_VERIFY polls while the event loop runs, waiting for the check to switch OK on.
      QTRY_VERIFY(Ok(D)->isEnabled());
      // Entering A4's own values selects it by itself.
      Type(D, "WEditWidth", QStringLiteral("297"));
      // Any edit turns OK off again until the next check has run.
      QVERIFY(!Ok(D)->isEnabled());
      Type(D, "WEditHeight", QStringLiteral("210"));
      // The preset match depends on orientation as well as size. 297 × 210 becomes A4 only once
      // the second orientation button is chosen.
      QTest::mouseClick(Get<QRadioButton>(D, "WOrientation2Edit"), Qt::LeftButton);
      QCOMPARE(Get<QComboBox>(D, "WEditPreset")->currentText(), QStringLiteral("A4"));
      Get<QPushButton>(D, "WCancel")->click();
    });
    // After Cancel nothing may have been written, marked as modified or recorded.
    QCOMPARE(Page->PageFormat().Width(), 210.0f);
    QVERIFY(!Project->Modifed());
    QCOMPARE(Project->History().Count(), 0);
  }

  // Worked chain: 210 mm is 21,00 cm, then 210 / 25.4 = 8.267 in shown as 8,27, then back to
  // 210,00 mm. The last value shows the millimetres were not rebuilt from the rounded 8,27 inches.
  void SwitchingUnitsRewritesTheSizes() {
    Run([](QWidget* D) {
      Choose(D, "WEditUnits", QStringLiteral("cm"));
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("21,00"));
      QCOMPARE(Get<QLabel>(D, "WLabelUnits")->text(), QStringLiteral("cm"));
      Choose(D, "WEditUnits", QStringLiteral("in"));
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("8,27"));
      Choose(D, "WEditUnits", QStringLiteral("mm"));
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("210,00"));
      QTRY_VERIFY(Ok(D)->isEnabled());
      Ok(D)->click();
    });
    // Back where it started: nothing to write, nothing recorded, the flag untouched.
    QCOMPARE(Page->PageFormat().Width(), 210.0f);
    QCOMPARE(Page->PageFormat().Units(), pfuMm);
    QCOMPARE(Project->History().Count(), 0);
    QVERIFY(!Project->Modifed());
  }

  // If OK wrote back what the field shows, 210.123 mm would become 210.12 and 1000.4 px would
  // become 1000. The exact QCOMPARE below would catch either change.
  void OkWithoutEditsChangesNothing_data() {
    QTest::addColumn<int>("Units");
    QTest::addColumn<float>("Width");
    QTest::newRow("210,123 mm") << int(pfuMm) << 210.123f;
    QTest::newRow("1000,4 px") << int(pfuPx) << 1000.4f;
  }
  void OkWithoutEditsChangesNothing() {
    // A width the field cannot show (two decimals, whole pixels) must not be rounded by an OK.
    QFETCH(int, Units);
    QFETCH(float, Width);
    // The unit travels through the data table as an int and is cast back here.
    Page->PageFormat().SetUnits(TGR32_PageFormatUnits(Units));
    Page->PageFormat().SetWidth(Width);
    // The setters ran after init had already cleared everything, so the baseline is reset again.
    Project->History().Clear();
    Project->SetModifed(false);
    Project->SetSaved(true);
    const bool Changed = Run([](QWidget* D) {
      QTRY_VERIFY(Ok(D)->isEnabled());
      Ok(D)->click();
    });
    QVERIFY(!Changed);
    QCOMPARE(Page->PageFormat().Width(), Width);
    QCOMPARE(Project->History().Count(), 0);
    QVERIFY(!Project->Modifed());
    QVERIFY(Project->Saved());
  }

  // Pixel widths from 100 to 10000 inclusive are accepted. The rows test each side of both bounds,
  // plus text that is not a number.
  void PixelLimits_data() {
    QTest::addColumn<QString>("Width");
    QTest::addColumn<bool>("Accepted");
    QTest::newRow("99") << "99" << false;
    QTest::newRow("100") << "100" << true;
    QTest::newRow("10000") << "10000" << true;
    QTest::newRow("10001") << "10001" << false;
    QTest::newRow("text") << "abc" << false;
  }
  void PixelLimits() {
    QFETCH(QString, Width);
    QFETCH(bool, Accepted);
    bool Enabled = false;
    Run([&](QWidget* D) {
      Choose(D, "WEditUnits", QStringLiteral("px"));
      // 210 mm at 300 dpi is 210 / 25.4 × 300 ≈ 2480.3 pixels, shown as 2480,00.
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("2480,00"));
      Type(D, "WEditWidth", Width);
      // The check ends either with OK on or with the hint beside the width.
      auto* Hint = Get<TWHint>(D, QStringLiteral("WHint"));
      // Waits for either outcome. A hint only counts when it points at the width field, so a hint
      // on any other field keeps the wait going.
      QTRY_VERIFY(Ok(D)->isEnabled() || (Hint->isVisible() && Hint->Field() == Get<QWidget>(D, "WEditWidth")));
      // Captured by reference, because the lambda cannot return a value through Run.
      Enabled = Ok(D)->isEnabled();
      Get<QPushButton>(D, "WCancel")->click();
    });
    QCOMPARE(Enabled, Accepted);
  }

  void OkWritesTheChangeAsOneUndoStep() {
    Page->PageFormat().SetQuality(300);
    const bool Changed = Run([](QWidget* D) {
      Choose(D, "WEditPreset", QStringLiteral("A5"));
      // Choosing A5 fills both fields and checks the second orientation button.
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("210"));
      QCOMPARE(Get<QLineEdit>(D, "WEditHeight")->text(), QStringLiteral("148"));
      QVERIFY(Get<QRadioButton>(D, "WOrientation2Edit")->isChecked());
      QTRY_VERIFY(Ok(D)->isEnabled());
      Ok(D)->click();
    });
    QVERIFY(Changed);
    const TGR32_PageFormat& F = Page->PageFormat();
    QCOMPARE(F.Height(), 148.0f);
    QCOMPARE(F.Orientation(), TGR32_PageFormatOrientation::pfoPortrait);
    // 148 mm at 300 dpi is 1748.0 pixels and 210 mm is 2480.3. Portrait puts the shorter side
    // first: {1748, 2480}.
    QCOMPARE(F.OriginalSize(), (TPoint{1748, 2480}));
    QVERIFY(Project->Modifed());
    // A single Undo restores both the height and the orientation. Together with the count of 1,
    // this shows the whole change is one history step.
    QCOMPARE(Project->History().Count(), 1);
    Project->Undo();
    QCOMPARE(F.Height(), 297.0f);
    QCOMPARE(F.Orientation(), TGR32_PageFormatOrientation::pfoLandscape);
  }

  void AValueOfNoEntryIsOfferedAsItsOwn() {
    // 200 dpi and centimetres: the catalogue lists centimetres but no 200 dpi.
    Page->PageFormat().SetQuality(200);
    Project->History().Clear();
    const bool Changed = Run([](QWidget* D) {
      QCOMPARE(Get<QComboBox>(D, "WEditQuality")->currentText(), QStringLiteral("200 dpi"));
      QTRY_VERIFY(Ok(D)->isEnabled());
      // Changing units starts a new check, so OK is awaited again before clicking.
      Choose(D, "WEditUnits", QStringLiteral("cm"));
      QTRY_VERIFY(Ok(D)->isEnabled());
      Ok(D)->click();
    });
    QVERIFY(Changed);
    QCOMPARE(Page->PageFormat().Quality(), 200.0f);
    QCOMPARE(Page->PageFormat().Units(), pfuCm);
    // 210 mm at 200 dpi is 1653.5 → 1654 pixels, and 297 mm is 2338.6 → 2339.
    QCOMPARE(Page->PageFormat().OriginalSize(200), (TPoint{1654, 2339}));
  }

  void TheButtonsFollowTheirEntries() {
    // A catalogue listing portrait first: its first button stands for portrait.
    TManagerPreset Swapped;
    Swapped.Assign(Manager);
    Swapped.Orientation().Items(0).SetValue(TGR32_PageFormatOrientation::pfoPortrait);
    Swapped.Orientation().Items(0).SetCaption(QStringLiteral("Portrait"));
    Swapped.Orientation().Items(1).SetValue(TGR32_PageFormatOrientation::pfoLandscape);
    Swapped.Orientation().Items(1).SetCaption(QStringLiteral("Landscape"));
    Page->PageFormat().SetOrientation(TGR32_PageFormatOrientation::pfoPortrait);
    // Run is not used here because it always builds the dialog with Manager, not with Swapped.
    TWPageSize Dialog(nullptr, &Swapped);
    const auto Result = WhenModal(QStringLiteral("WPageSize"), [](QWidget* D) {
      QVERIFY(Get<QRadioButton>(D, "WOrientation1Edit")->isChecked());
      QCOMPARE(Get<QRadioButton>(D, "WOrientation1Edit")->text(), QStringLiteral("Portrait"));
      // The second button now stands for landscape, so clicking it must store pfoLandscape.
      QTest::mouseClick(Get<QRadioButton>(D, "WOrientation2Edit"), Qt::LeftButton);
      QTRY_VERIFY(Ok(D)->isEnabled());
      Ok(D)->click();
    });
    QVERIFY(Dialog.ExecuteShow(*Page));
    QVERIFY(Result->Handled);
    QCOMPARE(Page->PageFormat().Orientation(), TGR32_PageFormatOrientation::pfoLandscape);
  }

  // The main window's view keeps showing its last picture while the page is rescaled: rendering is
  // off and the view is the one the render progress goes to.
  void TheMainViewWaitsWhileTheChangeIsApplied() {
    // A real view with its own project. ExecuteShow receives it below as the window to keep
    // waiting.
    ProjectView View;
    TGR32_CoreProject& P = View.Project();
    TGR32_CorePage& Shown = P.Pages().CreatePage();
    P.SetActivePage(&Shown);
    Shown.PageFormat().SetUnits(pfuMm);
    Shown.PageFormat().SetWidth(210);
    Shown.PageFormat().SetHeight(297);
    Shown.PageFormat().SetQuality(300);
    View.resize(300, 300);
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    // The format's one change notice rescales the page.
    mozaro::test::TRenderWatch Watch;
    TGR32_PageFormat& Format = Shown.PageFormat();
    // The previous handler is kept and called after counting, so the rescale still happens.
    const auto Old = Format.OnRebuild;
    Format.OnRebuild = [&](TGR32_PageFormat& Sender) {
      Watch.Count(P);
      Old(Sender);
    };
    TWPageSize Dialog(nullptr, &Manager);
    const auto Result = WhenModal(QStringLiteral("WPageSize"), [](QWidget* D) {
      Choose(D, "WEditPreset", QStringLiteral("A5"));
      QTRY_VERIFY(Ok(D)->isEnabled());
      Ok(D)->click();
    });
    QVERIFY(Dialog.ExecuteShow(Shown, &View));
    QVERIFY(Result->Handled);
    // Restored as soon as the dialog returns. Later notices then go uncounted, and the lambda
    // never runs after Watch, a local captured by reference, is gone.
    Format.OnRebuild = Old;
    // One change notice for the whole change. The test also expects Verdict to report nothing for
    // this project.
    QCOMPARE(Watch.Changes, 1);
    QCOMPARE(Watch.Verdict(P), QString());
  }

  void EnglishThroughout() {
    // The English texts apply while this object exists, which covers the Run below.
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    Run([](QWidget* D) {
      QTRY_VERIFY(Ok(D)->isEnabled());
      QCOMPARE(Get<QComboBox>(D, "WEditPreset")->itemText(0), QStringLiteral("Custom"));
      // Any text in the dialog written in Cyrillic shows up here and fails the comparison.
      QCOMPARE(mozaro::test::CyrillicTexts(D).join(u'\n'), QString());
      QCOMPARE(Get<QComboBox>(D, "WEditUnits")->accessibleName(), QStringLiteral("Units"));
      Get<QPushButton>(D, "WCancel")->click();
    });
  }

  // The window looks as it did (a golden at a tolerance), and every control has a name.
  void LooksAsItDidAndEveryControlIsNamed() {
    mozaro::test::UsePlainLook();
    Run([](QWidget* D) {
      QTRY_VERIFY(Ok(D)->isEnabled());
      QString Report;
      // The comparison fails within a tolerance. Report is filled with the details and printed in
      // the failure message.
      QVERIFY2(mozaro::test::MatchesGolden(mozaro::test::GrabWindow(D), QStringLiteral("PageSize"), &Report), qPrintable(Report));
      mozaro::test::SaveScreenshot(D, QStringLiteral("PageSize"));
      // Lists every control lacking an accessible name. The joined list must be empty.
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
      Get<QPushButton>(D, "WCancel")->click();
    });
  }
};

MOZARO_APP_TEST_MAIN(TestPageSize)
#include "tst_PageSize.moc"
