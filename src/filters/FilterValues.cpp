/*
 * Converts doubles to and from the text form of tag-file floats. Writing formats the value with 15
 * significant digits, rewrites the exponent, and swaps the point for a comma. Reading first checks
 * the text with the float reader, then parses it again in double precision.
 */
#include "filters/FilterValues.h"

#include <cmath>
#include <limits>

#include "storage/SonValue.h"

namespace mozaro {

QString DoubleToSon(double Value) {
  if (std::isnan(Value)) return QStringLiteral("0");
  if (std::isinf(Value)) Value = std::copysign(std::numeric_limits<double>::max(), Value);
  // QString::number never uses the process locale.
  QString Text = QString::number(Value, 'g', 15);
  const qsizetype E = Text.indexOf(u'e');
  if (E >= 0) {
    QString Mantissa = Text.left(E);
    QString Exponent = Text.mid(E + 1);
    bool Negative = Exponent.startsWith(u'-');
    if (Negative || Exponent.startsWith(u'+')) Exponent.remove(0, 1);
    while (Exponent.size() > 1 && Exponent.startsWith(u'0')) Exponent.remove(0, 1);
    Text = Mantissa + u'E' + (Negative ? QStringLiteral("-") : QString()) + Exponent;
  }
  Text.replace(u'.', u',');
  return Text;
}

double SonToDouble(QStringView Text) {
  // Same grammar as the float reader; parsed again in double precision.
  (void)SonToFloat(Text);
  QString S = Text.toString();
  S.replace(u',', u'.');
  bool Ok = false;
  const double V = S.toDouble(&Ok);
  if (!Ok || !std::isfinite(V)) throw EConvertError("invalid float value: " + S.toStdString());
  return V;
}

}  // namespace mozaro
