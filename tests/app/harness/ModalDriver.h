// Driving modal windows from tests: act on a dialog or message box once it is open, by object name.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace mozaro::test {

/// What became of one WhenModal watch.
struct TModalResult {
  bool Handled = false;   ///< the window appeared and the action ran
  bool TimedOut = false;  ///< it did not appear in time
  QString OtherModal;     ///< the modal window open instead when the time ran out (it was closed)
};

/// Schedules Action for the modal window named ObjectName: a watch polls
/// QApplication::activeModalWidget() and runs Action on it once it is open, from inside its event
/// loop. Schedule it before the call that runs the window. When it does not appear within
/// TimeoutMs, a modal window open instead is rejected (so the test does not hang) and the result
/// tells which one it was. The watch owns itself; keep the result to check it.
std::shared_ptr<const TModalResult> WhenModal(const QString& ObjectName, std::function<void(QWidget*)> Action,
                                              int TimeoutMs = 20000);

/// The descendant of Parent named Name (null when missing).
template <typename T = QWidget>
T* Child(const QWidget* Parent, const QString& Name) {
  return Parent ? Parent->findChild<T*>(Name) : nullptr;
}

/// Clicks the button named Name inside Window with the mouse; false when there is no such button.
bool ClickButton(QWidget* Window, const QString& Name);
/// Presses and releases Key on Widget (or on its focus widget when it has one).
void PressKey(QWidget* Widget, int Key);
/// Closes Window as the title bar's close button does (a close event).
void CloseWindow(QWidget* Window);

/// Controls of Window (itself included) a screen reader would speak without a name: visible
/// widgets other than plain containers whose accessible name is empty, as "objectName (Class)".
QStringList ControlsWithoutAccessibleName(QWidget* Window);


}  // namespace mozaro::test
