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

  /// The server name in use: MOZARO_INSTANCE, else "mozaro.socket" in the user's runtime folder,
  /// else in PrivateFolder of the temp folder; empty when none of them can be had safely.
  static QString ServerName();
  /// Parent's "mozaro-<uid>" folder, made with access for this user only; empty when it exists as
  /// anything else (a link, another owner, open to others).
  static QString PrivateFolder(const QString& Parent);

  /// True when this process is to run as the one instance: it now listens. A socket left by a
  /// crashed instance (nobody answers) is removed and claimed.
  bool Acquire();
  /// Sends the absolute path of Document to the running instance and waits for its answer; an
  /// empty Document sends nothing (the second start simply ends). False when no instance answered,
  /// or the one listening runs as another user (it is told nothing).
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
