// The frame editor: makes a new frame file in a given folder.
#pragma once

#include <QDialog>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace mozaro {
class TGR32_CoreProject;
class TGR32_FrameBitmap;
class TGR32_ImageLayer;
class TGR32_PictureLayer;
}  // namespace mozaro

namespace mozaro::app {

class ProjectView;
class TWHint;

/// "Редактор рамок": the project view WFrameProject shows one 256 × 256 page holding the sample
/// photo FFrame, whose frame is the frame being made, and the invisible rectangle FFrameRect that
/// the transform frame moves to mark the window of a full frame (kept in the page, no rotation, no
/// guides). WTypesValue switches between the full panel (frame picture, the inner and outer masks
/// with their alpha check boxes, the window in the region fields WRectFull…Value, 0 … 1, linked
/// both ways with the rectangle) and the edge panel (tile picture and width 0 … 25). Every change
/// applies at once. The window never crosses: a typed side that would cross is refused.
///
/// Frame pictures are stored as JPEG without alpha, so a transparent picture is shown as it will
/// be saved and its transparency becomes mask A (with alpha extraction), which then follows the
/// next frame picture until the user chooses a mask. OK stays disabled, with a hint, until the
/// frame draws something. OK writes the frame file, its images and then the 256 × 256 JPEG
/// preview; a failed write is reported, nothing half-written stays and the window stays open.
class TWEditorFrame : public QDialog {
  Q_OBJECT
 public:
  /// Hooks the caller's handle and stipple pictures onto a project (the main window's marker set).
  using TApplyMarkers = std::function<void(TGR32_CoreProject&)>;

  explicit TWEditorFrame(QWidget* Parent = nullptr, TApplyMarkers ApplyMarkers = {});
  ~TWEditorFrame() override;

  /// Runs the window; on OK the new frame and its preview are written into the folder Path; true then.
  bool ExecuteShow(const QString& Path);

  /// Asks for a picture file, preset to Preset; empty when cancelled. An image open dialog unless
  /// replaced (tests answer it directly).
  std::function<QString(const QString& Preset)> AskImage;

  ProjectView& View() const { return *WFrameProject; }
  /// The frame being made.
  TGR32_FrameBitmap& Frame() const;
  TGR32_PictureLayer& FrameLayer() const { return *FFrame; }
  TGR32_ImageLayer& FrameRectLayer() const { return *FFrameRect; }
  /// The frame file the last successful OK wrote (its preview has the extension ".jpg").
  const QString& SavedFile() const { return FSavedFile; }

 public slots:
  /// Writes the frame first when a run is going on; stays open when that fails.
  void accept() override;

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  void Prepare(const TApplyMarkers& ApplyMarkers);
  void NameControls();
  void Refresh();
  QString Text(const char* Name) const;
  void OnTypeChanged(int Index);
  void OnViewRefresh();
  void OnRectFieldChanged(int Side);
  void OnFrameBrowse();
  void OnSizeChanged(int Position);
  void OnMaskBrowse(bool A);
  void OnMaskClear(bool A);
  void OnMaskExtract(bool A, bool Checked);
  /// The text saying why OK waits; empty when the frame draws something.
  QString MissingPart() const;
  bool Save();

  ProjectView* WFrameProject = nullptr;
  QComboBox* WTypesValue = nullptr;
  QWidget* WPanelExt = nullptr;
  QWidget* WPanelFull = nullptr;
  QPushButton* WFrameExtValue = nullptr;
  QSlider* WFrameExtSizeValue = nullptr;
  QPushButton* WFrameFullValue = nullptr;
  QGroupBox* WMaskAGroup = nullptr;
  QGroupBox* WMaskBGroup = nullptr;
  QPushButton* WMaskAFullValue = nullptr;
  QPushButton* WMaskAFullClear = nullptr;
  QCheckBox* WMaskAExtractAlpha = nullptr;
  QPushButton* WMaskBFullValue = nullptr;
  QPushButton* WMaskBFullClear = nullptr;
  QCheckBox* WMaskBExtractAlpha = nullptr;
  QGroupBox* WRectGroup = nullptr;
  QDoubleSpinBox* WRectFull[4] = {};  // left, top, right, bottom
  QLabel* WAlphaHint = nullptr;
  QLabel* WOkHint = nullptr;
  QPushButton* WOk = nullptr;
  QPushButton* WCancel = nullptr;
  TWHint* WHint = nullptr;

  TGR32_PictureLayer* FFrame = nullptr;     // not owned; a layer of the view's page
  TGR32_ImageLayer* FFrameRect = nullptr;   // not owned; a layer of the view's page
  QString FPath;                            // the run's target folder, ending with "/"
  QString FSavedFile;
  QString FFrameSource;                     // the picture the user chose for the frame
  bool FFrameHasAlpha = false;              // that picture has transparency
  bool FMaskAFollowsFrame = false;          // mask A was taken from the frame picture
  QTemporaryDir FShownCopies;               // the frame pictures as they will be saved
};

}  // namespace mozaro::app
