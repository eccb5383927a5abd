// A layer that shows a vector shape, built and drawn at its size on the target.
#pragma once

#include <memory>
#include <string_view>

#include <QStringView>

#include "engine/TGR32_ImageLayer.h"

namespace mozaro {

class TGR32_Shape;

/// Shows its own shape (Shape()), built for and drawn into a working image of the layer's size
/// on its target whenever the shape or the layer changes. No filters, crop, mask or frame;
/// mirroring, rotation and shadow come from the image layer.
class TGR32_ShapeLayer : public TGR32_ImageLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_ShapeLayer";

  static constexpr QStringView KeyShapeRebuild = u"LayerShape.ShapeRebuild";
  static constexpr QStringView ShapeTag = u"Shape";

  explicit TGR32_ShapeLayer(TLayerCollection* LayerCollection);
  ~TGR32_ShapeLayer() override;
  std::string_view ClassName() const override { return StaticClassName; }

  /// The shape, recording into the layer's history. Its changes re-render the layer.
  TGR32_Shape& Shape() { return *FShape; }
  const TGR32_Shape& Shape() const { return *FShape; }

  using TGR32_CoreLayer::LocationDefault;
  /// A square of half side (page width + page height) div 14 centred on (X, Y); X and Y then
  /// move on by a tenth of the page.
  void LocationDefault(int32_t& X, int32_t& Y) override;
  /// The default square of a vector layer on a page of PageSize at (X, Y), moving X and Y on.
  static TFloatRect DefaultSquare(TPoint PageSize, int32_t& X, int32_t& Y);
  /// The image layer's files, then the shape's (its texture).
  void GetUsesFile(QStringList& List) override;

 protected:
  void DoRebuildImage() override;
  void AssignValues(const TGR32_CoreLayer& Source) override;
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) override;

 private:
  std::unique_ptr<TGR32_Shape> FShape;
};

}  // namespace mozaro
