// The save-changes prompt shown before an unsaved project is closed.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mozaro::app {

/// The save-changes prompt: "Файл проекта был изменен. Сохранить изменения?" under the program's
/// display name, with WYes "Да" (default, focused), WNo "Нет" and WCancel "Отмена" (also Escape
/// and the title bar's close).
class TWDialogSaved : public QDialog {
  Q_OBJECT
 public:
  enum TAnswer : int { Yes = 0, No = 1, Cancel = 2 };

  explicit TWDialogSaved(QWidget* Parent = nullptr);

  /// Shows the prompt modally: 0 for "Да", 1 for "Нет", 2 for anything else.
  int ExecuteShow();

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QLabel* WLabel;
  QPushButton* WYes;
  QPushButton* WNo;
  QPushButton* WCancel;
  int FAnswer = Cancel;
};

}  // namespace mozaro::app
