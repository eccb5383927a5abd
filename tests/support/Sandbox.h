// A private home for one test case: HOME, the XDG folders and TMPDIR point into a fresh folder,
// and before/after snapshots tell what a case created, changed or removed there.
#pragma once

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mozaro::test {

/// What a snapshot keeps of one file-system entry (never following links).
struct TSandboxEntry {
  char Kind = '?';  ///< 'f' file, 'd' folder, 'l' link, 'p' FIFO, 's' socket, 'c'/'b' device
  uint32_t Mode = 0;
  int64_t Size = 0;
  int64_t MTimeNs = 0;
  uint64_t Inode = 0;
  std::string Digest;  ///< content hash of regular files, link target of links
  bool operator==(const TSandboxEntry&) const = default;
};

/// Every entry below the snapshot's folders, by absolute path.
using TSandboxSnapshot = std::map<std::string, TSandboxEntry>;

/// One fresh folder with home/, config/, data/, cache/, runtime/ (0700) and tmp/, and the process
/// environment pointed at them while the object lives (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
/// XDG_CACHE_HOME, XDG_RUNTIME_DIR, TMPDIR). Qt reads these variables on every call of
/// QDir::tempPath / QStandardPaths, so one sandbox per test case works in process; the previous
/// values come back on destruction and the folder is removed.
class TSandbox {
 public:
  TSandbox();
  ~TSandbox();
  TSandbox(const TSandbox&) = delete;
  TSandbox& operator=(const TSandbox&) = delete;

  bool IsValid() const { return !FRoot.isEmpty(); }
  /// The sandbox folder, without a trailing "/".
  const QString& Root() const { return FRoot; }
  QString Home() const { return FRoot + QStringLiteral("/home"); }
  QString Config() const { return FRoot + QStringLiteral("/config"); }
  QString Data() const { return FRoot + QStringLiteral("/data"); }
  QString Cache() const { return FRoot + QStringLiteral("/cache"); }
  QString Runtime() const { return FRoot + QStringLiteral("/runtime"); }
  QString Temp() const { return FRoot + QStringLiteral("/tmp"); }
  /// A folder for the case's own inputs; it is part of the snapshot like the rest.
  QString Work() const { return FRoot + QStringLiteral("/work"); }

  /// Also snapshot Folder (outside the sandbox, e.g. the folder of a file being opened).
  void Watch(const QString& Folder) { FWatched.append(Folder); }

  /// The environment of a child process run inside the sandbox.
  QProcessEnvironment Environment() const;

  /// The sandbox and the watched folders, now.
  TSandboxSnapshot Snapshot() const;

  /// Differences between two snapshots ("created X", "changed X", "removed X"), leaving out the paths
  /// at or below any of Allowed (folders with or without a trailing "/").
  static QStringList Changes(const TSandboxSnapshot& Before, const TSandboxSnapshot& After,
                             const QStringList& Allowed = {});

  /// Changes since Before outside Allowed, as one string for an assertion message ("" when none).
  QString ChangesSince(const TSandboxSnapshot& Before, const QStringList& Allowed = {}) const;

 private:
  QString FRoot;
  QStringList FWatched;
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

/// A test whose every case runs in its own sandbox; snapshot the state with Before = Box->Snapshot()
/// and compare with ExpectNoChanges.
class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Fails the test with the list of changes outside Allowed since Before.
  void ExpectNoChanges(const TSandboxSnapshot& Before, const QStringList& Allowed = {}) const;

  std::unique_ptr<TSandbox> Box;
};

}  // namespace mozaro::test
