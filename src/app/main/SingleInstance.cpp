// One editor per user.
#include "app/main/SingleInstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include "app/toolkit/Global.h"

namespace mozaro::app {

namespace {

/// Longest path a hand-over carries; anything longer is no file name of ours.
constexpr qint64 MaxMessage = 64 * 1024;

}  // namespace

TSingleInstance::TSingleInstance(QObject* Parent) : QObject(Parent) {}

TSingleInstance::~TSingleInstance() { Release(); }

QString TSingleInstance::ServerName() {
  const QString Override = qEnvironmentVariable(EnvInstanceName);
  if (!Override.isEmpty()) return Override;
  // The user's runtime folder is private to the user; elsewhere Qt puts the socket in the temp folder.
  const QString Runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!Runtime.isEmpty() && QFileInfo(Runtime).isDir()) return Runtime + QStringLiteral("/mozaro.socket");
  return QStringLiteral("mozaro-%1").arg(::getuid());
}

bool TSingleInstance::Acquire() {
  if (FServer) return true;
  const QString Name = ServerName();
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
    connect(Socket, &QLocalSocket::readyRead, this, [this, Socket] {
      if (Socket->bytesAvailable() > MaxMessage) {
        Socket->abort();
        return;
      }
      if (!Socket->canReadLine()) return;
      const QString Path = QString::fromUtf8(Socket->readLine(MaxMessage)).chopped(1);
      Socket->write("1\n");
      Socket->flush();
      Socket->disconnectFromServer();
      const QFileInfo Info(Path);
      if (Info.isAbsolute() && Info.isFile()) emit DocumentReceived(Info.absoluteFilePath());
    });
  }
}

bool TSingleInstance::HandOver(const QString& Document, int TimeoutMs) {
  QLocalSocket Socket;
  Socket.connectToServer(ServerName());
  if (!Socket.waitForConnected(TimeoutMs)) return false;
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
