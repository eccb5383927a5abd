/*
 * Builds a triangle contour, either isosceles or right-angled, that fits the target's box. The
 * triangle kind is the only state the builder keeps. The kind changes through SetTypes, which
 * calls ChangeTriangleType only when the value differs. ChangeTriangleType records the new and old
 * values and asks for a rebuild. HistoryApply restores a recorded kind directly, so replaying undo
 * or redo records nothing new.
 */
#include "components/TGR32_TriangleShape.h"

#include <cmath>

#include "storage/TSonTag.h"

namespace mozaro {

std::unique_ptr<TGR32_ShapeBuilder> TGR32_TriangleShape::NewInstance(TGR32_Shape& Shape) const {
  return std::make_unique<TGR32_TriangleShape>(Shape);
}

void TGR32_TriangleShape::Assign(const TGR32_ShapeBuilder& Source) {
  const auto* S = dynamic_cast<const TGR32_TriangleShape*>(&Source);
  // A source of another builder class, or the builder itself, is ignored.
  if (!S || S == this) return;
  InOneChange([&] { SetTypes(S->Types()); });
}

void TGR32_TriangleShape::Build(TFloatRect Rect) {
  // For a 100×50 box, W = 99 and H = 49. Isosceles gives (0,49), (99,49), (49.5,0). Rectangular
  // gives (0,0), (0,49), (99,49).
  const float W = std::fabs(Rect.Width()) - 1;
  const float H = std::fabs(Rect.Height()) - 1;
  switch (FTriangleType) {
    case TGR32_TriangleShapeType::tstRectangular:
      SetContour({{0, 0}, {0, H}, {W, H}});
      break;
    case TGR32_TriangleShapeType::tstIsosceles:
    default:
      SetContour({{0, H}, {W, H}, {W / 2, 0}});
      break;
  }
}

void TGR32_TriangleShape::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Tag : Parent)
    if (Tag.Name() == TypesTag) SetTypes(static_cast<TGR32_TriangleShapeType>(Tag.ValueInt()));
  // A rebuild happens even when no Types child was found.
  DoOnRebuild();
}

void TGR32_TriangleShape::SaveSonTags(TSonTag& Parent) const { Parent.AddOrdinal(TypesTag.toString(), FTriangleType); }

void TGR32_TriangleShape::ChangeTriangleType(TGR32_TriangleShapeType Value) {
  // The new kind goes first and the old one second, both widened to int64_t as history values.
  Record(TypesValue, int64_t(static_cast<int32_t>(Value)), int64_t(static_cast<int32_t>(FTriangleType)));
  FTriangleType = Value;
  DoOnRebuild();
}

void TGR32_TriangleShape::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  if (Mode != TGR32_HistoryNoteMode::hnmUndo && Mode != TGR32_HistoryNoteMode::hnmRedo) return;
  int64_t V = 0;
  if (ReadValue(Note, HistoryValueName(HistoryName(), TypesValue), V)) {
    // The field is set directly rather than through SetTypes, so applying history does not record
    // itself again.
    FTriangleType = static_cast<TGR32_TriangleShapeType>(int32_t(V));
    DoOnRebuild();
  }
}

}  // namespace mozaro
