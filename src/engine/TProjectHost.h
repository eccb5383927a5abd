// What a project view needs from whoever shows it: size, repaints, a timer, cursor and hint.
#pragma once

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
/// Keys. KeyDown and KeyUp take the host's own key code, which the project never interprets: it
/// passes it on unchanged to OnKeyDown / OnKeyUp. What the project itself acts on is the Shift
/// state only: ssCtrl held on KeyDown switches the transform frame to its secondary drag mode, and
/// ssCtrl no longer held on KeyUp switches it back (so a Qt host passes Qt::Key values and the
/// modifiers of the event as they are after the key, on press and on release).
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
};

}  // namespace mozaro
