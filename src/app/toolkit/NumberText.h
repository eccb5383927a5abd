// Numbers in the windows' text fields: the decimal comma of the design, a point accepted too.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace mozaro::app {

/// The number in Text (trimmed), with "," or "." as the decimal separator; no group separators.
/// Empty for text that is not a number and for infinities and NaN. Independent of the locale.
std::optional<double> ParseNumber(QStringView Text);

/// Value in fixed notation with Decimals digits (two by default) and a decimal comma ("8,27").
/// Negative zero is written as zero; a value that is not finite gives an empty text.
QString FormatNumber(double Value, int Decimals = 2);

}  // namespace mozaro::app
