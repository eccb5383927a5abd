// Private temporary folders, one per open project view, and the cleaning of those left by dead processes.
#pragma once

#include <QString>

namespace mozaro {

/// A folder only this user can enter (0700), made with mkdtemp under the system temp folder and named
/// "mozaro-<uid>-<pid>-XXXXXX", so that no other process can predict or share it. It is removed with its
/// contents (links inside are removed, never followed) when the object goes away.
class TTempFolder {
 public:
  /// Parent empty: the system temp folder.
  explicit TTempFolder(const QString& Parent = {});
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  bool IsValid() const { return !FPath.isEmpty(); }
  /// The folder path ending with "/"; empty when it could not be made.
  const QString& Path() const { return FPath; }

  /// Removes the folders of this user whose process no longer runs, from Parent (empty: the system temp
  /// folder). Only real folders named like ours and owned by this user are touched; returns how many went.
  static int CleanStale(const QString& Parent = {});

 private:
  QString FPath;
};

}  // namespace mozaro
