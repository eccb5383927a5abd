// The base of every layer in a layer list: options, order, painting, hit testing and mouse input.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "raster/TInput.h"
#include "raster/TSet.h"

namespace mozaro {

class TBitmap32;
class TLayerCollection;

/// Layer option bits (TCustomLayer::LayerOptions). The high byte is the list's own: loVisible
/// (painted and hit-tested), loMouseEvents (takes part in mouse routing), loNoCapture (does not
/// keep the mouse after a press). The low 24 bits are free for subclasses.
inline constexpr uint32_t loVisible = 0x80000000u;
inline constexpr uint32_t loMouseEvents = 0x20000000u;
inline constexpr uint32_t loNoCapture = 0x08000000u;

/// Mouse buttons currently pressed on a layer.
enum class TLayerState : uint8_t { lsMouseLeft = 0, lsMouseRight = 1, lsMouseMiddle = 2 };
using TLayerStates = TSet<TLayerState>;

/// A layer of a TLayerCollection, which owns it. Created by the list (TLayerCollection::Add<T>)
/// with the list as first constructor argument; a new layer is visible and has no mouse events.
class TCustomLayer {
 public:
  static constexpr std::string_view StaticClassName = "TCustomLayer";

  /// LayerCollection is the list the layer is (about to be) put in; it may be nullptr.
  explicit TCustomLayer(TLayerCollection* LayerCollection);
  TCustomLayer(const TCustomLayer&) = delete;
  TCustomLayer& operator=(const TCustomLayer&) = delete;
  virtual ~TCustomLayer();

  virtual std::string_view ClassName() const { return StaticClassName; }

  /// Not owned; nullptr when the layer is in no list.
  TLayerCollection* LayerCollection() const { return FLayerCollection; }

  // ---- order
  /// Position in the list (0 = bottom), -1 outside a list.
  int32_t Index() const;
  /// Moves the layer to Value, clamped to 0 … Count-1; nothing when already there.
  virtual void SetIndex(int32_t Value);
  void BringToFront();
  void SendToBack();

  // ---- options
  uint32_t LayerOptions() const { return FLayerOptions; }
  /// Stores the bits inside Changing/Changed; nothing when unchanged.
  virtual void SetLayerOptions(uint32_t Value);
  bool Visible() const { return (FLayerOptions & loVisible) != 0; }
  void SetVisible(bool Value);
  bool MouseEvents() const { return (FLayerOptions & loMouseEvents) != 0; }
  void SetMouseEvents(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  TLayerStates LayerStates() const { return FLayerStates; }

  // ---- notification
  /// Passed on to the list's Changing/Changed (nothing outside a list).
  virtual void Changing();
  virtual void Changed();

  // ---- painting
  /// Draws the layer; the list calls it for visible layers only. Nothing here.
  virtual void Paint(TBitmap32& Buffer);
  /// Paint, then OnPaint.
  void PaintLayer(TBitmap32& Buffer);
  std::function<void(TCustomLayer& Sender, TBitmap32& Buffer)> OnPaint;

  // ---- hit testing (control pixels)
  /// DoHitTest, then OnHitTest may change the answer.
  bool HitTest(int32_t X, int32_t Y);
  std::function<void(TCustomLayer& Sender, int32_t X, int32_t Y, bool& Passed)> OnHitTest;

  // ---- mouse (control pixels); the base records the pressed buttons and calls the events
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  std::function<void(TCustomLayer& Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)> OnMouseDown;
  std::function<void(TCustomLayer& Sender, TShiftState Shift, int32_t X, int32_t Y)> OnMouseMove;
  std::function<void(TCustomLayer& Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)> OnMouseUp;

 protected:
  /// True for a visible layer.
  virtual bool DoHitTest(int32_t X, int32_t Y);

 private:
  friend class TLayerCollection;

  TLayerCollection* FLayerCollection;
  uint32_t FLayerOptions = loVisible;
  TCursor FCursor = crDefault;
  TLayerStates FLayerStates;
};

/// RAII bracket around a layer's Changing / Changed.
class TLayerChangeScope {
 public:
  explicit TLayerChangeScope(TCustomLayer& L) : FLayer(L) { FLayer.Changing(); }
  ~TLayerChangeScope() { FLayer.Changed(); }
  TLayerChangeScope(const TLayerChangeScope&) = delete;
  TLayerChangeScope& operator=(const TLayerChangeScope&) = delete;

 private:
  TCustomLayer& FLayer;
};

}  // namespace mozaro
