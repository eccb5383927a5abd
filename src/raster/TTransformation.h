// Base of the non-affine transformations that a bitmap can be drawn through.
#pragma once

#include <cstdint>

#include "raster/Geometry.h"

namespace mozaro {

/// A mapping of the plane given by its reverse (destination point → source point), applied to
/// a source rectangle. Coordinates are continuous: pixel (i, j) covers [i, i + 1) × [j, j + 1).
class TTransformation {
 public:
  virtual ~TTransformation() = default;

  TFloatRect SrcRect() const { return FSrcRect; }
  void SetSrcRect(TFloatRect Value) { FSrcRect = Value; }

  /// Source point of destination point P.
  virtual TFloatPoint ReverseTransform(TFloatPoint P) const = 0;
  /// Destination area that may receive pixels; the source rectangle unless overridden.
  virtual TFloatRect GetTransformedBounds() const { return NormalizedRect(FSrcRect); }
  /// Source points of the pixel centres (X0 + k + 0.5, Y + 0.5), k = 0 … Count − 1. Drawing
  /// calls this once per row; the default calls ReverseTransform per pixel.
  virtual void ReverseTransformRow(int32_t Y, int32_t X0, int32_t Count, float* SX, float* SY) const;

 protected:
  TFloatRect FSrcRect;
};

}  // namespace mozaro
