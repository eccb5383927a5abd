/*
 * Builds a star outline from two parameters, beam count and inner size in percent, and saves and
 * records these instead of points. Setters record the change and notify OnRebuild. Build
 * recomputes the polygon from the current values and the target rectangle.
 */
#include "components/TGR32_StarShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "storage/TSonTag.h"

namespace mozaro {

std::unique_ptr<TGR32_ShapeBuilder> TGR32_StarShape::NewInstance(TGR32_Shape& Shape) const {
  return std::make_unique<TGR32_StarShape>(Shape);
}

void TGR32_StarShape::Assign(const TGR32_ShapeBuilder& Source) {
  const auto* S = dynamic_cast<const TGR32_StarShape*>(&Source);
  // dynamic_cast also accepts classes derived from the star. InOneChange puts both setters into
  // one history change, and the setters skip unchanged values.
  if (!S || S == this) return;
  InOneChange([&] {
    SetBeamCount(S->BeamCount());
    SetCenterSize(S->CenterSize());
  });
}

void TGR32_StarShape::Build(TFloatRect Rect) {
  const double W = std::fabs(double(Rect.Width())) - 1;
  const double H = std::fabs(double(Rect.Height())) - 1;
  const double A = W / 2;
  const double B = H / 2;
  const double RA = A * FCenterSize / 100;
  const double RB = B * FCenterSize / 100;
  // Example: a 101 × 101 rectangle with 5 beams at CenterSize 40 gives A = 50, RA = 20 and a 36°
  // step. K = 1 is the inner point (50, 70) and K = 2 the tip (79.4, 90.5). A count below 1 yields
  // no points, leaving the polygon empty.
  const int32_t N = std::clamp(FBeamCount, 0, MaxBeamCount);
  std::vector<TFloatPoint> Points;
  Points.reserve(size_t(2 * N));
  const double Step = N > 0 ? std::numbers::pi / N : 0;
  for (int32_t K = 1; K <= 2 * N; ++K) {
    // Step times the index rather than a running sum: no drift over many beams.
    const double Theta = Step * (K - 1);
    const bool Inner = (K % 2) == 1;
    const double X = A + std::sin(Theta) * (Inner ? RA : A);
    const double Y = B + std::cos(Theta) * (Inner ? RB : B);
    Points.push_back(TFloatPoint{float(X), float(Y)});
  }
  SetContour(Points);
}

void TGR32_StarShape::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == BeamCountTag)
      SetBeamCount(Tag.ValueInt());
    else if (Tag.Name() == CenterSizeTag)
      SetCenterSize(Tag.ValueFloat());
  }
  // Missing tags keep their current values. The setters already notify for each change, and this
  // call notifies once more even when nothing changed.
  DoOnRebuild();
}

void TGR32_StarShape::SaveSonTags(TSonTag& Parent) const {
  Parent.AddInt(BeamCountTag.toString(), FBeamCount);
  Parent.AddFloat(CenterSizeTag.toString(), FCenterSize);
}

void TGR32_StarShape::ChangeBeamCount(int32_t Value) {
  Record(BeamCountValue, int64_t(Value), int64_t(FBeamCount));
  FBeamCount = Value;
  DoOnRebuild();
}

void TGR32_StarShape::ChangeCenterSize(float Value) {
  Record(CenterSizeValue, Value, FCenterSize);
  FCenterSize = Value;
  DoOnRebuild();
}

void TGR32_StarShape::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  if (Mode != TGR32_HistoryNoteMode::hnmUndo && Mode != TGR32_HistoryNoteMode::hnmRedo) return;
  bool Found = false;
  int64_t Count = 0;
  if (ReadValue(Note, HistoryValueName(HistoryName(), BeamCountValue), Count)) {
    FBeamCount = int32_t(Count);
    Found = true;
  }
  Found |= ReadValue(Note, HistoryValueName(HistoryName(), CenterSizeValue), FCenterSize);
  if (Found) DoOnRebuild();
}

}  // namespace mozaro
