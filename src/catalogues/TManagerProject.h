// The list of recently used project files.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace mozaro {

class TSonTag;

/// Recently used project paths, most recent first, unique when compared ignoring case, never more than
/// Depth() after an addition. Kept in a tag file whose root is "ManagerProject": "Depth", then one
/// "Project" per entry from the oldest to the most recent, so that reading a file this list wrote gives
/// the same list again, also when it is read into a list that already holds those entries.
class TManagerProject {
 public:
  static constexpr QStringView RootTag = u"ManagerProject";
  static constexpr QStringView DepthTag = u"Depth";
  static constexpr QStringView ProjectTag = u"Project";
  static constexpr int32_t DefaultDepth = 5;
  /// Depth values read from a file are clamped to 0 … MaxDepth, so a file cannot make the list unbounded.
  static constexpr int32_t MaxDepth = 100;
  /// Entries read from a file longer than this, or holding control characters, are skipped.
  static constexpr int MaxPathLength = 4096;

  TManagerProject() = default;
  TManagerProject(const TManagerProject&) = delete;
  TManagerProject& operator=(const TManagerProject&) = delete;

  /// The file the list was last read from; the default target of SaveSon.
  const QString& Name() const { return FName; }
  int32_t Depth() const { return FDepth; }
  /// A depth of 0 or less empties the list at the next addition.
  void SetDepth(int32_t Value) { FDepth = Value; }
  /// The paths, most recent first.
  const QStringList& List() const { return FList; }
  int Count() const { return int(FList.size()); }
  const QString& Items(int Index) const { return FList[Index]; }
  void Clear() { FList.clear(); }

  /// Makes Name the most recent entry, as given (untrimmed): an entry equal to it ignoring case is removed
  /// first, and the oldest entries beyond Depth() are dropped. Does nothing when Name is blank.
  void AddProject(const QString& Name);
  /// Removes the entry equal to Name ignoring case; false when there is none.
  bool RemoveProject(const QString& Name);

  /// Adds the file's entries, oldest first, through AddProject; the list is not emptied first. Always
  /// true. A missing, empty, malformed or oversized file, or one with another root, changes nothing
  /// (LastError() says why). A "Depth" that is not an integer is skipped and a blank, over-long or
  /// control-character entry is skipped, each with a warning; the rest loads.
  bool LoadSon(const QString& Name);
  /// Writes the list atomically to Name, or to Name() when Name is empty; Name() is not changed. False
  /// when there is no target or the write fails; the list and an existing file are then unchanged.
  [[nodiscard]] bool SaveSon(const QString& Name = {});
  const QString& LastError() const { return FLastError; }

  void LoadSonTags(const TSonTag& Root);
  void SaveSonTags(TSonTag& Root) const;

 private:
  QString FName;
  int32_t FDepth = DefaultDepth;
  QStringList FList;
  QString FLastError;
};

/// The program-wide recent-project list, made on first use.
TManagerProject& ManagerProject();

}  // namespace mozaro
