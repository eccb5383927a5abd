// The about box: version, links and the licences of the shipped art.
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>
#include <QtTest>

#include "app/dialogs/About.h"
#include "app/lang/LanguageStartup.h"
#include "app/toolkit/Global.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"

using namespace mozaro::app;
using mozaro::test::Child;
using mozaro::test::WhenModal;

// Each case drives the real about box through WhenModal handlers. Those handlers run while
// TWAbout::Run blocks, and each one ends by pressing OK.
class TAboutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetupDataFolders(); }
  // A case fails if the test application collected any exception while it ran.
  void cleanup() { QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty()); }

  void TheBoxShowsVersionLinksAndLicences() {
    QList<QUrl> Opened;
    // Page openings go into Opened, so the addresses and their order can be compared after the box
    // closes.
    WebPageOpener = [&](const QUrl& Url) { Opened.append(Url); };
    QString Version, Licences;
    QStringList Unnamed;
    const auto Watch = WhenModal(QStringLiteral("WAbout"), [&](QWidget* W) {
      if (auto* L = Child<QLabel>(W, QStringLiteral("VersionLabel"))) Version = L->text();
      if (auto* L = Child<QPlainTextEdit>(W, QStringLiteral("WLicences"))) Licences = L->toPlainText();
      Unnamed = mozaro::test::ControlsWithoutAccessibleName(W);
      mozaro::test::ClickButton(W, QStringLiteral("WVisitWeb"));
      mozaro::test::ClickButton(W, QStringLiteral("WSupport"));
      mozaro::test::SaveScreenshot(W, QStringLiteral("About"));
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    TWAbout::Run(nullptr);
    // Clears the hook before Opened goes out of scope, so no later case can append to a dead list.
    WebPageOpener = nullptr;
    QVERIFY(Watch->Handled);
    QCOMPARE(Version, QStringLiteral("3.17"));
    QVERIFY2(Unnamed.isEmpty(), qPrintable(Unnamed.join(u", ")));
    // The expected order follows the clicks: the site first, then support.
    QCOMPARE(Opened, (QList<QUrl>{QUrl(QString::fromLatin1(SiteAddress)), QUrl(QString::fromLatin1(SupportAddress))}));
    // Every shipped licence file, headed by its folder.
    QVERIFY(Licences.contains(QStringLiteral("== Icon/Standart/ ==")));
    QVERIFY(Licences.contains(QStringLiteral("Tango")));
    QVERIFY(Licences.contains(QStringLiteral("== Skin/Office 2007 Black/ ==")));
  }

  // A fixed border, centred over the window that opens it, with its banner.
  void TheBoxIsFixedAndCentredOverItsOwner() {
    // The owner is a real shown window with a known geometry, so the centring can be measured
    // against its frame.
    QWidget Main;
    Main.setGeometry(0, 0, 700, 560);
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    QRect Box;
    QSize Min, Max;
    bool Banner = false;
    const auto Watch = WhenModal(QStringLiteral("WAbout"), [&](QWidget* W) {
      Box = W->frameGeometry();
      Min = W->minimumSize();
      Max = W->maximumSize();
      auto* Picture = Child<QLabel>(W, QStringLiteral("WWallpaper_ENG"));
      // The banner counts only when the label exists, is visible and holds a loaded pixmap.
      Banner = Picture && Picture->isVisible() && !Picture->pixmap().isNull();
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    TWAbout::Run(&Main);
    QVERIFY(Watch->Handled);
    // Equal minimum and maximum sizes mean the user cannot resize the box.
    QCOMPARE(Min, Max);
    const QPoint Offset = Box.center() - Main.frameGeometry().center();
    // Up to 2 pixels of Manhattan offset are allowed for rounding. For example, an offset of (1,1)
    // passes.
    QVERIFY2(
        Offset.manhattanLength() <= 2,
        qPrintable(QStringLiteral("box %1,%2 %3x%4").arg(Box.x()).arg(Box.y()).arg(Box.width()).arg(Box.height())));
    QVERIFY(Banner);
  }

  void TheEnglishBoxHasNoRussian() {
    // The English translation stays loaded only while this object lives, that is, for this case.
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    QStringList Russian;
    const auto Watch = WhenModal(QStringLiteral("WAbout"), [&](QWidget* W) {
      Russian = mozaro::test::CyrillicTexts(W);
      mozaro::test::SaveScreenshot(W, QStringLiteral("About-english"));
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    TWAbout::Run(nullptr);
    QVERIFY(Watch->Handled);
    QCOMPARE(Russian, QStringList());
  }
};

// The harness macro supplies main() for this test class.
MOZARO_APP_TEST_MAIN(TAboutTest)
#include "tst_About.moc"
