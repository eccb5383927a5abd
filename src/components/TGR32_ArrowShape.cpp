/*
 * Builds a right-pointing arrow outline from two percentages, a head length and a shaft inset, and
 * keeps them in the shape's stored tags and undo history. Each change of either value is recorded
 * in history before the field is set and then triggers a rebuild. Undo and redo write the fields
 * directly and rebuild once.
 */
#include "components/TGR32_ArrowShape.h"

#include <algorithm>
#include <cmath>

#include "storage/TSonTag.h"

namespace mozaro {

std::unique_ptr<TGR32_ShapeBuilder> TGR32_ArrowShape::NewInstance(TGR32_Shape& Shape) const {
  return std::make_unique<TGR32_ArrowShape>(Shape);
}

void TGR32_ArrowShape::Assign(const TGR32_ShapeBuilder& Source) {
  const auto* S = dynamic_cast<const TGR32_ArrowShape*>(&Source);
  if (!S || S == this) return;
  // Both sizes change inside one grouped change. Sources of another builder type, and the builder
  // itself, are ignored.
  InOneChange([&] {
    SetWidth(S->Width());
    SetHeight(S->Height());
  });
}

void TGR32_ArrowShape::Build(TFloatRect Rect) {
  const double W = std::fabs(double(Rect.Width())) - 1;
  const double H = std::fabs(double(Rect.Height())) - 1;
  // For a 101×51 rect, W = 100 and H = 50. The defaults 30 and 20 give L = 30, D = 10 and X0 = 70,
  // so the contour runs from (70,0) through the shaft corners (0,10) and (0,40) to the tip
  // (100,25).
  const double L = std::min(FWidth * W / 100, W);
  const double M = H / 2;
  const double D = std::min(H * FHeight / 100, M);
  const double X0 = W - L;
  std::vector<TFloatPoint> P{{float(X0), 0},      {float(X0), float(D)},     {0, float(D)},
                             {0, float(H - D)},   {float(X0), float(H - D)}, {float(X0), float(H)},
                             {float(W), float(M)}};
  SetContour(P);
}

void TGR32_ArrowShape::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == WidthTag)
      SetWidth(Tag.ValueFloat());
    else if (Tag.Name() == HeightTag)
      SetHeight(Tag.ValueFloat());
  }
  // Unknown tags are skipped, and the shape is rebuilt once after all tags, even when nothing
  // changed.
  DoOnRebuild();
}

void TGR32_ArrowShape::SaveSonTags(TSonTag& Parent) const {
  Parent.AddFloat(WidthTag.toString(), FWidth);
  Parent.AddFloat(HeightTag.toString(), FHeight);
}

void TGR32_ArrowShape::ChangeWidth(float Value) {
  Record(WidthValue, Value, FWidth);
  FWidth = Value;
  DoOnRebuild();
}

void TGR32_ArrowShape::ChangeHeight(float Value) {
  Record(HeightValue, Value, FHeight);
  FHeight = Value;
  DoOnRebuild();
}

void TGR32_ArrowShape::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  if (Mode != TGR32_HistoryNoteMode::hnmUndo && Mode != TGR32_HistoryNoteMode::hnmRedo) return;
  // The fields are written directly, not through SetWidth, so applying history does not record a
  // new change.
  bool Found = ReadValue(Note, HistoryValueName(HistoryName(), WidthValue), FWidth);
  Found |= ReadValue(Note, HistoryValueName(HistoryName(), HeightValue), FHeight);
  if (Found) DoOnRebuild();
}

}  // namespace mozaro
