// The main window starts and keeps its designed minimum size.
#include <QApplication>
#include <QtTest>

#include "app/main/MozaroMain.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_ClipartLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_CurveLayer.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_TextLayer.h"
#include "storage/TManagerFolder.h"
#include "app/toolkit/Settings.h"
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBox>
#include <QToolButton>
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"
#include "startup/MozaroStartup.h"

// Each case builds its own TWMozaroMain on the stack, so widgets and project state end with the
// case, while values written through RegWriteString, such as the skin, stay for the cases after
// it.
class TMainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs once before any case, so every window below is constructed after MozaroStartup has run.
  void initTestCase() { mozaro::MozaroStartup(); }
  void OpensWithMinimumSize() {
    mozaro::app::TWMozaroMain Main;
    Main.show();
    QCOMPARE(Main.objectName(), QStringLiteral("WMozaroMain"));
    // Comparing the whole QSize means both width 1024 and height 768 must match exactly, not just
    // be at least that large.
    QVERIFY(Main.minimumSize() == QSize(1024, 768));
  }

  // The refresh rules for real layers of every class read through ReadRefreshState. Before each
  // case a photo with mask, contour and frame on was active, so nothing may stay as it had it.
  void RefreshRules_data() {
    QTest::addColumn<QString>("Kind");
    QTest::addColumn<bool>("Locked");
    // Expected: layer commands (cut), look changes (rotate), photo-only (replace, background),
    // mask, frame, contour switches, "Свойства", group alignment.
    QTest::addColumn<QString>("Expected");
    //                                                         cut rot rep bkg msk frm con set aln
    QTest::newRow("no page") << "none" << false <<              "0   0   0   0   0   0   0   0   0";
    // This row still holds the setup photo on the page; only the active layer is cleared, so all
    // nine zeros show that the rules follow the active layer, not whether the page has layers.
    QTest::newRow("page, no layer") << "page" << false <<       "0   0   0   0   0   0   0   0   0";
    QTest::newRow("photo") << "picture" << false <<             "1   1   1   1   1   1   1   0   0";
    // Locking keeps only cut and background on for a photo; rotation, replace and the three
    // switches go off, compared with the unlocked row above.
    QTest::newRow("locked photo") << "picture" << true <<       "1   0   0   1   0   0   0   0   0";
    QTest::newRow("empty frame") << "blank" << false <<         "1   1   1   1   1   1   1   1   0";
    QTest::newRow("locked empty frame") << "blank" << true <<   "1   0   0   1   0   0   0   0   0";
    QTest::newRow("text turned 360") << "text" << false <<      "1   1   0   0   0   0   1   0   0";
    QTest::newRow("locked text") << "text" << true <<           "1   0   0   0   0   0   0   0   0";
    QTest::newRow("clip-art") << "clipart" << false <<          "1   1   0   0   1   0   0   0   0";
    QTest::newRow("locked clip-art") << "clipart" << true <<    "1   0   0   0   0   0   0   0   0";
    QTest::newRow("shape") << "shape" << false <<               "1   1   0   0   0   0   1   0   0";
    QTest::newRow("curve") << "curve" << false <<               "1   1   0   0   0   0   0   0   0";
    QTest::newRow("locked curve") << "curve" << true <<         "1   0   0   0   0   0   0   0   0";
    // A group turns off every single-layer command and turns on only group alignment.
    QTest::newRow("group of two") << "group" << false <<        "0   0   0   0   0   0   0   0   1";
  }
  void RefreshRules() {
    using namespace mozaro;
    QFETCH(QString, Kind);
    QFETCH(bool, Locked);
    QFETCH(QString, Expected);
    app::TWMozaroMain Main;
    TGR32_CoreProject& P = Main.Project();
    // With history off, the setup edits below change the layers directly, and the case does not
    // depend on undo steps.
    P.History().SetEnable(false);
    if (Kind != u"none") {
      TGR32_CorePage& Page = P.Pages().CreatePage();
      Page.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuPx);
      Page.PageFormat().SetWidth(800);
      Page.PageFormat().SetHeight(600);
      P.SetActivePage(&Page);
      // The setup photo has mask, contour and frame on and is made active and refreshed first, so
      // the controls start with those switches checked; the later checks prove the real refresh
      // clears them.
      auto& Before = Page.Layers().Add<TGR32_PictureLayer>();
      Before.SetLocation(TFloatRect{10, 10, 200, 150});
      Before.SetMaskEnable(true);
      Before.SetContureEnable(true);
      Before.Frame().SetEnable(true);
      Page.SetActiveLayer(&Before);
      Main.DoRefresh();
      TGR32_CoreLayer* L = nullptr;
      if (Kind == u"picture" || Kind == u"blank") {
        auto& Photo = Page.Layers().Add<TGR32_PictureLayer>();
        if (Kind == u"blank")
          Photo.Picture().SetName(
              ManagerFolder().PathCollapse(TGR32_Bitmap::BlankImageName.toString(), TManagerFolderFlag{mffBase}));
        L = &Photo;
      } else if (Kind == u"text") {
        L = &Page.Layers().Add<TGR32_TextLayer>();
        L->SetAngle(360);
      } else if (Kind == u"clipart") {
        L = &Page.Layers().Add<TGR32_ClipartLayer>();
      } else if (Kind == u"shape") {
        L = &Page.Layers().Add<TGR32_ShapeLayer>();
      } else if (Kind == u"curve") {
        L = &Page.Layers().Add<TGR32_CurveLayer>();
      }
      if (L) {
        // The case layer sits at 300..500 × 200..350, clear of the setup photo at 10..200 ×
        // 10..150, so the two never overlap.
        L->SetLocation(TFloatRect{300, 200, 500, 350});
        L->SetLock(Locked);
        Page.SetActiveLayer(L);
      } else {
        Page.SetActiveLayer(nullptr);
        if (Kind == u"group") Main.DoSelectAll();
      }
    }
    // The start panel is shown only for the "none" row, the state with no page at all.
    Main.ShowStartPanel(Kind == u"none");
    Main.DoRefresh();
    // For rows without a single active layer (none, page, group) Locked is false, so the state
    // must report unlocked there.
    QCOMPARE(app::TWMozaroMain::ReadRefreshState(P, false).Locked, Locked);

    // Looks up a QAction first, then a QMenu through its menuAction, and last a plain widget
    // through Control, whose result is used without a null check.
    auto On = [&](const char* Name) {
      if (QAction* A = Main.Action(QString::fromLatin1(Name))) return A->isEnabled();
      if (auto* M = Main.findChild<QMenu*>(QString::fromLatin1(Name))) return M->menuAction()->isEnabled();
      return Main.Control(QString::fromLatin1(Name))->isEnabled();
    };
    auto Checked = [&](const char* Name) { return Main.Action(QString::fromLatin1(Name))->isChecked(); };
    // Splitting on spaces with empty parts skipped lets the rows be padded into columns; each row
    // must still give exactly nine tokens.
    const QStringList Want = Expected.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(Want.size(), 9);
    // Each expected column is checked against two controls, the main menu entry and its popup or
    // panel twin, and both must agree with the row.
    const char* Controls[9][2] = {{"WMenuEditCut", "WPopupLayerCut"},
                                  {"WMenuObjectRotateInc90", "WActiveLayerInc90"},
                                  {"WMenuObjectReplace", "WPopupLayerReplace"},
                                  {"WPMenuObjectBackground", "WPopupLayerBackground"},
                                  {"WMenuObjectUsesMask", "WPopupLayerUsesMask"},
                                  {"WMenuObjectUsesFrame", "WPopupLayerUsesFrame"},
                                  {"WMenuObjectUsesConture", "WPopupLayerUsesConture"},
                                  {"WMenuObjectSetup", "WActiveLayerSetup"},
                                  {"WMenuObjectAligned", "WPopupLayerAligned"}};
    for (int I = 0; I < 9; ++I)
      for (const char* Name : Controls[I]) QVERIFY2(On(Name) == (Want[I] == u"1"), Name);
    // A switch of a kind that has none is never left checked by the layer before.
    const bool Mask = Kind == u"picture" || Kind == u"blank" || Kind == u"clipart";
    QVERIFY(!Checked("WMenuObjectUsesMask") || Mask);
    QVERIFY(!Checked("WMenuObjectUsesFrame") || Kind == u"picture" || Kind == u"blank");
    QVERIFY(!Checked("WMenuObjectUsesConture") || Kind == u"picture" || Kind == u"blank" || Kind == u"text" ||
            Kind == u"shape");
    QCOMPARE(On("WMenuObjectRotateEmpty"), false);  // angle 0, and 360 counts as 0
    QCOMPARE(On("WMenuObjectDelete"), Kind != u"none" && Kind != u"page");
    // isVisibleTo(&Main) tests visibility relative to the window, which works here although this
    // window is never shown.
    QCOMPARE(Main.Control(QStringLiteral("WActiveLayerPanel"))->isVisibleTo(&Main), Kind != u"none" && Kind != u"group");
    QCOMPARE(Main.Control(QStringLiteral("WGroupLayerPanel"))->isVisibleTo(&Main), Kind == u"group");
    QCOMPARE(Main.Control(QStringLiteral("WActivePageResize"))->isVisibleTo(&Main), Kind != u"none");
  }

  void ShortPaths_data() {
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Shown");
    const QString Forty = QString(40, QLatin1Char('a'));
    // Exactly 40 characters is the longest path ShortPath returns unchanged.
    QTest::newRow("40 whole") << Forty << Forty;
    QTest::newRow("41 shortened") << QStringLiteral("0123456789012345678X_0123456789012345678Y")
                                  << QStringLiteral("0123456789012345678X...0123456789012345678Y").remove(23, 1);
  }
  void ShortPaths() {
    QFETCH(QString, Path);
    QFETCH(QString, Shown);
    // For the 41-character path, left(20) ends at the X and right(20) starts just after the
    // underscore, so the underscore is replaced by "..." and the result is 20 + 3 + 20 characters.
    QCOMPARE(mozaro::app::TWMozaroMain::ShortPath(Path), Path.size() <= 40 ? Path : Path.left(20) + "..." + Path.right(20));
    // So a path of 40 keeps its length 40, and any longer path becomes exactly 43 characters.
    QCOMPARE(mozaro::app::TWMozaroMain::ShortPath(Path).size(), Path.size() <= 40 ? Path.size() : 43);
    Q_UNUSED(Shown);
  }

  // A screen reader can speak every control, the icon-only buttons included.
  void EveryControlHasAnAccessibleName() {
    mozaro::app::TWMozaroMain Main;
    Main.DoStartup();
    // The start panel is turned off before the walk, so the check covers the window as it looks
    // with that panel hidden.
    Main.ShowStartPanel(false);
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    // Names of the offending controls are joined into the failure message, so a failure lists
    // every control without a name.
    const QStringList Nameless = mozaro::test::ControlsWithoutAccessibleName(&Main);
    QVERIFY2(Nameless.isEmpty(), qPrintable(Nameless.join(QStringLiteral(", "))));
    // The containers speak the language of the window (the shipped English file here).
    QCOMPARE(Main.statusBar()->accessibleName(), QStringLiteral("Status bar"));
    QCOMPARE(Main.menuBar()->accessibleName(), QStringLiteral("Menu"));
    auto* Gallery = Main.findChild<QToolBox*>(QStringLiteral("WGallery"));
    QVERIFY(Gallery);
    QCOMPARE(Gallery->accessibleName(), QStringLiteral("Gallery"));
    QCOMPARE(Gallery->widget(0)->accessibleName(), QStringLiteral("Templates"));
    // Icon buttons are named by their translated captions, after every language load.
    for (const char* Name : {"WToolBarCreate", "WToolBarPrint", "WActiveLayerSetup", "WActiveLayerDelete"}) {
      auto* Button = Main.findChild<QToolButton*>(QString::fromLatin1(Name));
      QVERIFY2(Button, Name);
      QVERIFY2(!Button->text().isEmpty(), Name);
      // An icon button's spoken name must be its caption itself, so a screen reader says what the
      // caption says.
      QCOMPARE(Button->accessibleName(), Button->text());
    }
    // Pins one English caption so that the loaded language file, not only the equality above, is
    // checked.
    QCOMPARE(Main.findChild<QToolButton*>(QStringLiteral("WToolBarCreate"))->accessibleName(), QStringLiteral("New"));
    // Nothing the English program shows or speaks is Russian.
    const QStringList Russian = mozaro::test::CyrillicTexts(&Main);
    // Any Cyrillic text found in the English window is listed, one per line, in the failure
    // message.
    QVERIFY2(Russian.isEmpty(), qPrintable(Russian.join(QLatin1Char('\n'))));
  }

  // Hints stay up for 2500 ms (Qt's own display time is ten seconds and more).
  void HintsStayTheirTime() {
    mozaro::app::TWMozaroMain Main;
    Main.DoStartup();
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    auto* Button = Main.findChild<QToolButton*>(QStringLiteral("WToolBarCreate"));
    QVERIFY(Button && !Button->toolTip().isEmpty());
    // The button's own tooltip duration must be 2500 ms, not Qt's default.
    QCOMPARE(Button->toolTipDuration(), 2500);
  }

  // The skin menu lists the shipped skins with the current one checked; choosing it again does
  // nothing, choosing the other stores its folder and re-initialises.
  void SkinMenu() {
    mozaro::app::TWMozaroMain Main;
    Main.DoStartup();
    auto* Skins = Main.findChild<QMenu*>(QStringLiteral("WMenuSettingSkin"));
    QVERIFY(Skins);
    const QList<QAction*> Items = Skins->actions();
    // At least two skins are needed so that the case has another skin to switch to.
    QVERIFY(Items.size() >= 2);
    int Checked = -1;
    for (int I = 0; I < Items.size(); ++I)
      if (Items[I]->isChecked()) Checked = I;
    QVERIFY(Checked >= 0);
    const QString Sheet = qApp->styleSheet();
    Items[Checked]->trigger();
    // Reading "Skin" with the default "unset" still gives "unset", so choosing the current skin
    // again stored nothing.
    QCOMPARE(mozaro::app::RegReadString(QStringLiteral("Skin"), QStringLiteral("unset")), QStringLiteral("unset"));
    QVERIFY2(Items[Checked]->isChecked(), "choosing the checked skin keeps it checked");
    // Picks index 1 when the checked skin is first, otherwise index 0, so Other always differs
    // from Checked.
    const int Other = Checked == 0 ? 1 : 0;
    Skins->actions()[Other]->trigger();
    const QString Stored = mozaro::app::RegReadString(QStringLiteral("Skin"), QString());
    // The stored value is a folder path relative to the program, beginning with "Skin/" and ending
    // with a slash.
    QVERIFY2(Stored.startsWith(QStringLiteral("Skin/")) && Stored.endsWith(QLatin1Char('/')), qPrintable(Stored));
    // A changed application style sheet is the sign that the window re-initialised with the new
    // skin.
    QVERIFY(qApp->styleSheet() != Sheet);
    QVERIFY(Skins->actions()[Other]->isChecked());
  }

  // The window a new user meets (skin, icons, start panel, English texts) looks as it did.
  void StartWindowMatchesItsGolden() {
    // The shipped default skin, whatever an earlier case chose.
    mozaro::app::RegWriteString(QStringLiteral("Skin"), QStringLiteral("Skin/Office 2007 Black/"));
    mozaro::app::TWMozaroMain Main;
    Main.DoStartup();
    Main.resize(1280, 800);
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    const QImage Shot = mozaro::test::GrabWindow(&Main);
    // The screenshot is saved as well as compared, so a mismatch leaves the captured image to
    // inspect.
    mozaro::test::SaveScreenshot(&Main, QStringLiteral("main-window-start"));
    QString Report;
    // Report receives the comparison's explanation and is printed when the image does not match
    // the golden one.
    QVERIFY2(mozaro::test::MatchesGolden(Shot, QStringLiteral("main-window-start"), &Report), qPrintable(Report));
  }
};

// Runs the cases of TMainWindowTest through the harness's test entry macro.
MOZARO_APP_TEST_MAIN(TMainWindowTest)

#include "tst_MainWindow.moc"
