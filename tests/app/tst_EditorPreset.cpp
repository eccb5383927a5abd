// The format editor: it edits a copy (Cancel changes nothing), numbers new formats across runs,
// deletes, keeps OK off while any preset lacks a size, converts units, and asks for a unit when a
// preset names none of the catalogue.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "app/dialogs/EditorPreset.h"
#include "app/toolkit/Hint.h"
#include "app/toolkit/Messages.h"
#include "harness/AppHarness.h"
#include "harness/FormFields.h"
#include "harness/LanguageCheck.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Get;
using mozaro::test::Type;
using mozaro::test::Choose;
using mozaro::test::WhenModal;

namespace {

// Each test drives the format editor through Run, which builds a TWEditorPreset, arms a watcher
// that acts on the window once it is shown modally, and runs ExecuteShow on the shared Manager.
// Manager is reset from Shipped before every test, so each test starts from the same catalogue. Ok
// and List find the OK button and the preset list by object name, and FormatNumberOf reads the
// counter off a new format's caption. Each test checks what ExecuteShow returned, and then what
// Manager holds, to see what OK wrote back and what Cancel left untouched.
QPushButton* Ok(QWidget* D) { return Get<QPushButton>(D, QStringLiteral("WOk")); }
QListWidget* List(QWidget* D) { return Get<QListWidget>(D, QStringLiteral("WPresetList")); }

/// The number a "Новый формат N" caption ends with.
int FormatNumberOf(const QString& Caption) {
  // The prefix is the default format name plus one space. A caption of that prefix followed by "3"
  // gives 3, a caption without the prefix gives -1, and a prefix followed by anything that is not
  // a number gives 0.
  const QString Prefix = Msg(u"LANG_DEFAULT_PAGE_FORMAT_NAME") + QLatin1Char(' ');
  return Caption.startsWith(Prefix) ? Caption.mid(Prefix.size()).toInt() : -1;
}

}  // namespace

class TestEditorPreset : public QObject {
  Q_OBJECT

 private:
  // Loaded once in initTestCase and never edited; it is the source every test's catalogue is
  // copied from.
  TManagerPreset Shipped;
  // The catalogue each run edits, and the one the tests inspect afterwards.
  TManagerPreset Manager;

  // Returns what ExecuteShow returned. When Selected is given, it receives the editor's
  // SelectedIndex after the window closes.
  bool Run(const std::function<void(QWidget*)>& Action, int* Selected = nullptr) {
    TWEditorPreset Editor;
    const auto Result = WhenModal(QStringLiteral("WEditorPreset"), [Action](QWidget* D) {
      Action(D);
      // Rejects only a window the action left open, so ExecuteShow always returns, with false,
      // even when the action forgot to close it.
      if (D->isVisible()) static_cast<QDialog*>(D)->reject();
    });
    const bool Ok = Editor.ExecuteShow(Manager);
    // QVERIFY returns from the function it sits in, which must return void; wrapping it in a
    // lambda lets it work inside this bool function.
    [&] { QVERIFY(Result->Handled); }();
    if (Selected) *Selected = Editor.SelectedIndex();
    return Ok;
  }

 private slots:
  void initTestCase() { QVERIFY(Shipped.LoadSon(QStringLiteral(MOZARO_DATA_DIR "/Language/Eng/Preset.son"))); }
  // Runs before each test, so changes one test makes to Manager never reach the next.
  void init() { Manager.Assign(Shipped); }

  void CancelLeavesTheCatalogue() {
    const int Count = Manager.Page().Count();
    QVERIFY(!Run([](QWidget* D) {
      List(D)->setCurrentRow(0);
      Type(D, "WEditName", QStringLiteral("Renamed"));
      QCOMPARE(List(D)->item(0)->text(), QStringLiteral("Renamed"));
      Get<QPushButton>(D, "WPresetCreate")->click();
      Get<QPushButton>(D, "WCancel")->click();
    }));
    // Renaming a row and creating a format were both done on the copy; Cancel leaves the count and
    // the first caption "A0" as they were.
    QCOMPARE(Manager.Page().Count(), Count);
    QCOMPARE(Manager.Page().Items(0).Caption(), QStringLiteral("A0"));
  }

  void NewFormatsAreNumberedAcrossRuns() {
    QString First;
    int Selected = -1;
    QVERIFY(Run(
        [&](QWidget* D) {
          Get<QPushButton>(D, "WPresetCreate")->click();
          First = Get<QLineEdit>(D, "WEditName")->text();
          QCOMPARE(List(D)->currentItem()->text(), First);
          // Width and height are empty: the check asks for the width and OK stays off.
          auto* Hint = Get<TWHint>(D, QStringLiteral("WHint"));
          QTRY_VERIFY(Hint->isVisible());
          QCOMPARE(Hint->Field(), Get<QWidget>(D, "WEditWidth"));
          QCOMPARE(Hint->text(), Msg(u"LANG_BAD_VALUE"));
          QVERIFY(!Ok(D)->isEnabled());
          QVERIFY(!Get<QPushButton>(D, "WPresetCreate")->isEnabled());
          Type(D, "WEditWidth", QStringLiteral("100"));
          Type(D, "WEditHeight", QStringLiteral("150"));
          QTRY_VERIFY(Ok(D)->isEnabled());
          Ok(D)->click();
        },
        &Selected));
    // The counter starts at 1, so a caption without the prefix (-1) or without a number (0) fails
    // here.
    const int N = FormatNumberOf(First);
    QVERIFY2(N >= 1, qPrintable(First));
    // The new format is appended at the end, and it is the one left selected.
    QCOMPARE(Selected, Manager.Page().Count() - 1);
    const TManagerPagePreset& P = Manager.Page().Items(Selected);
    QCOMPARE(P.Caption(), First);
    QCOMPARE(P.Width(), QStringLiteral("100"));
    // A new format takes the first entry of the units, quality and orientation catalogues.
    QCOMPARE(P.Units(), Manager.Units().Items(0).Caption());
    QCOMPARE(P.Quality(), Manager.Quality().Items(0).Caption());
    QCOMPARE(P.Orientation(), Manager.Orientation().Items(0).Caption());
    // A new run goes on counting.
    Run([&](QWidget* D) {
      Get<QPushButton>(D, "WPresetCreate")->click();
      QCOMPARE(FormatNumberOf(Get<QLineEdit>(D, "WEditName")->text()), N + 1);
      Get<QPushButton>(D, "WCancel")->click();
    });
  }

  void DeleteRemovesWithoutAsking() {
    const int Count = Manager.Page().Count();
    QVERIFY(Run([](QWidget* D) {
      List(D)->setCurrentRow(1);
      QVERIFY(Get<QPushButton>(D, "WPresetDrop")->isEnabled());
      Get<QPushButton>(D, "WPresetDrop")->click();
      // After a delete no row is selected, so Delete and the name field turn off; the catalogue
      // itself stays valid, so OK stays on.
      QCOMPARE(List(D)->currentRow(), -1);
      QVERIFY(!Get<QPushButton>(D, "WPresetDrop")->isEnabled());
      QVERIFY(!Get<QLineEdit>(D, "WEditName")->isEnabled());
      QVERIFY(Ok(D)->isEnabled());
      Ok(D)->click();
    }));
    QCOMPARE(Manager.Page().Count(), Count - 1);
    // Row 1 is gone, and "A2" moves up into its place.
    QCOMPARE(Manager.Page().Items(1).Caption(), QStringLiteral("A2"));
  }

  void AnIncompleteCatalogueKeepsOkOff() {
    // One preset without a height makes the whole catalogue invalid, whatever row is being edited.
    Manager.Page().Items(3).SetHeight(QString());
    QVERIFY(!Run([](QWidget* D) {
      QVERIFY(!Ok(D)->isEnabled());
      List(D)->setCurrentRow(0);  // valid in itself
      Type(D, "WEditName", QStringLiteral("A0 big"));
      auto* Timer = D->findChild<QTimer*>(QStringLiteral("WValidator"));
      // The check runs from a timer, so the test waits for it to finish before reading OK's state.
      QTRY_VERIFY(!Timer->isActive());
      QVERIFY(Get<QPushButton>(D, "WPresetCreate")->isEnabled());
      QVERIFY(!Ok(D)->isEnabled());
      Get<QPushButton>(D, "WCancel")->click();
    }));
  }

  void UnitsConvertTheSizes() {
    QVERIFY(Run([](QWidget* D) {
      // 297 / 25.4 = 11.69 in and 210 / 25.4 = 8.27 in, written with a decimal comma.
      List(D)->setCurrentRow(4);  // A4: 297 × 210 mm
      Choose(D, "WEditUnits", QStringLiteral("in"));
      QCOMPARE(Get<QLineEdit>(D, "WEditHeight")->text(), QStringLiteral("8,27"));
      QTRY_VERIFY(Ok(D)->isEnabled());
      Ok(D)->click();
    }));
    const TManagerPagePreset& A4 = Manager.Page().Items(4);
    QCOMPARE(A4.Width(), QStringLiteral("11,69"));
    QCOMPARE(A4.Height(), QStringLiteral("8,27"));
    QCOMPARE(A4.Units(), QStringLiteral("in"));
  }

  void APresetOfNoKnownUnitAsksForOne() {
    Manager.Page().Items(0).SetUnits(QStringLiteral("furlongs"));
    QVERIFY(Run([](QWidget* D) {
      List(D)->setCurrentRow(0);
      auto* Units = Get<QComboBox>(D, "WEditUnits");
      // A unit the catalogue does not list leaves the combo with no entry chosen, and the hint
      // points at it.
      QCOMPARE(Units->currentIndex(), -1);
      auto* Hint = Get<TWHint>(D, QStringLiteral("WHint"));
      QTRY_VERIFY(Hint->isVisible());
      QCOMPARE(Hint->Field(), static_cast<QWidget*>(Units));
      QVERIFY(!Ok(D)->isEnabled());
      // The numbers stay as they stand in the chosen unit.
      Choose(D, "WEditUnits", QStringLiteral("mm"));
      // Choosing a unit here only names the unit: 1189 stays 1189, with no conversion from
      // "furlongs".
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("1189"));
      QTRY_VERIFY(Ok(D)->isEnabled());
      Ok(D)->click();
    }));
    QCOMPARE(Manager.Page().Items(0).Units(), QStringLiteral("mm"));
    QCOMPARE(Manager.Page().Items(0).Width(), QStringLiteral("1189"));
  }

  // Millimetres cannot become pixels without a resolution: "297" mm must not turn into "297" px.
  void AUnitChangeThatCannotConvertIsRefused() {
    // A quality the catalogue does not list leaves the quality combo with no entry, so there is no
    // resolution to convert with.
    Manager.Page().Items(4).SetQuality(QStringLiteral("200 dpi"));  // A4 at a resolution of no entry
    QVERIFY(!Run([](QWidget* D) {
      List(D)->setCurrentRow(4);
      QCOMPARE(Get<QComboBox>(D, "WEditQuality")->currentIndex(), -1);
      Choose(D, "WEditUnits", QStringLiteral("px"));
      // The change is refused: the unit stays mm, both on screen and in the edited copy.
      QCOMPARE(Get<QComboBox>(D, "WEditUnits")->currentText(), QStringLiteral("mm"));
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("297"));
      // A4 refers into the editor's working copy, so the reads below see each change as it
      // happens.
      const TManagerPagePreset& A4 = static_cast<TWEditorPreset*>(D)->Edited().Page().Items(4);
      QCOMPARE(A4.Units(), QStringLiteral("mm"));
      QCOMPARE(A4.Width(), QStringLiteral("297"));
      auto* Hint = Get<TWHint>(D, QStringLiteral("WHint"));
      QVERIFY(Hint->isVisible());
      QCOMPARE(Hint->text(), Msg(u"LANG_BAD_VALUE"));
      QCOMPARE(Hint->Field(), Get<QWidget>(D, "WEditQuality"));
      QVERIFY(!Ok(D)->isEnabled());
      // With a resolution the same change converts.
      Choose(D, "WEditQuality", QStringLiteral("300 dpi"));
      Choose(D, "WEditUnits", QStringLiteral("px"));
      // 297 mm / 25.4 × 300 dpi = 3507.87, shown as 3508 pixels with two decimals.
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->text(), QStringLiteral("3508,00"));
      QCOMPARE(A4.Units(), QStringLiteral("px"));
      // Cancel makes Run return false, and the conversion never reaches Manager.
      Get<QPushButton>(D, "WCancel")->click();
    }));
  }

  void EnglishThroughout() {
    // The English file stays loaded while English is in scope, that is, for this whole test.
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    Run([](QWidget* D) {
      List(D)->setCurrentRow(4);
      QTRY_VERIFY(Ok(D)->isEnabled());
      QCOMPARE(mozaro::test::CyrillicTexts(D).join(u'\n'), QString());
      QCOMPARE(Get<QLineEdit>(D, "WEditWidth")->accessibleName(), QStringLiteral("Page width"));
      Get<QPushButton>(D, "WCancel")->click();
    });
  }

  // The window looks as it did (a golden at a tolerance), and every control has a name.
  void LooksAsItDidAndEveryControlIsNamed() {
    mozaro::test::UsePlainLook();
    Run([](QWidget* D) {
      List(D)->setCurrentRow(4);
      QTRY_VERIFY(Ok(D)->isEnabled());
      QString Report;
      // The window is grabbed with A4 selected and OK on, so the picture does not depend on the
      // hint or on the validator's timing.
      QVERIFY2(mozaro::test::MatchesGolden(mozaro::test::GrabWindow(D), QStringLiteral("EditorPreset"), &Report), qPrintable(Report));
      mozaro::test::SaveScreenshot(D, QStringLiteral("EditorPreset"));
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
      Get<QPushButton>(D, "WCancel")->click();
    });
  }
};

MOZARO_APP_TEST_MAIN(TestEditorPreset)
#include "tst_EditorPreset.moc"
