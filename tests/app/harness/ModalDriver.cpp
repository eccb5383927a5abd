// Driving modal windows from tests.
#include "harness/ModalDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

namespace mozaro::test {

std::shared_ptr<const TModalResult> WhenModal(const QString& ObjectName, std::function<void(QWidget*)> Action,
                                              int TimeoutMs) {
  // The result is shared by the lambda and the caller, so it stays valid after both the call and
  // the watch have ended.
  auto Result = std::make_shared<TModalResult>();
  // qApp owns the timer until deleteLater runs, and it polls every 10 ms.
  auto* Timer = new QTimer(qApp);
  auto Clock = std::make_shared<QElapsedTimer>();
  Clock->start();
  Timer->setInterval(10);
  QObject::connect(Timer, &QTimer::timeout, Timer, [=]() mutable {
    QWidget* Modal = QApplication::activeModalWidget();
    // A modal window with another name does not end the watch; it is only closed once the timeout
    // is reached.
    if (Modal && Modal->isVisible() && Modal->objectName() == ObjectName) {
      // The timer is stopped before Action runs, because Action may start a nested event loop in
      // which the timer would fire again. deleteLater is needed because this code is still running
      // inside the timer's own slot.
      Timer->stop();
      Timer->deleteLater();
      Result->Handled = true;
      if (Action) Action(Modal);
      return;
    }
    // With the default of 20000 ms, that is about 2000 polls before giving up.
    if (Clock->elapsed() < TimeoutMs) return;
    Timer->stop();
    Timer->deleteLater();
    Result->TimedOut = true;
    if (Modal) {
      Result->OtherModal = Modal->objectName();
      qWarning("WhenModal: \"%s\" did not appear; closing \"%s\" instead", qUtf8Printable(ObjectName),
               qUtf8Printable(Result->OtherModal));
      // reject ends a dialog's exec() with Rejected; any other widget gets a close event instead.
      if (auto* Dialog = qobject_cast<QDialog*>(Modal)) {
        Dialog->reject();
      } else {
        Modal->close();
      }
    }
  });
  Timer->start();
  return Result;
}

bool ClickButton(QWidget* Window, const QString& Name) {
  auto* Button = Child<QAbstractButton>(Window, Name);
  if (!Button) return false;
  QTest::mouseClick(Button, Qt::LeftButton);
  return true;
}

void PressKey(QWidget* Widget, int Key) {
  if (!Widget) return;
  // Key events go to the focused child, as they would for a real key press.
  QWidget* Target = Widget->focusWidget() ? Widget->focusWidget() : Widget;
  QTest::keyClick(Target, Qt::Key(Key));
}

void CloseWindow(QWidget* Window) {
  if (Window) Window->close();
}

QStringList ControlsWithoutAccessibleName(QWidget* Window) {
  QStringList Missing;
  QList<QWidget*> Widgets{Window};
  Widgets += Window->findChildren<QWidget*>();
  for (QWidget* W : Widgets) {
    // Separate windows and controls hidden within Window are skipped, but Window itself is always
    // checked.
    if (W != Window && (W->isWindow() || !W->isVisibleTo(Window))) continue;
    QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W);
    if (!A) continue;
    switch (A->role()) {
      case QAccessible::Client:
      case QAccessible::Pane:
      case QAccessible::Grouping:
      case QAccessible::Separator:
      case QAccessible::Border:
      case QAccessible::Grip:
      case QAccessible::ScrollBar:
        // Container roles are exempt only for children; Window itself still needs a name.
        if (W != Window) continue;
        break;
      default:
        break;
    }
    // trimmed() makes a name made only of spaces count as missing.
    if (A->text(QAccessible::Name).trimmed().isEmpty())
      Missing << QStringLiteral("%1 (%2)").arg(W->objectName(), QString::fromLatin1(W->metaObject()->className()));
  }
  return Missing;
}

}  // namespace mozaro::test
