// The page property dialog: the page's contour and frame, applied live.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;

namespace mozaro {
class TGR32_CorePage;
class TGR32_FrameBitmap;
}  // namespace mozaro

namespace mozaro::app {

class TDelayedApply;
class ThumbnailView;

/// "Свойства страницы": the contour and the decorative frame of a page's background. Every change
/// reaches the page after the 500 ms pause; the whole run is one history change (OK: one undo step;
/// Cancel: everything back). The frames of the two galleries ("FramePages/Fragments",
/// "FramePages/Full") are listed user folder first; a chosen frame is read whole into a frame of its
/// own first, so a broken file is reported and leaves the page's frame as it was.
class TWPageProperty : public QDialog {
  Q_OBJECT
 public:
  explicit TWPageProperty(QWidget* Parent = nullptr);
  ~TWPageProperty() override;

  /// Runs the window on Page; false at once without a page, else true unless it was cancelled.
  bool ExecuteShow(TGR32_CorePage* Page);

  /// The gallery folder of the group shown: "FramePages/Fragments" or "FramePages/Full".
  QString FrameFolder() const;
  /// Lists the frames of the group shown again (user folders first); selects nothing.
  void RefreshFrames();
  /// The pending delayed change (tests, OK).
  TDelayedApply& Delayed() const { return *FDelayed; }

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QString Text(const char* Name) const;
  void NameControls();
  /// Shows the page's values; signals blocked, nothing applied.
  void RefreshControls();
  void UpdateDropEnabled();
  /// Runs Apply on the page inside Changing / Changed, then shows the page again.
  void ApplyToPage(const std::function<void()>& Apply);
  void OnContureColor();
  /// Reads the frame of Preview into a frame of its own; a broken one is reported and nothing is
  /// queued. Otherwise the page takes it after the pause, keeping the width the user set.
  void ChooseFrame(const QString& Preview);
  void DropFrame();

  TGR32_CorePage* FPage = nullptr;  // not owned; set while ExecuteShow runs
  TDelayedApply* FDelayed;          // owned through Qt's parent
  QCheckBox* WContureEnable;
  QPushButton* WContureColorValue;
  QLabel* WContureLength;
  QSlider* WContureLengthValue;
  QCheckBox* WFrameEnable;
  QLabel* WFrameSize;
  QSlider* WFrameSizeValue;
  QFrame* WFrameSeparator;
  QPushButton* WFrameGroup1;
  QPushButton* WFrameGroup2;
  QButtonGroup* FGroups;
  ThumbnailView* WFrameThumb;
  QMenu* WFramePopup;
  QAction* WFrameRefreshPopup;
  QAction* WFrameDropPopup;
  QPushButton* WOk;
  QPushButton* WCancel;
};

}  // namespace mozaro::app
