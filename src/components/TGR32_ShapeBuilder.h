// Geometry builders of shapes: the free polygon base class and the register of builder classes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringView>

#include "history/TGR32_History.h"
#include "raster/Geometry.h"
#include "raster/TFixedPoint.h"

namespace mozaro {

class TGR32_Shape;
class TPolygon32;
class TSonTag;

/// The geometry of a shape. This base class is the free polygon: Build leaves the shape's
/// polygon as it was loaded or edited, and its tags hold the points. Parametric builders derive
/// from it, refill the polygon on every Build and store only their parameters. A builder is made
/// for one shape: it writes that shape's polygon (shared, not owned) and records its changes in
/// the shape's history under the shape's history name.
class TGR32_ShapeBuilder : public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_ShapeBuilder";
  // Tags of the free polygon.
  static constexpr QStringView FigureTag = u"Figure";
  static constexpr QStringView PointXTag = u"PointX";
  static constexpr QStringView PointYTag = u"PointY";

  explicit TGR32_ShapeBuilder(TGR32_Shape& Shape);
  ~TGR32_ShapeBuilder() override;
  TGR32_ShapeBuilder(const TGR32_ShapeBuilder&) = delete;
  TGR32_ShapeBuilder& operator=(const TGR32_ShapeBuilder&) = delete;

  virtual std::string_view ClassName() const { return StaticClassName; }
  /// A new builder of this one's class, with default parameters, made for Shape.
  virtual std::unique_ptr<TGR32_ShapeBuilder> NewInstance(TGR32_Shape& Shape) const;

  /// Copies the parameters of a builder of the same class through the setters, as one history
  /// change; a builder of another class copies nothing. The free polygon copies the source's
  /// points into its own shape's polygon (not recorded: the builder change around it is).
  virtual void Assign(const TGR32_ShapeBuilder& Source);
  /// Refills the shape's polygon for a target of Rect's size (mirroring ignored). The free
  /// polygon does nothing.
  virtual void Build(TFloatRect Rect);
  /// The free polygon: clears the polygon, starts a contour at each "Figure" and adds a point at
  /// each "PointY" with the last "PointX" read. Throws EConvertError on a malformed number.
  virtual void LoadSonTags(const TSonTag& Parent);
  virtual void SaveSonTags(TSonTag& Parent) const;
  /// The free polygon's tags of Polygon: "Figure" before every contour but the first, then
  /// "PointX" and "PointY" of each point in pixels.
  static void SavePoints(const TPolygon32& Polygon, TSonTag& Parent);

  /// Undo and redo of the builder's own parameters (none for the free polygon).
  virtual void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);

  // ---------------------------------------------------------------- properties

  /// Not owned; may be null.
  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  TGR32_Shape& Shape() const { return *FShape; }
  TPolygon32& Polygon() const;
  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  /// Change notification (single listener); the shape routes it to its own while the builder
  /// is its current one.
  std::function<void(TGR32_ShapeBuilder&)> OnRebuild;
  void DoOnRebuild();

 protected:
  /// True for builders whose polygon is their data (the free polygon): the shape keeps a copy of
  /// the polygon while such a builder is replaced, and puts it back when undo or redo makes the
  /// builder current again.
  virtual bool KeepsPolygon() const { return true; }
  /// Records one value under HistoryName() + Value, with this builder as target.
  void Record(QStringView Value, const THistoryValue& NewValue, const THistoryValue& OldValue);
  /// Runs Fn as one history change (or plainly without a history).
  void InOneChange(const std::function<void()>& Fn);
  /// Adds one closed contour of points in pixels to the cleared polygon (16.16, rounded).
  void SetContour(const std::vector<TFloatPoint>& Points) const;
  template <typename T>
  static bool ReadValue(const TGR32_HistoryNote& Note, const QString& Name, T& Target);

 private:
  friend class TGR32_Shape;

  TGR32_Shape* FShape;                // not owned
  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  bool FRebuildEnable = true;
  int64_t FId = 0;                  // the shape's number for this builder in history notes
  TArrayOfArrayOfFixedPoint FKept;  // the polygon kept while replaced (KeepsPolygon builders)
  bool FHasKept = false;
};

template <typename T>
bool TGR32_ShapeBuilder::ReadValue(const TGR32_HistoryNote& Note, const QString& Name, T& Target) {
  THistoryValue V;
  if (!Note.GetValue(Name, V)) return false;
  if (const auto* P = std::get_if<T>(&V)) {
    Target = *P;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- register

/// One registered builder class: its stored name and how to make one for a shape.
struct TGR32_ShapeBuilderClass {
  std::string_view Name;
  std::unique_ptr<TGR32_ShapeBuilder> (*Create)(TGR32_Shape& Shape) = nullptr;
};

/// The registered builder classes in registration order (the shape editor offers them by
/// position). Empty until RegisterShapeBuilderClasses() runs.
const std::vector<TGR32_ShapeBuilderClass>& ShapeBuilderClasses();
/// Appends Class; a name already registered is left as it was. Not thread-safe: call at start-up.
void RegisterShapeBuilderClass(const TGR32_ShapeBuilderClass& Class);
/// The class whose name equals Name exactly (case counts), or null.
const TGR32_ShapeBuilderClass* FindShapeBuilderClass(QStringView Name);
/// Registers, in this order, TGR32_ShapeBuilder, TGR32_StarShape, TGR32_TriangleShape,
/// TGR32_OvalShape, TGR32_RectangleShape and TGR32_ArrowShape. Called by main() of the app, the
/// CLI and the tests; calling it again changes nothing.
void RegisterShapeBuilderClasses();

}  // namespace mozaro
