// Command-line parsing shared by the mozaro-cli commands: options, numbers, sizes, colours, errors.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "components/QvoUtils.h"
#include "raster/TColor32.h"

namespace mozaro::cli {

/// A bad command line: the command prints the message and its usage and exits with 2.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A job that could not be done (missing or unreadable input, existing output, write failure):
/// the command prints the one-line message and exits with 1.
class TJobError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void FailUsage(const QString& Message);
[[noreturn]] void FailJob(const QString& Message);

/// A length with its unit, as typed: "210mm", "8,5in", "1200px", "21 cm".
struct TCliLength {
  float Value = 0;
  TGR32_PageFormatUnits Units = TGR32_PageFormatUnits::pfuPx;
};

/// Two lengths in one unit, typed as "WxH" with one unit at the end ("210x297mm") or after each.
struct TCliSize {
  float Width = 0;
  float Height = 0;
  TGR32_PageFormatUnits Units = TGR32_PageFormatUnits::pfuPx;
};

/// A number with a decimal point or a decimal comma ("1.5", "1,5", "-2", "1e3" is refused).
/// Nothing for anything else, including infinities and NaN.
std::optional<double> ParseCliNumber(const QString& Text);
/// A length; a bare number takes DefaultUnits.
std::optional<TCliLength> ParseCliLength(const QString& Text, TGR32_PageFormatUnits DefaultUnits);
/// "WxH" (also "W×H", "W*H"), each part a number, one unit at the end or a unit after each (the same).
std::optional<TCliSize> ParseCliSize(const QString& Text, TGR32_PageFormatUnits DefaultUnits);
/// "#RRGGBB" (opaque) or "#AARRGGBB".
std::optional<TColor32> ParseCliColor(const QString& Text);

/// The options of one command: flags without a value and options with one, by long name (without
/// "--"). "--name=value" and "--name value" are both accepted; "--" ends the options.
class TCliArgs {
 public:
  /// Flags and Options list the names the command knows; anything else starting with "-" is a
  /// usage error. "--help"/"-h" and "-o"/"--output" are always known.
  TCliArgs(const QStringList& Args, const QStringList& Flags, const QStringList& Options);

  bool Help() const { return FHelp; }
  bool Has(const QString& Name) const;
  /// The last value given for Name, or nothing.
  std::optional<QString> Value(const QString& Name) const;
  /// Every value given for Name, in order.
  QStringList Values(const QString& Name) const;
  const QStringList& Positional() const { return FPositional; }

  /// Typed readers: nothing when the option is absent; a usage error naming the option when its
  /// value is malformed or outside Min … Max.
  std::optional<double> Number(const QString& Name, double Min, double Max) const;
  std::optional<int32_t> Int(const QString& Name, int32_t Min, int32_t Max) const;
  std::optional<TColor32> Color(const QString& Name) const;
  /// The value of "-o"/"--output"; a usage error when missing.
  QString Output() const;

 private:
  std::map<QString, QStringList> FValues;
  QStringList FFlags;
  QStringList FPositional;
  bool FHelp = false;
};

/// Refuses to touch an existing Path unless Force; refuses an output whose folder is missing.
void CheckOutput(const QString& Path, bool Force);
/// Path as shown in a message: whole up to 200 characters, else its start and end around "…", so that
/// a hostile 64 KB argument still gives one readable line.
QString ShownPath(const QString& Path);
/// Refuses an input that is missing, empty or not a regular file.
void CheckInput(const QString& Path);

/// Lower-case extension of Path without the dot.
QString LowerSuffix(const QString& Path);
/// Extensions an image output may have.
bool IsImageSuffix(const QString& Suffix);

/// Progress on stderr, only when stderr is a terminal: "label 3/16" rewritten in place.
class TCliProgress {
 public:
  explicit TCliProgress(QString Label);
  ~TCliProgress();
  TCliProgress(const TCliProgress&) = delete;
  TCliProgress& operator=(const TCliProgress&) = delete;
  void Step(int64_t Done, int64_t Total);

 private:
  QString FLabel;
  bool FEnabled;
  bool FShown = false;
};

/// The text of a float for messages and "info": up to 6 significant digits, a decimal point.
QString CliFloat(double Value);

}  // namespace mozaro::cli
