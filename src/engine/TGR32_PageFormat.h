// The paper format of a page: size, units, resolution, orientation, and its pixel sizes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include <QString>

#include "components/QvoUtils.h"
#include "history/TGR32_History.h"
#include "raster/Geometry.h"

namespace mozaro {

class TSonTag;

/// Files store the ordinal.
enum class TGR32_PageFormatOrientation : uint8_t { pfoLandscape = 0, pfoPortrait = 1 };

/// A page's paper format. Width and Height are in Units; Quality is the resolution in dots per
/// inch. Portrait exchanges the two pixel dimensions. Every change is recorded in the history
/// (when one is given) and reported through OnRebuild.
class TGR32_PageFormat : public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_PageFormat";
  static constexpr QStringView WidthValue = u".Width";
  static constexpr QStringView HeightValue = u".Height";
  static constexpr QStringView UnitsValue = u".Units";
  static constexpr QStringView QualityValue = u".Quality";
  static constexpr QStringView OrientationValue = u".Orientation";

  /// History is not owned and may be null (nothing is then recorded).
  explicit TGR32_PageFormat(TGR32_History* History = nullptr);
  ~TGR32_PageFormat() override;
  TGR32_PageFormat(const TGR32_PageFormat&) = delete;
  TGR32_PageFormat& operator=(const TGR32_PageFormat&) = delete;

  virtual std::string_view ClassName() const { return StaticClassName; }

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }

  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  TGR32_PageFormatUnits Units() const { return FUnits; }
  float Quality() const { return FQuality; }
  TGR32_PageFormatOrientation Orientation() const { return FOrientation; }
  /// Each setter does nothing for an unchanged value (floats compared exactly).
  void SetWidth(float Value);
  void SetHeight(float Value);
  void SetUnits(TGR32_PageFormatUnits Value);
  void SetQuality(float Value);
  void SetOrientation(TGR32_PageFormatOrientation Value);

  /// Design-mode pixel size for quality percentage Q of a screen of ScreenSize: the format's
  /// rounded width and height fitted (keeping proportions) into (Q · (screen width div 100),
  /// Q · (screen height div 100)); exchanged for portrait. Only the aspect of the format counts.
  TPoint DisignSize(int32_t Q, TPoint ScreenSize) const;
  /// Release-mode pixel size at the format's own resolution: each side converted to inches and
  /// multiplied by the dpi, rounded; exchanged for portrait.
  TPoint OriginalSize() const;
  /// As above at Dpi when Dpi is above 0, else at the format's own.
  TPoint OriginalSize(float Dpi) const;

  /// Copies the five values through the setters, as one history change.
  void Assign(const TGR32_PageFormat& Source);

  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  std::function<void(TGR32_PageFormat&)> OnRebuild;
  /// Calls OnRebuild when RebuildEnable and a listener is there.
  void DoOnRebuild();

  /// "Width", "Height", "Units", "Quality", "Orientation"; reading notifies once at the end.
  /// Throws EConvertError on a malformed number (notification state restored).
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent) const;

  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);

 protected:
  virtual void ChangeWidth(float Value);
  virtual void ChangeHeight(float Value);
  virtual void ChangeUnits(TGR32_PageFormatUnits Value);
  virtual void ChangeQuality(float Value);
  virtual void ChangeOrientation(TGR32_PageFormatOrientation Value);
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent) const;

 private:
  /// The one setter pattern of the format: record Name (new, old), store, notify.
  template <typename T>
  void ChangeValue(T& Field, T Value, QStringView Name);

  TGR32_History* FHistory;  // not owned
  QString FHistoryName;
  float FWidth = 800;
  float FHeight = 600;
  TGR32_PageFormatUnits FUnits = TGR32_PageFormatUnits::pfuPx;
  float FQuality = 96;
  TGR32_PageFormatOrientation FOrientation = TGR32_PageFormatOrientation::pfoLandscape;
  bool FRebuildEnable = true;
};

}  // namespace mozaro
