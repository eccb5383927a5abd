/*
 * Implements the free polygon builder, whose points are edited directly in its shape's polygon,
 * and a process-wide register of builder classes. Points are saved as PointX/PointY tag pairs with
 * a Figure tag between contours, and are loaded back the same way. Each change is announced
 * through OnRebuild while rebuilds are enabled. The register stays empty until
 * RegisterShapeBuilderClasses fills it, and it is searched by stored class name.
 */
#include "components/TGR32_ShapeBuilder.h"

#include <algorithm>

#include "components/TGR32_ArrowShape.h"
#include "components/TGR32_OvalShape.h"
#include "components/TGR32_RectangleShape.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_StarShape.h"
#include "components/TGR32_TriangleShape.h"
#include "raster/TPolygon32.h"
#include "storage/TSonTag.h"

namespace mozaro {

// ---------------------------------------------------------------- construction

TGR32_ShapeBuilder::TGR32_ShapeBuilder(TGR32_Shape& Shape)
    : FShape(&Shape), FHistory(Shape.History()), FHistoryName(Shape.HistoryName()) {}

// Record hands this builder to the history as the target of its notes, so the destructor withdraws
// it from there.
TGR32_ShapeBuilder::~TGR32_ShapeBuilder() {
  if (FHistory) FHistory->ForgetTarget(this);
}

std::unique_ptr<TGR32_ShapeBuilder> TGR32_ShapeBuilder::NewInstance(TGR32_Shape& Shape) const {
  return std::make_unique<TGR32_ShapeBuilder>(Shape);
}

TPolygon32& TGR32_ShapeBuilder::Polygon() const { return FShape->Polygon(); }

void TGR32_ShapeBuilder::Assign(const TGR32_ShapeBuilder& Source) {
  // Only a free polygon copies: its points are its parameters. Without this a copied shape
  // (a duplicated layer, the point editor's result) would lose its figure.
  if (&Source == this || ClassName() != StaticClassName || Source.ClassName() != StaticClassName ||
      &Source.Shape() == FShape)
    return;
  // Points and the closed flag go straight into the polygon without Record, and DoOnRebuild then
  // lets listeners rebuild from the new figure.
  Polygon().Points() = Source.Polygon().Points();
  Polygon().SetClosed(Source.Polygon().Closed());
  DoOnRebuild();
}

// Empty: the free polygon keeps whatever points were loaded or edited, whatever the target
// rectangle.
void TGR32_ShapeBuilder::Build(TFloatRect /*Rect*/) {}

void TGR32_ShapeBuilder::DoOnRebuild() {
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
}

void TGR32_ShapeBuilder::HistoryApply(TGR32_HistoryNote& /*Note*/, TGR32_HistoryNoteMode /*Mode*/) {}

void TGR32_ShapeBuilder::Record(QStringView Value, const THistoryValue& NewValue, const THistoryValue& OldValue) {
  if (!FHistory) return;
  // The key joins the shape's history name with Value; without a history nothing is recorded.
  FHistory->RecordValue(this, THistoryHandlerFor<TGR32_ShapeBuilder>::Instance(), HistoryValueName(FHistoryName, Value),
                        NewValue, OldValue);
}

void TGR32_ShapeBuilder::InOneChange(const std::function<void()>& Fn) {
  if (!FHistory) {
    Fn();
    return;
  }
  // Every Record made inside Fn falls into this one change, and Commit runs only if Fn returns
  // normally.
  THistoryChangeScope Change(*FHistory);
  Fn();
  Change.Commit();
}

void TGR32_ShapeBuilder::SetContour(const std::vector<TFloatPoint>& Points) const {
  TPolygon32& P = Polygon();
  P.Clear();
  for (const TFloatPoint& Point : Points) P.Add(Point);
}

// ---------------------------------------------------------------- tags of the free polygon

void TGR32_ShapeBuilder::LoadSonTags(const TSonTag& Parent) {
  // Read into a list first: a malformed number throws before the polygon is touched.
  TArrayOfArrayOfFixedPoint Points(1);
  // Points begins with one empty contour, so points before the first Figure have a place to go. X
  // keeps the last PointX read, and a PointY that comes before any PointX pairs with 0.
  float X = 0;
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == FigureTag) {
      Points.emplace_back();
    } else if (Tag.Name() == PointXTag) {
      X = Tag.ValueFloat();
    } else if (Tag.Name() == PointYTag) {
      Points.back().push_back(FixedPoint(X, Tag.ValueFloat()));
    }
  }
  Polygon().Points() = std::move(Points);
  DoOnRebuild();
}

void TGR32_ShapeBuilder::SaveSonTags(TSonTag& Parent) const { SavePoints(Polygon(), Parent); }

void TGR32_ShapeBuilder::SavePoints(const TPolygon32& Polygon, TSonTag& Parent) {
  const TArrayOfArrayOfFixedPoint& Points = Polygon.Points();
  for (size_t I = 0; I < Points.size(); ++I) {
    // Figure precedes every contour but the first, matching the one contour LoadSonTags starts
    // with, so a saved polygon loads back with the same contours.
    if (I > 0) Parent.Add(FigureTag.toString(), QString());
    for (const TFixedPoint& P : Points[I]) {
      const TFloatPoint F = FloatPoint(P);
      Parent.AddFloat(PointXTag.toString(), F.X);
      Parent.AddFloat(PointYTag.toString(), F.Y);
    }
  }
}

// ---------------------------------------------------------------- register

namespace {

// A function-local static is built on first use, so registration works whatever order static
// objects start in.
std::vector<TGR32_ShapeBuilderClass>& Classes() {
  static std::vector<TGR32_ShapeBuilderClass> List;
  return List;
}

template <typename T>
TGR32_ShapeBuilderClass ClassOf() {
  // The lambda captures nothing, so it converts to the plain function pointer Create expects.
  return TGR32_ShapeBuilderClass{T::StaticClassName, [](TGR32_Shape& Shape) -> std::unique_ptr<TGR32_ShapeBuilder> {
                                   return std::make_unique<T>(Shape);
                                 }};
}

}  // namespace

const std::vector<TGR32_ShapeBuilderClass>& ShapeBuilderClasses() { return Classes(); }

void RegisterShapeBuilderClass(const TGR32_ShapeBuilderClass& Class) {
  if (Class.Name.empty() || !Class.Create) return;
  if (FindShapeBuilderClass(QString::fromUtf8(Class.Name.data(), qsizetype(Class.Name.size())))) return;
  Classes().push_back(Class);
}

const TGR32_ShapeBuilderClass* FindShapeBuilderClass(QStringView Name) {
  for (const TGR32_ShapeBuilderClass& C : Classes())
    if (Name == QLatin1StringView(C.Name.data(), qsizetype(C.Name.size()))) return &C;
  return nullptr;
}

void RegisterShapeBuilderClasses() {
  RegisterShapeBuilderClass(ClassOf<TGR32_ShapeBuilder>());
  RegisterShapeBuilderClass(ClassOf<TGR32_StarShape>());
  RegisterShapeBuilderClass(ClassOf<TGR32_TriangleShape>());
  RegisterShapeBuilderClass(ClassOf<TGR32_OvalShape>());
  RegisterShapeBuilderClass(ClassOf<TGR32_RectangleShape>());
  RegisterShapeBuilderClass(ClassOf<TGR32_ArrowShape>());
}

}  // namespace mozaro
