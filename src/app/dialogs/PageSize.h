// The page size dialog: changes the paper format of one page.
#pragma once

#include <QDialog>

#include <optional>
#include <vector>

#include "app/dialogs/FormatFields.h"
#include "engine/TGR32_PageFormat.h"
#include "app/dialogs/PageFormatGrid.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace mozaro {
class TGR32_CorePage;
class TGR32_CoreProject;
}  // namespace mozaro

namespace mozaro::app {

class ProjectView;
class TWHint;

/// The five values of a page format as the dialog would write them.
struct TPageFormatValues {
  double Width = 0;
  double Height = 0;
  TGR32_PageFormatUnits Units = TGR32_PageFormatUnits::pfuPx;
  float Quality = 0;
  TGR32_PageFormatOrientation Orientation = TGR32_PageFormatOrientation::pfoLandscape;
};

/// "Размер страницы": the format list (WEditPreset, "Пользовательский" first, then the catalogue's
/// presets), the width and height (WEditWidth, WEditHeight, in the unit WLabelUnits names), the units
/// and resolution lists and the two orientation buttons. Entering the values of a preset selects it;
/// choosing a preset fills the values. The values are checked 200 ms after the last change (100 to
/// 10000 pixels at the chosen resolution, units, resolution and orientation chosen) and "ОК" stays
/// disabled until that check has passed. A page whose units or resolution no catalogue entry holds
/// gets its own value as an extra entry. OK writes only what differs from the page, as one undo
/// step; a run that changes nothing leaves the document and its modified flag as they were.
/// The format fields (TPageFormatControls) are made by MakePageFormatGrid.
class TWPageSize : public QDialog, private TPageFormatControls {
  Q_OBJECT
 public:
  static constexpr int ValidatorInterval = 200;

  /// On the process-wide page-preset catalogue unless another is given.
  explicit TWPageSize(QWidget* Parent = nullptr, const TManagerPreset* Manager = nullptr);
  ~TWPageSize() override;

  /// Runs the dialog on Page; true when OK changed the page's format. While the change is applied
  /// the page's project does not render, and View (the window showing that project, when given)
  /// keeps showing its last picture meanwhile.
  bool ExecuteShow(TGR32_CorePage& Page, ProjectView* View = nullptr);

  /// What the fields stand for now; nothing while a value is missing or a number does not parse.
  std::optional<TPageFormatValues> Values() const;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void Refresh(const TGR32_PageFormat& Format);
  void FillLists();
  void OnPresetChanged(int Index);
  void OnSizeEdited();
  void OnUnitsChanged(int Index);
  void OnOtherChanged();
  void SelectCustomAndMatch();
  void Changed();
  void Validate();
  std::optional<float> SelectedDpi() const;
  std::optional<TGR32_PageFormatUnits> SelectedUnits() const;
  std::optional<TGR32_PageFormatOrientation> SelectedOrientation() const;
  QString SelectedOrientationCaption() const;
  bool Apply(TGR32_CorePage& Page, const TPageFormatValues& Values, ProjectView* View);

  const TManagerPreset& FManager;
  QPushButton* WOk;
  QPushButton* WCancel;
  QTimer* WValidator;
  TWHint* WHint;

  // The values the list entries and the two buttons stand for (catalogue entries, then own ones).
  std::vector<TGR32_PageFormatUnits> FUnitsValues;
  std::vector<float> FQualityValues;
  TGR32_PageFormatOrientation FOrientationValues[2] = {TGR32_PageFormatOrientation::pfoLandscape,
                                                       TGR32_PageFormatOrientation::pfoPortrait};
  QString FOrientationDefaults[2];                              // the buttons' own captions in the loaded language
  TGR32_PageFormatUnits FUnits = TGR32_PageFormatUnits::pfuPx;  // unit of the width and height fields
  TFormatNumber FWidth;
  TFormatNumber FHeight;
  int FLastId = 0;  // the custom entry of the format list
};

/// Runs the page size dialog over Main on Page of Project, shown in View: true when the page's format
/// changed (the caller refreshes).
bool RunPageSize(QWidget* Main, TGR32_CoreProject& Project, TGR32_CorePage& Page, ProjectView* View);

/// The progress window of the program (the one top-level TWProgressBar), or null.
class TWProgressBar* ProgramProgress();

}  // namespace mozaro::app
