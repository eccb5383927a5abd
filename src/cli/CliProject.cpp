// The project side shared by the mozaro-cli commands.
#include "cli/CliProject.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include <QDir>
#include <QFileInfo>

#include "cli/CliArgs.h"
#include "cli/Commands.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/THeadlessHost.h"
#include "storage/TManagerFolder.h"
#include "catalogues/CatalogueFiles.h"
#include "catalogues/PaperSize.h"
#include "catalogues/TManagerPreset.h"
#include "export/ExportImage.h"

namespace mozaro::cli {

namespace {

/// The host of every CLI project: nothing shows the view, so it has no client area and is never
/// repainted (a page painted for an export is not rendered again for a screen), and the steps a
/// long paint reports through ProcessEvents move the progress line of the render under way.
class TCliHost final : public THeadlessHost {
 public:
  TCliHost() : THeadlessHost(TPoint{0, 0}, TPoint{1920, 1080}) { SetShowing(false); }
  void ProcessEvents() override {
    if (OnStep) OnStep();
  }
  std::function<void()> OnStep;
};

TCliHost& CliHost() {
  static TCliHost Host;
  return Host;
}

/// Routes the host's progress steps to Progress while it lives.
class TCliStepScope {
 public:
  TCliStepScope(TCliProgress& Progress, int64_t Total) {
    CliHost().OnStep = [&Progress, Total, Steps = int64_t(0)]() mutable {
      Steps = std::min(Steps + 1, Total);
      Progress.Step(Steps, Total);
    };
  }
  ~TCliStepScope() { CliHost().OnStep = nullptr; }
  TCliStepScope(const TCliStepScope&) = delete;
  TCliStepScope& operator=(const TCliStepScope&) = delete;
};

}  // namespace

void SetupCliDataFolders() {
  TManagerFolder& Folders = ManagerFolder();
  Folders.SetupDefaultFolders();
  QString Base = qEnvironmentVariable("MOZARO_DATA");
  if (Base.isEmpty() && !QFileInfo(Folders.BaseFolder().value(0)).isDir()) {
#ifdef MOZARO_SOURCE_DATA
    Base = QStringLiteral(MOZARO_SOURCE_DATA);
#endif
  }
  if (!Base.isEmpty() && QFileInfo(Base).isDir())
    Folders.BaseFolder() = QStringList{QDir(Base).absolutePath() + QLatin1Char('/')};
}

std::unique_ptr<TGR32_QvoProjectView> NewCliProject() {
  auto Project = std::make_unique<TGR32_QvoProjectView>(&CliHost());
  Project->SetCompanyName(QStringLiteral("Tessaly"));
  Project->SetProgramName(QStringLiteral("Mozaro.Cli"));
  Project->Loaded();
  if (Project->TempFolder().isEmpty()) FailJob(QStringLiteral("cannot create a temporary folder"));
  Project->History().SetEnable(false);
  // Print resolution everywhere: page sizes, locations and renderings are those of the export.
  Project->SetDesigned(false);
  return Project;
}

void LoadCliProject(TGR32_QvoProjectView& Project, const QString& Path) {
  CheckInput(Path);
  ClearMissingFileList();
  if (!Project.Load(Path, true)) {
    const QString Why = Project.LastError().isEmpty() ? QStringLiteral("not a project file") : Project.LastError();
    FailJob(QStringLiteral("cannot open %1: %2").arg(ShownPath(Path), Why));
  }
}

int ReportMissingFiles(const char* Command, bool Strict) {
  const QStringList Files = MissingFileList(), Names = MissingFileSourceNames();
  for (qsizetype I = 0; I < Files.size(); ++I) {
    const char* What = QFileInfo(Files[I]).isFile() ? "unreadable file" : "missing file";
    std::fprintf(stderr, "mozaro-cli %s: %s: %s\n", Command, What,
                 qPrintable(Names.value(I, QFileInfo(Files[I]).fileName())));
  }
  return Strict && !Files.isEmpty() ? ExitFailed : ExitOk;
}

std::vector<TGR32_CorePage*> LivePages(TGR32_CoreProject& Project) {
  std::vector<TGR32_CorePage*> Result;
  for (const auto& Page : Project.Pages())
    if (!Page->Deleted()) Result.push_back(Page.get());
  return Result;
}

TCliRenderOptions ReadRenderOptions(const TCliArgs& Args) {
  TCliRenderOptions O;
  if (const auto Dpi = Args.Number(QStringLiteral("dpi"), 1, 2400)) O.Dpi = float(*Dpi);
  if (const auto Q = Args.Int(QStringLiteral("quality"), 1, 100)) O.Prop.JPEG.Compress = *Q;
  if (const auto S = Args.Int(QStringLiteral("smooth"), 0, 100)) O.Prop.JPEG.Smooth = *S;
  if (Args.Has(QStringLiteral("no-optimize"))) O.Prop.JPEG.Optimaze = false;
  return O;
}

void RenderPageToFile(TGR32_CorePage& Page, const QString& Out, const TCliRenderOptions& Options) {
  if (ImageWriteFormatFromName(Out) == TImageWriteFormat::Unknown)
    FailJob(QStringLiteral("%1: unknown image format (use .jpg, .png, .bmp, .tga, .tif or .gif)").arg(Out));
  const TPoint Size = Page.PageFormat().OriginalSize(Options.Dpi);
  if (Size.X < 1 || Size.Y < 1) FailJob(QStringLiteral("the page has no area"));
  TCliProgress Progress(QStringLiteral("rendering"));
  // The page paint switches the view's rendering off and reports its steps (the page, then each
  // layer) to the host, whatever happens while it runs.
  TCliStepScope Steps(Progress, 1 + Page.Layers().Count());
  QString Error;
  // The editor's export: print size, 24-bit, written by extension; never over a photo the project uses.
  TExportOptions Export;
  Export.Prop = Options.Prop;
  Export.Dpi = Options.Dpi;
  Export.Policy = OverwriteAlways(ProjectUsedFiles(Page));
  const bool Written = ExportPage(Page, Out, Export, &Error);
  if (!Written) FailJob(QStringLiteral("cannot write %1: %2").arg(Out, Error));
}

std::optional<TCliSize> FindPresetPaper(const QString& Name, float Dpi) {
  const QString File = FindCatalogueFile(LanguageFileName(PrintPresetFileName));
  if (File.isEmpty()) return std::nullopt;
  TManagerPreset Presets;
  (void)Presets.LoadSon(File);
  const auto S = FindPaperSize(Presets, Name, TGR32_PageFormatUnits::pfuMm, Dpi);
  if (!S) return std::nullopt;
  return TCliSize{S->Width, S->Height, TGR32_PageFormatUnits::pfuMm};
}

}  // namespace mozaro::cli
