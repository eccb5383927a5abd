// Multi-colour gradients: colour stops, a 256-entry colour table, 23 pattern styles, rotation,
// painting into a rectangle, history of their settings and gradient files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringView>

#include "history/TGR32_History.h"
#include "history/TPropertyTable.h"
#include "raster/Geometry.h"
#include "raster/TBitmap32.h"
#include "raster/TColor32.h"

namespace mozaro {

class TSonTag;

/// Pattern styles. Files store the ordinal. An ordinal outside 0 … 22 read from a file stays
/// as it is (it is saved back unchanged) and paints like the default gsLinearV.
enum class TGR32_GradientStyle : int32_t {
  gsRadialC = 0,
  gsRadialT = 1,
  gsRadialB = 2,
  gsRadialL = 3,
  gsRadialR = 4,
  gsRadialTL = 5,
  gsRadialTR = 6,
  gsRadialBL = 7,
  gsRadialBR = 8,
  gsLinearH = 9,
  gsLinearV = 10,
  gsReflectedH = 11,
  gsReflectedV = 12,
  gsDiagonalLF = 13,
  gsDiagonalLB = 14,
  gsDiagonalRF = 15,
  gsDiagonalRB = 16,
  gsArrowL = 17,
  gsArrowR = 18,
  gsArrowU = 19,
  gsArrowD = 20,
  gsDiamond = 21,
  gsButterfly = 22,
};
inline constexpr int32_t GradientStyleCount = 23;

/// The colour table a gradient's pattern is built from.
using TGR32_GradientTable = std::array<TColor32, 256>;

/// A multi-colour gradient painted into a rectangle of a bitmap. The stops (evenly spaced from
/// the first to the last) become a 256-entry colour table, the style turns the table into a
/// small pattern of fixed size, and the pattern, turned by Angle, is stretched over the target.
class TGR32_Gradient : public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_Gradient";
  /// Root tag of gradient files.
  static constexpr QStringView FileRoot = u"Gradient";
  // History values: HistoryName() + one of these.
  static constexpr QStringView ColorsValue = u".Colors";
  static constexpr QStringView StyleValue = u".Style";
  static constexpr QStringView ShiftValue = u".Shift";
  static constexpr QStringView AngleValue = u".Angle";
  static constexpr QStringView ReverseValue = u".Reverse";
  // Tags of the gradient's sub-tree.
  static constexpr QStringView ColorsTag = u"Colors";
  static constexpr QStringView ColorTag = u"Color";
  static constexpr QStringView StyleTag = u"Style";
  static constexpr QStringView ShiftTag = u"Shift";
  static constexpr QStringView AngleTag = u"Angle";
  static constexpr QStringView ReverseTag = u"Reverse";
  /// What a negative (or NaN) Shift becomes.
  static constexpr float MinShift = 0.01f;

  /// The gradient's single-valued properties in tag order, with their defaults (the stops,
  /// written before them, are kept by hand).
  static constexpr auto PropertyTable() {
    using G = TGR32_Gradient;
    return std::tuple{
        Property(StyleValue, StyleTag, &G::FStyle, TGR32_GradientStyle::gsLinearV, &G::ChangeStyle,
                 Offered(0, GradientStyleCount - 1)),
        Property(ShiftValue, ShiftTag, &G::FShift, 1.0f, &G::ChangeShift),
        Property(AngleValue, AngleTag, &G::FAngle, 0.0f, &G::ChangeAngle, Offered(0, 360)),
        Property(ReverseValue, ReverseTag, &G::FReverse, false, &G::ChangeReverse)};
  }

  /// Black to white, gsLinearV, Shift 1, Angle 0. History: not owned, may be null.
  explicit TGR32_Gradient(TGR32_History* History = nullptr);
  virtual ~TGR32_Gradient();
  TGR32_Gradient(const TGR32_Gradient&) = delete;
  TGR32_Gradient& operator=(const TGR32_Gradient&) = delete;

  /// Style, Colors, Shift, Angle and Reverse through their setters, as one history change.
  /// Name, history and notification settings stay.
  void Assign(const TGR32_Gradient& Source);

  // ---------------------------------------------------------------- properties

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  /// The gradient file last loaded or saved.
  const QString& Name() const { return FName; }
  /// Loads the file Value (LoadSon) when it differs from Name.
  void SetName(const QString& Value);
  const std::vector<TColor32>& Colors() const { return FColors; }
  /// Does nothing when Value holds the current stops.
  void SetColors(const std::vector<TColor32>& Value);
  TGR32_GradientStyle Style() const { return FStyle; }
  void SetStyle(TGR32_GradientStyle Value);
  float Shift() const { return FShift; }
  /// Compression of the colour run: table entry i takes the colour at i / 256 · Shift. A
  /// negative or NaN value becomes MinShift.
  void SetShift(float Value);
  float Angle() const { return FAngle; }
  /// Degrees, kept in [0, 360]: a negative a becomes 360 − (|a| mod 360), a value above 360 is
  /// reduced by whole turns down to (0, 360]. A non-finite value becomes 0.
  void SetAngle(float Value);
  bool Reverse() const { return FReverse; }
  void SetReverse(bool Value);
  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  /// Change notification (single listener); see DoOnRebuild.
  std::function<void(TGR32_Gradient&)> OnRebuild;
  /// Calls OnRebuild when RebuildEnable is set and a listener is there.
  void DoOnRebuild();

  /// Appends the stop $FF000000 and returns its index. Records nothing, notifies nobody.
  int AddColor();
  /// Removes stop Id (later stops move up); nothing for an Id outside the list. Records
  /// nothing, notifies nobody.
  void RemoveColor(int Id);

  // ---------------------------------------------------------------- painting

  /// Paints the gradient over Rect of Dest, replacing its pixels there (clipped to Dest's clip
  /// rectangle). Nothing for an empty Rect or when there are no stops. The pattern is turned
  /// before it is stretched, so a non-square Rect distorts the angle. With Angle not 0 the
  /// turned pattern goes through a bitmap with Dest's resampler.
  void Draw(TBitmap32& Dest, TRect Rect) const;

  /// The colour of position T along Stops: the first stop for T ≤ 0 (and NaN), the last for
  /// T ≥ 1, between them each channel floor((1 − f)·sᵢ + f·sᵢ₊₁). 0 for no stops.
  static TColor32 ColorAt(const std::vector<TColor32>& Stops, double T);
  /// The table of these stops (reversed with Reverse): entry i is the colour at i / 256 · Shift.
  TGR32_GradientTable ColorTable() const;
  /// Pattern size of a style; an unknown style has gsLinearV's.
  static TPoint PatternSize(TGR32_GradientStyle Style);
  /// Sizes Pattern for Style and fills it from Table.
  static void FillPattern(TGR32_GradientStyle Style, const TGR32_GradientTable& Table, TBitmap32& Pattern);

  // ---------------------------------------------------------------- persistence

  /// Name := FileName; when the file reads and its root is "Gradient", its values are applied
  /// through the setters as one history change. False (everything but Name unchanged) when the
  /// file is unreadable, has another root or holds a malformed value.
  [[nodiscard]] bool LoadSon(const QString& FileName);
  /// Writes the gradient as a file with root "Gradient", atomically (the old file survives a
  /// failure). An empty FileName means Name; Name := the file written to. False on failure.
  [[nodiscard]] bool SaveSon(const QString& FileName = {});
  /// Applies the children of Parent through the setters, in any order; unknown children go to
  /// LoadSonTagsUnknown. Throws EConvertError on a malformed value.
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent) const;

  // ---------------------------------------------------------------- history

  /// Undo and redo: writes the note's values of this gradient straight into the fields and
  /// notifies.
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);

  /// What every Change operation of a table row does: records the change (when a history is
  /// attached), stores the value and notifies.
  template <typename V>
  void ChangeProperty(const TProperty<TGR32_Gradient, V>& Row, V Value);

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent) const;
  virtual void ChangeColors(const std::vector<TColor32>& Value);
  virtual void ChangeStyle(TGR32_GradientStyle Value);
  virtual void ChangeShift(float Value);
  virtual void ChangeAngle(float Value);
  virtual void ChangeReverse(bool Value);

 private:
  void Record(QStringView Value, const THistoryValue& NewValue, const THistoryValue& OldValue);
  /// The setter of a table row: Shift and Angle are normalised first, as their setters promise.
  template <typename V>
  void SetProperty(const TProperty<TGR32_Gradient, V>& Row, V Value);
  static float NormalizeShift(float Value);
  static float NormalizeAngle(float Value);

  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  QString FName;
  std::vector<TColor32> FColors{clBlack32, clWhite32};
  // Defaults: PropertyTable.
  TGR32_GradientStyle FStyle;
  float FShift;
  float FAngle;
  bool FReverse;
  bool FRebuildEnable = true;
};

}  // namespace mozaro
