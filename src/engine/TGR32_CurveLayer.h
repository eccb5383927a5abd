// A layer that shows a free curve drawn into its working image.
#pragma once

#include <memory>
#include <string_view>

#include <QStringView>

#include "engine/TGR32_ImageLayer.h"

namespace mozaro {

class TGR32_Curve;

/// Shows its own curve (Curve()), whose points are in working-image pixels, drawn into a
/// working image of the layer's size on its target. No filters, crop, mask or frame.
class TGR32_CurveLayer : public TGR32_ImageLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_CurveLayer";

  static constexpr QStringView KeyCurve = u"LayerCurve.Curve";
  static constexpr QStringView CurveTag = u"Curve";

  explicit TGR32_CurveLayer(TLayerCollection* LayerCollection);
  ~TGR32_CurveLayer() override;
  std::string_view ClassName() const override { return StaticClassName; }

  /// The curve, recording into the layer's history. Its changes re-render the layer.
  TGR32_Curve& Curve() { return *FCurve; }
  const TGR32_Curve& Curve() const { return *FCurve; }

  using TGR32_CoreLayer::LocationDefault;
  /// As a shape: a square of half side (page width + page height) div 14 centred on (X, Y);
  /// X and Y then move on by a tenth of the page.
  void LocationDefault(int32_t& X, int32_t& Y) override;
  /// The image layer's files, then the curve's (none).
  void GetUsesFile(QStringList& List) override;

 protected:
  void DoRebuildImage() override;
  void AssignValues(const TGR32_CoreLayer& Source) override;
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) override;

 private:
  std::unique_ptr<TGR32_Curve> FCurve;
};

}  // namespace mozaro
