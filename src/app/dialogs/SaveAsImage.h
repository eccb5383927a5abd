// Image export from the main window: the page as an image file in one of six formats, as a JPEG
// with the quality preview, and the messages and file checks the export windows share.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace mozaro {
class TGR32_CoreProject;
class TGR32_CorePage;
}  // namespace mozaro

namespace mozaro::app {

class TWProgressBar;

/// The image save dialog's filter (six formats, JPEG first) and each entry's default extension.
QString ImageSaveFilter();
/// ".jpg", ".png", ".bmp", ".tga", ".tif", ".gif" for the 1-based filter index; ".jpg" otherwise.
QString ImageFilterExtension(int FilterIndex);
/// Path itself when its extension names one of the six formats (in any case), else Path with the
/// default extension of the chosen filter appended: "page" → "page.png", "v1.2" → "v1.2.png".
QString WithImageExtension(const QString& Path, int FilterIndex);
/// True for ".jpg" and ".jpeg" in any case.
bool IsJpegName(const QString& Path);

/// Stand-ins for the file dialogs of the export windows ("" cancels). Tests set them; unset, the
/// dialogs ask.
struct TExportHooks {
  /// The image save dialog: a file name and the chosen filter (1 to 6).
  std::function<QString(int& FilterIndex)> AskImageFile;
  /// The save dialog of the JPEG quality preview.
  std::function<QString()> AskJpegFile;
};
TExportHooks& ExportHooks();

/// Texts of the export windows' own messages (translated in the group "WExportTexts").
class TWExportTexts : public QWidget {
  Q_OBJECT
 public:
  explicit TWExportTexts(QWidget* Parent = nullptr);
  /// The current text of the named entry: WFileReplace, WWriteBad, WUsedFile, WWallpaperBad,
  /// WWallpaperFile.
  static QString Text(const char* Name);
};

/// Checks a chosen output file before anything is built: a photo the project uses is refused with
/// a message; an existing file is replaced only when the user says so. True when it may be written.
bool ConfirmOutputFile(QWidget* Parent, const QString& Path, const QStringList& UsedFiles);
/// The warning of a failed write: the file, and why.
void ShowWriteFailure(QWidget* Parent, const QString& Path, const QString& Why);

/// Shared when given (the main window's progress window), else a fresh one owned by Holder.
TWProgressBar& ExportProgress(TWProgressBar* Shared, std::unique_ptr<TWProgressBar>& Holder);

/// "Сохранить как изображение...": the save dialog (six formats), the JPEG options for a JPEG name,
/// the active page rendered at full size and written as 24-bit image. True when a file was written;
/// its name goes to Written. Nothing happens while busy or without an active page; a cancelled
/// dialog writes nothing; a failed write says why.
bool RunSaveAsImage(QWidget* Main, TGR32_CoreProject& Project, QString* Written = nullptr,
                    TWProgressBar* Progress = nullptr);

/// "Сохранить JPEG с настройкой качества": the active page rendered at full size, then the JPEG
/// quality preview. True when it wrote a file (its name in Written).
bool RunSaveJpeg(QWidget* Main, TGR32_CoreProject& Project, QString* Written = nullptr,
                 TWProgressBar* Progress = nullptr);

}  // namespace mozaro::app
