// The shipped English language file: complete for every catalogued window, message, category and
// filter, current with the windows and the table; and the language chosen at start-up (English with
// the file, Russian after the error box without it).
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/lang/LanguageStartup.h"
#include "app/lang/LanguageTable.h"
#include "app/main/WindowCatalogue.h"
#include "app/toolkit/LangControls.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/WindowTexts.h"
#include "catalogues/TQvo_Lang.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"
#include "startup/MozaroStartup.h"
#include "storage/SonFile.h"
#include "storage/TManagerFolder.h"

#include <functional>

using mozaro::TQvo_Lang;
using mozaro::TSonTag;
using namespace mozaro::app;

namespace {

// The text table lives in tools beside the data folder. The shipped file's path is the data folder
// joined with TQvo_Lang::LanguageFile.
QString TablePath() { return QStringLiteral(MOZARO_DATA_DIR "/../tools/language-eng.txt"); }
QString ShippedPath() { return QDir(QStringLiteral(MOZARO_DATA_DIR)).filePath(TQvo_Lang::LanguageFile.toString()); }

// A table that cannot be read stops the whole run with qFatal, because several tests compare
// against it.
TLanguageTable ShippedTable() {
  TLanguageTable Table;
  QString Error;
  if (!Table.LoadFile(TablePath(), &Error)) qFatal("%s", qUtf8Printable(Error));
  return Table;
}

// Puts the three lists under headings, one entry per line, for readable failure messages.
QString Describe(const TLanguageReport& R) {
  return (QStringList{QStringLiteral("missing:")} + R.Missing + QStringList{QStringLiteral("unused:")} + R.Unused +
          QStringList{QStringLiteral("problems:")} + R.Problems)
      .join(u'\n');
}

// Depth-first search over every descendant of Tag, but not Tag itself.
bool HasTag(const TSonTag& Tag, QStringView Name) {
  for (const TSonTag& Child : Tag)
    if (Child.Name() == Name || HasTag(Child, Name)) return true;
  return false;
}

// Replaces the base folder list with one normalized folder, which is where InitLanguage then looks
// for the language file.
void UseBaseFolder(const QString& Folder) { mozaro::ManagerFolder().BaseFolder() = QStringList{mozaro::FolderNormalize(Folder)}; }

/// Runs Work and answers every message box it opens; returns "name|title|text" of the last one.
QString AnswerBoxes(const std::function<void()>& Work) {
  QString Seen;
  QTimer Poll;
  Poll.setInterval(10);
  QObject::connect(&Poll, &QTimer::timeout, [&Seen] {
    if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Seen = Box->objectName() + u'|' + Box->windowTitle() + u'|' + Box->text();
      Box->accept();
    }
  });
  Poll.start();
  Work();
  return Seen;
}

}  // namespace

class TLangFileTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    mozaro::MozaroStartup();
    SetupDataFolders();
  }

  // ---- start-up (first: the program-wide language is still empty) ----

  void LG01_WithoutTheFileRussianAfterTheErrorBox() {
    // The empty temporary folder has no language file. Read starts as true, so checking !Read
    // proves that InitLanguage returned false.
    QTemporaryDir Empty;
    UseBaseFolder(Empty.path());
    bool Read = true;
    const QString Box = AnswerBoxes([&Read] { Read = InitLanguage(nullptr); });
    QVERIFY(!Read);
    QCOMPARE(Box, QStringLiteral("WLanguageError|System error|Error parse file \"Language.son\""));
    // After the failure, lookups fall back to the built-in Russian texts, including formatted
    // messages and engine defaults.
    QCOMPARE(Msg(u"LANG_WARNING"), QStringLiteral("Внимение"));
    QCOMPARE(mozaro::TGR32_CoreProject::DefaultProjectName(), QStringLiteral("Новый проект"));
    QCOMPARE(MsgWith(u"LANG_PROJECT_NAME", QStringLiteral("a.cpf")), QStringLiteral("Проект: a.cpf"));
  }

  void LG03_AFileWithSomeKeysKeepsTheRestRussian() {
    QTemporaryDir Data;
    TQvo_Lang Partial;
    // Only two keys are written. Every other key must keep its built-in text, both in messages and
    // in engine hints.
    Partial.SaveValue(u"Strings", u"LANG_WARNING", QStringLiteral("Achtung"));
    Partial.SaveValue(u"Strings", u"GR32_LayerLockHint", QStringLiteral("Gesperrt"));
    QVERIFY(Partial.SaveSon(QDir(Data.path()).filePath(TQvo_Lang::LanguageFile.toString())));
    UseBaseFolder(Data.path());
    QVERIFY(AnswerBoxes([] { QVERIFY(InitLanguage(nullptr)); }).isEmpty());
    QCOMPARE(Msg(u"LANG_WARNING"), QStringLiteral("Achtung"));
    QCOMPARE(Msg(u"LANG_EMPTY"), QStringLiteral("Пусто"));
    QCOMPARE(mozaro::TGR32_TransformLayer::LayerLockHint(), QStringLiteral("Gesperrt"));
    QCOMPARE(mozaro::TGR32_TransformGroupLayer::LayersLockHint(), QStringLiteral("Некоторые слои заблокированы"));
  }

  // Covers each kind of entry: messages, engine defaults, formatted messages, folder names and
  // filters.
  void WithTheFileEnglish() {
    UseBaseFolder(QStringLiteral(MOZARO_DATA_DIR));
    QVERIFY(AnswerBoxes([] { QVERIFY(InitLanguage(nullptr)); }).isEmpty());
    QCOMPARE(mozaro::Lang().FileName(), ShippedPath());
    QCOMPARE(Msg(u"LANG_WARNING"), QStringLiteral("Warning"));
    QCOMPARE(Msg(u"LANG_BAD_CHECK_UPDATE"), QStringLiteral("Could not check for updates. Error code"));
    QCOMPARE(mozaro::TGR32_CoreProject::DefaultProjectName(), QStringLiteral("New project"));
    QCOMPARE(mozaro::TGR32_TransformLayer::LayerLockHint(), QStringLiteral("The layer is locked"));
    QCOMPARE(mozaro::TGR32_TransformGroupLayer::LayersLockHint(), QStringLiteral("Some layers are locked"));
    QCOMPARE(MsgWith(u"LANG_PROJECT_NAME", QStringLiteral("a.cpf")), QStringLiteral("Project: a.cpf"));
    QCOMPARE(mozaro::Lang().FolderName(QStringLiteral("Frame/Classic/"), {}), QStringLiteral("Classic"));
    QCOMPARE(mozaro::Lang().Value(u"Filters", u"TGR32_NegativeFilter", {}), QStringLiteral("Negative"));
  }

  // Re-reading a damaged file keeps the language in use (the name is cleared, the box is shown).
  void AFailedReReadKeepsTheLanguageInUse() {
    QTemporaryDir Data;
    const QString Path = QDir(Data.path()).filePath(TQvo_Lang::LanguageFile.toString());
    QDir().mkpath(QFileInfo(Path).path());
    QFile Bad(Path);
    QVERIFY(Bad.open(QIODevice::WriteOnly));
    // Tags that are opened but never closed, so reading the file fails.
    Bad.write("<t n=\"TQvo_Lang\"><t n=\"Strings\">");
    Bad.close();
    UseBaseFolder(Data.path());
    QVERIFY(!AnswerBoxes([] { QVERIFY(!InitLanguage(nullptr)); }).isEmpty());
    QVERIFY(mozaro::Lang().FileName().isEmpty());
    // The strings stay English from the test before. Qt runs test slots in declaration order, so
    // this check depends on that order.
    QCOMPARE(Msg(u"LANG_WARNING"), QStringLiteral("Warning"));
    // Restores the data folder for the tests that follow.
    UseBaseFolder(QStringLiteral(MOZARO_DATA_DIR));
  }

  // ---- the shipped file ----

  void ShippedFileIsCompleteAndCurrent() {
    TQvo_Lang Built;
    // Builds the language from the window catalogue, the table and the data folders. The build
    // must report no gaps and must match the shipped file tree for tree.
    const TLanguageReport Report = BuildLanguage(WindowCatalogue(), ShippedTable(), QStringLiteral(MOZARO_DATA_DIR), Built);
    QVERIFY2(Report.Complete(), qPrintable(Describe(Report)));
    TQvo_Lang Shipped;
    QVERIFY2(Shipped.LoadSon(ShippedPath()), qPrintable(Shipped.LastError()));
    QVERIFY2(Shipped.Son().SameTree(Built.Son()),
             "data/Language/Eng/Language.son is stale: run make-language tools/language-eng.txt data");
    QVERIFY2(!HasTag(Shipped.Son(), u"ItemIndex"), "re-applying the language must not reset selections");
    // Every catalogued message must be present in the shipped file under its section and key.
    for (const TMessageEntry& E : MessageEntries()) {
      QString Text;
      QVERIFY2(Shipped.LoadValue(QStringView(E.Section), QStringView(E.Key), Text), qPrintable(QString::fromUtf16(E.Key)));
    }
  }

  // The shipped file is loaded into the program-wide language. For each window, the texts it shows
  // after LoadWindowTexts are saved and compared with that window's group. IntegerList is cleared
  // so that the saved tree, like the shipped file, has no ItemIndex.
  void EveryCataloguedWindowShowsTheFilesTexts() {
    QVERIFY(mozaro::Lang().LoadSon(ShippedPath()));
    for (const TWindowEntry& Entry : WindowCatalogue()) {
      const std::unique_ptr<QWidget> Window = Entry.Create();
      QCOMPARE(Window->objectName(), Entry.Name);
      LoadWindowTexts(Window.get());
      TQvo_Lang Shown;
      Shown.IntegerList().clear();
      if (!SaveControl(Shown, Window.get())) {
        // A window whose every text is set at run time (the progress window) has no group.
        QVERIFY2(!mozaro::Lang().Group(Entry.Name), qPrintable(Entry.Name));
        continue;
      }
      QVERIFY2(Shown.Group(Entry.Name)->SameTree(*mozaro::Lang().Group(Entry.Name)), qPrintable(Entry.Name));
    }
  }

  // With the English file nothing a window shows or a screen reader says is Russian.
  void NoWindowSpeaksRussianInEnglish() {
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    QStringList Russian;
    for (const TWindowEntry& Entry : WindowCatalogue()) {
      const std::unique_ptr<QWidget> Window = Entry.Create();
      LoadWindowTexts(Window.get());
      // Each window is shown and exposed before its texts are collected.
      Window->show();
      QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
      for (const QString& Text : mozaro::test::CyrillicTexts(Window.get())) Russian << Entry.Name + QStringLiteral(": ") + Text;
      Window->hide();
    }
    QVERIFY2(Russian.isEmpty(), qPrintable(Russian.join(QLatin1Char('\n'))));
  }

  // The completeness check itself: every kind of gap is reported.
  void GapsAreReported() {
    TLanguageTable Table;
    QFile File(TablePath());
    QVERIFY(File.open(QIODevice::ReadOnly));
    QString Text = QString::fromUtf8(File.readAll());
    // Each removed line is checked to be present first, so a change to the table cannot make this
    // test pass by removing nothing.
    for (const char* Line : {"LANG_KB = KB\n", "TGR32_TwirlFilter = Twirl\n", "Frame/Light/ = Light\n"}) {
      QVERIFY(Text.contains(QString::fromUtf8(Line)));
      Text.remove(QString::fromUtf8(Line));
    }
    // Renaming the main window's caption to an absent control, and adding an unknown window and
    // filter, gives exactly three unused entries.
    Text.replace(QStringLiteral("[WMozaroMain]\nCaption = Mozaro\n"), QStringLiteral("[WMozaroMain]\nWGone/Caption = Gone\n"));
    Text += QStringLiteral("[WNoSuchWindow]\nCaption = Nothing\n[Filters]\nTGR32_NoSuchFilter = Nothing\n");
    QString Error;
    QVERIFY2(Table.Parse(Text, &Error), qPrintable(Error));
    QTemporaryDir Data;
    // Both folders exist on disk, but Clipart/Animals has no table line and Frame/Light lost its
    // line, so both are reported as missing.
    QDir().mkpath(Data.path() + QStringLiteral("/Frame/Light"));
    QDir().mkpath(Data.path() + QStringLiteral("/Clipart/Animals"));
    TQvo_Lang Built;
    const TLanguageReport Report = BuildLanguage(WindowCatalogue(), Table, Data.path(), Built);
    const QString All = Describe(Report);
    // Missing entries carry the built-in Russian text where there is one.
    for (const char* Expected : {"[WMozaroMain] Caption = Mozaro", "[Strings] LANG_KB = Кб", "[Filters] TGR32_TwirlFilter = Закручивание",
                                 "[ManagerFolder] Frame/Light/ = Light", "[ManagerFolder] Clipart/Animals/ = Animals"})
      QVERIFY2(Report.Missing.contains(QString::fromUtf8(Expected)), qPrintable(All));
    QCOMPARE(Report.Unused.size(), 3);
    QVERIFY2(All.contains(QStringLiteral("[WMozaroMain] WGone/Caption")) && All.contains(QStringLiteral("[WNoSuchWindow] Caption")) &&
                 All.contains(QStringLiteral("[Filters] TGR32_NoSuchFilter")),
             qPrintable(All));
  }

  void MalformedTablesAreRefusedWithTheLine_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Where");
    QTest::newRow("outside a group") << QStringLiteral("Caption = x\n") << QStringLiteral("line 1");
    QTest::newRow("no separator") << QStringLiteral("[W]\n# note\nCaption=x\n") << QStringLiteral("line 3");
    QTest::newRow("empty text") << QStringLiteral("[W]\nCaption = \n") << QStringLiteral("line 2");
    QTest::newRow("twice") << QStringLiteral("[W]\nCaption = a\nCaption = b\n") << QStringLiteral("line 3");
    QTest::newRow("empty step") << QStringLiteral("[W]\nWA//Caption = a\n") << QStringLiteral("line 2");
    QTest::newRow("bad group") << QStringLiteral("[W\n") << QStringLiteral("line 1");
  }
  void MalformedTablesAreRefusedWithTheLine() {
    QFETCH(QString, Text);
    QFETCH(QString, Where);
    TLanguageTable Table;
    QString Error;
    QVERIFY(!Table.Parse(Text, &Error));
    QVERIFY2(Error.startsWith(Where), qPrintable(Error));
  }
};

int main(int argc, char** argv) {
  mozaro::test::TAppSandbox Sandbox;
  QApplication App(argc, argv);
  TLangFileTest Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_LangFile.moc"
