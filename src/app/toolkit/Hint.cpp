// The balloon hint.
#include "app/toolkit/Hint.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/toolkit/Placement.h"

namespace mozaro::app {

// The Qt::ToolTip flag makes the label a top-level tool-tip window of its own, so it can sit
// beside a field outside the dialog's layout; it starts hidden until ShowHint.
TWHint::TWHint(QWidget* Parent) : QLabel(Parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget) {
  setObjectName(QStringLiteral("WHint"));
  setTextFormat(Qt::PlainText);
  setForegroundRole(QPalette::ToolTipText);
  setBackgroundRole(QPalette::ToolTipBase);
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setMargin(6);
  setWordWrap(false);
  hide();
}

// Integer arithmetic truncates: a 200 × 25 field gives the corner (180, 22), since 25 * 9 / 10 is
// 22.
QPoint TWHint::Anchor(const QSize& FieldSize) { return QPoint(FieldSize.width() * 9 / 10, FieldSize.height() * 9 / 10); }

void TWHint::ShowHint(QWidget* Field, const QString& Text) {
  if (!FActive || !Field) return;
  FField = Field;
  setText(Text);
  setAccessibleName(Text);
  adjustSize();
  // The rectangle starts at the anchor in global coordinates and, when the field has a screen, is
  // moved to fit that screen's available geometry.
  QRect R(Field->mapToGlobal(Anchor(Field->size())), size());
  if (const QScreen* S = Field->screen()) R = MoveRectInside(R, S->availableGeometry());
  move(R.topLeft());
  show();
  raise();
}

void TWHint::HideHint() {
  FField = nullptr;
  hide();
}

void TWHint::Deactivate() {
  FActive = false;
  HideHint();
}

}  // namespace mozaro::app
