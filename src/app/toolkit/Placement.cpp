// Placing windows on the screen.
#include "app/toolkit/Placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace mozaro::app {

// ---- rectangles

QRect CenterRectOver(const QRect& Rect, const QRect& Reference) {
  // Integer division truncates toward zero, as the design's "div" does for negative sizes too.
  const int Left = Reference.left() + Reference.width() / 2 - Rect.width() / 2;
  // Example: Reference (0,0,1000,800) and a 300x200 Rect give Left 0+500-150 = 350 and Top
  // 0+400-100 = 300.
  const int Top = Reference.top() + Reference.height() / 2 - Rect.height() / 2;
  return QRect(Left, Top, Rect.width(), Rect.height());
}

// Example: Area x 0, width 800, and a Rect of width 1000 at x 100. The right-side test moves Rect
// to -200, then the left-side test moves it to 0.
QRect MoveRectInside(const QRect& Rect, const QRect& Area) {
  QRect R = Rect;
  // Right and bottom first, so a rectangle larger than Area ends with its top-left on Area's.
  if (R.x() + R.width() > Area.x() + Area.width()) R.moveLeft(Area.x() + Area.width() - R.width());
  if (R.y() + R.height() > Area.y() + Area.height()) R.moveTop(Area.y() + Area.height() - R.height());
  if (R.x() < Area.x()) R.moveLeft(Area.x());
  if (R.y() < Area.y()) R.moveTop(Area.y());
  return R;
}

QRect CenterRectOnScreen(const QRect& Rect, const QRect& Screen) {
  return MoveRectInside(CenterRectOver(Rect, Screen), Screen);
}

// Example: 1920x1080 bounds give (1920+1080)/2/100 = 15 pixels.
int KeepInsideMargin(const QRect& Bounds) { return (Bounds.width() + Bounds.height()) / 2 / 100; }

QRect KeepRectInside(const QRect& Rect, const QRect& Bounds) {
  const int M = KeepInsideMargin(Bounds);
  // adjusted shrinks every side by M before the rectangle is moved back inside.
  return MoveRectInside(Rect, Bounds.adjusted(M, M, -M, -M));
}

// ---- widgets

namespace {

const QScreen* ScreenAt(const QPoint& Point, const QWidget* Fallback) {
  // screenAt gives null for a point on no screen. The fallback is the widget's screen, then the
  // primary screen, which can itself be null.
  if (const QScreen* S = QGuiApplication::screenAt(Point)) return S;
  if (Fallback && Fallback->screen()) return Fallback->screen();
  return QGuiApplication::primaryScreen();
}

}  // namespace

QRect GlobalRect(const QWidget* Widget) {
  if (!Widget) return {};
  if (Widget->isWindow()) return Widget->frameGeometry();
  return QRect(Widget->mapToGlobal(QPoint(0, 0)), Widget->size());
}

void CenterControlOver(QWidget* Control, const QWidget* Reference) {
  if (!Control || !Reference) return;
  const QRect Ref = GlobalRect(Reference);
  if (Control->isWindow()) {
    QRect R = CenterRectOver(Control->frameGeometry(), Ref);
    // Clamping uses the screen under the reference's centre, so a window centred over one near a
    // screen edge stays fully visible.
    if (const QScreen* S = ScreenAt(Ref.center(), Reference)) R = MoveRectInside(R, S->availableGeometry());
    Control->move(R.topLeft());
    return;
  }
  // A control that is not a window must have a parent widget here. The reference rectangle is
  // mapped into that parent's coordinates before centring.
  const QWidget* Parent = Control->parentWidget();
  const QRect Local(Parent->mapFromGlobal(Ref.topLeft()), Ref.size());
  Control->move(CenterRectOver(Control->geometry(), Local).topLeft());
}

void CenterFormOnScreen(QWidget* Form, const QScreen* Screen) {
  if (!Form) return;
  // Order of choice: the given screen, then the form's own screen, then the primary one.
  if (!Screen) Screen = Form->screen() ? Form->screen() : QGuiApplication::primaryScreen();
  if (!Screen) return;
  Form->move(CenterRectOnScreen(Form->frameGeometry(), Screen->availableGeometry()).topLeft());
}

void KeepFormInside(QWidget* Form, const QRect& Bounds) {
  if (!Form) return;
  Form->move(KeepRectInside(Form->frameGeometry(), Bounds).topLeft());
}

void KeepFormInside(QWidget* Form, const QWidget* BoundsWindow) {
  if (BoundsWindow) KeepFormInside(Form, GlobalRect(BoundsWindow));
}

QWidget* MainWindow() {
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W->objectName() == QLatin1String(MainWindowName)) return W;
  return nullptr;
}

void CenterOverMainWindow(QWidget* Form) {
  const QWidget* Main = MainWindow();
  // A hidden or minimized main window would give no useful spot to centre over, so the form is
  // centred on the screen instead.
  if (Main && Main->isVisible() && !Main->isMinimized()) {
    CenterControlOver(Form, Main);
  } else {
    CenterFormOnScreen(Form);
  }
}

void CenterOverOwner(QWidget* Form) {
  // The owner is the top-level window holding the parent. A form without a parent is centred on
  // the screen. Form must not be null, since it is used before any check.
  const QWidget* Owner = Form->parentWidget() ? Form->parentWidget()->window() : nullptr;
  if (Owner && Owner->isVisible() && !Owner->isMinimized())
    CenterControlOver(Form, Owner);
  else
    CenterFormOnScreen(Form);
}

}  // namespace mozaro::app
