// The base of every content layer on a page: geometry, lock, caption, undoable create and delete,
// the rendered bitmap, shadow, filters, corner handles and hit testing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include <QString>
#include <QStringList>
#include <QStringView>

#include "components/TGR32_FilterOwner.h"
#include "engine/TGR32_BitmapHandle.h"
#include "engine/TGR32_BitmapStripple.h"
#include "engine/EngineValues.h"
#include "history/TGR32_History.h"
#include "history/TPropertyTable.h"
#include "raster/Geometry.h"
#include "raster/TPositionedLayer.h"
#include "raster/TSet.h"

namespace mozaro {

class TGR32_Bitmap;
class TGR32_CorePage;
class TGR32_CoreProject;
class TGR32_FilterCollection;
class TGR32_SoftShadow;
class TSonTag;

/// Corner handles drawn with the outline; bit = 1 << ordinal (clhTLCorner 1 … clhBRCorner 8).
enum class TGR32_CoreLayerHandle : uint8_t { clhTLCorner = 0, clhTRCorner = 1, clhBLCorner = 2, clhBRCorner = 3 };
using TGR32_CoreLayerHandles = TSet<TGR32_CoreLayerHandle>;
enum class TGR32_CoreLayerCenteredMode : uint8_t { clcmVertical = 0, clcmHorizontal = 1, clcmAbsolute = 2 };
/// Which edge or corner the transform frame drags.
enum class TGR32_CoreLayerDragState : uint8_t {
  cldsNone = 0,
  cldsSizeL = 1,
  cldsSizeT = 2,
  cldsSizeR = 3,
  cldsSizeB = 4,
  cldsSizeTL = 5,
  cldsSizeTR = 6,
  cldsSizeBL = 7,
  cldsSizeBR = 8,
};

/// A content layer of a page. Its Location is in design-mode page pixels (Left > Right or Top >
/// Bottom: mirrored); Angle turns it about the centre of the location. The appearance is rendered
/// lazily into Bitmap() at the layer's size on its target (screen, or export and printer pixels
/// inside a page's PaintTo), already turned, and drawn 1:1 at the bounds of the turned location.
///
/// Every persistent change goes through ChangeValue: Changing, record in the history, store, raise
/// the rebuild key (unless FastRebuild), the change's own effect, Changed. A locked layer refuses
/// changes of geometry, caption, handles, alpha and the subclasses' settings. Deletion is logical:
/// a deleted layer is hidden and stays in its list until the history entry that deleted it falls
/// off the old end (or the entry that created it is discarded); then the history frees it.
class TGR32_CoreLayer : public TPositionedLayer, public THistoryTarget, public TGR32_FilterOwner {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_CoreLayer";
  /// Largest AlphaHitSize: a 201 × 201 square is searched around a click at most.
  static constexpr int32_t MaxAlphaHitSize = 100;
  /// Bound of the location fractions read from a tree (10 page sizes beyond either edge).
  static constexpr float MaxLocationFraction = 10;
  /// Bound of a location's pixel coordinates: every placement a stored file can give on the largest
  /// page fits, and a layer dragged or resized further stops there, so sizes never overflow.
  static constexpr float MaxCoordinate = (MaxLocationFraction + 1) * float(MaxPageSide);

  // History values: HistoryName() + one of these.
  static constexpr QStringView CreateValue = u".Create";
  static constexpr QStringView DeleteValue = u".Delete";
  static constexpr QStringView CaptionValue = u".Caption";
  static constexpr QStringView LockValue = u".Lock";
  static constexpr QStringView AngleValue = u".Angle";
  static constexpr QStringView MasterAlphaValue = u".MasterAlpha";
  static constexpr QStringView LayerOptionsValue = u".LayerOptions";
  static constexpr QStringView IndexValue = u".Index";
  static constexpr QStringView LocationValue = u".Location";
  static constexpr QStringView LocationLeftValue = u".Location.Left";
  static constexpr QStringView LocationTopValue = u".Location.Top";
  static constexpr QStringView LocationRightValue = u".Location.Right";
  static constexpr QStringView LocationBottomValue = u".Location.Bottom";

  // Rebuild keys. A table property's change raises KeyPrefix followed by its history value's name.
  static constexpr QStringView KeyPrefix = u"Layer";
  static constexpr QStringView KeyCaption = u"Layer.Caption";
  static constexpr QStringView KeyLock = u"Layer.Lock";
  static constexpr QStringView KeyAngle = u"Layer.Angle";
  static constexpr QStringView KeyMasterAlpha = u"Layer.MasterAlpha";
  static constexpr QStringView KeyOptions = u"Layer.Options";
  static constexpr QStringView KeyIndex = u"Layer.Index";
  static constexpr QStringView KeyLocation = u"Layer.Location";
  static constexpr QStringView KeyDelete = u"Layer.Delete";
  static constexpr QStringView KeyBitmapRebuild = u"Layer.BitmapRebuild";
  static constexpr QStringView KeyShadowRebuild = u"Layer.ShadowRebuild";
  static constexpr QStringView KeyFreeResource = u"Layer.FreeResource";

  // Tags.
  static constexpr QStringView VisibleTag = u"Visible";
  static constexpr QStringView CaptionTag = u"Caption";
  static constexpr QStringView AngleTag = u"Angle";
  static constexpr QStringView LocationTag = u"Location";
  static constexpr QStringView LeftTag = u"Left";
  static constexpr QStringView TopTag = u"Top";
  static constexpr QStringView RightTag = u"Right";
  static constexpr QStringView BottomTag = u"Bottom";
  static constexpr QStringView BitmapTag = u"Bitmap";
  static constexpr QStringView MasterAlphaTag = u"MasterAlpha";
  static constexpr QStringView ShadowTag = u"Shadow";
  static constexpr QStringView FiltersTag = u"Filters";

  /// The layer's own properties in tag order, refused while the layer is locked. The caption's
  /// default is replaced by a numbered one when a layer is made.
  static auto PropertyTable() {
    using L = TGR32_CoreLayer;
    return std::tuple{Property(CaptionValue, CaptionTag, &L::FCaption, QString(), &L::ChangeCaption),
                      Property(AngleValue, AngleTag, &L::FAngle, 0.0f, &L::ChangeAngle, Offered(0, 360))};
  }
  /// The lock that guards them: not kept in a tree; Assign takes it last and undo puts it back
  /// after the values it guards.
  static constexpr auto LockProperty() {
    using L = TGR32_CoreLayer;
    return Property(LockValue, QStringView(), &L::FLock, false, &L::ChangeLock);
  }
  /// The rebuild key of a table property of a class: the class's key prefix and the value's name.
  static QString PropertyKey(QStringView Prefix, QStringView Name) { return Prefix.toString().append(Name); }

  /// Page size assumed by the default placements of a layer without a page.
  static constexpr int32_t NoPageSize = 500;

  /// Caption of a new layer: this text followed by the layer number.
  static QString CaptionPrefix();

  /// A layer for LayerCollection (a page's TGR32_LayerCollection gives page, project and
  /// history; any other list or none gives a layer without them). Records ".Create" as a change
  /// of its own when the history records.
  explicit TGR32_CoreLayer(TLayerCollection* LayerCollection);
  ~TGR32_CoreLayer() override;

  std::string_view ClassName() const override { return StaticClassName; }

  /// Copies Source's values (a layer of another class gives what both classes share) as one
  /// history change; Source's Lock is taken last, so a copy of a locked layer is complete and
  /// locked. Visibility, deletion, handles, alpha-hit settings, filters and the bitmap stay.
  void Assign(const TGR32_CoreLayer& Source);

  // ---------------------------------------------------------------- owners

  /// Not owned; null without a page.
  TGR32_History* History() const override { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  TGR32_CoreProject* Project() const { return FProject; }
  TGR32_CorePage* Page() const { return FPage; }

  // ---------------------------------------------------------------- state

  bool Deleted() const { return FDeleted; }
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  bool Lock() const { return FLock; }
  void SetLock(bool Value);
  /// Degrees, 0 … 360.
  float Angle() const { return FAngle; }
  /// Normalised first (NormalizeAngle); a value that is not finite is ignored.
  void SetAngle(float Value);
  /// Below 0: 360 is added until it is not; above 360: 360 is taken off until it is not (so
  /// 360 stays 360, −90 gives 270, 725 gives 5).
  static float NormalizeAngle(float Value);
  float SaveAngle() const { return FSaveAngle; }
  void SetSaveAngle(float Value) { FSaveAngle = Value; }
  TFloatRect SaveLocation() const { return FSaveLocation; }
  void SetSaveLocation(TFloatRect Value) { FSaveLocation = Value; }
  TGR32_CoreLayerHandles Handles() const { return FHandles; }
  void SetHandles(TGR32_CoreLayerHandles Value);
  /// 0 … 255, the master alpha of the layer bitmap.
  uint32_t MasterAlpha() const;
  void SetMasterAlpha(uint32_t Value);
  bool AlphaHit() const { return FAlphaHit; }
  void SetAlphaHit(bool Value);
  /// Half-size in target pixels of the square searched around a point.
  int32_t AlphaHitSize() const { return FAlphaHitSize; }
  /// Clamped to 0 … MaxAlphaHitSize (the hit test reads a square of twice that side).
  void SetAlphaHitSize(int32_t Value);
  /// Set by the transform frame while dragging: geometry changes raise no keys and re-render by
  /// turning the existing working image only.
  bool FastRebuild() const { return FFastRebuild; }
  void SetFastRebuild(bool Value) { FFastRebuild = Value; }
  int32_t RebuildCount() const { return FRebuildCount; }

  /// The transform frame's current layer or a member of the group selection.
  bool IsEnable() const;

  TGR32_BitmapStripple& Stipple() { return FStipple; }
  TGR32_BitmapHandle& TLCornerHandle() { return FTLCornerHandle; }
  TGR32_BitmapHandle& TRCornerHandle() { return FTRCornerHandle; }
  TGR32_BitmapHandle& BRCornerHandle() { return FBRCornerHandle; }
  TGR32_BitmapHandle& BLCornerHandle() { return FBLCornerHandle; }
  /// Bounds of the turned location, in page pixels.
  TFloatRect BoundSize() const { return FBoundSize; }
  TGR32_Bitmap& Bitmap() { return *FBitmap; }
  const TGR32_Bitmap& Bitmap() const { return *FBitmap; }
  TGR32_SoftShadow& Shadow() { return *FShadow; }
  const TGR32_SoftShadow& Shadow() const { return *FShadow; }
  TGR32_FilterCollection& Filters() { return *FFilters; }
  const TGR32_FilterCollection& Filters() const { return *FFilters; }

  // ---------------------------------------------------------------- geometry

  /// Every change of the location goes through here (see the class comment for the rules).
  void SetLocation(const TFloatRect& Value) override;
  /// Request, or, when its rounded width or height is below MinSize (a component not above 0
  /// checks nothing), the request's proportions scaled into the MinSize box by its longer side
  /// (FitSize mode 1), centred on Current's centre and mirrored like the request.
  static TFloatRect MinSizeLocation(TFloatRect Request, TFloatRect Current, TFloatPoint MinSize);
  /// Request within ±MaxCoordinate; a coordinate that is not a number keeps Current's.
  static TFloatRect BoundedLocation(TFloatRect Request, const TFloatRect& Current);
  /// The whole page.
  virtual void LocationFull();
  /// LocationDefault(X, Y) at the page's centre.
  virtual void LocationDefault();
  /// Half the page size centred on (X, Y); X and Y then move on by a twentieth of the page so
  /// that the caller's next layer cascades.
  virtual void LocationDefault(int32_t& X, int32_t& Y);
  /// Centres the location on the page (needs a page); the size stays.
  virtual void Centered(TGR32_CoreLayerCenteredMode Mode);
  /// Called by the transform frame while sizing: keeps NewSize at least the frame's MinSize.
  virtual void OnResize(TFloatRect& NewSize, const TFloatRect& OldSize, TGR32_CoreLayerDragState DragState);
  /// Does nothing here.
  virtual void OnRotate(float NewAngle, float OldAngle);

  // ---------------------------------------------------------------- order

  void SetIndex(int32_t Value) override;
  void SetLayerOptions(uint32_t Value) override;
  /// One step up or down over deleted content layers (they are invisible to ordering).
  void Up();
  void Down();
  bool UpEnable() const;
  bool DownEnable() const;
  bool BringToFrontEnable() const { return UpEnable(); }
  bool SendToBackEnable() const { return DownEnable(); }

  /// Marks the layer deleted (undoable, once): hidden, no longer active or in the group.
  virtual void Delete();

  // ---------------------------------------------------------------- rendering

  /// The appearance will be re-rendered at the next paint.
  void Rebuild() { ++FRebuildCount; }
  /// Raises Key on the project's rebuild event (nothing outside a project).
  void RebuildEvent(QStringView Key);
  /// Re-renders the appearance; the base only recomputes handles and bounds.
  virtual void DoRebuild();
  /// Recomputes the bounds and the handle points on the target.
  virtual void UpdateHandles();
  void Paint(TBitmap32& Buffer) override;

  // ---------------------------------------------------------------- hit testing (target pixels)

  /// Strictly inside the turned outline.
  bool HitTestLocation(int32_t X, int32_t Y) const;
  /// Any corner of R (truncated) inside the outline.
  bool HitTestLocation(TFloatRect R) const;
  /// A pixel with non-zero alpha within AlphaHitSize of (X, Y).
  /// Bitmap pixels per target pixel on each axis (1 when the bitmap was rendered for Target).
  TFloatPoint BitmapScale(const TRect& Target) const;
  bool HitTestBitmap(int32_t X, int32_t Y) const;
  /// A pixel with non-zero alpha in R (truncated, both ends included).
  bool HitTestBitmap(TFloatRect R) const;

  // ---------------------------------------------------------------- notifications

  /// Reach the page and project as BeginUpdate / EndUpdate.
  void Changing() override;
  void Changed() override;
  void RebuildFilters(QStringView Key) override;
  void RenderedProgress() override;
  /// The page paints to another target.
  bool PaintToMode() const override;

  // ---------------------------------------------------------------- persistence

  /// Appends (path, stored name) pairs of the files the layer uses.
  virtual void GetUsesFile(QStringList& List);
  /// Reads the base tags; every other tag goes to LoadSonTagsUnknown. Malformed values throw
  /// EConvertError.
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent);

  // ---------------------------------------------------------------- history

  /// The one history handler of every layer class: lifecycle here, values in HistoryApplyValues.
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);
  static const THistoryHandler* Handler();

  /// What the Change operations of every layer class's table do (ChangeValue): record the row's
  /// value under its name, store it in the row's field, raise Owner::KeyPrefix followed by the
  /// name, then render again. Of the base's own rows only the angle renders (and tells the page):
  /// caption and lock show nowhere on the page.
  template <typename Owner, typename V>
  void ChangeProperty(const TProperty<Owner, V>& Row, std::type_identity_t<V> Value) {
    static_assert(std::is_base_of_v<TGR32_CoreLayer, Owner>, "a row of this layer's class");
    V& Field = static_cast<Owner&>(*this).*(Row.Field);
    ChangeValue(
        Row.Name, ToHistoryValue(Value), ToHistoryValue(Field), PropertyKey(Owner::KeyPrefix, Row.Name),
        [&] { Field = Value; },
        [&] {
          if constexpr (std::is_same_v<Owner, TGR32_CoreLayer>) {
            if (Row.Name != AngleValue) return;
            if (!FFastRebuild) NotifyPage();
          }
          Rebuild();
        });
  }

 protected:
  /// Values copied by Assign; subclasses copy theirs after calling the base.
  virtual void AssignValues(const TGR32_CoreLayer& Source);
  /// Puts back the recorded values for undo and redo; subclasses chain to the base.
  virtual void HistoryApplyValues(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent);

  virtual void ChangeIndex(int32_t Value);
  virtual void ChangeCaption(QString Value);
  virtual void ChangeLock(bool Value);
  virtual void ChangeAngle(float Value);
  virtual void ChangeHandles(TGR32_CoreLayerHandles Value);
  virtual void ChangeMasterAlpha(uint32_t Value);

  bool DoHitTest(int32_t X, int32_t Y) override;
  void PaintBitmap(TBitmap32& Buffer);
  void PaintHandles(TBitmap32& Buffer);

  /// Page pixel size for placements (NoPageSize square without a page).
  TPoint PageSize() const;
  /// The target rectangle of the bounds (viewport-mapped, rounded).
  TRect BoundTargetRect() const;
  /// The page's OnLayerChanged (nothing without a page).
  void NotifyPage();

  struct TRecordedValue {
    QStringView Property;
    THistoryValue NewValue;
    THistoryValue OldValue;
  };
  /// Records the values as one history change (nothing when the history does not record).
  void RecordValues(std::initializer_list<TRecordedValue> Values);

  /// The setter pattern: inside Changing/Changed, record Property (new, old), Store(), raise Key
  /// unless FastRebuild (or Key is empty), then Effect().
  template <typename TStore, typename TEffect>
  void ChangeValue(QStringView Property, const THistoryValue& NewValue, const THistoryValue& OldValue, QStringView Key,
                   TStore&& Store, TEffect&& Effect) {
    TLayerChangeScope Scope(*this);
    if (!Property.isEmpty()) RecordValues({{Property, NewValue, OldValue}});
    Store();
    if (!FFastRebuild && !Key.isEmpty()) RebuildEvent(Key);
    Effect();
  }
  template <typename TStore>
  void ChangeValue(QStringView Property, const THistoryValue& NewValue, const THistoryValue& OldValue, QStringView Key,
                   TStore&& Store) {
    ChangeValue(Property, NewValue, OldValue, Key, std::forward<TStore>(Store), [] {});
  }

  /// The setter of a table row of Object (this layer): refused while the layer is locked.
  template <typename Owner, typename V>
  void SetUnlocked(Owner& Object, const TProperty<Owner, V>& Row, std::type_identity_t<V> Value) {
    if (!FLock) Properties::Set(Object, Row, Value);
  }
  /// SetUnlocked on Object, as the table helpers (LoadTag, AssignAll, ApplyNoteThrough) call a setter.
  template <typename Owner>
  auto UnlockedSetter(Owner& Object) {
    return [this, &Object](const auto& Row, const auto& Value) { this->SetUnlocked(Object, Row, Value); };
  }

  /// The value of Property in Note for the current mode, when present and of type T.
  template <typename T>
  bool NoteValue(const TGR32_HistoryNote& Note, QStringView Property, T& Out) const;

 private:
  void SetDeletedState(bool Deleted);
  /// Number of live layers before this one in its list.
  int LivePosition() const;
  /// Moves this layer (unrecorded) so that Target live layers come before it.
  void MoveToLivePosition(int Target);
  void Unselect();
  /// The setter of a row of PropertyTable: the angle is ignored when not finite and normalised.
  template <typename V>
  void SetProperty(const TProperty<TGR32_CoreLayer, V>& Row, V Value);
  /// Frees this layer through its list (from a history handler). Nothing outside a list.
  bool FreeSelf();
  int32_t FindOrderIndex(int32_t Step) const;

  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  TGR32_CoreProject* FProject = nullptr;  // not owned
  TGR32_CorePage* FPage = nullptr;        // not owned
  bool FDeleted = false;
  // Live position when the layer was last hidden; it comes back there when shown again.
  int FHiddenAt = 0;
  // Defaults: PropertyTable and LockProperty.
  QString FCaption;
  bool FLock;
  float FAngle;
  float FSaveAngle = 0;
  TFloatRect FSaveLocation;
  TGR32_CoreLayerHandles FHandles;
  TGR32_BitmapStripple FStipple;
  TGR32_BitmapHandle FTLCornerHandle;
  TGR32_BitmapHandle FTRCornerHandle;
  TGR32_BitmapHandle FBRCornerHandle;
  TGR32_BitmapHandle FBLCornerHandle;
  TFloatRect FBoundSize;
  std::unique_ptr<TGR32_Bitmap> FBitmap;
  std::unique_ptr<TGR32_SoftShadow> FShadow;
  std::unique_ptr<TGR32_FilterCollection> FFilters;
  bool FAlphaHit = true;
  int32_t FAlphaHitSize = 10;
  bool FFastRebuild = false;
  int32_t FRebuildCount = 1;
};

template <typename T>
bool TGR32_CoreLayer::NoteValue(const TGR32_HistoryNote& Note, QStringView Property, T& Out) const {
  THistoryValue V;
  if (!Note.GetValue(HistoryValueName(FHistoryName, Property), V)) return false;
  if (const auto* P = std::get_if<T>(&V)) {
    Out = *P;
    return true;
  }
  return false;
}

}  // namespace mozaro
