// Accessible names that follow the window's language.
#include "app/toolkit/AccessibleNames.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace mozaro::app {

namespace {

/// A caption as spoken: no mnemonic marks ("&&" stays one "&"), no trailing colon, trimmed.
QString Spoken(QString Text) {
  Text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  Text.remove(QLatin1Char('&'));
  Text.replace(QChar(1), QLatin1Char('&'));
  Text = Text.simplified();
  while (Text.endsWith(QLatin1Char(':'))) Text.chop(1);
  return Text.trimmed();
}

void NameOne(QWidget* W) {
  if (auto* Button = qobject_cast<QAbstractButton*>(W)) {
    const QString Caption = Spoken(Button->text());
    const QString Hint = Button->toolTip();
    // A button with neither keeps the name its window gave it.
    if (Caption.isEmpty() && Hint.isEmpty()) return;
    Button->setAccessibleName(Caption.isEmpty() ? Hint : Caption);
    Button->setAccessibleDescription(Hint != Button->accessibleName() ? Hint : QString());
  } else if (auto* Label = qobject_cast<QLabel*>(W)) {
    if (QWidget* Buddy = Label->buddy()) {
      const QString Caption = Spoken(Label->text());
      if (!Caption.isEmpty()) Buddy->setAccessibleName(Caption);
    }
  }
}

}  // namespace

void NameControlsFromTexts(QWidget* Window) {
  if (!Window) return;
  NameOne(Window);
  for (QWidget* W : Window->findChildren<QWidget*>()) {
    // Separate windows below this one (dialogs, pop-ups) name their own controls.
    bool Inside = true;
    for (QWidget* Up = W; Up && Up != Window; Up = Up->parentWidget())
      if (Up->isWindow()) {
        Inside = false;
        break;
      }
    if (Inside) NameOne(W);
  }
}

}  // namespace mozaro::app
