// The generate-collage wizard: a grid of photos built on the active page as one undo step.
#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "generate/CollageGenerate.h"

class QAbstractButton;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTimer;

namespace mozaro {
class TGR32_CorePage;
class TGR32_CoreProject;
}  // namespace mozaro

namespace mozaro::app {

class ProjectView;
class ThumbnailView;
class TWProgressBar;

enum class TWizardGenerateCollageType : uint8_t { wgcUnknown = 0, wgcGrid = 1, wgcPicture = 2, wgcSpiral = 3 };

/// "Коллаж сеткой": step 0 chooses the kind of collage, step 1 a grid template (150 × 150 thumbnails
/// from "Collage/Grid" of the program's and the user's folders), step 2 adjusts the grid over a preview
/// of placeholders, step 3 collects the photos, step 4 previews the collage as the page will look, with
/// its shadow and contour, shuffles it and can save the grid as a new template. "Готово" copies the
/// preview's layers onto the active page of the user's project as one undo step.
///
/// Made once and reused: the grid and the effect persist between runs, each run opens on the grid
/// templates with an empty photo list. The previews are built by 1-second timers after the last
/// change; a generation pumps events without user input, and while it runs the window refuses to
/// close, and a timer tick that comes meanwhile is served after it. Only the grid kind arranges
/// photos: the picture and spiral kinds are offered but disabled.
class TWWizardGenerateCollage : public QDialog {
  Q_OBJECT
 public:
  enum TPageIndex : int { PageType = 0, PageTemplate = 1, PageSetup = 2, PageFiles = 3, PagePreview = 4 };
  static constexpr int GenerateInterval = 1000;
  static constexpr int ThumbSize = 150;
  static constexpr int TemplateThumbSize = 256;

  explicit TWWizardGenerateCollage(QWidget* Parent = nullptr);
  ~TWWizardGenerateCollage() override;

  /// Runs the wizard on the project's active page; true after a confirmed generation. A project
  /// without an active page is refused (false, nothing shown).
  bool ExecuteShow(TGR32_CoreProject& Project);

  /// Reloads the captions from the current language and the skin's wallpaper behind the lists and
  /// previews (the main window calls it before each run).
  void ExecuteInit();
  /// Restarts the generation timer ("Готово" off meanwhile); nothing while a generation runs.
  void ExecuteRefreshPreview();
  /// Refills the template list of the chosen kind, nothing selected.
  void ExecuteRefreshTemplate();
  /// The status text and the buttons of the photo step.
  void ExecuteRefreshFile();
  /// Shows the effect in the shadow and contour panels.
  void ExecuteRefreshEffect();

  /// Appends photos to the list of the photo step, as "Добавить фото" does.
  void AddPhotos(const QStringList& Files);
  /// Appends the images of Folder the program reads, sorted by name, as "Добавить папку" does.
  void AddFolder(const QString& Folder);

  int PageIndex() const;
  TWizardGenerateCollageType Types() const { return FTypes; }
  const TGR32_CollageGridGenerate& GridProp() const { return FGridProp; }
  const TGR32_CollageEffect& Effect() const { return FEffect; }
  /// Photos the last generation placed.
  int ImageCount() const { return FImageCount; }
  /// Photos the grid in the fields places on the user's page (0 without room or without a project).
  int RecommendedCount() const;
  /// True while a preview is being built or restyled.
  bool Generating() const { return FGenerating; }
  ProjectView& SetupPreview() const { return *WSetupPreview; }
  ProjectView& Preview() const { return *WPreview; }

 protected:
  /// Writes the thumbnail of a saved template; false when it cannot be written.
  virtual bool WriteThumbnail(const QImage& Image, const QString& FileName);

  /// Delete in the photo list removes the selected photo.
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void reject() override;

 private:
  void BuildPageType(QWidget* Page);
  void BuildPageTemplate(QWidget* Page);
  void BuildPageSetup(QWidget* Page);
  void BuildPageFiles(QWidget* Page);
  void BuildPagePreview(QWidget* Page);

  void ShowPage(int Index);
  void UpdateButtons();
  void ChooseType(TWizardGenerateCollageType Type);
  void NextPage();
  void PrevPage();
  void TemplateNext();

  /// The grid into the fields (without triggering a refresh).
  void ShowGrid();
  /// The fields into the grid: clamped, divided by 100, counts whole.
  TGR32_CollageGridGenerate FieldsGrid() const;
  void ReadGrid();

  void OnGenerateTick();
  void OnEffectTick();
  void EffectChanged();
  void OnShuffle();
  void OnSaveTemplate();
  void ChooseEffectColor(bool Shadow);

  void SetPhotos(const QStringList& Files, int Current);
  void OnAddPhotos();
  void OnAddFolder();
  void OnRemovePhoto();
  void OnReplacePhoto();
  int SelectedPhoto() const;

  /// Copies the preview onto the user's page as one history change; false when nothing was copied.
  bool Apply(TGR32_CoreProject& Project);
  void ClearPreviews();
  TWProgressBar& Progress();

  QStackedWidget* WPages;
  QPushButton* WBack;
  QPushButton* WNext;
  QPushButton* WFinish;
  QPushButton* WCancel;
  // type
  QPushButton* WTypeGrid;
  QPushButton* WTypePicture;
  QPushButton* WTypeSpiral;
  // template
  ThumbnailView* WTemplateImages;
  // setup
  ProjectView* WSetupPreview;
  QCheckBox* WCenterEnable;
  QDoubleSpinBox* WCenterWidth;
  QDoubleSpinBox* WCenterHeight;
  QDoubleSpinBox* WOffsetX;
  QDoubleSpinBox* WOffsetY;
  QDoubleSpinBox* WMarginLeft;
  QDoubleSpinBox* WMarginRight;
  QDoubleSpinBox* WMarginTop;
  QDoubleSpinBox* WMarginBottom;
  QSpinBox* WCountX;
  QSpinBox* WCountY;
  QLabel* WGridStatus;
  // files
  ThumbnailView* WFileImages;
  QPushButton* WAddPhoto;
  QPushButton* WAddFolder;
  QPushButton* WRemovePhoto;
  QPushButton* WClearPhotos;
  QLabel* WFileStatus;
  QMenu* WFilePopup;
  QAction* WFilePopupReplace;
  QAction* WFilePopupDelete;
  // preview
  ProjectView* WPreview;
  QPushButton* WShuffle;
  QCheckBox* WShadowEnable;
  QPushButton* WShadowColor;
  QSlider* WShadowLength;
  QSlider* WShadowSmooth;
  QSlider* WShadowAngle;
  QCheckBox* WContureEnable;
  QPushButton* WContureColor;
  QSlider* WContureWidth;
  QCheckBox* WClearLayers;
  QPushButton* WSaveTemplate;
  // texts shown in messages and as accessible names (hidden labels, translated with the window)
  QLabel* WTextNoRoom;
  QLabel* WTextTemplateBad;
  QLabel* WTextGenerateBad;
  QLabel* WTextSetupPreview;
  QLabel* WTextPreview;
  QLabel* WTextTemplates;
  QLabel* WTextPhotos;

  QTimer* WGenerateTimer;
  QTimer* WEffectTimer;
  std::unique_ptr<TWProgressBar> FOwnProgress;

  TWizardGenerateCollageType FTypes = TWizardGenerateCollageType::wgcUnknown;
  TGR32_CoreProject* FProject = nullptr;  // not owned; set while shown
  QStringList FFileList;
  TGR32_CollageEffect FEffect;
  TGR32_CollageGridGenerate FGridProp;
  int FImageCount = 0;
  bool FUpdating = false;       // the window sets its own controls: no refresh
  bool FGenerating = false;     // a preview is being built or restyled
  bool FGenerateOwed = false;   // a generation tick came during a generation
  bool FEffectOwed = false;     // an effect tick came during a generation
};

}  // namespace mozaro::app
