/*
 * Builds an oval outline as a 100-point circle inside the box, which the shape's Build later
 * stretches to the target rectangle. It has no parameters of its own, so copying, saving and undo
 * do nothing, and loading only notifies.
 */
#include "components/TGR32_OvalShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mozaro {

std::unique_ptr<TGR32_ShapeBuilder> TGR32_OvalShape::NewInstance(TGR32_Shape& Shape) const {
  return std::make_unique<TGR32_OvalShape>(Shape);
}

void TGR32_OvalShape::Assign(const TGR32_ShapeBuilder& /*Source*/) {}

void TGR32_OvalShape::Build(TFloatRect Rect) {
  // Example: a 101 × 51 box gives A = 50, B = 25 and R = 25, a circle about (50, 25); the shape
  // later rescales its bounding box, so only its roundness matters here.
  const double A = (std::fabs(double(Rect.Width())) - 1) / 2;
  const double B = (std::fabs(double(Rect.Height())) - 1) / 2;
  const double R = std::min(A, B);
  std::vector<TFloatPoint> Points;
  Points.reserve(PointCount);
  for (int K = 0; K < PointCount; ++K) {
    const double Theta = 2 * std::numbers::pi * K / PointCount;
    Points.push_back(TFloatPoint{float(A + std::sin(Theta) * R), float(B + std::cos(Theta) * R)});
  }
  SetContour(Points);
}

void TGR32_OvalShape::LoadSonTags(const TSonTag& /*Parent*/) { DoOnRebuild(); }

void TGR32_OvalShape::SaveSonTags(TSonTag& /*Parent*/) const {}

void TGR32_OvalShape::HistoryApply(TGR32_HistoryNote& /*Note*/, TGR32_HistoryNoteMode /*Mode*/) {}

}  // namespace mozaro
