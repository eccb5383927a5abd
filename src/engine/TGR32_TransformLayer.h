// The interactive frame around the selected layer: move, resize from eight handles, rotate.
#pragma once

#include <array>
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

/// What the current drag does. Settings files store the ordinals.
enum class TGR32_TransformLayerDragState : uint8_t {
  tldsNone = 0,
  tldsRotate = 1,
  tldsMove = 2,
  tldsSizeL = 3,
  tldsSizeT = 4,
  tldsSizeR = 5,
  tldsSizeB = 6,
  tldsSizeTL = 7,
  tldsSizeTR = 8,
  tldsSizeBL = 9,
  tldsSizeBR = 10,
};

/// How a handle drag sizes the rectangle.
enum class TGR32_TransformLayerDragMode : uint8_t {
  tldmFree = 0,
  tldmFreeProportion = 1,
  tldmCenter = 2,
  tldmCenterProportion = 3,
  tldmMixed = 4,
  tldmNone = 5,
};

enum class TGR32_TransformLayerHandle : uint8_t {
  tlhRotate = 0,
  tlhLeftSide = 1,
  tlhRightSide = 2,
  tlhTopSide = 3,
  tlhBottomSide = 4,
  tlhTLCorner = 5,
  tlhTRCorner = 6,
  tlhBLCorner = 7,
  tlhBRCorner = 8,
};
/// Stored as a 16-bit word, bit n for ordinal n (all nine handles = 511).
using TGR32_TransformLayerHandles = TSet<TGR32_TransformLayerHandle>;

/// The frame drawn around the active layer of the active page, on the project's own layer list.
/// It keeps its own copy of the target's rectangle (page pixels) and angle; while the mouse drags
/// it applies them to the target live with the history off (the target renders in its fast mode),
/// and on release it puts the target back silently and sets the final geometry once through the
/// ordinary setters, inside one history change, so that a whole drag is one undo step.
class TGR32_TransformLayer : public TGR32_ToolLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_TransformLayer";

  // Settings tags ("Config/Env.son").
  static constexpr QStringView AngleStepTag = u"AngleStep";
  static constexpr QStringView AngleNoiseTag = u"AngleNoise";
  static constexpr QStringView CroppedTag = u"Cropped";
  static constexpr QStringView FlipedTag = u"Fliped";
  static constexpr QStringView MinSizeTag = u"MinSize";
  static constexpr QStringView XTag = u"X";
  static constexpr QStringView YTag = u"Y";
  static constexpr QStringView PrimaryDragModeTag = u"PrimaryDragMode";
  static constexpr QStringView SecondaryDragModeTag = u"SecondaryDragMode";
  static constexpr QStringView OutOfPageTag = u"OutOfPage";
  static constexpr QStringView GuideDrawTag = u"GuideDraw";
  static constexpr QStringView GuideLengthTag = u"GuideLength";
  static constexpr QStringView RotateOffsetTag = u"RotateOffset";
  static constexpr QStringView HandlesTag = u"Handles";
  static constexpr QStringView RefreshDragTag = u"RefreshDrag";
  static constexpr QStringView RefreshRotateTag = u"RefreshRotate";

  static constexpr TGR32_TransformLayerHandles AllHandles = TGR32_TransformLayerHandles::FromBits(511);

  /// Hint shown while the mouse moves over a locked target ("Слой заблокирован" until a language
  /// file replaces it).
  static QString LayerLockHint();
  static void SetLayerLockHint(const QString& Value);

  /// Scaled (follows the viewport), hidden, taking mouse events.
  explicit TGR32_TransformLayer(TLayerCollection* LayerCollection);
  std::string_view ClassName() const override { return StaticClassName; }

  /// The project that owns the layer list; null outside one.
  TGR32_CoreProject* Project() const { return FProject; }

  // ---------------------------------------------------------------- target

  /// Attaches the frame to Value (null hides it). During a sizing drag or a rotation the old
  /// target is kept until the drag ends; otherwise (and when the old target is going away: Value
  /// null, or the target deleted) the drag is cancelled and the frame takes Value at once and
  /// copies its location and angle.
  void SetLayer(TGR32_CoreLayer* Value) override;
  /// A sizing drag or a rotation of a live (not deleted) target is in progress (the page keeps
  /// the target meanwhile).
  bool IsWork() const override;
  /// Ends a drag or rotation without recording it: the target gets back the location and angle it
  /// had at mouse-down, leaves its fast mode, and the frame follows it.
  void CancelWork() override;
  /// DragMode becomes the secondary mode (Swap) or the primary one.
  void SwapDragMode(bool Swap) override;
  /// An arrow key moves the target by one screen pixel (ten with Shift), by the rules of a move
  /// drag: a locked target stays (the hint says why), and without OutOfPage a press that would
  /// leave the page is refused. A burst of presses is one undo step (see TGR32_Nudge). Taken
  /// while the frame shows a target and no drag runs; the grid does not snap these moves.
  bool KeyDown(int32_t Key, TShiftState Shift) override;

  // ---------------------------------------------------------------- properties

  /// The unsnapped rectangle (before grid alignment), page pixels.
  TFloatRect Position() const { return FPosition; }
  float Angle() const { return FAngle; }
  /// Values above 360 lose 360 until they are not (negative values are kept).
  void SetAngle(float Value);
  float AngleStep() const { return FAngleStep; }
  /// Snap step in degrees; 0 switches snapping off.
  void SetAngleStep(float Value);
  float AngleNoise() const { return FAngleNoise; }
  /// Snap tolerance in degrees on each side of a snap angle.
  void SetAngleNoise(float Value);
  bool Cropped() const { return FCropped; }
  void SetCropped(bool Value);
  bool Fliped() const override { return FFliped; }
  void SetFliped(bool Value);
  TFloatPoint MinSize() const override { return FMinSize; }
  void SetMinSize(TFloatPoint Value);
  bool OutOfPage() const { return FOutOfPage; }
  void SetOutOfPage(bool Value);
  bool GuideDraw() const { return FGuideDraw; }
  void SetGuideDraw(bool Value);
  /// Screen pixels.
  float GuideLength() const { return FGuideLength; }
  void SetGuideLength(float Value);
  /// Distance of the rotation handle from the top side, screen pixels.
  float RotateOffset() const { return FRotateOffset; }
  void SetRotateOffset(float Value);
  TGR32_TransformLayerHandles Handles() const { return FHandles; }
  void SetHandles(TGR32_TransformLayerHandles Value);
  bool RefreshDrag() const { return FRefreshDrag; }
  void SetRefreshDrag(bool Value);
  bool RefreshRotate() const { return FRefreshRotate; }
  void SetRefreshRotate(bool Value);

  TGR32_TransformLayerDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TGR32_TransformLayerDragMode Value) { FDragMode = Value; }
  TGR32_TransformLayerDragMode PrimaryDragMode() const { return FPrimaryDragMode; }
  /// DragMode follows when it was the old primary mode.
  void SetPrimaryDragMode(TGR32_TransformLayerDragMode Value);
  TGR32_TransformLayerDragMode SecondaryDragMode() const { return FSecondaryDragMode; }
  /// DragMode follows when it was the old secondary mode.
  void SetSecondaryDragMode(TGR32_TransformLayerDragMode Value);
  TGR32_TransformLayerDragState DragState() const { return FDragState; }
  /// X = width / height, Y = height / width of the rectangle.
  TFloatPoint Proportion() const { return FProportion; }

  TGR32_BitmapStripple& Stipple() { return FStipple; }
  TGR32_BitmapHandle& MoveHandle() { return FMoveHandle; }
  TGR32_BitmapHandle& RotateHandle() { return FRotateHandle; }
  TGR32_BitmapHandle& TLCornerHandle() { return FTLCornerHandle; }
  TGR32_BitmapHandle& TRCornerHandle() { return FTRCornerHandle; }
  TGR32_BitmapHandle& BRCornerHandle() { return FBRCornerHandle; }
  TGR32_BitmapHandle& BLCornerHandle() { return FBLCornerHandle; }
  TGR32_BitmapHandle& TSideHandle() { return FTSideHandle; }
  TGR32_BitmapHandle& RSideHandle() { return FRSideHandle; }
  TGR32_BitmapHandle& BSideHandle() { return FBSideHandle; }
  TGR32_BitmapHandle& LSideHandle() { return FLSideHandle; }
  /// Outer ends of the eight guide lines, screen pixels (after Build).
  const std::array<TFloatPoint, 8>& GuidePoints() const { return FGuidePoint; }

  // ---------------------------------------------------------------- operations

  /// Hit test in control pixels; also sets the screen cursor (the sizing cursors turn with the
  /// frame in steps of 45°; the default cursor over none of the frame's parts).
  virtual TGR32_TransformLayerDragState GetDragState(int32_t X, int32_t Y);
  /// Recomputes the handle and guide points from the rectangle and angle (keeping the anchor
  /// handle of a sizing step in place on screen) and, during a drag, updates the target.
  virtual void Build();
  /// Draws guides, outline and handles.
  virtual void PaintHandle(TBitmap32& Buffer);
  void Paint(TBitmap32& Buffer) override;
  /// One place up or down in the layer list.
  void Up();
  void Down();

  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  /// Reads the settings tags in any order, each through its setter; others go to
  /// LoadSonTagsUnknown. EConvertError on a malformed value.
  void LoadSonTags(const TSonTag& Parent) override;
  void SaveSonTags(TSonTag& Parent) const override;

 protected:
  bool DoHitTest(int32_t X, int32_t Y) override;
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent) const;

 private:
  /// The frame's property pattern: nothing when unchanged, else Changing, store, Changed.
  template <typename T>
  void ChangeProperty(T& Field, T Value);
  TFloatPoint ViewportScale() const;
  /// Whether R (page pixels) may be taken: always with OutOfPage, else only inside the page.
  bool InsidePage(TFloatRect R) const;
  /// Places the handles and guide points for the current location and angle.
  void LayoutHandles();
  /// During a drag or rotation: the target takes the frame's angle and location, unrecorded.
  void RefreshTarget();
  TGR32_BitmapHandle* HandleOf(TGR32_TransformLayerDragState State);
  /// The sizing step of the current drag mode applied to R with the local deltas.
  void SizeRect(TFloatRect& R, float U, float V) const;
  void SetScreenCursor(TCursor Cursor) const;
  void SetHint(const QString& Hint) const;

  TGR32_CoreProject* FProject = nullptr;  // not owned
  float FAngle = 0;
  float FAngleStep = 90;
  float FAngleNoise = 2.5f;
  bool FCropped = false;
  bool FFliped = false;
  TFloatPoint FMinSize{1, 1};
  TFloatRect FPosition;
  TGR32_TransformLayerDragMode FDragMode = TGR32_TransformLayerDragMode::tldmFree;
  TGR32_TransformLayerDragMode FPrimaryDragMode = TGR32_TransformLayerDragMode::tldmFree;
  TGR32_TransformLayerDragMode FSecondaryDragMode = TGR32_TransformLayerDragMode::tldmFreeProportion;
  TGR32_TransformLayerDragState FDragState = TGR32_TransformLayerDragState::tldsNone;
  TFloatPoint FProportion{1, 1};
  bool FOutOfPage = true;
  bool FGuideDraw = true;
  float FGuideLength = 5000;
  std::array<TFloatPoint, 8> FGuidePoint{};
  float FRotateOffset = 50;
  TGR32_TransformLayerHandles FHandles = AllHandles;
  TGR32_BitmapStripple FStipple;
  TGR32_BitmapHandle FMoveHandle, FRotateHandle, FTLCornerHandle, FTRCornerHandle, FBRCornerHandle, FBLCornerHandle,
      FTSideHandle, FRSideHandle, FBSideHandle, FLSideHandle;
  TGR32_TransformLayerDragState FAlignedHandle = TGR32_TransformLayerDragState::tldsNone;
  TGR32_TransformLayerDragState FAlignedAfter =
      TGR32_TransformLayerDragState::tldsNone;  // anchor's handle after a swap
  bool FIsDrag = false;
  bool FRefreshDrag = true;
  bool FIsRotate = false;
  bool FRefreshRotate = true;
  TFloatPoint FMouseShift;
  TGR32_Nudge FNudge;
};

}  // namespace mozaro
