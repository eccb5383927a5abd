// The page-format fields shared by the format windows.
#include "app/dialogs/FormatFields.h"

#include <algorithm>
#include <cmath>

#include "app/toolkit/NumberText.h"

namespace mozaro::app {

namespace {

/// Inches per unit, as the page format converts (pixels are handled through the resolution).
double InchesPer(TGR32_PageFormatUnits Units) {
  // Pixels return 0 here, but ToInches and FromInches send pixels through Dpi instead, so this
  // zero is never used as a factor or divisor.
  switch (Units) {
    case TGR32_PageFormatUnits::pfuMm: return 0.0393700787;
    case TGR32_PageFormatUnits::pfuCm: return 0.393700787;
    case TGR32_PageFormatUnits::pfuInch: return 1.0;
    case TGR32_PageFormatUnits::pfuPx: break;
  }
  return 0;
}

// Pixels divide by the resolution (300 px at 150 dpi is 2 in); other units multiply by their
// factor (210 mm × 0.03937 ≈ 8.27 in).
double ToInches(TGR32_PageFormatUnits Units, double Dpi, double Value) {
  return Units == TGR32_PageFormatUnits::pfuPx ? Value / Dpi : Value * InchesPer(Units);
}

// The inverse of ToInches; pixels come out unrounded (2 in at 150 dpi is 300.0).
double FromInches(TGR32_PageFormatUnits Units, double Dpi, double Inches) {
  return Units == TGR32_PageFormatUnits::pfuPx ? Inches * Dpi : Inches / InchesPer(Units);
}

/// The text of a value in Units: whole pixels for pixels.
QString ShownText(double Value, TGR32_PageFormatUnits Units) {
  // Only pixel values are rounded to whole numbers before formatting; other units keep their
  // fraction for FieldText.
  return FieldText(Units == TGR32_PageFormatUnits::pfuPx ? std::round(Value) : Value);
}

// A linear scan over any list with Count() and Items(I): on duplicates the lowest index wins, and
// an empty list or no match gives -1.
template <typename TList, typename FEqual>
int FirstIndex(const TList& List, FEqual Equal) {
  for (int I = 0; I < List.Count(); ++I)
    if (Equal(List.Items(I))) return I;
  return -1;
}

}  // namespace

double ConvertUnits(TGR32_PageFormatUnits From, TGR32_PageFormatUnits To, double Dpi, double Value) {
  // The same units skip the inch round trip, so no Dpi is needed and the value cannot drift.
  if (From == To) return Value;
  return FromInches(To, Dpi, ToInches(From, Dpi, Value));
}

std::optional<long long> ToPixels(TGR32_PageFormatUnits Units, double Dpi, double Value) {
  // The negated comparison also rejects a NaN Dpi, not just zero or negative ones.
  if (!(Dpi > 0) || !std::isfinite(Value)) return std::nullopt;
  // 210 mm at 300 dpi: 8.2677 in × 300 = 2480.3, rounded to 2480; for pixels, ToInches divides by
  // Dpi and this multiplies it back.
  const double Pixels = std::round(ToInches(Units, Dpi, Value) * Dpi);
  // The 1e15 bound keeps the cast to long long in range.
  if (!std::isfinite(Pixels) || std::fabs(Pixels) > 1e15) return std::nullopt;
  return static_cast<long long>(Pixels);
}

bool PageSideValid(QStringView Text, TGR32_PageFormatUnits Units, double Dpi) {
  const std::optional<double> Value = ParseNumber(Text);
  if (!Value) return false;
  const std::optional<long long> Pixels = ToPixels(Units, Dpi, *Value);
  // 50 mm at 72 dpi is about 141.7, so 142 px and valid; 1 in at 72 dpi is 72 px, below
  // MinPagePixels, so invalid.
  return Pixels && *Pixels >= MinPagePixels && *Pixels <= MaxPagePixels;
}

std::optional<double> ParseBounded(QStringView Text, double Min, double Max, int Decimals) {
  const std::optional<double> Value = ParseNumber(Text);
  if (!Value || *Value < Min || *Value > Max) return std::nullopt;
  const QStringView Trimmed = Text.trimmed();
  // Either a comma or a dot counts as the separator, whichever comes last; with Decimals 2,
  // "1.125" has three digits after it and gives nothing even though it is in range.
  const qsizetype Point = std::max(Trimmed.lastIndexOf(u','), Trimmed.lastIndexOf(u'.'));
  if (Point >= 0 && Trimmed.size() - 1 - Point > Decimals) return std::nullopt;
  return Value;
}

QString FieldText(double Value) { return FormatNumber(Value, FieldDecimals); }

// ------------------------------------------------------------------ TFormatNumber

void TFormatNumber::SetValue(double Value, TGR32_PageFormatUnits Units) {
  FUnits = Units;
  // Keeping the unrounded value beside the shown text lets Value and Convert work from it.
  FExact = Value;
  FText = ShownText(Value, Units);
}

void TFormatNumber::SetText(const QString& Text, TGR32_PageFormatUnits Units) {
  FUnits = Units;
  FText = Text;
  // Dropping the exact value makes Value and Convert read the typed text from now on.
  FExact.reset();
}

std::optional<double> TFormatNumber::Value() const {
  if (FExact) return FExact;
  return ParseNumber(FText);
}

bool TFormatNumber::Convert(TGR32_PageFormatUnits Units, double Dpi) {
  // A blank field has nothing to convert, so it only takes the new units and succeeds.
  if (FText.trimmed().isEmpty()) {
    FUnits = Units;
    return true;
  }
  const std::optional<double> Current = FExact ? FExact : ParseNumber(FText);
  // True when exactly one side is pixels; only then is Dpi needed, so mm to in still works with
  // Dpi 0.
  const bool ThroughPixels = (FUnits == TGR32_PageFormatUnits::pfuPx) != (Units == TGR32_PageFormatUnits::pfuPx);
  if (!Current || (ThroughPixels && !(Dpi > 0))) return false;
  // From 210 mm the field keeps 8.2677 in as the exact value and shows it with two decimals;
  // converting back starts from 8.2677, not 8.27, and so returns to 210.
  SetValue(ConvertUnits(FUnits, Units, Dpi, *Current), Units);
  return true;
}

// ------------------------------------------------------------------ catalogue

int MatchPagePreset(const TManagerPreset& Manager, const TFormatSeen& Seen) {
  const std::optional<double> Width = ParseNumber(Seen.Width);
  const std::optional<double> Height = ParseNumber(Seen.Height);
  if (!Width || !Height) return -1;
  // Both sides are compared as two-decimal text, so differences past the second decimal are
  // ignored.
  const QString W = FieldText(*Width);
  const QString H = FieldText(*Height);
  return FirstIndex(Manager.Page(), [&](const TManagerPagePreset& P) {
    const std::optional<double> PW = ParseNumber(P.Width());
    const std::optional<double> PH = ParseNumber(P.Height());
    return PW && PH && FieldText(*PW) == W && FieldText(*PH) == H && P.Units() == Seen.Units &&
           P.Quality() == Seen.Quality && P.Orientation() == Seen.Orientation;
  });
}

int UnitsIndexOf(const TManagerPreset& Manager, TGR32_PageFormatUnits Units) {
  return FirstIndex(Manager.Units(), [&](const TManagerUnitsPreset& E) { return E.Value() == Units; });
}

int QualityIndexOf(const TManagerPreset& Manager, float Dpi) {
  // Exact float equality: 299.99 does not match an entry of 300.
  return FirstIndex(Manager.Quality(), [&](const TManagerQualityPreset& E) { return E.Value() == Dpi; });
}

int OrientationIndexOf(const TManagerPreset& Manager, TGR32_PageFormatOrientation Orientation) {
  return FirstIndex(Manager.Orientation(),
                    [&](const TManagerOrientationPreset& E) { return E.Value() == Orientation; });
}

int UnitsIndexOf(const TManagerPreset& Manager, QStringView Caption) {
  return FirstIndex(Manager.Units(), [&](const TManagerUnitsPreset& E) { return E.Caption() == Caption; });
}

int QualityIndexOf(const TManagerPreset& Manager, QStringView Caption) {
  return FirstIndex(Manager.Quality(), [&](const TManagerQualityPreset& E) { return E.Caption() == Caption; });
}

int OrientationIndexOf(const TManagerPreset& Manager, QStringView Caption) {
  return FirstIndex(Manager.Orientation(),
                    [&](const TManagerOrientationPreset& E) { return E.Caption() == Caption; });
}

QString OwnQualityCaption(float Dpi) {
  // A whole resolution gets no decimals and any other gets two, so 72 gives "72 dpi".
  return QStringLiteral("%1 dpi").arg(FormatNumber(Dpi, Dpi == std::round(Dpi) ? 0 : 2));
}

QString OwnUnitsCaption(TGR32_PageFormatUnits Units) {
  switch (Units) {
    case TGR32_PageFormatUnits::pfuMm: return QStringLiteral("mm");
    case TGR32_PageFormatUnits::pfuCm: return QStringLiteral("cm");
    case TGR32_PageFormatUnits::pfuInch: return QStringLiteral("in");
    case TGR32_PageFormatUnits::pfuPx: break;
  }
  return QStringLiteral("px");
}

std::optional<float> OwnQualityValue(QStringView Caption) {
  static const QLatin1StringView Suffix(" dpi");
  if (!Caption.endsWith(Suffix)) return std::nullopt;
  const std::optional<double> Dpi = ParseNumber(Caption.chopped(Suffix.size()));
  // The caption is accepted only if rebuilding it from the parsed number gives identical text, so
  // only spellings OwnQualityCaption produces are read back.
  if (!Dpi || !(*Dpi > 0) || OwnQualityCaption(float(*Dpi)) != Caption) return std::nullopt;
  return float(*Dpi);
}

std::optional<TGR32_PageFormatUnits> OwnUnitsValue(QStringView Caption) {
  using enum TGR32_PageFormatUnits;
  // Each of the four units is tried in turn, and the first whose own caption equals Caption is
  // returned.
  for (const TGR32_PageFormatUnits U : {pfuPx, pfuMm, pfuCm, pfuInch})
    if (OwnUnitsCaption(U) == Caption) return U;
  return std::nullopt;
}

}  // namespace mozaro::app
