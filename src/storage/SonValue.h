// Text encodings of the values stored in tag trees: integers, Booleans, floats, colours.
#pragma once

#include "raster/TColor32.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace mozaro {

/// Raised when a tag value is not a valid number, Boolean or colour. Loaders catch it where a
/// load ends and keep what was read so far. Deliberately not an EGR32_QvoException: its text
/// names the offending value and is meant for logs, not for the user.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& Message) : std::runtime_error(Message) {}
};

// The formats below never go through the process locale.
//
// Integers and ordinals: decimal, an optional "-" then ASCII digits, nothing else (no blanks,
// no "+", no hexadecimal); out of range is an error, never a wrap.
// Booleans: written "0" / "1"; read as an integer, any non-zero value is true.
// Floats: single-precision values widened to double and written in general format with up to
// 15 significant digits, a decimal comma and an upper-case exponent without "+" or leading
// zeros ("800", "0,5", "-45", "0,100000001490116", "1E20", "9,99999974737875E-6"). Read with
// a comma or a point; an optional "-", at least one digit before a separator and one after it,
// an optional exponent. Magnitudes above the float range and anything non-finite are errors;
// magnitudes below it read as a signed zero. A non-finite value is written as "0" (NaN) or the
// largest float of its sign, so every written value reads back.
// Colours: "$" plus upper-case hexadecimal of at least 4 digits ("$FFFFFFFF", "$0000"). Read as
// a signed 64-bit integer ("-" allowed, "$" = hexadecimal with digits of either case, otherwise
// decimal), of which the lower 32 bits are kept; over 64 bits of value is an error.

QString IntToSon(int64_t V);
std::optional<int32_t> TrySonToInt(QStringView S);
std::optional<int64_t> TrySonToInt64(QStringView S);
/// Throw EConvertError on malformed or out-of-range text.
int32_t SonToInt(QStringView S);
int64_t SonToInt64(QStringView S);

QString BoolToSon(bool V);
std::optional<bool> TrySonToBool(QStringView S);
bool SonToBool(QStringView S);

QString FloatToSon(float V);
std::optional<float> TrySonToFloat(QStringView S);
float SonToFloat(QStringView S);

QString ColorToSon(TColor32 V);
std::optional<TColor32> TrySonToColor(QStringView S);
TColor32 SonToColor(QStringView S);

}  // namespace mozaro
