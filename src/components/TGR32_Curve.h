// Curves: a polyline drawn one pixel wide, with its history, tags and files.
#pragma once

#include <functional>
#include <string_view>

#include <QString>
#include <QStringList>
#include <QStringView>

#include "history/TGR32_History.h"
#include "raster/TColor32.h"
#include "raster/TLine32.h"

namespace mozaro {

class TBitmap32;
class TSonTag;

/// A free curve: a polyline drawn one pixel wide in red. Curve layers own one.
///
/// Its points are saved ("Closed", then "PointX" and "PointY" of each point) and copied by
/// Assign, recorded as one history value, so that saving or copying a curve layer keeps its
/// curve. Readers that know no points ignore those tags.
class TGR32_Curve : public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_Curve";
  /// Root tag of curve files.
  static constexpr QStringView FileRoot = u"TGR32_Curve";
  /// History value of the points: HistoryName() + LineValue.
  static constexpr QStringView LineValue = u".Line";
  static constexpr QStringView ClosedTag = u"Closed";
  static constexpr QStringView PointXTag = u"PointX";
  static constexpr QStringView PointYTag = u"PointY";
  static constexpr TColor32 LineColor = 0xFFFF0000;
  /// Points read from a tree beyond this many are dropped: stroking cost grows faster than the
  /// count, and a hand-drawn curve stays far below it.
  static constexpr size_t MaxPoints = 10000;

  /// History: not owned, may be null.
  explicit TGR32_Curve(TGR32_History* History = nullptr);
  ~TGR32_Curve() override;
  TGR32_Curve(const TGR32_Curve&) = delete;
  TGR32_Curve& operator=(const TGR32_Curve&) = delete;

  /// The source's points and closing, as one history change.
  void Assign(const TGR32_Curve& Source);
  /// Draws the line 1 pixel wide in LineColor.
  void Draw(TBitmap32& Buffer) const;

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  /// Edits made here directly are not recorded; SetPoints is.
  TLine32& Line() { return FLine; }
  const TLine32& Line() const { return FLine; }
  /// Replaces the points (and closing), recorded; does nothing when they are the same.
  void SetPoints(const TArrayOfFloatPoint& Points, bool Closed);

  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  std::function<void(TGR32_Curve&)> OnRebuild;
  void DoOnRebuild();

  /// Reads a curve file (root "TGR32_Curve"); false, with the curve unchanged, when it is
  /// unreadable, has another root or a malformed value.
  [[nodiscard]] bool LoadSon(const QString& FileName);
  [[nodiscard]] bool SaveSon(const QString& FileName) const;
  /// Throws EConvertError on a malformed value (every value is checked, also beyond MaxPoints, of
  /// which only the first are kept); raises the change notification at the end.
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent) const;
  /// A curve uses no files.
  void GetUsesFile(QStringList& /*List*/) const {}

  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent) const;
  virtual void ChangePoints(const TArrayOfFloatPoint& Points, bool Closed);

 private:
  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  TLine32 FLine;
  bool FRebuildEnable = true;
};

}  // namespace mozaro
