// The arrow builder: a shaft and a triangular head pointing right.
#pragma once

#include "components/TGR32_ShapeBuilder.h"

namespace mozaro {

/// An arrow pointing right across the target's box: a head Width percent of the box long (at
/// most the whole box) and a shaft inset Height percent of the box height from top and bottom
/// (at most half of it).
class TGR32_ArrowShape : public TGR32_ShapeBuilder {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_ArrowShape";
  static constexpr QStringView WidthValue = u".Builder.Width";
  static constexpr QStringView HeightValue = u".Builder.Height";
  static constexpr QStringView WidthTag = u"Width";
  static constexpr QStringView HeightTag = u"Height";

  explicit TGR32_ArrowShape(TGR32_Shape& Shape) : TGR32_ShapeBuilder(Shape) {}

  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_ShapeBuilder> NewInstance(TGR32_Shape& Shape) const override;
  void Assign(const TGR32_ShapeBuilder& Source) override;
  void Build(TFloatRect Rect) override;
  void LoadSonTags(const TSonTag& Parent) override;
  void SaveSonTags(TSonTag& Parent) const override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  float Width() const { return FWidth; }
  void SetWidth(float Value) {
    if (Value != FWidth) ChangeWidth(Value);
  }
  float Height() const { return FHeight; }
  void SetHeight(float Value) {
    if (Value != FHeight) ChangeHeight(Value);
  }

 protected:
  bool KeepsPolygon() const override { return false; }
  virtual void ChangeWidth(float Value);
  virtual void ChangeHeight(float Value);

 private:
  float FWidth = 30;
  float FHeight = 20;
};

}  // namespace mozaro
