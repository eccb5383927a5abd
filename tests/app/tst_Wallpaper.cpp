// "Сделать фоном рабочего стола": the page written to the user's wallpaper file and handed to the
// desktop's own tool; a desktop that cannot be told says so.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QUrl>
#include <QtTest>

#include "app/dialogs/SaveAsImage.h"
#include "app/dialogs/Wallpaper.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "export/ExportImage.h"
#include "app/lang/LanguageStartup.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"
#include "storage/TManagerFolder.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::WhenModal;

class TWallpaperTest : public QObject {
  Q_OBJECT
  TGR32_QvoProjectView P;
  QString Bin;

  void SetPage(int W, int H) {
    P.Clear(true);
    TGR32_CorePage& Page = P.Pages().CreatePage();
    Page.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuPx);
    Page.PageFormat().SetWidth(float(W));
    Page.PageFormat().SetHeight(float(H));
    P.SetActivePage(&Page);
  }

 private slots:
  void initTestCase() {
    // The user's folder as the program sets it up, inside the sandbox.
    ManagerFolder().SetupDefaultFolders();
    QVERIFY(WallpaperFileName().startsWith(QDir::homePath()) ||
            WallpaperFileName().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    P.Loaded();
    P.History().SetEnable(false);
    // A stand-in for the desktop's tool that records how it was called.
    Bin = QDir::tempPath() + QStringLiteral("/bin");
    QDir().mkpath(Bin);
    QFile Tool(Bin + QStringLiteral("/gsettings"));
    QVERIFY(Tool.open(QIODevice::WriteOnly));
    Tool.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/calls\"\n");
    Tool.close();
    Tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", (Bin + QStringLiteral(":") + qEnvironmentVariable("PATH")).toLocal8Bit());
  }
  void cleanup() { QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty()); }

  void AnUnknownDesktopGetsAClearMessage() {
    qputenv("XDG_CURRENT_DESKTOP", "NoSuchDesktop");
    qunsetenv("DESKTOP_SESSION");
    SetPage(64, 48);
    QString Said;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&Said](QWidget* W) {
      Said = static_cast<QMessageBox*>(W)->text();
      static_cast<QDialog*>(W)->accept();
    });
    QVERIFY(!RunSetWallpaper(nullptr, P));
    QVERIFY(Seen->Handled);
    QVERIFY2(Said.startsWith(TWExportTexts::Text("WWallpaperBad")), qPrintable(Said));
    // The picture was made; the message says where it is.
    QVERIFY2(Said.contains(WallpaperFileName()), qPrintable(Said));
    QCOMPARE(QImage(WallpaperFileName()).size(), QSize(64, 48));
  }

  // With the English file loaded the message is English: title, text and button.
  void TheEnglishMessageHasNoRussian() {
    SetupDataFolders();
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    qputenv("XDG_CURRENT_DESKTOP", "NoSuchDesktop");
    qunsetenv("DESKTOP_SESSION");
    SetPage(64, 48);
    QStringList Russian;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&Russian](QWidget* W) {
      Russian = mozaro::test::CyrillicTexts(W);
      static_cast<QDialog*>(W)->accept();
    });
    QVERIFY(!RunSetWallpaper(nullptr, P));
    QVERIFY(Seen->Handled);
    QCOMPARE(Russian, QStringList());
  }

  // Set twice: the same file in the user's folder, replaced, handed to the desktop each time.
  void TheDesktopGetsTheUsersWallpaperFile() {
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    QFile::remove(Bin + QStringLiteral("/calls"));
    const QString Target = WallpaperFileName();
    QVERIFY(Target.endsWith(QStringLiteral("Wallpaper/Wallpaper.bmp")));
    SetPage(80, 60);
    QVERIFY(RunSetWallpaper(nullptr, P));
    QCOMPARE(QImage(Target).size(), QSize(80, 60));
    SetPage(90, 70);
    QVERIFY(RunSetWallpaper(nullptr, P));
    QCOMPARE(QImage(Target).size(), QSize(90, 70));
    QCOMPARE(QDir(QFileInfo(Target).path()).entryList(QDir::Files), QStringList{QStringLiteral("Wallpaper.bmp")});
    QFile Calls(Bin + QStringLiteral("/calls"));
    QVERIFY(Calls.open(QIODevice::ReadOnly));
    const QString Log = QString::fromLocal8Bit(Calls.readAll());
    const QString Uri = QUrl::fromLocalFile(Target).toString(QUrl::FullyEncoded);
    QVERIFY2(Log.count(QStringLiteral("set org.gnome.desktop.background picture-uri ") + Uri + QLatin1Char('\n')) == 2,
             qPrintable(Log));
  }
};

MOZARO_APP_TEST_MAIN(TWallpaperTest)
#include "tst_Wallpaper.moc"
