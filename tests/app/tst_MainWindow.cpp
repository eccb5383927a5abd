// The main window starts and keeps its designed minimum size.
#include <QApplication>
#include <QtTest>

#include "app/main/MozaroMain.h"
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
};

int main(int argc, char** argv) {
  mozaro::test::TAppSandbox Sandbox;
  QApplication App(argc, argv);
  TMainWindowTest Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_MainWindow.moc"
