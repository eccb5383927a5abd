// Enter in a field commits the field; it never presses the dialog's default button.
#include "app/toolkit/EnterInFields.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace mozaro::app {

namespace {

/// Stops Enter and Return that a field passed on to its dialog (see KeepEnterInFields).
class TEnterInFields : public QObject {
 public:
  explicit TEnterInFields(QWidget* Dialog) : QObject(Dialog), FDialog(Dialog) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched != FDialog || Event->type() != QEvent::KeyPress) return false;
    const auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter) return false;
    // The field has had the key already: it passes Enter on after committing its text. A focused
    // button is left to the dialog's own handling.
    if (qobject_cast<QAbstractButton*>(FDialog->focusWidget())) return false;
    Event->accept();
    return true;
  }

 private:
  QWidget* FDialog;
};

}  // namespace

void KeepEnterInFields(QWidget* Dialog) { Dialog->installEventFilter(new TEnterInFields(Dialog)); }

}  // namespace mozaro::app
