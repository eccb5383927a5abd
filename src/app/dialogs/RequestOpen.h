// The prompt after an export: open the written file, or show it in its folder.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace mozaro::app {

/// Opens File with the desktop's default program (through QDesktopServices). False when none could
/// be started.
bool OpenExportedFile(const QString& File);
/// Shows File selected in its folder through the file manager's D-Bus call
/// (org.freedesktop.FileManager1.ShowItems, not waited for); where no session bus exists or the
/// file manager answers with an error, opens the folder instead.
bool ShowExportedFile(const QString& File);

/// The prompt "Файл успешно сохранен…" (caption: the program's name) with WOpenFile "Открыть файл"
/// and WOpenFolder "Открыть папку c файлом"; closing it by the title bar or Escape does nothing.
class TWRequestOpen : public QDialog {
  Q_OBJECT
 public:
  /// What the user chose.
  enum TAnswer { raNone, raOpenFile, raOpenFolder };

  explicit TWRequestOpen(QWidget* Parent = nullptr);

  /// Shows the prompt for FileName modally and carries out the answer.
  TAnswer ExecuteShow(const QString& FileName);
  /// One run of a new prompt over Parent.
  static TAnswer Ask(QWidget* Parent, const QString& FileName);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QLabel* WLabel;
  QPushButton* WOpenFile;
  QPushButton* WOpenFolder;
  QString FFileName;
  TAnswer FAnswer = raNone;
};

}  // namespace mozaro::app
