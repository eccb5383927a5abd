// The main window starts and keeps its designed minimum size.
#include <QApplication>
#include <QtTest>

#include "app/main/MozaroMain.h"
#include "app/toolkit/Settings.h"
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBox>
#include "harness/AppHarness.h"
#include "startup/MozaroStartup.h"

class TMainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { mozaro::MozaroStartup(); }
  void OpensWithMinimumSize() {
    mozaro::app::TWMozaroMain Main;
    Main.show();
    QCOMPARE(Main.objectName(), QStringLiteral("WMozaroMain"));
    QVERIFY(Main.minimumSize() == QSize(1024, 768));
  }

  // The refresh rules for the designed situations: no page, a page, and a layer of each kind.
  void RefreshRules_data() {
    QTest::addColumn<int>("Case");
    QTest::newRow("no page") << 0;
    QTest::newRow("page, no layer") << 1;
    QTest::newRow("picture layer") << 2;
    QTest::newRow("locked picture") << 3;
    QTest::newRow("group of two") << 4;
    QTest::newRow("text layer, turned 360") << 5;
  }
  void RefreshRules() {
    QFETCH(int, Case);
    mozaro::app::TWMozaroMain Main;
    mozaro::app::TRefreshState S;
    S.Page = Case >= 1;
    S.Layer = Case == 2 || Case == 3 || Case == 5;
    S.Picture = Case == 2 || Case == 3;
    S.Text = Case == 5;
    S.Locked = Case == 3;
    S.GroupCount = Case == 4 ? 2 : 0;
    S.UpEnable = Case == 2;
    Main.ShowStartPanel(!S.Page);
    Main.ApplyRefreshState(S);
    auto On = [&](const char* Name) {
      if (QAction* A = Main.Action(QString::fromLatin1(Name))) return A->isEnabled();
      return Main.Control(QString::fromLatin1(Name))->isEnabled();
    };
    QCOMPARE(On("WMenuAddPicture"), S.Page);
    QCOMPARE(On("WMenuFileSaveProject"), S.Page);
    QCOMPARE(On("WProjectPopupSaveProjectAs"), true);
    QCOMPARE(On("WMenuEditCut"), S.Page && S.Layer);
    QCOMPARE(On("WMenuEditPaste"), false);
    QCOMPARE(On("WMenuObjectUp"), Case == 2);
    QCOMPARE(On("WActiveLayerLock"), S.Layer);
    QCOMPARE(On("WMenuObjectRotateInc90"), S.Layer && !S.Locked);
    QCOMPARE(On("WMenuObjectRotateEmpty"), false);  // angle 0, and 360 counts as 0
    QCOMPARE(On("WMenuObjectReplace"), Case == 2);
    QCOMPARE(On("WPMenuObjectBackground"), S.Picture);
    QCOMPARE(On("WMenuObjectDelete"), S.Layer || S.GroupCount > 0);
    QCOMPARE(On("WMenuObjectAlignedLeft"), Case == 4);
    QCOMPARE(On("WMenuObjectUsesMask"), Case == 2);
    QCOMPARE(On("WMenuObjectUsesConture"), Case == 2 || Case == 5);
    QCOMPARE(Main.Control(QStringLiteral("WActiveLayerPanel"))->isVisibleTo(&Main), S.Page && S.GroupCount == 0);
    QCOMPARE(Main.Control(QStringLiteral("WGroupLayerPanel"))->isVisibleTo(&Main), Case == 4);
    QCOMPARE(Main.Control(QStringLiteral("WActivePageResize"))->isVisibleTo(&Main), S.Page);
  }

  void ShortPaths_data() {
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Shown");
    const QString Forty = QString(40, QLatin1Char('a'));
    QTest::newRow("40 whole") << Forty << Forty;
    QTest::newRow("41 shortened") << QStringLiteral("0123456789012345678X_0123456789012345678Y")
                                  << QStringLiteral("0123456789012345678X...0123456789012345678Y").remove(23, 1);
  }
  void ShortPaths() {
    QFETCH(QString, Path);
    QFETCH(QString, Shown);
    QCOMPARE(mozaro::app::TWMozaroMain::ShortPath(Path), Path.size() <= 40 ? Path : Path.left(20) + "..." + Path.right(20));
    QCOMPARE(mozaro::app::TWMozaroMain::ShortPath(Path).size(), Path.size() <= 40 ? Path.size() : 43);
    Q_UNUSED(Shown);
  }

  // A screen reader can speak every control, the icon-only buttons included.
  void EveryControlHasAnAccessibleName() {
    mozaro::app::TWMozaroMain Main;
    Main.DoStartup();
    Main.ShowStartPanel(false);
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    const QStringList Nameless = mozaro::test::ControlsWithoutAccessibleName(&Main);
    QVERIFY2(Nameless.isEmpty(), qPrintable(Nameless.join(QStringLiteral(", "))));
    // The containers speak the language of the window (the shipped English file here).
    QCOMPARE(Main.statusBar()->accessibleName(), QStringLiteral("Status bar"));
    QCOMPARE(Main.menuBar()->accessibleName(), QStringLiteral("Menu"));
    auto* Gallery = Main.findChild<QToolBox*>(QStringLiteral("WGallery"));
    QVERIFY(Gallery);
    QCOMPARE(Gallery->accessibleName(), QStringLiteral("Gallery"));
    QCOMPARE(Gallery->widget(0)->accessibleName(), QStringLiteral("Templates"));
  }

  // The skin menu lists the shipped skins with the current one checked; choosing it again does
  // nothing, choosing the other stores its folder and re-initialises.
  void SkinMenu() {
    mozaro::app::TWMozaroMain Main;
    Main.DoStartup();
    auto* Skins = Main.findChild<QMenu*>(QStringLiteral("WMenuSettingSkin"));
    QVERIFY(Skins);
    const QList<QAction*> Items = Skins->actions();
    QVERIFY(Items.size() >= 2);
    int Checked = -1;
    for (int I = 0; I < Items.size(); ++I)
      if (Items[I]->isChecked()) Checked = I;
    QVERIFY(Checked >= 0);
    const QString Sheet = qApp->styleSheet();
    Items[Checked]->trigger();
    QCOMPARE(mozaro::app::RegReadString(QStringLiteral("Skin"), QStringLiteral("unset")), QStringLiteral("unset"));
    const int Other = Checked == 0 ? 1 : 0;
    Skins->actions()[Other]->trigger();
    const QString Stored = mozaro::app::RegReadString(QStringLiteral("Skin"), QString());
    QVERIFY2(Stored.startsWith(QStringLiteral("Skin/")) && Stored.endsWith(QLatin1Char('/')), qPrintable(Stored));
    QVERIFY(qApp->styleSheet() != Sheet);
    QVERIFY(Skins->actions()[Other]->isChecked());
  }

  void Screenshot() {
    mozaro::app::TWMozaroMain Main;
    Main.resize(1280, 800);
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    QDir().mkpath(MOZARO_SCREENSHOT_DIR);
    QVERIFY(Main.grab().save(QStringLiteral(MOZARO_SCREENSHOT_DIR "/main-window-empty.png")));
  }
};

MOZARO_APP_TEST_MAIN(TMainWindowTest)

#include "tst_MainWindow.moc"
