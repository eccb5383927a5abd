// The texture browser: chooses a texture picture from the gallery or any folder.
#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QFileSystemModel;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace mozaro::app {

class ThumbnailView;

/// "Выбор текстуры" (WBrowserTexture): the tabs WTabs with WGalleryTab "Галерея" (WGalleryImage,
/// the pictures of every "Texture" data folder, the user's first) and WCustomTab "Другие" (the
/// folder tree WCustomDirectory, folders only, beside WCustomImage, the pictures of the chosen
/// folder). WOk is enabled exactly when the active tab's view has a selected thumbnail; OK or a
/// double click on a thumbnail hands over that file. Files that cannot be read are left out of
/// both views and are never handed over. The tree is rooted at "/" and starts at the user's
/// Pictures folder, or the home folder when there is none. The window writes nothing.
class TWBrowserTexture : public QDialog {
  Q_OBJECT
 public:
  explicit TWBrowserTexture(QWidget* Parent = nullptr);
  ~TWBrowserTexture() override;

  /// Runs the window; true when a picture was chosen, Name is then its full file name, else empty.
  bool ExecuteShow(QString& Name);

  /// The folder the tree shows first: the user's Pictures folder when it exists, else home.
  static QString StartFolder();
  /// The folder chosen in the tree (empty when none).
  QString CustomFolder() const;
  /// Chooses Folder in the tree (its parents unfold) and fills WCustomImage with its pictures.
  void SetCustomFolder(const QString& Folder);

  /// OK's work: takes the selected picture of the active tab when it can be read and closes; a
  /// picture found unreadable leaves its view and the window stays open.
  void accept() override;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FillGallery();
  void OnFolderChosen(const QModelIndex& Index);
  ThumbnailView* ActiveView() const;
  void UpdateOk();
  void NameViews();

  QTabWidget* WTabs;
  QWidget* WGalleryTab;
  QWidget* WCustomTab;
  ThumbnailView* WGalleryImage;
  QTreeView* WCustomDirectory;
  ThumbnailView* WCustomImage;
  QPushButton* WOk = nullptr;
  QPushButton* WCancel = nullptr;
  QFileSystemModel* FFolders;  // owned through Qt's parent
  // Texts only screen readers speak, loaded with the window's language like its captions.
  QAction* WGalleryImageName;
  QAction* WCustomDirectoryName;
  QAction* WCustomImageName;
  QString FName;
};

}  // namespace mozaro::app
