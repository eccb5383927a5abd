/*
 * Implements the base content layer of a page: a bitmap drawn into a located, possibly rotated and
 * mirrored rectangle, with a shadow, filters, corner handles and a stipple outline. Setters check
 * the lock, bound their value and record old and new values in the history. HistoryApply replays
 * those notes, turns creation and deletion into hiding and showing, and frees the layer in the
 * hnmApply and hnmAbout modes. Paint re-renders through DoRebuild only while a rebuild is pending,
 * then draws the bitmap and the handles. Hit tests check the rotated outline and, optionally, the
 * bitmap's alpha. Files store the location as fractions of the page size.
 */
#include "engine/TGR32_CoreLayer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QtGlobal>

#include "components/QvoUtils.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FilterCollection.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_SoftShadow.h"
#include "engine/TGR32_ToolLayer.h"
#include "history/LivePosition.h"
#include "raster/TAffineTransformation.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

// The table, made once.
const auto& Table() {
  // Built once on first use and shared by all layers. Row<I> picks the I-th property row at
  // compile time.
  static const auto Rows = TGR32_CoreLayer::PropertyTable();
  return Rows;
}
template <std::size_t I>
const auto& Row() {
  return std::get<I>(Table());
}

// One counter for the whole program run, raised at every layer creation.
int32_t& LayerCounter() {
  // This counter is never reset or lowered, so deleting layers does not free their numbers for new
  // captions.
  static int32_t Counter = 0;
  return Counter;
}

}  // namespace

QString TGR32_CoreLayer::CaptionPrefix() { return QStringLiteral("Слой №"); }

const THistoryHandler* TGR32_CoreLayer::Handler() { return THistoryHandlerFor<TGR32_CoreLayer>::Instance(); }

// ---------------------------------------------------------------- construction

TGR32_CoreLayer::TGR32_CoreLayer(TLayerCollection* LayerCollection) : TPositionedLayer(LayerCollection) {
  // Layers in other kinds of list get no page, project or history, and the code below checks these
  // for null before using them.
  if (auto* List = dynamic_cast<TGR32_LayerCollection*>(LayerCollection)) {
    FPage = List->Page();
    FHistory = List->History();
    if (FPage) FProject = FPage->Project();
  }
  // The defaults go straight into the fields, and the lock takes its property default, before
  // anything is recorded.
  Properties::SetDefaults(*this, Table());
  FLock = LockProperty().Default;
  TGR32_History::GenName(FHistoryName);
  // For example, the third layer made in a run gets the prefix followed by 3, whatever page it is
  // on.
  FCaption = CaptionPrefix() + QString::number(++LayerCounter());

  FBitmap = std::make_unique<TGR32_Bitmap>(FHistory);
  FBitmap->OnRebuild = [this](TGR32_Bitmap&) {
    TLayerChangeScope Scope(*this);
    RebuildEvent(KeyBitmapRebuild);
    Rebuild();
  };
  FShadow = std::make_unique<TGR32_SoftShadow>(FHistory);
  FShadow->OnRebuild = [this](TGR32_SoftShadow&) {
    TLayerChangeScope Scope(*this);
    RebuildEvent(KeyShadowRebuild);
    Rebuild();
  };
  FFilters = std::make_unique<TGR32_FilterCollection>(this);

  // Set directly, not through this class's recorded setters: construction is no user change.
  // Content layers take part in the page list's mouse routing.
  TCustomLayer::SetLayerOptions(LayerOptions() | loMouseEvents);
  SetScaled(true);
  if (FProject) {
    // Alpha hit-testing copies the project's settings at creation. Without a project the fields
    // keep their defaults.
    FAlphaHit = FProject->LayerAlphaHit();
    FAlphaHitSize = FProject->LayerAlphaHitSize();
  }
  // HistoryApply looks for this creation entry: undo hides the layer, and replay in hnmAbout mode
  // frees it.
  RecordValues({{CreateValue, int64_t(0), int64_t(0)}});
}

TGR32_CoreLayer::~TGR32_CoreLayer() {
  // The filter collection was given this layer at construction and is destroyed first. The history
  // is then told to forget this layer as a target.
  FFilters.reset();
  if (FHistory) FHistory->ForgetTarget(this);
}

void TGR32_CoreLayer::Assign(const TGR32_CoreLayer& Source) {
  if (&Source == this) return;
  // Everything copied below is grouped into one history change, which is committed only at the
  // end.
  TLayerChangeScope Scope(*this);
  std::optional<THistoryChangeScope> Change;
  if (FHistory) Change.emplace(*FHistory);
  AssignValues(Source);
  // The lock is copied last. Copied first from a locked source, it would make the setters inside
  // AssignValues refuse their values.
  SetLock(Source.Lock());
  if (Change) Change->Commit();
}

void TGR32_CoreLayer::AssignValues(const TGR32_CoreLayer& Source) {
  Properties::AssignAll(Source, Table(), [this](const auto& R, const auto& V) { SetProperty(R, V); });
  // The location goes through SetLocation, so bounding, the minimum size and recording apply just
  // as for a user move.
  SetLocation(Source.Location());
  SetMasterAlpha(Source.MasterAlpha());
  FShadow->Assign(*Source.FShadow);
}

// ---------------------------------------------------------------- setters

void TGR32_CoreLayer::RecordValues(std::initializer_list<TRecordedValue> Values) {
  if (!FHistory) return;
  THistoryChangeScope Change(*FHistory, this, Handler());
  // If the change scope is not active, nothing is written and nothing is committed.
  if (!Change.Active()) return;
  TGR32_HistoryNote* Note = FHistory->ChangingNote();
  for (const TRecordedValue& V : Values)
    Note->SetValue(HistoryValueName(FHistoryName, V.Property), V.NewValue, V.OldValue);
  Change.Commit();
}

template <typename V>
void TGR32_CoreLayer::SetProperty(const TProperty<TGR32_CoreLayer, V>& Row, V Value) {
  if constexpr (std::is_floating_point_v<V>) {
    // Only the angle is filtered here: a NaN or infinite angle is dropped, and any other angle is
    // brought into the 0 to 360 range.
    if (Row.Field == &TGR32_CoreLayer::FAngle) {
      if (!std::isfinite(Value)) return;
      Value = NormalizeAngle(Value);
    }
  }
  SetUnlocked(*this, Row, Value);
}

void TGR32_CoreLayer::SetCaption(const QString& Value) { SetProperty(Row<0>(), Value); }
void TGR32_CoreLayer::ChangeCaption(QString Value) { ChangeProperty(Row<0>(), Value); }

void TGR32_CoreLayer::SetLock(bool Value) { Properties::Set(*this, LockProperty(), Value); }
void TGR32_CoreLayer::ChangeLock(bool Value) { ChangeProperty(LockProperty(), Value); }

// Results lie in 0 to 360, with 360 kept as 360. For example, -30 gives 330, -360 gives 0, 370
// gives 10, 720 gives 360, and values already in range pass through unchanged.
float TGR32_CoreLayer::NormalizeAngle(float Value) {
  // The result equals adding or taking off 360 one step at a time, without the loop.
  if (Value < 0) {
    Value = std::fmod(Value, 360.0f);
    if (Value < 0) Value += 360.0f;
    Value += 0.0f;  // -0 becomes 0
  }
  if (Value > 360) {
    Value = std::fmod(Value, 360.0f);
    // A multiple of 360 above 360 lands on 360 rather than 0, which is where subtracting one step
    // at a time stops.
    if (Value == 0) Value = 360;
  }
  return Value;
}

void TGR32_CoreLayer::SetAngle(float Value) { SetProperty(Row<1>(), Value); }
void TGR32_CoreLayer::ChangeAngle(float Value) { ChangeProperty(Row<1>(), Value); }

void TGR32_CoreLayer::SetHandles(TGR32_CoreLayerHandles Value) {
  if (FLock || Value == FHandles) return;
  ChangeHandles(Value);
}

void TGR32_CoreLayer::ChangeHandles(TGR32_CoreLayerHandles Value) {
  // No value name, key or old value is passed for the handles.
  ChangeValue({}, {}, {}, {}, [&] { FHandles = Value; });
}

uint32_t TGR32_CoreLayer::MasterAlpha() const { return FBitmap->MasterAlpha(); }

void TGR32_CoreLayer::SetMasterAlpha(uint32_t Value) {
  // The alpha is capped before the comparison, so asking for 300 on a layer already at 255 does
  // nothing.
  Value = std::min<uint32_t>(Value, 255);
  if (FLock || Value == MasterAlpha()) return;
  ChangeMasterAlpha(Value);
}

void TGR32_CoreLayer::ChangeMasterAlpha(uint32_t Value) {
  // Old and new alpha are recorded as 64-bit integers, and replay clamps them back into 0 to 255.
  ChangeValue(MasterAlphaValue, int64_t(Value), int64_t(MasterAlpha()), KeyMasterAlpha,
              [&] { FBitmap->SetMasterAlpha(uint8_t(Value)); });
}

void TGR32_CoreLayer::SetAlphaHit(bool Value) {
  if (FLock) return;
  TLayerChangeScope Scope(*this);
  // The alpha-hit options change without a history record.
  FAlphaHit = Value;
}

void TGR32_CoreLayer::SetAlphaHitSize(int32_t Value) {
  if (FLock) return;
  TLayerChangeScope Scope(*this);
  // The size is clamped, so -3 becomes 0.
  FAlphaHitSize = std::clamp(Value, 0, MaxAlphaHitSize);
}

bool TGR32_CoreLayer::IsEnable() const {
  if (!FProject) return false;
  // A layer counts as enabled while the transform tool holds it or the group tool contains it.
  return FProject->TransformLayer().Layer() == this || FProject->TransformGroupLayer().FindLayer(this);
}

// ---------------------------------------------------------------- geometry

namespace {

// Size centred on the centre of Around, mirrored on each axis like Mirror.
TFloatRect CentredRect(TFloatPoint Size, TFloatRect Around, TFloatRect Mirror) {
  const float CX = (Around.Left + Around.Right) / 2, CY = (Around.Top + Around.Bottom) / 2;
  // A mirrored axis, where Left is above Right, gets a negative size, so the result keeps the
  // mirroring. For example, size 10 by 20 around (0, 0, 100, 100) with a flipped X gives Left 55,
  // Right 45, Top 40 and Bottom 60.
  const float W = Mirror.Left > Mirror.Right ? -Size.X : Size.X;
  const float H = Mirror.Top > Mirror.Bottom ? -Size.Y : Size.Y;
  return TFloatRect{CX - W / 2, CY - H / 2, CX + W / 2, CY + H / 2};
}

// A minimum-size check is off on an axis whose minimum is not above 0.
bool BelowMin(float Size, float Min) { return Min > 0 && std::fabs(Size) < Min; }

}  // namespace

TFloatRect TGR32_CoreLayer::MinSizeLocation(TFloatRect Request, TFloatRect Current, TFloatPoint MinSize) {
  // Sizes are compared after rounding to whole pixels, so 9.6 wide counts as 10.
  const int32_t W = Round(Request.Width()), H = Round(Request.Height());
  if (!BelowMin(float(W), MinSize.X) && !BelowMin(float(H), MinSize.Y)) return Request;
  const TPoint Size = FitSize(Round(MinSize.X), 1, std::abs(H), std::abs(W), Round(MinSize.Y));
  // The corrected size is centred on the current rectangle, not on the request, and is mirrored
  // like the request.
  return CentredRect(TFloatPoint{float(Size.X), float(Size.Y)}, Current, Request);
}

TFloatRect TGR32_CoreLayer::BoundedLocation(TFloatRect Request, const TFloatRect& Current) {
  // A coordinate that is not a number keeps the current one.
  const auto Bound = [](float V, float Now) {
    // A NaN falls back to the current coordinate, or to 0 when that is NaN too. Infinities are
    // clamped to plus or minus MaxCoordinate.
    if (std::isnan(V)) V = std::isnan(Now) ? 0.0f : Now;
    return std::clamp(V, -MaxCoordinate, MaxCoordinate);
  };
  return TFloatRect{Bound(Request.Left, Current.Left), Bound(Request.Top, Current.Top),
                    Bound(Request.Right, Current.Right), Bound(Request.Bottom, Current.Bottom)};
}

void TGR32_CoreLayer::SetLocation(const TFloatRect& Value) {
  if (FLock) return;
  TLayerChangeScope Scope(*this);
  const TFloatRect Old = Location();
  TFloatRect New = BoundedLocation(Value, Old);
  int32_t NewW = Round(New.Width()), NewH = Round(New.Height());
  const int32_t OldW = Round(Old.Width()), OldH = Round(Old.Height());

  // Fast rebuilds skip the minimum-size correction, and also the page notification and event at
  // the end.
  if (FProject && !FFastRebuild) {
    New = MinSizeLocation(New, Old, FProject->TransformLayer().MinSize());
    NewW = Round(New.Width());
    NewH = Round(New.Height());
  }

  // Only a real change is recorded. The zero-valued LocationValue entry is what HistoryApplyValues
  // checks before it reads the four edges.
  if (New != Old) {
    RecordValues({{LocationValue, int64_t(0), int64_t(0)},
                  {LocationLeftValue, New.Left, Old.Left},
                  {LocationTopValue, New.Top, Old.Top},
                  {LocationRightValue, New.Right, Old.Right},
                  {LocationBottomValue, New.Bottom, Old.Bottom}});
  }
  // Sizes compare in rounded pixels with a tolerance of one pixel: going from 100 to 101 wide
  // keeps the bitmap, while going from 100 to 102 rebuilds it.
  const bool SizeChanged = std::abs(NewW - OldW) > 1 || std::abs(NewH - OldH) > 1;
  DoSetLocation(New);
  // The handles follow the new rectangle even when no rebuild happens.
  UpdateHandles();
  // A pure move, or a change of up to one pixel, keeps the rendered bitmap.
  if (SizeChanged) Rebuild();
  if (!FFastRebuild) {
    NotifyPage();
    RebuildEvent(KeyLocation);
  }
}

TPoint TGR32_CoreLayer::PageSize() const {
  // Without a page, every page-relative computation uses NoPageSize for both sides.
  if (!FPage) return TPoint{NoPageSize, NoPageSize};
  return TPoint{FPage->Width(), FPage->Height()};
}

void TGR32_CoreLayer::LocationFull() {
  const TPoint P = PageSize();
  SetLocation(TFloatRect{0, 0, float(P.X), float(P.Y)});
}

void TGR32_CoreLayer::LocationDefault() {
  const TPoint P = PageSize();
  // The layer starts from the page centre, and the moved X and Y are discarded.
  int32_t X = P.X / 2, Y = P.Y / 2;
  LocationDefault(X, Y);
}

void TGR32_CoreLayer::LocationDefault(int32_t& X, int32_t& Y) {
  const TPoint P = PageSize();
  // The rectangle reaches a quarter of the page on each side of (X, Y). On an 800 by 600 page
  // centred at (400, 300) that is (200, 150) to (600, 450), and X and Y then move on by 40 and 30.
  SetLocation(TFloatRect{float(X - P.X / 4), float(Y - P.Y / 4), float(X + P.X / 4), float(Y + P.Y / 4)});
  X += P.X / 20;
  Y += P.Y / 20;
}

void TGR32_CoreLayer::Centered(TGR32_CoreLayerCenteredMode Mode) {
  if (!FPage) return;
  const TPoint P = PageSize();
  TFloatRect L = Location();
  const float W = L.Width(), H = L.Height();
  const bool Vertical =
      Mode == TGR32_CoreLayerCenteredMode::clcmVertical || Mode == TGR32_CoreLayerCenteredMode::clcmAbsolute;
  const bool Horizontal =
      Mode == TGR32_CoreLayerCenteredMode::clcmHorizontal || Mode == TGR32_CoreLayerCenteredMode::clcmAbsolute;
  // Centring works on the normalised rectangle and keeps the mirroring.
  if (Vertical) {
    // Mirrored example: with a page height of 600 and H of -100, Top is 250, so L.Top becomes 350
    // and L.Bottom 250. The layer still spans 250 to 350 and stays mirrored.
    const float Top = (float(P.Y) - std::fabs(H)) / 2;
    L.Top = H >= 0 ? Top : Top - H;
    L.Bottom = L.Top + H;
  }
  if (Horizontal) {
    const float Left = (float(P.X) - std::fabs(W)) / 2;
    L.Left = W >= 0 ? Left : Left - W;
    L.Right = L.Left + W;
  }
  // The result goes through SetLocation, so a locked layer does not move and the move is recorded.
  SetLocation(L);
}

void TGR32_CoreLayer::OnResize(TFloatRect& NewSize, const TFloatRect&, TGR32_CoreLayerDragState) {
  if (!FProject) return;
  const TGR32_ToolLayer& Tool = FProject->TransformLayer();
  // While the tool is flipped, the size is left as it was dragged.
  if (Tool.Fliped()) return;
  const TFloatPoint Min = Tool.MinSize();
  const float W = std::fabs(NewSize.Width()), H = std::fabs(NewSize.Height());
  if (!BelowMin(W, Min.X) && !BelowMin(H, Min.Y)) return;
  const TFloatPoint Size = FitSizeF(1, W, H, Min.X, Min.Y);
  // NewSize is widened in place about its own centre and keeps its own mirroring.
  NewSize = CentredRect(Size, NewSize, NewSize);
}

// Rotation needs no correction in this class.
void TGR32_CoreLayer::OnRotate(float, float) {}

// ---------------------------------------------------------------- order

void TGR32_CoreLayer::SetIndex(int32_t Value) {
  TLayerCollection* List = LayerCollection();
  if (!List) return;
  const int32_t Cur = Index();
  // A layer not found in its list (a negative index) is not moved.
  if (Cur < 0) return;
  // Out-of-range targets are clamped: with 5 layers, 9 becomes 4 and -2 becomes 0.
  Value = std::clamp(Value, 0, List->Count() - 1);
  if (Value == Cur) return;
  ChangeIndex(Value);
}

namespace {
/// Whether the layer at I of List is live (layers of other kinds always are).
auto LiveIn(const TLayerCollection& List) {
  // The predicate holds List by reference and must not outlive it.
  return [&List](int I) {
    const auto* C = dynamic_cast<const TGR32_CoreLayer*>(List.Items(I));
    return !C || !C->Deleted();
  };
}
}  // namespace

void TGR32_CoreLayer::ChangeIndex(int32_t Value) {
  // Recorded as live positions: freeing a deleted layer shifts the indices after it, not these.
  TLayerCollection& List = *LayerCollection();
  const int32_t Count = List.Count();
  const int NewLive = LivePositionAfterMove(Count, Index(), Value, LiveIn(List));
  // The history stores the live position before and after the move, not raw indices.
  ChangeValue(IndexValue, int64_t(NewLive), int64_t(LivePosition()), KeyIndex, [&] {
    // Storing the entry may have freed layers that could no longer be redone: then the index
    // asked for is stale and the live position decides.
    if (List.Count() == Count)
      TPositionedLayer::SetIndex(Value);
    else
      TPositionedLayer::SetIndex(IndexForLivePosition(List.Count(), Index(), NewLive, LiveIn(List)));
  });
}

int TGR32_CoreLayer::LivePosition() const {
  const TLayerCollection* List = LayerCollection();
  // Without a list, the live position is 0.
  return List ? mozaro::LivePosition(List->Count(), Index(), LiveIn(*List)) : 0;
}

void TGR32_CoreLayer::MoveToLivePosition(int Target) {
  TLayerCollection* List = LayerCollection();
  if (!List) return;
  const int32_t Cur = Index();
  // The target live position is translated back to an index among the layers currently in the
  // list.
  const int32_t To = IndexForLivePosition(List->Count(), Cur, Target, LiveIn(*List));
  if (To == Cur) return;
  // Its callers here are history replay and SetDeletedState. Only the index key is passed, with no
  // value name or values.
  ChangeValue({}, {}, {}, KeyIndex, [&] { TPositionedLayer::SetIndex(To); });
}

void TGR32_CoreLayer::SetLayerOptions(uint32_t Value) {
  if (Value == LayerOptions()) return;
  ChangeValue(LayerOptionsValue, int64_t(Value), int64_t(LayerOptions()), KeyOptions,
              [&] { TPositionedLayer::SetLayerOptions(Value); });
}

int32_t TGR32_CoreLayer::FindOrderIndex(int32_t Step) const {
  const TLayerCollection* List = LayerCollection();
  if (!List) return -1;
  // Walks outwards from the neighbour in direction Step (+1 up, -1 down), skipping this layer and
  // deleted core layers. The result is -1 when there is no live layer in that direction.
  for (int32_t I = Index() + Step; I >= 0 && I < List->Count(); I += Step) {
    TCustomLayer* L = List->Items(I);
    if (L == this) continue;
    if (const auto* C = dynamic_cast<const TGR32_CoreLayer*>(L); C && C->Deleted()) continue;
    return I;
  }
  return -1;
}

void TGR32_CoreLayer::Up() {
  const int32_t I = FindOrderIndex(+1);
  // Taking the neighbour's index moves this layer past it, and past any deleted layers between
  // them.
  if (I >= 0) SetIndex(I);
}

void TGR32_CoreLayer::Down() {
  const int32_t I = FindOrderIndex(-1);
  if (I >= 0) SetIndex(I);
}

bool TGR32_CoreLayer::UpEnable() const { return FindOrderIndex(+1) >= 0; }
bool TGR32_CoreLayer::DownEnable() const { return FindOrderIndex(-1) >= 0; }

// ---------------------------------------------------------------- deletion

void TGR32_CoreLayer::Unselect() {
  if (FPage && FPage->ActiveLayer() == this) FPage->SetActiveLayer(nullptr);
  if (!FProject) return;
  TGR32_ToolLayer& Group = FProject->TransformGroupLayer();
  if (Group.FindLayer(this)) Group.RemoveLayer(this);
}

void TGR32_CoreLayer::Delete() {
  // A second Delete records nothing.
  if (FDeleted) return;
  TLayerChangeScope Scope(*this);
  std::optional<THistoryChangeScope> Change;
  // Recording, hiding and unselecting form one history change, which is committed after the event
  // is sent.
  if (FHistory) Change.emplace(*FHistory, this, Handler());
  RecordValues({{DeleteValue, int64_t(0), int64_t(0)}});
  // The live position is taken while the layer still counts as live, so undo can put it back in
  // the same place.
  FHiddenAt = LivePosition();
  FDeleted = true;
  SetVisible(false);
  Unselect();
  RebuildEvent(KeyDelete);
  if (Change) Change->Commit();
}

void TGR32_CoreLayer::SetDeletedState(bool Deleted) {
  // A layer is shown again in the same surroundings it was hidden in (every change between was
  // undone or redone), so its live position then puts it back where it was.
  if (Deleted && !FDeleted) FHiddenAt = LivePosition();
  // Shown is true only when the layer goes from deleted to live. It then moves back to FHiddenAt
  // before it becomes visible.
  const bool Shown = !Deleted && FDeleted;
  FDeleted = Deleted;
  if (Shown) MoveToLivePosition(FHiddenAt);
  if (Deleted) Unselect();
  SetVisible(!Deleted);
}

bool TGR32_CoreLayer::FreeSelf() {
  TLayerCollection* List = LayerCollection();
  if (!List) return false;
  // Nothing may keep pointing at the layer: page, tools, and the history's other notes.
  if (FPage && FPage->ActiveLayer() == this) FPage->SetActiveLayer(nullptr);
  if (FProject) {
    if (FProject->TransformLayer().Layer() == this) FProject->TransformLayer().SetLayer(nullptr);
    if (FProject->TransformShape().Layer() == this) FProject->TransformShape().SetLayer(nullptr);
    if (FProject->TransformGroupLayer().FindLayer(this)) FProject->TransformGroupLayer().RemoveLayer(this);
  }
  if (FHistory) FHistory->ForgetTarget(this);
  // Nothing of the layer is used after Remove.
  List->Remove(this);
  return true;
}

// ---------------------------------------------------------------- history

void TGR32_CoreLayer::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  using enum TGR32_HistoryNoteMode;
  // Creation and deletion are marked by the presence of their zero-valued entries, not by their
  // values.
  const bool HasCreate = Note.HasValue(HistoryValueName(FHistoryName, CreateValue));
  const bool HasDelete = Note.HasValue(HistoryValueName(FHistoryName, DeleteValue));
  switch (Mode) {
    case hnmUndo:
      if (HasCreate) {
        SetDeletedState(true);
        // Undoing a creation from a group leaves a lone member as the active layer.
        if (FProject && FPage) {
          TGR32_ToolLayer& Group = FProject->TransformGroupLayer();
          if (Group.LayerCount() == 1) {
            TGR32_CoreLayer* Last = Group.Layers(0);
            Group.ClearLayers();
            FPage->SetActiveLayer(Last);
          }
        }
      }
      if (HasDelete) SetDeletedState(false);
      break;
    case hnmRedo:
      if (HasCreate) SetDeletedState(false);
      if (HasDelete) SetDeletedState(true);
      break;
    case hnmApply:
      // hnmApply frees a layer whose note deleted it, and hnmAbout frees one whose note created
      // it. Neither mode replays any values.
      if (HasDelete) FreeSelf();
      return;
    case hnmAbout:
      if (HasCreate) FreeSelf();
      return;
    // Any other mode changes nothing.
    default:
      return;
  }
  // Replayed values must not be refused by a lock the same entry sets or clears: the lock is
  // lifted while they are put back and then takes its recorded value.
  const bool SavedLock = FLock;
  FLock = false;
  HistoryApplyValues(Note, Mode);
  bool RecordedLock = false;
  // A note without a lock value puts the earlier lock back. A note whose lock value differs sets
  // it through ChangeValue under KeyLock.
  if (!NoteValue(Note, LockValue, RecordedLock)) {
    FLock = SavedLock;
  } else if (RecordedLock != FLock) {
    ChangeValue({}, {}, {}, KeyLock, [&] { FLock = RecordedLock; });
  }
  NotifyPage();
}

void TGR32_CoreLayer::HistoryApplyValues(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode) {
  int64_t I = 0;
  if (NoteValue(Note, LayerOptionsValue, I)) SetLayerOptions(uint32_t(I));
  // A deleted layer is not moved here. It is placed again from FHiddenAt when it is shown.
  if (NoteValue(Note, IndexValue, I) && !FDeleted) MoveToLivePosition(int(I));
  // The location is applied only when the note marks it, and then from all four edges. An edge
  // missing from the note keeps the default value of TFloatRect.
  if (Note.HasValue(HistoryValueName(FHistoryName, LocationValue))) {
    TFloatRect L;
    NoteValue(Note, LocationLeftValue, L.Left);
    NoteValue(Note, LocationTopValue, L.Top);
    NoteValue(Note, LocationRightValue, L.Right);
    NoteValue(Note, LocationBottomValue, L.Bottom);
    SetLocation(L);
  }
  Properties::ApplyNoteThrough(Table(), Note, FHistoryName, [this](const auto& R, const auto& V) { SetProperty(R, V); });
  // Replayed alpha is clamped, so 300 becomes 255, and it is set directly on the bitmap.
  if (NoteValue(Note, MasterAlphaValue, I)) FBitmap->SetMasterAlpha(uint8_t(std::clamp<int64_t>(I, 0, 255)));
}

// ---------------------------------------------------------------- rendering

void TGR32_CoreLayer::RebuildEvent(QStringView Key) {
  if (FProject) FProject->RefreshEvent().Rebuild(Key.toString());
}

void TGR32_CoreLayer::NotifyPage() {
  if (FPage) FPage->OnLayerChanged(this);
}

void TGR32_CoreLayer::DoRebuild() {
  if (!Visible()) return;
  // The bitmap is already at its size on the target and is drawn 1:1 or nearly so.
  if (FPage) FBitmap->ApplyResampler(TResamplerClass::Of<TNearestResampler>());
  UpdateHandles();
  // Clearing the pending count stops Paint from calling DoRebuild again until the count is raised.
  FRebuildCount = 0;
}

void TGR32_CoreLayer::UpdateHandles() {
  const TFloatRect L = Location();
  const double W = L.Width(), H = L.Height();
  TAffineTransformation T;
  // The rectangle rotates about its own centre. For Location (0, 0, 100, 50) at 90 degrees, the
  // bounds become (25, -25, 75, 75): the same centre with the sides swapped.
  T.Translate(-W / 2, -H / 2);
  T.Rotate(FAngle);
  T.Translate(L.Left + W / 2, L.Top + H / 2);
  // FBoundSize stays in page coordinates, before any viewport scale or shift.
  FBoundSize = NormalizedRect(TransformBounds(T, TFloatRect{0, 0, float(W), float(H)}));
  // Only the handle points get the viewport scale and shift.
  if (Scaled() && LayerCollection()) {
    const TFloatPoint S = LayerCollection()->GetViewportScale();
    const TFloatPoint D = LayerCollection()->GetViewportShift();
    T.Scale(S.X, S.Y);
    T.Translate(D.X, D.Y);
  }
  FTLCornerHandle.SetPoint(T.Transform(TFloatPoint{0, 0}));
  FTRCornerHandle.SetPoint(T.Transform(TFloatPoint{float(W), 0}));
  FBRCornerHandle.SetPoint(T.Transform(TFloatPoint{float(W), float(H)}));
  FBLCornerHandle.SetPoint(T.Transform(TFloatPoint{0, float(H)}));
}

TRect TGR32_CoreLayer::BoundTargetRect() const { return RoundRect(NormalizedRect(GetAdjustedRect(FBoundSize))); }

void TGR32_CoreLayer::Paint(TBitmap32& Buffer) {
  if (!Visible()) return;
  if (FRebuildCount > 0) {
    // The one place a layer's rebuild fails: a layer whose values cannot be rendered (out of
    // memory, coordinates beyond the raster's range) is left out, and the rest of the page paints.
    try {
      DoRebuild();
    } catch (const std::exception& E) {
      qWarning("Layer \"%s\" not rendered: %s", qPrintable(Caption()), E.what());
      // The partial bitmap is dropped and the pending count cleared, so a failing layer is not
      // retried on every paint.
      FBitmap->Delete();
      FRebuildCount = 0;
    }
  }
  PaintBitmap(Buffer);
  PaintHandles(Buffer);
}

void TGR32_CoreLayer::PaintBitmap(TBitmap32& Buffer) {
  if (!FBitmap->Empty()) {
    const TFloatRect Bounds = NormalizedRect(GetAdjustedRect(FBoundSize));
    const TRect R = RoundRect(Bounds);
    // Rendered at its size on the target, the bitmap is drawn 1:1 (the fast copy). It has the
    // rounded size of the bounds, while R comes from the rounded edges and may be a pixel wider
    // or narrower; stretching by that pixel would only double a row or column. A bitmap of
    // another size (the layer changed size or zoom since it was rendered) is stretched into R.
    const bool RenderedForBounds =
        FBitmap->Width() == Round(Bounds.Width()) && FBitmap->Height() == Round(Bounds.Height());
    // For bounds from 10.4 to 110.8 the bitmap is 100 wide while R runs from 10 to 111 (101
    // pixels), and it is still copied 1:1.
    if (RenderedForBounds || (R.Width() == FBitmap->Width() && R.Height() == FBitmap->Height())) {
      FBitmap->DrawTo(Buffer, R.Left, R.Top);
    } else {
      FBitmap->DrawTo(Buffer, R);
    }
  }
  if (PaintToMode()) {
    // In paint-to mode the bitmap is released after each paint, and an event reports that.
    FBitmap->Delete();
    RebuildEvent(KeyFreeResource);
  }
}

void TGR32_CoreLayer::PaintHandles(TBitmap32& Buffer) {
  using enum TGR32_CoreLayerHandle;
  if (FHandles.Empty()) return;
  FStipple.Apply(Buffer);
  // Clipping is lifted so that handles just outside the clip rectangle still draw. The saved
  // rectangle is put back at the end.
  const bool WasClipping = Buffer.Clipping();
  const TRect SavedClip = Buffer.ClipRect();
  if (WasClipping) Buffer.ResetClipRect();
  auto Line = [&](const TGR32_BitmapHandle& A, const TGR32_BitmapHandle& B) {
    Buffer.LineFSP(A.Point().X, A.Point().Y, B.Point().X, B.Point().Y);
  };
  // A side is drawn only when both of its corners are among the shown handles.
  if (FHandles.Contains(clhTLCorner) && FHandles.Contains(clhTRCorner)) Line(FTLCornerHandle, FTRCornerHandle);
  if (FHandles.Contains(clhTRCorner) && FHandles.Contains(clhBRCorner)) Line(FTRCornerHandle, FBRCornerHandle);
  if (FHandles.Contains(clhBRCorner) && FHandles.Contains(clhBLCorner)) Line(FBRCornerHandle, FBLCornerHandle);
  if (FHandles.Contains(clhBLCorner) && FHandles.Contains(clhTLCorner)) Line(FBLCornerHandle, FTLCornerHandle);
  const TFloatRect L = Location();
  const bool FlipX = L.Left > L.Right, FlipY = L.Top > L.Bottom;
  if (FHandles.Contains(clhTLCorner)) FTLCornerHandle.Draw(Buffer, FlipX, FlipY, FAngle);
  if (FHandles.Contains(clhTRCorner)) FTRCornerHandle.Draw(Buffer, FlipX, FlipY, FAngle);
  if (FHandles.Contains(clhBLCorner)) FBLCornerHandle.Draw(Buffer, FlipX, FlipY, FAngle);
  if (FHandles.Contains(clhBRCorner)) FBRCornerHandle.Draw(Buffer, FlipX, FlipY, FAngle);
  if (WasClipping) Buffer.SetClipRect(SavedClip);
}

// ---------------------------------------------------------------- hit testing

bool TGR32_CoreLayer::HitTestLocation(int32_t X, int32_t Y) const {
  const TFloatPoint P{float(X), float(Y)};
  const TFloatPoint TL = FTLCornerHandle.Point(), TR = FTRCornerHandle.Point();
  const TFloatPoint BR = FBRCornerHandle.Point(), BL = FBLCornerHandle.Point();
  if (PointInTriangle(TL, TR, BR, P) || PointInTriangle(TL, BR, BL, P)) return true;
  // The two triangles share the diagonal TL-BR, whose points lie in neither strictly; they are
  // inside the outline all the same (on an axis-aligned layer they are whole pixel runs).
  const int32_t S = PointSide(TL, TR, P);
  return S != 0 && PointSide(TR, BR, P) == S && PointSide(BR, BL, P) == S && PointSide(BL, TL, P) == S;
}

bool TGR32_CoreLayer::HitTestLocation(TFloatRect R) const {
  const int32_t L = Trunc(R.Left), T = Trunc(R.Top), Rt = Trunc(R.Right), B = Trunc(R.Bottom);
  // The rectangle counts as touching the layer when any of its four truncated corners lies inside
  // the outline.
  return HitTestLocation(L, T) || HitTestLocation(Rt, T) || HitTestLocation(Rt, B) || HitTestLocation(L, B);
}

TFloatPoint TGR32_CoreLayer::BitmapScale(const TRect& Target) const {
  // Rendered for its bounds, the bitmap may still be a pixel off the rounded target: that is 1:1.
  // A bitmap made smaller (a layer far beyond its page) or of an earlier size maps proportionally.
  const auto Axis = [](int32_t Bitmap, int32_t On) {
    // A bitmap 50 wide on a 100-wide target maps at 0.5. A bitmap 99, 100 or 101 wide on a
    // 100-wide target maps at 1, and so does any target of width 0 or less.
    return On <= 0 || std::abs(Bitmap - On) <= 1 ? 1.0f : float(Bitmap) / float(On);
  };
  return TFloatPoint{Axis(FBitmap->Width(), Target.Width()), Axis(FBitmap->Height(), Target.Height())};
}

bool TGR32_CoreLayer::HitTestBitmap(int32_t X, int32_t Y) const {
  const TRect Target = BoundTargetRect();
  const TFloatPoint K = BitmapScale(Target);
  // The point is taken relative to the target's top-left corner, then scaled into bitmap pixels.
  const int32_t PX = Trunc(float(X - Target.Left) * K.X), PY = Trunc(float(Y - Target.Top) * K.Y);
  // Any non-zero top byte (the alpha) within a square of side 2 × FAlphaHitSize + 1 around the
  // point counts as a hit, so a size of 2 checks 25 pixels.
  for (int32_t DY = -FAlphaHitSize; DY <= FAlphaHitSize; ++DY)
    for (int32_t DX = -FAlphaHitSize; DX <= FAlphaHitSize; ++DX)
      if (FBitmap->PixelS(PX + DX, PY + DY) >> 24) return true;
  return false;
}

bool TGR32_CoreLayer::HitTestBitmap(TFloatRect R) const {
  const TRect Target = BoundTargetRect();
  const TFloatRect N = NormalizedRect(R);
  const TFloatPoint K = BitmapScale(Target);
  const int32_t L = Trunc((N.Left - float(Target.Left)) * K.X), T = Trunc((N.Top - float(Target.Top)) * K.Y);
  const int32_t Rt = Trunc((N.Right - float(Target.Left)) * K.X), B = Trunc((N.Bottom - float(Target.Top)) * K.Y);
  // Pixels outside the bitmap read as its outer colour.
  const bool Outside = L < 0 || T < 0 || Rt >= FBitmap->Width() || B >= FBitmap->Height();
  if (Outside && (FBitmap->OuterColor() >> 24) != 0) return true;
  // The rest is clamped to the bitmap. If the rectangle lies wholly outside, the clamped range is
  // empty and the loops do not run.
  const int32_t X0 = std::max(L, 0), Y0 = std::max(T, 0);
  const int32_t X1 = std::min(Rt, FBitmap->Width() - 1), Y1 = std::min(B, FBitmap->Height() - 1);
  for (int32_t Y = Y0; Y <= Y1; ++Y) {
    const TColor32* Row = FBitmap->ScanLine(Y);
    for (int32_t X = X0; X <= X1; ++X)
      if (Row[X] >> 24) return true;
  }
  return false;
}

bool TGR32_CoreLayer::DoHitTest(int32_t X, int32_t Y) {
  if (!Visible()) return false;
  // The outline test comes first, and the alpha test only narrows a hit inside it.
  if (!HitTestLocation(X, Y)) return false;
  return !FAlphaHit || HitTestBitmap(X, Y);
}

// ---------------------------------------------------------------- notifications

void TGR32_CoreLayer::Changing() { TPositionedLayer::Changing(); }
void TGR32_CoreLayer::Changed() { TPositionedLayer::Changed(); }

void TGR32_CoreLayer::RebuildFilters(QStringView Key) {
  TLayerChangeScope Scope(*this);
  RebuildEvent(Key);
  Rebuild();
}

void TGR32_CoreLayer::RenderedProgress() {
  // The callback is optional. Without it, or without a project, nothing happens.
  if (FProject && FProject->RenderedProgress) FProject->RenderedProgress(*FProject);
}

bool TGR32_CoreLayer::PaintToMode() const { return FPage && FPage->PaintToMode(); }

// ---------------------------------------------------------------- persistence

void TGR32_CoreLayer::GetUsesFile(QStringList& List) { FBitmap->GetUsesFile(List); }

void TGR32_CoreLayer::LoadSonTags(const TSonTag& Parent) {
  const auto Set = [this](const auto& R, const auto& V) { SetProperty(R, V); };
  for (const TSonTag& Tag : Parent) {
    // Rows of the property table are tried first. A tag that no row takes is matched by name
    // below, and anything unknown goes to LoadSonTagsUnknown.
    if (Properties::LoadTag(Table(), Tag, Set)) continue;
    const QString& Name = Tag.Name();
    if (Name == VisibleTag) {
      SetVisible(Tag.ValueBool());
    } else if (Name == LocationTag) {
      TFloatRect R;
      Tag.ReadFloat(LeftTag, R.Left);
      Tag.ReadFloat(TopTag, R.Top);
      Tag.ReadFloat(RightTag, R.Right);
      Tag.ReadFloat(BottomTag, R.Bottom);
      // Fractions of the page: a layer may reach beyond the page (and be mirrored), but not so far that
      // its pixel size overflows.
      for (float* F : {&R.Left, &R.Top, &R.Right, &R.Bottom}) *F = std::clamp(*F, -MaxLocationFraction, MaxLocationFraction);
      const TPoint P = PageSize();
      // The fractions are scaled by the current page size.
      SetLocation(RectToPixels(R, float(P.X), float(P.Y)));
    } else if (Name == BitmapTag) {
      FBitmap->LoadSonTags(Tag);
    } else if (Name == MasterAlphaTag) {
      // An out-of-range alpha in a file is clamped, so -5 becomes 0.
      FBitmap->SetMasterAlpha(uint8_t(std::clamp(Tag.ValueInt(), 0, 255)));
    } else if (Name == ShadowTag) {
      FShadow->LoadSonTags(Tag);
    } else if (Name == FiltersTag) {
      FFilters->LoadSonTags(Tag);
    } else {
      LoadSonTagsUnknown(Tag);
    }
  }
}

void TGR32_CoreLayer::SaveSonTags(TSonTag& Parent) {
  Parent.AddBool(VisibleTag.toString(), Visible());
  Properties::SaveTags(*this, Table(), Parent);
  const TPoint P = PageSize();
  // The location is saved as fractions of the page size, the inverse of the conversion in
  // LoadSonTags.
  const TFloatRect R = RectToRelative(Location(), float(P.X), float(P.Y));
  TSonTag& Loc = Parent.CreateTag(LocationTag.toString());
  Loc.AddFloat(LeftTag.toString(), R.Left);
  Loc.AddFloat(TopTag.toString(), R.Top);
  Loc.AddFloat(RightTag.toString(), R.Right);
  Loc.AddFloat(BottomTag.toString(), R.Bottom);
  FBitmap->SaveSonTags(Parent.CreateTag(BitmapTag.toString()));
  Parent.AddInt(MasterAlphaTag.toString(), MasterAlpha());
  FShadow->SaveSonTags(Parent.CreateTag(ShadowTag.toString()));
  FFilters->SaveSonTags(Parent.CreateTag(FiltersTag.toString()));
  // Subclass tags go last, after every tag of this class.
  SaveSonTagsUnknown(Parent);
}

void TGR32_CoreLayer::LoadSonTagsUnknown(const TSonTag&) {}
void TGR32_CoreLayer::SaveSonTagsUnknown(TSonTag&) {}

}  // namespace mozaro
