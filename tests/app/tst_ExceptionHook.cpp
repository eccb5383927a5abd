// The error report: its text for an error on a two-page project, and one window for errors that
// come while it shows.
#include <QApplication>
#include <QPlainTextEdit>
#include <QtTest>

#include <stdexcept>

#include "app/dialogs/About.h"
#include "app/dialogs/ExceptionHook.h"
#include "app/main/MozaroApplication.h"
#include "app/view/ProjectView.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "app/lang/LanguageStartup.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Child;
using mozaro::test::WhenModal;

namespace {

/// A project of two pages with 3 and 5 layers (and a deleted third page and layer, not reported).
void FillTwoPages(TGR32_CoreProject& P) {
  P.Loaded();
  // History is off while the project is built, so no undo steps are recorded.
  P.History().SetEnable(false);
  TGR32_CorePage* First = nullptr;
  for (int Count : {3, 5}) {
    TGR32_CorePage& Page = P.Pages().CreatePage();
    for (int I = 0; I < Count; ++I) Page.Layers().Add<TGR32_CoreLayer>();
    if (!First) First = &Page;
  }
  // A fourth layer is added to the first page and deleted at once, so the report must still say 3
  // for that page.
  First->Layers().Add<TGR32_CoreLayer>().Delete();
  // A third page is created and deleted, so PagesCount must stay 2.
  P.Pages().CreatePage().Delete();
  P.SetActivePage(First);
}

QString Thrown(const char* What) {
  // The message travels as an exception_ptr to a runtime_error, the way a caught exception would,
  // and the application's error text comes back.
  return TMozaroApplication::ErrorText(std::make_exception_ptr(std::runtime_error(What)));
}

}  // namespace

class TExceptionHookTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty()); }

  void TheReportListsEveryLivePage() {
    ProjectView View;
    FillTwoPages(View.Project());
    const QString Text = ErrorReportText(QStringLiteral("List index out of bounds (7)"), &View.Project());
    // Lines end with CR LF. Each live page gets a tab-indented number counted from 0, followed by
    // its live layer count.
    QCOMPARE(Text, QStringLiteral("Author: Tessaly\r\n"
                                  "Program: Mozaro\r\n"
                                  "Version: 3.17\r\n"
                                  "Message: List index out of bounds (7)\r\n"
                                  "PagesCount: 2\r\n"
                                  "\tPage: 0\r\n"
                                  "\tLayersCount: 3\r\n"
                                  "\tPage: 1\r\n"
                                  "\tLayersCount: 5\r\n"));
    // Without a project, section 4 of the CR LF split is the line after Message, and it reads
    // "PagesCount: 0".
    QCOMPARE(ErrorReportText(QStringLiteral("x"), nullptr).section(QStringLiteral("\r\n"), 4, 4),
             QStringLiteral("PagesCount: 0"));
  }

  void AThrownErrorReachesTheWindowAndASecondReusesIt() {
    QWidget Main;
    Main.setObjectName(QStringLiteral("WMozaroMain"));
    ProjectView View(&Main);
    FillTwoPages(View.Project());
    Main.resize(900, 700);
    Main.show();
    // The lambda captures View by reference. ErrorReport is therefore reset to nullptr at the end,
    // before Main and View are destroyed.
    TMozaroApplication::ErrorReport = ErrorReporter(&Main, [&View]() -> TGR32_CoreProject* { return &View.Project(); });

    QString First, Second, ShownText;
    int Windows = 0;
    QWidget* Shown = nullptr;
    // Registered before the first error, because the report window shows modally and the call
    // returns only when it closes.
    const auto Watch = WhenModal(QStringLiteral("WExceptionHook"), [&](QWidget* W) {
      Shown = W;
      First = ErrorReportWindow()->Report();
      // A second error while the report shows: the same window, the new text.
      TMozaroApplication::ErrorReport(Thrown("second failure"));
      Second = ErrorReportWindow()->Report();
      if (auto* Box = Child<QPlainTextEdit>(W, QStringLiteral("WMessage"))) ShownText = Box->toPlainText();
      // Visible top-level windows named WExceptionHook are counted; only one may show.
      for (QWidget* Top : QApplication::topLevelWidgets())
        if (Top->objectName() == u"WExceptionHook" && Top->isVisible()) ++Windows;
      QVERIFY(mozaro::test::ControlsWithoutAccessibleName(W).isEmpty());
      mozaro::test::SaveScreenshot(W, QStringLiteral("ExceptionHook"));
      mozaro::test::ClickButton(W, QStringLiteral("WClose"));
    });
    TMozaroApplication::ErrorReport(Thrown("first failure"));
    QVERIFY(Watch->Handled);
    QVERIFY(First.contains(QStringLiteral("Message: first failure\r\nPagesCount: 2\r\n\tPage: 0\r\n\tLayersCount: 3\r\n")));
    QVERIFY(Second.contains(QStringLiteral("Message: second failure\r\n")));
    // The text box shows the report without the CR characters that the report text uses.
    QVERIFY(!ShownText.contains(u'\r'));
    QVERIFY(ShownText.contains(QStringLiteral("second failure")));
    QCOMPARE(Windows, 1);
    QCOMPARE(Shown, static_cast<QWidget*>(ErrorReportWindow()));

    // The next error, after the window closed, shows the same window again.
    const auto Again = WhenModal(QStringLiteral("WExceptionHook"), [](QWidget* W) { mozaro::test::PressKey(W, Qt::Key_Escape); });
    TMozaroApplication::ErrorReport(Thrown("third"));
    QVERIFY(Again->Handled);
    // The window shown for the third error is the same object as before.
    QCOMPARE(ErrorReportWindow(), static_cast<TWExceptionHook*>(Shown));
    TMozaroApplication::ErrorReport = nullptr;
  }

  void SupportOpensTheSupportPageAndCloses() {
    TWExceptionHook Window;
    QList<QUrl> Opened;
    // The opener is replaced so the click records the URL. It is reset after the window closes,
    // because the lambda captures the local Opened.
    WebPageOpener = [&](const QUrl& Url) { Opened.append(Url); };
    WhenModal(QStringLiteral("WExceptionHook"), [](QWidget* W) { mozaro::test::ClickButton(W, QStringLiteral("WSupport")); });
    Window.ExecuteShow(QStringLiteral("x"));
    WebPageOpener = nullptr;
    QCOMPARE(Opened.size(), 1);
    QVERIFY(!Window.isVisible());
  }

  // Enter in the report's text box never presses the default "Служба поддержки".
  void EnterInTheReportOpensNothing() {
    TWExceptionHook Window;
    int Opened = 0;
    WebPageOpener = [&](const QUrl&) { ++Opened; };
    bool StillOpen = false;
    WhenModal(QStringLiteral("WExceptionHook"), [&](QWidget* W) {
      auto* Report = Child<QPlainTextEdit>(W, QStringLiteral("WMessage"));
      // Focus goes into the report box so that Return reaches it and not the dialog's default
      // button.
      Report->setFocus();
      QTest::keyClick(Report, Qt::Key_Return);
      StillOpen = W->isVisible();
      // Close is clicked only if Return left the window open, so ExecuteShow can return.
      if (StillOpen) mozaro::test::ClickButton(W, QStringLiteral("WClose"));
    });
    Window.ExecuteShow(QStringLiteral("x"));
    WebPageOpener = nullptr;
    QVERIFY(StillOpen);
    QCOMPARE(Opened, 0);
  }

  void TheEnglishWindowHasNoRussian() {
    SetupDataFolders();
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    TWExceptionHook Window;
    QStringList Russian;
    WhenModal(QStringLiteral("WExceptionHook"), [&](QWidget* W) {
      Russian = mozaro::test::CyrillicTexts(W);
      mozaro::test::ClickButton(W, QStringLiteral("WClose"));
    });
    Window.ExecuteShow(QStringLiteral("x"));
    QCOMPARE(Russian, QStringList());
  }
};

MOZARO_APP_TEST_MAIN(TExceptionHookTest)
#include "tst_ExceptionHook.moc"
