// The start-up parts that meet the desktop: file types written for the user, the single instance.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QMimeDatabase>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>
#include <thread>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/main/FileTypes.h"
#include "app/main/SingleInstance.h"
#include "harness/AppHarness.h"

using namespace mozaro::app;

class TStartupPartsTest : public QObject {
  Q_OBJECT
 private slots:
  void FileTypesAreWrittenOnceAndReadBack() {
    qunsetenv("MOZARO_NO_REGISTER");
    const QString DataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString Exe = QStringLiteral("/opt/my apps/mozaro%1/mozaro").arg(QStringLiteral("$x"));
    TFileTypeFiles Files;
    QVERIFY(RegisterFileTypes(Exe, DataHome, QString(), &Files));
    qputenv("MOZARO_NO_REGISTER", "1");
    QVERIFY(QFileInfo::exists(Files.DesktopFile));
    QVERIFY(QFileInfo::exists(Files.MimePackage));
    QFile Desktop(Files.DesktopFile);
    QVERIFY(Desktop.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Desktop.readAll());
    // Quoted, with "$" escaped and the percent sign doubled, then the string escaping.
    QVERIFY2(Text.contains(QStringLiteral("Exec=\"/opt/my apps/mozaro\\\\$x/mozaro\" %f")), qPrintable(Text));
    QVERIFY(Text.contains(QStringLiteral("MimeType=application/x-mozaro-project;application/x-mozaro-template;")));

    // A second start with the same program writes nothing.
    const QDateTime Before = QFileInfo(Files.DesktopFile).lastModified();
    qunsetenv("MOZARO_NO_REGISTER");
    QVERIFY(RegisterFileTypes(Exe, DataHome, QString()));
    qputenv("MOZARO_NO_REGISTER", "1");
    QCOMPARE(QFileInfo(Files.DesktopFile).lastModified(), Before);

    // The mime database (first used here) sees the two types through the desktop's mime database.
    QMimeDatabase Db;
    QCOMPARE(Db.mimeTypeForFile(DataHome + QStringLiteral("/x.cpf"), QMimeDatabase::MatchExtension).name(),
             QStringLiteral("application/x-mozaro-project"));
    QCOMPARE(Db.mimeTypeForFile(DataHome + QStringLiteral("/X.CTF"), QMimeDatabase::MatchExtension).name(),
             QStringLiteral("application/x-mozaro-template"));
    QVERIFY(Db.mimeTypeForName(QStringLiteral("application/x-mozaro-project")).inherits(QStringLiteral("application/zip")));

    const QString Validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!Validate.isEmpty()) {
      QProcess P;
      P.start(Validate, {Files.DesktopFile});
      QVERIFY(P.waitForFinished(30000));
      QVERIFY2(P.exitCode() == 0, P.readAllStandardOutput().constData());
    }
  }

  // The installed desktop entry and mime package say what the per-user ones say.
  void PackagingFilesMatchTheProgram() {
    QFile Mime(QStringLiteral(MOZARO_SOURCE_ROOT "/packaging/mozaro-mime.xml"));
    QVERIFY(Mime.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(Mime.readAll()), MimePackageText());
    QFile Desktop(QStringLiteral(MOZARO_SOURCE_ROOT "/packaging/mozaro.desktop"));
    QVERIFY(Desktop.open(QIODevice::ReadOnly));
    QString Expected = DesktopEntryText(QStringLiteral("mozaro"));
    Expected.replace(QStringLiteral("Exec=\"mozaro\" %f"), QStringLiteral("Exec=mozaro %f"));
    QCOMPARE(QString::fromUtf8(Desktop.readAll()), Expected);
  }

  void NothingIsWrittenWhenRegistrationIsOff() {
    const QString DataHome = QDir::tempPath() + QStringLiteral("/off");
    QVERIFY(RegisterFileTypes(QStringLiteral("/usr/bin/mozaro"), DataHome, QString()));
    QVERIFY(!QFileInfo::exists(DataHome));
  }

  void SecondStartHandsItsDocumentOver() {
    qputenv("MOZARO_INSTANCE", QFile::encodeName(QDir::tempPath() + QStringLiteral("/instance-a")));
    TSingleInstance First;
    QVERIFY(First.Acquire());
    TSingleInstance Second;
    QVERIFY(!Second.Acquire());
    QSignalSpy Received(&First, &TSingleInstance::DocumentReceived);
    const QString Doc = QDir::tempPath() + QStringLiteral("/handed.cpf");
    QFile F(Doc);
    QVERIFY(F.open(QIODevice::WriteOnly));
    F.close();
    // -1 while the client waits, then its answer (the server runs on this thread's event loop).
    std::atomic<int> Answered{-1};
    std::thread Client([&] { Answered = TSingleInstance::HandOver(Doc) ? 1 : 0; });
    QTRY_COMPARE_WITH_TIMEOUT(Received.count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(Answered != -1, 10000);
    Client.join();
    QCOMPARE(Answered.load(), 1);
    QCOMPARE(Received.at(0).at(0).toString(), Doc);

    // Not a regular file: answered, but nothing is opened.
    Answered = -1;
    std::thread Client2([&] { Answered = TSingleInstance::HandOver(QDir::tempPath() + QStringLiteral("/none.cpf")) ? 1 : 0; });
    QTRY_VERIFY_WITH_TIMEOUT(Answered != -1, 10000);
    Client2.join();
    QCOMPARE(Answered.load(), 1);
    QCOMPARE(Received.count(), 1);

    // Nobody listening: the hand-over says so.
    First.Release();
    QVERIFY(!TSingleInstance::HandOver(Doc, 500));
  }

  // Without a runtime folder the socket lives in a private folder of ours, never under a fixed name
  // in the shared temp folder; a folder others can enter, or a link, is not used.
  void SocketFolderIsPrivate() {
    qunsetenv("MOZARO_INSTANCE");
    const QByteArray Runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString Name = TSingleInstance::ServerName();
    qputenv("XDG_RUNTIME_DIR", Runtime);
    QVERIFY2(Name.startsWith(QDir::tempPath() + QStringLiteral("/mozaro-")), qPrintable(Name));
    const QFileInfo Folder(QFileInfo(Name).path());
    QVERIFY(Folder.isDir());
    QCOMPARE(Folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                     QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());

    const QString Open = QDir::tempPath() + QStringLiteral("/open");
    QVERIFY(QDir().mkpath(Open + QStringLiteral("/mozaro-%1").arg(::getuid())));
    QVERIFY(QFile::setPermissions(Open + QStringLiteral("/mozaro-%1").arg(::getuid()),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther));
    QCOMPARE(TSingleInstance::PrivateFolder(Open), QString());
    const QString Linked = QDir::tempPath() + QStringLiteral("/linked");
    QVERIFY(QDir().mkpath(Linked));
    QVERIFY(QFile::link(Folder.absoluteFilePath(), Linked + QStringLiteral("/mozaro-%1").arg(::getuid())));
    QCOMPARE(TSingleInstance::PrivateFolder(Linked), QString());
  }

  // Hand-over messages that are no document of this user open nothing: too long, not an absolute
  // path of a regular file, broken text, or sent by another user (who cannot even connect).
  void MI02_BadHandOversOpenNothing_data() {
    QTest::addColumn<QByteArray>("Message");
    QTest::addColumn<bool>("OtherUser");
    const QByteArray Doc = QFile::encodeName(QDir::tempPath() + QStringLiteral("/real.cpf"));
    QTest::newRow("oversized") << QByteArray(70 * 1024, 'a') << false;
    QTest::newRow("oversized with a newline") << (Doc + QByteArray(70 * 1024, 'a') + '\n') << false;
    QTest::newRow("relative path") << QByteArray("real.cpf\n") << false;
    QTest::newRow("a folder") << (QFile::encodeName(QDir::tempPath()) + '\n') << false;
    QTest::newRow("NUL inside") << (Doc + QByteArray(1, '\0') + "x\n") << false;
    QTest::newRow("not UTF-8") << (QFile::encodeName(QDir::tempPath()) + "/\xff\xfe.cpf\n") << false;
    QTest::newRow("another user") << (Doc + '\n') << true;
  }
  void MI02_BadHandOversOpenNothing() {
    QFETCH(QByteArray, Message);
    QFETCH(bool, OtherUser);
    if (OtherUser && ::getuid() != 0) QSKIP("acting as another user needs root (CI runs as root)");
    const QString Name = QDir::tempPath() + QStringLiteral("/instance-mi02");
    qputenv("MOZARO_INSTANCE", QFile::encodeName(Name));
    QFile Real(QDir::tempPath() + QStringLiteral("/real.cpf"));
    QVERIFY(Real.open(QIODevice::WriteOnly));
    Real.close();
    TSingleInstance Server;
    QVERIFY(Server.Acquire());
    QSignalSpy Received(&Server, &TSingleInstance::DocumentReceived);
    // The client is a child process with raw sockets: it can take another user's id. Everything it
    // needs is made before the fork (the child of a threaded process may not allocate).
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    const QByteArray Path = QFile::encodeName(Name);
    std::memcpy(Address.sun_path, Path.constData(), std::min<size_t>(Path.size(), sizeof Address.sun_path - 1));
    // The child's verdict comes through a pipe (children may be reaped by the process's own handler).
    int Pipe[2];
    QCOMPARE(::pipe(Pipe), 0);
    const pid_t Child = ::fork();
    if (Child == 0) {
      const auto Done = [&](char Code) {
        (void)::write(Pipe[1], &Code, 1);
        ::_exit(0);
      };
      if (OtherUser && (::setgid(65534) != 0 || ::setuid(65534) != 0)) Done('3');
      const int Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (::connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) Done(OtherUser ? '0' : '4');
      if (OtherUser) Done('5');  // another user must not get through
      const char* Data = Message.constData();
      for (qsizetype Left = Message.size(); Left > 0;) {
        const ssize_t N = ::write(Fd, Data, size_t(Left));
        if (N <= 0) break;
        Data += N;
        Left -= N;
      }
      ::close(Fd);
      Done('0');
    }
    QVERIFY(Child > 0);
    ::close(Pipe[1]);
    ::fcntl(Pipe[0], F_SETFL, O_NONBLOCK);
    char Verdict = 0;
    // The macro evaluates its condition again at the end: the byte read once stays read.
    QTRY_VERIFY_WITH_TIMEOUT(Verdict != 0 || ::read(Pipe[0], &Verdict, 1) == 1, 10000);
    ::close(Pipe[0]);
    ::waitpid(Child, nullptr, WNOHANG);
    QCOMPARE(Verdict, '0');
    QTest::qWait(100);
    QCOMPARE(Received.count(), 0);
    // The server still answers a good hand-over afterwards.
    std::atomic<int> Answered{-1};
    std::thread Client([&] { Answered = TSingleInstance::HandOver(Real.fileName()) ? 1 : 0; });
    QTRY_VERIFY_WITH_TIMEOUT(Answered != -1, 10000);
    Client.join();
    QCOMPARE(Answered.load(), 1);
    QCOMPARE(Received.count(), 1);
  }

  void StaleSocketDoesNotPreventStarting() {
    const QString Name = QDir::tempPath() + QStringLiteral("/instance-stale");
    qputenv("MOZARO_INSTANCE", QFile::encodeName(Name));
    // A crashed instance leaves its socket file behind with nobody listening.
    QFile Stale(Name);
    QVERIFY(Stale.open(QIODevice::WriteOnly));
    Stale.close();
    QVERIFY(QFileInfo::exists(Name));
    TSingleInstance Instance;
    QVERIFY(Instance.Acquire());
    TSingleInstance Other;
    QVERIFY(!Other.Acquire());
  }
};

int main(int argc, char** argv) {
  mozaro::test::TAppSandbox Sandbox;
  QApplication App(argc, argv);
  TStartupPartsTest Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_StartupParts.moc"
