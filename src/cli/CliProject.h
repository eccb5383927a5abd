// The project side shared by the mozaro-cli commands: data folders, opening projects, rendering pages.
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "cli/CliArgs.h"
#include "components/ImageFile.h"

namespace mozaro {
class TGR32_CorePage;
class TGR32_CoreProject;
class TGR32_QvoProjectView;
}  // namespace mozaro

namespace mozaro::cli {

class TCliArgs;

/// The print preset of that name (case and blanks ignored, "10x15" finds "10 × 15 cm") in millimetres,
/// or nothing when the presets have no such paper.
std::optional<TCliSize> FindPresetPaper(const QString& Name, float Dpi);

/// Points the folder manager at the shipped data: $MOZARO_DATA when set, else the installed
/// folder beside the program, else the source tree's data folder the program was built from.
void SetupCliDataFolders();

/// A project view with a private temporary folder, in release mode (page sizes at print
/// resolution), its history off, on the CLI's host: no client area, never repainted.
std::unique_ptr<TGR32_QvoProjectView> NewCliProject();
/// Opens a project or template; a job error with the reason when it cannot. The program's list of
/// files that failed to load starts empty.
void LoadCliProject(TGR32_QvoProjectView& Project, const QString& Path);
/// The photos that could not be used (since the project was opened), one line each on stderr:
/// "Command: missing file: NAME" for a file that is gone, "… unreadable file: NAME" for one that is
/// there but cannot be decoded, NAME being the name the user gave the photo. The result: ExitOk, or
/// ExitFailed when Strict and anything was listed (the job's output is written all the same).
int ReportMissingFiles(const char* Command, bool Strict);
/// The pages that are not deleted, in page order.
std::vector<TGR32_CorePage*> LivePages(TGR32_CoreProject& Project);

/// What "render" and image outputs of other commands share.
struct TCliRenderOptions {
  /// Resolution of the rendering; 0: the page's own.
  float Dpi = 0;
  TGR32_ImageEnSaveProp Prop;
};
/// The options of a rendering: "dpi", "quality", "smooth" (options) and "no-optimize" (a flag).
inline const QStringList CliRenderOptionNames{"dpi", "quality", "smooth"};
inline const QStringList CliRenderFlagNames{"no-optimize"};
TCliRenderOptions ReadRenderOptions(const TCliArgs& Args);

/// Renders Page at full print size (at Options.Dpi when given) and writes it to Out in the
/// format of its extension, as the editor's export does; a job error when anything fails.
void RenderPageToFile(TGR32_CorePage& Page, const QString& Out, const TCliRenderOptions& Options);

}  // namespace mozaro::cli
