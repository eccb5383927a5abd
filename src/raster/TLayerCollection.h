// Ordered lists of layers: ownership, order, viewport mapping, painting and mouse routing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "raster/Geometry.h"
#include "raster/TInput.h"

namespace mozaro {

class TBitmap32;
class TCustomLayer;

/// Whatever owns a layer list (a project, a page); layers find it through their collection.
class TLayerCollectionOwner {
 public:
  virtual ~TLayerCollectionOwner() = default;
};

/// What happened to the list, for OnListNotify.
enum class TLayerListNotification : uint8_t {
  lnLayerAdded = 0,
  lnLayerInserted = 1,
  lnLayerDeleted = 2,
  lnCleared = 3,
  lnLayerMoved = 4
};

/// An ordered list of layers that it owns; index 0 is the bottom layer, painted first.
///
/// Viewport: layers map their page coordinates to the control through the scale and shift the
/// list asks from OnGetViewportScale / OnGetViewportShift each time (defaults (1, 1) and (0, 0)):
/// x' = x · sx + dx, y' = y · sy + dy.
///
/// Change notification: Changing() and Changed() always come in pairs and are passed on at
/// once to OnChanging and OnChange (a page or project binds them to its own update bracket).
/// Every structural change (add, insert, delete, clear, move) and every layer's own
/// Changing/Changed goes through them. BeginUpdate/EndUpdate nest: the outermost BeginUpdate
/// calls Changing, the matching EndUpdate calls Changed.
///
/// Mouse routing (control pixels): a press goes to the layer holding the capture, else to the
/// topmost visible layer with loMouseEvents whose hit test accepts the point; that layer then
/// holds the capture (unless it has loNoCapture) until a release, so moves and the release go to
/// it even outside it. Without MouseEvents the list routes nothing.
class TLayerCollection {
 public:
  explicit TLayerCollection(TLayerCollectionOwner* Owner = nullptr);
  TLayerCollection(const TLayerCollection&) = delete;
  TLayerCollection& operator=(const TLayerCollection&) = delete;
  virtual ~TLayerCollection();

  /// Not owned.
  TLayerCollectionOwner* Owner() const { return FOwner; }

  // ---- items
  int32_t Count() const { return int32_t(FItems.size()); }
  /// Nullptr outside 0 … Count-1.
  TCustomLayer* Items(int32_t Index) const;
  /// -1 when the layer is not in this list.
  int32_t IndexOf(const TCustomLayer* Layer) const;

  /// Creates a T(this, Args...) on top of the list.
  template <typename T, typename... A>
  T& Add(A&&... Args) {
    return Insert<T>(Count(), std::forward<A>(Args)...);
  }
  /// Creates a T(this, Args...) at Index (clamped to 0 … Count).
  template <typename T, typename... A>
  T& Insert(int32_t Index, A&&... Args) {
    auto Layer = std::make_unique<T>(this, std::forward<A>(Args)...);
    T& Result = *Layer;
    InsertLayer(Index, std::move(Layer));
    return Result;
  }
  /// Takes ownership of Layer and puts it at Index (clamped); returns it.
  TCustomLayer& InsertLayer(int32_t Index, std::unique_ptr<TCustomLayer> Layer);
  /// Frees the layer at Index (nothing outside the range).
  void Delete(int32_t Index);
  /// Frees Layer when it is in this list.
  void Remove(TCustomLayer* Layer);
  /// Takes Layer out of the list without freeing it; nullptr when it is not here.
  std::unique_ptr<TCustomLayer> Extract(TCustomLayer* Layer);
  /// Frees every layer.
  void Clear();
  /// Moves the layer at CurIndex to NewIndex (both must be valid).
  void Move(int32_t CurIndex, int32_t NewIndex);

  class TIterator {
   public:
    using Base = std::vector<std::unique_ptr<TCustomLayer>>::const_iterator;
    explicit TIterator(Base I) : FI(I) {}
    TCustomLayer* operator*() const { return FI->get(); }
    TIterator& operator++() {
      ++FI;
      return *this;
    }
    bool operator==(const TIterator&) const = default;

   private:
    Base FI;
  };
  TIterator begin() const { return TIterator(FItems.begin()); }
  TIterator end() const { return TIterator(FItems.end()); }

  // ---- notification
  std::function<void(TLayerCollection& Sender)> OnChanging;
  std::function<void(TLayerCollection& Sender)> OnChange;
  std::function<void(TCustomLayer* Layer, TLayerListNotification Action, int32_t Index)> OnListNotify;
  virtual void Changing();
  virtual void Changed();
  void BeginUpdate();
  void EndUpdate();
  int32_t UpdateCount() const { return FUpdateCount; }

  // ---- viewport
  std::function<TFloatPoint()> OnGetViewportScale;
  std::function<TFloatPoint()> OnGetViewportShift;
  /// (1, 1) without a handler.
  TFloatPoint GetViewportScale() const;
  /// (0, 0) without a handler.
  TFloatPoint GetViewportShift() const;
  /// Page coordinates to control pixels (unchanged unless Scaled).
  TFloatPoint LocalToViewport(TFloatPoint P, bool Scaled) const;
  /// Control pixels to page coordinates; a zero scale leaves that axis unscaled.
  TFloatPoint ViewportToLocal(TFloatPoint P, bool Scaled) const;

  // ---- painting
  /// Paints every visible layer, bottom first (its Paint, then its OnPaint).
  void Paint(TBitmap32& Buffer);

  // ---- mouse
  bool MouseEvents() const { return FMouseEvents; }
  void SetMouseEvents(bool Value) { FMouseEvents = Value; }
  /// The layer holding the capture, or nullptr.
  TCustomLayer* MouseListener() const { return FMouseListener; }
  /// Gives the capture to Layer (nullptr releases it).
  void SetMouseListener(TCustomLayer* Layer) { FMouseListener = Layer; }
  /// The topmost visible layer that has any bit of OptionsMask in its LayerOptions and whose
  /// hit test accepts (X, Y); nullptr when none.
  TCustomLayer* FindLayerAtPos(int32_t X, int32_t Y, uint32_t OptionsMask) const;
  TCustomLayer* FindLayerAtPos(int32_t X, int32_t Y) const;
  /// Route the event (see the class comment) and return the layer that received it, or nullptr.
  TCustomLayer* MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  TCustomLayer* MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  TCustomLayer* MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

 protected:
  void Notify(TCustomLayer* Layer, TLayerListNotification Action, int32_t Index);

 private:
  TLayerCollectionOwner* FOwner;
  std::vector<std::unique_ptr<TCustomLayer>> FItems;
  int32_t FUpdateCount = 0;
  bool FMouseEvents = true;
  TCustomLayer* FMouseListener = nullptr;
};

/// RAII bracket around TLayerCollection::BeginUpdate / EndUpdate.
class TLayerCollectionUpdateScope {
 public:
  explicit TLayerCollectionUpdateScope(TLayerCollection& C) : FCollection(C) { FCollection.BeginUpdate(); }
  ~TLayerCollectionUpdateScope() { FCollection.EndUpdate(); }
  TLayerCollectionUpdateScope(const TLayerCollectionUpdateScope&) = delete;
  TLayerCollectionUpdateScope& operator=(const TLayerCollectionUpdateScope&) = delete;

 private:
  TLayerCollection& FCollection;
};

}  // namespace mozaro
