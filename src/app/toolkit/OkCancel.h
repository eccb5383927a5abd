// The OK / Cancel row of the program's dialogs.
#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace mozaro::app {

/// A button box holding WOk (caption OkCaption, the default button, accepts the dialog) and
/// WCancel ("Отмена", rejects it); Ok and Cancel receive the two buttons.
QDialogButtonBox* OkCancelButtons(QDialog* Dialog, const QString& OkCaption, QPushButton*& Ok, QPushButton*& Cancel);

}  // namespace mozaro::app
