// The window toolkit: settings, number text, placement, the progress window and the busy flag, the
// yes/no box, the save prompt, the colour choice with its custom colours, the balloon hint, the
// accessible names of the small windows and their screenshots.
#include <QAccessible>
#include <QColorDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cstdlib>

#include "app/toolkit/ColorChoice.h"
#include "app/toolkit/DialogSaved.h"
#include "app/toolkit/Hint.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/NumberText.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/Settings.h"
#include "harness/AppHarness.h"

using namespace mozaro::app;
using mozaro::test::WhenModal;

namespace {

// Every test here works under this configuration root; init wipes it before each test.
QString ConfigRoot() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
// The path the tests read and damage directly, bypassing the settings functions.
QString SettingsFile() { return ConfigRoot() + QStringLiteral("/Tessaly/Mozaro.conf"); }
/// Writes of each settings writer in ST08_TwoWritersLoseNothing.
constexpr int WriterRounds = 200;

/// Every file and folder under the configuration root.
QStringList ConfigContents() {
  // Hidden entries are included and subfolders are walked, so any file or folder a read created
  // would show up.
  QStringList All;
  QDirIterator It(ConfigRoot(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (It.hasNext()) All << It.next();
  return All;
}

}  // namespace

// The fixture's own functions — the settings calls, Msg, the busy flag — keep their state between
// tests. init resets only the configuration folder.
class TToolkitTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A second copy of this binary started by ST08_TwoWritersLoseNothing: it writes its key many
    // times into the configuration folder it is given, then ends.
    const QByteArray Writer = qgetenv("MOZARO_SETTINGS_WRITER");
    // With no writer variable set, this is the normal test run.
    if (Writer.isEmpty()) return;
    // The child points its configuration root at the parent's folder before the first write, so
    // both children and the parent share one settings file.
    qputenv("XDG_CONFIG_HOME", qgetenv("MOZARO_SETTINGS_CONFIG"));
    bool Ok = true;
    for (int I = 1; I <= WriterRounds; ++I)
      Ok = RegWriteString(QString::fromLatin1(Writer), QString::number(I)) && Ok;
    // Ends the process from inside initTestCase, so no test slot runs in the child. The exit code
    // tells the parent whether every write succeeded.
    std::exit(Ok ? 0 : 1);
  }
  // Each test starts with an empty configuration root and no settings file.
  void init() {
    QDir(ConfigRoot()).removeRecursively();
    QDir().mkpath(ConfigRoot());
  }
  // After each test, the application object must hold no collected exceptions.
  void cleanup() { QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty()); }

  // ---- settings

  void SettingsLiveInTheUsersConfigurationFolder() {
    // The settings key uses a backslash between its two parts; the file name is built from that
    // key.
    QCOMPARE(SettingsFileName(SettingsKey()), SettingsFile());
    QCOMPARE(SettingsKey(), QStringLiteral("Tessaly\\Mozaro"));
  }

  void ReadingAbsentSettingsGivesDefaultsAndCreatesNothing() {
    // With no file at all, each read returns the default it was given. The three-argument form
    // reads under another key.
    QCOMPARE(RegReadString(QStringLiteral("Skin"), QStringLiteral("Skin/Office 2007 Black")),
             QStringLiteral("Skin/Office 2007 Black"));
    QCOMPARE(RegReadString(QStringLiteral("Tessaly\\Other"), QStringLiteral("Skin"), QStringLiteral("d")),
             QStringLiteral("d"));
    // No stored custom colours give exactly the default list.
    QCOMPARE(LoadCustomColors(), DefaultCustomColors());
    // None of these reads created a file or a folder.
    QCOMPARE(ConfigContents(), QStringList());
    // A file that exists without the value: the default, and the file stays as it was.
    QVERIFY(RegWriteString(QStringLiteral("Marker"), QStringLiteral("Marker/Blue")));
    // The file's bytes before the read; empty if it cannot be opened.
    const QByteArray Before = [] {
      QFile F(SettingsFile());
      return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    QCOMPARE(RegReadString(QStringLiteral("Skin"), QStringLiteral("x")), QStringLiteral("x"));
    QFile F(SettingsFile());
    QVERIFY(F.open(QIODevice::ReadOnly));
    // The read of a missing value changed nothing in the file.
    QCOMPARE(F.readAll(), Before);
  }

  void WrittenValuesReadBack_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Value");
    // A non-Latin path, a value with line breaks, an empty value and INI special characters. Each
    // must read back unchanged.
    QTest::newRow("path") << "ImageView.Path" << "/home/user/Фото 2024";
    QTest::newRow("lines") << "CustomColors" << "AEC09C\nFFFFFF\n000000";
    QTest::newRow("empty") << "Skin" << "";
    QTest::newRow("ini syntax") << "LastPageWidth" << "a=b; [c] \"d\" \\e";
  }
  void WrittenValuesReadBack() {
    QFETCH(QString, Name);
    QFETCH(QString, Value);
    QVERIFY(RegWriteString(Name, Value));
    QCOMPARE(RegReadString(Name, QStringLiteral("default")), Value);
    // A successful write leaves the file on disk.
    QVERIFY(QFile::exists(SettingsFile()));
  }

  // ST-08: two programs writing their settings at once lose nothing of each other's (the file is
  // rewritten under a lock).
  void ST08_TwoWritersLoseNothing() {
    // Written by the parent before the children start; it must survive all of their rewrites.
    QVERIFY(RegWriteString(QStringLiteral("Skin"), QStringLiteral("kept")));
    QList<QProcess*> Writers;
    // Two children with different keys share this folder and start at the same time, so their 200
    // writes each overlap.
    for (const char* Key : {"WriterA", "WriterB"}) {
      auto* P = new QProcess(this);
      QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
      Env.insert(QStringLiteral("MOZARO_SETTINGS_WRITER"), QString::fromLatin1(Key));
      Env.insert(QStringLiteral("MOZARO_SETTINGS_CONFIG"), ConfigRoot());
      P->setProcessEnvironment(Env);
      // Started with no arguments, the child takes the writer branch in initTestCase.
      P->start(QCoreApplication::applicationFilePath(), QStringList());
      Writers << P;
    }
    for (QProcess* P : Writers) {
      // Two minutes allows for 200 locked rewrites in each child.
      QVERIFY(P->waitForFinished(120000));
      QCOMPARE(P->exitStatus(), QProcess::NormalExit);
      QCOMPARE(P->exitCode(), 0);
    }
    // The processes are deleted here rather than waiting for this object to end.
    qDeleteAll(Writers);
    // Each key holds 200, the writer's last value, so no rewrite by one child dropped the other's
    // last write.
    QCOMPARE(RegReadString(QStringLiteral("WriterA"), QString()), QString::number(WriterRounds));
    QCOMPARE(RegReadString(QStringLiteral("WriterB"), QString()), QString::number(WriterRounds));
    QCOMPARE(RegReadString(QStringLiteral("Skin"), QString()), QStringLiteral("kept"));
  }

  // ST-02, ST-04: a damaged settings file costs only the keys it damages; a value Qt cannot turn
  // into text (a variant of an unknown type) reads as the default.
  void ST02_ST04_DamagedSettingsGiveDefaultsPerKey_data() {
    QTest::addColumn<QByteArray>("Damage");
    QTest::newRow("brackets") << QByteArray("[[[\n");
    QTest::newRow("bad escape") << QByteArray("%ZZ=1\nBroken%ZZ\n");
    QTest::newRow("no equals sign") << QByteArray("just some words\n");
    // An explicit length of 9 keeps the bytes after the embedded zero in the damage.
    QTest::newRow("binary") << QByteArray("\x01\x02\xff\xfe=\x00\n", 9);
    QTest::newRow("unknown variant") << QByteArray("Skin=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x10NoSuchType)\n");
  }
  void ST02_ST04_DamagedSettingsGiveDefaultsPerKey() {
    QFETCH(QByteArray, Damage);
    QVERIFY(RegWriteString(QStringLiteral("ImageView.Path"), QStringLiteral("/photos")));
    QFile File(SettingsFile());
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QByteArray Good = File.readAll();
    File.close();
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The damage sits between the good content and a trailing group holding LastPageWidth=210.
    // Keys both before and after the damage must still be read.
    File.write(Good + Damage + "[General]\nLastPageWidth=210\n");
    File.close();
    QCOMPARE(RegReadString(QStringLiteral("ImageView.Path"), QStringLiteral("default")), QStringLiteral("/photos"));
    QCOMPARE(RegReadString(QStringLiteral("LastPageWidth"), QStringLiteral("default")), QStringLiteral("210"));
    // Skin is missing or damaged by the row, so it reads as the default.
    QCOMPARE(RegReadString(QStringLiteral("Skin"), QStringLiteral("default")), QStringLiteral("default"));
    // The next write goes through and keeps what could be read.
    QVERIFY(RegWriteString(QStringLiteral("Skin"), QStringLiteral("Skin/Office 2007 Silver/")));
    QCOMPARE(RegReadString(QStringLiteral("Skin"), QStringLiteral("default")), QStringLiteral("Skin/Office 2007 Silver/"));
    QCOMPARE(RegReadString(QStringLiteral("ImageView.Path"), QStringLiteral("default")), QStringLiteral("/photos"));
  }

  void AFailedWriteIsReportedOnceAndNotAsSuccess() {
    // A file where the settings folder belongs: nothing can be written, whoever runs the test.
    QFile Blocker(ConfigRoot() + QStringLiteral("/Tessaly"));
    // An empty file with the settings folder's name stops the folder from being made.
    QVERIFY(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    // The first failed write must log this warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Settings: could not write \"Skin\".*")));
    QVERIFY(!RegWriteString(QStringLiteral("Skin"), QStringLiteral("A")));
    QVERIFY(!RegWriteString(QStringLiteral("Skin"), QStringLiteral("B")));  // no second warning
    // A failed write leaves nothing readable under that key.
    QCOMPARE(RegReadString(QStringLiteral("Skin"), QStringLiteral("default")), QStringLiteral("default"));
    QVERIFY(QFile::remove(Blocker.fileName()));
    // Once the blocker is removed, writes work again without any reset.
    QVERIFY(RegWriteString(QStringLiteral("Skin"), QStringLiteral("C")));
    QCOMPARE(RegReadString(QStringLiteral("Skin"), QStringLiteral("default")), QStringLiteral("C"));
  }

  // ---- number text

  void ParsesADecimalCommaOrPoint_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("Valid");
    QTest::addColumn<double>("Value");
    // A comma or a point is accepted and surrounding blanks are trimmed. A leading separator means
    // zero before it. Mixed or repeated separators, trailing text, non-finite values and overflow
    // all give no value.
    QTest::newRow("comma") << "8,27" << true << 8.27;
    QTest::newRow("point") << "8.27" << true << 8.27;
    QTest::newRow("blanks") << "  12,5 " << true << 12.5;
    QTest::newRow("negative") << "-0,5" << true << -0.5;
    QTest::newRow("integer") << "300" << true << 300.0;
    QTest::newRow("leading separator") << ",5" << true << 0.5;
    QTest::newRow("two separators") << "1,234.5" << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("text") << "abc" << false << 0.0;
    QTest::newRow("trailing text") << "12мм" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << 0.0;
  }
  void ParsesADecimalCommaOrPoint() {
    QFETCH(QString, Text);
    QFETCH(bool, Valid);
    QFETCH(double, Value);
    const auto Parsed = ParseNumber(Text);
    QCOMPARE(Parsed.has_value(), Valid);
    // The value is only compared for valid rows; QCOMPARE on doubles allows for rounding.
    if (Valid) QCOMPARE(*Parsed, Value);
  }

  void FormatsTwoDecimalsWithAComma_data() {
    QTest::addColumn<double>("Value");
    QTest::addColumn<QString>("Text");
    // Always two decimals with a comma: 8.2677165 rounds to 8,27. −0.001 rounds to zero and shows
    // no minus sign. NaN and infinity give empty text.
    QTest::newRow("A4 width in inches") << 8.2677165 << "8,27";
    QTest::newRow("whole") << 300.0 << "300,00";
    QTest::newRow("negative") << -12.5 << "-12,50";
    QTest::newRow("tiny negative") << -0.001 << "0,00";
    QTest::newRow("nan") << qQNaN() << "";
    QTest::newRow("inf") << qInf() << "";
  }
  void FormatsTwoDecimalsWithAComma() {
    QFETCH(double, Value);
    QFETCH(QString, Text);
    QCOMPARE(FormatNumber(Value), Text);
  }

  void NumberTextIgnoresTheProcessLocale() {
    const QLocale Saved;
    // The German locale uses a comma for decimals and a point for grouping. A locale-following
    // parser would misread "1.5", and a locale-following formatter would add a group separator to
    // 1234,50.
    QLocale::setDefault(QLocale(QLocale::German));
    const auto Parsed = ParseNumber(u"1.5");
    const QString Text = FormatNumber(1234.5);
    // The default locale is restored before the checks, so a failing check cannot leave it changed
    // for later tests.
    QLocale::setDefault(Saved);
    QCOMPARE(Parsed.value_or(0), 1.5);
    QCOMPARE(Text, QStringLiteral("1234,50"));
  }

  // ---- placement

  void CentresWithIntegerHalves_data() {
    QTest::addColumn<QRect>("Rect");
    QTest::addColumn<QRect>("Reference");
    QTest::addColumn<QPoint>("TopLeft");
    // (300 − 100) / 2 = 100 and (200 − 50) / 2 = 75.
    QTest::newRow("even") << QRect(0, 0, 100, 50) << QRect(0, 0, 300, 200) << QPoint(100, 75);
    // 301 div 2 = 150, 101 div 2 = 50: the halves are taken separately.
    QTest::newRow("odd") << QRect(7, 7, 101, 51) << QRect(10, 20, 301, 201) << QPoint(110, 95);
    // 0 + 2 − 50 = −48 and 0 + 2 − 25 = −23; the result may leave the reference.
    QTest::newRow("even over odd") << QRect(0, 0, 100, 50) << QRect(0, 0, 5, 5) << QPoint(-48, -23);
    // 100 + 100 − 200 = 0 and 100 + 50 − 150 = 0.
    QTest::newRow("larger") << QRect(0, 0, 400, 300) << QRect(100, 100, 200, 100) << QPoint(0, 0);
  }
  void CentresWithIntegerHalves() {
    QFETCH(QRect, Rect);
    QFETCH(QRect, Reference);
    QFETCH(QPoint, TopLeft);
    QCOMPARE(CenterRectOver(Rect, Reference), QRect(TopLeft, Rect.size()));
  }

  void KeepsInsideWithTheDesignedMargin_data() {
    QTest::addColumn<QRect>("Rect");
    QTest::addColumn<QRect>("Bounds");
    QTest::addColumn<QPoint>("TopLeft");
    // Bounds 1000 × 600: margin (1000 + 600) / 2 / 100 = 8.
    const QRect B(0, 0, 1000, 600);
    QTest::newRow("inside stays") << QRect(100, 100, 200, 100) << B << QPoint(100, 100);
    // Right edge pulled to 1000 − 8: 1000 − 8 − 200 = 792.
    QTest::newRow("past the right") << QRect(900, 100, 200, 100) << B << QPoint(792, 100);
    // 600 − 8 − 100 = 492.
    QTest::newRow("past the bottom") << QRect(100, 550, 200, 100) << B << QPoint(100, 492);
    QTest::newRow("above and left") << QRect(-50, -20, 200, 100) << B << QPoint(8, 8);
    // Wider than the bounds: it is placed at the left margin, 0 + 8.
    QTest::newRow("too wide keeps its left edge") << QRect(-300, 100, 1200, 100) << B << QPoint(8, 100);
    // Margin (1280 + 1024) / 2 / 100 = 11, so 1920 + 11 = 1931 and 0 + 11 = 11.
    QTest::newRow("offset bounds") << QRect(0, 0, 100, 100) << QRect(1920, 0, 1280, 1024) << QPoint(1931, 11);
    // Margin (50 + 50) / 2 / 100 = 0, so the rect is only pushed inside.
    QTest::newRow("small bounds, no margin") << QRect(-5, -5, 10, 10) << QRect(0, 0, 50, 50) << QPoint(0, 0);
  }
  void KeepsInsideWithTheDesignedMargin() {
    QFETCH(QRect, Rect);
    QFETCH(QRect, Bounds);
    QFETCH(QPoint, TopLeft);
    QCOMPARE(KeepRectInside(Rect, Bounds), QRect(TopLeft, Rect.size()));
  }

  void CentringOnTheScreenKeepsTheTitleBarOnIt() {
    const QRect Screen(0, 0, 1024, 768);
    // (1024 − 400) / 2 = 312 and (768 − 300) / 2 = 234.
    QCOMPARE(CenterRectOnScreen(QRect(0, 0, 400, 300), Screen), QRect(312, 234, 400, 300));
    // Larger than the screen: pinned at the top left, so the title bar stays on the screen.
    QCOMPARE(CenterRectOnScreen(QRect(0, 0, 1400, 900), Screen).topLeft(), QPoint(0, 0));
  }

  void WidgetsArePlacedByTheRectangleRules() {
    QWidget Parent;
    Parent.resize(400, 300);
    QWidget Reference(&Parent), Control(&Parent);
    Reference.setGeometry(50, 40, 201, 101);
    Control.setGeometry(0, 0, 20, 10);
    CenterControlOver(&Control, &Reference);
    // 50 + 201 div 2 − 20 div 2 = 140 and 40 + 101 div 2 − 10 div 2 = 85.
    QCOMPARE(Control.pos(), QPoint(50 + 100 - 10, 40 + 50 - 5));

    const QRect Available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget Window;
    Window.resize(300, 200);
    Window.show();
    // Moved well past the bottom-right corner of the available area.
    Window.move(Available.right() + 500, Available.bottom() + 500);
    KeepFormInside(&Window, Available);
    QVERIFY2(Available.contains(Window.frameGeometry()), "the window is back on the screen");
    CenterFormOnScreen(&Window);
    // Centring the window gives the frame that the rect rule gives for the same frame.
    QCOMPARE(Window.frameGeometry(), CenterRectOnScreen(Window.frameGeometry(), Available));
  }

  // ---- the progress window and the busy flag

  void ProgressWithoutSenderDisablesNothing() {
    // With no sender, no widget is disabled; IsBusy follows whether the progress window is up.
    QWidget Other;
    Other.show();
    TWProgressBar P;
    QVERIFY(!IsBusy());
    P.ExecuteShow(nullptr, QStringLiteral("LANG_PROJECT_SAVE"), QStringLiteral("a.cpf"));
    QVERIFY(IsBusy());
    QVERIFY(P.isVisible());
    QVERIFY(Other.isEnabled());
    P.ExecuteHide();
    QVERIFY(!IsBusy());
    QVERIFY(!P.isVisible());
    QVERIFY(Other.isEnabled());
  }

  void ProgressShowsItsTextsAndMoves() {
    TWProgressBar P;
    QCOMPARE(P.objectName(), QStringLiteral("WProgressBar"));
    // The title comes from the message key, and the label shows the text argument.
    P.ExecuteShow(nullptr, Msg(u"LANG_PROJECT_LOAD"), QStringLiteral("/tmp/Отпуск.cpf"));
    QCOMPARE(P.windowTitle(), QStringLiteral("Загрузка проекта"));
    QCOMPARE(P.findChild<QLabel*>(QStringLiteral("WLabel"))->text(), QStringLiteral("/tmp/Отпуск.cpf"));
    QVERIFY(P.findChild<QProgressBar*>(QStringLiteral("WProgress")));
    // A child timer named WProcess ticks every 200 ms while the window is shown.
    auto* Timer = P.findChild<QTimer*>(QStringLiteral("WProcess"));
    QVERIFY(Timer && Timer->isActive());
    QCOMPARE(Timer->interval(), 200);
    // At least two steps within 10 s show the timer really drives the bar.
    QTRY_VERIFY_WITH_TIMEOUT(P.Steps() >= 2, 10000);
    P.ExecuteHide();
    // Hiding stops the timer.
    QVERIFY(!Timer->isActive());
  }

  void ProgressDisablesItsSenderAndEnablesItAgain() {
    QWidget Owner;
    Owner.show();
    TWProgressBar P;
    P.ExecuteShow(&Owner, QStringLiteral("c"), QStringLiteral("t"));
    QVERIFY(!Owner.isEnabled());
    P.ExecuteHide();
    QVERIFY(Owner.isEnabled());
  }

  // A sender that was already disabled is not enabled by the hide; only what the show disabled is
  // given back.
  void ProgressLeavesADisabledSenderDisabled() {
    QWidget Owner;
    Owner.setEnabled(false);
    TWProgressBar P;
    P.ExecuteShow(&Owner, QStringLiteral("c"), QStringLiteral("t"));
    P.ExecuteHide();
    QVERIFY(!Owner.isEnabled());
  }

  // Three nested levels, with Owner as sender twice. Each hide undoes only its own level.
  void ProgressNests() {
    QWidget Owner, Inner;
    TWProgressBar P;
    P.ExecuteShow(&Owner, QStringLiteral("outer"), QStringLiteral("outer text"));
    P.ExecuteShow(&Inner, QStringLiteral("inner"), QStringLiteral("inner text"));
    P.ExecuteShow(&Owner, QStringLiteral("again"), QStringLiteral("same owner"));
    QCOMPARE(P.Level(), 3);
    QVERIFY(!Owner.isEnabled() && !Inner.isEnabled());
    P.ExecuteHide();
    QVERIFY(!Owner.isEnabled());  // the outer level disabled it, not this one
    // After the third level goes, the title is the second level's again.
    QCOMPARE(P.windowTitle(), QStringLiteral("inner"));
    P.ExecuteHide();
    // The second level's hide enables Inner again.
    QVERIFY(Inner.isEnabled());
    QVERIFY(!Owner.isEnabled());
    QVERIFY(IsBusy() && P.isVisible());
    // Back at the first level, its text returns to the label.
    QCOMPARE(P.findChild<QLabel*>(QStringLiteral("WLabel"))->text(), QStringLiteral("outer text"));
    P.ExecuteHide();
    // Only the outermost level enables Owner again.
    QVERIFY(Owner.isEnabled());
    QVERIFY(!IsBusy() && !P.isVisible());
    P.ExecuteHide();  // one hide too many does nothing
    QVERIFY(!IsBusy());
  }

  // The sender is destroyed while the window is shown; the later hide must not touch it.
  void ProgressSurvivesItsSenderGoing() {
    TWProgressBar P;
    {
      QWidget Owner;
      P.ExecuteShow(&Owner, QStringLiteral("c"), QStringLiteral("t"));
    }
    P.ExecuteHide();
    QVERIFY(!IsBusy());
  }

  void ProgressScopeHidesOnAnException() {
    QWidget Owner;
    TWProgressBar P;
    try {
      // The scope shows the progress on construction and hides it when the exception unwinds the
      // scope.
      TProgressScope Busy(P, &Owner, QStringLiteral("c"), QStringLiteral("t"));
      QVERIFY(IsBusy());
      throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!IsBusy());
    QVERIFY(Owner.isEnabled());
  }

  void ProgressCannotBeClosedByTheUser() {
    TWProgressBar P;
    P.ExecuteShow(nullptr, QStringLiteral("c"), QStringLiteral("t"));
    // close() is refused and Escape is ignored while the progress is shown.
    QVERIFY(!P.close());
    QTest::keyClick(&P, Qt::Key_Escape);
    QVERIFY(P.isVisible() && IsBusy());
    P.ExecuteHide();
  }

  // ---- the yes/no box

  void YesNoAnswers_data() {
    QTest::addColumn<QString>("How");
    QTest::addColumn<int>("Result");
    // Rows are keyed by button object name, or by Enter, Escape or a title bar close. Only Yes and
    // Enter accept.
    QTest::newRow("Да") << "WYes" << int(QDialog::Accepted);
    QTest::newRow("Нет") << "WNo" << int(QDialog::Rejected);
    QTest::newRow("Enter takes the default") << "Enter" << int(QDialog::Accepted);
    QTest::newRow("Escape") << "Escape" << int(QDialog::Rejected);
    QTest::newRow("title bar close") << "close" << int(QDialog::Rejected);
  }
  void YesNoAnswers() {
    QFETCH(QString, How);
    QFETCH(int, Result);
    TWMessageBox Box;
    QString Title, Text;
    // The handler runs when a modal widget with this object name appears. It records the title and
    // label, then answers as the row says.
    auto Seen = WhenModal(QStringLiteral("WMessageBox"), [&](QWidget* W) {
      Title = W->windowTitle();
      Text = W->findChild<QLabel*>(QStringLiteral("WLabel"))->text();
      if (How == QLatin1String("Enter")) {
        QTest::keyClick(W, Qt::Key_Return);
      } else if (How == QLatin1String("Escape")) {
        QTest::keyClick(W, Qt::Key_Escape);
      } else if (How == QLatin1String("close")) {
        W->close();
      } else {
        // ClickButton presses the child button with that object name.
        QVERIFY(mozaro::test::ClickButton(W, How));
      }
    });
    // ExecuteShow returns the dialog's result code.
    QCOMPARE(Box.ExecuteShow(Msg(u"LANG_WARNING"), Msg(u"LANG_DELETE_FILES")), Result);
    QVERIFY(Seen->Handled);
    QCOMPARE(Title, QStringLiteral("Внимение"));
    QCOMPARE(Text, QStringLiteral("Удалить файлы?"));
  }

  void YesNoButtonsAsDesigned() {
    TWMessageBox Box;
    auto* Yes = Box.findChild<QPushButton*>(QStringLiteral("WYes"));
    auto* No = Box.findChild<QPushButton*>(QStringLiteral("WNo"));
    QVERIFY(Yes && No);
    QCOMPARE(Yes->text(), QStringLiteral("Да"));
    QCOMPARE(No->text(), QStringLiteral("Нет"));
    // Yes is the default button, which is why Enter accepts.
    QVERIFY(Yes->isDefault());
    // Sized to its text and placed just below it.
    Box.findChild<QLabel*>(QStringLiteral("WLabel"))->setText(QStringLiteral("Короткий текст"));
    // The box is measured with short text, then with three copies of a long message. It must grow
    // in height, and the buttons must stay below the label.
    Box.adjustSize();
    const QSize Small = Box.size();
    Box.findChild<QLabel*>(QStringLiteral("WLabel"))->setText(Msg(u"LANG_FILE_USES_FROM_PROJECT").repeated(3));
    Box.adjustSize();
    QVERIFY(Box.height() > Small.height());
    QVERIFY(Yes->geometry().top() > Box.findChild<QLabel*>(QStringLiteral("WLabel"))->geometry().bottom());
  }

  // ---- the save prompt

  void SavePromptAnswers_data() {
    QTest::addColumn<QString>("How");
    QTest::addColumn<int>("Answer");
    // 0 is Yes, 1 is No and 2 is Cancel; Escape and a title bar close count as Cancel.
    QTest::newRow("Да") << "WYes" << 0;
    QTest::newRow("Нет") << "WNo" << 1;
    QTest::newRow("Отмена") << "WCancel" << 2;
    QTest::newRow("Escape") << "Escape" << 2;
    QTest::newRow("title bar close") << "close" << 2;
    QTest::newRow("Enter takes Да") << "Enter" << 0;
  }
  void SavePromptAnswers() {
    QFETCH(QString, How);
    QFETCH(int, Answer);
    TWDialogSaved Prompt;
    QString Title;
    QWidget* Focused = nullptr;
    WhenModal(QStringLiteral("WDialogSaved"), [&](QWidget* W) {
      Title = W->windowTitle();
      // Focus is recorded as the prompt appears; it must be on Yes.
      Focused = W->focusWidget();
      if (How == QLatin1String("Enter")) {
        QTest::keyClick(W, Qt::Key_Return);
      } else if (How == QLatin1String("Escape")) {
        QTest::keyClick(W, Qt::Key_Escape);
      } else if (How == QLatin1String("close")) {
        W->close();
      } else {
        QVERIFY(mozaro::test::ClickButton(W, How));
      }
    });
    QCOMPARE(Prompt.ExecuteShow(), Answer);
    QCOMPARE(Title, Msg(u"LANG_MAIN_CAPTION"));
    QVERIFY(Focused && Focused->objectName() == QLatin1String("WYes"));
  }

  void SmallWindowsCentreOverTheMainWindow() {
    QWidget Main;
    // A widget with the main window's object name. The prompt and the progress window must centre
    // over its frame.
    Main.setObjectName(QStringLiteral("WMozaroMain"));
    const QRect Available = QGuiApplication::primaryScreen()->availableGeometry();
    Main.setGeometry(Available.left() + 40, Available.top() + 30, 700, 500);
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    QRect Placed;
    WhenModal(QStringLiteral("WDialogSaved"), [&](QWidget* W) {
      Placed = W->frameGeometry();
      W->close();
    });
    TWDialogSaved Prompt;
    Prompt.ExecuteShow();
    // The prompt's frame is where centring that frame over the main window's frame puts it.
    QCOMPARE(Placed, CenterRectOver(Placed, Main.frameGeometry()));

    TWProgressBar P;
    P.ExecuteShow(&Main, QStringLiteral("c"), QStringLiteral("t"));
    QCOMPARE(P.frameGeometry(), CenterRectOver(P.frameGeometry(), Main.frameGeometry()));
    P.ExecuteHide();
  }

  // ---- the colour choice

  void CustomColorsText_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Slot");
    QTest::addColumn<QColor>("Color");
    // One colour per line, as six hex digits in either case with an optional #, or as Name=value.
    // A bad or short line keeps that slot's default. Line ends may be CRLF, and lines past the
    // sixteenth are dropped.
    QTest::newRow("first line") << "FF0000" << 0 << QColor(255, 0, 0);
    QTest::newRow("missing lines keep defaults") << "FF0000" << 1 << QColor(255, 255, 255);
    QTest::newRow("lower case and #") << "aec09c\n#00ff00" << 1 << QColor(0, 255, 0);
    QTest::newRow("Name=value") << "ColorA=123456" << 0 << QColor(0x12, 0x34, 0x56);
    QTest::newRow("bad line keeps the default") << "zzzzzz" << 0 << QColor(0xAE, 0xC0, 0x9C);
    QTest::newRow("short line keeps the default") << "FFF" << 0 << QColor(0xAE, 0xC0, 0x9C);
    QTest::newRow("CRLF") << "000000\r\n0000FF\r\n" << 1 << QColor(0, 0, 255);
    QTest::newRow("past sixteen ignored")
        << QStringLiteral("000000\n").repeated(20) << 15 << QColor(0, 0, 0);
  }
  void CustomColorsText() {
    QFETCH(QString, Text);
    QFETCH(int, Slot);
    QFETCH(QColor, Color);
    const QList<QColor> Colors = ParseCustomColors(Text);
    // Always CustomColorCount entries, whatever the text.
    QCOMPARE(Colors.size(), CustomColorCount);
    QCOMPARE(Colors[Slot], Color);
  }

  void CustomColorsDefaultAndRoundTrip() {
    QCOMPARE(FormatCustomColors(DefaultCustomColors()),
             QStringLiteral("AEC09C\n") + QStringLiteral("FFFFFF\n").repeated(14) + QStringLiteral("FFFFFF"));
    QList<QColor> Colors = DefaultCustomColors();
    Colors[5] = QColor(1, 2, 3);
    Colors[15] = QColor(0xFE, 0xDC, 0xBA);
    QVERIFY(SaveCustomColors(Colors));
    QCOMPARE(LoadCustomColors(), Colors);
    // Stored under the CustomColors key as text, one line per slot; slot 5 is 010203.
    QCOMPARE(RegReadString(QStringLiteral("CustomColors"), {}).split(QLatin1Char('\n')).value(5), QStringLiteral("010203"));
  }

  void ChoosingAColourStoresTheCustomColours() {
    // The stored colours must be the dialog's custom colours when it opens.
    QList<QColor> Stored = DefaultCustomColors();
    Stored[2] = QColor(0x11, 0x22, 0x33);
    QVERIFY(SaveCustomColors(Stored));
    QColor Preset;
    QColor SlotTwo;
    WhenModal(QStringLiteral("WColorDialog"), [&](QWidget* W) {
      auto* D = qobject_cast<QColorDialog*>(W);
      Preset = D->currentColor();
      SlotTwo = QColorDialog::customColor(2);
      // A custom colour changed inside the dialog is stored after it is accepted.
      QColorDialog::setCustomColor(7, QColor(0xAB, 0xCD, 0xEF));
      // A colour with alpha 40 is chosen; the result comes back opaque.
      D->setCurrentColor(QColor(10, 20, 30, 40));
      D->accept();
    });
    const auto Chosen = ChooseColor(nullptr, QColor(200, 100, 50));
    QCOMPARE(Preset, QColor(200, 100, 50));
    QCOMPARE(SlotTwo, QColor(0x11, 0x22, 0x33));
    QVERIFY(Chosen.has_value());
    QCOMPARE(*Chosen, QColor(10, 20, 30, 255));  // made opaque
    const QList<QColor> After = LoadCustomColors();
    QCOMPARE(After[7], QColor(0xAB, 0xCD, 0xEF));
    QCOMPARE(After[2], QColor(0x11, 0x22, 0x33));
  }

  void CancellingTheColourDialogChangesNothing() {
    // A custom colour changed before Escape is not stored.
    WhenModal(QStringLiteral("WColorDialog"), [&](QWidget* W) {
      QColorDialog::setCustomColor(0, QColor(1, 1, 1));
      QTest::keyClick(W, Qt::Key_Escape);
    });
    QVERIFY(!ChooseColor(nullptr, Qt::red).has_value());
    QVERIFY(!QFile::exists(SettingsFile()));  // nothing written, not even the file
  }

  // ---- the balloon hint

  void TheHintPointsAtNinetyPercentOfTheField() {
    QWidget Window;
    auto* Field = new QLineEdit(&Window);
    Field->setGeometry(20, 30, 200, 24);
    Window.resize(300, 120);
    Window.show();
    TWHint Hint(&Window);
    QCOMPARE(Hint.objectName(), QStringLiteral("WHint"));
    // Before Activate, ShowHint shows nothing.
    Hint.ShowHint(Field, Msg(u"LANG_BAD_VALUE"));
    QVERIFY(!Hint.isVisible());  // not active yet
    Hint.Activate();
    Hint.ShowHint(Field, Msg(u"LANG_BAD_VALUE"));
    QVERIFY(Hint.isVisible());
    QCOMPARE(Hint.text(), QStringLiteral("Недопустимое значение"));
    // The anchor is 90 % of the field's size: 200 · 0.9 = 180, and 24 · 0.9 = 21.6 is cut to 21.
    QCOMPARE(TWHint::Anchor(Field->size()), QPoint(180, 21));
    QCOMPARE(Hint.pos(), Field->mapToGlobal(QPoint(180, 21)));
    QCOMPARE(Hint.Field(), Field);
    // Deactivate hides the hint and forgets the field.
    Hint.Deactivate();
    QVERIFY(!Hint.isVisible());
    QVERIFY(!Hint.Field());
  }

  // ---- accessibility and look

  void EveryControlOfTheSmallWindowsHasAName() {
    TWMessageBox Box;
    TWDialogSaved Prompt;
    TWProgressBar P;
    P.ExecuteShow(nullptr, Msg(u"LANG_PROJECT_SAVE"), QStringLiteral("a.cpf"));
    // Each handler is set before the ExecuteShow that opens its window. It checks the controls,
    // then closes the window.
    WhenModal(QStringLiteral("WMessageBox"), [&](QWidget* W) {
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(W), QStringList());
      W->close();
    });
    Box.ExecuteShow(Msg(u"LANG_WARNING"), Msg(u"LANG_DELETE_FILES"));
    WhenModal(QStringLiteral("WDialogSaved"), [&](QWidget* W) {
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(W), QStringList());
      W->close();
    });
    Prompt.ExecuteShow();
    QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(&P), QStringList());
    // The progress bar's accessible name is the text of the window title's message.
    QCOMPARE(QAccessible::queryAccessibleInterface(P.findChild<QProgressBar*>(QStringLiteral("WProgress")))
                 ->text(QAccessible::Name),
             QStringLiteral("Сохранение проекта"));
    P.ExecuteHide();
  }

  void ScreenshotsOfTheSmallWindows() {
    // The yes/no box and the save prompt against goldens; the progress window's marquee moves, so
    // it is only written for a look.
    struct TShot {
      QString Name;
      QImage Image;
    };
    QList<TShot> Shots;
    WhenModal(QStringLiteral("WMessageBox"), [&](QWidget* W) {
      mozaro::test::SaveScreenshot(W, QStringLiteral("toolkit-message-box"));
      Shots << TShot{QStringLiteral("toolkit-message-box"), mozaro::test::GrabWindow(W)};
      W->close();
    });
    TWMessageBox Box;
    Box.ExecuteShow(Msg(u"LANG_WARNING"), Msg(u"LANG_FILE_USES_FROM_PROJECT"));
    WhenModal(QStringLiteral("WDialogSaved"), [&](QWidget* W) {
      mozaro::test::SaveScreenshot(W, QStringLiteral("toolkit-dialog-saved"));
      Shots << TShot{QStringLiteral("toolkit-dialog-saved"), mozaro::test::GrabWindow(W)};
      W->close();
    });
    TWDialogSaved Prompt;
    Prompt.ExecuteShow();
    TWProgressBar P;
    P.ExecuteShow(nullptr, Msg(u"LANG_PROJECT_LOAD"), QStringLiteral("/home/user/Проекты/Отпуск 2024.cpf"));
    // The progress screenshot is only written; the returned path must be non-empty.
    QVERIFY(!mozaro::test::SaveScreenshot(&P, QStringLiteral("toolkit-progress")).isEmpty());
    P.ExecuteHide();
    // Both modal handlers must have run before the comparison.
    QCOMPARE(Shots.size(), 2);
    for (const TShot& Shot : Shots) {
      QString Report;
      QVERIFY2(mozaro::test::MatchesGolden(Shot.Image, Shot.Name, &Report), qPrintable(Report));
    }
  }

  // ---- the harness itself

  void GoldenComparisonCatchesAChangedPatch() {
    // The golden matches itself. A 60 × 20 red patch fails with "differ" and writes the actual,
    // expected and diff pictures. A 10 × 10 crop and an unknown golden name also fail.
    QImage Golden(QStringLiteral(MOZARO_GOLDEN_DIR "/app/toolkit-dialog-saved.png"));
    QVERIFY(!Golden.isNull());
    QString Report;
    QVERIFY2(mozaro::test::MatchesGolden(Golden, QStringLiteral("toolkit-dialog-saved"), &Report), qPrintable(Report));
    QImage Changed = Golden.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < 20; ++Y)
      for (int X = 0; X < 60; ++X) Changed.setPixel(X, Y, qRgb(255, 0, 0));
    QVERIFY(!mozaro::test::MatchesGolden(Changed, QStringLiteral("toolkit-dialog-saved"), &Report));
    QVERIFY(Report.contains(QStringLiteral("differ")));
    const QString Base = mozaro::test::ScreenshotDir() + QStringLiteral("/toolkit-dialog-saved-");
    for (const char* Kind : {"actual", "expected", "diff"})
      QVERIFY(QFile::exists(Base + QLatin1String(Kind) + QStringLiteral(".png")));
    QVERIFY(!mozaro::test::MatchesGolden(Golden.copy(0, 0, 10, 10), QStringLiteral("toolkit-dialog-saved"), &Report));
    QVERIFY(!mozaro::test::MatchesGolden(Golden, QStringLiteral("no-such-golden"), &Report));
  }

  void TheModalDriverClosesAnUnexpectedWindow() {
    // The handler waits for a name that never appears, with a 300 ms limit. The driver closes the
    // box it finds instead, so ExecuteShow gives Rejected and Seen records the timeout and that
    // box's name.
    auto Seen = WhenModal(QStringLiteral("WSomethingElse"), [](QWidget*) {}, 300);
    TWMessageBox Box;
    QCOMPARE(Box.ExecuteShow(QStringLiteral("c"), QStringLiteral("t")), int(QDialog::Rejected));
    QVERIFY(!Seen->Handled);
    QVERIFY(Seen->TimedOut);
    QCOMPARE(Seen->OtherModal, QStringLiteral("WMessageBox"));
  }

  void AWarningShowsItsTextUnderTheWarningCaption() {
    QString Title, Text;
    // ShowWarning opens a QMessageBox named WMessage with the warning caption as title and the
    // message as text.
    WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Title = W->windowTitle();
      Text = qobject_cast<QMessageBox*>(W)->text();
      QTest::keyClick(W, Qt::Key_Escape);
    });
    ShowWarning(nullptr, Msg(u"LANG_PROJECT_LOAD_BAD"));
    QCOMPARE(Title, QStringLiteral("Внимение"));
    QCOMPARE(Text, QStringLiteral("Проект не может быть загружен"));
  }
};

MOZARO_APP_TEST_MAIN(TToolkitTest)

#include "tst_Toolkit.moc"
