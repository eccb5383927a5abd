// The new-project wizard.
#include "app/dialogs/WizardCreateProject.h"

#include "app/dialogs/PageFormatGrid.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dialogs/EditorPreset.h"
#include "app/dialogs/PageSize.h"
#include "app/dialogs/TemplateInstall.h"
#include "app/toolkit/Hint.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/Settings.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/ProjectView.h"
#include "app/view/RenderingOffScope.h"
#include "app/view/ThumbnailView.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/THeadlessHost.h"
#include "history/THistoryDisableScope.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

// Step numbers equal the tab indices, because the constructor adds the three tabs in this order;
// ShowStep and OnTabChosen pass them straight to WPageControl.
enum : int { StepType = 0, StepTemplate = 1, StepPage = 2 };

/// The design quality of the preview: a page a tenth of the screen, enough for a glance.
constexpr int PreviewQuality = 10;

/// Where the templates of a kind live, relative to the data folders.
QString KindFolder(TWizardCreateProjectType Mode) {
  // Every mode but wcpLayout gives "Template/", wcpProject included; FillCategories only runs
  // after ChooseMode has picked a layout or template mode.
  return Mode == TWizardCreateProjectType::wcpLayout ? QStringLiteral("Layout/") : QStringLiteral("Template/");
}

/// The preview images of the templates in Folder: images whose name without its last extension is an
/// archive beside them ("X.ctf.jpg" next to "X.ctf").
QStringList TemplateImages(const QString& Folder) {
  QStringList Result;
  const QDir Dir(Folder);
  // Sorting by name, ignoring case, sets the order of the thumbnails.
  for (const QFileInfo& F : Dir.entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png")},
                                              QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase)) {
    // completeBaseName drops only the last extension: "Wedding1.ctf.jpg" gives "Wedding1.ctf",
    // suffix "ctf", kept if that file exists; "photo.jpg" gives "photo", with no suffix, and is
    // skipped.
    const QString Archive = F.absolutePath() + u'/' + F.completeBaseName();
    const QString Suffix = QFileInfo(Archive).suffix().toLower();
    if ((Suffix == u"ctf" || Suffix == u"cpf") && QFileInfo(Archive).isFile()) Result.append(F.absoluteFilePath());
  }
  return Result;
}

/// The archive of a template's preview image.
QString ArchiveOf(const QString& Image) {
  // The reverse of TemplateImages: "X.ctf.jpg" gives "X.ctf".
  const QFileInfo F(Image);
  return F.absolutePath() + u'/' + F.completeBaseName();
}

}  // namespace

// Presets come from Manager when one is given, else from ManagerPreset(); OnPresetEditor edits and
// saves whichever is used.
TWWizardCreateProject::TWWizardCreateProject(QWidget* Parent, TManagerPreset* Manager)
    : QDialog(Parent), FManager(Manager ? *Manager : ManagerPreset()) {
  setObjectName(QStringLiteral("WWizardCreateProject"));
  setWindowTitle(QStringLiteral("Новый проект"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  WPageControl = Named(new QTabWidget(this), "WPageControl");
  auto* TypePage = Named(new QWidget(WPageControl), "WStepType");
  auto* TemplatePage = Named(new QWidget(WPageControl), "WStepTemplate");
  auto* PagePage = Named(new QWidget(WPageControl), "WStepPage");
  // The build methods create the fields the rest of the constructor uses (WOrientation1Edit,
  // WCategoryList, WPreview), so they must run first.
  BuildStepType(TypePage);
  BuildStepTemplate(TemplatePage);
  BuildStepPage(PagePage);
  WPageControl->addTab(TypePage, QStringLiteral("Тип проекта"));
  WPageControl->addTab(TemplatePage, QStringLiteral("Выбор шаблона"));
  WPageControl->addTab(PagePage, QStringLiteral("Параметры страницы"));

  WBack = Named(new QPushButton(QStringLiteral("Назад"), this), "WBack");
  WNext = Named(new QPushButton(QStringLiteral("Далее"), this), "WNext");
  WFinish = Named(new QPushButton(QStringLiteral("Готово"), this), "WFinish");
  WCancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "WCancel");
  // No button becomes default by focus; UpdateButtons makes WFinish the only default, and only on
  // the page step.
  for (QPushButton* B : {WBack, WNext, WFinish, WCancel}) B->setAutoDefault(false);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  for (QPushButton* B : {WBack, WNext, WFinish, WCancel}) Buttons->addWidget(B);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(WPageControl, 1);
  Layout->addLayout(Buttons);

  WValidator = Named(new QTimer(this), "WValidator");
  // Each change restarts this single-shot timer, so Validate runs once after the edits pause for
  // ValidatorInterval.
  WValidator->setSingleShot(true);
  WValidator->setInterval(ValidatorInterval);
  WHint = Named(new TWHint(this), "WHint");

  connect(WValidator, &QTimer::timeout, this, &TWWizardCreateProject::Validate);
  connect(WBack, &QPushButton::clicked, this, &TWWizardCreateProject::PrevStep);
  connect(WNext, &QPushButton::clicked, this, &TWWizardCreateProject::NextStep);
  connect(WFinish, &QPushButton::clicked, this, [this] {
    // The same check Apply makes: a preview that does not hold the current format closes nothing.
    if (FPreviewCurrent) accept();
  });
  connect(WCancel, &QPushButton::clicked, this, &QDialog::reject);
  // ShowStep blocks this signal while it sets the tab itself, so a step change never calls back
  // into ShowStep.
  connect(WPageControl, &QTabWidget::currentChanged, this, &TWWizardCreateProject::OnTabChosen);

  // The last custom format, as the previous run left it.
  FLastPageWidth = RegReadString(QString::fromLatin1(LastPageWidthValue), QString());
  // An empty value means nothing was stored; ExecuteRefresh then takes all five from the first
  // page preset.
  FLastPageHeight = RegReadString(QString::fromLatin1(LastPageHeightValue), QString());
  FLastPageUnits = RegReadString(QString::fromLatin1(LastPageUnitsValue), QString());
  FLastPageQuality = RegReadString(QString::fromLatin1(LastPageQualityValue), QString());
  FLastPageOrientation = RegReadString(QString::fromLatin1(LastPageOrientationValue), QString());

  // Defaults are set before LoadWindowTexts may replace them; the texts after loading become
  // FOrientationDefaults, the captions OfferOrientation gives a button and that OfferOwnEntries
  // matches a remembered orientation against.
  WOrientation1Edit->setText(QStringLiteral("Альбомная"));
  WOrientation2Edit->setText(QStringLiteral("Книжная"));
  LoadWindowTexts(this);
  FOrientationDefaults[0] = WOrientation1Edit->text();
  FOrientationDefaults[1] = WOrientation2Edit->text();
  // Names follow the texts just loaded.
  NamePageFormatFields(this, *this);
  // The tab widget's inner stack gets the dialog's title as its accessible name.
  if (auto* Stack = WPageControl->findChild<QStackedWidget*>()) Stack->setAccessibleName(windowTitle());
  WCategoryList->setAccessibleName(Msg(u"LANG_NAME_GROUPS"));
  WTemplateView->setAccessibleName(Msg(u"LANG_NAME_TEMPLATES"));
  WPreview->setAccessibleName(Msg(u"LANG_NAME_PAGE_SETUP"));
  resize(760, 520);
}

// The values are written whether the wizard was accepted or cancelled, so the next run starts from
// the format this one ended with.
TWWizardCreateProject::~TWWizardCreateProject() {
  RegWriteString(QString::fromLatin1(LastPageWidthValue), FLastPageWidth);
  RegWriteString(QString::fromLatin1(LastPageHeightValue), FLastPageHeight);
  RegWriteString(QString::fromLatin1(LastPageUnitsValue), FLastPageUnits);
  RegWriteString(QString::fromLatin1(LastPageQualityValue), FLastPageQuality);
  RegWriteString(QString::fromLatin1(LastPageOrientationValue), FLastPageOrientation);
}

void TWWizardCreateProject::BuildStepType(QWidget* Page) {
  auto* Label = Named(new QLabel(QStringLiteral("Выберите тип проекта:"), Page), "WLabelType");
  WProjectButton = Named(new QPushButton(QStringLiteral("Чистый проект"), Page), "WProjectButton");
  WLayoutButton = Named(new QPushButton(QStringLiteral("Шаблоны страниц"), Page), "WLayoutButton");
  WTemplateButton = Named(new QPushButton(QStringLiteral("Шаблоны коллажей"), Page), "WTemplateButton");
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(Label);
  for (QPushButton* B : {WProjectButton, WLayoutButton, WTemplateButton}) {
    B->setMinimumHeight(56);
    B->setAutoDefault(false);
    QFont F = B->font();
    // A 10-point font becomes 13 points.
    F.setPointSizeF(F.pointSizeF() * 1.3);
    B->setFont(F);
    Layout->addWidget(B);
  }
  Layout->addStretch(1);
  // The project mode goes straight to the page step; the other two go through the template step.
  connect(WProjectButton, &QPushButton::clicked, this, [this] { ChooseMode(TWizardCreateProjectType::wcpProject); });
  connect(WLayoutButton, &QPushButton::clicked, this, [this] { ChooseMode(TWizardCreateProjectType::wcpLayout); });
  connect(WTemplateButton, &QPushButton::clicked, this, [this] { ChooseMode(TWizardCreateProjectType::wcpTemplate); });
}

void TWWizardCreateProject::BuildStepTemplate(QWidget* Page) {
  WCategoryList = Named(new QListWidget(Page), "WCategoryList");
  WCategoryList->setMaximumWidth(200);
  WTemplateView = Named(new ThumbnailView(Page), "WTemplateView");
  WTemplateView->SetThumbSize(QSize(ThumbSize, ThumbSize));
  // The pictures speak for the templates; their file names are dates, not titles.
  WTemplateView->SetCaption(TThumbnailCaption::tcNone);
  WTemplateView->SetMultiSelect(false);
  auto* Layout = new QHBoxLayout(Page);
  Layout->addWidget(WCategoryList);
  Layout->addWidget(WTemplateView, 1);
  // Each change of category refills the thumbnails.
  connect(WCategoryList, &QListWidget::currentRowChanged, this, &TWWizardCreateProject::FillTemplates);
  connect(WTemplateView, &QAbstractItemView::doubleClicked, this, [this] {
    // Validate is called at once rather than waiting for the timer, and the step only advances
    // when it enabled WNext.
    Validate();
    if (WNext->isEnabled()) NextStep();
  });
}

void TWWizardCreateProject::BuildStepPage(QWidget* Page) {
  // The connects at the end of this method use WEditPreset, WEditWidth, WEditUnits and the other
  // page fields, so this call comes first.
  QGridLayout* Grid =
      MakePageFormatGrid(Page, *this,
                         {QStringLiteral("Ширина:"), QStringLiteral("Высота:"), QStringLiteral("Разрешение:"),
                          QStringLiteral("мм"), QStringLiteral("Единицы")});
  WPresetEditor = Named(new QPushButton(QStringLiteral("Редактор форматов"), Page), "WPresetEditor");
  WPresetEditor->setAutoDefault(false);
  WPreview = Named(new ProjectView(Page), "WPreview");
  WPreview->setMinimumSize(260, 260);
  WPreview->setFocusPolicy(Qt::NoFocus);
  // The preview only shows the format: it takes no focus and no mouse.
  WPreview->setAttribute(Qt::WA_TransparentForMouseEvents);

  // Row 5 lies under the format fields; stretching row 6 keeps them at the top.
  Grid->addWidget(WPresetEditor, 5, 0, 1, 3, Qt::AlignLeft);
  Grid->setRowStretch(6, 1);
  auto* Layout = new QHBoxLayout(Page);
  Layout->addLayout(Grid);
  Layout->addWidget(WPreview, 1);

  // The preview: one empty page at a small design quality.
  TGR32_CoreProject& P = WPreview->Project();
  // A small design quality keeps the rendering of the preview cheap.
  P.SetDesignQuality(PreviewQuality);
  {
    // With history off, creating the preview's page leaves no undo step.
    const THistoryDisableScope NoHistory(&P.History());
    P.SetActivePage(&P.Pages().CreatePage());
  }
  // The skin comes from the settings, "Skin/Office 2007 Black" when none is stored; only when its
  // Background.jpg exists does it become the backdrop of the preview and of the thumbnails.
  const QString Wallpaper = ManagerFolder().PathCollapse(
      RegReadString(QStringLiteral("Skin"), QStringLiteral("Skin/Office 2007 Black")) + QStringLiteral("/Background.jpg"),
      TManagerFolderFlag{mffBase});
  if (QFileInfo(Wallpaper).isFile()) {
    // The load's result is not checked; the thumbnails take the picture either way.
    static_cast<void>(P.Background().LoadImageEn(Wallpaper));
    WTemplateView->SetWallpaper(Wallpaper);
  }

  // activated fires only on the user's choices, and the code's own setCurrentIndex calls are also
  // blocked, so these handlers see only the user.
  connect(WEditPreset, &QComboBox::activated, this, &TWWizardCreateProject::OnPresetChosen);
  connect(WEditWidth, &QLineEdit::textEdited, this, &TWWizardCreateProject::OnSizeEdited);
  connect(WEditHeight, &QLineEdit::textEdited, this, &TWWizardCreateProject::OnSizeEdited);
  connect(WEditUnits, &QComboBox::activated, this, &TWWizardCreateProject::OnUnitsChosen);
  connect(WEditQuality, &QComboBox::activated, this, &TWWizardCreateProject::OnQualityChosen);
  connect(WOrientation1Edit, &QRadioButton::clicked, this, [this] { OnOrientationClicked(0); });
  connect(WOrientation2Edit, &QRadioButton::clicked, this, [this] { OnOrientationClicked(1); });
  connect(WPresetEditor, &QPushButton::clicked, this, &TWWizardCreateProject::OnPresetEditor);
}

void TWWizardCreateProject::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  CenterOverMainWindow(this);
}

// ------------------------------------------------------------------ steps

bool TWWizardCreateProject::ExecuteShow(TGR32_CoreProject& Main, ProjectView* View) {
  // FMain is set only for this run, so that ReadTemplateFormat can copy the program's company and
  // program names.
  FMain = &Main;
  // Each run starts with no mode on the type step; ExecuteRefresh reloads the preset lists and the
  // remembered values first.
  FMode = TWizardCreateProjectType::wcpUnknown;
  ExecuteRefresh();
  ShowStep(StepType);
  // The hint is active only while the dialog is open.
  WHint->Activate();
  const bool Ok = exec() == QDialog::Accepted;
  WHint->Deactivate();
  // A validation still pending after the dialog closed would run on a hidden dialog.
  WValidator->stop();
  // Apply runs only on OK; true means the project was actually made.
  const bool Made = Ok && Apply(Main, View);
  FMain = nullptr;
  return Made;
}

void TWWizardCreateProject::ShowStep(int Step) {
  FStep = Step;
  // Tabs up to the current step show; the template tab only in layout and template modes. In
  // project mode on StepPage, tabs 0 and 2 show.
  for (int I = 0; I < WPageControl->count(); ++I) WPageControl->setTabVisible(I, I <= Step && (I != StepTemplate || FMode == TWizardCreateProjectType::wcpLayout || FMode == TWizardCreateProjectType::wcpTemplate));
  // Without the blocker, setCurrentIndex would call OnTabChosen and so ShowStep again.
  const QSignalBlocker Block(WPageControl);
  WPageControl->setCurrentIndex(Step);
  UpdateButtons();
  // Each step change schedules a validation, which is what enables WNext or WFinish.
  WValidator->start();
}

void TWWizardCreateProject::UpdateButtons() {
  WBack->setEnabled(FStep > StepType);
  WNext->setVisible(FStep != StepPage);
  // WNext starts disabled on every step; only Validate enables it, on the template step, once a
  // template is selected.
  WNext->setEnabled(false);
  WFinish->setVisible(FStep == StepPage);
  WFinish->setEnabled(FStep == StepPage && FPreviewCurrent);
  WFinish->setDefault(FStep == StepPage);
}

void TWWizardCreateProject::ChooseMode(TWizardCreateProjectType Mode) {
  FMode = Mode;
  if (Mode == TWizardCreateProjectType::wcpProject) {
    ShowStep(StepPage);
    RefreshPage(true);
    return;
  }
  // The categories are filled, with the first one chosen, before the step is shown, so the
  // validation it schedules sees them.
  FillCategories();
  ShowStep(StepTemplate);
}

void TWWizardCreateProject::NextStep() {
  // Only the template step advances this way; the type step moves by its three buttons and the
  // page step ends with WFinish.
  if (FStep == StepTemplate) {
    if (SelectedTemplate().isEmpty()) return;
    // The template's format is read first, so RefreshPage(true) shows its size and not the last
    // custom one.
    ReadTemplateFormat();
    ShowStep(StepPage);
    RefreshPage(true);
  }
}

void TWWizardCreateProject::PrevStep() {
  WHint->HideHint();
  // The project mode has no template step, so Back from the page goes to the type step there.
  if (FStep == StepPage && FMode != TWizardCreateProjectType::wcpProject)
    ShowStep(StepTemplate);
  else
    ShowStep(StepType);
}

void TWWizardCreateProject::OnTabChosen(int Index) {
  // -1 means no tab is current.
  if (Index < 0) return;
  WHint->HideHint();
  ShowStep(Index);
}

// ------------------------------------------------------------------ templates

void TWWizardCreateProject::FillCategories() {
  FCategories.clear();
  QStringList Paths;
  ManagerFolder().EnumPath(Paths, KindFolder(FMode), TManagerFolderFlag{mffBase, mffAdvance, mffSubFolder});
  ManagerFolder().EnumExpand(Paths, TManagerFolderFlag{mffBase, mffAdvance});
  // Blocked so clearing and adding rows does not call FillTemplates for each; it is called once at
  // the end.
  const QSignalBlocker Block(WCategoryList);
  WCategoryList->clear();
  for (const QString& P : Paths) {
    // FCategories runs parallel to the list rows: row i's folder is FCategories[i].
    FCategories.append(FolderNormalize(P));
    WCategoryList->addItem(LanguageFolderCaption(FolderNormalize(P)));
  }
  // The first category is chosen when there is one; -1 leaves none chosen.
  WCategoryList->setCurrentRow(FCategories.isEmpty() ? -1 : 0);
  FillTemplates();
}

void TWWizardCreateProject::FillTemplates() {
  WTemplateView->Clear();
  const int Row = WCategoryList->currentRow();
  if (Row >= 0 && Row < FCategories.size()) {
    QStringList Folders;
    // The category's folders are gathered from the base and advance data folders, with subfolders
    // recursively.
    ManagerFolder().EnumPath(Folders, FCategories[Row],
                             TManagerFolderFlag{mffBase, mffAdvance, mffRootFolder, mffSubFolder, mffRecursive});
    QStringList Images;
    for (const QString& F : Folders) Images.append(TemplateImages(F));
    // An image found through more than one folder is shown once.
    Images.removeDuplicates();
    WTemplateView->AddFiles(Images);
    // Selecting the first thumbnail lets WNext enable without a click.
    if (!Images.isEmpty()) WTemplateView->setCurrentIndex(WTemplateView->model()->index(0, 0));
  }
  // Any refill makes the preview stale and schedules a validation.
  Changed();
}

QString TWWizardCreateProject::SelectedTemplate() const {
  // In project mode no template is ever selected, so an empty result also means "no template".
  if (FMode != TWizardCreateProjectType::wcpLayout && FMode != TWizardCreateProjectType::wcpTemplate) return {};
  const QStringList Files = WTemplateView->SelectedFiles();
  // The view is single-select, so the first selected file is the template.
  return Files.isEmpty() ? QString() : ArchiveOf(Files.first());
}

void TWWizardCreateProject::ReadTemplateFormat() {
  // The template's own format becomes the custom one; one that cannot be read changes nothing.
  THeadlessHost Host;
  // The template loads into a separate headless project; the main project is not touched here.
  TGR32_QvoProjectView Temp(&Host);
  if (FMain) {
    Temp.SetCompanyName(FMain->CompanyName());
    Temp.SetProgramName(FMain->ProgramName());
  }
  // A template that fails to load or has no pages leaves every remembered value as it was.
  if (!Temp.Load(SelectedTemplate(), false) || Temp.Pages().Count() == 0) return;
  const TGR32_PageFormat& F = Temp.Pages().Items(0)->PageFormat();
  // The first entry of each value; a value no entry holds is offered as an entry of its own.
  const int U = UnitsIndexOf(FManager, F.Units());
  const int Q = QualityIndexOf(FManager, F.Quality());
  // A value found among the presets takes that preset's caption; any other value gets a caption of
  // its own, which OfferOwnEntries then adds to the list.
  FLastPageUnits = U >= 0 ? FManager.Units().Items(U).Caption() : OwnUnitsCaption(F.Units());
  FLastPageQuality = Q >= 0 ? FManager.Quality().Items(Q).Caption() : OwnQualityCaption(F.Quality());
  // OfferOrientation returns the button that stands for the template's orientation, enabling one
  // if needed; that button's caption becomes the remembered orientation.
  FLastPageOrientation = (OfferOrientation(F.Orientation()) == 0 ? WOrientation1Edit : WOrientation2Edit)->text();
  // Giving the exact resolution makes a newly added quality entry hold the template's value, not
  // the one read back from its caption.
  OfferOwnEntries(F.Quality());
  FUnits = F.Units();
  FWidth.SetValue(F.Width(), F.Units());
  FHeight.SetValue(F.Height(), F.Units());
  // Sizes are stored in the template's own units, and their text becomes the remembered width and
  // height.
  FLastPageWidth = FWidth.Text();
  FLastPageHeight = FHeight.Text();
  const QSignalBlocker Block(WEditPreset);
  // The preset list goes back to FLastId without a signal; RefreshPage later selects a preset only
  // if all five values match one.
  WEditPreset->setCurrentIndex(FLastId);
}

// ------------------------------------------------------------------ page step

void TWWizardCreateProject::ExecuteRefresh() {
  // Refilling the lists must not reach the handlers.
  const QSignalBlocker B1(WEditPreset), B2(WEditUnits), B3(WEditQuality);
  WEditPreset->clear();
  // Row 0 is the custom entry and preset i sits at row i+1, which is why OnPresetChosen and
  // OnPresetEditor shift by one.
  WEditPreset->addItem(Msg(u"LANG_CUSTOM_PAGE_FORMAT"));
  for (const TManagerPagePreset& P : FManager.Page()) WEditPreset->addItem(P.Caption());
  WEditPreset->setCurrentIndex(FLastId);
  // All five values must be remembered; if any one is empty, the first preset, when there is one,
  // replaces all five.
  const bool Remembered = !FLastPageWidth.isEmpty() && !FLastPageHeight.isEmpty() && !FLastPageUnits.isEmpty() &&
                          !FLastPageQuality.isEmpty() && !FLastPageOrientation.isEmpty();
  if (!Remembered && FManager.Page().Count() > 0) {
    const TManagerPagePreset& P = FManager.Page().Items(0);
    FLastPageWidth = P.Width();
    FLastPageHeight = P.Height();
    FLastPageUnits = P.Units();
    FLastPageQuality = P.Quality();
    FLastPageOrientation = P.Orientation();
  }
  WEditUnits->clear();
  FUnitsValues.clear();
  // FUnitsValues and FQualityValues run parallel to the combo rows; SelectedUnits and SelectedDpi
  // read them by current row.
  for (const TManagerUnitsPreset& E : FManager.Units()) {
    WEditUnits->addItem(E.Caption());
    FUnitsValues.push_back(E.Value());
  }
  WEditQuality->clear();
  FQualityValues.clear();
  for (const TManagerQualityPreset& E : FManager.Quality()) {
    WEditQuality->addItem(E.Caption());
    FQualityValues.push_back(E.Value());
  }
  QRadioButton* Buttons[2] = {WOrientation1Edit, WOrientation2Edit};
  for (int I = 0; I < 2; ++I) {
    const bool Entry = I < FManager.Orientation().Count();
    Buttons[I]->setText(Entry ? FManager.Orientation().Items(I).Caption() : QString());
    Buttons[I]->setEnabled(Entry);
    FOrientationValues[I] = Entry ? FManager.Orientation().Items(I).Value() : TGR32_PageFormatOrientation(I);
  }
  // Remembered captions missing from the presets are appended, so RefreshPage can select them.
  OfferOwnEntries();
  const int U = WEditUnits->findText(FLastPageUnits, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // FUnits changes only when the remembered units caption is listed; otherwise it keeps its
  // previous value.
  if (U >= 0) FUnits = FUnitsValues[size_t(U)];
  FWidth.SetText(FLastPageWidth, FUnits);
  FHeight.SetText(FLastPageHeight, FUnits);
  // true writes the remembered texts into the size fields.
  RefreshPage(true);
}

void TWWizardCreateProject::OfferOwnEntries(std::optional<float> ExactDpi) {
  const QSignalBlocker B1(WEditUnits), B2(WEditQuality);
  const auto Listed = [](const QComboBox* List, const QString& Caption) {
    // Exact, case-sensitive matching, the same rule RefreshPage uses to select a row.
    return List->findText(Caption, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
  };
  if (!Listed(WEditUnits, FLastPageUnits))
    if (const auto Units = OwnUnitsValue(FLastPageUnits)) {
      WEditUnits->addItem(FLastPageUnits);
      FUnitsValues.push_back(*Units);
    }
  if (!Listed(WEditQuality, FLastPageQuality))
    if (const auto Dpi = OwnQualityValue(FLastPageQuality)) {
      WEditQuality->addItem(FLastPageQuality);
      // ExactDpi, when given, wins over the value read from the caption.
      FQualityValues.push_back(ExactDpi.value_or(*Dpi));
    }
  const auto Shown = [this](const QRadioButton* B) { return B->isEnabled() && B->text() == FLastPageOrientation; };
  // When no enabled button shows the remembered orientation but it equals one of the default
  // captions, a button is claimed for that orientation; index 1 is portrait, index 0 landscape.
  if (!Shown(WOrientation1Edit) && !Shown(WOrientation2Edit))
    for (int Kind = 0; Kind < 2; ++Kind)
      if (!FLastPageOrientation.isEmpty() && FLastPageOrientation == FOrientationDefaults[Kind]) {
        OfferOrientation(Kind == 1 ? TGR32_PageFormatOrientation::pfoPortrait
                                   : TGR32_PageFormatOrientation::pfoLandscape);
        break;
      }
}

int TWWizardCreateProject::OfferOrientation(TGR32_PageFormatOrientation Orientation) {
  QRadioButton* Buttons[2] = {WOrientation1Edit, WOrientation2Edit};
  for (int I = 0; I < 2; ++I)
    if (Buttons[I]->isEnabled() && FOrientationValues[I] == Orientation) return I;
  // A button no entry stands for takes it, else the one of its kind.
  const int Kind = Orientation == TGR32_PageFormatOrientation::pfoPortrait ? 1 : 0;
  // For portrait (Kind 1): a disabled button 1 is taken; else a disabled button 0; with both
  // enabled, button 1 is overwritten.
  const int I = !Buttons[Kind]->isEnabled() ? Kind : !Buttons[1 - Kind]->isEnabled() ? 1 - Kind : Kind;
  // The caption is the default of the orientation's kind, whichever button gets it.
  Buttons[I]->setText(FOrientationDefaults[Kind]);
  Buttons[I]->setEnabled(true);
  FOrientationValues[I] = Orientation;
  return I;
}

std::optional<float> TWWizardCreateProject::SelectedDpi() const {
  const int Q = WEditQuality->currentIndex();
  // No selection, or a row past the parallel list, gives no value.
  if (Q < 0 || size_t(Q) >= FQualityValues.size()) return std::nullopt;
  return FQualityValues[size_t(Q)];
}

std::optional<TGR32_PageFormatUnits> TWWizardCreateProject::SelectedUnits() const {
  const int U = WEditUnits->currentIndex();
  if (U < 0 || size_t(U) >= FUnitsValues.size()) return std::nullopt;
  return FUnitsValues[size_t(U)];
}

void TWWizardCreateProject::RefreshPage(bool ShowFields) {
  // Setting the fields here must not call the handlers that call this method.
  const QSignalBlocker B1(WEditPreset), B2(WEditUnits), B3(WEditQuality), B4(WOrientation1Edit),
      B5(WOrientation2Edit);
  // Only while the custom entry (or nothing) is shown is a preset searched for; all five values
  // must match. Typing a preset's exact values selects that preset, while a preset the user picked
  // stays.
  if (WEditPreset->currentIndex() <= FLastId) {
    const int Match = MatchPagePreset(FManager, TFormatSeen{FLastPageWidth, FLastPageHeight, FLastPageUnits,
                                                            FLastPageQuality, FLastPageOrientation});
    WEditPreset->setCurrentIndex(Match >= 0 ? Match + 1 : FLastId);
  }
  // false comes from the field edits, so the text the user is typing is not replaced under the
  // cursor.
  if (ShowFields) {
    WEditWidth->setText(FLastPageWidth);
    WEditHeight->setText(FLastPageHeight);
  }
  // A caption not in the list leaves the combo at -1, with no selection.
  WEditUnits->setCurrentIndex(WEditUnits->findText(FLastPageUnits, Qt::MatchExactly | Qt::MatchCaseSensitive));
  WEditQuality->setCurrentIndex(WEditQuality->findText(FLastPageQuality, Qt::MatchExactly | Qt::MatchCaseSensitive));
  const bool First = WOrientation1Edit->isEnabled() && WOrientation1Edit->text() == FLastPageOrientation;
  // Second is tested only when First fails, so at most one button is checked.
  const bool Second = !First && WOrientation2Edit->isEnabled() && WOrientation2Edit->text() == FLastPageOrientation;
  // Auto-exclusive buttons cannot all be unchecked, and an orientation that fits neither button
  // must leave both clear.
  WOrientation1Edit->setAutoExclusive(false);
  WOrientation2Edit->setAutoExclusive(false);
  WOrientation1Edit->setChecked(First);
  WOrientation2Edit->setChecked(Second);
  WOrientation1Edit->setAutoExclusive(true);
  WOrientation2Edit->setAutoExclusive(true);
  // FUnits follows the units row when one is selected.
  if (const auto U = SelectedUnits()) FUnits = *U;
  WLabelUnits->setText(WEditUnits->currentText());
  // Every refresh invalidates the preview.
  Changed();
}

void TWWizardCreateProject::Changed() {
  // Until the timer's Validate runs, the preview is stale, WFinish stays off and, on the template
  // step, so does WNext.
  FPreviewCurrent = false;
  WHint->HideHint();
  WFinish->setEnabled(false);
  if (FStep == StepTemplate) WNext->setEnabled(false);
  WValidator->start();
}

void TWWizardCreateProject::OnPresetChosen(int Index) {
  // The custom row, or a row past the presets, keeps the values and only refreshes.
  if (Index > FLastId && Index - 1 < FManager.Page().Count()) {
    const TManagerPagePreset& P = FManager.Page().Items(Index - 1);
    FLastPageWidth = P.Width();
    FLastPageHeight = P.Height();
    FLastPageUnits = P.Units();
    FLastPageQuality = P.Quality();
    FLastPageOrientation = P.Orientation();
    const int U = UnitsIndexOf(FManager, P.Units());
    // Units the presets do not list leave the sizes read in the current units.
    const TGR32_PageFormatUnits Units = U >= 0 ? FManager.Units().Items(U).Value() : FUnits;
    FWidth.SetText(P.Width(), Units);
    FHeight.SetText(P.Height(), Units);
  }
  RefreshPage(true);
}

void TWWizardCreateProject::OnSizeEdited() {
  {
    const QSignalBlocker Block(WEditPreset);
    // Typing a size shows the custom entry; RefreshPage may select a preset again if the values
    // match one.
    WEditPreset->setCurrentIndex(FLastId);
  }
  FLastPageWidth = WEditWidth->text();
  FLastPageHeight = WEditHeight->text();
  FWidth.SetText(FLastPageWidth, FUnits);
  FHeight.SetText(FLastPageHeight, FUnits);
  // false keeps the fields as the user typed them.
  RefreshPage(false);
}

void TWWizardCreateProject::OnUnitsChosen(int Index) {
  if (Index < 0 || size_t(Index) >= FUnitsValues.size()) return;
  const TGR32_PageFormatUnits Units = FUnitsValues[size_t(Index)];
  // The sizes keep their length in the selected unit; without a resolution pixels cannot convert
  // and the numbers then stay as they are.
  const double Dpi = SelectedDpi().value_or(0);
  // A width of 210 in millimetres becomes 21 in centimetres. When Convert fails, as for pixels
  // with no resolution (0), the remembered text is kept and read in the new units.
  for (auto [Number, Last] : {std::pair{&FWidth, &FLastPageWidth}, std::pair{&FHeight, &FLastPageHeight}}) {
    if (Number->Convert(Units, Dpi))
      *Last = Number->Text();
    else
      Number->SetText(*Last, Units);
  }
  {
    const QSignalBlocker Block(WEditPreset);
    WEditPreset->setCurrentIndex(FLastId);
  }
  // The chosen row's caption is remembered, since RefreshPage selects rows by caption.
  FLastPageUnits = WEditUnits->itemText(Index);
  FUnits = Units;
  RefreshPage(true);
}

void TWWizardCreateProject::OnQualityChosen(int Index) {
  // Changing the resolution does not convert the sizes.
  if (Index < 0) return;
  {
    const QSignalBlocker Block(WEditPreset);
    WEditPreset->setCurrentIndex(FLastId);
  }
  FLastPageQuality = WEditQuality->itemText(Index);
  RefreshPage(false);
}

void TWWizardCreateProject::OnOrientationClicked(int Button) {
  {
    const QSignalBlocker Block(WEditPreset);
    WEditPreset->setCurrentIndex(FLastId);
  }
  // The caption, not the index, is remembered, because RefreshPage and OfferOwnEntries match
  // orientations by text.
  FLastPageOrientation = (Button == 0 ? WOrientation1Edit : WOrientation2Edit)->text();
  RefreshPage(false);
}

void TWWizardCreateProject::OnPresetEditor() {
  TWEditorPreset Editor(this);
  // The editor works on FManager itself; a cancelled editor changes nothing here.
  if (!Editor.ExecuteShow(FManager)) return;
  const int Selected = Editor.SelectedIndex();
  // A failed save only warns: the edited presets stay in memory and are used.
  if (!FManager.SaveSon()) ShowWarning(this, FManager.LastError());
  // The lists are rebuilt from the edited presets; the remembered values stay.
  ExecuteRefresh();
  if (Selected >= 0 && Selected < FManager.Page().Count()) {
    {
      const QSignalBlocker Block(WEditPreset);
      // Row Selected+1, because of the custom row; the signal is blocked, so OnPresetChosen is
      // called directly.
      WEditPreset->setCurrentIndex(Selected + 1);
    }
    OnPresetChosen(Selected + 1);
  }
}

void TWWizardCreateProject::Validate() {
  // A direct call, such as from a double-click, also drops any pending timed run.
  WValidator->stop();
  WHint->HideHint();
  if (FStep == StepTemplate) {
    // The hint points at the first missing choice: the category, then the template.
    if (WCategoryList->currentRow() < 0)
      WHint->ShowHint(WCategoryList, Msg(u"LANG_SELECT_GROUP"));
    else if (SelectedTemplate().isEmpty())
      WHint->ShowHint(WTemplateView, Msg(u"LANG_SELECT_TEMPLATE"));
    WNext->setEnabled(!SelectedTemplate().isEmpty());
    return;
  }
  // The type step has nothing to check.
  if (FStep != StepPage) return;
  const auto Units = SelectedUnits();
  const auto Dpi = SelectedDpi();
  // -1 when neither button is checked.
  const int Orientation = WOrientation1Edit->isChecked() ? 0 : WOrientation2Edit->isChecked() ? 1 : -1;
  // Each failure shows its hint at the field and leaves the preview stale, so WFinish stays off.
  const auto Bad = [this](QWidget* Field) {
    WHint->ShowHint(Field, Msg(u"LANG_BAD_VALUE"));
    FPreviewCurrent = false;
    WFinish->setEnabled(false);
  };
  // The order of the checks decides which field gets the hint: units, resolution, width, height,
  // then orientation.
  if (!Units) return Bad(WEditUnits);
  if (!Dpi) return Bad(WEditQuality);
  if (!PageSideValid(WEditWidth->text(), *Units, *Dpi)) return Bad(WEditWidth);
  if (!PageSideValid(WEditHeight->text(), *Units, *Dpi)) return Bad(WEditHeight);
  if (Orientation < 0) return Bad(WOrientation1Edit);
  const std::optional<double> W = FWidth.Value();
  const std::optional<double> H = FHeight.Value();
  // A text PageSideValid accepts but that gives no value is marked on the width field.
  if (!W || !H) return Bad(WEditWidth);
  // The preview takes the format; only then can "Готово" give it to the project.
  TGR32_CoreProject& P = WPreview->Project();
  if (TGR32_CorePage* Page = P.ActivePage()) {
    const THistoryDisableScope NoHistory(&P.History());
    const TProjectUpdateScope Update(P);
    TGR32_PageFormat& F = Page->PageFormat();
    // Rebuilding stays off while the five values change and runs once afterwards through
    // DoOnRebuild.
    F.SetRebuildEnable(false);
    F.SetWidth(float(*W));
    F.SetHeight(float(*H));
    F.SetUnits(*Units);
    F.SetQuality(*Dpi);
    F.SetOrientation(FOrientationValues[Orientation]);
    F.SetRebuildEnable(true);
    F.DoOnRebuild();
  }
  // Only a fully valid format makes the preview current and enables WFinish.
  FPreviewCurrent = true;
  WFinish->setEnabled(true);
}

const TGR32_PageFormat* TWWizardCreateProject::PreviewFormat() const {
  const TGR32_CorePage* Page = WPreview->Project().ActivePage();
  // Null when the preview has no active page.
  return Page ? &Page->PageFormat() : nullptr;
}

QStringList TWWizardCreateProject::LastValues() const {
  // The order is width, height, units, resolution, orientation.
  return {FLastPageWidth, FLastPageHeight, FLastPageUnits, FLastPageQuality, FLastPageOrientation};
}

// ------------------------------------------------------------------ result

bool TWWizardCreateProject::Apply(TGR32_CoreProject& Main, ProjectView* View) {
  const TGR32_PageFormat* Format = PreviewFormat();
  // The format is used only when the preview holds the latest valid values.
  if (!Format || !FPreviewCurrent) return false;
  std::optional<TProgressScope> Progress;
  // A progress window shows only when the program has one.
  if (TWProgressBar* Bar = ProgramProgress()) Progress.emplace(*Bar, parentWidget(), Msg(u"LANG_CREATE_PROJECT"), QString());
  const TProjectUpdateScope Update(Main, false);
  // As the file flows load: no rendering of half a project, the view showing its last picture.
  const TRenderingOffScope NoRendering(&Main, View && &View->Project() == &Main ? View : nullptr);
  const THistoryDisableScope NoHistory(&Main.History());
  if (FMode == TWizardCreateProjectType::wcpProject) {
    // A clean project: cleared, under the default name, with one page in the preview's format.
    Main.Clear(true);
    Main.SetPath(TGR32_CoreProject::DefaultProjectName());
    TGR32_CorePage& Page = Main.Pages().CreatePage();
    Main.SetActivePage(&Page);
    Page.PageFormat().Assign(*Format);
  } else {
    // The open project stays until the template has loaded whole; under its default name, so
    // that the next save asks for one and never overwrites the template.
    if (!Main.Load(SelectedTemplate(), false)) {
      // The progress window closes before the warning, so the message is not hidden under it.
      Progress.reset();
      ShowWarning(parentWidget(), Msg(u"LANG_PROJECT_LOAD_BAD"));
      return false;
    }
    // Every page of the loaded template takes the chosen format.
    for (int I = 0; I < Main.Pages().Count(); ++I) Main.Pages().Items(I)->PageFormat().Assign(*Format);
  }
  // The new project is unsaved and unmodified with an empty history, so undo cannot reach back to
  // what was there before.
  Main.SetSaved(false);
  Main.SetModifed(false);
  Main.History().Clear();
  return true;
}

bool RunNewProjectWizard(QWidget* Main, TGR32_CoreProject& Project, ProjectView* View) {
  // A wizard per call, with the default preset manager; its destructor stores the remembered
  // values when this returns.
  TWWizardCreateProject Wizard(Main);
  return Wizard.ExecuteShow(Project, View);
}

}  // namespace mozaro::app
