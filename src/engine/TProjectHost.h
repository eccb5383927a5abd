// What a project view needs from whoever shows it: size, repaints, a timer, cursor and hint.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "raster/Geometry.h"
#include "raster/TColor32.h"
#include "raster/TInput.h"

namespace mozaro {

/// The host of a TGR32_CoreProject: the editor widget, the command-line tool or a test. The project
/// is headless; it asks its host for everything that belongs to a window. Every call comes from the
/// thread that runs the project.
///
/// Units. Every size and position between host and project is in device pixels: ClientSize and
/// ScreenSize, the project's Buffer (one buffer pixel is one screen pixel, so it is shown 1:1 with
/// no scaling), and the X, Y of MouseDown / MouseMove / MouseUp, which count from the top-left
/// corner of the client area. A Qt widget multiplies its logical sizes and event positions by its
/// devicePixelRatio() (rounding positions down) and sets that ratio on the image it makes of the
/// buffer.
///
/// Keys. KeyDown and KeyUp take Windows virtual-key codes (VK_LEFT is 37, VK_DELETE 46, letters
/// their upper-case ASCII codes) and the modifiers as they are after the key, on press and on
/// release; every press is passed, auto-repeated ones too. The project passes each code on
/// unchanged to OnKeyDown / OnKeyUp. It acts itself on the arrow keys (they move the selection,
/// see TGR32_Nudge) and on the Shift state: ssCtrl held on KeyDown switches the transform frame to
/// its secondary drag mode, and ssCtrl no longer held on KeyUp switches it back.
class TProjectHost {
 public:
  virtual ~TProjectHost() = default;

  /// Size of the control's client area in device pixels (the project's Width and Height).
  virtual TPoint ClientSize() const = 0;
  /// Size of the screen the control is on, in device pixels; pages are sized from it in design mode.
  virtual TPoint ScreenSize() const = 0;
  /// Whether the control is on screen; a hidden control is not repainted.
  virtual bool Showing() const { return true; }
  /// Colour behind the page when the project has no background picture.
  virtual TColor32 Color() const { return 0xFFF0F0F0u; }

  /// Asks for a repaint later: the host then calls the project's Paint() and shows its Buffer().
  virtual void Invalidate() = 0;
  /// The buffer was rendered outside a paint request; show it now.
  virtual void Flush() {}

  /// Runs Callback once after Milliseconds on the project's thread. A new call replaces a pending
  /// one (the count restarts); only one deferred call is pending at any time.
  virtual void ScheduleDeferred(int Milliseconds, std::function<void()> Callback) = 0;
  /// Drops the pending deferred call, if any.
  virtual void CancelDeferred() = 0;
  /// Whether a deferred call is pending.
  virtual bool DeferredPending() const = 0;

  /// Keeps mouse events coming to the control while a button is held (or stops it).
  virtual void SetMouseCapture(bool Capture) { (void)Capture; }
  /// The screen cursor over the control.
  virtual void SetCursor(TCursor Cursor) { (void)Cursor; }
  /// The control's hint text (set by tools, e.g. for locked layers; cleared on every move).
  virtual void SetHint(const QString& Hint) { (void)Hint; }
  /// Lets the host handle pending window events during long operations (load, save, export).
  virtual void ProcessEvents() {}
  /// The host's clock in milliseconds, counting on steadily from an arbitrary start (never the
  /// wall clock, which may jump). Tells a burst of key presses from separate ones.
  virtual int64_t Now() const;
};

/// Key codes the project acts on.
inline constexpr int32_t VK_LEFT = 0x25;
inline constexpr int32_t VK_UP = 0x26;
inline constexpr int32_t VK_RIGHT = 0x27;
inline constexpr int32_t VK_DOWN = 0x28;

}  // namespace mozaro
