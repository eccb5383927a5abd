// A general list of name and value pairs with a tag file of its own.
#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace mozaro {

class TSonTag;

/// One pair of TManagerTag: stored as a tag named Name whose value is Value.
class TManagerTagItem {
 public:
  TManagerTagItem() = default;
  TManagerTagItem(QString Name, QString Value) : FName(std::move(Name)), FValue(std::move(Value)) {}

  const QString& Name() const { return FName; }
  void SetName(QString Value) { FName = std::move(Value); }
  const QString& Value() const { return FValue; }
  void SetValue(QString Value) { FValue = std::move(Value); }

  /// Name and value from Tag.
  void LoadSonTags(const TSonTag& Tag);
  /// Adds one child to Parent with this item's name and value.
  void SaveSonTags(TSonTag& Parent) const;

 private:
  QString FName;
  QString FValue;
};

/// Name and value pairs in order; names may repeat. The file's root is "ManagerTag" with one child per
/// item. Reading appends to the list without clearing it.
class TManagerTag {
 public:
  static constexpr QStringView RootTag = u"ManagerTag";

  TManagerTag() = default;
  TManagerTag(const TManagerTag&) = delete;
  TManagerTag& operator=(const TManagerTag&) = delete;

  int Count() const { return int(FList.size()); }
  TManagerTagItem& Items(int Index) const { return *FList[size_t(Index)]; }
  /// Appends a new item and returns it.
  TManagerTagItem& Add(QString Name, QString Value);
  /// Frees every item, the last first.
  void Clear();

  /// Appends the file's children as items. Always true; a missing, empty, malformed or oversized file, or
  /// one with another root, adds nothing (LastError() says why).
  bool LoadSon(const QString& Name);
  /// Writes the list atomically; false when Name is empty or the write fails (the old file then stays).
  [[nodiscard]] bool SaveSon(const QString& Name);
  const QString& LastError() const { return FLastError; }

  /// One item per child of Parent, appended.
  void LoadSonTags(const TSonTag& Parent);
  /// One child of Parent per item, in list order.
  void SaveSonTags(TSonTag& Parent) const;

 private:
  std::vector<std::unique_ptr<TManagerTagItem>> FList;
  QString FLastError;
};

/// The program-wide tag list, made on first use.
TManagerTag& ManagerTag();

}  // namespace mozaro
