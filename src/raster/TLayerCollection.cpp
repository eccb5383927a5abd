/*
 * The collection owns its layers through a vector of unique_ptr and sets each layer's
 * FLayerCollection back pointer while the layer is in it. Structural edits run inside a
 * TChangeBracket, so OnChanging fires before the edit, OnListNotify fires in the middle of it, and
 * OnChange fires after it, even when an exception is thrown. Mouse routing keeps a raw
 * FMouseListener pointer for the capture. After every handler call it checks the layer again by
 * IndexOf, because a handler may have removed the layer.
 */
#include "raster/TLayerCollection.h"

#include <algorithm>

#include "raster/TCustomLayer.h"

namespace mozaro {

namespace {
/// Changing on construction, Changed on destruction, so an exception cannot leave the pair open.
class TChangeBracket {
 public:
  // Changing and Changed are virtual, so a subclass override is what the bracket runs.
  explicit TChangeBracket(TLayerCollection& C) : FC(C) { FC.Changing(); }
  ~TChangeBracket() { FC.Changed(); }
  TChangeBracket(const TChangeBracket&) = delete;
  TChangeBracket& operator=(const TChangeBracket&) = delete;

 private:
  TLayerCollection& FC;
};
}  // namespace

TLayerCollection::TLayerCollection(TLayerCollectionOwner* Owner) : FOwner(Owner) {}

TLayerCollection::~TLayerCollection() {
  // No notifications while tearing down: the owner may be half destroyed already.
  FMouseListener = nullptr;
  // Back pointers are cleared before any layer is destroyed, so no layer being freed can reach
  // this collection through them; the layers are then freed from the top down.
  for (std::unique_ptr<TCustomLayer>& L : FItems) L->FLayerCollection = nullptr;
  while (!FItems.empty()) FItems.pop_back();
}

// ---------------------------------------------------------------- items

TCustomLayer* TLayerCollection::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[size_t(Index)].get();
}

int32_t TLayerCollection::IndexOf(const TCustomLayer* Layer) const {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (FItems[I].get() == Layer) return int32_t(I);
  return -1;
}

TCustomLayer& TLayerCollection::InsertLayer(int32_t Index, std::unique_ptr<TCustomLayer> Layer) {
  TChangeBracket Bracket(*this);
  // Out-of-range indices are clamped rather than rejected. With Count 3, Index 7 becomes 3 and is
  // reported as lnLayerAdded, and Index −2 becomes 0 and is reported as lnLayerInserted.
  Index = std::clamp(Index, 0, Count());
  const bool AtEnd = Index == Count();
  // The reference is taken before the move, because Layer is empty after FItems takes it.
  TCustomLayer& Result = *Layer;
  Result.FLayerCollection = this;
  FItems.insert(FItems.begin() + Index, std::move(Layer));
  Notify(&Result, AtEnd ? TLayerListNotification::lnLayerAdded : TLayerListNotification::lnLayerInserted, Index);
  return Result;
}

std::unique_ptr<TCustomLayer> TLayerCollection::Extract(TCustomLayer* Layer) {
  const int32_t Index = IndexOf(Layer);
  // An unknown layer returns before the bracket opens, so no Changing/Changed pair fires.
  if (Index < 0) return nullptr;
  TChangeBracket Bracket(*this);
  // The capture is dropped first, so later mouse events cannot route to a layer that has left the
  // list.
  if (FMouseListener == Layer) FMouseListener = nullptr;
  // The layer is still in the list at Index while OnListNotify runs.
  Notify(Layer, TLayerListNotification::lnLayerDeleted, Index);
  // The notification may have reordered the list; find the layer again.
  const int32_t Now = IndexOf(Layer);
  // The notification handler already took the layer out, so there is nothing left to hand back.
  if (Now < 0) return nullptr;
  std::unique_ptr<TCustomLayer> Result = std::move(FItems[size_t(Now)]);
  FItems.erase(FItems.begin() + Now);
  Result->FLayerCollection = nullptr;
  return Result;
}

void TLayerCollection::Delete(int32_t Index) {
  // Extract hands back ownership, and reset frees the layer at once, still inside Extract's
  // bracket.
  if (TCustomLayer* L = Items(Index)) Extract(L).reset();
}

void TLayerCollection::Remove(TCustomLayer* Layer) { Extract(Layer).reset(); }

void TLayerCollection::Clear() {
  TChangeBracket Bracket(*this);
  FMouseListener = nullptr;
  // The list is emptied by swapping before the notification, so OnListNotify sees an empty
  // collection. The layers stay alive until Old.clear(), which runs before the bracket's Changed.
  std::vector<std::unique_ptr<TCustomLayer>> Old;
  Old.swap(FItems);
  for (std::unique_ptr<TCustomLayer>& L : Old) L->FLayerCollection = nullptr;
  Notify(nullptr, TLayerListNotification::lnCleared, -1);
  Old.clear();
}

void TLayerCollection::Move(int32_t CurIndex, int32_t NewIndex) {
  // Invalid or equal indices do nothing and send no notification. NewIndex is the final position:
  // Move(0, 2) on [A, B, C] erases A, giving [B, C], and then inserts it at 2, giving [B, C, A].
  if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count() || CurIndex == NewIndex) return;
  TChangeBracket Bracket(*this);
  std::unique_ptr<TCustomLayer> L = std::move(FItems[size_t(CurIndex)]);
  FItems.erase(FItems.begin() + CurIndex);
  TCustomLayer* Moved = L.get();
  FItems.insert(FItems.begin() + NewIndex, std::move(L));
  Notify(Moved, TLayerListNotification::lnLayerMoved, NewIndex);
}

// ---------------------------------------------------------------- notification

void TLayerCollection::Notify(TCustomLayer* Layer, TLayerListNotification Action, int32_t Index) {
  if (OnListNotify) OnListNotify(Layer, Action, Index);
}

void TLayerCollection::Changing() {
  if (OnChanging) OnChanging(*this);
}

void TLayerCollection::Changed() {
  if (OnChange) OnChange(*this);
}

void TLayerCollection::BeginUpdate() {
  // Only the outermost BeginUpdate, when the count goes from 0 to 1, opens the Changing side.
  if (FUpdateCount++ == 0) Changing();
}

void TLayerCollection::EndUpdate() {
  // An unmatched EndUpdate is ignored, so the count never goes negative.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) Changed();
}

// ---------------------------------------------------------------- viewport

TFloatPoint TLayerCollection::GetViewportScale() const {
  return OnGetViewportScale ? OnGetViewportScale() : TFloatPoint{1, 1};
}

TFloatPoint TLayerCollection::GetViewportShift() const {
  return OnGetViewportShift ? OnGetViewportShift() : TFloatPoint{0, 0};
}

TFloatPoint TLayerCollection::LocalToViewport(TFloatPoint P, bool Scaled) const {
  if (!Scaled) return P;
  const TFloatPoint S = GetViewportScale();
  const TFloatPoint D = GetViewportShift();
  // For example, with scale (2, 2) and shift (10, 0), the page point (3, 4) maps to (16, 8).
  return TFloatPoint{P.X * S.X + D.X, P.Y * S.Y + D.Y};
}

TFloatPoint TLayerCollection::ViewportToLocal(TFloatPoint P, bool Scaled) const {
  if (!Scaled) return P;
  const TFloatPoint S = GetViewportScale();
  const TFloatPoint D = GetViewportShift();
  // This is the inverse of LocalToViewport; on an axis whose scale is zero, only the shift is
  // removed.
  return TFloatPoint{S.X != 0 ? (P.X - D.X) / S.X : P.X - D.X, S.Y != 0 ? (P.Y - D.Y) / S.Y : P.Y - D.Y};
}

// ---------------------------------------------------------------- painting

void TLayerCollection::Paint(TBitmap32& Buffer) {
  // By index, so a layer that changes the list while painting cannot invalidate the loop.
  for (int32_t I = 0; I < Count(); ++I) {
    // Count() is read again on every pass, so layers added during painting are painted too, and a
    // removal cannot step past the end.
    TCustomLayer* L = FItems[size_t(I)].get();
    if (L->Visible()) L->PaintLayer(Buffer);
  }
}

// ---------------------------------------------------------------- mouse

TCustomLayer* TLayerCollection::FindLayerAtPos(int32_t X, int32_t Y, uint32_t OptionsMask) const {
  // The search runs from the highest index down, so the topmost layer wins; a layer needs only one
  // bit of OptionsMask to qualify.
  for (int32_t I = Count() - 1; I >= 0; --I) {
    TCustomLayer* L = FItems[size_t(I)].get();
    if ((L->LayerOptions() & OptionsMask) == 0 || !L->Visible()) continue;
    if (L->HitTest(X, Y)) return L;
  }
  return nullptr;
}

TCustomLayer* TLayerCollection::FindLayerAtPos(int32_t X, int32_t Y) const {
  return FindLayerAtPos(X, Y, loMouseEvents);
}

TCustomLayer* TLayerCollection::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (!FMouseEvents) return nullptr;
  TCustomLayer* L = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y, loMouseEvents);
  if (!L) return nullptr;
  // The capture is taken before the handler runs, so the handler can release it again through
  // SetMouseListener(nullptr).
  if ((L->LayerOptions() & loNoCapture) == 0) FMouseListener = L;
  L->MouseDown(Button, Shift, X, Y);
  // The handler may have removed (and freed) the layer.
  if (IndexOf(L) < 0) {
    if (FMouseListener == L) FMouseListener = nullptr;
    return nullptr;
  }
  return L;
}

TCustomLayer* TLayerCollection::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (!FMouseEvents) return nullptr;
  // A move uses the capture but never takes or releases it.
  TCustomLayer* L = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y, loMouseEvents);
  if (!L) return nullptr;
  L->MouseMove(Shift, X, Y);
  if (IndexOf(L) < 0) {
    if (FMouseListener == L) FMouseListener = nullptr;
    return nullptr;
  }
  return L;
}

TCustomLayer* TLayerCollection::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (!FMouseEvents) return nullptr;
  TCustomLayer* L = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y, loMouseEvents);
  // Every release clears the capture before the handler runs, including a release that finds no
  // layer.
  FMouseListener = nullptr;
  if (!L) return nullptr;
  L->MouseUp(Button, Shift, X, Y);
  if (IndexOf(L) < 0) return nullptr;
  return L;
}

}  // namespace mozaro
