// The save-changes prompt.
#include "app/toolkit/DialogSaved.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/toolkit/Messages.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

// The Russian captions are the defaults until LoadWindowTexts at the end of the constructor runs.
// The object names set below name each control.
TWDialogSaved::TWDialogSaved(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      WLabel(new QLabel(QStringLiteral("Файл проекта был изменен. Сохранить изменения?"), this)),
      WYes(new QPushButton(QStringLiteral("Да"), this)),
      WNo(new QPushButton(QStringLiteral("Нет"), this)),
      WCancel(new QPushButton(QStringLiteral("Отмена"), this)) {
  setObjectName(QStringLiteral("WDialogSaved"));
  setWindowTitle(Msg(u"LANG_MAIN_CAPTION"));
  WLabel->setObjectName(QStringLiteral("WLabel"));
  // Plain text, so a message containing "<" is never taken as rich text.
  WLabel->setTextFormat(Qt::PlainText);
  WLabel->setWordWrap(true);
  WLabel->setMinimumWidth(360);
  WYes->setObjectName(QStringLiteral("WYes"));
  WNo->setObjectName(QStringLiteral("WNo"));
  WCancel->setObjectName(QStringLiteral("WCancel"));
  // Only WYes is default. With auto-default off on the other two, focusing them does not move
  // Enter's default away from "Да".
  WYes->setDefault(true);
  WNo->setAutoDefault(false);
  WCancel->setAutoDefault(false);
  connect(WYes, &QPushButton::clicked, this, [this] {
    // "Да" and "Нет" both accept, so the answer can be told apart only by FAnswer, not by exec's
    // result.
    FAnswer = Yes;
    accept();
  });
  connect(WNo, &QPushButton::clicked, this, [this] {
    FAnswer = No;
    accept();
  });
  connect(WCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  Buttons->addWidget(WYes);
  Buttons->addWidget(WNo);
  Buttons->addWidget(WCancel);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(18, 16, 18, 14);
  Layout->setSpacing(14);
  Layout->addWidget(WLabel);
  Layout->addLayout(Buttons);
  // The dialog's size comes from the layout and cannot be changed by the user.
  Layout->setSizeConstraint(QLayout::SetFixedSize);

  LoadWindowTexts(this);
}

int TWDialogSaved::ExecuteShow() {
  // The answer is reset on every call, so a reused prompt that is closed by Escape does not repeat
  // the previous answer.
  FAnswer = Cancel;
  setAccessibleName(windowTitle());
  // Escape and the title bar's close reject without touching FAnswer: they mean "Отмена".
  exec();
  return FAnswer;
}

void TWDialogSaved::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Centring happens after the base show event, so the dialog's size is already known. Focus goes
  // to "Да" on every show.
  CenterOverMainWindow(this);
  WYes->setFocus();
}

}  // namespace mozaro::app
