// Placing windows: centring over another window or the screen, keeping a window inside a rectangle.
#pragma once

#include <QRect>

class QScreen;
class QWidget;

namespace mozaro::app {

// ---- rectangles (screen coordinates, or a parent's coordinates for child controls)

/// Rect moved so that its centre is Reference's centre; each half is an integer division
/// (Left = Reference.Left + Reference.Width div 2 - Rect.Width div 2, the same vertically).
QRect CenterRectOver(const QRect& Rect, const QRect& Reference);

/// Rect moved back inside Area: a side sticking out is moved in; a rectangle larger than Area
/// keeps its left or top edge on Area's, so its title bar stays reachable. Size unchanged.
QRect MoveRectInside(const QRect& Rect, const QRect& Area);

/// Rect centred on Screen (its available area) and kept inside it.
QRect CenterRectOnScreen(const QRect& Rect, const QRect& Screen);

/// The margin that KeepRectInside keeps from Bounds: (width + height) / 2 / 100 pixels.
int KeepInsideMargin(const QRect& Bounds);

/// Rect moved back inside Bounds shrunk by KeepInsideMargin(Bounds); unchanged when it already lies
/// within.
QRect KeepRectInside(const QRect& Rect, const QRect& Bounds);

// ---- widgets

/// Centres Control over Reference: a child control in its parent's coordinates, a window on the
/// screen (frame included), then kept on the available area of the screen under Reference.
void CenterControlOver(QWidget* Control, const QWidget* Reference);

/// Centres a window on Screen's available area (the window's own screen, else the primary one).
void CenterFormOnScreen(QWidget* Form, const QScreen* Screen = nullptr);

/// Moves a window back inside Bounds (screen coordinates) with the designed margin.
void KeepFormInside(QWidget* Form, const QRect& Bounds);
/// The same inside another window's frame.
void KeepFormInside(QWidget* Form, const QWidget* BoundsWindow);

/// Object name of the main window, by which the small windows find it.
inline constexpr const char* MainWindowName = "WMozaroMain";

/// The main window (the top-level widget named WMozaroMain), or null.
QWidget* MainWindow();

/// Centres a window over the main window when that is visible and not minimized, else on the
/// screen: how the small windows and the dialogs place themselves when shown.
void CenterOverMainWindow(QWidget* Form);
/// Centres a window over the window of its parent widget when that is shown, else on the screen.
void CenterOverOwner(QWidget* Form);

/// Where a widget lies on the screen: a window's frame, or a control's rectangle mapped to global.
QRect GlobalRect(const QWidget* Widget);

}  // namespace mozaro::app
