// The point editor of vector shapes: drags single points of a shape layer's outline.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include <QStringView>

#include "engine/TGR32_BitmapHandle.h"
#include "engine/TGR32_BitmapStripple.h"
#include "engine/TGR32_ToolLayer.h"
#include "raster/Geometry.h"
#include "raster/TColor32.h"
#include "raster/TSet.h"

namespace mozaro {

class TGR32_CoreProject;
class TGR32_Shape;
class TGR32_ShapeLayer;

enum class TGR32_TransformShapeDragState : uint8_t { tsdsNone = 0, tsdsMovePoint = 1 };
enum class TGR32_TransformShapeHandle : uint8_t { tshNormal = 0, tshSelect = 1, tshCenter = 2 };
/// One byte, bit n for ordinal n.
using TGR32_TransformShapeHandles = TSet<TGR32_TransformShapeHandle>;

/// Edits the points of a shape. Edit(Layer) opens it on a shape layer: the editor takes a working
/// copy of the layer's shape turned into a free polygon (a parametric figure becomes the polygon
/// it draws), shows the outline over the layer (turned and mirrored like it) with a handle on
/// every point, and lets the mouse drag single points. The layer follows live with the history
/// off; the release records the layer's new shape as one undo step. The editor closes when the
/// selection moves to another layer (SetLayer with another layer) or with Edit(nullptr).
/// SetShape shows a shape without a target layer at the editor's own location; the edits then
/// stay in the working copy (Shape()).
class TGR32_TransformShape : public TGR32_ToolLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_TransformShape";
  static constexpr QStringView HandlesTag = u"Handles";
  static constexpr TGR32_TransformShapeHandles AllHandles = TGR32_TransformShapeHandles::FromBits(7);

  /// Scaled, hidden, taking mouse events.
  explicit TGR32_TransformShape(TLayerCollection* LayerCollection);
  ~TGR32_TransformShape() override;
  std::string_view ClassName() const override { return StaticClassName; }

  /// Opens the editor on Layer's shape (null closes it).
  void Edit(TGR32_ShapeLayer* Layer);
  /// The layer being edited, or null.
  TGR32_ShapeLayer* Target() const;
  /// Shows a working copy of Value (null hides the editor and clears the copy).
  void SetShape(const TGR32_Shape* Value);
  /// The working copy.
  TGR32_Shape& Shape() { return *FShape; }
  /// Called by the page for its active layer: another layer than the one edited closes the editor.
  void SetLayer(TGR32_CoreLayer* Value) override;
  /// A point is being dragged.
  bool IsWork() const override { return FIsDrag; }

  TColor32 FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor32 Value) { FFrameColor = Value; }
  TGR32_TransformShapeHandles Handles() const { return FHandles; }
  void SetHandles(TGR32_TransformShapeHandles Value) { FHandles = Value; }
  TGR32_TransformShapeDragState DragState() const { return FDragState; }
  int32_t DragFigureIndex() const { return FDragFigureIndex; }
  int32_t DragPointIndex() const { return FDragPointIndex; }
  TGR32_BitmapStripple& Stipple() { return FStipple; }
  TGR32_BitmapHandle& MoveHandle() { return FMoveHandle; }
  TGR32_BitmapHandle& PointHandle() { return FPointHandle; }

  /// Screen position of a point of the drawn outline.
  TFloatPoint PointOnScreen(int32_t Figure, int32_t Point) const;
  /// The point under (X, Y), control pixels; also sets the screen cursor.
  virtual TGR32_TransformShapeDragState GetDragState(int32_t X, int32_t Y);
  virtual void PaintHandle(TBitmap32& Buffer);
  void Paint(TBitmap32& Buffer) override;

  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  /// "Handles" (low 8 bits kept); others go to LoadSonTagsUnknown.
  void LoadSonTags(const TSonTag& Parent) override;
  void SaveSonTags(TSonTag& Parent) const override;

 protected:
  bool DoHitTest(int32_t X, int32_t Y) override;
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent) const;

 private:
  struct TFrame {
    TFloatPoint Centre;  // screen
    TFloatPoint Size;    // |width|, |height| on screen
    bool FlipX = false, FlipY = false;
    float Angle = 0;
  };
  TFrame Frame() const;
  TFloatPoint LocalToScreen(const TFrame& F, TFloatPoint P) const;
  TFloatPoint ScreenToLocal(const TFrame& F, TFloatPoint P) const;
  /// Rebuilds the working copy for the current frame size.
  void BuildShape();

  TGR32_CoreProject* FProject = nullptr;  // not owned
  TColor32 FFrameColor = 0xFF7F7F7Fu;
  std::unique_ptr<TGR32_Shape> FShape;
  std::unique_ptr<TGR32_Shape> FSaved;  // the target's shape at the start of a drag
  int32_t FDragFigureIndex = -1;
  int32_t FDragPointIndex = -1;
  TGR32_TransformShapeDragState FDragState = TGR32_TransformShapeDragState::tsdsNone;
  TGR32_TransformShapeHandles FHandles = AllHandles;
  TGR32_BitmapStripple FStipple;
  TGR32_BitmapHandle FMoveHandle, FPointHandle;
  bool FIsDrag = false;
  TFloatPoint FMouseShift;
};

}  // namespace mozaro
