/*
 * Builds every operation as a matrix and composes it onto the stored one, so each Translate, Scale
 * or Rotate acts on points the earlier operations have already moved. Rotation goes through a
 * helper that returns exact values for whole quarter turns. Inverse uses the 2×2 determinant and
 * feeds ReverseTransform. Bounds come from mapping the four corners and rounding outward to float.
 */
#include "raster/TAffineTransformation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace mozaro {

namespace {

TAffineMatrix Multiply(const TAffineMatrix& Second, const TAffineMatrix& First) {
  TAffineMatrix R;
  R.A = Second.A * First.A + Second.B * First.D;
  R.B = Second.A * First.B + Second.B * First.E;
  R.C = Second.A * First.C + Second.B * First.F + Second.C;
  R.D = Second.D * First.A + Second.E * First.D;
  R.E = Second.D * First.B + Second.E * First.E;
  R.F = Second.D * First.C + Second.E * First.F + Second.F;
  return R;
}

void SinCosDegrees(double Degrees, double& S, double& C) {
  // Q counts quarter turns; the 1e9 limit keeps int64(Q) in range. Example: −90° gives Q = −1, K =
  // ((−1 % 4) + 4) % 4 = 3, S = −1, C = Sines[0] = 0.
  const double Q = Degrees / 90;
  if (Q == std::floor(Q) && std::fabs(Q) < 1e9) {
    // Quarter turns exactly, so four of them give the identity bit for bit.
    static constexpr double Sines[4] = {0, 1, 0, -1};
    const int64_t K = ((int64_t(Q) % 4) + 4) % 4;
    S = Sines[K];
    C = Sines[(K + 1) % 4];
    return;
  }
  const double R = Degrees * std::numbers::pi / 180;
  S = std::sin(R);
  C = std::cos(R);
}

}  // namespace

// M is the outer factor, so it acts on points already mapped by the current matrix.
void TAffineTransformation::Append(const TAffineMatrix& M) { FMatrix = Multiply(M, FMatrix); }

void TAffineTransformation::Translate(double DX, double DY) { Append(TAffineMatrix{1, 0, DX, 0, 1, DY}); }

void TAffineTransformation::Scale(double SX, double SY) { Append(TAffineMatrix{SX, 0, 0, 0, SY, 0}); }

void TAffineTransformation::Rotate(double Degrees) {
  double S, C;
  SinCosDegrees(Degrees, S, C);
  Append(TAffineMatrix{C, S, 0, -S, C, 0});
}

void TAffineTransformation::Rotate(double CX, double CY, double Degrees) {
  // Order matters because each step applies after the last: the centre is moved to the origin,
  // turned there, then moved back.
  Translate(-CX, -CY);
  Rotate(Degrees);
  Translate(CX, CY);
}

TFloatPoint TAffineTransformation::Transform(TFloatPoint P) const {
  double X, Y;
  Transform(P.X, P.Y, X, Y);
  return TFloatPoint{float(X), float(Y)};
}

bool TAffineTransformation::Inverse(TAffineMatrix& Out) const {
  const TAffineMatrix& M = FMatrix;
  const double Det = M.A * M.E - M.B * M.D;
  // A zero, infinite or NaN determinant has no usable inverse.
  if (Det == 0 || !std::isfinite(Det)) {
    Out = TAffineMatrix{};
    return false;
  }
  const double I = 1 / Det;
  Out.A = M.E * I;
  Out.B = -M.B * I;
  Out.D = -M.D * I;
  Out.E = M.A * I;
  // The inverse's translation is minus the inverse 2×2 part applied to (C, F).
  Out.C = -(Out.A * M.C + Out.B * M.F);
  Out.F = -(Out.D * M.C + Out.E * M.F);
  return true;
}

TFloatPoint TAffineTransformation::ReverseTransform(TFloatPoint P) const {
  TAffineMatrix Inv;
  if (!Inverse(Inv)) return TFloatPoint{-1e30f, -1e30f};
  return TFloatPoint{float(Inv.A * P.X + Inv.B * P.Y + Inv.C), float(Inv.D * P.X + Inv.E * P.Y + Inv.F)};
}

TFloatRect TAffineTransformation::GetTransformedBounds() const { return TransformBounds(*this, FSrcRect); }

TFloatRect TransformBounds(const TAffineTransformation& T, TFloatRect R) {
  const double Xs[4] = {R.Left, R.Right, R.Right, R.Left};
  const double Ys[4] = {R.Top, R.Top, R.Bottom, R.Bottom};
  double L = 0, Tp = 0, Rt = 0, B = 0;
  for (int I = 0; I < 4; ++I) {
    double X, Y;
    T.Transform(Xs[I], Ys[I], X, Y);
    if (I == 0) {
      L = Rt = X;
      Tp = B = Y;
    } else {
      L = std::min(L, X);
      Rt = std::max(Rt, X);
      Tp = std::min(Tp, Y);
      B = std::max(B, Y);
    }
  }
  // Round outward to float, so the bounds hold every transformed point.
  auto Down = [](double V) {
    // float(V) may round past V, so nextafter steps one float further out; Up mirrors Down.
    float F = float(V);
    return double(F) > V ? std::nextafter(F, -std::numeric_limits<float>::infinity()) : F;
  };
  auto Up = [](double V) {
    float F = float(V);
    return double(F) < V ? std::nextafter(F, std::numeric_limits<float>::infinity()) : F;
  };
  return TFloatRect{Down(L), Down(Tp), Up(Rt), Up(B)};
}

}  // namespace mozaro
