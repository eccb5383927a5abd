// The new-project wizard: an empty project of a preset, the remembered custom format, unit switching
// and the limits on the page step, templates that really have an archive, a template of several pages
// taking the chosen format, a template keeping a format the catalogue lacks, a broken template that
// leaves the open project, cancelling, the main view waiting while the project is rebuilt, and
// English throughout with the English file.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

#include "app/dialogs/WizardCreateProject.h"
#include "app/toolkit/Hint.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/Settings.h"
#include "app/view/ProjectView.h"
#include "app/view/ThumbnailView.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/THeadlessHost.h"
#include "harness/AppHarness.h"
#include "harness/FormFields.h"
#include "harness/LanguageCheck.h"
#include "harness/RenderWatch.h"
#include "storage/TManagerFolder.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Get;
using mozaro::test::Type;
using mozaro::test::Choose;
using mozaro::test::WhenModal;
using enum TGR32_PageFormatUnits;

namespace {

// Looks up a push button in the dialog by its object name, so each step can be driven through
// "WNext", "WBack", "WFinish" and the others.
QPushButton* Button(QWidget* D, const char* Name) { return Get<QPushButton>(D, QString::fromLatin1(Name)); }

/// Waits for the page step's check: "Готово" on, or the hint showing at a field.
void WaitChecked(QWidget* D) {
  // QTRY_VERIFY polls until one of the two outcomes appears, because the page step checks its
  // fields some time after a change rather than at once; a caller then reads the button to learn
  // which outcome it was.
  auto* Hint = Get<TWHint>(D, QStringLiteral("WHint"));
  QTRY_VERIFY(Button(D, "WFinish")->isEnabled() || Hint->isVisible());
}

}  // namespace

// Each test builds a fresh open project in init, drives one modal wizard run through Run, and then
// checks whether that project was replaced or kept by looking at its path, page count and active
// page.
class TestWizardCreateProject : public QObject {
  Q_OBJECT

 private:
  TManagerPreset Manager;
  // Shared by the project under test and by every template that MakeTemplate builds.
  THeadlessHost Host{TPoint{800, 600}, TPoint{1920, 1200}};
  std::unique_ptr<TGR32_QvoProjectView> Main;
  QString TemplateFolder;

  // Registers a handler for the modal named "WWizardCreateProject" before ExecuteShow opens it;
  // the handler runs Action on the dialog, and the result is whether ExecuteShow made a project
  // out of *Main.
  bool Run(const std::function<void(QWidget*)>& Action) {
    TWWizardCreateProject Wizard(nullptr, &Manager);
    const auto Result = WhenModal(QStringLiteral("WWizardCreateProject"), [Action](QWidget* D) {
      Action(D);
      // If Action left the dialog open, rejecting it stops the modal loop, so ExecuteShow can
      // never wait forever.
      if (D->isVisible()) static_cast<QDialog*>(D)->reject();
    });
    const bool Made = Wizard.ExecuteShow(*Main);
    // QVERIFY returns from the function it sits in on failure, which cannot happen in a bool
    // function, so it is wrapped in a lambda that returns void.
    [&] { QVERIFY(Result->Handled); }();
    return Made;
  }

  /// A template of Pages pages (800 × 600 px each unless Format says otherwise) saved as Name.ctf
  /// with its preview beside it.
  void MakeTemplate(const QString& Name, int Pages, const std::function<void(TGR32_PageFormat&)>& Format = {}) {
    // A separate project on the same host, so saving the template never touches Main.
    TGR32_QvoProjectView P(&Host);
    P.SetCompanyName(QStringLiteral("Tessaly"));
    P.SetProgramName(QStringLiteral("Mozaro"));
    for (int I = 0; I < Pages; ++I) {
      P.SetActivePage(&P.Pages().CreatePage());
      if (Format) Format(P.ActivePage()->PageFormat());
    }
    QVERIFY(P.Save(TemplateFolder + Name + QStringLiteral(".ctf"), true));
    // The wizard lists a template by its preview, Name.ctf.jpg, and only when the Name.ctf archive
    // sits beside it.
    QImage Preview(60, 45, QImage::Format_RGB32);
    Preview.fill(Qt::darkCyan);
    QVERIFY(Preview.save(TemplateFolder + Name + QStringLiteral(".ctf.jpg")));
  }

 private slots:
  void initTestCase() {
    // The preset catalogue that offers "A4" and the quality entries the tests pick by name.
    QVERIFY(Manager.LoadSon(QStringLiteral(MOZARO_DATA_DIR "/Language/Eng/Preset.son")));
    ManagerFolder().SetupDefaultFolders();
    QVERIFY(!ManagerFolder().AdvanceFolder().isEmpty());
    // The last folder name, "Tests", becomes the category that ATemplateOfTwoPagesTakesTheFormat
    // expects to see.
    TemplateFolder = FolderNormalize(ManagerFolder().AdvanceFolder().first()) + QStringLiteral("Template/Tests/");
    QVERIFY(QDir().mkpath(TemplateFolder));
    // The template that ATemplateOfTwoPagesTakesTheFormat, TheMainViewWaitsWhileTheProjectIsMade
    // and EnglishThroughout all open.
    MakeTemplate(QStringLiteral("Two pages"), 2);
    // A preview whose archive is missing is no template; a broken archive is one that fails to load.
    QImage Orphan(10, 10, QImage::Format_RGB32);
    Orphan.fill(Qt::red);
    // This preview has no archive beside it, so the view must leave it out;
    // ABrokenTemplateKeepsTheOpenProject also copies it as the preview of its broken archive.
    QVERIFY(Orphan.save(TemplateFolder + QStringLiteral("Orphan.ctf.jpg")));
  }

  // Each test gets one page and the path "/somewhere/Old.cpf": a made project shows the default
  // name, while a kept one still shows this path.
  void init() {
    Main = std::make_unique<TGR32_QvoProjectView>(&Host);
    Main->SetCompanyName(QStringLiteral("Tessaly"));
    Main->SetProgramName(QStringLiteral("Mozaro"));
    // History is on so that EmptyProjectOfTheA4Preset can show that making a project leaves no
    // undo steps behind.
    Main->History().SetEnable(true);
    Main->SetActivePage(&Main->Pages().CreatePage());
    Main->SetPath(QStringLiteral("/somewhere/Old.cpf"));
  }
  void cleanup() { Main.reset(); }

  void EmptyProjectOfTheA4Preset() {
    QVERIFY(Run([](QWidget* D) {
      // On the first step neither Next nor Back works; only a kind button moves the wizard on.
      QVERIFY(!Button(D, "WNext")->isEnabled());
      QVERIFY(!Button(D, "WBack")->isEnabled());
      Button(D, "WProjectButton")->click();
      // Choosing an empty project goes straight to the page step, tab 2, and hides the template
      // tab, index 1.
      QCOMPARE(Get<QTabWidget>(D, "WPageControl")->currentIndex(), 2);
      QVERIFY(!Get<QTabWidget>(D, "WPageControl")->isTabVisible(1));
      Choose(D, "WEditPreset", QStringLiteral("A4"));
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("297"));
      QCOMPARE(Get<QComboBox>(D, "WEditQuality")->currentText(), QStringLiteral("300 dpi"));
      QVERIFY(Get<QRadioButton>(D, "WOrientation2Edit")->isChecked());
      // Right after a preset is chosen the step is not yet checked, so Finish stays off until the
      // deferred check turns it on.
      QVERIFY(!Button(D, "WFinish")->isEnabled());
      QTRY_VERIFY(Button(D, "WFinish")->isEnabled());
      mozaro::test::SaveScreenshot(D, QStringLiteral("WizardCreateProject-page"));
      // Every control needs an accessible name; a joined empty string means none lacks one.
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
      Button(D, "WFinish")->click();
    }));
    QCOMPARE(Main->Pages().Count(), 1);
    QCOMPARE(Main->Path(), TGR32_CoreProject::DefaultProjectName());
    const TGR32_PageFormat& F = Main->ActivePage()->PageFormat();
    // A4 at 300 dpi: 210 mm / 25.4 × 300 gives about 2480 px and 297 mm gives about 3508 px,
    // portrait.
    QCOMPARE(F.OriginalSize(), (TPoint{2480, 3508}));
    QCOMPARE(MsgWith(u"LANG_PROJECT_SIZE", QStringLiteral("%1x%2").arg(F.OriginalSize().X).arg(F.OriginalSize().Y)),
             QStringLiteral("Размер: 2480x3508"));
    QCOMPARE(Main->History().Count(), 0);
    // The remembered values are the preset's.
    QCOMPARE(RegReadString(QString::fromLatin1(LastPageUnitsValue), QString()), QStringLiteral("mm"));
    QCOMPARE(RegReadString(QString::fromLatin1(LastPageOrientationValue), QString()), QStringLiteral("Portrait"));
  }

  void TheLastCustomFormatIsRemembered() {
    QVERIFY(Run([](QWidget* D) {
      Button(D, "WProjectButton")->click();
      Choose(D, "WEditUnits", QStringLiteral("mm"));
      Choose(D, "WEditQuality", QStringLiteral("150 dpi"));
      Type(D, "WEditWidth", QStringLiteral("150"));
      Type(D, "WEditHeight", QStringLiteral("100"));
      QTest::mouseClick(Get<QRadioButton>(D, "WOrientation1Edit"), Qt::LeftButton);
      // A size typed by hand fits no preset, so the preset box goes back to its first entry.
      QCOMPARE(Get<QComboBox>(D, "WEditPreset")->currentIndex(), 0);
      QTRY_VERIFY(Button(D, "WFinish")->isEnabled());
      Button(D, "WFinish")->click();
    }));
    // 150 mm × 100 mm at 150 dpi: 150 / 25.4 × 150 gives about 886 and 100 / 25.4 × 150 gives
    // about 591, landscape.
    QCOMPARE(Main->ActivePage()->PageFormat().OriginalSize(), (TPoint{886, 591}));
    QCOMPARE(RegReadString(QString::fromLatin1(LastPageWidthValue), QString()), QStringLiteral("150"));
    // The next run starts from them.
    TWWizardCreateProject Next(nullptr, &Manager);
    Next.ExecuteRefresh();
    // The order is width, height, units, quality and orientation, just as they were stored after
    // the last Finish.
    QCOMPARE(Next.LastValues(), (QStringList{"150", "100", "mm", "150 dpi", "Landscape"}));
    QCOMPARE(Get<QLineEdit>(&Next, "WEditWidth")->text(), QStringLiteral("150"));
    QCOMPARE(Get<QComboBox>(&Next, "WEditQuality")->currentText(), QStringLiteral("150 dpi"));
  }

  void UnitsAndLimitsOnThePageStep() {
    // The run ends with Cancel, so Run must report that no project was made.
    QVERIFY(!Run([](QWidget* D) {
      Button(D, "WProjectButton")->click();
      Choose(D, "WEditPreset", QStringLiteral("A4"));
      Choose(D, "WEditUnits", QStringLiteral("in"));
      // 210 mm is about 8.27 in, written with a comma as the decimal mark.
      QCOMPARE(Get<QLineEdit>(D, "WEditHeight")->text(), QStringLiteral("8,27"));
      QCOMPARE(Get<QLabel>(D, "WLabelUnits")->text(), QStringLiteral("in"));
      QCOMPARE(Get<QComboBox>(D, "WEditPreset")->currentIndex(), 0);
      Choose(D, "WEditUnits", QStringLiteral("mm"));
      QCOMPARE(Get<QLineEdit>(D, "WEditHeight")->text(), QStringLiteral("210,00"));
      // Back at A4's values: the preset is found again.
      QCOMPARE(Get<QComboBox>(D, "WEditPreset")->currentText(), QStringLiteral("A4"));
      Choose(D, "WEditUnits", QStringLiteral("px"));
      const struct {
        const char* Width;
        bool Valid;
      } Cases[] = {{"99", false}, {"100", true}, {"10000", true}, {"10001", false}};
      for (const auto& C : Cases) {
        Type(D, "WEditWidth", QString::fromLatin1(C.Width));
        // Typing clears the last result, so Finish is off until the new check has run.
        QVERIFY(!Button(D, "WFinish")->isEnabled());
        WaitChecked(D);
        QVERIFY2(Button(D, "WFinish")->isEnabled() == C.Valid, C.Width);
      }
      Button(D, "WCancel")->click();
    }));
    // After Cancel the old project stays, still at its path and with its one page.
    QCOMPARE(Main->Path(), QStringLiteral("/somewhere/Old.cpf"));
    QCOMPARE(Main->Pages().Count(), 1);
  }

  void NoTemplatesOfAKind() {
    QVERIFY(!Run([](QWidget* D) {
      // No template exists in the Layout kind, so the wizard shows the select-group hint and holds
      // Next off.
      Button(D, "WLayoutButton")->click();
      QCOMPARE(Get<QTabWidget>(D, "WPageControl")->currentIndex(), 1);
      auto* Hint = Get<TWHint>(D, QStringLiteral("WHint"));
      QTRY_VERIFY(Hint->isVisible());
      QCOMPARE(Hint->text(), Msg(u"LANG_SELECT_GROUP"));
      QVERIFY(!Button(D, "WNext")->isEnabled());
      Button(D, "WBack")->click();
      QCOMPARE(Get<QTabWidget>(D, "WPageControl")->currentIndex(), 0);
      Button(D, "WCancel")->click();
    }));
    QCOMPARE(Main->Path(), QStringLiteral("/somewhere/Old.cpf"));
  }

  void ATemplateOfTwoPagesTakesTheFormat() {
    QVERIFY(Run([this](QWidget* D) {
      Button(D, "WTemplateButton")->click();
      auto* Categories = Get<QListWidget>(D, "WCategoryList");
      // Only TemplateFolder holds templates, so exactly one category is expected.
      QCOMPARE(Categories->count(), 1);
      // A category of no language entry goes by its folder's name.
      QCOMPARE(Categories->item(0)->text(), QStringLiteral("Tests"));
      auto* View = Get<ThumbnailView>(D, "WTemplateView");
      // Only the preview with an archive beside it.
      QCOMPARE(View->Count(), 1);
      QCOMPARE(View->FileAt(0), TemplateFolder + QStringLiteral("Two pages.ctf.jpg"));
      QTRY_VERIFY(Button(D, "WNext")->isEnabled());
      mozaro::test::SaveScreenshot(D, QStringLiteral("WizardCreateProject-template"));
      Button(D, "WNext")->click();
      // The template's own format: 800 × 600 px at 96 dpi.
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("800,00"));
      QCOMPARE(Get<QComboBox>(D, "WEditUnits")->currentText(), QStringLiteral("px"));
      // The chosen A4 is applied to every page of the template, as the loop after Run checks.
      Choose(D, "WEditPreset", QStringLiteral("A4"));
      QTRY_VERIFY(Button(D, "WFinish")->isEnabled());
      Button(D, "WFinish")->click();
    }));
    QCOMPARE(Main->Pages().Count(), 2);
    // Both pages take the A4 size, 2480 × 3508 px.
    for (int I = 0; I < 2; ++I) QCOMPARE(Main->Pages().Items(I)->PageFormat().OriginalSize(), (TPoint{2480, 3508}));
    // Loaded as new: saving asks for a name and never overwrites the template.
    QCOMPARE(Main->Path(), TGR32_CoreProject::DefaultProjectName());
  }

  // 200 dpi has no entry in the catalogue: the template's resolution is offered as its own entry
  // and every page keeps the template's format.
  void ATemplateKeepsAFormatTheCatalogueLacks() {
    // The Format lambda sets the same format on each of the two pages.
    MakeTemplate(QStringLiteral("Odd format"), 2, [](TGR32_PageFormat& F) {
      F.SetUnits(pfuCm);
      F.SetQuality(200);
      F.SetWidth(15);
      F.SetHeight(10);
      F.SetOrientation(TGR32_PageFormatOrientation::pfoPortrait);
    });
    const bool Made = Run([](QWidget* D) {
      Button(D, "WTemplateButton")->click();
      auto* View = Get<ThumbnailView>(D, "WTemplateView");
      QCOMPARE(View->Count(), 2);
      // "Odd format" sorts before "Two pages", so it is the one selected first.
      QVERIFY(View->FileAt(0).endsWith(QStringLiteral("Odd format.ctf.jpg")));  // selected first
      QTRY_VERIFY(Button(D, "WNext")->isEnabled());
      Button(D, "WNext")->click();
      QCOMPARE(Get<QComboBox>(D, "WEditQuality")->currentText(), QStringLiteral("200 dpi"));
      QCOMPARE(Get<QComboBox>(D, "WEditUnits")->currentText(), QStringLiteral("cm"));
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("15,00"));
      QCOMPARE(Get<QLineEdit>(D, "WEditHeight")->text(), QStringLiteral("10,00"));
      QVERIFY(Get<QRadioButton>(D, "WOrientation2Edit")->isChecked());
      QTRY_VERIFY(Button(D, "WFinish")->isEnabled());
      Button(D, "WFinish")->click();
    });
    // The files go before the QVERIFY so that a failed check cannot leave a second template behind
    // for later tests, which count two entries.
    QFile::remove(TemplateFolder + QStringLiteral("Odd format.ctf"));
    QFile::remove(TemplateFolder + QStringLiteral("Odd format.ctf.jpg"));
    QVERIFY(Made);
    QCOMPARE(Main->Pages().Count(), 2);
    for (int I = 0; I < 2; ++I) {
      const TGR32_PageFormat& F = Main->Pages().Items(I)->PageFormat();
      QCOMPARE(F.Quality(), 200.0f);
      QCOMPARE(F.Units(), pfuCm);
      QCOMPARE(F.Width(), 15.0f);
      QCOMPARE(F.Orientation(), TGR32_PageFormatOrientation::pfoPortrait);
      // 15 cm × 10 cm at 200 dpi: 150 mm / 25.4 × 200 gives about 1181 and 100 mm gives about 787;
      // portrait puts the shorter side as the width.
      QCOMPARE(F.OriginalSize(), (TPoint{787, 1181}));
    }
  }

  void ABrokenTemplateKeepsTheOpenProject() {
    QFile Broken(TemplateFolder + QStringLiteral("Broken.ctf"));
    QVERIFY(Broken.open(QIODevice::WriteOnly));
    // Plain text in place of an archive makes the load fail once Finish is pressed.
    Broken.write("not an archive");
    Broken.close();
    // With a preview beside it the broken archive is listed and can be chosen.
    QVERIFY(QFile::copy(TemplateFolder + QStringLiteral("Orphan.ctf.jpg"), TemplateFolder + QStringLiteral("Broken.ctf.jpg")));
    TGR32_CorePage* Old = Main->ActivePage();
    QString Shown;
    // The handler is set before Run because the message is shown while ExecuteShow is still
    // running.
    const auto Warning = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Shown = static_cast<QMessageBox*>(W)->text();
      static_cast<QMessageBox*>(W)->accept();
    });
    QVERIFY(!Run([](QWidget* D) {
      Button(D, "WTemplateButton")->click();
      auto* View = Get<ThumbnailView>(D, "WTemplateView");
      QCOMPARE(View->Count(), 2);
      // "Broken" sorts before "Two pages", so index 0 is chosen on purpose.
      View->setCurrentIndex(View->model()->index(0, 0));  // "Broken" sorts first
      QVERIFY(View->FileAt(0).endsWith(QStringLiteral("Broken.ctf.jpg")));
      QTRY_VERIFY(Button(D, "WNext")->isEnabled());
      Button(D, "WNext")->click();
      QTRY_VERIFY(Button(D, "WFinish")->isEnabled());
      Button(D, "WFinish")->click();
    }));
    QVERIFY(Warning->Handled);
    QCOMPARE(Shown, Msg(u"LANG_PROJECT_LOAD_BAD"));
    // The same page object is still active, so the open project was never rebuilt.
    QCOMPARE(Main->ActivePage(), Old);
    QCOMPARE(Main->Pages().Count(), 1);
    QCOMPARE(Main->Path(), QStringLiteral("/somewhere/Old.cpf"));
    // Removing both files leaves "Two pages" as the only template for the tests that follow.
    QFile::remove(TemplateFolder + QStringLiteral("Broken.ctf"));
    QFile::remove(TemplateFolder + QStringLiteral("Broken.ctf.jpg"));
  }

  // While the project is rebuilt the main window's view shows its last picture: rendering is off and
  // the view is the one the render progress goes to.
  void TheMainViewWaitsWhileTheProjectIsMade() {
    // This view owns the project, which the wizard rebuilds while it is told to wait.
    ProjectView View;
    TGR32_CoreProject& P = View.Project();
    P.SetCompanyName(QStringLiteral("Tessaly"));
    P.SetProgramName(QStringLiteral("Mozaro"));
    P.SetActivePage(&P.Pages().CreatePage());
    mozaro::test::TRenderWatch Watch;
    // The old handler is wrapped so that each page change is also counted by the watch while the
    // view keeps its normal reaction; it is put back before the checks.
    const auto Old = P.Pages().OnChanged;
    P.Pages().OnChanged = [&](TGR32_CorePage* Sender) {
      Watch.Count(P);
      Old(Sender);
    };
    TWWizardCreateProject Wizard(nullptr, &Manager);
    const auto Result = WhenModal(QStringLiteral("WWizardCreateProject"), [](QWidget* D) {
      Button(D, "WTemplateButton")->click();
      QTRY_VERIFY(Button(D, "WNext")->isEnabled());
      Button(D, "WNext")->click();
      QTRY_VERIFY(Button(D, "WFinish")->isEnabled());
      Button(D, "WFinish")->click();
    });
    // Passing &View names the main view that must wait while the project is made.
    QVERIFY(Wizard.ExecuteShow(P, &View));
    QVERIFY(Result->Handled);
    P.Pages().OnChanged = Old;
    QCOMPARE(P.Pages().Count(), 2);
    // The watch's verdict, taken over every counted change, must be empty.
    QCOMPARE(Watch.Verdict(P), QString());
  }

  void EnglishThroughout() {
    // Held for the whole test so that every step is shown in English.
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    // The run ends with Cancel; only the texts matter here, not the result.
    Run([](QWidget* D) {
      QCOMPARE(mozaro::test::CyrillicTexts(D).join(u'\n'), QString());
      Button(D, "WTemplateButton")->click();
      auto* View = Get<ThumbnailView>(D, "WTemplateView");
      QVERIFY(View->Count() > 0);
      // The thumbnails show the templates, not their file names.
      QCOMPARE(View->Caption(), TThumbnailCaption::tcNone);
      QTRY_VERIFY(Button(D, "WNext")->isEnabled());
      QCOMPARE(mozaro::test::CyrillicTexts(D).join(u'\n'), QString());
      Button(D, "WNext")->click();
      // The page step's texts are checked only after its deferred check, so a shown hint is
      // checked too.
      WaitChecked(D);
      QCOMPARE(mozaro::test::CyrillicTexts(D).join(u'\n'), QString());
      // The combo's accessible name also comes from the English file.
      QCOMPARE(Get<QComboBox>(D, "WEditUnits")->accessibleName(), QStringLiteral("Units"));
      mozaro::test::SaveScreenshot(D, QStringLiteral("WizardCreateProject-english"));
      Button(D, "WCancel")->click();
    });
  }

  void Screenshot() {
    Run([](QWidget* D) {
      // A failed save returns an empty path.
      QVERIFY(!mozaro::test::SaveScreenshot(D, QStringLiteral("WizardCreateProject")).isEmpty());
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
      Button(D, "WCancel")->click();
    });
  }
};

MOZARO_APP_TEST_MAIN(TestWizardCreateProject)
#include "tst_WizardCreateProject.moc"
