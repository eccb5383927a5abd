// The value type the undo history records, and the names values are recorded under.
#pragma once

#include <QString>

#include <cstdint>
#include <variant>

namespace mozaro {

/// One recorded value: signed integers (enumeration ordinals included), unsigned 32-bit colours, single floats,
/// Booleans and strings. Equality is exact, floats included, as setters compare.
using THistoryValue = std::variant<int64_t, uint32_t, float, bool, QString>;

/// Value name of one property of one object: its history name, then the property path (".Width").
inline QString HistoryValueName(const QString& HistoryName, QStringView Property) {
  return QString(HistoryName).append(Property);
}

}  // namespace mozaro
