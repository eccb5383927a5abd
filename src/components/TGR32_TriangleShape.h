// The triangle builder: isosceles or right-angled.
#pragma once

#include <cstdint>

#include "components/TGR32_ShapeBuilder.h"

namespace mozaro {

/// Kinds of triangle. Files store the ordinal; an unknown one builds as tstIsosceles.
enum class TGR32_TriangleShapeType : int32_t { tstIsosceles = 0, tstRectangular = 1 };

/// A triangle filling the target's box: isosceles with its apex at the top centre, or
/// right-angled with the right angle at the bottom left.
class TGR32_TriangleShape : public TGR32_ShapeBuilder {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_TriangleShape";
  static constexpr QStringView TypesValue = u".Builder.Types";
  static constexpr QStringView TypesTag = u"Types";

  explicit TGR32_TriangleShape(TGR32_Shape& Shape) : TGR32_ShapeBuilder(Shape) {}

  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_ShapeBuilder> NewInstance(TGR32_Shape& Shape) const override;
  void Assign(const TGR32_ShapeBuilder& Source) override;
  void Build(TFloatRect Rect) override;
  void LoadSonTags(const TSonTag& Parent) override;
  void SaveSonTags(TSonTag& Parent) const override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  TGR32_TriangleShapeType Types() const { return FTriangleType; }
  void SetTypes(TGR32_TriangleShapeType Value) {
    if (Value != FTriangleType) ChangeTriangleType(Value);
  }

 protected:
  bool KeepsPolygon() const override { return false; }
  virtual void ChangeTriangleType(TGR32_TriangleShapeType Value);

 private:
  TGR32_TriangleShapeType FTriangleType = TGR32_TriangleShapeType::tstIsosceles;
};

}  // namespace mozaro
