// Conversions between engine property types and recorded history values, and page size limits.
#pragma once

#include <cstdint>
#include <type_traits>

#include <QString>

#include "engine/history/THistoryValue.h"
#include "raster/Geometry.h"

namespace mozaro {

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

/// Largest side and area of a page or export bitmap; bigger sizes are reduced (keeping the
/// aspect) before anything is allocated.
inline constexpr int32_t MaxPageSide = 32767;
inline constexpr int64_t MaxPagePixels = 268'435'456;

/// Size brought inside the page limits, keeping its aspect; negative sides become 0.
TPoint LimitPageSize(TPoint Size);

}  // namespace mozaro
