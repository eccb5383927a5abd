// The frame of a multiple selection: outlines every member, moves them together, aligns them.
#pragma once

#include <cstdint>
#include <string_view>

#include <QString>
#include <QStringView>

#include "engine/TGR32_BitmapHandle.h"
#include "engine/TGR32_BitmapStripple.h"
#include "engine/TGR32_Nudge.h"
#include "engine/TGR32_ToolLayer.h"
#include "raster/Geometry.h"
#include "raster/TSet.h"

namespace mozaro {

class TGR32_CoreProject;

enum class TGR32_TransformGroupLayerDragState : uint8_t {
  tgldsNone = 0,
  tgldsMove = 1,
  tgldsSizeL = 2,
  tgldsSizeT = 3,
  tgldsSizeR = 4,
  tgldsSizeB = 5,
  tgldsSizeTL = 6,
  tgldsSizeTR = 7,
  tgldsSizeBL = 8,
  tgldsSizeBR = 9,
};
enum class TGR32_TransformGroupLayerDragMode : uint8_t { tgldmMove = 0 };
enum class TGR32_TransformGroupLayerHandle : uint8_t {
  tglhLeftSide = 0,
  tglhRightSide = 1,
  tglhTopSide = 2,
  tglhBottomSide = 3,
  tglhTLCorner = 4,
  tglhTRCorner = 5,
  tglhBLCorner = 6,
  tglhBRCorner = 7,
};
/// One byte, bit n for ordinal n (all = 255). Only the corners have handles.
using TGR32_TransformGroupLayerHandles = TSet<TGR32_TransformGroupLayerHandle>;
enum class TGR32_TransformGroupLayerCenteredMode : uint8_t {
  tglcmVertical = 0,
  tglcmHorizontal = 1,
  tglcmAbsolute = 2
};
enum class TGR32_TransformGroupLayerAlignedMode : uint8_t {
  tglamLeft = 0,
  tglamTop = 1,
  tglamRight = 2,
  tglamBottom = 3,
  tglamMinWidth = 4,
  tglamMaxWidth = 5,
  tglamMinHeight = 6,
  tglamMaxHeight = 7,
};

/// The frame shown while several layers are selected. It outlines each member at its own turned
/// corners, moves all members together with the mouse (live with the history off; the release
/// records the final locations of all members as one undo step), and centres the members on the
/// page or aligns them to each other. Visible exactly while it has members.
class TGR32_TransformGroupLayer : public TGR32_ToolLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_TransformGroupLayer";

  static constexpr QStringView CroppedTag = u"Cropped";
  static constexpr QStringView HandlesTag = u"Handles";
  static constexpr QStringView RefreshDragTag = u"RefreshDrag";

  static constexpr QStringView KeyCentered = u"TransformGroupLayer.Centered";
  static constexpr QStringView KeyAligned = u"TransformGroupLayer.Aligned";

  static constexpr TGR32_TransformGroupLayerHandles AllHandles = TGR32_TransformGroupLayerHandles::FromBits(255);

  /// Hint shown when a move meets a locked member ("Некоторые слои заблокированы" until a
  /// language file replaces it).
  static QString LayersLockHint();
  static void SetLayersLockHint(const QString& Value);

  /// Scaled, hidden, taking mouse events.
  explicit TGR32_TransformGroupLayer(TLayerCollection* LayerCollection);
  std::string_view ClassName() const override { return StaticClassName; }

  TGR32_CoreProject* Project() const { return FProject; }

  // ---------------------------------------------------------------- members

  /// Appends Layer unless it is a member (saving its location and angle for a drag).
  void AddLayer(TGR32_CoreLayer* Layer) override;
  void RemoveLayer(TGR32_CoreLayer* Layer) override;
  void ClearLayers() override;
  /// A group move is in progress.
  bool IsWork() const override { return FIsDrag; }
  /// Ends a group move without recording it: every member goes back to where it was at
  /// mouse-down and leaves its fast mode. Adding, removing or clearing members does the same, so
  /// that a member leaving the group mid-move never keeps a position the history never saw.
  void CancelWork() override;
  /// An arrow key moves every member by one screen pixel (ten with Shift), by the rules of a
  /// group move: nothing moves while a member is locked (the hint says why). A burst of presses
  /// is one undo step for all members (see TGR32_Nudge). Taken while the frame has members and
  /// no move runs.
  bool KeyDown(int32_t Key, TShiftState Shift) override;

  // ---------------------------------------------------------------- properties

  bool Cropped() const { return FCropped; }
  void SetCropped(bool Value);
  TGR32_TransformGroupLayerDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TGR32_TransformGroupLayerDragMode Value) { FDragMode = Value; }
  TGR32_TransformGroupLayerDragState DragState() const { return FDragState; }
  TGR32_TransformGroupLayerHandles Handles() const { return FHandles; }
  void SetHandles(TGR32_TransformGroupLayerHandles Value);
  bool RefreshDrag() const { return FRefreshDrag; }
  void SetRefreshDrag(bool Value);

  TGR32_BitmapStripple& Stipple() { return FStipple; }
  TGR32_BitmapHandle& MoveHandle() { return FMoveHandle; }
  TGR32_BitmapHandle& TLCornerHandle() { return FTLCornerHandle; }
  TGR32_BitmapHandle& TRCornerHandle() { return FTRCornerHandle; }
  TGR32_BitmapHandle& BRCornerHandle() { return FBRCornerHandle; }
  TGR32_BitmapHandle& BLCornerHandle() { return FBLCornerHandle; }

  // ---------------------------------------------------------------- operations

  /// Moves the members so that the centre of their joint turned bounds lies on the page's centre
  /// line(s), as one history change. Nothing without members or an active page.
  void Centered(TGR32_TransformGroupLayerCenteredMode Mode);
  /// Lines the members up by the edges of their turned bounds, or gives them the smallest or
  /// largest width or height of their (unturned) locations about their own centres, as one
  /// history change. Nothing without members.
  void Aligned(TGR32_TransformGroupLayerAlignedMode Mode);
  void Up();
  void Down();

  /// Hit test over the members in control pixels; also sets the screen cursor.
  virtual TGR32_TransformGroupLayerDragState GetDragState(int32_t X, int32_t Y);
  virtual void PaintHandle(TBitmap32& Buffer);
  void Paint(TBitmap32& Buffer) override;

  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  /// "Cropped", "Handles" (low 8 bits kept), "RefreshDrag" in any order; others go to
  /// LoadSonTagsUnknown. EConvertError on a malformed value.
  void LoadSonTags(const TSonTag& Parent) override;
  void SaveSonTags(TSonTag& Parent) const override;

 protected:
  bool DoHitTest(int32_t X, int32_t Y) override;
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent) const;

 private:
  void PlaceCorners(const TGR32_CoreLayer& Member);
  /// The union of the members' turned bounds (page pixels).
  TFloatRect Union() const;
  /// Runs Change on every member inside one history change (undone as a whole on a fault).
  template <typename F>
  void ChangeMembers(QStringView Key, F&& Change);
  void SetScreenCursor(TCursor Cursor) const;
  /// Screen pixels per page pixel (an axis of a degenerate viewport counts as 1).
  TFloatPoint ViewportScale() const;

  TGR32_CoreProject* FProject = nullptr;  // not owned
  bool FCropped = false;
  TGR32_TransformGroupLayerDragMode FDragMode = TGR32_TransformGroupLayerDragMode::tgldmMove;
  TGR32_TransformGroupLayerDragState FDragState = TGR32_TransformGroupLayerDragState::tgldsNone;
  TGR32_TransformGroupLayerHandles FHandles = AllHandles;
  TGR32_BitmapStripple FStipple;
  TGR32_BitmapHandle FMoveHandle, FTLCornerHandle, FTRCornerHandle, FBRCornerHandle, FBLCornerHandle;
  bool FIsDrag = false;
  bool FRefreshDrag = true;
  TFloatPoint FMouseShift;
  TGR32_Nudge FNudge;
};

}  // namespace mozaro
