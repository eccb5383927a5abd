// Deleting a frame of the user's gallery: its preview, its frame file and the images it owns.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace mozaro {
class TGR32_CoreProject;
}  // namespace mozaro

namespace mozaro::app {

/// How DeleteFrame ended.
enum class TFrameDeletion {
  fdDeleted,     ///< every file went
  fdDeclined,    ///< the user said "Нет"
  fdInUse,       ///< refused: the document or its history uses an image of the frame
  fdNotAllowed,  ///< the frame does not lie in a user data folder; nothing was asked or deleted
  fdFailed,      ///< some files could not be deleted (listed in Left)
};

/// The frame file beside a preview picture: the same folder and title, ".son".
QString FrameFileOf(const QString& Preview);

/// The canonical forms of the files Project uses now (GetUsesFile) and those its history can bring
/// back (GetHistoryUsesFile, the change being recorded included), for comparing paths.
QStringList FrameUsedFiles(TGR32_CoreProject& Project);

/// The path as compared for "in use": links and "." / ".." resolved when the file exists, else the
/// cleaned absolute path.
QString CanonicalPath(const QString& Path);

/// Deletes the frame whose preview picture is Preview: the preview, the frame file beside it and
/// those of its images (frame, mask A, mask B) that lie in the same folder; an image named in any
/// other folder is never touched. Only a frame in a user data folder (not a base one) is deleted.
/// When the document or anything its history can bring back uses one of the frame's images, the
/// deletion is refused with "LANG_FILE_USES_FROM_PROJECT"; otherwise the user is asked
/// ("LANG_WARNING" / "LANG_DELETE_FILES") first. Files that could not be deleted go to Left; the
/// caller reports them.
TFrameDeletion DeleteFrame(QWidget* Parent, const QString& Preview, TGR32_CoreProject& Project,
                           QStringList* Left = nullptr);

}  // namespace mozaro::app
