// The yes/no box and the plain warning box of the windows.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mozaro::app {

/// The yes/no box: a fixed box sized to its text (WLabel) with WYes "Да" (default, Accepted) and
/// WNo "Нет" (Escape, Rejected) just below it. Any way of closing it other than "Да" — "Нет",
/// Escape, the title bar's close — gives Rejected.
class TWMessageBox : public QDialog {
  Q_OBJECT
 public:
  explicit TWMessageBox(QWidget* Parent = nullptr);

  /// Sets title and text, shows the box modally (centred over the main window, else on the screen)
  /// and returns QDialog::Accepted for "Да", QDialog::Rejected otherwise.
  int ExecuteShow(const QString& Caption, const QString& Text);

  /// A yes/no box for one question: true for "Да".
  static bool Ask(QWidget* Parent, const QString& Caption, const QString& Text);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QLabel* WLabel;
  QPushButton* WYes;
  QPushButton* WNo;
};

/// A warning with one button (WMessage, a QMessageBox): Text under Caption, "LANG_WARNING" unless
/// given. For the failure reports of the file flows.
void ShowWarning(QWidget* Parent, const QString& Text, const QString& Caption = {});

}  // namespace mozaro::app
