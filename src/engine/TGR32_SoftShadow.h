// The drop shadow of a layer: enable, direction, length, blur and colour, recorded in the history.
#pragma once

#include <functional>
#include <string_view>

#include <QString>
#include <QStringView>

#include "history/TGR32_History.h"
#include "history/TPropertyTable.h"
#include "raster/TColor32.h"

namespace mozaro {

class TGR32_Bitmap;
class TSonTag;

/// A soft shadow drawn under a layer's image before it is turned, so the shadow turns with
/// the layer. Every change is recorded in the history (not owned; may be null) and reported
/// through OnRebuild.
class TGR32_SoftShadow : public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_SoftShadow";
  /// Bounds the drawing applies to Length (fiftieths of the mean side: two sides at most) and Smooth.
  static constexpr float MaxLength = 100;
  static constexpr float MaxSmooth = 100;

  // History values: HistoryName() + one of these.
  static constexpr QStringView EnableValue = u".Enable";
  static constexpr QStringView AngleValue = u".Angle";
  static constexpr QStringView LengthValue = u".Length";
  static constexpr QStringView SmoothValue = u".Smooth";
  static constexpr QStringView ColorValue = u".Color";

  // Tags of the sub-tree.
  static constexpr QStringView EnableTag = u"Enable";
  static constexpr QStringView AngleTag = u"Angle";
  static constexpr QStringView LengthTag = u"Length";
  static constexpr QStringView SmoothTag = u"Smooth";
  static constexpr QStringView ColorTag = u"Color";

  /// The shadow's properties in tag order, with their defaults and ranges.
  static constexpr auto PropertyTable() {
    using S = TGR32_SoftShadow;
    return std::tuple{Property(EnableValue, EnableTag, &S::FEnable, false, &S::ChangeEnable),
                      Property(AngleValue, AngleTag, &S::FAngle, -45.0f, &S::ChangeAngle, Offered(-180, 180)),
                      Property(LengthValue, LengthTag, &S::FLength, 0.5f, &S::ChangeLength, Offered(0, MaxLength)),
                      Property(SmoothValue, SmoothTag, &S::FSmooth, 2.0f, &S::ChangeSmooth, Offered(0, MaxSmooth)),
                      Property(ColorValue, ColorTag, &S::FColor, TColor32(0xFF000000), &S::ChangeColor)};
  }

  explicit TGR32_SoftShadow(TGR32_History* History = nullptr);
  ~TGR32_SoftShadow() override;
  TGR32_SoftShadow(const TGR32_SoftShadow&) = delete;
  TGR32_SoftShadow& operator=(const TGR32_SoftShadow&) = delete;

  /// The five values through the setters, as one history change.
  void Assign(const TGR32_SoftShadow& Source);

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }

  bool Enable() const { return FEnable; }
  void SetEnable(bool Value);
  /// Direction in degrees (0: straight below).
  float Angle() const { return FAngle; }
  void SetAngle(float Value);
  /// Offset in fiftieths of the image's mean side.
  float Length() const { return FLength; }
  void SetLength(float Value);
  float Smooth() const { return FSmooth; }
  void SetSmooth(float Value);
  TColor32 Color() const { return FColor; }
  void SetColor(TColor32 Value);

  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  std::function<void(TGR32_SoftShadow&)> OnRebuild;
  /// Calls OnRebuild when RebuildEnable is set and a listener is there.
  void DoOnRebuild();

  /// Draws the shadow into Bitmap (which grows to hold it); nothing when disabled.
  void Draw(TGR32_Bitmap& Bitmap) const;

  /// Missing tags keep the current values; malformed ones throw EConvertError.
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent);

  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);

  /// What every Change operation does: records the change (when a history is attached), stores
  /// the value and reports it.
  template <typename V>
  void ChangeProperty(const TProperty<TGR32_SoftShadow, V>& Row, V Value);

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent);
  virtual void ChangeEnable(bool Value);
  virtual void ChangeAngle(float Value);
  virtual void ChangeLength(float Value);
  virtual void ChangeSmooth(float Value);
  virtual void ChangeColor(TColor32 Value);

 private:

  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  // Defaults: PropertyTable.
  bool FEnable;
  float FAngle;
  float FLength;
  float FSmooth;
  TColor32 FColor;
  bool FRebuildEnable = true;
};

}  // namespace mozaro
