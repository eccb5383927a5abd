/*
 * Builds the OK/Cancel row of a dialog. Both buttons and the box are created with Dialog as
 * parent, so the dialog owns and frees them. The box's accept and reject roles are wired to the
 * dialog's accept and reject.
 */
#include "app/toolkit/OkCancel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace mozaro::app {

QDialogButtonBox* OkCancelButtons(QDialog* Dialog, const QString& OkCaption, QPushButton*& Ok, QPushButton*& Cancel) {
  Ok = new QPushButton(OkCaption, Dialog);
  Ok->setObjectName(QStringLiteral("WOk"));
  Ok->setDefault(true);
  Cancel = new QPushButton(QStringLiteral("Отмена"), Dialog);
  Cancel->setObjectName(QStringLiteral("WCancel"));
  auto* Buttons = new QDialogButtonBox(Dialog);
  // The roles, not the order of adding, decide which button emits accepted or rejected; Ok and
  // Cancel still point at the same buttons once the box holds them.
  Buttons->addButton(Ok, QDialogButtonBox::AcceptRole);
  Buttons->addButton(Cancel, QDialogButtonBox::RejectRole);
  QObject::connect(Buttons, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
  QObject::connect(Buttons, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
  return Buttons;
}

}  // namespace mozaro::app
