// One editor per user.
#include "app/main/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/toolkit/Global.h"
#include "catalogues/ProgramMessages.h"

namespace mozaro::app {

namespace {

/// Longest path a hand-over carries; anything longer is no file name of ours.

/// True when the process at the other end of Socket runs as this user: our paths go to our own
/// editor only, and only our own starts may open documents in it.
bool PeerIsThisUser(const QLocalSocket& Socket) {
  ucred Peer{};
  socklen_t Size = sizeof Peer;
  const int Fd = int(Socket.socketDescriptor());
  if (Fd < 0 || ::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &Peer, &Size) != 0 || Size != sizeof Peer) return false;
  return Peer.uid == ::getuid();
}

}  // namespace

QString TSingleInstance::PrivateFolder(const QString& Parent) {
  // A folder of ours that nobody else can enter: made 0700, or found as a real folder (not a link)
  // owned by this user with no access for others.
  const QString Folder = Parent + QStringLiteral("/mozaro-%1").arg(::getuid());
  const QByteArray Path = QFile::encodeName(Folder);
  if (::mkdir(Path.constData(), 0700) != 0 && errno != EEXIST) return QString();
  struct stat Info {};
  if (::lstat(Path.constData(), &Info) != 0 || !S_ISDIR(Info.st_mode) || Info.st_uid != ::getuid() ||
      (Info.st_mode & 077) != 0)
    return QString();
  return Folder;
}

TSingleInstance::TSingleInstance(QObject* Parent) : QObject(Parent) {}

TSingleInstance::~TSingleInstance() { Release(); }

QString TSingleInstance::ServerName() {
  const QString Override = qEnvironmentVariable(EnvInstanceName);
  if (!Override.isEmpty()) return Override;
  // The user's runtime folder is private to the user; elsewhere Qt puts the socket in the temp folder.
  const QString Runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!Runtime.isEmpty() && QFileInfo(Runtime).isDir()) return Runtime + QStringLiteral("/mozaro.socket");
  // Without it, never a fixed name in the shared temp folder (another user could listen there
  // first): a private folder of ours inside it.
  const QString Folder = PrivateFolder(QDir::tempPath());
  return Folder.isEmpty() ? QString() : Folder + QStringLiteral("/mozaro.socket");
}

bool TSingleInstance::Acquire() {
  if (FServer) return true;
  const QString Name = ServerName();
  if (Name.isEmpty()) {
    qWarning("single instance: no private place for the socket; running on its own");
    return true;
  }
  // Someone answering means a live instance.
  {
    QLocalSocket Probe;
    Probe.connectToServer(Name);
    if (Probe.waitForConnected(1000)) {
      Probe.disconnectFromServer();
      return false;
    }
  }
  auto* Server = new QLocalServer(this);
  Server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!Server->listen(Name)) {
    // Nobody answered, so the socket is stale: remove it and listen again.
    QLocalServer::removeServer(Name);
    if (!Server->listen(Name)) {
      qWarning("single instance: cannot listen on %s: %s", qPrintable(Name), qPrintable(Server->errorString()));
      delete Server;
      // Run anyway: a second editor is better than none.
      return true;
    }
  }
  FServer = Server;
  connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
  return true;
}

void TSingleInstance::Release() {
  if (!FServer) return;
  FServer->close();
  delete FServer;
  FServer = nullptr;
}

void TSingleInstance::Accept() {
  while (QLocalSocket* Socket = FServer->nextPendingConnection()) {
    connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
    if (!PeerIsThisUser(*Socket)) {
      Socket->abort();
      continue;
    }
    connect(Socket, &QLocalSocket::readyRead, this, [this, Socket] {
      if (Socket->bytesAvailable() > MaxHandOverMessage) {
        Socket->abort();
        return;
      }
      if (!Socket->canReadLine()) return;
      const std::optional<QString> Path = ParseHandOverMessage(Socket->readLine(MaxHandOverMessage));
      Socket->write("1\n");
      Socket->flush();
      Socket->disconnectFromServer();
      if (!Path) return;
      const QFileInfo Info(*Path);
      if (Info.isFile()) emit DocumentReceived(Info.absoluteFilePath());
    });
  }
}

bool TSingleInstance::HandOver(const QString& Document, int TimeoutMs) {
  const QString Name = ServerName();
  if (Name.isEmpty()) return false;
  QLocalSocket Socket;
  Socket.connectToServer(Name);
  if (!Socket.waitForConnected(TimeoutMs)) return false;
  if (!PeerIsThisUser(Socket)) return false;
  if (Document.isEmpty()) {
    Socket.disconnectFromServer();
    return true;
  }
  const QByteArray Message = QFileInfo(Document).absoluteFilePath().toUtf8() + '\n';
  Socket.write(Message);
  if (!Socket.waitForBytesWritten(TimeoutMs)) return false;
  if (!Socket.waitForReadyRead(TimeoutMs)) return false;
  return Socket.readLine(8).startsWith('1');
}

}  // namespace mozaro::app
