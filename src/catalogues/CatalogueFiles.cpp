/*
 * Builds and resolves the paths of catalogue and settings files and writes them. LanguageFileName
 * joins a language folder and a file name. SaveCatalogueFile makes the target's folder, then hands
 * the tree to SaveSonFile with the settings limits. UserCatalogueFile and FindCatalogueFile
 * resolve a relative name through the shared ManagerFolder: the first synchronises the base copy
 * into the user folder, the second only looks, user folder first.
 */
#include "catalogues/CatalogueFiles.h"

#include "storage/FileUtils.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

#include <QFileInfo>

namespace mozaro {

QString LanguageFileName(QStringView FileName, QStringView LanguageFolder) {
  QString Folder = PathNormalize(LanguageFolder.toString());
  while (Folder.endsWith(u'/')) Folder.chop(1);
  // An empty folder gives the bare file name rather than one with a leading "/".
  return Folder.isEmpty() ? FileName.toString() : Folder + u'/' + FileName.toString();
}

TSonLimits SettingsSonLimits() {
  TSonLimits Limits;
  Limits.MaxBytes = SonMaxSettingsBytes;
  return Limits;
}

bool SaveCatalogueFile(const QString& Path, const TSonTag& Root, QString* Error) {
  const QString Folder = QFileInfo(Path).path();
  // A folder is made only when missing, and a failure stops here, before any write is tried.
  if (!Folder.isEmpty() && !ExistFolder(Folder) && !CreateFolder(Folder)) {
    if (Error) *Error = QStringLiteral("%1: the folder cannot be made").arg(Folder);
    return false;
  }
  return SaveSonFile(Path, Root, Error, SettingsSonLimits());
}

QString UserCatalogueFile(const QString& RelativeName) {
  TManagerFolder& Folders = ManagerFolder();
  Folders.Synchronization(RelativeName, TManagerFolderFlag{mffBase}, TManagerFolderFlag{mffAdvance});
  return Folders.PathCollapse(RelativeName, mffAdvance | mffOverride);
}

QString FindCatalogueFile(const QString& RelativeName) {
  const TManagerFolder& Folders = ManagerFolder();
  // A user copy that is empty is what an interrupted copy leaves: it does not hide the shipped file.
  for (const TManagerFolderFlag Kind : {TManagerFolderFlag{mffAdvance}, TManagerFolderFlag{mffBase}}) {
    const QString Path = Folders.PathCollapse(RelativeName, Kind);
    // A path equal to RelativeName is taken as not resolved for that kind and skipped.
    if (Path != RelativeName && ExistFile(Path) && QFileInfo(Path).size() > 0) return Path;
  }
  return {};
}

}  // namespace mozaro
