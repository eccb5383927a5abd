// The program settings dialog: history depth, the transform frame's behaviour and the interpolation.
#pragma once

#include <QDialog>
#include <QSet>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace mozaro {
class TGR32_CoreProject;
}

namespace mozaro::app {

class ProjectView;

/// What a run of the settings dialog did.
enum class TSettingsRun : uint8_t {
  srNone = 0,       ///< nothing applied
  srStored = 1,     ///< applied and written to the settings file: re-initialise from the file
  srNotStored = 2,  ///< applied for this run only: the file still holds the old settings, so it
                    ///< must not be read back
};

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
  /// View, the window showing Project when given, keeps showing its last picture while they are
  /// applied.
  bool ExecuteShow(TGR32_CoreProject& Project, ProjectView* View = nullptr);

  /// Reads the controls from Project (nothing counts as touched afterwards).
  void Refresh(const TGR32_CoreProject& Project);
  /// Writes the touched controls to Project; false when none was touched.
  bool Apply(TGR32_CoreProject& Project, ProjectView* View = nullptr);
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
  QSpinBox* WAutosaveValue;
  QSpinBox* WTransformLayerMinSizeXValue;
  QSpinBox* WTransformLayerMinSizeYValue;
  QComboBox* WTransformLayerPrimaryDragModeValue;
  QComboBox* WTransformLayerSecondaryDragModeValue;
  QLabel* WSaveFailed;  // the text of the save failure, kept here to be translated with the window
  QSet<QObject*> FTouched;
  bool FRefreshing = false;

  friend TSettingsRun RunSettings(QWidget*, TGR32_CoreProject&, const QString&, ProjectView*);
};

/// Runs the settings dialog over Main on the main project, shown in View. When settings were
/// applied they are written to EnvFile ("Config/Env.son" in the user's folder; nothing is written
/// for an empty name, which counts as stored); a failed write is reported in a warning box saying
/// that they hold until the program closes.
TSettingsRun RunSettings(QWidget* Main, TGR32_CoreProject& Project, const QString& EnvFile, ProjectView* View);

}  // namespace mozaro::app
