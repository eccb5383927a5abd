/*
 * Builds a rectangle outline of the box's size less one, plain or with rounded corners, and keeps
 * its two parameters, Rounded and Radius. The setters call ChangeRounded or ChangeRadius, which
 * record the old value in the history, store the new one and notify. The parameters are saved as
 * tags, and undo and redo write them back without recording again.
 */
#include "components/TGR32_RectangleShape.h"

#include <cmath>
#include <numbers>

#include "storage/TSonTag.h"

namespace mozaro {

std::unique_ptr<TGR32_ShapeBuilder> TGR32_RectangleShape::NewInstance(TGR32_Shape& Shape) const {
  return std::make_unique<TGR32_RectangleShape>(Shape);
}

void TGR32_RectangleShape::Assign(const TGR32_ShapeBuilder& Source) {
  const auto* S = dynamic_cast<const TGR32_RectangleShape*>(&Source);
  // Only another rectangle builder has values to copy, and copying from itself would change
  // nothing.
  if (!S || S == this) return;
  InOneChange([&] {
    SetRounded(S->Rounded());
    SetRadius(S->Radius());
  });
}

void TGR32_RectangleShape::Build(TFloatRect Rect) {
  const double W = std::fabs(double(Rect.Width())) - 1;
  const double H = std::fabs(double(Rect.Height())) - 1;
  std::vector<TFloatPoint> P;
  auto Add = [&](double X, double Y) { P.push_back(TFloatPoint{float(X), float(Y)}); };
  if (!FRounded) {
    Add(0, 0);
    Add(0, H);
    Add(W, H);
    Add(W, 0);
    SetContour(P);
    return;
  }
  // Example: W = 99, H = 49 and Radius 10 give R = 148 / 200 · 10 = 7.4.
  const double R = (W + H) / 200 * FRadius;
  const double X1 = W - R;
  const double Y1 = H - R;
  // The arc's end point is the next straight edge's first point, so it is not repeated here.
  auto Arc = [&](double CX, double CY, double Start) {
    // K runs from 1 to 24 in steps of 3.6°, so the arc stops at 86.4°; the 90° point is the next
    // edge's first point, or the first point of the contour after the last arc.
    for (int K = 1; K <= ArcPointCount; ++K) {
      const double Theta = Start - K * 2 * std::numbers::pi / 100;
      Add(CX + R * std::sin(Theta), CY - R * std::cos(Theta));
    }
  };
  const double Pi = std::numbers::pi;
  // When 2R reaches the side's length, the straight edge vanishes and the neighbouring arcs meet
  // directly.
  if (R < Y1) {
    Add(0, R);
    Add(0, Y1);
  }
  if (R > 0) Arc(R, Y1, -Pi / 2);
  if (X1 > R) {
    Add(R, H);
    Add(X1, H);
  }
  if (R > 0) Arc(X1, Y1, -Pi);
  if (Y1 > R) {
    Add(W, Y1);
    Add(W, R);
  }
  if (R > 0) Arc(X1, R, -3 * Pi / 2);
  if (X1 > R) {
    Add(X1, 0);
    Add(R, 0);
  }
  if (R > 0) Arc(R, R, 0);
  SetContour(P);
}

void TGR32_RectangleShape::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == RoundedTag)
      SetRounded(Tag.ValueBool());
    else if (Tag.Name() == RadiusTag)
      SetRadius(Tag.ValueFloat());
  }
  DoOnRebuild();
}

void TGR32_RectangleShape::SaveSonTags(TSonTag& Parent) const {
  Parent.AddBool(RoundedTag.toString(), FRounded);
  Parent.AddFloat(RadiusTag.toString(), FRadius);
}

void TGR32_RectangleShape::ChangeRounded(bool Value) {
  // Recorded before storing, so the old value is still the current field.
  Record(RoundedValue, Value, FRounded);
  FRounded = Value;
  DoOnRebuild();
}

void TGR32_RectangleShape::ChangeRadius(float Value) {
  Record(RadiusValue, Value, FRadius);
  FRadius = Value;
  DoOnRebuild();
}

void TGR32_RectangleShape::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  // ReadValue writes straight into the fields, bypassing the setters, so applying a note records
  // nothing new; the shape is notified only if a value of this builder was present.
  if (Mode != TGR32_HistoryNoteMode::hnmUndo && Mode != TGR32_HistoryNoteMode::hnmRedo) return;
  bool Found = ReadValue(Note, HistoryValueName(HistoryName(), RoundedValue), FRounded);
  Found |= ReadValue(Note, HistoryValueName(HistoryName(), RadiusValue), FRadius);
  if (Found) DoOnRebuild();
}

}  // namespace mozaro
