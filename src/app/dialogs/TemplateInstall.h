// The template-install dialog: which collection and category a template goes into.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace mozaro::app {

/// "Установка шаблона": asks whether to install a template into the program's collection, of which
/// type ("Оформление" = "Template/", "Расположение" = "Layout/") and in which category. "Установить"
/// stays disabled while no category is chosen.
class TWTemplateInstall : public QDialog {
  Q_OBJECT
 public:
  explicit TWTemplateInstall(QWidget* Parent = nullptr);

  /// Shows the dialog modally. On OK: the base path (no extension) of a new template in the user's
  /// copy of the chosen category, named after the current time ("yyyyMMddhhmmsszzz"); else "".
  QString ExecuteShow();
  /// One run of a new dialog.
  static QString Ask(QWidget* Parent);

  /// The category folders of the selected type, relative to the data folders ("Template/Wedding/").
  const QStringList& Categories() const { return FCategories; }
  /// The base path OK would give for the selected category at Time.
  QString BasePath(const QDateTime& Time) const;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FillCategories();
  QLabel* WLabel;
  QComboBox* WTypeSelect;
  QComboBox* WGroupSelect;
  QPushButton* WOk;
  QPushButton* WCancel;
  QStringList FCategories;
};

/// The caption of a data folder as the language file names it in "ManagerFolder" (the folder's own
/// name, "Tests" for "Template/Tests/", when the file has no entry): skin, marker and category names.
QString LanguageFolderCaption(const QString& FolderPath);

}  // namespace mozaro::app
