// Choosing and applying the language at start-up.
#include "app/lang/LanguageStartup.h"

#include "app/toolkit/Messages.h"
#include "catalogues/TQvo_Lang.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "storage/TManagerFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace mozaro::app {

void SetupDataFolders() {
  TManagerFolder& Folders = ManagerFolder();
  Folders.SetupDefaultFolders();
  QString Base = qEnvironmentVariable("MOZARO_DATA");
  if (Base.isEmpty() && !QFileInfo(Folders.BaseFolder().value(0)).isDir()) Base = QStringLiteral(MOZARO_SOURCE_DATA);
  if (!Base.isEmpty() && QFileInfo(Base).isDir()) Folders.BaseFolder() = QStringList{FolderNormalize(QDir(Base).absolutePath())};
}

void LoadMessages(const TQvo_Lang& Lang) {
  ResetMessages();
  for (const TMessageEntry& Entry : MessageEntries()) {
    QString Text;
    if (Lang.LoadValue(QStringView(Entry.Section), QStringView(Entry.Key), Text)) SetMsg(QStringView(Entry.Key), Text);
  }
  ApplyEngineTexts();
}

void ApplyEngineTexts() {
  TGR32_CoreProject::SetDefaultProjectName(Msg(u"GR32_DefaultProjectName"));
  TGR32_TransformLayer::SetLayerLockHint(Msg(u"GR32_LayerLockHint"));
  TGR32_TransformGroupLayer::SetLayersLockHint(Msg(u"GR32_LayersLockHint"));
}

QString LanguageFilePath() {
  const QString Name = TQvo_Lang::LanguageFile.toString();
  const QString Path = ManagerFolder().PathCollapse(Name, TManagerFolderFlag{mffBase});
  // A name found in no data folder comes back as it was: never read it relative to the working folder.
  return QFileInfo(Path).isAbsolute() ? Path : QString();
}

void ShowLanguageError(QWidget* Parent) {
  QMessageBox Box(QMessageBox::Critical, QStringLiteral("System error"),
                  QStringLiteral("Error parse file \"%1\"").arg(QFileInfo(TQvo_Lang::LanguageFile.toString()).fileName()),
                  QMessageBox::Ok, Parent);
  Box.setObjectName(QStringLiteral("WLanguageError"));
  Box.exec();
}

bool InitLanguage(QWidget* Parent, bool ShowError) {
  const QString Path = LanguageFilePath();
  TQvo_Lang& Language = Lang();
  // An empty path fails like a missing file: the name is cleared, the previous tree stays.
  const bool Read = Language.LoadSon(Path);
  if (!Read && ShowError) ShowLanguageError(Parent);
  LoadMessages(Language);
  return Read;
}

}  // namespace mozaro::app
