// The progress window: shown during long work, and the program's busy flag while it shows.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;
class QTimer;

namespace mozaro::app {

/// Pumps pending events except user input (timers, repaints, posted calls): the only way long work
/// lets the window breathe, so that nothing acts on a half-changed document.
void ProcessPendingMessages();

/// True while any progress window is showing: every command, menu and browser action checks it
/// first and does nothing while it is set.
bool IsBusy();

/// The progress window: a stay-on-top box without title-bar buttons showing a caption, a text line
/// (WLabel) and a moving bar (WProgress, advanced by the 200 ms timer WProcess). It does not run
/// the work; the caller works synchronously and pumps with ProcessPendingMessages.
/// Shows nest: each ExecuteShow is matched by one ExecuteHide; an inner show replaces the texts
/// and the inner hide brings the outer ones back; the window hides with the outermost hide. Each
/// level disables its Sender only when the Sender was enabled, and enables it again on its hide
/// when it still exists. Keep the window without a parent: a disabled parent would grey it out.
class TWProgressBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int StepInterval = 200;

  explicit TWProgressBar(QWidget* Parent = nullptr);
  ~TWProgressBar() override;

  /// Remembers Sender (may be null), shows the window with Caption as title and Text as its line,
  /// resets the bar, starts the timer, disables Sender and pumps pending messages.
  void ExecuteShow(QWidget* Sender, const QString& Caption, const QString& Text);
  /// Closes one level: hides the window after the outermost one, enables the level's Sender again
  /// (when this level disabled it) and focuses it when visible. User input that arrived while busy
  /// is dropped, not replayed afterwards. Does nothing when not showing.
  void ExecuteHide();
  /// Reloads the window's captions from the current language.
  void ExecuteInit();

  /// Whether this window is showing (nesting level above zero).
  bool Busy() const { return !FLevels.empty(); }
  int Level() const { return int(FLevels.size()); }
  /// Timer steps since the last outermost show.
  int Steps() const { return FSteps; }

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  struct TLevel {
    QPointer<QWidget> Sender;
    bool DisabledSender = false;
    QString Caption;
    QString Text;
  };
  void ShowTexts(const TLevel& Level);
  void Step();

  QLabel* WLabel;
  QProgressBar* WProgress;
  QTimer* WProcess;
  std::vector<TLevel> FLevels;
  int FSteps = 0;
};

/// Shows the progress window for a scope: ExecuteShow now, ExecuteHide at the scope's end, however
/// it ends.
class TProgressScope {
 public:
  TProgressScope(TWProgressBar& Progress, QWidget* Sender, const QString& Caption, const QString& Text)
      : FProgress(&Progress) {
    Progress.ExecuteShow(Sender, Caption, Text);
  }
  ~TProgressScope() {
    if (FProgress) FProgress->ExecuteHide();
  }
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

 private:
  QPointer<TWProgressBar> FProgress;
};

}  // namespace mozaro::app
