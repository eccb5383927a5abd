// The rectangle builder, with optionally rounded corners.
#pragma once

#include "components/TGR32_ShapeBuilder.h"

namespace mozaro {

/// A rectangle filling the target's box; with Rounded, its corners are quarter circles of
/// radius (w + h) / 200 · Radius, each drawn with 24 points between the straight edges.
class TGR32_RectangleShape : public TGR32_ShapeBuilder {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_RectangleShape";
  static constexpr QStringView RoundedValue = u".Builder.Rounded";
  static constexpr QStringView RadiusValue = u".Builder.Radius";
  static constexpr QStringView RoundedTag = u"Rounded";
  static constexpr QStringView RadiusTag = u"Radius";
  /// Points of a corner arc between the straight edges.
  static constexpr int ArcPointCount = 24;

  explicit TGR32_RectangleShape(TGR32_Shape& Shape) : TGR32_ShapeBuilder(Shape) {}

  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_ShapeBuilder> NewInstance(TGR32_Shape& Shape) const override;
  void Assign(const TGR32_ShapeBuilder& Source) override;
  void Build(TFloatRect Rect) override;
  void LoadSonTags(const TSonTag& Parent) override;
  void SaveSonTags(TSonTag& Parent) const override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  bool Rounded() const { return FRounded; }
  void SetRounded(bool Value) {
    if (Value != FRounded) ChangeRounded(Value);
  }
  /// Corner radius in hundredths of the mean side.
  float Radius() const { return FRadius; }
  void SetRadius(float Value) {
    if (Value != FRadius) ChangeRadius(Value);
  }

 protected:
  bool KeepsPolygon() const override { return false; }
  virtual void ChangeRounded(bool Value);
  virtual void ChangeRadius(float Value);

 private:
  bool FRounded = false;
  float FRadius = 10;
};

}  // namespace mozaro
