// The main window's start-up, initialisation, refresh and file flows.
#include "app/main/MozaroMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "app/dialogs/Recovery.h"
#include "app/dialogs/RequestOpen.h"
#include "app/dialogs/SaveAsImage.h"
#include "app/dialogs/TemplateInstall.h"
#include "app/dialogs/Wallpaper.h"
#include "app/dialogs/WizardCreateProject.h"
#include "app/lang/LanguageStartup.h"
#include "app/main/Autosave.h"
#include "app/main/MozaroApplication.h"
#include "app/main/SkinPalette.h"
#include "app/toolkit/DialogSaved.h"
#include "app/toolkit/Global.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/Settings.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/ProjectView.h"
#include "app/view/RenderingOffScope.h"
#include "catalogues/CatalogueFiles.h"
#include "catalogues/TManagerPreset.h"
#include "components/ImageFile.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "history/THistoryDisableScope.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

/// Setting names and defaults of the look.
const QString SkinValue = QStringLiteral("Skin");
const QString IconValue = QStringLiteral("Icon");
const QString MarkerValue = QStringLiteral("Marker");
const QString CursorValue = QStringLiteral("Cursor");
const QString SkinDefault = QStringLiteral("Skin/Office 2007 Black");
const QString IconDefault = QStringLiteral("Icon/Standart");
const QString MarkerDefault = QStringLiteral("Marker/Classic");
const QString CursorDefault = QStringLiteral("Cursor/Standart");

const QString ProjectFilter = QStringLiteral("Collage Project (*.cpf)");
const QString OpenFilter =
    QStringLiteral("All Collage (*.cpf *.ctf);;Collage Project (*.cpf);;Collage Template (*.ctf)");

bool IsTemplateFile(const QString& Name) { return Name.toLower().endsWith(QLatin1String(TemplateExtension)); }

/// The name a project is saved under: ".cpf" appended unless it ends so (in any case).
QString WithProjectExtension(const QString& Name) {
  // An empty name comes back empty, so a cancelled dialog stays a cancel. The test ignores case:
  // "Album" gains ProjectExtension, while a name already ending in that extension in upper case is
  // returned unchanged.
  if (Name.isEmpty() || Name.toLower().endsWith(QLatin1String(ProjectExtension))) return Name;
  return Name + QLatin1String(ProjectExtension);
}

}  // namespace

// ------------------------------------------------------------------ parts

TGR32_CoreProject& TWMozaroMain::Project() const { return FView->Project(); }

bool TWMozaroMain::Busy() { return IsBusy(); }

// ------------------------------------------------------------------ start-up

void TWMozaroMain::DoStartup() {
  // The window starts at its minimum size and accepts drops; dragEnterEvent and dropEvent below
  // answer them.
  resize(minimumSize());
  setAcceptDrops(true);
  // The company and program names are set on the project before Loaded() and before history is
  // switched on, so none of this start-up work becomes an undo step.
  Project().SetCompanyName(QStringLiteral("Tessaly"));
  Project().SetProgramName(QStringLiteral("Mozaro"));
  Project().Loaded();
  Project().History().SetEnable(true);
  // Runs the same full initialisation that a change of skin or marker later repeats.
  DoInitialization();
}

void TWMozaroMain::DoInitialization() {
  // Data folders must exist before the language and catalogue files are looked up in them.
  SetupDataFolders();
  TManagerFolder& Folders = ManagerFolder();
  // The language loader gets the window as parent only once it is shown, and shows its own error
  // only in interactive mode. Otherwise a failure is only logged and the built-in texts stay.
  if (!InitLanguage(isVisible() ? this : nullptr, /*ShowError=*/FInteractive) && !FInteractive)
    qWarning("the language file cannot be read: built-in texts");

  // The user's copies of the catalogues, then the catalogues themselves.
  if (!ManagerPreset().LoadSon(UserCatalogueFile(LanguageFileName(PresetFileName))))
    qWarning("page presets: %s", qPrintable(ManagerPreset().LastError()));
  // The recent-projects file path is kept, because RememberProject rewrites this file after every
  // successful open or save.
  FProjectsFile = UserCatalogueFile(ProjectsFileName.toString());
  // An unreadable or absent list starts empty rather than half loaded.
  if (!FProjects.LoadSon(FProjectsFile)) FProjects.Clear();
  {
    // The environment is loaded with history off, so restoring the user's settings is never
    // offered as an undo.
    const THistoryDisableScope NoHistory(&Project().History());
    static_cast<void>(Project().LoadEnvSon(UserCatalogueFile(EnvFileName.toString())));
  }
  static_cast<void>(Folders);

  // Texts come first, so the menus built next by skin, icon and marker get their captions.
  // DoRefreshProject runs before DoRefresh so the recent list and title are current when the
  // enable states are read.
  DoInitLanguage();
  DoInitSkin();
  DoInitIcon();
  DoInitMarker();
  DoRefreshProject();
  DoRefresh();
}

void TWMozaroMain::DoInitLanguage() {
  const bool ShowProgress = isVisible();
  // The progress box is shown only when the window is visible; at first start-up nothing is on
  // screen to parent it.
  if (ShowProgress) FProgress->ExecuteShow(this, Msg(u"LANG_DO_APPLY"), QString());
  LoadWindowTexts(this);
  NameContainers();
  FProgress->ExecuteInit();
  // The language submenu is hidden whenever texts are loaded, so no language choice is offered
  // from the menu.
  if (auto* Language = findChild<QMenu*>(QStringLiteral("WMenuSettingLanguage"))) Language->menuAction()->setVisible(false);
  setWindowTitle(Msg(u"LANG_MAIN_CAPTION"));
  if (ShowProgress) FProgress->ExecuteHide();
}

void TWMozaroMain::BuildFolderMenu(const char* MenuName, const QString& Folder, const QString& Current,
                                   void (TWMozaroMain::*Choose)(int)) {
  // A menu that is not in the form is skipped silently.
  auto* Menu = findChild<QMenu*>(QString::fromLatin1(MenuName));
  if (!Menu) return;
  Menu->clear();
  // Clearing the menu removes its actions but not the old action group, which would still hold
  // stale actions; its direct-child groups are deleted before a fresh one is made.
  qDeleteAll(Menu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
  // One choice at a time: choosing the checked entry again leaves it checked (and does nothing).
  auto* Choices = new QActionGroup(Menu);
  Choices->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  QStringList Paths;
  ManagerFolder().EnumPath(Paths, Folder, TManagerFolderFlag{mffBase, mffSubFolder});
  ManagerFolder().EnumExpand(Paths, TManagerFolderFlag{mffBase});
  // Comparison ignores case and goes through FolderNormalize on both sides, so "Skin/X" and
  // "skin/x/" mark the same entry as checked.
  const QString Wanted = FolderNormalize(Current).toLower();
  for (int I = 0; I < Paths.size(); ++I) {
    const QString Path = FolderNormalize(Paths[I]);
    QString Caption = LanguageFolderCaption(Path);
    auto* A = Menu->addAction(Caption);
    Choices->addAction(A);
    A->setObjectName(QString::fromLatin1(MenuName) + QStringLiteral("_%1").arg(I));
    A->setCheckable(true);
    A->setChecked(Path.toLower() == Wanted);
    // The handler gets the index, not the path: ChooseSkin and ChooseMarker enumerate the folder
    // again and pick entry I, so both listings must come out in the same order.
    connect(A, &QAction::triggered, this, [this, Choose, I] { (this->*Choose)(I); });
  }
  // With no entries found the submenu is disabled rather than shown empty.
  Menu->menuAction()->setEnabled(!Paths.isEmpty());
}

void TWMozaroMain::DoInitSkin() {
  // The stored skin, or the default skin when none is stored, normalised the same way the menu
  // compares it.
  const QString Skin = FolderNormalize(RegReadString(SkinValue, SkinDefault));
  BuildFolderMenu("WMenuSettingSkin", QStringLiteral("Skin/"), Skin, &TWMozaroMain::ChooseSkin);
  const QString Folder = ManagerFolder().PathCollapse(Skin, TManagerFolderFlag{mffBase});
  QString Sheet;
  // The skin folder supplies an optional Skin.qss; when it cannot be read, the sheet is empty and
  // the application style sheet is reset.
  QFile Qss(Folder + QStringLiteral("Skin.qss"));
  if (Qss.open(QIODevice::ReadOnly)) Sheet = QString::fromUtf8(Qss.readAll());
  if (auto* App = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // The custom style is installed only once; later skin changes reuse it and only replace
    // palette and sheet.
    if (!qobject_cast<TMozaroStyle*>(App->style())) App->setStyle(new TMozaroStyle);
    App->setPalette(SkinPalette(Sheet));
    App->setStyleSheet(Sheet);
  }
  TGR32_CoreProject& P = Project();
  // The background is part of the project. History is off and updates are batched, so loading a
  // skin adds no undo step and causes one redraw.
  const THistoryDisableScope NoHistory(&P.History());
  const TProjectUpdateScope Update(P);
  const QString Background = Folder + QStringLiteral("Background.jpg");
  // A skin without Background.jpg, or one whose image fails to load, leaves a 0×0 background
  // rather than the previous skin's picture.
  if (!QFileInfo(Background).isFile() || !P.Background().LoadImageEn(Background)) P.Background().SetSize(0, 0);
  P.Background().Changed();
}

// Every menu entry runs through here; a click while a long job runs is ignored.
void TWMozaroMain::ChooseSkin(int Index) {
  if (Busy()) return;
  QStringList Paths;
  ManagerFolder().EnumPath(Paths, QStringLiteral("Skin/"), TManagerFolderFlag{mffBase, mffSubFolder});
  // The index comes from the menu built earlier; an entry that no longer exists in the new listing
  // is ignored.
  if (Index < 0 || Index >= Paths.size()) return;
  const QString Path = FolderNormalize(ManagerFolder().PathExpand(Paths[Index], TManagerFolderFlag{mffBase}));
  // Choosing the skin already in use does nothing, which avoids a full re-initialisation.
  if (Path.toLower() == FolderNormalize(RegReadString(SkinValue, SkinDefault)).toLower()) return;
  RegWriteString(SkinValue, Path);
  // The whole initialisation runs again, so menus, style, icons and markers all follow the new
  // setting.
  DoInitialization();
}

// Same flow as ChooseSkin, for the Marker setting and folder.
void TWMozaroMain::ChooseMarker(int Index) {
  if (Busy()) return;
  QStringList Paths;
  ManagerFolder().EnumPath(Paths, QStringLiteral("Marker/"), TManagerFolderFlag{mffBase, mffSubFolder});
  if (Index < 0 || Index >= Paths.size()) return;
  const QString Path = FolderNormalize(ManagerFolder().PathExpand(Paths[Index], TManagerFolderFlag{mffBase}));
  if (Path.toLower() == FolderNormalize(RegReadString(MarkerValue, MarkerDefault)).toLower()) return;
  RegWriteString(MarkerValue, Path);
  DoInitialization();
}

void TWMozaroMain::DoInitIcon() {
  // The icon set has no menu in this code; only the stored setting or its default picks the
  // folder.
  const QString Folder =
      ManagerFolder().PathCollapse(FolderNormalize(RegReadString(IconValue, IconDefault)), TManagerFolderFlag{mffBase});
  // Which picture of the icon set each control shows.
  struct TIcon {
    const char* Control;
    const char* File;
  };
  // Several controls share one picture, and one name may be an action or a tool button; the loop
  // below tries both.
  static const TIcon Icons[] = {
      {"WToolBarCreate", "Common/Create.png"}, {"WToolBarOpen", "Common/Open.png"},
      {"WToolBarSave", "Common/Save.png"}, {"WToolBarUndo", "Common/Undo.png"},
      {"WToolBarRedo", "Common/Redo.png"}, {"WToolBarPrint", "Common/Print.png"},
      {"WMenuFileCreate", "Common/Create.png"}, {"WMenuFileOpen", "Common/Open.png"},
      {"WMenuFileSaveProject", "Common/Save.png"}, {"WMenuFileSaveAsProject", "Common/SaveAs.png"},
      {"WMenuFileSaveWallpaper", "Common/Desktop.png"}, {"WMenuFilePrint", "Common/Print.png"},
      {"WMenuFileExit", "Common/Exit.png"}, {"WMenuEditUndo", "Common/Undo.png"},
      {"WMenuEditRedo", "Common/Redo.png"}, {"WMenuEditCut", "Common/Cut.png"},
      {"WMenuEditCopy", "Common/Copy.png"}, {"WMenuEditPaste", "Common/Paste.png"},
      {"WPopupLayerCut", "Common/Cut.png"}, {"WPopupLayerCopy", "Common/Copy.png"},
      {"WPopupLayerPaste", "Common/Paste.png"}, {"WMenuEditPageSetup", "Page/Settings.png"},
      {"WMenuAddPicture", "Gallery/Picture.png"}, {"WMenuAddCollage", "Common/Wizard.png"},
      {"WMenuAddFrame", "Gallery/Decor.png"}, {"WMenuAddMask", "Gallery/Filter.png"},
      {"WMenuAddClipArt", "Gallery/Art.png"}, {"WMenuSettingProject", "Common/Settings.png"},
      {"WMenuSupportHelp", "Common/Help.png"}, {"WMenuSupportTutorial", "Common/Hint.png"},
      {"WMenuSupportSite", "Common/Web.png"}, {"WMenuSupportExample", "Common/Favorites.png"},
      {"WMenuSupportUpdate", "Common/refresh.png"}, {"WMenuSupportAbout", "Common/Info.png"},
      {"WMenuObjectDelete", "Layer/Delete.png"}, {"WPopupLayerDelete", "Layer/Delete.png"},
      {"WMenuObjectCrop", "Layer/Crop.png"}, {"WMenuObjectSetup", "Layer/Property.png"},
      {"WPopupLayerSetup", "Layer/Property.png"}, {"WMenuObjectUp", "Layer/Up.png"},
      {"WMenuObjectDown", "Layer/Down.png"}, {"WMenuObjectBringToFront", "Layer/ToFront.png"},
      {"WMenuObjectSendToBack", "Layer/ToBack.png"}, {"WMenuObjectFlipX", "Layer/FlipX.png"},
      {"WMenuObjectFlipY", "Layer/FlipY.png"}, {"WMenuObjectRotateInc90", "Layer/RotateClockwise.png"},
      {"WMenuObjectRotateDec90", "Layer/RotateAntiClockwise.png"},
      {"WActiveLayerUp", "Layer/Up.png"}, {"WActiveLayerDown", "Layer/Down.png"},
      {"WActiveLayerBringToFront", "Layer/ToFront.png"}, {"WActiveLayerSendToBack", "Layer/ToBack.png"},
      {"WActiveLayerCentered", "Layer/CenterAbsolute.png"}, {"WActiveLayerDec90", "Layer/RotateAntiClockwise.png"},
      {"WActiveLayerInc90", "Layer/RotateClockwise.png"}, {"WActiveLayerFlipX", "Layer/FlipX.png"},
      {"WActiveLayerFlipY", "Layer/FlipY.png"}, {"WActiveLayerDelete", "Layer/Delete.png"},
      {"WActiveLayerCrop", "Layer/Crop.png"}, {"WActiveLayerSetup", "Layer/Property.png"},
      {"WActiveLayerLock", "Layer/Lock.png"}, {"WGroupLayerCentered", "Layer/CenterAbsolute.png"},
      {"WGroupLayerAligned", "Layer/AlignLeft.png"}, {"WGroupLayerAlignedSize", "Layer/AlignMaxWidth.png"},
      {"WGroupLayerDelete", "Common/Delete.png"}, {"WActivePageResize", "Page/Settings.png"},
      {"WLayerCenteredH", "Layer/CenterHorizontal.png"}, {"WLayerCenteredV", "Layer/CenterVertical.png"},
      {"WLayerCenteredHV", "Layer/CenterAbsolute.png"}, {"WGroupLayerCenteredH", "Layer/CenterHorizontal.png"},
      {"WGroupLayerCenteredV", "Layer/CenterVertical.png"}, {"WGroupLayerCenteredHV", "Layer/CenterAbsolute.png"},
      {"WGroupLayerAlignedLeft", "Layer/AlignLeft.png"}, {"WGroupLayerAlignedTop", "Layer/AlignTop.png"},
      {"WGroupLayerAlignedRight", "Layer/AlignRight.png"}, {"WGroupLayerAlignedBottom", "Layer/AlignBottom.png"},
      {"WGroupLayerAlignedMinWidth", "Layer/AlignMinWidth.png"}, {"WGroupLayerAlignedMaxWidth", "Layer/AlignMaxWidth.png"},
      {"WGroupLayerAlignedMinHeight", "Layer/AlignMinHeight.png"},
      {"WGroupLayerAlignedMaxHeight", "Layer/AlignMaxHeight.png"},
  };
  for (const TIcon& I : Icons) {
    const QString Path = Folder + QLatin1String(I.File);
    // A file missing from the chosen set leaves that control's current icon in place.
    if (!QFileInfo(Path).isFile()) continue;
    const QIcon Icon(Path);
    // Actions are looked up first; a name with no action is taken as a tool button.
    if (QAction* A = Action(QString::fromLatin1(I.Control)))
      A->setIcon(Icon);
    else if (auto* B = findChild<QToolButton*>(QString::fromLatin1(I.Control))) {
      B->setIcon(Icon);
      // A text-only button would hide the new icon, so it is switched to icon-only; other styles
      // are kept.
      if (B->toolButtonStyle() == Qt::ToolButtonTextOnly) B->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
  }
  // The lock button shows the open lock while the layer is free and the closed one while locked.
  FLockIcons[0] = QIcon(Folder + QStringLiteral("Layer/Lock.png"));
  FLockIcons[1] = QIcon(Folder + QStringLiteral("Layer/UnLock.png"));
  // One picture per gallery section, by position: the first and third sections both use the
  // background picture.
  const char* Sections[] = {"Gallery/Background.png", "Gallery/Picture.png", "Gallery/Background.png",
                            "Gallery/Filter.png", "Gallery/Art.png"};
  for (int I = 0; I < FGallery->count(); ++I) FGallery->setItemIcon(I, QIcon(Folder + QLatin1String(Sections[I])));
}

void TWMozaroMain::DoInitMarker() {
  const QString Marker = FolderNormalize(RegReadString(MarkerValue, MarkerDefault));
  BuildFolderMenu("WMenuSettingMarker", QStringLiteral("Marker/"), Marker, &TWMozaroMain::ChooseMarker);
  // Markers and cursors are separate settings; the cursor folder goes to both the marker set and
  // the view.
  const QString MarkerFolder = ManagerFolder().PathCollapse(Marker, TManagerFolderFlag{mffBase});
  const QString CursorFolder = ManagerFolder().PathCollapse(
      FolderNormalize(RegReadString(CursorValue, CursorDefault)), TManagerFolderFlag{mffBase});
  FMarkers.Load(MarkerFolder, CursorFolder);
  FView->SetCursorFolder(CursorFolder);
  DoApplyMarker();
}

void TWMozaroMain::DoApplyMarker() {
  // The marker look is pushed onto the project, and the layer list is marked changed so the view
  // redraws with it.
  FMarkers.ApplyTo(Project());
  Project().Layers().Changed();
}

// ------------------------------------------------------------------ refresh

void TWMozaroMain::DoRefresh() {
  // Enable and check states are read from the project and from whether a layer is held in FLayer,
  // then applied in one pass.
  ApplyRefreshState(ReadRefreshState(Project(), FLayer != nullptr));
  if (auto* Lock = findChild<QToolButton*>(QStringLiteral("WActiveLayerLock")))
    if (!FLockIcons[0].isNull()) Lock->setIcon(FLockIcons[Lock->property("locked").toBool() ? 1 : 0]);
  DoRefreshStatus();
  // A load or render that hit unreadable files raised the flag; the report is queued here rather
  // than shown during the refresh.
  if (MissingFileReport()) QueueMissingFilesReport();
}

void TWMozaroMain::DoRefreshStatus() {
  TGR32_CoreProject& P = Project();
  FStatus[0]->setText(MsgWith(u"LANG_PROJECT_NAME", P.Path()));
  if (TGR32_CorePage* Page = P.ActivePage()) {
    // The size shown is the active page's original size at index 0. For example, a 3000×2000 page
    // reads "3000x2000" in the template.
    const TPoint Size = Page->PageFormat().OriginalSize(0);
    FStatus[1]->setText(MsgWith(u"LANG_PROJECT_SIZE", QStringLiteral("%1x%2").arg(Size.X).arg(Size.Y)));
    int Count = 0;
    // Only core layers not marked deleted count. Deleted layers stay in the list for undo and
    // would inflate the number.
    for (TCustomLayer* L : Page->Layers())
      if (auto* C = dynamic_cast<TGR32_CoreLayer*>(L); C && !C->Deleted()) ++Count;
    FStatus[2]->setText(MsgWith(u"LANG_PROJECT_LAYER", QString::number(Count)));
  } else {
    // With no page, the template text is shown trimmed, without a value.
    FStatus[1]->setText(Msg(u"LANG_PROJECT_SIZE").trimmed());
    FStatus[2]->setText(Msg(u"LANG_PROJECT_LAYER").trimmed());
  }
  FStatus[3]->setText(Msg(u"LANG_PROJECT_HELP"));
}

void TWMozaroMain::DoRefreshProject() {
  TGR32_CoreProject& P = Project();
  const QString Caption = Msg(u"LANG_MAIN_CAPTION");
  // The title is the caption alone for an unnamed project, otherwise "Caption - path".
  setWindowTitle(P.Path().isEmpty() ? Caption : Caption + QStringLiteral(" - ") + P.Path());

  auto* Recent = findChild<QMenu*>(QStringLiteral("WMenuFileOpenLast"));
  Recent->clear();
  for (int I = 0; I < FProjects.Count(); ++I) {
    auto* A = Recent->addAction(ShortPath(FProjects.Items(I)));
    A->setObjectName(QStringLiteral("WMenuFileOpenLast_%1").arg(I));
    A->setCheckable(true);
    // Only the first entry can be checked, and only when it is the open project: RememberProject
    // puts the latest file at the top.
    A->setChecked(I == 0 && FProjects.Items(I) == P.Path());
    connect(A, &QAction::triggered, this, [this, I, Item = QPointer<QAction>(A)] {
      if (I < FProjects.Count()) DoOpenProject(FProjects.Items(I));
      // The check mark tells which project is open, whatever the click did (a cancelled reopen
      // toggled it); a successful open has rebuilt the menu already.
      if (Item) Item->setChecked(I == 0 && I < FProjects.Count() && FProjects.Items(I) == Project().Path());
    });
  }
  Recent->menuAction()->setEnabled(FProjects.Count() > 0);

  // The start panel always has four slots; those beyond the recent list show the empty text, with
  // no tooltip and disabled.
  for (int I = 0; I < 4; ++I) {
    auto* Label = findChild<QLabel*>(QStringLiteral("WActionProjectLast_0%1").arg(I + 1));
    const bool Has = I < FProjects.Count();
    Label->setText(Has ? ShortPath(FProjects.Items(I)) : Msg(u"LANG_EMPTY"));
    Label->setToolTip(Has ? FProjects.Items(I) : QString());
    Label->setEnabled(Has);
  }
  // The start panel is shown only while the project has no path.
  ShowStartPanel(P.Path().isEmpty());
  DoRefreshStatus();
}

void TWMozaroMain::QueueMissingFilesReport() {
  // The names are taken now: the flows clear the shared list right after their refresh, before the
  // box opens.
  // A file already reported for this document is not reported again (a photo that failed is tried
  // again at every new size).
  const QStringList Files = MissingFileList(), Names = MissingFileSourceNames();
  // Each new file is paired with the name the user knows it by, falling back to the file's own
  // name when no source name is at that index.
  for (qsizetype I = 0; I < Files.size(); ++I) {
    const bool Known = FReportedFiles.contains(Files[I]) ||
                       std::any_of(FMissingFiles.begin(), FMissingFiles.end(),
                                   [&](const TMissingFile& M) { return M.Path == Files[I]; });
    // The check covers both files already shown for this document and files waiting in the queue,
    // so a report never lists the same file twice.
    if (!Known) FMissingFiles.append(TMissingFile{Files[I], Names.value(I, QFileInfo(Files[I]).fileName())});
  }
  // The flag is cleared now that its files are taken, so the next refresh does not queue them
  // again.
  SetMissingFileReport(false);
  // Never from inside a paint, a render or the refresh cycle: the box opens once the loop is free.
  if (FMissingQueued || FMissingFiles.isEmpty()) return;
  // Only one timer is pending at a time; files arriving meanwhile join FMissingFiles and go out in
  // the same box.
  FMissingQueued = true;
  QTimer::singleShot(0, this, &TWMozaroMain::ShowMissingFilesReport);
}

void TWMozaroMain::ShowMissingFilesReport() {
  // Cleared first, so a retry below or a later queue call can schedule again.
  FMissingQueued = false;
  if (FMissingFiles.isEmpty()) return;
  // While busy or under another dialog, the report waits 200 ms and goes back through the queue,
  // which schedules a fresh zero-delay show.
  if (Busy() || QApplication::activeModalWidget()) {
    QTimer::singleShot(200, this, [this] { QueueMissingFilesReport(); });
    return;
  }
  // Files are marked reported before the box opens. std::exchange empties the queue at the same
  // moment, so files found while the box is open form the next report.
  for (const TMissingFile& File : FMissingFiles) FReportedFiles.insert(File.Path);
  ShowWarning(MissingFilesReport(Project(), std::exchange(FMissingFiles, {})));
}

QString TWMozaroMain::MissingFilesReport(TGR32_CoreProject& Project, const QList<TMissingFile>& Files) {
  // Each photo by the name the user knows and the page it is on; a file that is there but cannot be
  // decoded is told apart from one that is gone.
  QStringList Missing, Unreadable;
  for (const TMissingFile& File : Files) {
    QString Line = File.Name;
    // Only the first page that still uses the file adds its caption; deleted pages are skipped.
    for (const auto& Page : Project.Pages()) {
      if (Page->Deleted()) continue;
      QStringList Used;
      Page->GetUsesFile(Used);
      if (Used.contains(File.Path)) {
        Line += QStringLiteral(" (%1)").arg(Page->Caption());
        break;
      }
    }
    (QFileInfo(File.Path).isFile() ? Unreadable : Missing).append(Line);
  }
  QStringList Parts;
  if (!Missing.isEmpty()) Parts << Msg(u"LANG_FILE_NOT_FOUND").trimmed() + QLatin1Char('\n') + Missing.join(QLatin1Char('\n'));
  if (!Unreadable.isEmpty())
    Parts << Msg(u"LANG_FILE_NOT_READ").trimmed() + QLatin1Char('\n') + Unreadable.join(QLatin1Char('\n'));
  // Up to two sections, each a heading over one name per line, separated by a blank line; no files
  // gives an empty string.
  return Parts.join(QStringLiteral("\n\n"));
}

void TWMozaroMain::ShowWarning(const QString& Text) {
  // In interactive mode a message box is shown; otherwise the text only goes to the log.
  if (FInteractive)
    app::ShowWarning(this, Text);
  else
    qWarning("%s", qPrintable(Text));
}

// ------------------------------------------------------------------ file flows

bool TWMozaroMain::AskSaveChanges() {
  TGR32_CoreProject& P = Project();
  // Nothing to lose when the project is saved or has no pages, so the flow may go on without
  // asking.
  if (P.Saved() || P.Pages().Count() == 0) return true;
  TWDialogSaved Prompt(this);
  switch (Prompt.ExecuteShow()) {
    case TWDialogSaved::Yes:
      // The flow goes on only when the work the user asked to keep is kept.
      DoSaveProject(TSaveDialogType::sdtProject);
      // Saved() is read again after the save: a cancelled Save As or a failed write stops the
      // calling flow.
      return Project().Saved();
    case TWDialogSaved::No:
      // The user threw the changes away: so goes their copy.
      FAutosave->Discard();
      return true;
    // Any other answer, such as closing the prompt, cancels the calling flow.
    default:
      return false;
  }
}

QString TWMozaroMain::DefaultOpenFile(const QString& Caption, const QString& Filter) {
  QFileDialog::Options Options;
  if (UseWidgetDialogs()) Options |= QFileDialog::DontUseNativeDialog;
  // The dialog starts in the folder of the last project opened or saved, or the home folder when
  // none is stored.
  return QFileDialog::getOpenFileName(this, Caption, RegReadString(QString::fromLatin1(ProjectFolderValue), QDir::homePath()),
                                      Filter, nullptr, Options);
}

QString TWMozaroMain::SaveStartPath() {
  const QString Path = Project().Path();
  // A real project path is offered as it stands. The default name, templates and relative paths
  // fall through, because saving there would not mean the user's own file.
  if (!Path.isEmpty() && Path != TGR32_CoreProject::DefaultProjectName() && !IsTemplateFile(Path) &&
      QFileInfo(Path).isAbsolute())
    return Path;
  // For example, an open template ".../Wedding.ctf" gives the base "Wedding", placed in the last
  // project folder with the project extension.
  QString Name = QFileInfo(Path.isEmpty() ? TGR32_CoreProject::DefaultProjectName() : Path).completeBaseName();
  if (Name.isEmpty()) Name = TGR32_CoreProject::DefaultProjectName();
  QString Folder = RegReadString(QString::fromLatin1(ProjectFolderValue), QString());
  // A stored folder that no longer exists falls back to the home folder.
  if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) Folder = QDir::homePath();
  return QDir(Folder).filePath(WithProjectExtension(Name));
}

QString TWMozaroMain::DefaultSaveFile(const QString& Caption, const QString& Filter) {
  QFileDialog::Options Options = QFileDialog::DontConfirmOverwrite;
  if (UseWidgetDialogs()) Options |= QFileDialog::DontUseNativeDialog;
  // The platform's overwrite prompt is off, because it would check the name before the extension
  // is added below.
  QString Name = QFileDialog::getSaveFileName(this, Caption, SaveStartPath(), Filter, nullptr, Options);
  if (Name.isEmpty()) return Name;
  // The extension and the confirmation are ours, whatever the platform's dialog did.
  Name = WithProjectExtension(Name);
  // For example, "Trip" becomes "Trip" plus the extension. If that file exists, the user is asked
  // here, and a "no" returns empty, as a cancel does.
  if (QFileInfo::exists(Name) &&
      !TWMessageBox::Ask(this, Msg(u"LANG_WARNING"),
                         QStringLiteral("%1\n%2").arg(QFileInfo(Name).fileName(), Msg(u"LANG_FILE_REPLACE"))))
    return QString();
  return Name;
}

void TWMozaroMain::DoCreateProject() {
  // The new-project wizard cannot start over unsaved work unless the user has saved or discarded
  // it.
  if (Busy() || !AskSaveChanges()) return;
  // The held layer belongs to the document being replaced.
  FLayer.reset();
  // A test hook replaces the wizard when set.
  const bool Made = NewProjectWizard ? NewProjectWizard() : RunNewProjectWizard(this, Project(), FView);
  if (Made) {
    // Only a new document resets the shown-files list, the file stamp and the autosave's document;
    // a cancelled wizard keeps them.
    FReportedFiles.clear();
    FFileStamp.clear();
    FAutosave->NewDocument();
  }
  // A new project opens the gallery on its second section.
  if (Made && FGallery) FGallery->setCurrentIndex(1);
  // Missing files from the wizard's work are cleared after being queued by DoRefresh, in the same
  // order as the other flows.
  ClearMissingFileList();
  DoRefresh();
  DoRefreshProject();
  DoApplyMarker();
  activateWindow();
}

bool TWMozaroMain::DoOpenProject(const QString& GivenName) {
  if (Busy() || !AskSaveChanges()) return false;
  QString Name = GivenName;
  if (Name.isEmpty()) {
    // With no name given, the hook or the default dialog asks; a cancel refreshes the window and
    // returns false.
    Name = AskOpenFile ? AskOpenFile(QString(), OpenFilter) : DefaultOpenFile(QString(), OpenFilter);
    if (Name.isEmpty()) {
      ClearMissingFileList();
      DoRefreshProject();
      return false;
    }
  }
  const bool Template = IsTemplateFile(Name);
  bool Ok = false;
  QString Why;
  {
    // Progress, update batching and rendering-off are scopes: they end, in reverse order, before
    // the messages and refresh below.
    const TProgressScope Progress(*FProgress, this, Msg(u"LANG_PROJECT_LOAD"), QFileInfo(Name).absoluteFilePath());
    TGR32_CoreProject& P = Project();
    const TProjectUpdateScope Update(P, false);
    const TRenderingOffScope Rendering(&P, FView);
    // A template is loaded with the second flag false and a project with it true.
    Ok = P.Load(Name, !Template);
    if (Ok) {
      // The clipboard's layer belonged to the document that is gone; a failed open keeps both.
      FLayer.reset();
      FReportedFiles.clear();
      FAutosave->NewDocument();
      // A template has no stamp, because saving never writes over it: DoSaveProject sends a
      // template path to Save As. A project's stamp, recent entry and folder are recorded.
      if (Template)
        FFileStamp.clear();
      else
        RememberProject(P.Path());
    } else {
      Why = P.LastError();
    }
    // Markers are applied whether or not the load worked; a failed load leaves the current
    // document in place.
    DoApplyMarker();
  }
  if (!Ok) {
    // The current document stays as it was; the message says why.
    ShowWarning(Why.isEmpty() ? Msg(u"LANG_PROJECT_LOAD_BAD") : Msg(u"LANG_PROJECT_LOAD_BAD") + QStringLiteral("\n") + Why);
  }
  DoRefresh();
  // Installing is offered only after the template is open and drawn.
  if (Ok && Template) InstallOpenedTemplate();
  ClearMissingFileList();
  DoRefreshProject();
  return Ok;
}

namespace {

/// What tells one version of a file from another cheaply: its size, modification time and a hash
/// of its first and last mebibyte. Empty when the file cannot be read.
QByteArray FileStamp(const QString& Path) {
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) return {};
  constexpr qint64 Part = qint64(1) << 20;
  QCryptographicHash Hash(QCryptographicHash::Sha256);
  const qint64 Size = File.size();
  // Size and modification time go in first, so a change of either alone changes the stamp.
  Hash.addData(QByteArray::number(Size) + ' ' +
               QByteArray::number(QFileInfo(File).lastModified().toMSecsSinceEpoch()) + ' ');
  Hash.addData(File.read(Part));
  if (Size > Part && File.seek(std::max(Part, Size - Part))) Hash.addData(File.read(Part));
  return Hash.result();
}

}  // namespace

bool TWMozaroMain::MayOverwriteProjectFile(const QString& File) {
  // No question when no stamp is known, the file is gone, or it is unchanged since this program
  // last read or wrote it. Otherwise the user must agree to replace someone else's newer version.
  if (FFileStamp.isEmpty() || !QFileInfo::exists(File) || FileStamp(File) == FFileStamp) return true;
  return TWMessageBox::Ask(this, Msg(u"LANG_WARNING"),
                           QStringLiteral("%1\n%2").arg(QFileInfo(File).fileName(), Msg(u"LANG_FILE_CHANGED")));
}

void TWMozaroMain::CreateAutosave() {
  FAutosave = std::make_unique<TAutosave>(Project(), this);
  // The autosave skips its write while the window reports a long job.
  FAutosave->SetBusyPredicate([] { return Busy(); });
  FAutosave->SetInterval(ReadAutosaveInterval());
  // Every change reaches the screen through a render: the idle time starts again there.
  connect(FView, &ProjectView::Refresh, FAutosave.get(), [this] {
    if (!Project().Saved()) FAutosave->Touch();
  });
  // Only the first failure is signalled, so repeated failed autosaves do not bring one box after
  // another.
  connect(FAutosave.get(), &TAutosave::FirstFailure, this, [this](const QString& Reason) {
    ShowWarning(Msg(u"LANG_AUTOSAVE_BAD") + QStringLiteral("\n") + Reason);
  });
}

void TWMozaroMain::OfferRecovery() {
  // Only copies no running document owns are offered; with none, nothing is shown.
  const QList<TRecoveryCopy> Copies = OrphanRecoveryCopies(RecoveryFolder());
  if (Copies.isEmpty()) return;
  std::optional<TRecoveryCopy> Chosen;
  // A test hook can answer in place of the recovery dialog; no choice means no restore.
  if (AskRecovery) {
    Chosen = AskRecovery(Copies);
  } else {
    TWRecovery Window(this);
    Chosen = Window.ExecuteShow(Copies);
  }
  if (Chosen) DoRestoreCopy(*Chosen);
}

bool TWMozaroMain::DoRestoreCopy(const TRecoveryCopy& Copy) {
  if (Busy() || !AskSaveChanges()) return false;
  bool Ok = false;
  QString Why;
  {
    const TProgressScope Progress(*FProgress, this, Msg(u"LANG_PROJECT_LOAD"), Copy.Title);
    TGR32_CoreProject& P = Project();
    const TProjectUpdateScope Update(P, false);
    const TRenderingOffScope Rendering(&P, FView);
    // The archive is loaded with the second flag false, as a template is.
    Ok = P.Load(Copy.Archive, false);
    if (Ok) {
      FLayer.reset();
      FReportedFiles.clear();
      FAutosave->NewDocument();
      // The work as it was: unsaved, and bound to the user's own file, whose present state is what
      // the next save replaces. The copy stays until that save, so a second crash loses nothing.
      P.SetPath(Copy.OriginalPath.isEmpty() ? TGR32_CoreProject::DefaultProjectName() : Copy.OriginalPath);
      // Marked unsaved and modified, so AskSaveChanges prompts and a plain save writes to the
      // user's own path.
      P.SetSaved(false);
      P.SetModifed(true);
      // The stamp is the original file's state now, so a later save warns if that file changes
      // again before it.
      FFileStamp = Copy.OriginalPath.isEmpty() ? QByteArray() : FileStamp(Copy.OriginalPath);
      // The autosave takes over the restored archive as its own copy rather than starting a new
      // one.
      FAutosave->Adopt(Copy.Archive);
    } else {
      Why = P.LastError();
    }
    DoApplyMarker();
  }
  if (!Ok)
    ShowWarning(Why.isEmpty() ? Msg(u"LANG_PROJECT_LOAD_BAD") : Msg(u"LANG_PROJECT_LOAD_BAD") + QStringLiteral("\n") + Why);
  DoRefresh();
  ClearMissingFileList();
  DoRefreshProject();
  return Ok;
}

void TWMozaroMain::RememberProject(const QString& File) {
  // The stamp is taken from the file just read or written, so MayOverwriteProjectFile knows it as
  // unchanged until something else touches it.
  FFileStamp = FileStamp(File);
  FProjects.AddProject(File);
  // Failing to write the recent list only logs; the open or save itself still counts.
  if (!FProjects.SaveSon(FProjectsFile)) qWarning("recent projects: cannot write %s", qPrintable(FProjectsFile));
  // The folder becomes the start folder of the next open and save dialogs.
  RegWriteString(QString::fromLatin1(ProjectFolderValue), QFileInfo(File).absolutePath());
}

bool TWMozaroMain::SaveProjectTo(const QString& File) {
  bool Ok = false;
  {
    const TProgressScope Progress(*FProgress, this, Msg(u"LANG_PROJECT_SAVE"), File);
    TGR32_CoreProject& P = Project();
    const TRenderingOffScope Rendering(&P, FView);
    // After the write, RememberProject uses the project's own path rather than the name passed in.
    Ok = P.Save(File, true);
    if (Ok) {
      RememberProject(P.Path());
      // The document is kept where the user wants it: its recovery copy has done its job.
      FAutosave->Discard();
    }
  }
  // Pending events are handled after the progress closes, before any warning box opens.
  ProcessPendingMessages();
  if (!Ok) {
    const QString Why = Project().LastError();
    ShowWarning(Why.isEmpty() ? Msg(u"LANG_PROJECT_SAVE_BAD") : Msg(u"LANG_PROJECT_SAVE_BAD") + QStringLiteral("\n") + Why);
  }
  return Ok;
}

bool TWMozaroMain::SaveTemplateTo(const QString& Base) {
  TGR32_CoreProject& P = Project();
  bool Ok = false;
  // The user's copy of a category may not exist yet.
  if (!QDir().mkpath(QFileInfo(Base).absolutePath())) {
    ShowWarning(Msg(u"LANG_TEMPLATE_SAVE_BAD"));
    return false;
  }
  {
    const TProgressScope Progress(*FProgress, this, Msg(u"LANG_TEMPLATE_SAVE"), Base);
    const TProjectUpdateScope Update(P, false);
    const TRenderingOffScope Rendering(&P, FView);
    // Sets or clears the blank-image flag on every page, so photos are written as blanks.
    auto SetBlank = [&P](bool On) {
      for (int I = 0; I < P.Pages().Count(); ++I) {
        TGR32_CorePage* Page = P.Pages().Items(I);
        TGR32_PagePaintToFlag Flag = Page->PaintToFlag();
        if (On)
          Flag.Include(TGR32_PagePaintToFlagItem::pptfBlankImage);
        else
          Flag.Exclude(TGR32_PagePaintToFlagItem::pptfBlankImage);
        Page->SetPaintToFlag(Flag);
      }
    };
    // Blanks stay on for both the thumbnail and the save, and are cleared at the end on success
    // and failure alike.
    SetBlank(true);
    TGR32_Bitmap Thumb;
    // The 256×256 preview is taken from the active page alone; with no active page it stays empty.
    if (TGR32_CorePage* Page = P.ActivePage())
      Page->GetThumbnail(Thumb, {256, 256}, TGR32_PagePaintToFlag{TGR32_PagePaintToFlagItem::pptDesigned,
                                                                    TGR32_PagePaintToFlagItem::pptfBlankImage});
    // A template keeps blanks for the photos: writing one does not make the project saved.
    const bool Saved = P.Saved(), Modifed = P.Modifed();
    Ok = P.Save(Base + QLatin1String(TemplateExtension), false);
    // Writing a template must not mark the project as saved or clean, so both flags are put back
    // whatever the save did.
    P.SetSaved(Saved);
    P.SetModifed(Modifed);
    if (Ok) {
      QString Error;
      // An empty thumbnail counts as a failure, the same as a failed JPEG write.
      Ok = !Thumb.Empty() && Thumb.SaveImageEn(Base + QLatin1String(TemplateExtension) + QStringLiteral(".jpg"), nullptr, &Error);
      // A template without its preview is invisible in the browser: do not leave one behind.
      if (!Ok) QFile::remove(Base + QLatin1String(TemplateExtension));
    }
    SetBlank(false);
  }
  ProcessPendingMessages();
  if (!Ok) ShowWarning(Msg(u"LANG_TEMPLATE_SAVE_BAD"));
  return Ok;
}

void TWMozaroMain::InstallOpenedTemplate() {
  // A cancelled category choice installs nothing.
  const QString Base = AskTemplatePath ? AskTemplatePath() : TWTemplateInstall::Ask(this);
  if (Base.isEmpty()) return;
  TGR32_CoreProject& P = Project();
  // The installed copy is written like a saved template; the open template stays the document.
  const QString Path = P.Path();
  const bool Saved = P.Saved(), Modifed = P.Modifed();
  SaveTemplateTo(Base);
  // The template save may leave the project with the installed file's path; path and flags are
  // restored so the opened template stays the document.
  P.SetPath(Path);
  P.SetSaved(Saved);
  P.SetModifed(Modifed);
  DoRefreshProject();
}

bool TWMozaroMain::DoSaveProject(TSaveDialogType Types) {
  TGR32_CoreProject& P = Project();
  // Nothing is saved while a long job runs or when the project has no pages.
  if (Busy() || P.Pages().Count() == 0) return false;
  bool Wrote = false;
  QString Image;  // an image file the save wrote: its opening is offered
  switch (Types) {
    case TSaveDialogType::sdtProject:
      // A project with a real path is written in place: only when unsaved, and only if its file is
      // unchanged or the user agrees. A saved project returns false, as nothing was written.
      if (P.Path() != TGR32_CoreProject::DefaultProjectName() && !P.Path().isEmpty() &&
          !IsTemplateFile(P.Path())) {
        if (!P.Saved() && MayOverwriteProjectFile(P.Path())) Wrote = SaveProjectTo(P.Path());
        break;
      }
      // The default name, an empty path and a template path go on to Save As.
      [[fallthrough]];
    case TSaveDialogType::sdtAsProject: {
      // The hook's answer gets the extension added; the default dialog adds it and asks about
      // replacing.
      const QString File = AskSaveFile ? WithProjectExtension(AskSaveFile(QString(), ProjectFilter))
                                       : DefaultSaveFile(QString(), ProjectFilter);
      if (!File.isEmpty()) Wrote = SaveProjectTo(File);
      break;
    }
    case TSaveDialogType::sdtAsTemplate: {
      const QString Base = AskTemplatePath ? AskTemplatePath() : TWTemplateInstall::Ask(this);
      if (!Base.isEmpty()) Wrote = SaveTemplateTo(Base);
      break;
    }
    case TSaveDialogType::sdtAsImage:
      // The image dialogs report the written file through Image.
      Wrote = RunSaveAsImage(this, P, &Image, FProgress.get());
      break;
    case TSaveDialogType::sdtAsJPEGImage:
      Wrote = RunSaveJpeg(this, P, &Image, FProgress.get());
      break;
    case TSaveDialogType::sdtAsWallpaper:
      Wrote = RunSetWallpaper(this, P, FProgress.get());
      break;
    default:
      // sdtAsLayout: no command saves that kind; only the common ending runs.
      break;
  }
  ClearMissingFileList();
  DoRefreshProject();
  ProcessPendingMessages();
  // A written image file is offered for opening only through the hook; a project save leaves Image
  // empty.
  if (Wrote && !Image.isEmpty() && AskOpenWritten) AskOpenWritten(Image);
  DoRefresh();
  return Wrote;
}

void TWMozaroMain::DoPrintProject(const std::function<void()>& Dialog) {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  const bool Saved = P.Saved(), Modifed = P.Modifed();
  {
    const TProjectUpdateScope Update(P, true);
    // The print dialog's work runs inside one history change, ended with false on both the normal
    // and the exception path, so it adds no undo step.
    const bool Open = P.History().BeginChange();
    try {
      if (Dialog) Dialog();
    } catch (...) {
      if (Open) P.History().EndChange(false);
      throw;
    }
    // Whatever the print run changed is rolled back; no undo step is added.
    if (Open) P.History().EndChange(false);
  }
  // Flags are restored, so printing never marks the project modified or saved.
  P.SetSaved(Saved);
  P.SetModifed(Modifed);
  DoRefresh();
}

void TWMozaroMain::DoUndo() {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  {
    // Undo runs inside an update scope, so its changes draw once when the scope ends, before
    // DoRefresh.
    const TProjectUpdateScope Update(P, true);
    P.Undo();
  }
  DoRefresh();
}

void TWMozaroMain::DoRedo() {
  if (Busy()) return;
  TGR32_CoreProject& P = Project();
  {
    // Same as DoUndo, for redo.
    const TProjectUpdateScope Update(P, true);
    P.Redo();
  }
  DoRefresh();
}

void TWMozaroMain::HandOver(const QString& Path) {
  // Documents handed in are queued and opened one at a time, in order of arrival.
  FPendingDocuments.append(Path);
  OpenPending();
}

void TWMozaroMain::OpenPending() {
  if (FPendingDocuments.isEmpty()) return;
  // Never under a dialog or a long job: try again when the window is free.
  if (FSkipMessage || Busy() || QApplication::activeModalWidget() || FClosing) {
    QTimer::singleShot(250, this, &TWMozaroMain::OpenPending);
    return;
  }
  FSkipMessage = true;
  const QString Path = FPendingDocuments.takeFirst();
  // A minimised window is brought back maximised and to the front, so the open and its prompts are
  // seen.
  if (isMinimized()) showMaximized();
  raise();
  activateWindow();
  DoOpenProject(Path);
  FSkipMessage = false;
  // Further documents are opened on later loop passes, each through the same checks.
  if (!FPendingDocuments.isEmpty()) QTimer::singleShot(0, this, &TWMozaroMain::OpenPending);
}

void TWMozaroMain::DropFiles(const QStringList& Files, QPoint PagePoint, TGR32_CoreLayer* Target) {
  if (Files.isEmpty()) return;
  if (Busy() || QApplication::activeModalWidget()) {
    // The layer under the drop may be gone by then: the queued drop adds new layers.
    QTimer::singleShot(250, this, [this, Files, PagePoint] { DropFiles(Files, PagePoint, nullptr); });
    return;
  }
  // A project or template among the files is opened (the first one); nothing else is taken then.
  for (const QString& F : Files) {
    const QString Lower = F.toLower();
    // The extensions are checked ignoring case. The first project or template opens and the rest
    // of the drop is dropped with it.
    if (Lower.endsWith(QLatin1String(ProjectExtension)) || Lower.endsWith(QLatin1String(TemplateExtension))) {
      DoOpenProject(F);
      return;
    }
  }
  TGR32_CoreProject& P = Project();
  TGR32_CorePage* Page = P.ActivePage();
  // Photos need an active page; without one the drop does nothing.
  if (!Page) return;
  QStringList Photos, Refused;
  // Only the first MaxDroppedFiles names are examined. A file counts as a photo when it exists and
  // its image size can be read.
  for (const QString& F : Files.mid(0, MaxDroppedFiles)) {
    if (QFileInfo(F).isFile() && ReadImageFileSize(F).isValid())
      Photos.append(QFileInfo(F).absoluteFilePath());
    else
      Refused.append(QFileInfo(F).fileName());
  }
  // The surplus is reported as a count: 25 files over a cap of N add "… (25−N)".
  if (Files.size() > MaxDroppedFiles) Refused.append(QStringLiteral("… (%1)").arg(Files.size() - MaxDroppedFiles));
  if (!Photos.isEmpty()) {
    const TProjectUpdateScope Update(P, true);
    // All layers from one drop form a single undo step, committed once the rebuild event is
    // raised.
    THistoryChangeScope Change(P.History());
    auto* Photo = dynamic_cast<TGR32_PictureLayer*>(Target);
    // One photo dropped on an unlocked picture layer replaces that layer's picture. Several
    // photos, or a locked or non-picture target, add new layers.
    if (Photos.size() == 1 && Photo && !Photo->Lock()) {
      Photo->Picture().SetName(Photos.first());
      Page->SetActiveLayer(Photo);
    } else {
      int32_t X = PagePoint.x(), Y = PagePoint.y();
      TGR32_CoreLayer* Last = nullptr;
      for (const QString& F : Photos) {
        auto* Layer = dynamic_cast<TGR32_PictureLayer*>(Page->Layers().CreateLayer(u"TGR32_PictureLayer"));
        // If a layer cannot be created, the loop stops with the layers made so far.
        if (!Layer) break;
        // Each new layer takes the marker look first, then its picture and a default place around
        // the drop point.
        FMarkers.ApplyTo(*Layer);
        Layer->Picture().SetName(F);
        Layer->LocationDefault(X, Y);
        Last = Layer;
      }
      Page->SetActiveLayer(Last);
    }
    // The rebuild event runs before commit, so the change includes it.
    P.RefreshEvent().Rebuild(TGR32_CoreProject::KeyRebuildEvent.toString());
    Change.Commit();
  }
  DoRefresh();
  // Refused files are listed by file name after the drop, under the not-found heading.
  if (!Refused.isEmpty())
    ShowWarning(Msg(u"LANG_FILE_NOT_FOUND") + QLatin1Char('\n') + Refused.join(QLatin1Char('\n')));
}

void TWMozaroMain::closeEvent(QCloseEvent* Event) {
  // The window cannot close during a long job or when the user cancels the save prompt.
  if (Busy()) {
    Event->ignore();
    return;
  }
  if (!AskSaveChanges()) {
    Event->ignore();
    return;
  }
  // FClosing stops OpenPending from opening documents queued after this point.
  FClosing = true;
  // A clean close: the document was saved or its changes thrown away.
  FAutosave->Discard();
  Event->accept();
}

// Accepting URLs lets the drag continue over child widgets.
void TWMozaroMain::dragEnterEvent(QDragEnterEvent* Event) {
  // A drop on the window itself (outside the view) is accepted and does nothing.
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TWMozaroMain::dropEvent(QDropEvent* Event) { Event->acceptProposedAction(); }

}  // namespace mozaro::app
