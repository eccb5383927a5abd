// The texture browser: chooses a texture picture from the gallery or any folder.
#include "app/dialogs/BrowserTexture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/dialogs/PageFormatGrid.h"
#include "app/toolkit/OkCancel.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/Settings.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/ThumbnailLoader.h"
#include "app/view/ThumbnailModel.h"
#include "app/view/ThumbnailView.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

/// The data folder of the shipped and the user's textures.
constexpr QStringView TextureFolder = u"Texture";

/// A thumbnail view of this window: no captions, one thumbnail at a time, unreadable files left out,
/// the skin's wallpaper behind.
ThumbnailView* MakeView(QWidget* Parent, const char* Name, const QString& Wallpaper) {
  // With an empty wallpaper path, the view keeps its own background.
  auto* View = Named(new ThumbnailView(Parent), Name);
  View->SetCaption(TThumbnailCaption::tcNone);
  View->SetMultiSelect(false);
  View->SetSkipUnreadable(true);
  View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (!Wallpaper.isEmpty()) View->SetWallpaper(Wallpaper);
  return View;
}

// The action is a child of Owner, and its text is read after the window's texts are loaded, so the
// names follow the loaded language.
QAction* SpokenText(QWidget* Owner, const char* Name, const QString& Text) {
  auto* A = new QAction(Text, Owner);
  A->setObjectName(QString::fromLatin1(Name));
  return A;
}

}  // namespace

// ---------------------------------------------------------------- construction

TWBrowserTexture::TWBrowserTexture(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WBrowserTexture"));
  setWindowTitle(QStringLiteral("Выбор текстуры"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  setModal(true);
  setMinimumSize(600, 400);

  // The skin's background picture is looked up from the "Skin" setting, with a default skin, and
  // is used only when the file exists.
  const QString Wallpaper = ManagerFolder().PathCollapse(
      RegReadString(QStringLiteral("Skin"), QStringLiteral("Skin/Office 2007 Black")) + QStringLiteral("/Background.jpg"),
      TManagerFolderFlag{mffBase});
  const QString Behind = QFileInfo(Wallpaper).isFile() ? Wallpaper : QString();

  WTabs = Named(new QTabWidget(this), "WTabs");
  WGalleryTab = Named(new QWidget(WTabs), "WGalleryTab");
  WGalleryImage = MakeView(WGalleryTab, "WGalleryImage", Behind);
  auto* GalleryLayout = new QVBoxLayout(WGalleryTab);
  GalleryLayout->setContentsMargins(0, 0, 0, 0);
  GalleryLayout->addWidget(WGalleryImage);
  WTabs->addTab(WGalleryTab, QStringLiteral("Галерея"));

  WCustomTab = Named(new QWidget(WTabs), "WCustomTab");
  auto* Split = Named(new QSplitter(Qt::Horizontal, WCustomTab), "WCustomSplit");
  Split->setChildrenCollapsible(false);
  WCustomDirectory = Named(new QTreeView(Split), "WCustomDirectory");
  FFolders = new QFileSystemModel(this);
  // The tree lists folders and drives only, with no files and no "." or "..".
  FFolders->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  FFolders->setRootPath(QStringLiteral("/"));
  WCustomDirectory->setModel(FFolders);
  // Only the name column is kept; size, type and date are hidden.
  for (int Column = 1; Column < FFolders->columnCount(); ++Column) WCustomDirectory->hideColumn(Column);
  WCustomDirectory->setHeaderHidden(true);
  WCustomDirectory->setSelectionMode(QAbstractItemView::SingleSelection);
  WCustomDirectory->setMinimumWidth(160);
  WCustomImage = MakeView(Split, "WCustomImage", Behind);
  Split->addWidget(WCustomDirectory);
  Split->addWidget(WCustomImage);
  Split->setStretchFactor(0, 0);
  Split->setStretchFactor(1, 1);
  // The tree starts at 200 pixels and the pictures at 400. Only the pictures' pane grows when the
  // window is resized.
  Split->setSizes({200, 400});
  auto* CustomLayout = new QHBoxLayout(WCustomTab);
  CustomLayout->setContentsMargins(0, 0, 0, 0);
  CustomLayout->addWidget(Split);
  WTabs->addTab(WCustomTab, QStringLiteral("Другие"));

  QDialogButtonBox* Buttons = OkCancelButtons(this, QStringLiteral("ОК"), WOk, WCancel);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(WTabs, 1);
  Layout->addWidget(Buttons);

  WGalleryImageName = SpokenText(this, "WGalleryImageName", QStringLiteral("Текстуры галереи"));
  WCustomDirectoryName = SpokenText(this, "WCustomDirectoryName", QStringLiteral("Папки"));
  WCustomImageName = SpokenText(this, "WCustomImageName", QStringLiteral("Текстуры папки"));

  for (ThumbnailView* View : {WGalleryImage, WCustomImage}) {
    connect(View->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TWBrowserTexture::UpdateOk);
    // A selected picture found unreadable leaves the view, and its selection with it.
    connect(View->model(), &QAbstractItemModel::rowsRemoved, this, &TWBrowserTexture::UpdateOk);
    connect(View->model(), &QAbstractItemModel::modelReset, this, &TWBrowserTexture::UpdateOk);
    connect(View, &QAbstractItemView::doubleClicked, this, [this, View] {
      // A double-click accepts only in the view of the visible tab, and only when something is
      // selected.
      if (View == ActiveView() && View->selectionModel()->hasSelection()) accept();
    });
  }
  // Each tab has its own selection, so OK follows the tab being shown.
  connect(WTabs, &QTabWidget::currentChanged, this, &TWBrowserTexture::UpdateOk);
  connect(WCustomDirectory->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TWBrowserTexture::OnFolderChosen);

  LoadWindowTexts(this);
  NameViews();
  UpdateOk();
}

TWBrowserTexture::~TWBrowserTexture() = default;

void TWBrowserTexture::NameViews() {
  WGalleryImage->setAccessibleName(WGalleryImageName->text());
  WCustomDirectory->setAccessibleName(WCustomDirectoryName->text());
  WCustomImage->setAccessibleName(WCustomImageName->text());
  if (auto* Stack = WTabs->findChild<QStackedWidget*>()) Stack->setAccessibleName(windowTitle());
  // The bar between the tree and the pictures speaks as its tab does.
  if (auto* Split = WCustomTab->findChild<QSplitter*>()) Split->setAccessibleName(WTabs->tabText(1));
}

void TWBrowserTexture::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The dialog is centred on every show, whatever the event's source.
  CenterOverMainWindow(this);
  if (WOk->isEnabled()) WOk->setFocus();
}

// ---------------------------------------------------------------- folders

QString TWBrowserTexture::StartFolder() {
  const QString Pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The pictures folder is used when it exists; otherwise the home folder is used.
  if (!Pictures.isEmpty() && QFileInfo(Pictures).isDir()) return QDir::cleanPath(Pictures);
  return QDir::cleanPath(QDir::homePath());
}

QString TWBrowserTexture::CustomFolder() const {
  const QModelIndex Current = WCustomDirectory->currentIndex();
  return Current.isValid() ? FFolders->filePath(Current) : QString();
}

void TWBrowserTexture::SetCustomFolder(const QString& Folder) {
  // A path the folder model cannot resolve gives an invalid index, and then nothing changes.
  const QModelIndex Index = FFolders->index(QDir::cleanPath(Folder));
  if (!Index.isValid()) return;
  if (Index == WCustomDirectory->currentIndex()) {
    // Setting the same index emits no currentChanged, so the views are filled directly.
    OnFolderChosen(Index);
  } else {
    WCustomDirectory->setCurrentIndex(Index);  // fills through OnFolderChosen
  }
  WCustomDirectory->scrollTo(Index, QAbstractItemView::PositionAtCenter);
}

void TWBrowserTexture::OnFolderChosen(const QModelIndex& Index) {
  // Clearing first means an invalid index leaves the view empty.
  WCustomImage->Clear();
  if (Index.isValid()) WCustomImage->FillFromFolder(FFolders->filePath(Index));
  UpdateOk();
}

void TWBrowserTexture::FillGallery() {
  WGalleryImage->Clear();
  QStringList Folders;
  // Listed user's folders first, then the shipped ones.
  ManagerFolder().EnumPath(Folders, TextureFolder.toString(), TManagerFolderFlag{mffAdvance, mffBase, mffRootFolder});
  for (const QString& Folder : Folders) WGalleryImage->FillFromFolder(Folder);
}

// ---------------------------------------------------------------- choice

ThumbnailView* TWBrowserTexture::ActiveView() const {
  return WTabs->currentWidget() == WCustomTab ? WCustomImage : WGalleryImage;
}

// Only the visible tab's selection matters; a selection on the hidden tab does not enable OK.
void TWBrowserTexture::UpdateOk() { WOk->setEnabled(ActiveView()->selectionModel()->hasSelection()); }

void TWBrowserTexture::accept() {
  ThumbnailView* View = ActiveView();
  const QModelIndexList Selected = View->selectionModel()->selectedIndexes();
  if (Selected.isEmpty()) return;
  const int Row = Selected.first().row();
  const QString File = View->FileAt(Row);
  // A thumbnail still on its way has not shown the file readable yet: look before handing it over.
  if (View->Model().State(Row) == ThumbnailModel::TThumbState::tsPending && DecodeThumbnail(File, QSize(16, 16)).isNull()) {
    View->LeaveOut(Row);
    UpdateOk();
    return;
  }
  // A thumbnail already known to be unreadable is never handed over.
  if (View->Model().State(Row) == ThumbnailModel::TThumbState::tsFailed) return;
  FName = File;
  QDialog::accept();
}

bool TWBrowserTexture::ExecuteShow(QString& Name) {
  Name.clear();
  FName.clear();
  // The gallery is refilled on every run, so entries added since the last run appear.
  FillGallery();
  WGalleryImage->clearSelection();
  // The first run opens the start folder; later runs reload the folder left current last time.
  if (CustomFolder().isEmpty())
    SetCustomFolder(StartFolder());
  else
    OnFolderChosen(WCustomDirectory->currentIndex());
  UpdateOk();
  if (exec() == QDialog::Accepted) Name = FName;
  // Both views are emptied after each run, which frees their thumbnails. The result is true only
  // when OK handed over a file.
  WGalleryImage->Clear();
  WCustomImage->Clear();
  return !Name.isEmpty();
}

}  // namespace mozaro::app
