// The tag tree: named nodes with a text value and ordered children, as every .son file holds.
#pragma once

#include "raster/TColor32.h"
#include "storage/SonValue.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace mozaro {

/// One tag of a tag tree: a name, a text value (empty when absent) and children in creation
/// order; names may repeat. A tag owns its children; Parent() is a back reference. Tags move
/// but do not copy. The typed helpers write and read values in the file conventions of
/// SonValue.h; the value readers throw EConvertError on malformed text.
class TSonTag {
 public:
  TSonTag() = default;
  explicit TSonTag(QString Name, QString Value = {});
  TSonTag(const TSonTag&) = delete;
  TSonTag& operator=(const TSonTag&) = delete;
  /// The new tag has no parent; the children move along and point to it.
  TSonTag(TSonTag&& Source) noexcept;
  /// Takes name, value and children; keeps this tag's own place in its tree.
  TSonTag& operator=(TSonTag&& Source) noexcept;
  ~TSonTag();

  const QString& Name() const { return FName; }
  void SetName(QString Name) { FName = std::move(Name); }
  const QString& Value() const { return FValue; }
  void SetValue(QString Value) { FValue = std::move(Value); }
  /// Not owned; null for a root.
  TSonTag* Parent() const { return FParent; }

  // ---- children ----

  int Count() const { return int(FTags.size()); }
  TSonTag& Items(int Index) { return *FTags[size_t(Index)]; }
  const TSonTag& Items(int Index) const { return *FTags[size_t(Index)]; }
  /// Appends a new last child and returns it.
  TSonTag& CreateTag(QString Name = {}, QString Value = {});
  /// Null when there are no children.
  TSonTag* FirstTag() const;
  /// The next sibling in creation order; null for the last child and for a root.
  TSonTag* Next() const;
  /// The first child of exactly that name (case-sensitive), or null.
  TSonTag* FindTag(QStringView Name) const;
  /// The last child of that name, or null: what reading the children in order and letting
  /// each one overwrite the previous would leave.
  TSonTag* FindLastTag(QStringView Name) const;
  void ClearTags();
  /// Removes and frees Tag when it is a child of this tag; false otherwise.
  bool DeleteTag(const TSonTag* Tag);
  /// Equal names, values and children, recursively (parents are not compared).
  bool SameTree(const TSonTag& Other) const;

  // ---- writing values: each appends a child and returns it ----

  TSonTag& Add(QString Name, QString Value) { return CreateTag(std::move(Name), std::move(Value)); }
  TSonTag& AddInt(QString Name, int64_t V) { return CreateTag(std::move(Name), IntToSon(V)); }
  TSonTag& AddBool(QString Name, bool V) { return CreateTag(std::move(Name), BoolToSon(V)); }
  TSonTag& AddFloat(QString Name, float V) { return CreateTag(std::move(Name), FloatToSon(V)); }
  TSonTag& AddColor(QString Name, TColor32 V) { return CreateTag(std::move(Name), ColorToSon(V)); }
  template <typename E>
    requires std::is_enum_v<E>
  TSonTag& AddOrdinal(QString Name, E V) {
    return AddInt(std::move(Name), int64_t(static_cast<std::underlying_type_t<E>>(V)));
  }

  // ---- reading this tag's value (EConvertError on malformed text) ----

  int32_t ValueInt() const { return SonToInt(FValue); }
  int64_t ValueInt64() const { return SonToInt64(FValue); }
  bool ValueBool() const { return SonToBool(FValue); }
  float ValueFloat() const { return SonToFloat(FValue); }
  TColor32 ValueColor() const { return SonToColor(FValue); }

  // ---- reading a child's value into Target; do nothing when the child is missing ----
  // The last child of the name counts. Return whether it was there; EConvertError as above.

  bool ReadString(QStringView Name, QString& Target) const;
  bool ReadInt(QStringView Name, int32_t& Target) const;
  bool ReadInt64(QStringView Name, int64_t& Target) const;
  bool ReadBool(QStringView Name, bool& Target) const;
  bool ReadFloat(QStringView Name, float& Target) const;
  bool ReadColor(QStringView Name, TColor32& Target) const;

  // ---- range-for over the children ----

  template <typename T, typename Base>
  class TIterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;
    TIterator() = default;
    explicit TIterator(Base It) : FIt(It) {}
    T& operator*() const { return **FIt; }
    T* operator->() const { return FIt->get(); }
    TIterator& operator++() {
      ++FIt;
      return *this;
    }
    TIterator operator++(int) { return TIterator(FIt++); }
    bool operator==(const TIterator&) const = default;

   private:
    Base FIt{};
  };
  using iterator = TIterator<TSonTag, std::vector<std::unique_ptr<TSonTag>>::iterator>;
  using const_iterator = TIterator<const TSonTag, std::vector<std::unique_ptr<TSonTag>>::const_iterator>;
  iterator begin() { return iterator(FTags.begin()); }
  iterator end() { return iterator(FTags.end()); }
  const_iterator begin() const { return const_iterator(FTags.begin()); }
  const_iterator end() const { return const_iterator(FTags.end()); }

 private:
  void AdoptChildren();

  QString FName;
  QString FValue;
  std::vector<std::unique_ptr<TSonTag>> FTags;
  TSonTag* FParent = nullptr;  // not owned
  size_t FIndex = 0;           // own position in FParent->FTags, so Next() is O(1)
};

}  // namespace mozaro
