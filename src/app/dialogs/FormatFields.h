// The page-format fields shared by the format editor, the page size dialog, the new-project wizard and
// the print dialog: numbers in units, their conversion, their limits and the preset they match.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

#include "catalogues/TManagerPreset.h"
#include "components/QvoUtils.h"

namespace mozaro::app {

/// The page sides the windows accept, in pixels at the chosen resolution.
inline constexpr int MinPagePixels = 100;
inline constexpr int MaxPagePixels = 10000;
/// The print dialog's margins and spacing.
inline constexpr double MinMargin = 0;
inline constexpr double MaxMargin = 1000;
/// Decimals shown in every size field.
inline constexpr int FieldDecimals = 2;

/// Value converted between units at Dpi in double precision; pixels are not rounded here.
double ConvertUnits(TGR32_PageFormatUnits From, TGR32_PageFormatUnits To, double Dpi, double Value);

/// Value (in Units at Dpi) as whole pixels the way a page is sized: round(inches × dpi).
/// Nothing when Dpi is not above zero or the result is not finite.
std::optional<long long> ToPixels(TGR32_PageFormatUnits Units, double Dpi, double Value);

/// Whether Text is a number whose pixel size in Units at Dpi lies within MinPagePixels to
/// MaxPagePixels.
bool PageSideValid(QStringView Text, TGR32_PageFormatUnits Units, double Dpi);

/// The number in Text when it lies within Min to Max and has at most Decimals decimals (the print
/// dialog's margins: 0 to 1000 with two decimals).
std::optional<double> ParseBounded(QStringView Text, double Min, double Max, int Decimals = FieldDecimals);

/// The text a number is shown with in a size field: two decimals, decimal comma.
QString FieldText(double Value);

/// One size field: the text the user sees and, behind it, the exact value it was last set to, so
/// that converting back and forth between units never drifts (210 mm → 8,27 in → 210,00 mm).
/// Typing replaces the exact value by the typed one.
class TFormatNumber {
 public:
  /// The exact value in Units; the text shows it with two decimals (whole pixels for pixels).
  void SetValue(double Value, TGR32_PageFormatUnits Units);
  /// What the user typed: the exact value becomes the typed number (none when it does not parse).
  void SetText(const QString& Text, TGR32_PageFormatUnits Units);
  const QString& Text() const { return FText; }
  TGR32_PageFormatUnits Units() const { return FUnits; }
  /// The value the field stands for: the exact value while the text is the one SetValue showed (a
  /// page of 1000,4 px stays 1000,4 px though the field shows 1000), else the typed number; nothing
  /// when the text is not a number.
  std::optional<double> Value() const;
  /// Converts the exact value to Units at Dpi and shows it; false (nothing changed) when the text
  /// is not a number, or Dpi is not above zero for a conversion to or from pixels. An empty field
  /// just takes the new units.
  bool Convert(TGR32_PageFormatUnits Units, double Dpi);
  /// Whether the text is still the one SetValue (or Convert) showed.
  bool Untouched() const { return FExact.has_value(); }

 private:
  QString FText;
  std::optional<double> FExact;  // set while the text shows it
  TGR32_PageFormatUnits FUnits = TGR32_PageFormatUnits::pfuPx;
};

/// What a format's fields show: the two numbers as typed and the three vocabulary captions.
struct TFormatSeen {
  QString Width;
  QString Height;
  QString Units;
  QString Quality;
  QString Orientation;
};

/// The first page preset that shows exactly what the fields show: width and height equal once both
/// are written with two decimals, and the same units, resolution and orientation captions. A preset
/// whose numbers cannot be read is passed over. -1 when none matches or a field is not a number.
int MatchPagePreset(const TManagerPreset& Manager, const TFormatSeen& Seen);

/// Index of the first vocabulary entry of that value (resolution compared exactly), -1 when none.
int UnitsIndexOf(const TManagerPreset& Manager, TGR32_PageFormatUnits Units);
int QualityIndexOf(const TManagerPreset& Manager, float Dpi);
int OrientationIndexOf(const TManagerPreset& Manager, TGR32_PageFormatOrientation Orientation);
/// Index of the first entry whose caption equals Caption, -1 when none.
int UnitsIndexOf(const TManagerPreset& Manager, QStringView Caption);
int QualityIndexOf(const TManagerPreset& Manager, QStringView Caption);
int OrientationIndexOf(const TManagerPreset& Manager, QStringView Caption);

/// The caption a value is offered under when no catalogue entry holds it: "72 dpi"-like for a
/// resolution ("%1 dpi"), the unit's short name for a unit ("px", "mm", "cm", "in").
QString OwnQualityCaption(float Dpi);
QString OwnUnitsCaption(TGR32_PageFormatUnits Units);
/// The value an own caption stands for (the reverse of the two above); nothing for any other text.
std::optional<float> OwnQualityValue(QStringView Caption);
std::optional<TGR32_PageFormatUnits> OwnUnitsValue(QStringView Caption);

}  // namespace mozaro::app
