// The oval builder.
#pragma once

#include "components/TGR32_ShapeBuilder.h"

namespace mozaro {

/// A circle of 100 points, which the shape's placement stretches into an ellipse filling the
/// target's box.
class TGR32_OvalShape : public TGR32_ShapeBuilder {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_OvalShape";
  static constexpr int PointCount = 100;

  explicit TGR32_OvalShape(TGR32_Shape& Shape) : TGR32_ShapeBuilder(Shape) {}

  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_ShapeBuilder> NewInstance(TGR32_Shape& Shape) const override;
  void Assign(const TGR32_ShapeBuilder& Source) override;
  void Build(TFloatRect Rect) override;
  /// No own tags; raises the change notification.
  void LoadSonTags(const TSonTag& Parent) override;
  void SaveSonTags(TSonTag& Parent) const override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

 protected:
  bool KeepsPolygon() const override { return false; }
};

}  // namespace mozaro
