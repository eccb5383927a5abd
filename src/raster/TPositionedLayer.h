// A layer with a location in page coordinates, mapped to the control through its list's viewport.
#pragma once

#include <string_view>

#include "raster/Geometry.h"
#include "raster/TCustomLayer.h"

namespace mozaro {

/// A layer placed at a rectangle in page coordinates. Left > Right or Top > Bottom is allowed
/// and means the layer is mirrored on that axis; every mapping keeps the order of the edges.
/// A Scaled layer is mapped to control pixels by its list's viewport (x' = x · sx + dx per axis);
/// an unscaled one uses its location as control pixels directly.
class TPositionedLayer : public TCustomLayer {
 public:
  static constexpr std::string_view StaticClassName = "TPositionedLayer";

  explicit TPositionedLayer(TLayerCollection* LayerCollection);
  std::string_view ClassName() const override { return StaticClassName; }

  TFloatRect Location() const { return FLocation; }
  /// Stores Value inside Changing/Changed; nothing when unchanged (compared exactly).
  virtual void SetLocation(const TFloatRect& Value);
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value);

  /// R mapped to control pixels (see the class comment); mirrored stays mirrored.
  TFloatRect GetAdjustedRect(const TFloatRect& R) const;
  /// The location in control pixels.
  TFloatRect GetAdjustedLocation() const { return GetAdjustedRect(FLocation); }

  /// Control pixels to page coordinates and back, through the viewport when Scaled.
  TFloatPoint ControlToLayer(TFloatPoint P) const;
  TFloatPoint LayerToControl(TFloatPoint P) const;

 protected:
  /// Stores the location without notifying, for subclasses' own setters.
  void DoSetLocation(const TFloatRect& Value) { FLocation = Value; }
  /// Visible and inside the normalised adjusted location (left and top edges inside, right and
  /// bottom outside).
  bool DoHitTest(int32_t X, int32_t Y) override;

 private:
  TFloatRect FLocation;
  bool FScaled = false;
};

}  // namespace mozaro
