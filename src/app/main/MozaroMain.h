// The editor's main window: menus, tool bar, gallery, layer panel, start panel and status bar.
#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "app/main/MarkerSet.h"
#include "app/toolkit/RecoveryCopies.h"
#include "catalogues/TManagerProject.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBox;
class QToolButton;
class QWidget;

namespace mozaro {
class TManagerPreset;
class TGR32_CoreLayer;
class TGR32_CoreProject;
class TQvo_Lang;
}

namespace mozaro::app {

class ProjectView;
class TAutosave;
class TWProgressBar;
class TWWizardGenerateCollage;

/// What a save does (the order is stored nowhere but kept as designed).
enum class TSaveDialogType : int32_t {
  sdtProject,
  sdtAsImage,
  sdtAsJPEGImage,
  sdtAsWallpaper,
  sdtAsProject,
  sdtAsLayout,
  sdtAsTemplate,
};

/// The state the refresh cycle reads from the document, gathered once per refresh so that the
/// rules themselves are plain and testable.
struct TRefreshState {
  bool Page = false;           ///< there is an active page
  bool Layer = false;          ///< the active page has an active layer
  int GroupCount = 0;          ///< layers in the group selection
  bool Clipboard = false;      ///< the internal clipboard holds a layer
  bool UndoEnable = false;
  bool RedoEnable = false;
  bool Picture = false;        ///< the active layer is a photo layer
  bool BlankPicture = false;   ///< … showing the empty-photo placeholder
  bool Clipart = false;
  bool Text = false;
  bool Shape = false;
  bool Locked = false;
  bool Turned = false;         ///< the active layer's angle is not 0 (360 counts as 0)
  bool UpEnable = false;
  bool DownEnable = false;
  bool MaskEnable = false;
  bool FrameEnable = false;
  bool ContureEnable = false;
  bool ShadowEnable = false;
  bool KeepProportions = false;  ///< the transform frame's primary drag mode keeps proportions
};

/// The main window. Every control carries its designed object name; the file flows, the commands
/// and the refresh cycle act on the project shown in `WProject`.
class TWMozaroMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TWMozaroMain(QWidget* Parent = nullptr);
  ~TWMozaroMain() override;

  /// An image file of the document that failed to load, and the name the user knows it by.
  struct TMissingFile {
    QString Path;
    QString Name;
  };
  /// The text of the missing-files report: the files that are gone ("LANG_FILE_NOT_FOUND") and those
  /// that are there but cannot be read ("LANG_FILE_NOT_READ"), each by its name and its page.
  static QString MissingFilesReport(TGR32_CoreProject& Project, const QList<TMissingFile>& Files);

  // ---------------------------------------------------------------- parts
  ProjectView& View() const { return *FView; }
  TGR32_CoreProject& Project() const;
  TWProgressBar& Progress() const { return *FProgress; }
  TManagerProject& RecentProjects() { return FProjects; }
  /// The recovery copies of the document shown.
  TAutosave& Autosave() const { return *FAutosave; }
  const TMarkerSet& Markers() const { return FMarkers; }
  /// The internal clipboard: a detached copy of the last cut or copied layer, or null.
  TGR32_CoreLayer* ClipboardLayer() const { return FLayer.get(); }
  /// A window without a user in front of it (`--screenshot`): messages go to the log instead of
  /// modal boxes, so nothing waits for a click.
  void SetInteractive(bool Value) { FInteractive = Value; }
  /// True while the progress window shows: commands and flows do nothing.
  static bool Busy();

  // ---------------------------------------------------------------- start-up and initialisation
  void DoStartup();
  void DoInitialization();
  void DoInitLanguage();
  void DoInitSkin();
  void DoInitIcon();
  void DoInitMarker();
  void DoApplyMarker();
  /// The skin or marker menu's item at Index was chosen: stores its folder and re-initialises.
  void ChooseSkin(int Index);
  void ChooseMarker(int Index);

  // ---------------------------------------------------------------- refresh
  void DoRefresh();
  void DoRefreshProject();
  void DoRefreshStatus();

  // ---------------------------------------------------------------- file flows
  /// Asks to save an unsaved project. True when the flow may go on: saved, "Нет", or nothing to
  /// ask; false for "Отмена" and for "Да" whose save was cancelled or failed.
  bool AskSaveChanges();
  void DoCreateProject();
  /// Empty Name: the open dialog asks. True when a document was opened.
  bool DoOpenProject(const QString& Name = QString());
  /// False when nothing was written (cancelled, failed, busy, no pages, already saved).
  bool DoSaveProject(TSaveDialogType Types);
  /// Runs Dialog inside one history change that is rolled back afterwards: the print bracket.
  void DoPrintProject(const std::function<void()>& Dialog = {});
  void DoUndo();
  void DoRedo();
  /// A document handed over by a later start: opened now, or queued while busy or under a modal
  /// window and opened as soon as the window is free.
  void HandOver(const QString& Path);
  /// Files dropped on the page (a file manager's drag or the photo gallery): image files become photo
  /// layers at the page point (one undo step; a single photo dropped on a photo replaces its
  /// picture), a project or template goes through the open flow. Unreadable files are named in one
  /// message; at most MaxDroppedFiles are taken. Queued while busy or under a modal window.
  void DropFiles(const QStringList& Files, QPoint PagePoint, TGR32_CoreLayer* Target = nullptr);
  static constexpr int MaxDroppedFiles = 100;
  /// At start: the copies of documents an earlier run did not save, when there are any and no running
  /// instance holds them, are offered in the recovery window; a chosen one is restored.
  void OfferRecovery();
  /// Opens a recovery copy as the unsaved document it was: modified, bound to its own file (or to
  /// none), so the next save writes where the user expects. False when it was not opened.
  bool DoRestoreCopy(const TRecoveryCopy& Copy);
  /// The recovery window (tests answer it): the copy to restore or nothing.
  std::function<std::optional<TRecoveryCopy>(const QList<TRecoveryCopy>& Copies)> AskRecovery;
  /// Documents waiting for the window to be free.
  const QStringList& PendingDocuments() const { return FPendingDocuments; }

  /// Hooks for tests and later windows: the file a save or open dialog would return ("" cancels).
  std::function<QString(const QString& Caption, const QString& Filter)> AskOpenFile;
  std::function<QString(const QString& Caption, const QString& Filter)> AskSaveFile;
  /// Where "save as" starts: the project's own file, or for a new (or template-made) project its
  /// name in the folder last used for projects (the home folder at first).
  QString SaveStartPath();
  /// The new-project wizard (true when a new project was made); tests put their own in its place.
  std::function<bool()> NewProjectWizard;
  /// Offers to open an image file a save wrote (the request-open window by default).
  std::function<void(const QString& File)> AskOpenWritten;
  /// The template-install dialog: a base path without extension, or "" when cancelled.
  std::function<QString()> AskTemplatePath;

  // ---- commands (MainCommands.cpp)
  // Every command does nothing while busy; each that changes the document is one undo step.
  /// The active layer into the internal clipboard (a detached copy with its filters), then deleted.
  void DoCut();
  /// The active layer into the internal clipboard; the page keeps it.
  void DoCopy();
  /// A copy of the clipboard layer on the active page, a twentieth of the page right and down
  /// from where the copied layer was, on top and active.
  void DoPaste();
  /// With an active layer: deletes it; without one (or with Group): every member of the group
  /// selection, in one undo step.
  void DoDelete(bool Group = false);
  /// Every visible layer of the active page (locked ones too) into the group selection.
  void DoSelectAll();
  /// A photo frame still showing the empty-photo placeholder asks for a photo; the property
  /// windows of the other layers come later.
  void DoProperty();
  /// A new photo layer from a file the image dialog asks for.
  void DoAddPicture();
  /// Another file for the active photo layer.
  void DoReplacePicture();
  /// The active photo becomes the page's picture fill.
  void DoMakeBackground();
  /// Swaps the transform frame's plain and modified drag modes.
  void DoKeepProportions();
  /// Opens the gallery section (0 templates, 1 photos, 2 background, 3 effects and frames, 4 text
  /// and decorations) and, once its frame has tabs, the tab.
  void OpenGallerySection(int Section, int Tab = -1);
  /// The shipped help: "Help/index.html" over the base data folders ("Help/ru/" while the
  /// program speaks Russian, i.e. without a language file).
  QString HelpFile() const;
  /// The image open dialog: a file, or "" when cancelled. Folder is where it starts.
  std::function<QString(const QString& Caption, const QString& Filter, const QString& Folder)> AskOpenImage;
  /// What the image dialog lists: the formats the image reader reads, then all files.
  static QString ImageFilter();
  /// Setting that remembers the folder photos last came from.
  static constexpr const char* PhotoFolderValue = "ImageView.Path";
  /// The folder a project was last saved to or opened from.
  static constexpr const char* ProjectFolderValue = "Project.Path";

  /// The menu action, tool button or other control of that object name (null when none).
  QAction* Action(const QString& Name) const;
  QWidget* Control(const QString& Name) const;

  /// Applies the state rules of the refresh cycle to every control (signals blocked; no windows).
  void ApplyRefreshState(const TRefreshState& State);
  /// The state of Project as the refresh rules see it.
  static TRefreshState ReadRefreshState(TGR32_CoreProject& Project, bool Clipboard);

  /// A recent-project path as shown in menus and on the start panel: longer than 40 characters
  /// becomes its first 20, "..." and its last 20.
  static QString ShortPath(const QString& Path);

  /// The no-project state: the start panel over the view, the gallery and the view hidden (or
  /// the reverse).
  void ShowStartPanel(bool Show);

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void ConnectFlows();
  void CreateAutosave();
  /// The format editor the print dialog opens on its presets (empty until that window exists).
  std::function<bool(TManagerPreset&, int&)> PresetEditor();
  /// Connects the commands of the menus, the tool bar, the pop-ups and the layer panel (MainCommands.cpp).
  void ConnectCommands();
  void BuildFolderMenu(const char* MenuName, const QString& Folder, const QString& Current, void (TWMozaroMain::*Choose)(int));
  bool SaveProjectTo(const QString& File);
  bool SaveTemplateTo(const QString& Base);
  void InstallOpenedTemplate();
  void ShowWarning(const QString& Text);
  void QueueMissingFilesReport();
  void ShowMissingFilesReport();
  void OpenPending();
  QString DefaultOpenFile(const QString& Caption, const QString& Filter);
  QString DefaultSaveFile(const QString& Caption, const QString& Filter);
  /// A project opened or saved: first in the recent list, its folder the one file dialogs start in,
  /// its file's stamp kept to notice another program's changes before the next save.
  void RememberProject(const QString& File);
  /// True when the document's file is as this program last read or wrote it, or the user agrees to
  /// overwrite another program's version ("LANG_FILE_CHANGED").
  bool MayOverwriteProjectFile(const QString& File);
  void CreateMenus();
  void CreateToolBar();
  void CreateCentre();
  void CreateLayerPanel(QWidget* Parent);
  void CreateStartPanel(QWidget* Parent);
  void CreateStatusBar();
  /// The accessible names of the containers, in the current language.
  void NameContainers();
  QAction* NewAction(QWidget* Owner, const char* Name, const QString& Caption, const QString& Shortcut = {});
  QToolButton* NewButton(QWidget* Owner, const char* Name, const QString& Hint);
  void CentreStartPanel();

  QSplitter* FGallerySep = nullptr;
  QToolBox* FGallery = nullptr;
  QWidget* FViewPanel = nullptr;
  QWidget* FActionPanel = nullptr;
  QWidget* FLayerSection = nullptr;
  QWidget* FGroupSection = nullptr;
  QLabel* FStatus[4] = {};
  ProjectView* FView = nullptr;
  std::unique_ptr<TWProgressBar> FProgress;
  std::unique_ptr<TAutosave> FAutosave;
  std::unique_ptr<TGR32_CoreLayer> FLayer;
  TMarkerSet FMarkers;
  TManagerProject FProjects;
  QString FProjectsFile;
  bool FSkipMessage = false;
  bool FInteractive = true;
  bool FClosing = false;
  bool FMissingQueued = false;
  QList<TMissingFile> FMissingFiles;  // taken for the queued missing-files report
  QSet<QString> FReportedFiles;       // reported for the document shown
  QByteArray FFileStamp;              // of the document's file when last read or written
  QStringList FPendingDocuments;
  QIcon FLockIcons[2];
  /// Commands whose window is not part of the program yet: kept disabled by the refresh.
  QSet<QString> FPending;
  /// The grid-collage wizard, made on first use and kept (it remembers its grid and effect).
  TWWizardGenerateCollage* FCollage = nullptr;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

}  // namespace mozaro::app
