// The about box, the program's version as the update check and the error report write it, and the
// maker's web addresses.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QUrl;

namespace mozaro::app {

/// The program's version as the maker's update file and the error report write it: major, ".", minor.
inline constexpr int ProgramVersionMajor = 3;
inline constexpr int ProgramVersionMinor = 17;
/// "3.17".
QString ProgramVersionText();

/// The download page, the support page (the site itself is Global's SiteAddress).
inline constexpr const char* DownloadAddress = "https://tessaly.org/mozaro/download/";
inline constexpr const char* SupportAddress = "https://tessaly.org/mozaro/support/";

/// Opens a web page in the default browser. Tests replace WebPageOpener to see what would open
/// without starting a browser.
void OpenWebPage(const QString& Address);
extern std::function<void(const QUrl&)> WebPageOpener;

/// The licence texts of the third-party art shipped in the base data folder: every "COPYING" file
/// under it, each headed by its folder ("Icon/Standart/"), in folder order.
QString ShippedArtLicences();

/// "О программе...": the program's icon and name, "Версия:" with VersionLabel, the maker's two
/// paragraphs, the links WVisitWeb "Сайт программы" and WSupport "Техническая поддержка", the
/// licences of the shipped art (WLicences) and "OK". Centred on the screen when shown.
class TWAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TWAbout(QWidget* Parent = nullptr);

  /// Shows the box modally.
  void ExecuteShow();
  /// One run of a new box over Parent (the main window's "О программе...").
  static void Run(QWidget* Parent);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QLabel* VersionLabel;
  QLabel* WBuildLabel;
  QPushButton* WVisitWeb;
  QPushButton* WSupport;
  QPlainTextEdit* WLicences;
  QPushButton* WOk;
};

}  // namespace mozaro::app
