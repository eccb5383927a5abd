// Image export from the main window.
#include "app/dialogs/SaveAsImage.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/dialogs/JpegProperty.h"
#include "app/dialogs/SaveAsJpeg.h"
#include "app/toolkit/Global.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/WindowTexts.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "export/ExportImage.h"

namespace mozaro::app {

namespace {

struct TFilterEntry {
  const char* Text;
  const char* Extension;
};

constexpr TFilterEntry Filters[] = {
    {"JPEG Bitmap (JPG) (*.jpg *.jpeg)", ".jpg"}, {"Portable Network Graphics (PNG) (*.png)", ".png"},
    {"Windows Bitmap (BMP) (*.bmp)", ".bmp"},     {"Targa Bitmap (TGA) (*.tga)", ".tga"},
    {"TIFF Bitmap (TIF) (*.tif *.tiff)", ".tif"}, {"CompuServe Bitmap (GIF) (*.gif)", ".gif"},
};
constexpr int FilterCount = int(std::size(Filters));

/// The folder a save dialog starts in: the project's own, else the user's pictures.
QString StartFolder(const TGR32_CoreProject& Project) {
  const QFileInfo Info(Project.Path());
  // An empty path would make QFileInfo point at the working directory, so it is tested first. An
  // unsaved project or a folder that no longer exists falls back to the pictures location.
  if (!Project.Path().isEmpty() && Info.absoluteDir().exists()) return Info.absolutePath();
  return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString AskImageFileName(QWidget* Parent, const TGR32_CoreProject& Project, int& FilterIndex) {
  // When a hook is set, no dialog is built, and the hook alone decides the name and FilterIndex.
  if (ExportHooks().AskImageFile) return ExportHooks().AskImageFile(FilterIndex);
  QFileDialog Dialog(Parent);
  Dialog.setObjectName(QStringLiteral("WDialogSaveImage"));
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setFileMode(QFileDialog::AnyFile);
  // The extension is completed and the replacement asked for after the dialog, on the final name.
  QFileDialog::Options Options = QFileDialog::DontConfirmOverwrite;
  if (UseWidgetDialogs()) Options |= QFileDialog::DontUseNativeDialog;
  Dialog.setOptions(Options);
  // The filter list comes from the same table that ImageSaveFilter joins with ";;", so split
  // position N-1 is filter N.
  Dialog.setNameFilters(ImageSaveFilter().split(QStringLiteral(";;")));
  Dialog.setDirectory(StartFolder(Project));
  const QString Base = QFileInfo(Project.Path()).completeBaseName();
  // A project named "trip" proposes "trip.jpg", because filter 1 is JPEG. An unsaved project
  // proposes no name.
  if (!Base.isEmpty()) Dialog.selectFile(Base + ImageFilterExtension(1));
  // Cancelling, or accepting with no file, returns an empty name, which the callers treat as
  // cancelled.
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return {};
  // indexOf gives 0 for the first filter, hence the +1. An unmatched filter gives -1, which
  // becomes 0, and ImageFilterExtension maps 0 to ".jpg".
  FilterIndex = int(Dialog.nameFilters().indexOf(Dialog.selectedNameFilter())) + 1;
  return Dialog.selectedFiles().constFirst();
}

/// The active page at full size as the 24-bit picture files get, built under the progress window.
/// Null with Why on failure.
QImage BuildPageImage(QWidget* Main, TWProgressBar* Progress, TGR32_CorePage& Page, QString& Why) {
  // Declared before the progress scope because locals are destroyed in reverse order, so a fresh
  // progress window outlives the scope that shows it.
  std::unique_ptr<TWProgressBar> Own;
  QImage Rgb;
  {
    // The braces end the progress scope before ProcessPendingMessages, so the window is already
    // closed when pending events are handled.
    const TProgressScope Busy(ExportProgress(Progress, Own), Main, Msg(u"LANG_IMAGE_BUILD"), QString());
    TBitmap32 Rendering;
    if (RenderPage(Page, Rendering, 0, &Why)) Rgb = ToRgb24(Rendering, Page.PageFormat().Quality());
    // This covers two cases: RenderPage succeeded but the conversion gave a null image, or
    // RenderPage failed without giving a reason.
    if (Rgb.isNull() && Why.isEmpty()) Why = QStringLiteral("not enough memory for the 24-bit image");
  }
  ProcessPendingMessages();
  return Rgb;
}

}  // namespace

QString ImageSaveFilter() {
  QStringList Texts;
  for (const TFilterEntry& F : Filters) Texts << QString::fromLatin1(F.Text);
  return Texts.join(QStringLiteral(";;"));
}

QString ImageFilterExtension(int FilterIndex) {
  // For example, index 3 gives Filters[2], which is ".bmp". Index 0, -1 or 7 gives ".jpg".
  return QString::fromLatin1(Filters[FilterIndex >= 1 && FilterIndex <= FilterCount ? FilterIndex - 1 : 0].Extension);
}

QString WithImageExtension(const QString& Path, int FilterIndex) {
  // An empty path stays empty, so a cancelled dialog still reads as cancelled. A name that already
  // ends in a known format keeps that format even if another filter was chosen.
  if (Path.isEmpty() || ExportFormatFromName(Path) != TExportFormat::efUnknown) return Path;
  return Path + ImageFilterExtension(FilterIndex);
}

bool IsJpegName(const QString& Path) { return ExportFormatFromName(Path) == TExportFormat::efJpeg; }

TExportHooks& ExportHooks() {
  // One instance serves the whole program and is made on first use. Setting a member changes what
  // every later export asks.
  static TExportHooks Hooks;
  return Hooks;
}

// ------------------------------------------------------------------ messages

TWExportTexts::TWExportTexts(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("WExportTexts"));
  // Each entry is a child QAction owned by this widget. Its object name is the key and its text is
  // the message.
  const auto Add = [this](const char* Name, const QString& Text) {
    auto* A = new QAction(Text, this);
    A->setObjectName(QString::fromLatin1(Name));
  };
  Add("WFileReplace", QStringLiteral("Файл уже существует. Заменить его?"));
  Add("WWriteBad", QStringLiteral("Не удалось сохранить файл"));
  Add("WUsedFile", QStringLiteral("Этот файл используется в проекте. Выберите другое имя файла."));
  Add("WWallpaperBad", QStringLiteral("Не удалось сделать изображение фоном рабочего стола"));
  Add("WWallpaperFile", QStringLiteral("Изображение сохранено в файл"));
  // Runs after every entry exists, so each one is present when the texts are loaded.
  LoadWindowTexts(this);
}

QString TWExportTexts::Text(const char* Name) {
  // A new widget is built on each call, so the text is whatever loading gives now. An unknown name
  // comes back unchanged.
  const TWExportTexts Texts;
  const auto* A = Texts.findChild<QAction*>(QString::fromLatin1(Name));
  return A ? A->text() : QString::fromLatin1(Name);
}

bool ConfirmOutputFile(QWidget* Parent, const QString& Path, const QStringList& UsedFiles) {
  QString Why;
  // Refusing every existing file tells apart the protected ones (refused for good) from the rest.
  const TOutputPolicy Protect{[](const QString&) { return true; }, UsedFiles};
  // A failed check on a directory is reported as a write failure with Why. Any other refusal is
  // reported as a file the project uses.
  if (!CheckOutputPath(Path, Protect, &Why)) {
    if (QFileInfo(Path).isDir())
      ShowWriteFailure(Parent, Path, Why);
    else
      ShowWarning(Parent, QStringLiteral("%1\n%2").arg(QFileInfo(Path).fileName(), TWExportTexts::Text("WUsedFile")));
    return false;
  }
  // A file that does not exist needs no question. An existing file is replaced only if the user
  // answers yes.
  if (!QFileInfo::exists(Path)) return true;
  return TWMessageBox::Ask(Parent, Msg(u"LANG_WARNING"),
                           QStringLiteral("%1\n%2").arg(QFileInfo(Path).fileName(), TWExportTexts::Text("WFileReplace")));
}

void ShowWriteFailure(QWidget* Parent, const QString& Path, const QString& Why) {
  ShowWarning(Parent, QStringLiteral("%1\n%2\n\n%3").arg(TWExportTexts::Text("WWriteBad"), Path, Why));
}

TWProgressBar& ExportProgress(TWProgressBar* Shared, std::unique_ptr<TWProgressBar>& Holder) {
  // With no shared window, Holder's previous content is replaced. The returned reference stays
  // valid only while Holder lives.
  if (Shared) return *Shared;
  Holder = std::make_unique<TWProgressBar>();
  return *Holder;
}

// ------------------------------------------------------------------ flows

bool RunSaveAsImage(QWidget* Main, TGR32_CoreProject& Project, QString* Written, TWProgressBar* Progress) {
  TGR32_CorePage* Page = Project.ActivePage();
  if (IsBusy() || !Page) return false;
  // Starts at 1 so that a hook which leaves it untouched gets the JPEG extension.
  int FilterIndex = 1;
  const QString Chosen = AskImageFileName(Main, Project, FilterIndex);
  const QString Path = WithImageExtension(Chosen, FilterIndex);
  if (Path.isEmpty()) return false;
  // Computed once and used twice: to refuse used photos now and as the write policy later.
  const QStringList Used = ProjectUsedFiles(*Page);
  if (!ConfirmOutputFile(Main, Path, Used)) return false;

  TExportOptions Options;  // fresh settings for every export
  if (IsJpegName(Path)) {
    TWSaveAsJpeg Dialog(Main);
    // Cancelling the JPEG options stops before any rendering. For other formats, Options.Prop
    // keeps its defaults.
    if (!Dialog.ExecuteShow(Options.Prop)) return false;
  }
  // The user has already confirmed replacement, so the write itself may overwrite. The used files
  // stay in the policy.
  Options.Policy = OverwriteAlways(Used);

  QString Why;
  bool Ok = false;
  {
    // The image exists only inside this block, so its memory is freed before pending messages run
    // and before any warning shows.
    const QImage Rgb = BuildPageImage(Main, Progress, *Page, Why);
    if (!Rgb.isNull()) {
      // Declared before Busy so that a fresh progress window is destroyed after the scope that
      // shows it.
      std::unique_ptr<TWProgressBar> Own;
      const TProgressScope Busy(ExportProgress(Progress, Own), Main, Msg(u"LANG_IMAGE_SAVE"), Path);
      Ok = WriteExportImage(Path, Rgb, Options, &Why);
    }
  }
  ProcessPendingMessages();
  // Also reached when building failed: a null Rgb leaves Ok false, and Why holds the build's
  // reason.
  if (!Ok) {
    ShowWriteFailure(Main, Path, Why);
    return false;
  }
  // Written is optional; passing null means the caller only wants the result.
  if (Written) *Written = Path;
  return true;
}

bool RunSaveJpeg(QWidget* Main, TGR32_CoreProject& Project, QString* Written, TWProgressBar* Progress) {
  TGR32_CorePage* Page = Project.ActivePage();
  if (IsBusy() || !Page) return false;
  QString Why;
  // The page is built before any file is chosen, so a failure here warns without a path.
  QImage Rgb = BuildPageImage(Main, Progress, *Page, Why);
  if (Rgb.isNull()) {
    ShowWarning(Main, QStringLiteral("%1\n\n%2").arg(TWExportTexts::Text("WWriteBad"), Why));
    return false;
  }
  TWJpegProperty Dialog(Main);
  Dialog.SetUsedFiles(ProjectUsedFiles(*Page));
  // The image is moved into the preview, which chooses the file and writes it. FileName is read
  // only on success.
  const bool Ok = Dialog.ExecuteShow(std::move(Rgb));
  if (Ok && Written) *Written = Dialog.FileName();
  return Ok;
}

}  // namespace mozaro::app
