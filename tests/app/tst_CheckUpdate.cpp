// The update check: strict reading of the update file, one request per check against a local HTTP
// server, time-outs, the size cap, the failure message and the window's verdict.
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>

#include "app/dialogs/About.h"
#include "app/dialogs/CheckUpdate.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/ProgressBar.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"

using namespace mozaro::app;
using mozaro::test::Child;
using mozaro::test::WhenModal;

namespace {

/// A one-file HTTP server on 127.0.0.1: answers every request with Answer, or never (Stall).
class TUpdateServer : public QObject {
 public:
  // Written to each socket exactly as given, status line and headers included, so tests can send
  // malformed, HTML or oversized answers.
  QByteArray Answer;
  // When set, a request is counted but never answered and the connection stays open, so only the
  // client's own time-outs can end the check.
  bool Stall = false;
  // The number of requests whose header block was complete; each socket adds at most one.
  int Requests = 0;
  // IsBusy() as it stood when the request arrived, so a test can show that the busy state held
  // while the check waited on the network.
  bool BusyAtRequest = false;

  TUpdateServer() {
    // Port 0 lets the system pick a free port; Url reads the chosen one back from serverPort().
    QVERIFY(FServer.listen(QHostAddress::LocalHost, 0));
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      // One newConnection signal may stand for several connections, so the loop drains them all.
      // Each socket is parented to this object and dies with it.
      while (QTcpSocket* S = FServer.nextPendingConnection()) {
        S->setParent(this);
        connect(S, &QTcpSocket::readyRead, S, [this, S] {
          // Request bytes pile up in a dynamic property of the socket, because one request can
          // arrive split over several readyRead signals.
          const QByteArray Seen = S->property("seen").toByteArray() + S->readAll();
          S->setProperty("seen", Seen);
          // A request counts only once the blank line that ends its headers has arrived, and the
          // "answered" flag keeps later reads on the same socket from being counted or answered a
          // second time.
          if (!Seen.contains("\r\n\r\n") || S->property("answered").toBool()) return;
          S->setProperty("answered", true);
          ++Requests;
          BusyAtRequest = IsBusy();
          if (Stall) return;
          // disconnectFromHost closes only after the pending write has gone out. The whole answer
          // is sent, even 10 MB, and the close then ends a body that has no Content-Length.
          S->write(Answer);
          S->disconnectFromHost();
        });
      }
    });
  }
  // The server never looks at the path; any request on the port gets the same Answer.
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/update.txt").arg(FServer.serverPort()); }

  /// An answer with a status line, a plain-text body and (unless told not to) its length.
  static QByteArray Http(int Status, const QByteArray& Body, bool Length = true) {
    // "Connection: close" keeps the client from reusing the connection. With Length false, only
    // the close marks where the body ends, as in the undeclared 10 MB row.
    QByteArray A = "HTTP/1.1 " + QByteArray::number(Status) + " X\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    if (Length) A += "Content-Length: " + QByteArray::number(Body.size()) + "\r\n";
    return A + "\r\n" + Body;
  }

 private:
  QTcpServer FServer;
};

/// An address where nothing listens.
QString RefusedUrl() {
  // Binds a free port, reads its number and releases it, so the returned address has no listener
  // behind it.
  QTcpServer Probe;
  Probe.listen(QHostAddress::LocalHost, 0);
  const quint16 Port = Probe.serverPort();
  Probe.close();
  return QStringLiteral("http://127.0.0.1:%1/update.txt").arg(Port);
}

// New means the file parsed and is newer, Old means it parsed and is not newer, and Failed means
// there is no offer at all.
enum TVerdict { New, Old, Failed };

/// The text of the label Name in W ("<missing>" when there is none).
QString LabelText(QWidget* W, const char* Name) {
  const auto* L = Child<QLabel>(W, QString::fromLatin1(Name));
  return L ? L->text() : QStringLiteral("<missing>");
}
/// Whether the control Name in W shows.
bool Shows(QWidget* W, const char* Name) {
  const auto* C = Child<QWidget>(W, QString::fromLatin1(Name));
  // isVisible is true only while the widget and all of its parents are shown, so this is called
  // inside the modal handler.
  return C && C->isVisible();
}

}  // namespace

// Lets addColumn and QFETCH carry TVerdict values through the data-driven rows.
Q_DECLARE_METATYPE(TVerdict)

class TCheckUpdateTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
  void cleanup() {
    // Clears the override so the next test starts from the built-in address; TakeExceptions must
    // also find nothing left over.
    qunsetenv(EnvUpdateAddress);
    QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty());
  }

  void TheAddressComesFromTheEnvironmentForTests() {
    // With the variable unset the built-in address is used, and it must be https.
    QCOMPARE(UpdateAddress(), QString::fromLatin1(BuiltInUpdateAddress));
    QVERIFY(UpdateAddress().startsWith(u"https://"));
    // The variable overrides the address; the window tests use it to point TWCheckUpdate at the
    // local server.
    qputenv(EnvUpdateAddress, "http://127.0.0.1:1/x.txt");
    QCOMPARE(UpdateAddress(), QStringLiteral("http://127.0.0.1:1/x.txt"));
  }

  void MI04_TheVersionLineIsReadStrictly_data() {
    QTest::addColumn<QByteArray>("File");
    QTest::addColumn<TVerdict>("Verdict");
    // The rows treat 3.17 as the program's own version. Blanks around the version are trimmed; a
    // byte-order mark, a sign, a third part or a missing part each make the file fail.
    QTest::newRow("own version with blanks") << QByteArray(" 3.17 \n") << Old;
    QTest::newRow("older major") << QByteArray("2.20\n") << Old;
    QTest::newRow("older minor") << QByteArray("3.9") << Old;
    QTest::newRow("newer minor") << QByteArray("3.18\n") << New;
    QTest::newRow("newer major") << QByteArray("4.0") << New;
    // The minor is compared as an integer and not as a decimal fraction: 170 > 17, so 3.170 is
    // newer than 3.17.
    QTest::newRow("minor read as a number") << QByteArray("3.170") << New;
    QTest::newRow("CR LF") << QByteArray("3.18\r\n2026-01-01\r\n") << New;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "3.18\n") << Failed;
    QTest::newRow("HTML") << QByteArray("<!DOCTYPE html>\n<html>3.18</html>\n") << Failed;
    QTest::newRow("garbage") << QByteArray("version 3.18\n") << Failed;
    QTest::newRow("comma") << QByteArray("3,18\n") << Failed;
    QTest::newRow("three parts") << QByteArray("3.18.1\n") << Failed;
    QTest::newRow("sign") << QByteArray("+3.18\n") << Failed;
    QTest::newRow("no minor") << QByteArray("3.\n") << Failed;
    QTest::newRow("no dot") << QByteArray("4\n") << Failed;
    // A number too large to hold makes the file fail instead of wrapping around.
    QTest::newRow("huge number") << QByteArray("99999999999.1\n") << Failed;
    QTest::newRow("empty") << QByteArray() << Failed;
    QTest::newRow("blank lines only") << QByteArray("\n\r\n") << Failed;
    // Bytes that are not UTF-8 anywhere in the file fail it, even after a valid version line.
    QTest::newRow("not UTF-8") << QByteArray("3.18\n\xFF\xFE\n") << Failed;
  }
  void MI04_TheVersionLineIsReadStrictly() {
    QFETCH(QByteArray, File);
    QFETCH(TVerdict, Verdict);
    const auto Offer = ParseUpdateFile(File);
    // IsNewer is checked only when parsing gave an offer.
    QCOMPARE(Offer.has_value(), Verdict != Failed);
    if (Offer) QCOMPARE(IsNewer(*Offer), Verdict == New);
  }

  void TheChangesAreLinesThreeOnTrimmed() {
    const auto Offer = ParseUpdateFile("3.18\r\n2026-02-01\r\n  A  \r\nB\r\n");
    QVERIFY(Offer);
    QCOMPARE(Offer->Version, QStringLiteral("3.18"));
    QCOMPARE(Offer->Changes, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  }

  // ---- over the network: one request each, the designed failures

  void MI04_EachCheckSendsOneRequest_data() {
    QTest::addColumn<QByteArray>("Answer");
    QTest::addColumn<TVerdict>("Verdict");
    QTest::addColumn<int>("Code");
    // Code holds the HTTP status whenever the server answered. The captive-portal and 10 MB rows
    // still report 200 but fail: the first as unparsable HTML, the others for exceeding the size
    // cap, with or without Content-Length.
    QTest::newRow("old") << TUpdateServer::Http(200, " 3.17 \n") << Old << 200;
    QTest::newRow("new") << TUpdateServer::Http(200, "3.18\r\n2026-02-01\r\nA\r\nB\r\n") << New << 200;
    QTest::newRow("server error") << TUpdateServer::Http(500, "3.18\n") << Failed << 500;
    QTest::newRow("not found") << TUpdateServer::Http(404, "") << Failed << 404;
    QTest::newRow("captive portal") << TUpdateServer::Http(200, "<html><body>Log in</body></html>") << Failed << 200;
    // 10 << 20 = 10485760 bytes.
    QTest::newRow("10 MB declared") << TUpdateServer::Http(200, "3.18\n" + QByteArray(10 << 20, 'x')) << Failed << 200;
    QTest::newRow("10 MB undeclared") << TUpdateServer::Http(200, "3.18\n" + QByteArray(10 << 20, 'x'), false) << Failed
                                      << 200;
  }
  void MI04_EachCheckSendsOneRequest() {
    QFETCH(QByteArray, Answer);
    QFETCH(TVerdict, Verdict);
    QFETCH(int, Code);
    TUpdateServer Server;
    Server.Answer = Answer;
    const TUpdateCheck Check = RunUpdateCheck(Server.Url());
    // Exactly one request per check: no retry, even after a 500 or a 404.
    QCOMPARE(Server.Requests, 1);
    QCOMPARE(Check.Offer.has_value(), Verdict != Failed);
    if (Check.Offer) QCOMPARE(IsNewer(*Check.Offer), Verdict == New);
    QCOMPARE(Check.Code, Code);
  }

  void ARefusedConnectionFailsWithTheNetworkError() {
    // Nothing answers, so there is no HTTP status; Code carries a small network error number
    // instead.
    const TUpdateCheck Check = RunUpdateCheck(RefusedUrl());
    QVERIFY(!Check.Offer);
    QCOMPARE(Check.Code, 1);  // connection refused
  }

  void AStalledServerEndsAtTheReadTimeout() {
    TUpdateServer Server;
    Server.Stall = true;
    QElapsedTimer Clock;
    Clock.start();
    // The limits are the read time-out of 300 ms, the overall time-out of 20 s and a size cap of
    // 65536 bytes. Ending well under 10 s shows that the short read time-out stopped the check.
    const TUpdateCheck Check = RunUpdateCheck(Server.Url(), TUpdateLimits{300, 20000, 64 * 1024});
    QVERIFY2(Clock.elapsed() < 10000, "the read time-out ended the check");
    QCOMPARE(Server.Requests, 1);
    QVERIFY(!Check.Offer);
    // A code from 1 to 99 is a network-level error, below any HTTP status (100 and up).
    QVERIFY2(Check.Code > 0 && Check.Code < 100, qPrintable(QString::number(Check.Code)));
  }

  void AStalledServerEndsAtTheOverallTimeout() {
    TUpdateServer Server;
    Server.Stall = true;
    QElapsedTimer Clock;
    Clock.start();
    // The two time-outs are swapped here, so the 300 ms overall limit fires first and the check
    // ends as cancelled.
    const TUpdateCheck Check = RunUpdateCheck(Server.Url(), TUpdateLimits{20000, 300, 64 * 1024});
    QVERIFY(Clock.elapsed() < 10000);
    QCOMPARE(Server.Requests, 1);
    QVERIFY(!Check.Offer);
    QCOMPARE(Check.Code, 5);  // cancelled
  }

  // ---- the window

  void MI04_ANewerVersionShowsTheChangesAsPlainText() {
    TUpdateServer Server;
    // The markup in the first change must be shown literally and not rendered.
    Server.Answer = TUpdateServer::Http(200, "3.18\r\n2026-02-01\r\nA <b>bold</b>\r\nB\r\n");
    qputenv(EnvUpdateAddress, Server.Url().toUtf8());
    TWCheckUpdate Window;
    QString Verdict, Version, Changes;
    bool DownloadShown = false;
    // ExecuteShow blocks while its window is modal, so the handler reads the controls and saves a
    // screenshot while the window is open, then closes it.
    const auto Watch = WhenModal(QStringLiteral("WCheckUpdate"), [&](QWidget* W) {
      Verdict = LabelText(W, "WLabel1");
      Version = LabelText(W, "WVersionLabel");
      Changes = LabelText(W, "WLabel4");
      DownloadShown = Shows(W, "WDownload");
      mozaro::test::SaveScreenshot(W, QStringLiteral("CheckUpdate-new"));
      mozaro::test::ClickButton(W, QStringLiteral("WClose"));
    });
    // false asks for a check that reports every outcome; the quiet test passes true.
    const TUpdateCheck Check = Window.ExecuteShow(false);
    QVERIFY(Watch->Handled);
    // The window was busy while the request was served and is no longer busy afterwards.
    QVERIFY(Server.BusyAtRequest);
    QVERIFY(!IsBusy());
    QCOMPARE(Server.Requests, 1);
    QVERIFY(Check.Offer);
    QCOMPARE(Verdict, Msg(u"LANG_NEW_UPDATE"));
    QCOMPARE(Version, QStringLiteral("3.18"));
    // The change lines are joined with CR LF in the label; PlainText keeps "<b>" as text.
    QCOMPARE(Changes, QStringLiteral("A <b>bold</b>\r\nB"));
    const auto* Changes4 = Child<QLabel>(&Window, QStringLiteral("WLabel4"));
    QVERIFY(Changes4);
    QCOMPARE(Changes4->textFormat(), Qt::PlainText);
    QVERIFY(DownloadShown);
  }

  // With the English file loaded nothing in the window is Russian; its banner is shown.
  void TheEnglishWindowHasNoRussian() {
    SetupDataFolders();
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    TWCheckUpdate Window;
    // The offer is built by hand and given to ShowOffer, so no network is involved.
    TUpdateOffer Offer;
    Offer.Major = 3;
    Offer.Minor = 18;
    Offer.Version = QStringLiteral("3.18");
    Offer.Changes = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    Window.ShowOffer(Offer);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    // An empty list means no text in the window contains Cyrillic.
    QCOMPARE(mozaro::test::CyrillicTexts(&Window), QStringList());
    auto* Banner = Child<QLabel>(&Window, QStringLiteral("WWallpaper_ENG"));
    QVERIFY(Banner && Banner->isVisible() && !Banner->pixmap().isNull());
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(Window.minimumSize(), Window.maximumSize());
  }

  void TheOwnVersionShowsOnlyTheVerdict() {
    TUpdateServer Server;
    Server.Answer = TUpdateServer::Http(200, "3.17\n");
    qputenv(EnvUpdateAddress, Server.Url().toUtf8());
    TWCheckUpdate Window;
    QString Verdict;
    // Both start true, so the asserts fail if the handler never runs.
    bool ChangesShown = true, DownloadShown = true;
    const auto Watch = WhenModal(QStringLiteral("WCheckUpdate"), [&](QWidget* W) {
      Verdict = LabelText(W, "WLabel1");
      ChangesShown = Shows(W, "WLabel4");
      DownloadShown = Shows(W, "WDownload");
      // Every control in the window must have an accessible name.
      QVERIFY(mozaro::test::ControlsWithoutAccessibleName(W).isEmpty());
      mozaro::test::SaveScreenshot(W, QStringLiteral("CheckUpdate-old"));
      mozaro::test::PressKey(W, Qt::Key_Escape);
    });
    Window.ExecuteShow(false);
    QVERIFY(Watch->Handled);
    QCOMPARE(Verdict, Msg(u"LANG_OLD_UPDATE"));
    QVERIFY(!ChangesShown);
    QVERIFY(!DownloadShown);
  }

  void DownloadOpensTheDownloadPage() {
    TUpdateServer Server;
    Server.Answer = TUpdateServer::Http(200, "4.0\n\nA\n");
    qputenv(EnvUpdateAddress, Server.Url().toUtf8());
    QList<QUrl> Opened;
    // Records each URL instead of opening it; the hook is reset to nullptr afterwards so later
    // tests are unaffected.
    WebPageOpener = [&](const QUrl& Url) { Opened.append(Url); };
    TWCheckUpdate Window;
    // The watch handle is not kept here; the comparison on Opened shows the click happened.
    WhenModal(QStringLiteral("WCheckUpdate"), [](QWidget* W) { mozaro::test::ClickButton(W, QStringLiteral("WDownload")); });
    Window.ExecuteShow(false);
    WebPageOpener = nullptr;
    QCOMPARE(Opened, QList<QUrl>{QUrl(QString::fromLatin1(DownloadAddress))});
  }

  void AFailureShowsTheMessageWithTheCode_data() {
    QTest::addColumn<QByteArray>("Answer");
    QTest::addColumn<QString>("Code");
    QTest::newRow("500") << TUpdateServer::Http(500, "") << QStringLiteral("500");
    QTest::newRow("HTML") << TUpdateServer::Http(200, "<html></html>") << QStringLiteral("200");
    // An empty answer turns on Stall, and a time-out yields no status to compare against.
    QTest::newRow("stalled") << QByteArray() << QStringLiteral("");
  }
  void AFailureShowsTheMessageWithTheCode() {
    QFETCH(QByteArray, Answer);
    QFETCH(QString, Code);
    TUpdateServer Server;
    Server.Answer = Answer;
    Server.Stall = Answer.isEmpty();
    qputenv(EnvUpdateAddress, Server.Url().toUtf8());
    TWCheckUpdate Window;
    // A 300 ms read time-out makes the stalled row end quickly.
    Window.Limits().ReadTimeoutMs = 300;
    QString Text;
    bool WindowShown = false;
    const auto Watch = WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Text = LabelText(W, "qt_msgbox_label");
      // On failure only the message appears; the check window itself is never shown.
      WindowShown = Window.isVisible();
      if (QTest::currentDataTag() == QByteArray("500")) mozaro::test::SaveScreenshot(W, QStringLiteral("CheckUpdate-failed"));
      mozaro::test::PressKey(W, Qt::Key_Escape);
    });
    Window.ExecuteShow(false);
    QVERIFY(Watch->Handled);
    QCOMPARE(Server.Requests, 1);
    QVERIFY(!WindowShown);
    // The message is the LANG_BAD_CHECK_UPDATE text, a space, then the code as the last word, for
    // example "... 500".
    QVERIFY2(Text.startsWith(Msg(u"LANG_BAD_CHECK_UPDATE") + u' '), qPrintable(Text));
    if (!Code.isEmpty()) QCOMPARE(Text.section(u' ', -1), Code);
  }

  void AQuietCheckShowsNothingUnlessNewer() {
    TUpdateServer Server;
    Server.Answer = TUpdateServer::Http(500, "");
    qputenv(EnvUpdateAddress, Server.Url().toUtf8());
    TWCheckUpdate Window;
    // 500 is how long the watch waits. In quiet mode a failure shows no message, so the watch must
    // time out unhandled.
    const auto Watch = WhenModal(QStringLiteral("WMessage"), [](QWidget* W) { mozaro::test::PressKey(W, Qt::Key_Escape); }, 500);
    const TUpdateCheck Check = Window.ExecuteShow(true);
    QVERIFY(!Check.Offer);
    QTRY_VERIFY(Watch->TimedOut);
    QVERIFY(!Watch->Handled);
  }
};

// The macro supplies main() for this test class.
MOZARO_APP_TEST_MAIN(TCheckUpdateTest)
#include "tst_CheckUpdate.moc"
