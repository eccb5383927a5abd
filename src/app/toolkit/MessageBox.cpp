// The yes/no box and the warning box.
#include "app/toolkit/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/toolkit/Messages.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

// MSWindowsFixedSizeDialogHint asks Windows for a thin, non-resizable border, matching the
// fixed-size layout below.
TWMessageBox::TWMessageBox(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      WLabel(new QLabel(this)),
      WYes(new QPushButton(QStringLiteral("Да"), this)),
      WNo(new QPushButton(QStringLiteral("Нет"), this)) {
  setObjectName(QStringLiteral("WMessageBox"));
  WLabel->setObjectName(QStringLiteral("WLabel"));
  WLabel->setTextFormat(Qt::PlainText);
  WLabel->setWordWrap(true);
  WLabel->setMinimumWidth(300);
  WLabel->setMaximumWidth(480);
  WYes->setObjectName(QStringLiteral("WYes"));
  WNo->setObjectName(QStringLiteral("WNo"));
  // WYes is the default button, so Enter presses it; with auto-default off, WNo does not take over
  // the default role when it gets focus.
  WYes->setDefault(true);
  WYes->setAutoDefault(true);
  WNo->setAutoDefault(false);
  connect(WYes, &QPushButton::clicked, this, &QDialog::accept);
  // QDialog rejects on Escape and on the title bar's close as well, so every way out but WYes ends
  // in Rejected.
  connect(WNo, &QPushButton::clicked, this, &QDialog::reject);

  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(WYes);
  Buttons->addWidget(WNo);
  Buttons->addStretch(1);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(18, 16, 18, 14);
  Layout->setSpacing(14);
  Layout->addWidget(WLabel);
  Layout->addLayout(Buttons);
  // Sized to the text, never resized by the user.
  Layout->setSizeConstraint(QLayout::SetFixedSize);

  // Called last, once every child exists and has its object name.
  LoadWindowTexts(this);
}

int TWMessageBox::ExecuteShow(const QString& Caption, const QString& Text) {
  setWindowTitle(Caption);
  WLabel->setText(Text);
  setAccessibleName(Caption);
  WLabel->setAccessibleName(Text);
  adjustSize();
  WYes->setFocus();
  // Any other result code that exec returns is folded into Rejected, so callers only ever see the
  // two values.
  return exec() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
}

bool TWMessageBox::Ask(QWidget* Parent, const QString& Caption, const QString& Text) {
  TWMessageBox Box(Parent);
  return Box.ExecuteShow(Caption, Text) == QDialog::Accepted;
}

void TWMessageBox::showEvent(QShowEvent* Event) {
  // Placement runs on every show, after the base handler, so the box is centred at its fitted
  // size; focus is put on WYes again.
  QDialog::showEvent(Event);
  CenterOverMainWindow(this);
  WYes->setFocus();
}

void ShowWarning(QWidget* Parent, const QString& Text, const QString& Caption) {
  // An empty caption falls back to the message "LANG_WARNING" from Msg.
  QMessageBox Box(QMessageBox::Warning, Caption.isEmpty() ? Msg(u"LANG_WARNING") : Caption, Text, QMessageBox::Ok,
                  Parent);
  Box.setObjectName(QStringLiteral("WMessage"));
  // Plain text, so characters in file names or error texts are shown literally and never read as
  // markup.
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

}  // namespace mozaro::app
