// Driving modal windows from tests.
#include "harness/ModalDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QtTest>

namespace mozaro::test {

std::shared_ptr<const TModalResult> WhenModal(const QString& ObjectName, std::function<void(QWidget*)> Action,
                                              int TimeoutMs) {
  auto Result = std::make_shared<TModalResult>();
  auto* Timer = new QTimer(qApp);
  auto Clock = std::make_shared<QElapsedTimer>();
  Clock->start();
  Timer->setInterval(10);
  QObject::connect(Timer, &QTimer::timeout, Timer, [=]() mutable {
    QWidget* Modal = QApplication::activeModalWidget();
    if (Modal && Modal->isVisible() && Modal->objectName() == ObjectName) {
      Timer->stop();
      Timer->deleteLater();
      Result->Handled = true;
      if (Action) Action(Modal);
      return;
    }
    if (Clock->elapsed() < TimeoutMs) return;
    Timer->stop();
    Timer->deleteLater();
    Result->TimedOut = true;
    if (Modal) {
      Result->OtherModal = Modal->objectName();
      qWarning("WhenModal: \"%s\" did not appear; closing \"%s\" instead", qUtf8Printable(ObjectName),
               qUtf8Printable(Result->OtherModal));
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
        if (W != Window) continue;
        break;
      default:
        break;
    }
    if (A->text(QAccessible::Name).trimmed().isEmpty())
      Missing << QStringLiteral("%1 (%2)").arg(W->objectName(), QString::fromLatin1(W->metaObject()->className()));
  }
  return Missing;
}

QStringList CyrillicTexts(QWidget* Window) {
  QStringList Found;
  auto Check = [&](const QObject* Owner, const char* What, const QString& Text) {
    for (const QChar C : Text)
      if (C.script() == QChar::Script_Cyrillic) {
        Found << QStringLiteral("%1 (%2): %3").arg(Owner->objectName(), QLatin1String(What), Text);
        return;
      }
  };
  QList<QWidget*> Widgets{Window};
  Widgets += Window->findChildren<QWidget*>();
  QSet<const QAction*> Actions;
  for (QWidget* W : Widgets) {
    const bool Shown = W == Window || (!W->isWindow() && W->isVisibleTo(Window)) || qobject_cast<QMenu*>(W);
    if (!Shown) continue;
    Check(W, "title", W->windowTitle());
    Check(W, "hint", W->toolTip());
    if (QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W)) {
      Check(W, "accessible name", A->text(QAccessible::Name));
      Check(W, "accessible description", A->text(QAccessible::Description));
    }
    if (auto* B = qobject_cast<QAbstractButton*>(W)) Check(W, "caption", B->text());
    if (auto* L = qobject_cast<QLabel*>(W)) Check(W, "label", L->text());
    if (auto* C = qobject_cast<QComboBox*>(W))
      for (int I = 0; I < C->count(); ++I) Check(W, "item", C->itemText(I));
    if (auto* V = qobject_cast<QListView*>(W); V && V->model())
      for (int I = 0; I < V->model()->rowCount(V->rootIndex()); ++I)
        Check(W, "item", V->model()->index(I, V->modelColumn(), V->rootIndex()).data().toString());
    for (const QAction* A : W->actions()) {
      if (Actions.contains(A) || A->isSeparator()) continue;
      Actions.insert(A);
      Check(A, "action", A->text());
      Check(A, "action hint", A->toolTip() == A->text() ? QString() : A->toolTip());
    }
  }
  return Found;
}

}  // namespace mozaro::test
