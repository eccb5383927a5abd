// The dash pattern of layer outlines and tool frames, and its stipple files.
#pragma once

#include <string_view>
#include <vector>

#include <QString>
#include <QStringView>

#include "raster/TColor32.h"

namespace mozaro {

class TBitmap32;
class TSonTag;

/// A stipple pattern for outline lines: colours walked along the line, a start counter and a
/// step per pixel. Files have the root "Stripple" and hold one "Pattern" tag per colour, then
/// "Step" and "Counter".
class TGR32_BitmapStripple {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_BitmapStripple";
  static constexpr QStringView RootTag = u"Stripple";
  static constexpr QStringView PatternTag = u"Pattern";
  static constexpr QStringView StepTag = u"Step";
  static constexpr QStringView CounterTag = u"Counter";

  TGR32_BitmapStripple() = default;

  const std::vector<TColor32>& Pattern() const { return FPattern; }
  void SetPattern(std::vector<TColor32> Value) { FPattern = std::move(Value); }
  float Counter() const { return FCounter; }
  void SetCounter(float Value) { FCounter = Value; }
  float Step() const { return FStep; }
  void SetStep(float Value) { FStep = Value; }

  /// Replaces the pattern with a copy of Colors.
  void SetPatternArray(const std::vector<TColor32>& Colors) { FPattern = Colors; }
  /// Sets the buffer's stipple pattern, counter and step; nothing for an empty pattern.
  void Apply(TBitmap32& Buffer) const;
  /// Takes Source's pattern, counter and step.
  void Attach(const TGR32_BitmapStripple& Source);
  void Assign(const TGR32_BitmapStripple& Source) { Attach(Source); }

  /// Reads a stipple file; false (nothing changed) when it cannot be read, its root is not
  /// "Stripple" or a value in it is malformed.
  [[nodiscard]] bool LoadSon(const QString& Name);
  /// Writes a stipple file atomically; false on failure.
  [[nodiscard]] bool SaveSon(const QString& Name) const;
  /// Starts from an empty pattern and appends each "Pattern" value; EConvertError on a
  /// malformed value.
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent) const;

 private:
  std::vector<TColor32> FPattern;
  float FCounter = 0;
  float FStep = 1;
};

}  // namespace mozaro
