// Properties declared once, as rows of a table: from a row follow the value's history name, its
// tag, its default, its range, the setter's limit-and-compare, how undo and redo write it back,
// how it is read from a tree and written to one, and how Assign copies it. A class keeps one
// template member that records and stores a change its own way (ChangeProperty); a row may name
// the class's virtual Change operation for it, which then does that.
#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

#include "history/TGR32_History.h"
#include "history/TGR32_HistoryNote.h"
#include "history/THistoryHandler.h"
#include "history/THistoryValue.h"
#include "raster/TColor32.h"
#include "storage/TSonTag.h"

namespace mozaro {

/// How a property's value is kept in a tree and offered to the user.
enum class TPropertyKind : uint8_t { pkBoolean, pkFloat, pkInteger, pkColor, pkOrdinal, pkText };

/// The values a property accepts. Bounded: Min … Max is what the user is offered; Clamped: the
/// setter also limits values into it (files and callers included).
struct TPropertyRange {
  bool Bounded = false;
  double Min = 0;
  double Max = 0;
  bool Clamped = false;
};
/// Any value of the property's type.
inline constexpr TPropertyRange AnyValue{};
/// Offered over Min … Max; the setter takes any value.
constexpr TPropertyRange Offered(double Min, double Max) { return {true, Min, Max, false}; }
/// The setter limits values into Min … Max.
constexpr TPropertyRange Limited(double Min, double Max) { return {true, Min, Max, true}; }

/// What a dialog or the command line reads of a property: names, kind, default and range.
struct TPropertyInfo {
  QStringView Name;  // the history value's suffix (".Angle")
  QStringView Tag;   // the tree's tag; empty when the property is not stored by its table
  TPropertyKind Kind;
  double Default;
  TPropertyRange Range;
};

namespace detail {

template <typename V>
constexpr TPropertyKind PropertyKind() {
  using enum TPropertyKind;
  if constexpr (std::is_same_v<V, bool>) return pkBoolean;
  else if constexpr (std::is_floating_point_v<V>) return pkFloat;
  else if constexpr (std::is_same_v<V, TColor32>) return pkColor;
  else if constexpr (std::is_enum_v<V>) return pkOrdinal;
  else if constexpr (std::is_integral_v<V>) return pkInteger;
  else {
    static_assert(std::is_same_v<V, QString>, "a property is a Boolean, number, colour, enumeration or text");
    return pkText;
  }
}

template <typename V>
constexpr double DefaultNumber(const V& Value) {
  if constexpr (std::is_same_v<V, QString>) return 0;
  else if constexpr (std::is_enum_v<V>) return double(static_cast<std::underlying_type_t<V>>(Value));
  else return double(Value);
}

}  // namespace detail

/// One row: the history value's suffix, the tag, the field, its default, its range and the
/// class's Change operation for it (null: the class's ChangeProperty is called directly).
template <typename Owner, typename V>
struct TProperty {
  using Value = V;
  QStringView Name;
  QStringView Tag;
  V Owner::*Field;
  V Default;
  TPropertyRange Range = AnyValue;
  void (Owner::*Change)(V) = nullptr;

  TPropertyInfo Info() const {
    return {Name, Tag, detail::PropertyKind<V>(), detail::DefaultNumber(Default), Range};
  }
  /// Value within the range when the row limits it (not-a-number becomes the default).
  V Limit(V Value) const {
    if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) {
      if (!Range.Clamped) return Value;
      if constexpr (std::is_floating_point_v<V>)
        if (Value != Value) return Default;
      return V(std::clamp(double(Value), Range.Min, Range.Max));
    } else {
      return Value;
    }
  }
};

/// A row of a property table (a std::tuple of rows, in the order the tree keeps the tags).
template <typename Owner, typename V>
constexpr TProperty<Owner, V> Property(QStringView Name, QStringView Tag, V Owner::*Field, V Default,
                                       TPropertyRange Range = AnyValue, void (Owner::*Change)(V) = nullptr) {
  return {Name, Tag, Field, Default, Range, Change};
}
/// A row whose changes go through the class's (virtual) Change operation.
template <typename Owner, typename V>
constexpr TProperty<Owner, V> Property(QStringView Name, QStringView Tag, V Owner::*Field, V Default,
                                       void (Owner::*Change)(V), TPropertyRange Range = AnyValue) {
  return {Name, Tag, Field, Default, Range, Change};
}

namespace Properties {

/// Calls F(Row) for every row of Table, in order.
template <typename Table, typename F>
void ForEach(const Table& Rows, F&& Each) {
  std::apply([&](const auto&... Row) { (Each(Row), ...); }, Rows);
}

/// Calls F(Row) for rows From … To − 1 of Table, in order: for a class whose tags or values
/// written by hand sit between its rows.
template <std::size_t From, std::size_t To, typename Table, typename F>
void ForEachIn(const Table& Rows, F&& Each) {
  static_assert(From <= To && To <= std::tuple_size_v<Table>, "rows From … To − 1 of the table");
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (Each(std::get<From + I>(Rows)), ...);
  }(std::make_index_sequence<To - From>{});
}

/// The rows' descriptions, for dialogs and the command line.
template <typename Table>
auto Infos(const Table& Rows) {
  return std::apply([](const auto&... Row) { return std::array<TPropertyInfo, sizeof...(Row)>{Row.Info()...}; },
                    Rows);
}

/// The setter: the value limited by the row, and when it differs from the field (floats compare
/// exactly), the row's Change operation or else Object.ChangeProperty(Row, Value).
template <typename Owner, typename V>
void Set(Owner& Object, const TProperty<Owner, V>& Row, std::type_identity_t<V> Value) {
  Value = Row.Limit(Value);
  if (Value == Object.*(Row.Field)) return;
  if (Row.Change)
    (Object.*(Row.Change))(Value);
  else
    Object.ChangeProperty(Row, Value);
}

/// The usual body of a ChangeProperty before its notification: records the change in History
/// (when there is one) under HistoryName with Owner's handler, then stores Value in the field.
template <typename Owner, typename V>
void RecordAndStore(Owner& Object, TGR32_History* History, const QString& HistoryName,
                    const TProperty<Owner, V>& Row, V Value) {
  V& Field = Object.*(Row.Field);
  if (History)
    History->RecordValue(&Object, THistoryHandlerFor<Owner>::Instance(), HistoryValueName(HistoryName, Row.Name),
                         ToHistoryValue(Value), ToHistoryValue(Field));
  Field = std::move(Value);
}

/// Row I of Owner's table, made once and kept for the program's life.
template <typename Owner, std::size_t I>
const auto& Row() {
  static const auto Rows = Owner::PropertyTable();
  return std::get<I>(Rows);
}

/// The value a tag holds, as the row's type; integers narrower than 32 bits are limited to their type.
template <typename V>
V ReadTag(const TSonTag& Tag) {
  if constexpr (std::is_same_v<V, bool>) return Tag.ValueBool();
  else if constexpr (std::is_floating_point_v<V>) return V(Tag.ValueFloat());
  else if constexpr (std::is_same_v<V, TColor32>) return Tag.ValueColor();
  else if constexpr (std::is_same_v<V, QString>) return Tag.Value();
  else if constexpr (std::is_enum_v<V>) return static_cast<V>(static_cast<std::underlying_type_t<V>>(Tag.ValueInt()));
  else if constexpr (sizeof(V) < sizeof(int32_t))
    return V(std::clamp<int32_t>(Tag.ValueInt(), std::numeric_limits<V>::min(), std::numeric_limits<V>::max()));
  else if constexpr (sizeof(V) > sizeof(int32_t)) return V(Tag.ValueInt64());
  else return V(Tag.ValueInt());
}

/// Adds the row's tag holding Value to Parent.
template <typename V>
void WriteTag(TSonTag& Parent, QStringView Name, const V& Value) {
  if constexpr (std::is_same_v<V, bool>) Parent.AddBool(Name.toString(), Value);
  else if constexpr (std::is_floating_point_v<V>) Parent.AddFloat(Name.toString(), float(Value));
  else if constexpr (std::is_same_v<V, TColor32>) Parent.AddColor(Name.toString(), Value);
  else if constexpr (std::is_same_v<V, QString>) Parent.Add(Name.toString(), Value);
  else if constexpr (std::is_enum_v<V>) Parent.AddOrdinal(Name.toString(), Value);
  else Parent.AddInt(Name.toString(), int64_t(Value));
}

/// Writes the tag of one row (nothing for a row without a tag).
template <typename Owner, typename V>
void SaveTag(const Owner& Object, const TProperty<Owner, V>& Row, TSonTag& Parent) {
  if (!Row.Tag.isEmpty()) WriteTag(Parent, Row.Tag, Object.*(Row.Field));
}

/// Writes the tags of every row, in table order.
template <typename Owner, typename Table>
void SaveTags(const Owner& Object, const Table& Rows, TSonTag& Parent) {
  ForEach(Rows, [&](const auto& Row) { SaveTag(Object, Row, Parent); });
}

/// When Tag is one of the table's, hands its value to Set(Row, Value) (the class's setter, so
/// that reading records and limits as a change does) and answers true.
template <typename Table, typename Setter>
bool LoadTag(const Table& Rows, const TSonTag& Tag, Setter&& Set) {
  bool Found = false;
  ForEach(Rows, [&](const auto& Row) {
    using V = typename std::decay_t<decltype(Row)>::Value;
    if (Found || Row.Tag.isEmpty() || Tag.Name() != Row.Tag) return;
    Found = true;
    Set(Row, ReadTag<V>(Tag));
  });
  return Found;
}

/// Undo and redo: every row's value the note holds is written straight into its field.
template <typename Owner, typename Table>
void ApplyNote(Owner& Object, const Table& Rows, const TGR32_HistoryNote& Note, const QString& HistoryName) {
  THistoryValue Recorded;
  ForEach(Rows, [&](const auto& Row) {
    using V = typename std::decay_t<decltype(Row)>::Value;
    if (Note.GetValue(HistoryValueName(HistoryName, Row.Name), Recorded))
      Object.*(Row.Field) = FromHistoryValue<V>(Recorded);
  });
}

/// Whether Note holds a value of any row (for classes that notify after undo and redo only when
/// something came back).
template <typename Table>
bool NoteHolds(const Table& Rows, const TGR32_HistoryNote& Note, const QString& HistoryName) {
  bool Found = false;
  THistoryValue Recorded;
  ForEach(Rows, [&](const auto& Row) {
    if (!Found) Found = Note.GetValue(HistoryValueName(HistoryName, Row.Name), Recorded);
  });
  return Found;
}

/// Undo and redo through the class's setters: every row's value the note holds is handed to
/// Set(Row, Value), in table order (for classes whose setters raise keys and render again).
template <typename Table, typename Setter>
void ApplyNoteThrough(const Table& Rows, const TGR32_HistoryNote& Note, const QString& HistoryName, Setter&& Set) {
  THistoryValue Recorded;
  ForEach(Rows, [&](const auto& Row) {
    using V = typename std::decay_t<decltype(Row)>::Value;
    if (Note.GetValue(HistoryValueName(HistoryName, Row.Name), Recorded)) Set(Row, FromHistoryValue<V>(Recorded));
  });
}

/// Every row's field at its default (for constructors: the table is where defaults live).
template <typename Owner, typename Table>
void SetDefaults(Owner& Object, const Table& Rows) {
  ForEach(Rows, [&](const auto& Row) { Object.*(Row.Field) = Row.Default; });
}

/// Hands every row's value of Source to Set(Row, Value), in table order.
template <typename Owner, typename Table, typename Setter>
void AssignAll(const Owner& Source, const Table& Rows, Setter&& Set) {
  ForEach(Rows, [&](const auto& Row) { Set(Row, Source.*(Row.Field)); });
}

}  // namespace Properties
}  // namespace mozaro
