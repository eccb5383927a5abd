// The print dialog on the offscreen platform (no printer): the sheet count at any preview width, units
// without drift, the printer's border, the delayed rebuild, layouts as PDF/TIFF/PNG/JPEG, crop marks, the
// shrink warning, the refusals, and the main window's print bracket around the dialog.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/dialogs/Print.h"
#include "app/lang/LanguageStartup.h"
#include "app/main/MozaroMain.h"
#include "app/toolkit/Messages.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"
#include "harness/PdfPages.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Child;
using mozaro::test::ClickButton;
using mozaro::test::WhenModal;

namespace {

// The fill of every test page. Pixel checks compare only its low 24 bits, so the alpha byte plays
// no part.
constexpr TColor32 PageColor = 0xFFCC2020u;

/// A project with one solid page of Width × Height in Units at Dpi.
std::unique_ptr<TGR32_QvoProjectView> MakeProject(float Width, float Height, TGR32_PageFormatUnits Units, float Dpi) {
  auto P = std::make_unique<TGR32_QvoProjectView>();
  P->Loaded();
  // History is off, so none of the setup below creates undo steps.
  P->History().SetEnable(false);
  TGR32_CorePage& Page = P->Pages().CreatePage();
  Page.PageFormat().SetUnits(Units);
  Page.PageFormat().SetWidth(Width);
  Page.PageFormat().SetHeight(Height);
  Page.PageFormat().SetQuality(Dpi);
  Page.SetFillSolidColor(PageColor);
  // Later tests reach the page through ActivePage.
  P->SetActivePage(&Page);
  return P;
}

/// The 10 × 15 cm photo page at 300 dpi (1181 × 1772 pixels).
std::unique_ptr<TGR32_QvoProjectView> PhotoProject() {
  // 100 mm at 300 dpi is 1181.1 pixels and 150 mm is 1771.7, which give the 1181 × 1772 above.
  return MakeProject(100, 150, TGR32_PageFormatUnits::pfuMm, 300);
}

void Select(QComboBox* Box, const QString& Text) {
  const int I = Box->findText(Text);
  // findText returns -1 when the text is absent. QVERIFY2 then returns from this helper before
  // setCurrentIndex(-1) could clear the box, and the message names the missing text.
  QVERIFY2(I >= 0, qPrintable(Text));
  Box->setCurrentIndex(I);
}

/// A prepared dialog: A4, 300 dpi, portrait, Copies copies, 5 mm margins and spacing, normal marks.
void Setup(TWPrint& D, TGR32_CoreProject& P, int Copies, double MarginMm = 5) {
  // A failed QVERIFY only leaves Setup; the failure is still recorded against the test.
  QVERIFY(D.Prepare(P));
  Select(Child<QComboBox>(&D, "FormatsBox"), QStringLiteral("A4"));
  Select(Child<QComboBox>(&D, "DpiBox"), QStringLiteral("300 dpi"));
  Child<QComboBox>(&D, "OrientationBox")->setCurrentIndex(1);  // portrait
  Child<QSpinBox>(&D, "CalendarsEdit")->setValue(Copies);
  Child<QDoubleSpinBox>(&D, "FieldEdit1")->setValue(MarginMm);
  Child<QDoubleSpinBox>(&D, "FieldEdit2")->setValue(MarginMm);
  // Spacing is always 5 mm. Only the two margins follow MarginMm.
  Child<QDoubleSpinBox>(&D, "FieldEdit3")->setValue(5);
  D.SetPreviewWidth(400);
  // An explicit rebuild, so the layout and sheet count can be read at once. Otherwise the test
  // would wait for the 1500 ms preview timer.
  D.RebuildPreview();
}

QString CountText(const TWPrint& D) { return Child<QLabel>(&D, "PageNumberLabel")->text(); }

/// A "VmRSS" or "VmHWM" value of /proc/self/status in KiB; -1 when absent.
qint64 StatusKiB(const char* Key) {
  QFile F(QStringLiteral("/proc/self/status"));
  if (!F.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& Line : F.readAll().split('\n'))
    if (Line.startsWith(Key)) return Line.mid(qsizetype(std::strlen(Key))).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

/// Runs Work in a forked child and returns how far the child's resident memory rose above where it stood
/// when Work began (the kernel's peak, reset first), in KiB; -1 when the child failed or Work returned false.
qint64 PeakGrowthKiB(const std::function<bool()>& Work) {
  // The pipe carries exactly one qint64 from the child to the parent.
  int Pipe[2];
  if (::pipe(Pipe) != 0) return -1;
  // The child works on its own copy of the test process. The parent's memory, and the dialog
  // passed in, are not affected by what Work does there.
  const pid_t Pid = ::fork();
  if (Pid < 0) return -1;
  if (Pid == 0) {
    ::close(Pipe[0]);
    // Writing "5" to clear_refs resets VmHWM to the current resident size. VmHWM read later is
    // then the peak reached during Work. If the open fails, the peak also covers the time before.
    if (const int Fd = ::open("/proc/self/clear_refs", O_WRONLY); Fd >= 0) {
      (void)!::write(Fd, "5", 1);
      ::close(Fd);
    }
    const qint64 Before = StatusKiB("VmRSS:");
    const bool Ok = Work();
    // -1 when Work reports failure or VmRSS could not be read. The child then leaves with _exit,
    // skipping the static destructors of the copied process.
    const qint64 Growth = Ok && Before >= 0 ? StatusKiB("VmHWM:") - Before : -1;
    (void)!::write(Pipe[1], &Growth, sizeof Growth);
    ::_exit(0);
  }
  ::close(Pipe[1]);
  qint64 Growth = -1;
  // A short or failed read, for example because the child died before writing, counts as failure.
  if (::read(Pipe[0], &Growth, sizeof Growth) != ssize_t(sizeof Growth)) Growth = -1;
  ::close(Pipe[0]);
  int Status = 0;
  // waitpid is retried when a signal interrupts it, so the child is always reaped.
  while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  // A value sent by the child is only trusted when the child also exited normally with status 0.
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? Growth : -1;
}

}  // namespace

class TPrintTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The data folders are set up before any dialog is created.
    SetupDataFolders();
    // No printer of this machine is ever seen or used: the printing service is one that is not there.
    qputenv("CUPS_SERVER", QFile::encodeName(QDir::tempPath() + QStringLiteral("/no-cups/cups.sock")));
  }

  void OpensWithThePagesSettings() {
    // A 150 × 100 mm page at 150 dpi: wider than tall, with a resolution the list lacks.
    auto P = MakeProject(150, 100, TGR32_PageFormatUnits::pfuMm, 150);
    TWPrint D;
    QVERIFY(D.Prepare(*P));
    auto* Formats = Child<QComboBox>(&D, "FormatsBox");
    QVERIFY(Formats->count() > 3);
    QCOMPARE(Formats->itemText(0), D.PageFormatsManager().Page().Items(0).Caption());
    // A resolution outside the list is offered as its own entry, in order, and chosen.
    auto* Dpi = Child<QComboBox>(&D, "DpiBox");
    // The four listed resolutions plus 150. The new entry sits at index 2, keeping the list in
    // ascending order. At 300 dpi nothing is added, hence a count of 4 below.
    QCOMPARE(Dpi->count(), 5);
    QCOMPARE(Dpi->currentText(), QStringLiteral("150 dpi"));
    QCOMPARE(Dpi->itemText(2), QStringLiteral("150 dpi"));
    QCOMPARE(Child<QComboBox>(&D, "OrientationBox")->currentText(), QStringLiteral("Альбомная"));
    QCOMPARE(Child<QComboBox>(&D, "MarkersBox")->currentText(), QStringLiteral("Обычные"));
    QCOMPARE(Child<QSpinBox>(&D, "CalendarsEdit")->value(), 1);
    QCOMPARE(Child<QDoubleSpinBox>(&D, "FieldEdit3")->value(), 5.0);
    // Prepare only starts the preview timer. Print stays off until the first build has run.
    QVERIFY(!Child<QPushButton>(&D, "PrintButton")->isEnabled());
    QVERIFY(Child<QTimer>(&D, "PreviewTimer")->isActive());

    auto P300 = PhotoProject();
    TWPrint D2;
    QVERIFY(D2.Prepare(*P300));
    QCOMPARE(Child<QComboBox>(&D2, "DpiBox")->count(), 4);
    QCOMPARE(Child<QComboBox>(&D2, "DpiBox")->currentText(), QStringLiteral("300 dpi"));
    QCOMPARE(Child<QComboBox>(&D2, "OrientationBox")->currentText(), QStringLiteral("Книжная"));
  }

  // The dialog starts on the preset of the page's own paper (either orientation, any unit), else on the one
  // printed on or saved with last, else on the first.
  void StartsOnThePagesPaper_data() {
    QTest::addColumn<float>("Width");
    QTest::addColumn<float>("Height");
    QTest::addColumn<int>("Units");
    QTest::addColumn<QString>("Preset");
    const int Mm = int(TGR32_PageFormatUnits::pfuMm), Inch = int(TGR32_PageFormatUnits::pfuInch);
    QTest::newRow("A4 portrait") << 210.f << 297.f << Mm << QStringLiteral("A4");
    QTest::newRow("A4 landscape") << 297.f << 210.f << Mm << QStringLiteral("A4");
    // 297 mm at 300 dpi is 3507.9 pixels, so the pixel page 2480 × 3508 is still A4.
    QTest::newRow("A4 in pixels") << 2480.f << 3508.f << int(TGR32_PageFormatUnits::pfuPx) << QStringLiteral("A4");
    QTest::newRow("Letter in inches") << 8.5f << 11.f << Inch << QStringLiteral("Letter");
    QTest::newRow("10 x 15 photo") << 100.f << 150.f << Mm << QStringLiteral("10 × 15 cm");
    // Expects the first preset. This holds while no layout has yet been saved or printed in this
    // run; the next test saves one, and Qt Test runs the slots in declaration order.
    QTest::newRow("no such paper") << 123.f << 77.f << Mm << QString();
  }
  void StartsOnThePagesPaper() {
    QFETCH(float, Width);
    QFETCH(float, Height);
    QFETCH(int, Units);
    QFETCH(QString, Preset);
    auto P = MakeProject(Width, Height, TGR32_PageFormatUnits(Units), 300);
    TWPrint D;
    QVERIFY(D.Prepare(*P));
    auto* Formats = Child<QComboBox>(&D, "FormatsBox");
    QCOMPARE(Formats->currentText(), Preset.isEmpty() ? D.PageFormatsManager().Page().Items(0).Caption() : Preset);
  }

  void StartsOnTheLastUsedPaperWhenNoneMatches() {
    // 123 × 77 mm matches no preset, so the last paper used decides the start.
    auto Odd = MakeProject(123, 77, TGR32_PageFormatUnits::pfuMm, 72);
    {
      TWPrint D;
      Setup(D, *Odd, 1);
      Select(Child<QComboBox>(&D, "FormatsBox"), QStringLiteral("A5"));
      D.RebuildPreview();
      // Saving with A5 chosen makes A5 the last paper used. The block then ends, destroying D
      // before Again is built.
      QVERIFY(D.SaveLayout(QDir::tempPath() + QStringLiteral("/last-paper.pdf"), 0));
    }
    TWPrint Again;
    QVERIFY(Again.Prepare(*Odd));
    QCOMPARE(Child<QComboBox>(&Again, "FormatsBox")->currentText(), QStringLiteral("A5"));
    // The page's own paper still comes first.
    auto A4 = MakeProject(210, 297, TGR32_PageFormatUnits::pfuMm, 72);
    TWPrint ForA4;
    // An A4 page still opens on A4 although A5 was used last.
    QVERIFY(ForA4.Prepare(*A4));
    QCOMPARE(Child<QComboBox>(&ForA4, "FormatsBox")->currentText(), QStringLiteral("A4"));
  }

  // Enter in a field commits the field and never presses the default "Печать", changed or not.
  void EnterInAFieldOnlyCommitsIt_data() {
    QTest::addColumn<QString>("Field");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<int>("Key");
    QTest::newRow("sheet number") << QStringLiteral("PageNumberEdit") << QStringLiteral("2") << int(Qt::Key_Return);
    QTest::newRow("sheet number, keypad")
        << QStringLiteral("PageNumberEdit") << QStringLiteral("2") << int(Qt::Key_Enter);
    QTest::newRow("copies unchanged") << QStringLiteral("CalendarsEdit") << QString() << int(Qt::Key_Return);
    QTest::newRow("copies changed") << QStringLiteral("CalendarsEdit") << QStringLiteral("6") << int(Qt::Key_Return);
    QTest::newRow("margin unchanged") << QStringLiteral("FieldEdit1") << QString() << int(Qt::Key_Return);
    QTest::newRow("spacing unchanged") << QStringLiteral("FieldEdit3") << QString() << int(Qt::Key_Enter);
    QTest::newRow("spacing changed") << QStringLiteral("FieldEdit3") << QStringLiteral("7") << int(Qt::Key_Return);
  }
  void EnterInAFieldOnlyCommitsIt() {
    QFETCH(QString, Field);
    QFETCH(QString, Typed);
    QFETCH(int, Key);
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 4);
    D.show();
    QVERIFY(QTest::qWaitForWindowExposed(&D));
    // Four 10 × 15 copies at two per A4 sheet make 2 sheets. Two sheets are needed so that a sheet
    // number can be typed.
    QCOMPARE(D.SheetCount(), 2);
    auto* Print = Child<QPushButton>(&D, "PrintButton");
    QVERIFY(Print->isEnabled() && Print->isDefault());
    // The button is watched instead of printing, so a wrong press shows here and prints nowhere.
    QObject::disconnect(Print, &QPushButton::clicked, &D, nullptr);
    QSignalSpy Pressed(Print, &QPushButton::clicked);
    QWidget* Edit = Child<QWidget>(&D, Field);
    Edit->setFocus();
    if (auto* Line = qobject_cast<QLineEdit*>(Edit)) Line->selectAll();
    // The whole value is selected so that typed text replaces it instead of being appended.
    if (auto* Spin = qobject_cast<QAbstractSpinBox*>(Edit)) Spin->selectAll();
    if (!Typed.isEmpty()) QTest::keyClicks(Edit, Typed);
    QTest::keyClick(Edit, Qt::Key(Key));
    QCOMPARE(Pressed.count(), 0);
    QVERIFY(D.isVisible());
    // A result of 0 means the dialog was not accepted.
    QCOMPARE(D.result(), 0);
    // The field's value is committed.
    if (Field == u"PageNumberEdit") QCOMPARE(D.ShownSheet(), 1);
    if (Field == u"CalendarsEdit") QCOMPARE(Child<QSpinBox>(&D, "CalendarsEdit")->value(), Typed.isEmpty() ? 4 : 6);
    // Index 2 is the spacing field, FieldEdit3, read back in millimetres.
    if (Field == u"FieldEdit3") QCOMPARE(D.FieldMm(2), Typed.isEmpty() ? 5.0 : 7.0);
  }

  // With the English file loaded nothing in the dialog is Russian: texts, hints, accessible names, the save
  // menu and the file types of its save dialog.
  void TheEnglishDialogHasNoRussian() {
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 3);
    D.show();
    QVERIFY(QTest::qWaitForWindowExposed(&D));
    mozaro::test::SaveScreenshot(&D, QStringLiteral("print-dialog-english"));
    QCOMPARE(mozaro::test::CyrillicTexts(&D), QStringList());
    QStringList InSaveDialog, Types;
    const auto Seen = WhenModal(QStringLiteral("SaveDialog"), [&](QWidget* W) {
      InSaveDialog = mozaro::test::CyrillicTexts(W);
      Types = static_cast<QFileDialog*>(W)->nameFilters();
      // Rejected after recording, so nothing is written.
      static_cast<QDialog*>(W)->reject();
    });
    D.findChild<QAction*>(QStringLiteral("SavePDFItem"))->trigger();
    QVERIFY(Seen->Handled);
    QCOMPARE(InSaveDialog, QStringList());
    QCOMPARE(Types.value(0), QStringLiteral("PDF files (*.pdf)"));
  }

  void SheetCountIsTheFullSizeCount_data() {
    QTest::addColumn<int>("PreviewWidth");
    // 0 builds with no preview width. 2480 is the full width of an A4 sheet at 300 dpi.
    for (const int W : {0, 150, 333, 400, 517, 800, 1000, 2480}) QTest::addRow("%d px", W) << W;
  }
  void SheetCountIsTheFullSizeCount() {
    // Two 10 × 15 copies fill an A4 row with no slack: scaled columns would round to one ("из 8").
    QFETCH(int, PreviewWidth);
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 8);
    D.SetPreviewWidth(PreviewWidth);
    D.RebuildPreview();
    QCOMPARE(D.Layout().Sheet, (TPoint{2480, 3508}));
    QCOMPARE(D.Layout().Cell, (TPoint{1181, 1772}));
    QCOMPARE(D.Layout().Columns, 2);
    // Two rows would need 2 × 1772 = 3544 pixels, more than the sheet's 3508. Eight copies at two
    // per sheet make 4 sheets.
    QCOMPARE(D.Layout().Rows, 1);
    QCOMPARE(D.SheetCount(), 4);
    QCOMPARE(CountText(D), QStringLiteral("из 4"));
    QVERIFY(!D.PreviewImage().isNull());
    // With width 0 the test only requires that some image exists.
    if (PreviewWidth > 0) QCOMPARE(D.PreviewImage().width(), PreviewWidth);
  }

  void NavigationShowsEachSheet() {
    auto P = PhotoProject();
    TWPrint D;
    // Seven copies at two per sheet make 4 sheets; the last one holds a single copy.
    Setup(D, *P, 7);
    QCOMPARE(D.SheetCount(), 4);
    auto* Back = Child<QToolButton>(&D, "BackPageButton");
    auto* Next = Child<QToolButton>(&D, "NextPageButton");
    auto* Number = Child<QLineEdit>(&D, "PageNumberEdit");
    QVERIFY(!Back->isEnabled());
    QVERIFY(Next->isEnabled());
    Next->click();
    QCOMPARE(D.ShownSheet(), 1);
    QCOMPARE(Number->text(), QStringLiteral("2"));
    QVERIFY(Back->isEnabled());
    // Not a number: the last sheet; out of range: clamped.
    Number->setText(QStringLiteral("x"));
    // setText does not emit editingFinished, so it is emitted by hand to make the dialog read the
    // field.
    emit Number->editingFinished();
    QCOMPARE(D.ShownSheet(), 3);
    QVERIFY(!Next->isEnabled());
    // The last sheet holds the seventh copy alone: its second cell is white.
    const QImage Last = D.PreviewImage();
    // F maps sheet pixels to preview pixels. The +100 offsets sample inside a cell, clear of its
    // edges and marks.
    const double F = double(Last.width()) / D.Layout().Sheet.X;
    const QPoint SecondCell(int((D.Layout().CellRect(1, 0).Left + 100) * F), int((D.Layout().FirstCell.Top + 100) * F));
    QCOMPARE(QColor(Last.pixel(SecondCell)), QColor(Qt::white));
    const QPoint FirstCell(int((D.Layout().FirstCell.Left + 100) * F), SecondCell.y());
    QCOMPARE(Last.pixel(FirstCell) & 0xFFFFFF, PageColor & 0xFFFFFF);
    // "0" is below the first sheet and is clamped to index 0.
    Number->setText(QStringLiteral("0"));
    emit Number->editingFinished();
    QCOMPARE(D.ShownSheet(), 0);
  }

  void UnitsSwitchWithoutDrift() {
    auto P = PhotoProject();
    TWPrint D;
    // Margins of 25.4 mm are exactly 1 inch. The 5 mm spacing is 0.197 in, shown as 0.2.
    Setup(D, *P, 8, 25.4);
    const TPrintSheetLayout Before = D.Layout();
    auto* Units = Child<QComboBox>(&D, "WUnits");
    auto* F1 = Child<QDoubleSpinBox>(&D, "FieldEdit1");
    auto* F3 = Child<QDoubleSpinBox>(&D, "FieldEdit3");
    for (int Round = 0; Round < 3; ++Round) {
      Units->setCurrentIndex(1);
      QCOMPARE(F1->value(), 1.0);
      QCOMPARE(F3->value(), 0.2);
      QCOMPARE(Child<QLabel>(&D, "Label8")->text(), QStringLiteral("дюймы"));
      Units->setCurrentIndex(0);
      // Back in millimetres the spacing is 5.0 again, not 0.2 × 25.4 = 5.08. Three rounds show the
      // millimetre values are kept rather than rebuilt from the rounded inches.
      QCOMPARE(F1->value(), 25.4);
      QCOMPARE(F3->value(), 5.0);
    }
    QCOMPARE(D.FieldMm(2), 5.0);
    Units->setCurrentIndex(1);
    D.RebuildPreview();
    QCOMPARE(D.Layout().MarginH, Before.MarginH);
    QCOMPARE(D.Layout().Spacing, Before.Spacing);
    QCOMPARE(D.Layout().Columns, Before.Columns);
    // A value typed in inches is taken in inches, with a decimal comma or point.
    F1->findChild<QLineEdit*>()->setText(QStringLiteral("0,5"));
    F1->interpretText();
    QCOMPARE(D.FieldMm(0), 12.7);
  }

  void PrinterBorderRaisesTheMargins() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 1, 2);
    TPrinterOffsets Border;
    // TPrinterOffsets holds inches, so each millimetre border is divided by 25.4.
    Border.Left = float(4.2 / 25.4);
    Border.Right = float(3.0 / 25.4);
    Border.Top = float(1.0 / 25.4);
    D.ApplyPrinterOffsets(Border);
    // The 2 mm margin is raised to the 4.2 mm border, which also becomes its minimum.
    QCOMPARE(Child<QDoubleSpinBox>(&D, "FieldEdit1")->value(), 4.2);
    QCOMPARE(Child<QDoubleSpinBox>(&D, "FieldEdit1")->minimum(), 4.2);
    // This margin's 2 mm already exceeds its 1 mm minimum, so the value stays.
    QCOMPARE(Child<QDoubleSpinBox>(&D, "FieldEdit2")->value(), 2.0);
    QCOMPARE(Child<QDoubleSpinBox>(&D, "FieldEdit2")->minimum(), 1.0);
    // The minimum follows the unit.
    Child<QComboBox>(&D, "WUnits")->setCurrentIndex(1);
    // 4.2 mm is 0.165 in, shown as 0.17.
    QCOMPARE(Child<QDoubleSpinBox>(&D, "FieldEdit1")->minimum(), 0.17);
  }

  void RebuildsAfterThePause() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 2);
    QCOMPARE(D.SheetCount(), 1);
    auto* Timer = Child<QTimer>(&D, "PreviewTimer");
    QCOMPARE(Timer->interval(), 1500);
    QVERIFY(Child<QPushButton>(&D, "PrintButton")->isEnabled());
    Child<QSpinBox>(&D, "CalendarsEdit")->setValue(6);
    // A change switches Print off at once and restarts the timer. The sheet count keeps its old
    // value until the timer fires.
    QVERIFY(!Child<QPushButton>(&D, "PrintButton")->isEnabled());
    QVERIFY(Timer->isActive());
    QCOMPARE(D.SheetCount(), 1);  // not yet
    // Six copies at two per sheet make 3 sheets. The 10 s timeout leaves ample room over the 1.5 s
    // pause.
    QTRY_COMPARE_WITH_TIMEOUT(D.SheetCount(), 3, 10000);
    QVERIFY(!Timer->isActive());
    QVERIFY(Child<QPushButton>(&D, "PrintButton")->isEnabled());
    QCOMPARE(CountText(D), QStringLiteral("из 3"));
  }

  void ShrinkWarningThreshold_data() {
    QTest::addColumn<int>("PageWidth");
    QTest::addColumn<bool>("Warning");
    // A4 portrait at 72 dpi is 595 pixels wide: 625 / 595 = 1.050, 636 / 595 = 1.069, 640 / 595 = 1.076.
    QTest::newRow("fits") << 590 << false;
    QTest::newRow("5 %") << 625 << false;
    QTest::newRow("6.9 %") << 636 << false;
    // The layout is shrunk for any width above 595 (see below). The panel appears only above a
    // threshold lying between 6.9 % and 7.6 %.
    QTest::newRow("7.6 %") << 640 << true;
    QTest::newRow("50 %") << 900 << true;
  }
  void ShrinkWarningThreshold() {
    QFETCH(int, PageWidth);
    QFETCH(bool, Warning);
    auto P = MakeProject(float(PageWidth), 400, TGR32_PageFormatUnits::pfuPx, 72);
    TWPrint D;
    QVERIFY(D.Prepare(*P));
    Select(Child<QComboBox>(&D, "FormatsBox"), QStringLiteral("A4"));
    Select(Child<QComboBox>(&D, "DpiBox"), QStringLiteral("72 dpi"));
    Child<QComboBox>(&D, "OrientationBox")->setCurrentIndex(1);  // portrait
    // Shown, because isVisible on the panel is only true inside a visible window.
    D.show();
    D.RebuildPreview();
    QCOMPARE(D.Layout().Sheet.X, 595);
    QCOMPARE(D.Layout().Shrunk, PageWidth > 595);
    QCOMPARE(Child<QLabel>(&D, "WarningPanel")->isVisible(), Warning);
    QCOMPARE(D.SheetCount(), 1);
  }

  void MarginsWithoutRoomDisablePrinting() {
    auto P = PhotoProject();
    TWPrint D;
    // Margins of 150 mm on each side exceed the 210 mm width of A4, leaving no room for a copy.
    Setup(D, *P, 1, 150);
    D.show();
    D.RebuildPreview();
    QCOMPARE(D.SheetCount(), 0);
    QVERIFY(!Child<QPushButton>(&D, "PrintButton")->isEnabled());
    auto* Error = Child<QLabel>(&D, "WLayoutError");
    QVERIFY(Error->isVisible());
    QCOMPARE(Error->text(), Child<QLabel>(&D, "WTextNoRoom")->text());
    QCOMPARE(CountText(D), QStringLiteral("из 0"));
    QVERIFY(!Child<QLineEdit>(&D, "PageNumberEdit")->isEnabled());
  }

  void NoPrinterSaysSo() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 1);
    // CUPS_SERVER, set in initTestCase, points at a socket that does not exist, so the list of
    // printers is empty.
    QCOMPARE(Child<QComboBox>(&D, "PrintersBox")->count(), 0);
    QString Text;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Text = static_cast<QMessageBox*>(W)->text();
      static_cast<QMessageBox*>(W)->accept();
    });
    QVERIFY(!D.PrintSheets());
    QVERIFY(Seen->Handled);
    QCOMPARE(Text, QStringLiteral("Принтеры не найдены. Печать невозможна."));
    // After the message the dialog ends as rejected.
    QCOMPARE(D.result(), int(QDialog::Rejected));
  }

  void LayoutSeriesNames_data() {
    QTest::addColumn<QString>("Extension");
    QTest::newRow("png") << QStringLiteral("png");
    QTest::newRow("jpg") << QStringLiteral("jpg");
  }
  void LayoutSeriesNames() {
    QFETCH(QString, Extension);
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 9);
    Select(Child<QComboBox>(&D, "DpiBox"), QStringLiteral("96 dpi"));
    D.RebuildPreview();
    // At 96 dpi A4 is 794 × 1123 pixels and a copy is 378 × 567. Two rows would need 1134 pixels,
    // so each sheet holds two copies and nine copies need 5 sheets.
    QCOMPARE(D.SheetCount(), 5);
    const QString Dir = QDir::tempPath() + QStringLiteral("/series-") + Extension;
    QDir().mkpath(Dir);
    const QString Name = Dir + QStringLiteral("/Layout.") + Extension;
    QVERIFY(D.SaveLayout(Name, 80));
    QStringList Files = QDir(Dir).entryList(QDir::Files, QDir::Name);
    QStringList Expected{QStringLiteral("Layout.") + Extension};
    // The first sheet keeps the name as given; sheets 2 to 5 get _2 to _5 before the extension.
    for (int N = 2; N <= 5; ++N) Expected << QStringLiteral("Layout_%1.").arg(N) + Extension;
    Expected.sort();
    QCOMPARE(Files, Expected);
    QImageReader Reader(Dir + QStringLiteral("/Layout_5.") + Extension);
    QCOMPARE(Reader.format(), Extension == u"png" ? QByteArray("png") : QByteArray("jpeg"));
    const QImage Sheet = Reader.read();
    // 210 mm at 96 dpi is 793.7 → 794 pixels, and 297 mm is 1122.5 → 1123.
    QCOMPARE(Sheet.size(), QSize(794, 1123));
    // Dots per metre × 0.0254 converts back to dots per inch.
    QCOMPARE(qRound(Sheet.dotsPerMeterX() * 0.0254), 96);
  }

  void LayoutAsPdf() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 3);
    Select(Child<QComboBox>(&D, "DpiBox"), QStringLiteral("72 dpi"));
    const QString Name = QDir::tempPath() + QStringLiteral("/layout.pdf");
    QVERIFY(D.SaveLayout(Name, 0));
    const QList<QSizeF> Pages = mozaro::test::PdfPages(Name);
    QCOMPARE(Pages.size(), 2);
    // Three copies make 2 sheets. A4 at 72 dpi is 595 × 842 points, since 297 / 25.4 × 72 = 841.9.
    for (const QSizeF& S : Pages) QCOMPARE(S, QSizeF(595, 842));
  }

  void LayoutAsTiff() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 5);
    Select(Child<QComboBox>(&D, "DpiBox"), QStringLiteral("72 dpi"));
    const QString Name = QDir::tempPath() + QStringLiteral("/layout.tif");
    QVERIFY(D.SaveLayout(Name, 0));
    QImageReader Reader(Name);
    // Five copies fill 3 sheets, stored as three images in one TIFF file.
    QCOMPARE(Reader.imageCount(), 3);
    for (int I = 0; I < 3; ++I) {
      const QImage Sheet = Reader.read();
      QCOMPARE(Sheet.size(), QSize(595, 842));
      QCOMPARE(qRound(Sheet.dotsPerMeterX() * 0.0254), 72);
      // Moves to the next image after each image but the last.
      if (I < 2) QVERIFY(Reader.jumpToNextImage());
    }
  }

  void CropMarksByPixel_data() {
    QTest::addColumn<int>("Marks");
    QTest::newRow("none") << 0;
    QTest::newRow("normal") << 1;
    QTest::newRow("crosses") << 2;
    QTest::newRow("lines") << 3;
  }
  void CropMarksByPixel() {
    QFETCH(int, Marks);
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 2, 10);
    Child<QComboBox>(&D, "MarkersBox")->setCurrentIndex(Marks);
    Select(Child<QComboBox>(&D, "DpiBox"), QStringLiteral("72 dpi"));
    D.RebuildPreview();
    const QString Name = QDir::tempPath() + QStringLiteral("/marks%1.png").arg(Marks);
    QVERIFY(D.SaveLayout(Name, 0));
    const QImage Sheet(Name);
    const TPrintSheetLayout& L = D.Layout();
    QCOMPARE(Sheet.size(), QSize(L.Sheet.X, L.Sheet.Y));
    const TRect C = L.FirstCell;  // 10 mm margins at 72 dpi: 28 pixels
    QCOMPARE(C.Left, 28);
    auto Black = [&](int X, int Y) { return (Sheet.pixel(X, Y) & 0xFFFFFF) == 0; };
    auto White = [&](int X, int Y) { return (Sheet.pixel(X, Y) & 0xFFFFFF) == 0xFFFFFF; };
    // Inside the copy: the page, never a mark.
    QCOMPARE(Sheet.pixel(C.Left, C.Top) & 0xFFFFFF, PageColor & 0xFFFFFF);
    const int K = L.MarkLength;  // 5 mm = 14 pixels
    QCOMPARE(K, 14);
    switch (Marks) {
      case 0:
        // With no marks, the pixels just outside the cell's corner stay white.
        QVERIFY(White(C.Left - 3, C.Top - 1));
        QVERIFY(White(C.Left - 1, C.Top - 3));
        break;
      case 1:  // outwards from the block's outer edges only
        // On the row just above the cell, the mark runs from C.Left - K up to at least C.Left - 2,
        // and stops before C.Left - K - 1.
        QVERIFY(Black(C.Left - K, C.Top - 1));
        QVERIFY(Black(C.Left - 2, C.Top - 1));
        QVERIFY(White(C.Left - K - 1, C.Top - 1));
        QVERIFY(Black(C.Left - 1, C.Top - K));
        QVERIFY(White(C.Left - 1, C.Top - K - 1));
        // One column: the same marks point right from its right edge.
        QVERIFY(Black(C.Right + K - 1, C.Top - 1));
        QVERIFY(White(C.Right + K, C.Top - 1));
        QVERIFY(Black(C.Right, C.Top - K));
        break;
      case 2: {  // crosses with arms of K/3 at the corners
        // round(14 / 3) = 5 pixels per arm.
        const int A = qRound(K / 3.0);
        QVERIFY(Black(C.Left - 1 - A, C.Top - 1));
        QVERIFY(White(C.Left - 2 - A, C.Top - 1));
        QVERIFY(Black(C.Left - 1, C.Top - 1 - A));
        break;
      }
      case 3:  // the edges extended by the spacing
        // The line starts one spacing left of the cell and runs on across the cell's top edge, as
        // the point at C.Left + 50 shows.
        QVERIFY(Black(C.Left - 1 - L.Spacing, C.Top - 1));
        QVERIFY(White(C.Left - 2 - L.Spacing, C.Top - 1));
        QVERIFY(Black(C.Left + 50, C.Top - 1));
        break;
    }
  }

  void SaveRefusesAProjectPhoto() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 1);
    const QString Photo = QDir::tempPath() + QStringLiteral("/used.png");
    QImage(8, 8, QImage::Format_RGB32).save(Photo);
    // The file's bytes before the attempt, compared again at the end.
    const QByteArray Before = [&] {
      QFile F(Photo);
      F.open(QIODevice::ReadOnly);
      return F.readAll();
    }();
    P->ActivePage()->SetFillType(TGR32_PageFillType::pftPicture);
    // The page now uses Photo as its picture, so saving the layout over Photo must be refused.
    P->ActivePage()->FillPicture().SetName(Photo);
    QString Text;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Text = static_cast<QMessageBox*>(W)->text();
      static_cast<QMessageBox*>(W)->accept();
    });
    QVERIFY(!D.SaveLayout(Photo, 0));
    QVERIFY(Seen->Handled);
    // The message starts with the save-failure text and carries no wording of success.
    QVERIFY2(Text.startsWith(Child<QLabel>(&D, "WTextSaveFailed")->text()), qPrintable(Text));
    QVERIFY(!Text.contains(QStringLiteral("успешно")));
    QFile F(Photo);
    QVERIFY(F.open(QIODevice::ReadOnly));
    QCOMPARE(F.readAll(), Before);
  }

  void SaveMenuAddsTheFiltersExtension() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 1);
    Select(Child<QComboBox>(&D, "DpiBox"), QStringLiteral("72 dpi"));
    int Filter = 0;
    const QString Base = QDir::tempPath() + QStringLiteral("/menu.layout");
    // Replaces the file prompt. It records the filter index and returns a name without an
    // extension, which the dialog then completes from the filter.
    D.AskSaveName = [&](int Index, const QString&) {
      Filter = Index;
      return Base;
    };
    D.findChild<QAction*>(QStringLiteral("SaveJPGItem2"))->trigger();
    QCOMPARE(Filter, 4);
    QImageReader Reader(Base + QStringLiteral(".jpg"));
    QCOMPARE(Reader.format(), QByteArray("jpeg"));
  }

  void NoInputOrCloseWhileBuilding() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 20);
    D.show();
    QVERIFY(QTest::qWaitForWindowExposed(&D));
    bool SawBuilding = false, Visible = false;
    // The zero-delay timer fires inside the events that SaveLayout processes while it builds.
    // There it checks that the build is running, and that neither reject nor closing the window
    // hides the dialog.
    QTimer::singleShot(0, &D, [&] {
      SawBuilding = D.Building();
      D.reject();
      mozaro::test::CloseWindow(&D);
      Visible = D.isVisible();
    });
    QVERIFY(D.SaveLayout(QDir::tempPath() + QStringLiteral("/busy.pdf"), 0));
    QVERIFY(SawBuilding);
    QVERIFY(Visible);
    QVERIFY(D.isVisible());
    QVERIFY(!D.Building());
    // Once the build is over, reject closes the dialog as usual.
    D.reject();
    QVERIFY(!D.isVisible());
  }

  void PresetEditorHook() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 1);
    QString Text;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Text = static_cast<QMessageBox*>(W)->text();
      static_cast<QMessageBox*>(W)->accept();
    });
    // With no EditPresets hook set, the button only shows the WTextNoEditor message.
    ClickButton(&D, QStringLiteral("WManagerPreset1"));
    QVERIFY(Seen->Handled);
    QCOMPARE(Text, Child<QLabel>(&D, "WTextNoEditor")->text());
    // The editor's choice is selected afterwards, and the catalogue is saved to its file.
    D.EditPresets = [](TManagerPreset& Presets, int& Selected) {
      Presets.Page().Items(1).SetCaption(QStringLiteral("Renamed"));
      Selected = 1;
      return true;
    };
    ClickButton(&D, QStringLiteral("WManagerPreset1"));
    auto* Formats = Child<QComboBox>(&D, "FormatsBox");
    QCOMPARE(Formats->currentText(), QStringLiteral("Renamed"));
    TManagerPreset Saved;
    // Name() is the catalogue's file. Loading it into a fresh catalogue shows the rename was
    // written to disk.
    QVERIFY(Saved.LoadSon(D.PageFormatsManager().Name()));
    QCOMPARE(Saved.Page().Items(1).Caption(), QStringLiteral("Renamed"));
  }

  // A hundred copies make fifty sheets; building the preview and paging through all of them holds one
  // sheet at a time, never the fifty (which would take 50 × 35 MB at this preview width).
  void HundredCopiesKeepOneSheet() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 100);
    Select(Child<QComboBox>(&D, "DpiBox"), QStringLiteral("600 dpi"));
    constexpr int Width = 2480;
    D.SetPreviewWidth(Width);
    // Both the sheet count below and the child depend on this first build.
    D.RebuildPreview();  // once here, so the child measures the work and not first-use set-up
    QCOMPARE(D.SheetCount(), 50);
    // The preview's height is Width × Sheet.Y / Sheet.X, at 4 bytes per pixel. A 4961 × 7016 sheet
    // gives 2480 × 7016 / 4961 = 3507 rows, so 2480 × 3507 × 4 / 1024 = 33974 KiB.
    const qint64 SheetKiB = qint64(Width) * D.Layout().Sheet.Y / D.Layout().Sheet.X * Width * 4 / 1024;
    const qint64 Growth = PeakGrowthKiB([&D] {
      D.RebuildPreview();
      for (int I = 0; I < 50; ++I) D.ShowSheet(I);
      return D.SheetCount() == 50 && D.ShownSheet() == 49;
    });
    QVERIFY2(Growth >= 0, "the measuring child failed");
    qInfo("peak growth %lld MiB for sheets of %lld MiB", Growth / 1024, SheetKiB / 1024);
    // The sheet being drawn, its 24-bit picture, the picture shown before it and the page's rendering.
    QVERIFY2(Growth < 4 * SheetKiB,
             qPrintable(QStringLiteral("%1 MiB for sheets of %2 MiB").arg(Growth / 1024).arg(SheetKiB / 1024)));
  }

  void LooksRight() {
    auto P = PhotoProject();
    TWPrint D;
    Setup(D, *P, 3);
    D.resize(900, 640);
    D.show();
    QVERIFY(QTest::qWaitForWindowExposed(&D));
    D.RebuildPreview();
    // Leaves time for the slide-in of the first sheet before the screenshot.
    QTest::qWait(300);  // the slide of the first sheet
    QVERIFY(!mozaro::test::SaveScreenshot(&D, QStringLiteral("print-dialog")).isEmpty());
    QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(&D), QStringList());
  }

  void PrintAndCancelLeaveNoUndoStep() {
    const QString File = QDir::tempPath() + QStringLiteral("/bracket.cpf");
    // Saved to a file so that the main window can open it like a user would.
    QVERIFY(MakeProject(100, 150, TGR32_PageFormatUnits::pfuMm, 150)->Save(File, true));
    TWMozaroMain Main;
    Main.DoStartup();
    QVERIFY(Main.DoOpenProject(File));
    TGR32_CoreProject& P = Main.Project();
    // Baseline taken after opening, so only the print dialog's effect is compared.
    const int Steps = P.History().Count();
    const bool Modifed = P.Modifed();
    bool Ran = false;
    // Picks A4 at 600 dpi and builds the layout, which differs from the page's own 150 dpi. It
    // then cancels.
    WhenModal(QStringLiteral("WPrint"), [&](QWidget* W) {
      auto* D = static_cast<TWPrint*>(W);
      Select(Child<QComboBox>(D, "FormatsBox"), QStringLiteral("A4"));
      Select(Child<QComboBox>(D, "DpiBox"), QStringLiteral("600 dpi"));
      D->RebuildPreview();
      Ran = D->SheetCount() > 0;
      ClickButton(D, QStringLiteral("CancelButton"));
    });
    // After the print run the history, the modified flag and the page's 150 dpi must all be as
    // they were before.
    Main.DoPrintProject([&] { RunPrint(&Main, P); });
    QVERIFY(Ran);
    QCOMPARE(P.History().Count(), Steps);
    QCOMPARE(P.Modifed(), Modifed);
    QCOMPARE(P.ActivePage()->PageFormat().Quality(), 150.0f);
    P.SetSaved(true);
  }
};

MOZARO_APP_TEST_MAIN(TPrintTest)
#include "tst_Print.moc"
