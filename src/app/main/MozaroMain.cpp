// The editor's main window: the layout of every control and the refresh rules.
#include "app/main/MozaroMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/About.h"
#include "app/dialogs/CheckUpdate.h"
#include "app/dialogs/EditorPreset.h"
#include "app/dialogs/PageSize.h"
#include "app/dialogs/Print.h"
#include "app/dialogs/RequestOpen.h"
#include "app/dialogs/SettignsProject.h"
#include "app/dialogs/WizardGenerateCollage.h"
#include "app/main/Autosave.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/ProjectView.h"
#include "catalogues/CatalogueFiles.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FrameBitmap.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_Text.h"
#include "engine/TGR32_ClipartLayer.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "engine/TGR32_TextLayer.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

/// A recent-project label of the start panel: underlines its text while the mouse is over it and
/// reports clicks.
class TRecentLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // Called from mouseReleaseEvent only while the label is enabled. If it is left empty, a click
  // reaches QLabel alone and nothing else happens.
  std::function<void()> OnClick;

 protected:
  // The underline follows isEnabled, so a disabled (empty) recent slot gives no hover cue. The
  // font is copied, changed and set back because QWidget::font returns a copy rather than a
  // reference.
  void enterEvent(QEnterEvent* Event) override {
    QFont F = font();
    F.setUnderline(isEnabled());
    setFont(F);
    QLabel::enterEvent(Event);
  }
  // The underline is always cleared, whatever the enabled state, so a label that was disabled
  // while hovered does not stay underlined.
  void leaveEvent(QEvent* Event) override {
    QFont F = font();
    F.setUnderline(false);
    setFont(F);
    QLabel::leaveEvent(Event);
  }
  // The base handler runs first. The callback fires only for an enabled label that has one, so the
  // four slots, which start disabled, do nothing until something enables them.
  void mouseReleaseEvent(QMouseEvent* Event) override {
    QLabel::mouseReleaseEvent(Event);
    if (isEnabled() && OnClick) OnClick();
  }
};

// Adds a sunken vertical line that divides groups of buttons in a horizontal row. The frame is
// owned by Owner and placed by Layout.
void AddSeparator(QBoxLayout* Layout, QWidget* Owner) {
  auto* Line = new QFrame(Owner);
  Line->setFrameShape(QFrame::VLine);
  Line->setFrameShadow(QFrame::Sunken);
  Layout->addWidget(Line);
}

}  // namespace

// ------------------------------------------------------------------ construction

TWMozaroMain::TWMozaroMain(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("WMozaroMain"));
  setWindowTitle(Msg(u"LANG_MAIN_CAPTION"));
  setMinimumSize(1024, 768);
  resize(1024, 768);
  // The progress window must exist before the commands are connected, because the print command
  // passes FProgress.get() to RunPrint.
  FProgress = std::make_unique<TWProgressBar>();
  // Every control is created before LoadWindowTexts, NameContainers, ConnectFlows and
  // ConnectCommands run, since those reach controls by object name through findChild. A control
  // created after them would be skipped without any error.
  CreateMenus();
  CreateToolBar();
  CreateCentre();
  CreateStatusBar();
  // ShowStartPanel touches FActionPanel, FGallery and the widgets named "WProject" and
  // "WControlLayerPanel", so it has to follow CreateCentre.
  ShowStartPanel(true);
  LoadWindowTexts(this);
  // Runs after LoadWindowTexts, so each gallery section is named by its caption as loaded, not as
  // first written here.
  NameContainers();
  ConnectFlows();
  ConnectCommands();
  CreateAutosave();
}

// The autosave goes first: its worker is joined before the document it copies.
TWMozaroMain::~TWMozaroMain() { FAutosave.reset(); }

// findChild searches all descendants of the window by object name and returns the first match, or
// null if none matches, so action names must stay unique. NewAction parents every action to the
// window, so every action is found here whichever menu shows it.
QAction* TWMozaroMain::Action(const QString& Name) const { return findChild<QAction*>(Name); }

// The same name lookup for widgets; any QWidget subclass with the name matches, including menus,
// panels and buttons.
QWidget* TWMozaroMain::Control(const QString& Name) const { return findChild<QWidget*>(Name); }

// The action is parented to the window rather than to Owner, so it lives as long as the window and
// is found by Action; Owner only displays it. A null Owner creates an action that no menu shows,
// and an empty Shortcut leaves it without keys.
QAction* TWMozaroMain::NewAction(QWidget* Owner, const char* Name, const QString& Caption, const QString& Shortcut) {
  auto* A = new QAction(Caption, this);
  A->setObjectName(QString::fromLatin1(Name));
  if (!Shortcut.isEmpty()) A->setShortcut(QKeySequence(Shortcut));
  if (Owner) Owner->addAction(A);
  return A;
}

// The hint serves as tool-tip, text and accessible caption. These buttons are widgets, not
// actions, so the rest of the window reaches them through Control and their clicked signal.
QToolButton* TWMozaroMain::NewButton(QWidget* Owner, const char* Name, const QString& Hint) {
  auto* B = new QToolButton(Owner);
  B->setObjectName(QString::fromLatin1(Name));
  B->setToolTip(Hint);
  B->setText(Hint);
  B->setAutoRaise(true);
  // Text until the icon set is loaded; then the icon alone, the caption staying as hint and name.
  B->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The layer panel uses 24 px icons, against 32 px on the main tool bar.
  B->setIconSize(QSize(24, 24));
  return B;
}

// Every menu and item gets an object name, and the rest of the window wires, enables and checks
// them only through these names. Renaming an item here means renaming it in ConnectFlows and
// ApplyRefreshState as well.
void TWMozaroMain::CreateMenus() {
  QMenuBar* Bar = menuBar();
  Bar->setObjectName(QStringLiteral("WMenu"));

  // The menu's own action is named Name plus "Item". That way findChild<QMenu*>(Name) finds the
  // menu, while its entry in the parent menu carries a different name. An Owner that is neither a
  // menu bar nor a menu leaves the menu unattached.
  auto Menu = [&](QWidget* Owner, const char* Name, const QString& Caption) {
    auto* M = new QMenu(Caption, Owner);
    M->setObjectName(QString::fromLatin1(Name));
    M->menuAction()->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Item"));
    if (auto* B = qobject_cast<QMenuBar*>(Owner))
      B->addMenu(M);
    else if (auto* P = qobject_cast<QMenu*>(Owner))
      P->addMenu(M);
    return M;
  };

  // Файл
  QMenu* File = Menu(Bar, "WMenuFile", QStringLiteral("Файл"));
  NewAction(File, "WMenuFileCreate", QStringLiteral("Новый проект"), QStringLiteral("Ctrl+N"));
  NewAction(File, "WMenuFileOpen", QStringLiteral("Открыть проект"), QStringLiteral("Ctrl+O"));
  Menu(File, "WMenuFileOpenLast", QStringLiteral("Недавние проекты"));
  File->addSeparator();
  NewAction(File, "WMenuFileSaveProject", QStringLiteral("Сохранить проект"), QStringLiteral("Ctrl+S"));
  NewAction(File, "WMenuFileSaveAsProject", QStringLiteral("Сохранить проект как..."));
  NewAction(File, "WMenuFileSaveAsTemplate", QStringLiteral("Сохранить как шаблон"));
  File->addSeparator();
  NewAction(File, "WMenuFileSaveAsImage", QStringLiteral("Сохранить как изображение..."), QStringLiteral("Ctrl+Shift+S"));
  NewAction(File, "WMenuFileSaveAsJPEGImage", QStringLiteral("Сохранить JPEG с настройкой качества"));
  NewAction(File, "WMenuFileSaveWallpaper", QStringLiteral("Сделать фоном рабочего стола"));
  File->addSeparator();
  NewAction(File, "WMenuFilePrint", QStringLiteral("Печать коллажа"), QStringLiteral("Ctrl+P"));
  File->addSeparator();
  NewAction(File, "WMenuFileExit", QStringLiteral("Выход"));

  // Правка
  QMenu* Edit = Menu(Bar, "WMenuEdit", QStringLiteral("Правка"));
  NewAction(Edit, "WMenuEditUndo", QStringLiteral("Отменить"), QStringLiteral("Ctrl+Z"));
  NewAction(Edit, "WMenuEditRedo", QStringLiteral("Вернуть"), QStringLiteral("Ctrl+Y"));
  Edit->addSeparator();
  NewAction(Edit, "WMenuEditCut", QStringLiteral("Вырезать"));
  NewAction(Edit, "WMenuEditCopy", QStringLiteral("Копировать"));
  NewAction(Edit, "WMenuEditPaste", QStringLiteral("Вставить"));
  Edit->addSeparator();
  NewAction(Edit, "WMenuEditSelectAll", QStringLiteral("Выделить все"), QStringLiteral("Ctrl+A"));
  Edit->addSeparator();
  NewAction(Edit, "WMenuEditPageSetup", QStringLiteral("Свойства страницы"));

  // Добавить
  QMenu* Add = Menu(Bar, "WMenuAdd", QStringLiteral("Добавить"));
  NewAction(Add, "WMenuAddPicture", QStringLiteral("Фотографию"), QStringLiteral("Ctrl+F"));
  NewAction(Add, "WMenuAddCollage", QStringLiteral("Коллаж сеткой"), QStringLiteral("Ctrl+K"));
  Add->addSeparator();
  NewAction(Add, "WMenuAddFrame", QStringLiteral("Рамку"));
  NewAction(Add, "WMenuAddMask", QStringLiteral("Маску"));
  Add->addSeparator();
  NewAction(Add, "WMenuAddText", QStringLiteral("Текст"), QStringLiteral("Ctrl+T"));
  NewAction(Add, "WMenuAddClipArt", QStringLiteral("Клипарт"));
  NewAction(Add, "WMenuAddShape", QStringLiteral("Фигуру"));

  // Слой, and the view's pop-up menu with the same items under "WPopupLayer" names.
  QMenu* Object = Menu(Bar, "WMenuObject", QStringLiteral("Слой"));
  // The view's pop-up is parented to the window, not to the view. It opens from the view's
  // customContextMenuRequested signal in ConnectFlows.
  auto* Popup = new QMenu(this);
  Popup->setObjectName(QStringLiteral("WProjectPopup"));
  // Either name may be null: a null MenuName adds only the pop-up item, and a null PopupName adds
  // only the menu item. PopupShortcut goes to the pop-up item alone. For example,
  // "WMenuObjectCrop" with a null pop-up name gives cropping only in the Слой menu.
  auto Both = [&](QMenu* M, QMenu* P, const char* MenuName, const char* PopupName, const QString& Caption,
                  const QString& PopupShortcut = {}) {
    if (MenuName) NewAction(M, MenuName, Caption);
    if (PopupName) NewAction(P, PopupName, Caption, PopupShortcut);
  };

  Both(Object, Popup, "WMenuObjectCrop", nullptr, QStringLiteral("Кадрировать изображение"));
  Both(Object, Popup, "WMenuObjectReplace", "WPopupLayerReplace", QStringLiteral("Заменить фото"));
  Object->addSeparator();
  Popup->addSeparator();
  // The pop-up's cut, copy and paste have no twin in the Слой menu. The Правка menu holds its own
  // versions of these items, without keys.
  Both(nullptr, Popup, nullptr, "WPopupLayerCut", QStringLiteral("Вырезать"), QStringLiteral("Ctrl+X"));
  Both(nullptr, Popup, nullptr, "WPopupLayerCopy", QStringLiteral("Копировать"), QStringLiteral("Ctrl+C"));
  Both(nullptr, Popup, nullptr, "WPopupLayerPaste", QStringLiteral("Вставить"), QStringLiteral("Ctrl+V"));
  Popup->addSeparator();

  QMenu* Level = Menu(Object, "WMenuObjectLevel", QStringLiteral("Положение"));
  // Each menu item and its pop-up twin are separate actions in parallel submenus.
  // ApplyRefreshState therefore has to enable each one by name.
  QMenu* PLevel = Menu(Popup, "WPopupLayerLevel", QStringLiteral("Положение"));
  Both(Level, PLevel, "WMenuObjectUp", "WPopupLayerUp", QStringLiteral("На уровень выше"));
  Both(Level, PLevel, "WMenuObjectDown", "WPopupLayerDown", QStringLiteral("На уровень ниже"));
  Both(Level, PLevel, "WMenuObjectBringToFront", "WPopupLayerBringToFront", QStringLiteral("Выше всех"));
  Both(Level, PLevel, "WMenuObjectSendToBack", "WPopupLayerSendToBack", QStringLiteral("Ниже всех"));
  // The level keys work from the menu (the view's pop-up shows them too).
  Action(QStringLiteral("WMenuObjectUp"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+PgUp")));
  Action(QStringLiteral("WMenuObjectDown"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+PgDown")));
  Action(QStringLiteral("WMenuObjectBringToFront"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Home")));
  Action(QStringLiteral("WMenuObjectSendToBack"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+End")));

  QMenu* Decor = Menu(Object, "WMenuObjectDecor", QStringLiteral("Оформление"));
  QMenu* PDecor = Menu(Popup, "WPopupLayerDecor", QStringLiteral("Оформление"));
  Both(Decor, PDecor, "WMenuObjectUsesConture", "WPopupLayerUsesConture", QStringLiteral("Показывать контур"));
  Both(Decor, PDecor, "WMenuObjectUsesShadow", "WPopupLayerUsesShadow", QStringLiteral("Показывать тень"));
  Both(Decor, PDecor, "WMenuObjectUsesMask", "WPopupLayerUsesMask", QStringLiteral("Использовать маску"));
  Both(Decor, PDecor, "WMenuObjectUsesFrame", "WPopupLayerUsesFrame", QStringLiteral("Использовать рамку"));
  // All eight must be checkable, or the Check calls in ApplyRefreshState would show nothing;
  // setChecked has no effect on a non-checkable action.
  for (const char* N : {"WMenuObjectUsesConture", "WMenuObjectUsesShadow", "WMenuObjectUsesMask", "WMenuObjectUsesFrame",
                        "WPopupLayerUsesConture", "WPopupLayerUsesShadow", "WPopupLayerUsesMask", "WPopupLayerUsesFrame"})
    Action(QString::fromLatin1(N))->setCheckable(true);

  QMenu* Flip = Menu(Object, "WMenuObjectFlip", QStringLiteral("Отразить"));
  QMenu* PFlip = Menu(Popup, "WPopupLayerFlip", QStringLiteral("Отразить"));
  Both(Flip, PFlip, "WMenuObjectFlipX", "WPopupLayerFlipX", QStringLiteral("По горизонтали"));
  Both(Flip, PFlip, "WMenuObjectFlipY", "WPopupLayerFlipY", QStringLiteral("По вертикали"));

  QMenu* Rotate = Menu(Object, "WMenuObjectRotate", QStringLiteral("Повернуть"));
  QMenu* PRotate = Menu(Popup, "WPopupLayerRotate", QStringLiteral("Повернуть"));
  Both(Rotate, PRotate, "WMenuObjectRotateInc90", "WPopupLayerRotateInc90", QStringLiteral("На 90º по часовой стрелке"));
  Both(Rotate, PRotate, "WMenuObjectRotateDec90", "WPopupLayerRotateDec90", QStringLiteral("На 90º против часовой стрелки"));
  // The 180° items are created one by one rather than through Both, and each menu has its own pair
  // of names for them.
  NewAction(Rotate, "WMenuObjectRotateDec180", QStringLiteral("На 180º по часовой стрелке"));
  NewAction(Rotate, "WMenuObjectRotateInc180", QStringLiteral("На 180º против часовой стрелки"));
  NewAction(PRotate, "WPopupLayerRotateInc180", QStringLiteral("На 180º по часовой стрелке"));
  NewAction(PRotate, "WPopupLayerRotateDec180", QStringLiteral("На 180º против часовой стрелки"));
  Rotate->addSeparator();
  PRotate->addSeparator();
  Both(Rotate, PRotate, "WMenuObjectRotateEmpty", "WPopupLayerRotateEmpty", QStringLiteral("Убрать поворот"));

  QMenu* Centre = Menu(Object, "WMenuObjectCentered", QStringLiteral("Центрировать"));
  QMenu* PCentre = Menu(Popup, "WPopupLayerCentered", QStringLiteral("Центрировать"));
  Both(Centre, PCentre, "WMenuObjectCenteredV", "WPopupLayerCenteredV", QStringLiteral("По горизонтали"));
  Both(Centre, PCentre, "WMenuObjectCenteredH", "WPopupLayerCenteredH", QStringLiteral("По вертикали"));
  Both(Centre, PCentre, "WMenuObjectCenteredHV", "WPopupLayerCenteredHV", QStringLiteral("Относительно всей страницы"));

  QMenu* Align = Menu(Object, "WMenuObjectAligned", QStringLiteral("Выровнить"));
  QMenu* PAlign = Menu(Popup, "WPopupLayerAligned", QStringLiteral("Выровнить"));
  Both(Align, PAlign, "WMenuObjectAlignedLeft", "WPopupLayerAlignedLeft", QStringLiteral("По левому краю"));
  Both(Align, PAlign, "WMenuObjectAlignedRight", "WPopupLayerAlignedRight", QStringLiteral("По правому краю"));
  Both(Align, PAlign, "WMenuObjectAlignedTop", "WPopupLayerAlignedTop", QStringLiteral("По верхнему краю"));
  Both(Align, PAlign, "WMenuObjectAlignedBottom", "WPopupLayerAlignedBottom", QStringLiteral("По нижниму краю"));

  QMenu* Size = Menu(Object, "WMenuObjectAlignedSize", QStringLiteral("Изменить размер"));
  QMenu* PSize = Menu(Popup, "WPopupLayerAlignedSize", QStringLiteral("Изменить размер"));
  Both(Size, PSize, "WMenuObjectAlignedMinWidth", "WPopupLayerAlignedMinWidth", QStringLiteral("По мин. ширине"));
  Both(Size, PSize, "WMenuObjectAlignedMaxWidth", "WPopupLayerAlignedMaxWidth", QStringLiteral("По макс. ширине"));
  Both(Size, PSize, "WMenuObjectAlignedMinHeight", "WPopupLayerAlignedMinHeight", QStringLiteral("По мин. высоте"));
  Both(Size, PSize, "WMenuObjectAlignedMaxHeight", "WPopupLayerAlignedMaxHeight", QStringLiteral("По макс. высоте"));

  Object->addSeparator();
  Popup->addSeparator();
  // The Слой menu's item uses the name "WPMenuObjectBackground", and ApplyRefreshState refers to
  // it under that same name.
  Both(Object, Popup, "WPMenuObjectBackground", "WPopupLayerBackground", QStringLiteral("Сделать фоном страницы"));
  // This checkable item exists only in the pop-up. Its check mark comes from the transform layer's
  // drag mode through KeepProportions.
  NewAction(Popup, "WPopupLayerProp", QStringLiteral("Сохранять пропорции"))->setCheckable(true);
  Object->addSeparator();
  Popup->addSeparator();
  Both(Object, Popup, "WMenuObjectSetup", "WPopupLayerSetup", QStringLiteral("Свойства"));
  // The Del key is given only to the pop-up's delete item.
  Both(Object, Popup, "WMenuObjectDelete", "WPopupLayerDelete", QStringLiteral("Удалить"), QStringLiteral("Del"));
  // With WidgetShortcut, these four keys fire only while the pop-up itself has focus, not anywhere
  // in the window.
  for (const char* N : {"WPopupLayerCut", "WPopupLayerCopy", "WPopupLayerPaste", "WPopupLayerDelete"})
    Action(QString::fromLatin1(N))->setShortcutContext(Qt::WidgetShortcut);

  // Настройки
  QMenu* Setting = Menu(Bar, "WMenuSetting", QStringLiteral("Настройки"));
  QMenu* Language = Menu(Setting, "WMenuSettingLanguage", QStringLiteral("Язык"));
  // The language submenu exists and keeps its name, but its entry is hidden in the Настройки menu.
  Language->menuAction()->setVisible(false);
  // The skin and marker submenus get no items here.
  Menu(Setting, "WMenuSettingSkin", QStringLiteral("Скины"));
  Menu(Setting, "WMenuSettingMarker", QStringLiteral("Маркеры"));
  Setting->addSeparator();
  NewAction(Setting, "WMenuSettingProject", QStringLiteral("Параметры программы..."));

  // Справка
  QMenu* Support = Menu(Bar, "WMenuSupport", QStringLiteral("Справка"));
  NewAction(Support, "WMenuSupportHelp", QStringLiteral("Справка"), QStringLiteral("F1"));
  NewAction(Support, "WMenuSupportTutorial", QStringLiteral("Он-лайн учебник"));
  Support->addSeparator();
  NewAction(Support, "WMenuSupportSite", QStringLiteral("Сайт программы"));
  NewAction(Support, "WMenuSupportExample", QStringLiteral("Примеры коллажей"));
  Support->addSeparator();
  NewAction(Support, "WMenuSupportUpdate", QStringLiteral("Проверить обновление"));
  NewAction(Support, "WMenuSupportAbout", QStringLiteral("О программе..."));
}

void TWMozaroMain::CreateToolBar() {
  auto* Bar = new QToolBar(this);
  Bar->setObjectName(QStringLiteral("WToolBarPanel"));
  Bar->setMovable(false);
  Bar->setFloatable(false);
  Bar->setIconSize(QSize(32, 32));
  Bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Suppresses the main window's default context menu on the tool bar, which would otherwise offer
  // to hide the bar.
  Bar->setContextMenuPolicy(Qt::PreventContextMenu);
  addToolBar(Qt::TopToolBarArea, Bar);

  // Each entry holds a button's name, its text under the icon and its tool-tip. The buttons are
  // plain QToolButtons, so ConnectFlows hooks their clicked signal rather than an action.
  struct TButton {
    const char* Name;
    QString Caption;
    QString Hint;
  };
  const TButton Buttons[] = {
      {"WToolBarCreate", QStringLiteral("Новый"), QStringLiteral("Создать проект")},
      {"WToolBarOpen", QStringLiteral("Открыть"), QStringLiteral("Открыть проект")},
      {"WToolBarSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить проект")},
      {"WToolBarUndo", QStringLiteral("Отменить"), QStringLiteral("Отменить последнее дейстние")},
      {"WToolBarRedo", QStringLiteral("Вернуть"), QStringLiteral("Вернуть последнее дейстние")},
      {"WToolBarPrint", QStringLiteral("Печать"), QStringLiteral("Печать проекта...")},
  };
  for (const TButton& B : Buttons) {
    auto* Button = new QToolButton(Bar);
    Button->setObjectName(QString::fromLatin1(B.Name));
    Button->setText(B.Caption);
    Button->setToolTip(B.Hint);
    Button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Button->setAutoRaise(true);
    Bar->addWidget(Button);
  }

  // This menu is attached to no button. The click handler for "WToolBarSave" opens it just below
  // that button.
  auto* SavePopup = new QMenu(this);
  SavePopup->setObjectName(QStringLiteral("WProjectSavePopup"));
  NewAction(SavePopup, "WProjectPopupSaveProject", QStringLiteral("Сохранить текущий проект"));
  NewAction(SavePopup, "WProjectPopupSaveProjectAs", QStringLiteral("Сохранить проект как..."));
  NewAction(SavePopup, "WProjectPopupSaveTemplate", QStringLiteral("Сохранить как шаблон"));
  SavePopup->addSeparator();
  NewAction(SavePopup, "WProjectPopupSaveImage", QStringLiteral("Сохранить как изображение..."));
  NewAction(SavePopup, "WProjectPopupSaveJPEGImage", QStringLiteral("Сохранить JPEG с настройкой качества"));
}

void TWMozaroMain::CreateCentre() {
  // The splitter is the central widget, with the gallery on its left and the main panel on its
  // right.
  FGallerySep = new QSplitter(Qt::Horizontal, this);
  FGallerySep->setObjectName(QStringLiteral("WGallerySep"));
  // Neither side can be dragged down to zero width. Together with the 336 px minimum, this keeps
  // the gallery usable whenever it is shown.
  FGallerySep->setChildrenCollapsible(false);
  setCentralWidget(FGallerySep);

  FGallery = new QToolBox(FGallerySep);
  FGallery->setObjectName(QStringLiteral("WGallery"));
  FGallery->setMinimumWidth(336);
  const QString Sections[] = {QStringLiteral("Шаблоны"), QStringLiteral("Фотографии"), QStringLiteral("Фон"),
                              QStringLiteral("Эффекты и рамки"), QStringLiteral("Текст и украшения")};
  const char* SectionNames[] = {"WGalleryTemplate", "WGalleryImage", "WGalleryBackground", "WGalleryFrameMask",
                                "WGalleryArtTextShape"};
  // The count of 5 matches both arrays; adding a section means extending both of them and this
  // bound.
  for (int I = 0; I < 5; ++I) {
    auto* Page = new QWidget(FGallery);
    Page->setObjectName(QString::fromLatin1(SectionNames[I]));
    FGallery->addItem(Page, Sections[I]);
  }

  auto* MainPanel = new QWidget(FGallerySep);
  MainPanel->setObjectName(QStringLiteral("WMainPanel"));
  auto* MainLayout = new QVBoxLayout(MainPanel);
  MainLayout->setContentsMargins(0, 0, 0, 0);
  // FViewPanel holds the layer panel above the view. The start panel is its child but is not in
  // its layout, so it floats over them at a position set by CentreStartPanel.
  FViewPanel = new QWidget(MainPanel);
  FViewPanel->setObjectName(QStringLiteral("WViewPanel"));
  MainLayout->addWidget(FViewPanel);
  auto* ViewLayout = new QVBoxLayout(FViewPanel);
  ViewLayout->setContentsMargins(0, 0, 0, 0);
  ViewLayout->setSpacing(0);
  // CreateLayerPanel adds itself through Parent->layout(), so ViewLayout must already be installed
  // on FViewPanel at this point.
  CreateLayerPanel(FViewPanel);
  FView = new ProjectView(FViewPanel);
  FView->setObjectName(QStringLiteral("WProject"));
  FView->setContextMenuPolicy(Qt::CustomContextMenu);
  // The view is given IsBusy as its busy test.
  FView->SetBusyPredicate([] { return IsBusy(); });
  // A stretch of 1 gives the view all the height that the layer panel leaves free.
  ViewLayout->addWidget(FView, 1);
  CreateStartPanel(FViewPanel);

  FGallerySep->addWidget(FGallery);
  FGallerySep->addWidget(MainPanel);
  // Only the main panel takes extra width when the window grows. The sizes 336 and 1000 are
  // starting widths, which the splitter scales to the space it actually has.
  FGallerySep->setStretchFactor(0, 0);
  FGallerySep->setStretchFactor(1, 1);
  FGallerySep->setSizes({336, 1000});
}

// Two sections share one row: FLayerSection for a single active layer and FGroupSection for a
// transform group. Their visibility rules in ApplyRefreshState need !G and G respectively, so at
// most one of them shows.
void TWMozaroMain::CreateLayerPanel(QWidget* Parent) {
  auto* Panel = new QWidget(Parent);
  Panel->setObjectName(QStringLiteral("WControlLayerPanel"));
  auto* Layout = new QHBoxLayout(Panel);
  Layout->setContentsMargins(4, 2, 4, 2);
  Layout->setSpacing(2);
  // The cast assumes Parent's layout is a QVBoxLayout, as CreateCentre installs on FViewPanel.
  static_cast<QVBoxLayout*>(Parent->layout())->addWidget(Panel);

  FLayerSection = new QWidget(Panel);
  FLayerSection->setObjectName(QStringLiteral("WActiveLayerPanel"));
  auto* L = new QHBoxLayout(FLayerSection);
  L->setContentsMargins(0, 0, 0, 0);
  L->setSpacing(2);
  L->addWidget(NewButton(FLayerSection, "WActiveLayerUp", QStringLiteral("На уровень выше")));
  L->addWidget(NewButton(FLayerSection, "WActiveLayerDown", QStringLiteral("На уровень ниже")));
  L->addWidget(NewButton(FLayerSection, "WActiveLayerBringToFront", QStringLiteral("Выше всех")));
  L->addWidget(NewButton(FLayerSection, "WActiveLayerSendToBack", QStringLiteral("Ниже всех")));
  AddSeparator(L, FLayerSection);
  L->addWidget(NewButton(FLayerSection, "WActiveLayerCentered", QStringLiteral("Центрирование")));
  AddSeparator(L, FLayerSection);
  L->addWidget(NewButton(FLayerSection, "WActiveLayerDec90", QStringLiteral("На 90º против часовой стрелки")));
  L->addWidget(NewButton(FLayerSection, "WActiveLayerInc90", QStringLiteral("На 90º по часовой стрелке")));
  L->addWidget(NewButton(FLayerSection, "WActiveLayerFlipX", QStringLiteral("Отразить по горизонтали")));
  L->addWidget(NewButton(FLayerSection, "WActiveLayerFlipY", QStringLiteral("Отразить по вертикали")));
  AddSeparator(L, FLayerSection);
  L->addWidget(NewButton(FLayerSection, "WActiveLayerDelete", QStringLiteral("Удалить слой")));
  L->addWidget(NewButton(FLayerSection, "WActiveLayerCrop", QStringLiteral("Кадрировать изображение")));
  L->addWidget(NewButton(FLayerSection, "WActiveLayerSetup", QStringLiteral("Свойства слоя")));
  L->addWidget(NewButton(FLayerSection, "WActiveLayerLock", QStringLiteral("Заблокировать / Разблокировать слой")));
  Layout->addWidget(FLayerSection);

  FGroupSection = new QWidget(Panel);
  FGroupSection->setObjectName(QStringLiteral("WGroupLayerPanel"));
  auto* G = new QHBoxLayout(FGroupSection);
  G->setContentsMargins(0, 0, 0, 0);
  G->setSpacing(2);
  G->addWidget(NewButton(FGroupSection, "WGroupLayerCentered", QStringLiteral("Центрирование")));
  G->addWidget(NewButton(FGroupSection, "WGroupLayerAligned", QStringLiteral("Выровнить")));
  G->addWidget(NewButton(FGroupSection, "WGroupLayerAlignedSize", QStringLiteral("Размер")));
  AddSeparator(G, FGroupSection);
  G->addWidget(NewButton(FGroupSection, "WGroupLayerDelete", QStringLiteral("Убрать слои")));
  Layout->addWidget(FGroupSection);

  // The stretch pushes the page-properties button to the right end of the row.
  Layout->addStretch(1);
  Layout->addWidget(NewButton(Panel, "WActivePageResize", QStringLiteral("Свойства страницы")));

  // The drop-downs of the panel buttons.
  auto Popup = [&](const char* Name) {
    auto* M = new QMenu(this);
    M->setObjectName(QString::fromLatin1(Name));
    return M;
  };
  QMenu* LayerCentre = Popup("WLayerCenteredPopup");
  NewAction(LayerCentre, "WLayerCenteredH", QStringLiteral("По горизонтали"));
  NewAction(LayerCentre, "WLayerCenteredV", QStringLiteral("По вертикали"));
  NewAction(LayerCentre, "WLayerCenteredHV", QStringLiteral("Относительно центра страницы"));
  QMenu* GroupCentre = Popup("WGroupLayerCenteredPopup");
  NewAction(GroupCentre, "WGroupLayerCenteredH", QStringLiteral("По горизонтали"));
  NewAction(GroupCentre, "WGroupLayerCenteredV", QStringLiteral("По вертикали"));
  NewAction(GroupCentre, "WGroupLayerCenteredHV", QStringLiteral("Относительно центра страницы"));
  QMenu* GroupAlign = Popup("WGroupLayerAlignedPopup");
  NewAction(GroupAlign, "WGroupLayerAlignedLeft", QStringLiteral("По левому краю"));
  NewAction(GroupAlign, "WGroupLayerAlignedRight", QStringLiteral("По правому краю"));
  NewAction(GroupAlign, "WGroupLayerAlignedTop", QStringLiteral("По верхнему краю"));
  NewAction(GroupAlign, "WGroupLayerAlignedBottom", QStringLiteral("По нижниму краю"));
  QMenu* GroupSize = Popup("WGroupLayerAlignedSizePopup");
  NewAction(GroupSize, "WGroupLayerAlignedMinWidth", QStringLiteral("По мин. ширине"));
  NewAction(GroupSize, "WGroupLayerAlignedMaxWidth", QStringLiteral("По макс. ширине"));
  NewAction(GroupSize, "WGroupLayerAlignedMinHeight", QStringLiteral("По мин. высоте"));
  NewAction(GroupSize, "WGroupLayerAlignedMaxHeight", QStringLiteral("По макс. высоте"));
}

void TWMozaroMain::CreateStartPanel(QWidget* Parent) {
  FActionPanel = new QFrame(Parent);
  FActionPanel->setObjectName(QStringLiteral("WActionPanel"));
  static_cast<QFrame*>(FActionPanel)->setFrameShape(QFrame::StyledPanel);
  auto* Layout = new QVBoxLayout(FActionPanel);
  Layout->setContentsMargins(24, 20, 24, 20);
  Layout->setSpacing(8);
  auto* Caption = new QLabel(QStringLiteral("Недавние проекты:"), FActionPanel);
  Caption->setObjectName(QStringLiteral("WActionProjectLast"));
  QFont Bold = Caption->font();
  Bold.setBold(true);
  Caption->setFont(Bold);
  Layout->addWidget(Caption);
  for (int I = 1; I <= 4; ++I) {
    auto* Label = new TRecentLabel(Msg(u"LANG_EMPTY"), FActionPanel);
    Label->OnClick = [this, I] {
      // Nothing happens while busy, or when the slot lies beyond the recent list. For example,
      // with two recent projects, slots 3 and 4 are ignored even if enabled. Otherwise the start
      // panel is hidden before the project opens.
      if (Busy() || I - 1 >= FProjects.Count()) return;
      ShowStartPanel(false);
      DoOpenProject(FProjects.Items(I - 1));
    };
    Label->setObjectName(QStringLiteral("WActionProjectLast_0%1").arg(I));
    Label->setCursor(Qt::PointingHandCursor);
    // The slots start disabled with the empty text, so they neither underline nor react until
    // something enables them.
    Label->setEnabled(false);
    Layout->addWidget(Label);
  }
  Layout->addSpacing(12);
  auto* Create = new QPushButton(QStringLiteral("Создать новый проект"), FActionPanel);
  Create->setObjectName(QStringLiteral("WActionCreate"));
  auto* Open = new QPushButton(QStringLiteral("Открыть сохраненный проект"), FActionPanel);
  Open->setObjectName(QStringLiteral("WActionOpen"));
  Layout->addWidget(Create);
  Layout->addWidget(Open);
  // The panel is sized to its content because no layout manages it. raise keeps it above the view
  // and the layer panel, which are its siblings.
  FActionPanel->adjustSize();
  FActionPanel->raise();
  // The window watches FViewPanel's events so that the start panel is re-centred on every resize.
  Parent->installEventFilter(this);
}

// Only resizes of FViewPanel are acted on. The event then continues through the base filter, so
// nothing is swallowed.
bool TWMozaroMain::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FViewPanel && Event->type() == QEvent::Resize) CentreStartPanel();
  return QMainWindow::eventFilter(Watched, Event);
}

void TWMozaroMain::CentreStartPanel() {
  // The guard covers any call made before CreateCentre has set both fields.
  if (!FActionPanel || !FViewPanel) return;
  FActionPanel->adjustSize();
  const QRect R = FViewPanel->rect();
  // adjustSize runs first so that the panel is centred by its current size. For example, an 800 ×
  // 600 view panel and a 300 × 200 start panel give a top-left corner of (250, 200).
  FActionPanel->move(R.center().x() - FActionPanel->width() / 2, R.center().y() - FActionPanel->height() / 2);
}

// The start panel and the working controls exclude each other. Showing the panel hides the
// gallery, the view and the layer panel; hiding it shows them again.
void TWMozaroMain::ShowStartPanel(bool Show) {
  FActionPanel->setVisible(Show);
  FGallery->setVisible(!Show);
  // Control returns null for an unknown name, so this relies on CreateCentre having created both
  // named widgets.
  Control(QStringLiteral("WProject"))->setVisible(!Show);
  Control(QStringLiteral("WControlLayerPanel"))->setVisible(!Show);
  if (Show) {
    FActionPanel->raise();
    CentreStartPanel();
  }
}

void TWMozaroMain::NameContainers() {
  // Containers have no caption of their own: their names come from the message table, and the
  // gallery's sections are named by their (translated) captions.
  menuBar()->setAccessibleName(Msg(u"LANG_NAME_MENU"));
  if (auto* Bar = findChild<QToolBar*>(QStringLiteral("WToolBarPanel"))) Bar->setAccessibleName(Msg(u"LANG_NAME_TOOLBAR"));
  FGallerySep->setAccessibleName(Msg(u"LANG_NAME_GALLERY_SPLIT"));
  FGallery->setAccessibleName(Msg(u"LANG_NAME_GALLERY"));
  // Each gallery page takes the text of its tool-box section as its accessible name.
  for (int I = 0; I < FGallery->count(); ++I) FGallery->widget(I)->setAccessibleName(FGallery->itemText(I));
  FView->setAccessibleName(Msg(u"LANG_NAME_PAGE"));
  statusBar()->setAccessibleName(Msg(u"LANG_NAME_STATUS"));
}

void TWMozaroMain::CreateStatusBar() {
  QStatusBar* Bar = statusBar();
  Bar->setObjectName(QStringLiteral("WStatusBar"));
  // These are the minimum widths of the four panels. Only the last one, with stretch 1, takes the
  // remaining width.
  const int Widths[4] = {400, 150, 100, 50};
  for (int I = 0; I < 4; ++I) {
    FStatus[I] = new QLabel(Bar);
    FStatus[I]->setObjectName(QStringLiteral("WStatusBarPanel%1").arg(I + 1));
    FStatus[I]->setMinimumWidth(Widths[I]);
    Bar->addWidget(FStatus[I], I == 3 ? 1 : 0);
  }
  // Sets the initial texts before any project exists: the project name with an empty argument,
  // plus the size and layer captions with their surrounding spaces trimmed.
  FStatus[0]->setText(MsgWith(u"LANG_PROJECT_NAME", QString()));
  FStatus[1]->setText(Msg(u"LANG_PROJECT_SIZE").trimmed());
  FStatus[2]->setText(Msg(u"LANG_PROJECT_LAYER").trimmed());
  FStatus[3]->setText(Msg(u"LANG_PROJECT_HELP"));
}

void TWMozaroMain::ConnectFlows() {
  // Name is looked up as an action first, connecting triggered, and otherwise as a button,
  // connecting clicked. A name that matches neither is skipped silently, so a misspelled name
  // leaves its command without effect.
  auto On = [this](const char* Name, auto Slot) {
    if (QAction* A = Action(QString::fromLatin1(Name))) connect(A, &QAction::triggered, this, Slot);
    else if (auto* B = findChild<QAbstractButton*>(QString::fromLatin1(Name))) connect(B, &QAbstractButton::clicked, this, Slot);
  };
  for (const char* N : {"WMenuFileCreate", "WToolBarCreate"}) On(N, [this] { DoCreateProject(); });
  for (const char* N : {"WMenuFileOpen", "WToolBarOpen"}) On(N, [this] { DoOpenProject(); });
  // Busy blocks the whole command. Otherwise the start panel is hidden first, so the creation runs
  // with the working area visible.
  On("WActionCreate", [this] {
    if (Busy()) return;
    ShowStartPanel(false);
    DoCreateProject();
    // If the project still has no path afterwards, the start panel comes back instead of leaving
    // an empty working area.
    if (Project().Path().isEmpty()) ShowStartPanel(true);
  });
  On("WActionOpen", [this] {
    if (Busy()) return;
    ShowStartPanel(false);
    // The start panel returns only when DoOpenProject reports failure and the project has no path.
    // A failed open over an existing project keeps the working area.
    if (!DoOpenProject() && Project().Path().isEmpty()) ShowStartPanel(true);
  });
  for (const char* N : {"WMenuFileSaveProject", "WProjectPopupSaveProject"}) On(N, [this] { DoSaveProject(TSaveDialogType::sdtProject); });
  for (const char* N : {"WMenuFileSaveAsProject", "WProjectPopupSaveProjectAs"})
    On(N, [this] { DoSaveProject(TSaveDialogType::sdtAsProject); });
  for (const char* N : {"WMenuFileSaveAsTemplate", "WProjectPopupSaveTemplate"})
    On(N, [this] { DoSaveProject(TSaveDialogType::sdtAsTemplate); });
  // close() passes through the window's normal close handling, the same as the title-bar button.
  On("WMenuFileExit", [this] { close(); });
  On("WMenuSupportUpdate", [this] {
    if (!Busy()) TWCheckUpdate::Run(this);
  });
  On("WMenuSupportAbout", [this] {
    if (!Busy()) TWAbout::Run(this);
  });

  for (const char* N : {"WMenuEditUndo", "WToolBarUndo"}) On(N, [this] { DoUndo(); });
  for (const char* N : {"WMenuEditRedo", "WToolBarRedo"}) On(N, [this] { DoRedo(); });
  // The save button opens a menu of save choices instead of saving directly. Nothing happens while
  // busy, without an active page, or if the button or menu is not found.
  On("WToolBarSave", [this] {
    auto* Button = findChild<QToolButton*>(QStringLiteral("WToolBarSave"));
    auto* Popup = findChild<QMenu*>(QStringLiteral("WProjectSavePopup"));
    if (Busy() || !Project().ActivePage() || !Button || !Popup) return;
    // The menu opens one pixel below the button's bottom-left corner, converted to global
    // coordinates.
    Popup->popup(Button->mapToGlobal(QPoint(0, Button->height() + 1)));
  });
  // The view's list of names is ignored; any refresh request from the view leads to a full
  // DoRefresh.
  connect(FView, &ProjectView::Refresh, this, [this](const QStringList&) { DoRefresh(); });
  connect(FView, &ProjectView::GalleryDropped, this,
          [this](const TGalleryPayload& Payload, QPoint At, TGR32_CoreLayer* Target) {
            // Only file and photo payloads are dropped, at the view position At and onto Target.
            // Other gallery kinds get no handling in this connection.
            if (Payload.Kind == GalleryKind::Files || Payload.Kind == GalleryKind::Photo)
              DropFiles(Payload.Files, At, Target);
          });
  // This relies on the CustomContextMenu policy set on the view in CreateCentre. No pop-up appears
  // while busy or without an active page.
  connect(FView, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    if (Busy() || !Project().ActivePage()) return;
    if (auto* Popup = findChild<QMenu*>(QStringLiteral("WProjectPopup"))) Popup->popup(FView->mapToGlobal(At));
  });
  // Commands whose windows or effects come later stay off rather than pretend.
  for (const char* N : {"WMenuFilePrint", "WToolBarPrint"})
    On(N, [this] {
      if (Busy() || !Project().ActivePage()) return;
      // DoPrintProject receives the print run as a callback. The dialog gets the project, a preset
      // editor from PresetEditor and the shared progress window.
      DoPrintProject([this] { RunPrint(this, Project(), PresetEditor(), FProgress.get()); });
    });
  for (const char* N : {"WMenuFileSaveAsImage", "WProjectPopupSaveImage"}) On(N, [this] { DoSaveProject(TSaveDialogType::sdtAsImage); });
  for (const char* N : {"WMenuFileSaveAsJPEGImage", "WProjectPopupSaveJPEGImage"})
    On(N, [this] { DoSaveProject(TSaveDialogType::sdtAsJPEGImage); });
  On("WMenuFileSaveWallpaper", [this] { DoSaveProject(TSaveDialogType::sdtAsWallpaper); });
  // The callback receives a written file and offers to open it through TWRequestOpen, with this
  // window as parent.
  AskOpenWritten = [this](const QString& File) { TWRequestOpen::Ask(this, File); };
  for (const char* N : {"WMenuEditPageSetup", "WActivePageResize"})
    On(N, [this] {
      if (Busy() || !Project().ActivePage()) return;
      // The view refreshes only when RunPageSize returns true.
      if (RunPageSize(this, Project(), *Project().ActivePage(), FView)) DoRefresh();
    });
  On("WMenuSettingProject", [this] {
    if (Busy()) return;
    const TSettingsRun Run = RunSettings(this, Project(), UserCatalogueFile(EnvFileName.toString()), FView);
    // Not stored: the file still holds the old settings, and reading it back would undo the new ones.
    if (Run == TSettingsRun::srStored)
      DoInitialization();
    else if (Run == TSettingsRun::srNotStored)
      DoRefresh();
    // The autosave interval is read again after every settings run, whatever its result.
    FAutosave->SetInterval(ReadAutosaveInterval());
  });
  On("WMenuAddCollage", [this] {
    if (Busy() || !Project().ActivePage()) return;
    // The wizard is created on first use, parented to the window, and reused afterwards.
    // ExecuteInit runs before each show.
    if (!FCollage) FCollage = new TWWizardGenerateCollage(this);
    FCollage->ExecuteInit();
    // If the wizard's show returns false, the project is left without the marker step and without
    // a refresh.
    if (!FCollage->ExecuteShow(Project())) return;
    DoApplyMarker();
    DoRefresh();
  });
  // Names in FPending are switched off at the very end of every ApplyRefreshState, so these crop
  // commands stay disabled whatever layer is active.
  for (const char* N : {"WMenuObjectCrop", "WActiveLayerCrop"})
    FPending.insert(QString::fromLatin1(N));
}

std::function<bool(TManagerPreset&, int&)> TWMozaroMain::PresetEditor() {
  // The returned closure captures this and opens a modal preset editor on each call. Selected
  // changes only when the editor reports an index of 0 or more. A cancelled editor returns false
  // and leaves Selected as it was.
  return [this](TManagerPreset& Presets, int& Selected) {
    TWEditorPreset Editor(this);
    if (!Editor.ExecuteShow(Presets)) return false;
    if (Editor.SelectedIndex() >= 0) Selected = Editor.SelectedIndex();
    return true;
  };
}

// ------------------------------------------------------------------ refresh rules

QString TWMozaroMain::ShortPath(const QString& Path) {
  // Paths of up to 40 characters come back unchanged. Longer ones keep their first and last 20
  // characters around "...", so a 60-character path becomes 43 characters.
  if (Path.size() <= 40) return Path;
  return Path.left(20) + QStringLiteral("...") + Path.right(20);
}

// Reads everything ApplyRefreshState needs in one pass, so the enabling rules never touch the
// project themselves. Fields this function does not reach keep TRefreshState's own initial values.
TRefreshState TWMozaroMain::ReadRefreshState(TGR32_CoreProject& Project, bool Clipboard) {
  TRefreshState S;
  // Whether there is something to paste is passed in by the caller; it is not read from the
  // project.
  S.Clipboard = Clipboard;
  S.UndoEnable = Project.History().UndoEnable();
  S.RedoEnable = Project.History().RedoEnable();
  TGR32_CorePage* Page = Project.ActivePage();
  S.Page = Page != nullptr;
  // The group count and the drag mode are read even when there is no page.
  S.GroupCount = Project.TransformGroupLayer().LayerCount();
  using enum TGR32_TransformLayerDragMode;
  const TGR32_TransformLayerDragMode Mode = Project.TransformLayer().PrimaryDragMode();
  // Three drag modes count as keeping proportions; any other mode leaves the pop-up's check mark
  // off.
  S.KeepProportions = Mode == tldmFreeProportion || Mode == tldmCenterProportion || Mode == tldmMixed;
  TGR32_CoreLayer* L = Page ? Page->ActiveLayer() : nullptr;
  // Without an active page or layer, only the project-wide fields are filled and every layer flag
  // stays as initialised.
  if (!L) return S;
  S.Layer = true;
  S.Locked = L->Lock();
  // fmod keeps the sign of the angle, so 450 gives 90 and -360 gives -0, which compares equal to
  // 0. Any whole number of turns therefore counts as not turned.
  const float Angle = std::fmod(L->Angle(), 360.0f);
  S.Turned = Angle != 0.0f;
  S.UpEnable = L->UpEnable();
  S.DownEnable = L->DownEnable();
  S.ShadowEnable = L->Shadow().Enable();
  // The casts are tried in this order and the first match wins. A layer of none of these kinds
  // sets no kind flag, so only its shadow and level rules apply.
  if (auto* P = dynamic_cast<TGR32_PictureLayer*>(L)) {
    S.Picture = true;
    // A picture is blank when its normalised name equals the blank image's name collapsed against
    // the base folder.
    S.BlankPicture = P->Picture().GetNormalizeName() ==
                     ManagerFolder().PathCollapse(TGR32_Bitmap::BlankImageName.toString(), TManagerFolderFlag{mffBase});
    S.MaskEnable = P->MaskEnable();
    S.FrameEnable = P->Frame().Enable();
    S.ContureEnable = P->ContureEnable();
  } else if (auto* C = dynamic_cast<TGR32_ClipartLayer*>(L)) {
    S.Clipart = true;
    S.MaskEnable = C->MaskEnable();
  } else if (auto* T = dynamic_cast<TGR32_TextLayer*>(L)) {
    S.Text = true;
    S.ContureEnable = T->Text().ContureEnable();
  } else if (auto* Sh = dynamic_cast<TGR32_ShapeLayer*>(L)) {
    S.Shape = true;
    S.ContureEnable = Sh->Shape().ContureEnable();
  }
  return S;
}

void TWMozaroMain::ApplyRefreshState(const TRefreshState& S) {
  // Every rule works through a name lookup, and a name found neither as an action nor as a widget
  // is skipped without error.
  auto Enable = [&](const char* Name, bool On) {
    if (QAction* A = Action(QString::fromLatin1(Name))) {
      // Signals are blocked, so state changes made during a refresh do not reach handlers
      // listening for changed or toggled.
      const QSignalBlocker Block(A);
      A->setEnabled(On);
    } else if (QWidget* W = Control(QString::fromLatin1(Name))) {
      const QSignalBlocker Block(W);
      W->setEnabled(On);
    }
  };
  auto Check = [&](const char* Name, bool On) {
    if (QAction* A = Action(QString::fromLatin1(Name))) {
      const QSignalBlocker Block(A);
      A->setChecked(On);
    }
  };
  // This affects only the submenu's entry in its parent menu. The actions inside keep their own
  // state unless set separately, as is done below for the align and size menus.
  auto MenuEnable = [&](const char* Name, bool On) {
    if (auto* M = findChild<QMenu*>(QString::fromLatin1(Name))) M->menuAction()->setEnabled(On);
  };
  // P means there is an active page, L means there is an active layer, and G means the transform
  // group holds at least one layer.
  const bool P = S.Page, L = S.Layer, G = S.GroupCount > 0;
  // A locked layer keeps its look and geometry: the commands that would change them are off.
  const bool Free = L && !S.Locked;

  for (const char* N : {"WMenuAddPicture", "WMenuAddCollage", "WMenuAddFrame", "WMenuAddMask", "WMenuAddClipArt",
                        "WMenuAddText", "WMenuAddShape"})
    Enable(N, P);

  for (const char* N : {"WMenuEditCut", "WPopupLayerCut", "WMenuEditCopy", "WPopupLayerCopy"}) Enable(N, P && L);
  // Paste needs both clipboard content and a page. With something to paste but no page, it stays
  // off.
  for (const char* N : {"WMenuEditPaste", "WPopupLayerPaste"}) Enable(N, S.Clipboard && P);
  Enable("WMenuEditUndo", S.UndoEnable);
  Enable("WToolBarUndo", S.UndoEnable);
  Enable("WMenuEditRedo", S.RedoEnable);
  Enable("WToolBarRedo", S.RedoEnable);

  for (const char* N : {"WToolBarSave", "WToolBarPrint", "WMenuFileSaveProject", "WMenuFileSaveAsProject",
                        "WMenuFileSaveAsTemplate", "WMenuFileSaveAsImage", "WMenuFileSaveAsJPEGImage", "WMenuFilePrint",
                        "WMenuFileSaveWallpaper", "WMenuEditPageSetup", "WProjectPopupSaveProject",
                        "WProjectPopupSaveTemplate", "WProjectPopupSaveImage", "WProjectPopupSaveJPEGImage",
                        "WMenuEditSelectAll"})
    Enable(N, P);
  // Save-as in the save menu stays enabled even without a page.
  Enable("WProjectPopupSaveProjectAs", true);
  // The page-properties button is hidden rather than disabled when there is no page.
  if (QWidget* W = Control(QStringLiteral("WActivePageResize"))) W->setVisible(P);

  // For example, a page with a group and no active layer shows only the group section, while a
  // page with both a group and an active layer shows neither.
  FLayerSection->setVisible(P && !G);
  FGroupSection->setVisible(!L && P && G);

  Enable("WMenuObjectUp", L && S.UpEnable);
  Enable("WPopupLayerUp", L && S.UpEnable);
  Enable("WActiveLayerUp", L && S.UpEnable);
  Enable("WMenuObjectBringToFront", L && S.UpEnable);
  Enable("WPopupLayerBringToFront", L && S.UpEnable);
  Enable("WActiveLayerBringToFront", L && S.UpEnable);
  Enable("WMenuObjectDown", L && S.DownEnable);
  Enable("WPopupLayerDown", L && S.DownEnable);
  Enable("WActiveLayerDown", L && S.DownEnable);
  Enable("WMenuObjectSendToBack", L && S.DownEnable);
  Enable("WPopupLayerSendToBack", L && S.DownEnable);
  Enable("WActiveLayerSendToBack", L && S.DownEnable);

  for (const char* N : {"WActiveLayerCentered", "WActiveLayerInc90", "WActiveLayerDec90", "WActiveLayerFlipX",
                        "WActiveLayerFlipY"})
    Enable(N, Free);
  // Delete and lock ignore the lock state, so a locked layer can still be removed or unlocked.
  Enable("WActiveLayerDelete", L);
  Enable("WActiveLayerCrop", Free && S.Picture);
  // Until the layer property dialogs exist, "Свойства" only asks for the photo of an empty frame, and a
  // locked frame keeps its (empty) picture as "Заменить фото" and drops do.
  Enable("WActiveLayerSetup", Free && S.BlankPicture);
  Enable("WActiveLayerLock", L);
  // The "locked" dynamic property on the lock button records whether the active layer is locked,
  // since the button has no check state.
  if (QWidget* W = Control(QStringLiteral("WActiveLayerLock"))) W->setProperty("locked", L && S.Locked);

  MenuEnable("WMenuObjectLevel", L);
  MenuEnable("WPopupLayerLevel", L);
  MenuEnable("WMenuObjectDecor", Free);
  MenuEnable("WPopupLayerDecor", Free);
  MenuEnable("WMenuObjectFlip", Free);
  MenuEnable("WPopupLayerFlip", Free);
  MenuEnable("WMenuObjectRotate", Free);
  MenuEnable("WPopupLayerRotate", Free);
  // With no active layer but a group, centring applies to the group; with an active layer, that
  // layer must be unlocked.
  MenuEnable("WMenuObjectCentered", Free || (!L && G));
  MenuEnable("WPopupLayerCentered", Free || (!L && G));
  Enable("WMenuObjectDelete", L || G);
  Enable("WPopupLayerDelete", L || G);
  Enable("WMenuObjectSetup", Free && S.BlankPicture);
  Enable("WPopupLayerSetup", Free && S.BlankPicture);

  for (const char* N : {"WMenuObjectRotateInc90", "WPopupLayerRotateInc90", "WMenuObjectRotateDec90",
                        "WPopupLayerRotateDec90", "WMenuObjectRotateDec180", "WMenuObjectRotateInc180",
                        "WPopupLayerRotateInc180", "WPopupLayerRotateDec180", "WMenuObjectFlipX", "WPopupLayerFlipX",
                        "WMenuObjectFlipY", "WPopupLayerFlipY", "WLayerCenteredH", "WLayerCenteredV", "WLayerCenteredHV"})
    Enable(N, Free);
  for (const char* N : {"WMenuObjectCenteredV", "WPopupLayerCenteredV", "WMenuObjectCenteredH", "WPopupLayerCenteredH",
                        "WMenuObjectCenteredHV", "WPopupLayerCenteredHV"})
    Enable(N, Free || (!L && G));
  Enable("WMenuObjectRotateEmpty", Free && S.Turned);
  Enable("WPopupLayerRotateEmpty", Free && S.Turned);

  // The decoration switches follow the active layer's kind; a kind without one (a curve), or no
  // layer at all, has it off and unchecked, never left as the previous layer had it.
  const bool MaskKind = S.Picture || S.Clipart, ContureKind = S.Picture || S.Text || S.Shape;
  // For example, a locked picture with its mask on shows the mask item checked but disabled.
  for (const char* N : {"WMenuObjectUsesMask", "WPopupLayerUsesMask"}) {
    Enable(N, Free && MaskKind);
    Check(N, L && MaskKind && S.MaskEnable);
  }
  for (const char* N : {"WMenuObjectUsesFrame", "WPopupLayerUsesFrame"}) {
    Enable(N, Free && S.Picture);
    Check(N, L && S.Picture && S.FrameEnable);
  }
  for (const char* N : {"WMenuObjectUsesConture", "WPopupLayerUsesConture"}) {
    Enable(N, Free && ContureKind);
    Check(N, L && ContureKind && S.ContureEnable);
  }
  // The shadow switch applies to every layer kind, including those that set no kind flag.
  for (const char* N : {"WMenuObjectUsesShadow", "WPopupLayerUsesShadow"}) {
    Enable(N, Free);
    Check(N, L && S.ShadowEnable);
  }

  // Making a picture the page background works even when it is locked.
  for (const char* N : {"WPMenuObjectBackground", "WPopupLayerBackground"}) Enable(N, L && S.Picture);
  for (const char* N : {"WMenuObjectReplace", "WPopupLayerReplace", "WMenuObjectCrop"}) Enable(N, Free && S.Picture);

  // Aligning and sizing act only on a group when no single layer is active.
  const bool GroupOnly = !L && G;
  MenuEnable("WMenuObjectAligned", GroupOnly);
  MenuEnable("WPopupLayerAligned", GroupOnly);
  MenuEnable("WMenuObjectAlignedSize", GroupOnly);
  MenuEnable("WPopupLayerAlignedSize", GroupOnly);
  // Each action inside these four menus is set as well, because MenuEnable covers only the submenu
  // entries.
  for (QMenu* M : {findChild<QMenu*>(QStringLiteral("WMenuObjectAligned")), findChild<QMenu*>(QStringLiteral("WPopupLayerAligned")),
                   findChild<QMenu*>(QStringLiteral("WMenuObjectAlignedSize")),
                   findChild<QMenu*>(QStringLiteral("WPopupLayerAlignedSize"))})
    if (M)
      for (QAction* A : M->actions()) A->setEnabled(GroupOnly);

  Enable("WPopupLayerProp", Free);
  // The check mark follows the drag mode whether or not a layer is active.
  Check("WPopupLayerProp", S.KeepProportions);

  // This loop runs last so it overrides the enables above. For example, the crop items turned on
  // for an unlocked picture are switched off again here.
  for (const QString& N : FPending) {
    if (QAction* A = Action(N)) A->setEnabled(false);
    else if (QWidget* W = Control(N)) W->setEnabled(false);
  }
}

}  // namespace mozaro::app
