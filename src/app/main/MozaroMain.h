// The editor's main window: menus, tool bar, gallery, layer panel, start panel and status bar.
#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBox;
class QToolButton;
class QWidget;

namespace mozaro {
class TGR32_CoreProject;
}

namespace mozaro::app {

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

 private:
  void CreateMenus();
  void CreateToolBar();
  void CreateCentre();
  void CreateLayerPanel(QWidget* Parent);
  void CreateStartPanel(QWidget* Parent);
  void CreateStatusBar();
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

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

}  // namespace mozaro::app
