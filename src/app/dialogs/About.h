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

/// The banner picture Picture (relative to the base data folder) as a label named Name across the top of
/// Window, kept at the picture's height and stretched to the window's width; null when the picture is
/// missing.
QLabel* WindowBanner(QWidget* Window, const char* Name, const QString& Picture);


/// "О программе...": the banner WWallpaper_ENG, the program's icon and name, "Версия:" with VersionLabel, the maker's
/// two paragraphs, the links WVisitWeb "Сайт программы" and WSupport "Техническая поддержка", the licences of the
/// shipped art (WLicences) and "OK". A fixed border; centred over its parent's window when shown (on the screen without
/// one).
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
  void NameControls();
  QLabel* WWallpaper = nullptr;
  QLabel* VersionLabel;
  QLabel* WBuildLabel;
  QPushButton* WVisitWeb;
  QPushButton* WSupport;
  QPlainTextEdit* WLicences;
  QPushButton* WOk;
};

}  // namespace mozaro::app
