// Numbers in the windows' text fields.
#include "app/toolkit/NumberText.h"

#include <QLocale>

#include <cmath>

namespace mozaro::app {

std::optional<double> ParseNumber(QStringView Text) {
  QString S = Text.trimmed().toString();
  if (S.isEmpty()) return std::nullopt;
  // One decimal separator at most, whichever the user typed; two of them is not a number.
  if (S.count(QLatin1Char(',')) + S.count(QLatin1Char('.')) > 1) return std::nullopt;
  S.replace(QLatin1Char(','), QLatin1Char('.'));
  QLocale C = QLocale::c();
  C.setNumberOptions(QLocale::RejectGroupSeparator);
  bool Ok = false;
  const double Value = C.toDouble(S, &Ok);
  if (!Ok || !std::isfinite(Value)) return std::nullopt;
  return Value;
}

QString FormatNumber(double Value, int Decimals) {
  if (!std::isfinite(Value)) return {};
  QString S = QString::number(Value, 'f', Decimals);
  // "-0,00" for a tiny negative value reads like a sign error in a field.
  if (S.startsWith(QLatin1Char('-')) && S.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
    S.remove(0, 1);
  S.replace(QLatin1Char('.'), QLatin1Char(','));
  return S;
}

}  // namespace mozaro::app
