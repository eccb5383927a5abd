// One editor per user: the first start listens on a local socket, later starts hand their document over.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace mozaro::app {

/// The single-instance claim over a user-only QLocalServer. The server name is per user
/// ("mozaro-" + the user id) unless MOZARO_INSTANCE names another.
class TSingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit TSingleInstance(QObject* Parent = nullptr);
  ~TSingleInstance() override;

  /// The server name in use.
  static QString ServerName();

  /// True when this process is to run as the one instance: it now listens. A socket left by a
  /// crashed instance (nobody answers) is removed and claimed.
  bool Acquire();
  /// Sends the absolute path of Document to the running instance and waits for its answer; an
  /// empty Document sends nothing (the second start simply ends). False when no instance answered.
  static bool HandOver(const QString& Document, int TimeoutMs = 5000);
  /// Stops listening (also done on destruction).
  void Release();

 signals:
  /// A later start handed this document over (an absolute path of a regular file).
  void DocumentReceived(const QString& Path);

 private:
  void Accept();
  QLocalServer* FServer = nullptr;
};

}  // namespace mozaro::app
