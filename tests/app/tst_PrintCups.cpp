// The print dialog against a real CUPS queue: a private cupsd (its own configuration and socket, no
// network) with a cups-pdf printer whose A4 paper has 12 pt unprintable borders; the dialog prints through
// it from the main window's print bracket and the PDF that cups-pdf wrote is checked.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QSpinBox>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "app/dialogs/Print.h"
#include "app/lang/LanguageStartup.h"
#include "app/main/MozaroMain.h"
#include "app/toolkit/Messages.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "harness/AppHarness.h"
#include "harness/PdfPages.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Child;
using mozaro::test::ClickButton;
using mozaro::test::WhenModal;

namespace {

const char* const Cupsd = "/usr/sbin/cupsd";
const char* const Lpadmin = "/usr/sbin/lpadmin";
const char* const Backend = "/usr/lib/cups/backend/cups-pdf";
const char* const Ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

bool WriteText(const QString& Path, const QByteArray& Text) {
  QFile F(Path);
  return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Text) == Text.size();
}

}  // namespace

class TPrintCupsTest : public QObject {
  Q_OBJECT

  QString FRoot;
  QString FSocket;
  QString FQueue;
  QString FInstanceConf;
  QProcess FCupsd;

  QString Out() const { return FRoot + QStringLiteral("/out"); }

  /// lpadmin against the private server; its output on failure.
  QString Admin(const QStringList& Args) {
    QProcess P;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("CUPS_SERVER"), FSocket);
    P.setProcessEnvironment(Env);
    P.start(QString::fromLatin1(Lpadmin), Args);
    if (!P.waitForFinished(30000)) return QStringLiteral("lpadmin did not finish");
    if (P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0)
      return QString::fromLocal8Bit(P.readAllStandardError()).trimmed() + QStringLiteral(" (lpadmin failed)");
    return {};
  }

  /// Why the private server cannot run here; empty when it can.
  QString StartCups() {
    FRoot = QStringLiteral("/tmp/mozaro-cups-%1").arg(::getpid());
    QDir(FRoot).removeRecursively();
    for (const char* Sub : {"root", "spool", "tmp", "cache", "state", "log", "out", "ppd"})
      if (!QDir().mkpath(FRoot + QLatin1Char('/') + QLatin1String(Sub))) return QStringLiteral("cannot make ") + FRoot;
    // The filters run as the lp user: every folder stays readable (mkpath leaves them 0755) and the
    // temporary folder writable, as the system's own is.
    if (::chmod(QFile::encodeName(FRoot + QStringLiteral("/tmp")).constData(), 01777) != 0)
      return QStringLiteral("cannot open the server's temporary folder to its filters");
    FSocket = FRoot + QStringLiteral("/cups.sock");
    const QByteArray Conf = "Listen " + FSocket.toUtf8() +
                            "\nBrowsing No\nBrowseLocalProtocols none\nDefaultAuthType None\nWebInterface No\n"
                            "LogLevel warn\nErrorPolicy abort-job\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    const QString R = FRoot;
    const QByteArray Files = ("ServerRoot " + R + "/root\nRequestRoot " + R + "/spool\nTempDir " + R +
                              "/tmp\nCacheDir " + R + "/cache\nStateDir " + R + "/state\nAccessLog " + R +
                              "/log/access_log\nErrorLog " + R + "/log/error_log\nPageLog " + R +
                              "/log/page_log\nSandboxing Relaxed\n")
                                 .toUtf8();
    if (!WriteText(R + QStringLiteral("/root/cupsd.conf"), Conf) ||
        !WriteText(R + QStringLiteral("/root/cups-files.conf"), Files))
      return QStringLiteral("cannot write the server's configuration");

    // A4 with a 12 pt unprintable border on every side, so the dialog meets a printer's border.
    QFile Source(QString::fromLatin1(Ppd));
    if (!Source.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read ") + QString::fromLatin1(Ppd);
    QByteArray Driver = Source.readAll();
    const QByteArray Area = "*ImageableArea A4/A4: \"0 0 595 842\"";
    if (!Driver.contains(Area)) return QStringLiteral("the cups-pdf PPD has no A4 area to change");
    Driver.replace(Area, "*ImageableArea A4/A4: \"12 12 583 830\"");
    const QString DriverFile = R + QStringLiteral("/ppd/MozaroTest.ppd");
    if (!WriteText(DriverFile, Driver)) return QStringLiteral("cannot write the PPD");

    // cups-pdf reads its instance's settings from the system folder only; the file names this run.
    FQueue = QStringLiteral("MozaroTest%1").arg(::getpid());
    FInstanceConf = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(FQueue);
    if (!WriteText(FInstanceConf, ("Out " + Out() + "\nAnonDirName " + Out() + "\nSpool " + R + "/pdfspool\nLog " + R +
                                   "/log\nUserUMask 0000\n")
                                      .toUtf8()))
      return QStringLiteral("cannot write ") + FInstanceConf;

    FCupsd.setProcessChannelMode(QProcess::MergedChannels);
    FCupsd.start(QString::fromLatin1(Cupsd), {QStringLiteral("-f"), QStringLiteral("-c"), R + QStringLiteral("/root/cupsd.conf"),
                                              QStringLiteral("-s"), R + QStringLiteral("/root/cups-files.conf")});
    if (!FCupsd.waitForStarted(10000)) return QStringLiteral("cupsd did not start: ") + FCupsd.errorString();
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(FSocket) || FCupsd.state() != QProcess::Running; }, 20000) ||
        FCupsd.state() != QProcess::Running)
      return QStringLiteral("cupsd stopped: ") + QString::fromLocal8Bit(FCupsd.readAll()).trimmed();
    QString Error;
    // The scheduler may still be settling when its socket appears.
    for (int Try = 0; Try < 10; ++Try) {
      Error = Admin({QStringLiteral("-p"), FQueue, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("cups-pdf:/") + FQueue, QStringLiteral("-P"), DriverFile});
      if (Error.isEmpty()) break;
      QTest::qWait(500);
    }
    if (!Error.isEmpty()) return Error;
    return Admin({QStringLiteral("-d"), FQueue});
  }

  /// The finished PDFs cups-pdf wrote so far.
  QStringList Written() const {
    QStringList Done;
    for (const QFileInfo& F : QDir(Out()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
      QFile File(F.filePath());
      if (F.size() > 0 && File.open(QIODevice::ReadOnly) && File.readAll().trimmed().endsWith("%%EOF"))
        Done.append(F.filePath());
    }
    return Done;
  }

  /// Opens in Main a project with one solid page of Width × Height mm at 300 dpi.
  void OpenPage(TWMozaroMain& Main, float Width, float Height) {
    TGR32_QvoProjectView P;
    P.Loaded();
    P.History().SetEnable(false);
    TGR32_CorePage& Page = P.Pages().CreatePage();
    Page.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuMm);
    Page.PageFormat().SetWidth(Width);
    Page.PageFormat().SetHeight(Height);
    Page.PageFormat().SetQuality(300);
    Page.SetFillSolidColor(0xFF3060C0u);
    P.SetActivePage(&Page);
    const QString File = FRoot + QStringLiteral("/page%1x%2.cpf").arg(Width).arg(Height);
    QVERIFY(P.Save(File, true));
    QVERIFY(Main.DoOpenProject(File));
  }

  static void Arrange(TWPrint* D, int Copies) {
    auto Select = [&](const char* Box, const QString& Text) {
      auto* B = Child<QComboBox>(D, QString::fromLatin1(Box));
      B->setCurrentIndex(B->findText(Text));
    };
    Select("FormatsBox", QStringLiteral("A4"));
    Select("DpiBox", QStringLiteral("300 dpi"));
    Child<QComboBox>(D, "OrientationBox")->setCurrentIndex(1);  // portrait, whatever the language
    Child<QSpinBox>(D, "CalendarsEdit")->setValue(Copies);
    Child<QDoubleSpinBox>(D, "FieldEdit1")->setValue(5);
    Child<QDoubleSpinBox>(D, "FieldEdit2")->setValue(5);
    D->SetPreviewWidth(400);
    D->RebuildPreview();
  }

 private slots:
  void initTestCase() {
    const bool Ci = qEnvironmentVariable("CI") == u"true";
    QStringList Missing;
    for (const char* F : {Cupsd, Lpadmin, Backend, Ppd})
      if (!QFileInfo::exists(QString::fromLatin1(F))) Missing << QString::fromLatin1(F);
    if (!Missing.isEmpty())
      QSKIP(qPrintable(QStringLiteral("CUPS is not installed (missing %1); scripts/setup installs cups, cups-client and "
                                      "printer-driver-cups-pdf")
                           .arg(Missing.join(QStringLiteral(", ")))));
    QString Why;
    if (::getuid() != 0)
      Why = QStringLiteral("cups-pdf writes its PDF only under a CUPS server running as root");
    else
      Why = StartCups();
    if (!Why.isEmpty()) {
      // With the packages installed a CI run must exercise the printer, not skip it.
      if (Ci) QFAIL(qPrintable(QStringLiteral("the private CUPS server cannot run: ") + Why));
      QSKIP(qPrintable(QStringLiteral("the private CUPS server cannot run: ") + Why));
    }
    // Qt's printing support talks to the private server only.
    qputenv("CUPS_SERVER", FSocket.toLocal8Bit());
  }

  void cleanupTestCase() {
    if (FCupsd.state() != QProcess::NotRunning) {
      FCupsd.terminate();
      if (!FCupsd.waitForFinished(10000)) FCupsd.kill();
      FCupsd.waitForFinished(5000);
    }
    if (!FInstanceConf.isEmpty()) QFile::remove(FInstanceConf);
    // MOZARO_KEEP_CUPS=1 keeps the server's folder (logs, spool, the PDFs) for a look after a failure.
    if (!FRoot.isEmpty() && qEnvironmentVariableIsEmpty("MOZARO_KEEP_CUPS")) QDir(FRoot).removeRecursively();
  }

  void PrintsTheAnnouncedSheets() {
    TWMozaroMain Main;
    Main.DoStartup();
    OpenPage(Main, 90, 130);
    TGR32_CoreProject& P = Main.Project();
    const int Steps = P.History().Count();
    const bool Modifed = P.Modifed();
    int Announced = -1;
    double Margin = 0;
    TPrintSheetLayout Printed;
    QString Printer;
    WhenModal(QStringLiteral("WPrint"), [&](QWidget* W) {
      auto* D = static_cast<TWPrint*>(W);
      Printer = Child<QComboBox>(D, "PrintersBox")->currentData().toString();
      Arrange(D, 8);
      Announced = D->SheetCount();
      Margin = Child<QDoubleSpinBox>(D, "FieldEdit1")->minimum();
      QVERIFY(PrintSheetLayout(D->Settings(TPrintSheetMode::psmPrint), *P.ActivePage(), Printed));
      mozaro::test::SaveScreenshot(D, QStringLiteral("print-dialog-cups"));
      ClickButton(D, QStringLiteral("PrintButton"));
    });
    Main.DoPrintProject([&] { RunPrint(&Main, P); });
    QCOMPARE(Printer, FQueue);
    QCOMPARE(Announced, 2);
    // The 12 pt border (a little more on the right of Qt's 595.28 pt A4) is the horizontal margin's minimum.
    QVERIFY2(Margin >= 4.23 && Margin <= 4.34, qPrintable(QString::number(Margin)));
    QCOMPARE(P.History().Count(), Steps);
    QCOMPARE(P.Modifed(), Modifed);

    QTRY_COMPARE_WITH_TIMEOUT(Written().size(), 1, 120000);
    const QList<QSizeF> Pages = mozaro::test::PdfPages(Written().first());
    QCOMPARE(Pages.size(), Announced);
    // Each sheet is the printable area at 300 dpi (A4 less the 12 pt borders), placed at its natural size.
    QFile Pdf(Written().first());
    QVERIFY(Pdf.open(QIODevice::ReadOnly));
    const QByteArray Bytes = Pdf.readAll();
    const QByteArray Size = "/Width " + QByteArray::number(Printed.Sheet.X) + "\n/Height " +
                            QByteArray::number(Printed.Sheet.Y);
    QVERIFY2(Bytes.contains(Size), Size.constData());  // equal sheets may share one picture
    for (const QSizeF& S : Pages) {
      QVERIFY2(qAbs(S.width() - 595) <= 1 && qAbs(S.height() - 842) <= 1,
               qPrintable(QStringLiteral("%1 × %2 pt").arg(S.width()).arg(S.height())));
    }
    P.SetSaved(true);
  }

  void UnchosenPrinterSaysSo() {
    TWMozaroMain Main;
    Main.DoStartup();
    OpenPage(Main, 100, 150);
    QString Text, Expected;
    WhenModal(QStringLiteral("WPrint"), [&](QWidget* W) {
      auto* D = static_cast<TWPrint*>(W);
      Arrange(D, 1);
      Child<QComboBox>(D, "PrintersBox")->setCurrentIndex(-1);
      Expected = Child<QLabel>(D, "WTextChoosePrinter")->text();
      WhenModal(QStringLiteral("WMessage"), [&](QWidget* Box) {
        Text = static_cast<QMessageBox*>(Box)->text();
        static_cast<QMessageBox*>(Box)->accept();
      });
      QVERIFY(!D->PrintSheets());
      ClickButton(D, QStringLiteral("CancelButton"));
    });
    Main.DoPrintProject([&] { RunPrint(&Main, Main.Project()); });
    QCOMPARE(Text, Expected);
    Main.Project().SetSaved(true);
  }

  void BorderNeedingMoreSheetsIsAnnounced() {
    // Two 10 × 15 copies fill an A4 row exactly: the printer's border leaves room for one, so eight copies
    // need eight sheets instead of the four shown. The dialog says so, and "Нет" prints nothing.
    TWMozaroMain Main;
    Main.DoStartup();
    OpenPage(Main, 100, 150);
    TGR32_CoreProject& P = Main.Project();
    int Shown = 0;
    QString Question, Expected;
    bool StillOpen = false;
    WhenModal(QStringLiteral("WPrint"), [&](QWidget* W) {
      auto* D = static_cast<TWPrint*>(W);
      Arrange(D, 8);
      Shown = D->SheetCount();
      Expected = Child<QLabel>(D, "WTextMorePages")->text().arg(8).arg(4);
      WhenModal(QStringLiteral("WMessageBox"), [&](QWidget* Box) {
        Question = Child<QLabel>(Box, "WLabel")->text();
        ClickButton(Box, QStringLiteral("WNo"));
      });
      QVERIFY(!D->PrintSheets());
      StillOpen = D->isVisible();
      ClickButton(D, QStringLiteral("CancelButton"));
    });
    Main.DoPrintProject([&] { RunPrint(&Main, P); });
    QCOMPARE(Shown, 4);
    QVERIFY(StillOpen);
    QCOMPARE(Question, Expected);
    P.SetSaved(true);
  }

  // Enter in the sheet number or an unchanged copies field, with a real queue chosen, prints nothing.
  void EnterInAFieldPrintsNothing() {
    TWMozaroMain Main;
    Main.DoStartup();
    OpenPage(Main, 90, 130);  // the printer's border leaves the sheet count alone: a print asks nothing
    const int Before = int(Written().size());
    QStringList StillOpen;
    QString Printer;
    WhenModal(QStringLiteral("WPrint"), [&](QWidget* W) {
      auto* D = static_cast<TWPrint*>(W);
      Arrange(D, 4);
      Printer = Child<QComboBox>(D, "PrintersBox")->currentData().toString();
      for (const char* Name : {"PageNumberEdit", "CalendarsEdit", "FieldEdit2"}) {
        QWidget* Field = Child<QWidget>(D, QString::fromLatin1(Name));
        Field->setFocus();
        QTest::keyClick(Field, Qt::Key_Return);
        if (!D->isVisible()) break;  // it printed and closed
        StillOpen << QString::fromLatin1(Name);
      }
      if (D->isVisible()) ClickButton(D, QStringLiteral("CancelButton"));
    });
    Main.DoPrintProject([&] { RunPrint(&Main, Main.Project()); });
    QCOMPARE(Printer, FQueue);
    QCOMPARE(StillOpen, (QStringList{QStringLiteral("PageNumberEdit"), QStringLiteral("CalendarsEdit"),
                                     QStringLiteral("FieldEdit2")}));
    QCOMPARE(int(Written().size()), Before);
    Main.Project().SetSaved(true);
  }

  // Last: the server loses its only queue. The list is empty and the print button says so (the message
  // box under the program's title), printing nothing and leaving the dialog open.
  void NoPrinterSaysSo() {
    QCOMPARE(Admin({QStringLiteral("-x"), FQueue}), QString());
    TGR32_QvoProjectView P;
    P.Loaded();
    P.History().SetEnable(false);
    P.SetActivePage(&P.Pages().CreatePage());
    TWPrint D;
    QVERIFY(D.Prepare(P));
    Arrange(&D, 1);
    QCOMPARE(Child<QComboBox>(&D, "PrintersBox")->count(), 0);
    QString Text, Title;
    auto Seen = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Text = static_cast<QMessageBox*>(W)->text();
      Title = W->windowTitle();
      static_cast<QMessageBox*>(W)->accept();
    });
    QVERIFY(!D.PrintSheets());
    QVERIFY(Seen->Handled);
    QCOMPARE(Text, Msg(u"LANG_PRINTER_NOT_FOUNT"));
    QCOMPARE(Title, Msg(u"LANG_MAIN_CAPTION"));
    QCOMPARE(D.result(), int(QDialog::Rejected));
  }
};

MOZARO_APP_TEST_MAIN(TPrintCupsTest)
#include "tst_PrintCups.moc"
