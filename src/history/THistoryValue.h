// The value type the undo history records, and the names values are recorded under.
#pragma once

#include <QString>

#include <cstdint>
#include <type_traits>
#include <variant>

namespace mozaro {

/// One recorded value: signed integers (enumeration ordinals included), unsigned 32-bit colours, single floats,
/// Booleans and strings. Equality is exact, floats included, as setters compare.
using THistoryValue = std::variant<int64_t, uint32_t, float, bool, QString>;

/// Value name of one property of one object: its history name, then the property path (".Width").
inline QString HistoryValueName(const QString& HistoryName, QStringView Property) {
  return QString(HistoryName).append(Property);
}

/// The history value of a property value: enumerations and signed integers as int64_t, colours
/// as uint32_t, floats, Booleans and strings as themselves.
template <typename T>
THistoryValue ToHistoryValue(const T& Value) {
  if constexpr (std::is_enum_v<T>)
    return int64_t(static_cast<std::underlying_type_t<T>>(Value));
  else if constexpr (std::is_same_v<T, bool>)
    return Value;
  else if constexpr (std::is_same_v<T, uint32_t>)
    return Value;
  else if constexpr (std::is_integral_v<T>)
    return int64_t(Value);
  else if constexpr (std::is_floating_point_v<T>)
    return float(Value);
  else
    return QString(Value);
}

/// The property value of a recorded value; a value of another kind gives T's zero.
template <typename T>
T FromHistoryValue(const THistoryValue& Value) {
  if constexpr (std::is_same_v<T, QString>) {
    const QString* S = std::get_if<QString>(&Value);
    return S ? *S : QString();
  } else {
    return std::visit(
        [](const auto& V) -> T {
          using V_t = std::decay_t<decltype(V)>;
          if constexpr (std::is_same_v<V_t, QString>)
            return T{};
          else if constexpr (std::is_enum_v<T>)
            return static_cast<T>(static_cast<std::underlying_type_t<T>>(V));
          else
            return static_cast<T>(V);
        },
        Value);
  }
}

}  // namespace mozaro
