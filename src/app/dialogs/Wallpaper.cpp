// The active page as the desktop wallpaper.
#include "app/dialogs/Wallpaper.h"

#include <QFileInfo>

#include "app/dialogs/SaveAsImage.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/ProgressBar.h"
#include "engine/TGR32_CoreProject.h"
#include "export/ExportImage.h"

namespace mozaro::app {

// The result comes from ExportWallpaper alone; when it fails, the warning joins a text from the
// export texts with the reason ExportWallpaper wrote into Why.
bool RunSetWallpaper(QWidget* Main, TGR32_CoreProject& Project, TWProgressBar* Progress) {
  TGR32_CorePage* Page = Project.ActivePage();
  if (IsBusy() || !Page) return false;
  const QString Target = WallpaperFileName();
  QString Why;
  bool Ok = false;
  {
    // Own keeps any progress window ExportProgress makes for itself; Own and Busy both end with
    // this block, so the progress window is gone before a warning can show.
    std::unique_ptr<TWProgressBar> Own;
    const TProgressScope Busy(ExportProgress(Progress, Own), Main, Msg(u"LANG_IMAGE_SAVE"), QString());
    ProcessPendingMessages();
    Ok = ExportWallpaper(*Page, Target, &Why);
  }
  ProcessPendingMessages();
  if (!Ok) {
    QString Text = QStringLiteral("%1\n\n%2").arg(TWExportTexts::Text("WWallpaperBad"), Why);
    // The path is added only when the file exists, so the user can still find a picture that was
    // written but could not be set.
    if (QFileInfo::exists(Target)) Text += QStringLiteral("\n\n%1\n%2").arg(TWExportTexts::Text("WWallpaperFile"), Target);
    ShowWarning(Main, Text);
  }
  return Ok;
}

}  // namespace mozaro::app
