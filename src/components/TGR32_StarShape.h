// The star builder: beams around an inner circle.
#pragma once

#include <cstdint>

#include "components/TGR32_ShapeBuilder.h"

namespace mozaro {

/// A star of BeamCount beams: its tips on the ellipse of the target's box, its inner corners on
/// the same ellipse shrunk to CenterSize percent. The first point lies straight below the centre
/// on the inner ellipse.
class TGR32_StarShape : public TGR32_ShapeBuilder {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_StarShape";
  static constexpr QStringView BeamCountValue = u".Builder.BeamCount";
  static constexpr QStringView CenterSizeValue = u".Builder.CenterSize";
  static constexpr QStringView BeamCountTag = u"BeamCount";
  static constexpr QStringView CenterSizeTag = u"CenterSize";
  /// Beams actually built at most; more (from a damaged file) are built as this many.
  static constexpr int32_t MaxBeamCount = 1000;

  explicit TGR32_StarShape(TGR32_Shape& Shape) : TGR32_ShapeBuilder(Shape) {}

  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_ShapeBuilder> NewInstance(TGR32_Shape& Shape) const override;
  void Assign(const TGR32_ShapeBuilder& Source) override;
  /// 2 · BeamCount points; none for a BeamCount below 1.
  void Build(TFloatRect Rect) override;
  void LoadSonTags(const TSonTag& Parent) override;
  void SaveSonTags(TSonTag& Parent) const override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  int32_t BeamCount() const { return FBeamCount; }
  void SetBeamCount(int32_t Value) {
    if (Value != FBeamCount) ChangeBeamCount(Value);
  }
  /// Inner radius in percent of the outer one.
  float CenterSize() const { return FCenterSize; }
  void SetCenterSize(float Value) {
    if (Value != FCenterSize) ChangeCenterSize(Value);
  }

 protected:
  bool KeepsPolygon() const override { return false; }
  virtual void ChangeBeamCount(int32_t Value);
  virtual void ChangeCenterSize(float Value);

 private:
  int32_t FBeamCount = 5;
  float FCenterSize = 40;
};

}  // namespace mozaro
