// Deleting a frame of the user's gallery: its preview, its frame file and the images it owns.
#include "app/dialogs/FrameDeletion.h"

#include <QDir>
#include <QFileInfo>

#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_CoreProject.h"
#include "storage/FileUtils.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

QString FrameFileOf(const QString& Preview) {
  const QFileInfo Info(Preview);
  return Info.path() + QLatin1Char('/') + Info.completeBaseName() + QStringLiteral(".son");
}

QString CanonicalPath(const QString& Path) {
  if (Path.isEmpty()) return {};
  const QFileInfo Info(Path);
  const QString Canonical = Info.canonicalFilePath();
  return Canonical.isEmpty() ? QDir::cleanPath(Info.absoluteFilePath()) : Canonical;
}

QStringList FrameUsedFiles(TGR32_CoreProject& Project) {
  QStringList Pairs;
  Project.GetUsesFile(Pairs);
  QStringList Paths;
  for (qsizetype I = 0; I < Pairs.size(); I += 2) Paths.append(Pairs[I]);
  Project.GetHistoryUsesFile(Paths);
  QStringList Result;
  for (const QString& P : Paths)
    if (const QString C = CanonicalPath(P); !C.isEmpty() && !Result.contains(C)) Result.append(C);
  return Result;
}

TFrameDeletion DeleteFrame(QWidget* Parent, const QString& Preview, TGR32_CoreProject& Project, QStringList* Left) {
  if (Left) Left->clear();
  const QString Folder = CanonicalPath(QFileInfo(Preview).absolutePath());
  const TManagerFolder& Folders = ManagerFolder();
  if (Preview.isEmpty() || Folders.CheckPath(Preview, TManagerFolderFlag{mffBase}) ||
      !Folders.CheckPath(Preview, TManagerFolderFlag{mffAdvance}))
    return TFrameDeletion::fdNotAllowed;

  const QString Son = FrameFileOf(Preview);
  // Read without a history: what it names is all that matters here. A frame file that cannot be
  // read whole still names what was read before the fault.
  TGR32_FrameBitmap Frame;
  (void)Frame.LoadSon(Son);
  QStringList Images;
  for (const TGR32_Bitmap* B : {&Frame.Frame(), &Frame.MaskA(), &Frame.MaskB()})
    if (!B->Name().isEmpty()) Images.append(CanonicalPath(B->Name()));

  const QStringList Used = FrameUsedFiles(Project);
  for (const QString& Image : Images)
    if (Used.contains(Image)) {
      ShowWarning(Parent, Msg(u"LANG_FILE_USES_FROM_PROJECT"), Msg(u"LANG_WARNING"));
      return TFrameDeletion::fdInUse;
    }
  if (!TWMessageBox::Ask(Parent, Msg(u"LANG_WARNING"), Msg(u"LANG_DELETE_FILES"))) return TFrameDeletion::fdDeclined;

  QStringList Doomed{Preview, Son};
  // Only images inside the frame's own folder are its own; a name leading elsewhere (the shipped
  // library, another gallery) belongs to others.
  for (const QString& Image : Images)
    if (QFileInfo(Image).isFile() && CanonicalPath(QFileInfo(Image).absolutePath()) == Folder &&
        !Doomed.contains(Image))
      Doomed.append(Image);
  QStringList Failed;
  for (const QString& File : Doomed)
    if (!DeleteFile(File)) Failed.append(File);
  if (Left) *Left = Failed;
  return Failed.isEmpty() ? TFrameDeletion::fdDeleted : TFrameDeletion::fdFailed;
}

}  // namespace mozaro::app
