// Affine transformations of the plane: translate, scale, rotate, with a source rectangle.
#pragma once

#include "raster/Geometry.h"

namespace mozaro {

/// x' = A·x + B·y + C, y' = D·x + E·y + F.
struct TAffineMatrix {
  double A = 1, B = 0, C = 0;
  double D = 0, E = 1, F = 0;
  constexpr bool operator==(const TAffineMatrix&) const = default;
};

/// An affine map with the rectangle of the source it applies to. Each operation is applied
/// after the ones before it (Translate then Rotate rotates the translated picture).
/// Coordinates are continuous: pixel (i, j) covers [i, i + 1) × [j, j + 1), so a turn by 90°
/// followed by a shift by the height maps pixels onto pixels exactly.
class TAffineTransformation {
 public:
  constexpr TAffineTransformation() = default;

  TFloatRect SrcRect() const { return FSrcRect; }
  void SetSrcRect(TFloatRect Value) { FSrcRect = Value; }
  const TAffineMatrix& Matrix() const { return FMatrix; }
  void SetMatrix(const TAffineMatrix& Value) { FMatrix = Value; }

  void Clear() { FMatrix = TAffineMatrix{}; }
  void Translate(double DX, double DY);
  void Scale(double SX, double SY);
  void Scale(double S) { Scale(S, S); }
  /// Turns about the origin by Degrees: x' = x·cos a + y·sin a, y' = −x·sin a + y·cos a. With
  /// y pointing down a positive angle turns anticlockwise on screen. Multiples of 90° use
  /// exact sines and cosines.
  void Rotate(double Degrees);
  /// Turns about (CX, CY).
  void Rotate(double CX, double CY, double Degrees);
  /// Appends M (applied after the current map).
  void Append(const TAffineMatrix& M);

  TFloatPoint Transform(TFloatPoint P) const;
  void Transform(double X, double Y, double& OX, double& OY) const {
    OX = FMatrix.A * X + FMatrix.B * Y + FMatrix.C;
    OY = FMatrix.D * X + FMatrix.E * Y + FMatrix.F;
  }
  /// The inverse map; a singular matrix maps everything to a point far outside any bitmap.
  TFloatPoint ReverseTransform(TFloatPoint P) const;
  /// The inverse matrix; false (and the identity) when the matrix is singular.
  bool Inverse(TAffineMatrix& Out) const;
  /// Bounds of the transformed source rectangle.
  TFloatRect GetTransformedBounds() const;

  bool operator==(const TAffineTransformation&) const = default;

 private:
  TAffineMatrix FMatrix;
  TFloatRect FSrcRect;
};

/// The smallest rectangle holding the four transformed corners of R.
TFloatRect TransformBounds(const TAffineTransformation& T, TFloatRect R);

}  // namespace mozaro
