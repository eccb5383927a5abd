// The program settings dialog: history depth, the transform frame's behaviour and the interpolation.
#pragma once

#include <QDialog>
#include <QSet>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace mozaro {
class TGR32_CoreProject;
}

namespace mozaro::app {

/// "Параметры программы...": two tabs ("Основные", "Дополнительные") with the undo depth, the
/// rotation snapping, flipping, guides, live dragging, the interpolation used when saving, the
/// minimum layer size and the two resize modes of the main project view. On OK only the controls the
/// user touched are applied (a control's range would otherwise change an engine value it merely
/// shows, such as a minimum size of 1 or snapping switched off), with the history off so that they
/// are no undoable steps.
class TWSettignsProject : public QDialog {
  Q_OBJECT
 public:
  explicit TWSettignsProject(QWidget* Parent = nullptr);

  /// Shows the settings of Project; on OK applies the touched ones. True when anything was applied.
  bool ExecuteShow(TGR32_CoreProject& Project);

  /// Reads the controls from Project (nothing counts as touched afterwards).
  void Refresh(const TGR32_CoreProject& Project);
  /// Writes the touched controls to Project; false when none was touched.
  bool Apply(TGR32_CoreProject& Project);
  /// The object names of the controls the user changed since the last Refresh.
  QStringList Touched() const;

 private:
  void Touch(QObject* Control);

  QSpinBox* WHistoryDepthValue;
  QSpinBox* WTransformLayerAngleStepValue;
  QSpinBox* WTransformLayerAngleNoiseValue;
  QCheckBox* WTransformLayerFliped;
  QCheckBox* WTransformLayerGuideDraw;
  QCheckBox* WTransformRefreshDrag;
  QComboBox* WReleaseResamplerValue;
  QSpinBox* WTransformLayerMinSizeXValue;
  QSpinBox* WTransformLayerMinSizeYValue;
  QComboBox* WTransformLayerPrimaryDragModeValue;
  QComboBox* WTransformLayerSecondaryDragModeValue;
  QLabel* WSaveFailed;  // the text of the save failure, kept here to be translated with the window
  QSet<QObject*> FTouched;
  bool FRefreshing = false;

  friend bool RunSettings(QWidget*, TGR32_CoreProject&, const QString&);
};

/// Runs the settings dialog over Main on the main project. When settings were applied they are
/// written to EnvFile ("Config/Env.son" in the user's folder; nothing is written for an empty name)
/// and a failed write is reported in a warning box. True when settings were applied: the caller
/// then re-initialises.
bool RunSettings(QWidget* Main, TGR32_CoreProject& Project, const QString& EnvFile);

}  // namespace mozaro::app
