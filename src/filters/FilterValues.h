// Double-precision parameter values in the tag-file float format.
#pragma once

#include <QString>
#include <QStringView>

namespace mozaro {

/// General format with up to 15 significant digits, a decimal comma and an upper-case
/// exponent without "+" or leading zeros, like the single-precision values of the files.
QString DoubleToSon(double Value);
/// Reads what DoubleToSon writes (comma or point); throws EConvertError on anything else.
double SonToDouble(QStringView Text);

}  // namespace mozaro
