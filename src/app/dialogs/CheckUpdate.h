// The update check: one download of the maker's update file, its strict reading, and the window
// "Обновление" that tells whether a newer version exists and what it brings.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "catalogues/ProgramMessages.h"

class QLabel;
class QPushButton;

namespace mozaro::app {

class TWProgressBar;

/// The address of the update file: $MOZARO_UPDATE_URL when set (tests point it at a local server),
/// else the maker's file.
QString UpdateAddress();
inline constexpr const char* EnvUpdateAddress = "MOZARO_UPDATE_URL";
inline constexpr const char* BuiltInUpdateAddress = "https://tessaly.org/mozaro/update.txt";

using mozaro::ParseUpdateFile;
using mozaro::TUpdateOffer;
/// The offer is newer than this program (ProgramVersionMajor.ProgramVersionMinor).
bool IsNewer(const TUpdateOffer& Offer);

/// The outcome of one check.
struct TUpdateCheck {
  std::optional<TUpdateOffer> Offer;  ///< set when the file came and was read
  /// The code a failure shows: the network error (1 … 99, e.g. 1 refused, 4 or 5 timed out) when
  /// the transfer broke, else the HTTP status (0 when the server never answered).
  int Code = 0;
};

/// Time-outs and the size cap of a check (tests shorten them).
struct TUpdateLimits {
  int ReadTimeoutMs = 5000;    ///< no byte for this long ends the transfer
  int TotalTimeoutMs = 30000;  ///< the whole check ends after this
  qint64 MaxBytes = 64 * 1024; ///< a larger answer is not an update file
};

/// Downloads Address with one GET on the calling (UI) thread, pumping events without user input
/// until it ends, and reads it. Never throws.
TUpdateCheck RunUpdateCheck(const QString& Address, const TUpdateLimits& Limits = {});

/// "Обновление": the banner WWallpaper_ENG, the verdict WLabel1 ("LANG_NEW_UPDATE" / "LANG_OLD_UPDATE"), WLabel2
/// "Версия:" with WVersionLabel, WLabel3 "Что нового?" with the change list WLabel4 (plain text), and the buttons
/// WDownload "Скачать обновление", WSkip "Напомнить позже", WClose "Закрыть" (Escape).
class TWCheckUpdate : public QDialog {
  Q_OBJECT
 public:
  explicit TWCheckUpdate(QWidget* Parent = nullptr);
  ~TWCheckUpdate() override;

  /// Checks for an update under the busy progress window ("LANG_FIND_UPDATE") and shows the verdict
  /// modally; a failed check shows "LANG_BAD_CHECK_UPDATE" with the code instead. Hiden: a quiet
  /// check (no progress window, no failure box) that shows the window only for a newer version.
  /// Returns the check's outcome.
  TUpdateCheck ExecuteShow(bool Hiden);
  /// One check with a new window over Parent (the main window's "Проверить обновление").
  static void Run(QWidget* Parent);

  TUpdateLimits& Limits() { return FLimits; }
  /// Fills the window from an offer (what ExecuteShow shows).
  void ShowOffer(const TUpdateOffer& Offer);

 private:
  void NameControls();
  QLabel* WLabel1;
  QLabel* WLabel2;
  QLabel* WVersionLabel;
  QLabel* WLabel3;
  QLabel* WLabel4;
  QPushButton* WDownload;
  QPushButton* WSkip;
  QPushButton* WClose;
  std::unique_ptr<TWProgressBar> FProgressBar;
  TUpdateLimits FLimits;
};

}  // namespace mozaro::app
