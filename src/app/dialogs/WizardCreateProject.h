// The new-project wizard: an empty project, a page layout or a collage template, in a chosen format.
#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>
#include <vector>

#include "app/dialogs/FormatFields.h"
#include "catalogues/TManagerPreset.h"
#include "app/dialogs/PageFormatGrid.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace mozaro {
class TGR32_CoreProject;
class TGR32_PageFormat;
}  // namespace mozaro

namespace mozaro::app {

class ProjectView;
class ThumbnailView;
class TWHint;

enum class TWizardCreateProjectType : uint8_t { wcpUnknown = 0, wcpProject = 1, wcpLayout = 2, wcpTemplate = 3 };

/// The settings values the wizard remembers its last custom format in (captions of the catalogue's
/// entries for units, resolution and orientation).
inline constexpr const char* LastPageWidthValue = "LastPageWidth";
inline constexpr const char* LastPageHeightValue = "LastPageHeight";
inline constexpr const char* LastPageUnitsValue = "LastPageUnits";
inline constexpr const char* LastPageQualityValue = "LastPageQuality";
inline constexpr const char* LastPageOrientationValue = "LastPageOrientation";

/// "Новый проект": step 0 chooses the kind of start ("Чистый проект", "Шаблоны страниц",
/// "Шаблоны коллажей"), step 1 a template of a category (templates = image X.ctf.jpg beside its
/// archive X.ctf under "Layout/<category>/" or "Template/<category>/" of the data folders), step 2 the
/// page format with a live preview of an empty page. "Готово" is enabled only when every value is
/// chosen and valid and the preview shows them. A template whose units, resolution or orientation
/// no catalogue entry holds gets its own value as an extra entry, so its format can be kept. The
/// main project changes only when a template has loaded whole; a template that cannot be loaded
/// leaves the open project as it was and says so. The format fields (TPageFormatControls) are made
/// by MakePageFormatGrid.
class TWWizardCreateProject : public QDialog, private TPageFormatControls {
  Q_OBJECT
 public:
  static constexpr int ValidatorInterval = 200;
  static constexpr int ThumbSize = 150;

  /// On the process-wide page-preset catalogue unless another is given (the format editor may change
  /// it and save it to its file).
  explicit TWWizardCreateProject(QWidget* Parent = nullptr, TManagerPreset* Manager = nullptr);
  /// Writes the last custom format to the settings.
  ~TWWizardCreateProject() override;

  /// Runs the wizard; on "Готово" rebuilds Main and returns true. False on cancel and when a template
  /// could not be loaded (Main untouched then). Main does not render while it is rebuilt; View, the
  /// window showing it when given, keeps showing its last picture meanwhile.
  bool ExecuteShow(TGR32_CoreProject& Main, ProjectView* View = nullptr);

  /// Refills the format, units and resolution lists from the catalogue.
  void ExecuteRefresh();
  void NextStep();
  void PrevStep();

  int Step() const { return FStep; }
  TWizardCreateProjectType Mode() const { return FMode; }
  /// The kind buttons of step 0.
  void ChooseMode(TWizardCreateProjectType Mode);
  /// The template archive selected on step 1, empty for none.
  QString SelectedTemplate() const;
  /// The relative category folders listed on step 1.
  const QStringList& Categories() const { return FCategories; }
  /// The preview's page format (what "Готово" gives the pages).
  const TGR32_PageFormat* PreviewFormat() const;
  /// The five remembered values: width, height, units, resolution, orientation caption.
  QStringList LastValues() const;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void BuildStepType(QWidget* Page);
  void BuildStepTemplate(QWidget* Page);
  void BuildStepPage(QWidget* Page);
  void ShowStep(int Step);
  void UpdateButtons();
  void FillCategories();
  void FillTemplates();
  void ReadTemplateFormat();
  void RefreshPage(bool ShowFields);
  void Changed();
  void Validate();
  bool Apply(TGR32_CoreProject& Main, ProjectView* View);
  /// Adds the last units and resolution as entries of their own when no entry has their caption
  /// (ExactDpi: the resolution behind the caption when known), and the last orientation likewise.
  void OfferOwnEntries(std::optional<float> ExactDpi = std::nullopt);
  /// The button that stands for Orientation, made to when none does.
  int OfferOrientation(TGR32_PageFormatOrientation Orientation);
  std::optional<float> SelectedDpi() const;
  std::optional<TGR32_PageFormatUnits> SelectedUnits() const;
  void OnPresetChosen(int Index);
  void OnSizeEdited();
  void OnUnitsChosen(int Index);
  void OnQualityChosen(int Index);
  void OnOrientationClicked(int Button);
  void OnPresetEditor();
  void OnTabChosen(int Index);

  TManagerPreset& FManager;
  TGR32_CoreProject* FMain = nullptr;

  QTabWidget* WPageControl;
  QPushButton* WProjectButton;
  QPushButton* WLayoutButton;
  QPushButton* WTemplateButton;
  QListWidget* WCategoryList;
  ThumbnailView* WTemplateView;
  QPushButton* WPresetEditor;
  ProjectView* WPreview;
  QPushButton* WBack;
  QPushButton* WNext;
  QPushButton* WFinish;
  QPushButton* WCancel;
  QTimer* WValidator;
  TWHint* WHint;

  int FStep = 0;
  TWizardCreateProjectType FMode = TWizardCreateProjectType::wcpUnknown;
  TGR32_PageFormatUnits FUnits = TGR32_PageFormatUnits::pfuMm;
  QString FLastPageWidth;
  QString FLastPageHeight;
  QString FLastPageUnits;
  QString FLastPageQuality;
  QString FLastPageOrientation;
  TFormatNumber FWidth;   // exact width behind the last width text
  TFormatNumber FHeight;  // exact height behind the last height text
  int FLastId = 0;
  // The values the list entries and the two buttons stand for: the catalogue's, then values of a
  // template (or of the last run) that no catalogue entry holds.
  std::vector<TGR32_PageFormatUnits> FUnitsValues;
  std::vector<float> FQualityValues;
  TGR32_PageFormatOrientation FOrientationValues[2] = {TGR32_PageFormatOrientation::pfoLandscape,
                                                       TGR32_PageFormatOrientation::pfoPortrait};
  QString FOrientationDefaults[2];  // the buttons' own captions in the loaded language
  bool FPreviewCurrent = false;     // the preview shows the values of the fields
  QStringList FCategories;
};

/// Runs the wizard over Main on the main project, shown in View: true when a new project was made
/// (the caller refreshes).
bool RunNewProjectWizard(QWidget* Main, TGR32_CoreProject& Project, ProjectView* View);

}  // namespace mozaro::app
