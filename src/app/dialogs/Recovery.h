// The recovery window: the copies of documents an earlier run did not save.
#pragma once

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

#include "app/toolkit/RecoveryCopies.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace mozaro::app {

/// "Восстановление документов": one row per copy (the document's name, its own file or "не
/// сохранялся", the time of the copy; a damaged copy says so). "Восстановить" closes with the chosen
/// copy, "Удалить" removes the chosen copy after a question and keeps the window while copies are
/// left, "Позже" (and Escape) closes and keeps them for the next start.
class TWRecovery : public QDialog {
  Q_OBJECT
 public:
  explicit TWRecovery(QWidget* Parent = nullptr);
  ~TWRecovery() override;

  /// The copy to restore, or nothing ("Позже", or every copy deleted).
  std::optional<TRecoveryCopy> ExecuteShow(const QList<TRecoveryCopy>& Copies);
  /// The question before a delete (the message box by default; tests answer it).
  std::function<bool(const TRecoveryCopy&)> AskDelete;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void Fill();
  void Refresh();
  void DeleteChosen();
  int Chosen() const;

  QLabel* WLabel;
  QTreeWidget* WCopies;
  QPushButton* WRestore;
  QPushButton* WDelete;
  QPushButton* WLater;
  QLabel* WNeverSaved;  // texts kept here to be translated with the window
  QLabel* WDamaged;
  QLabel* WDeleteAsk;
  QLabel* WDeleteBad;
  QList<TRecoveryCopy> FCopies;
};

}  // namespace mozaro::app
