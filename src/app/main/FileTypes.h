// The two document types and the program itself made known to the desktop, for this user only.
#pragma once

#include <QString>
#include <QStringList>

namespace mozaro::app {

/// What RegisterFileTypes wrote (or would write): the files below the user's data folder.
struct TFileTypeFiles {
  QString DesktopFile;  ///< applications/mozaro.desktop
  QString MimePackage;  ///< mime/packages/mozaro.xml
  QStringList Icons;    ///< icons/hicolor/<N>x<N>/{apps,mimetypes}/….png
};

/// The desktop entry for Executable (absolute path; quoted as the desktop-entry rules ask).
QString DesktopEntryText(const QString& Executable);
/// The shared-mime-info package: projects (*.cpf) and templates (*.ctf), both sub-classes of
/// application/zip, with their icons.
QString MimePackageText();

/// Writes the desktop entry, the mime package and the icons under DataHome (the user's
/// $XDG_DATA_HOME), each only when its content differs, then refreshes the desktop's caches when the
/// tools exist. Icons are copied from IconFolder (the shipped "Icon/hicolor") when present. Does
/// nothing with MOZARO_NO_REGISTER set. False when a file could not be written (start-up goes on).
bool RegisterFileTypes(const QString& Executable, const QString& DataHome, const QString& IconFolder,
                       TFileTypeFiles* Written = nullptr);

}  // namespace mozaro::app
