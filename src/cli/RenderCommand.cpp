// "mozaro-cli render": one page of a project exported as an image, as the editor's export does.
#include "cli/Commands.h"

#include <cstdio>

#include "cli/CliArgs.h"
#include "cli/CliProject.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"

namespace mozaro::cli {
namespace {

// Also returned by RenderUsageText, which main prints after a usage error in this command.
constexpr const char* RenderUsage =
    "usage: mozaro-cli render PROJECT -o OUT [--page N] [--dpi D] [--quality Q] [--smooth S]\n"
    "                         [--no-optimize] [--force] [--strict]\n"
    "\n"
    "Renders one page at full print size and writes it in the format of OUT's extension\n"
    "(.jpg, .png, .bmp, .tga, .tif, .gif).\n"
    "  --page N       page number, from 1 (default: the active page)\n"
    "  --dpi D        resolution (default: the page's own)\n"
    "  --quality Q    JPEG quality 1 … 100 (default 80)\n"
    "  --smooth S     JPEG smoothing 0 … 100 (default 0)\n"
    "  --no-optimize  JPEG without optimal Huffman tables\n"
    "  --force        overwrite OUT when it exists\n"
    "  --strict       exit 1 when a photo is missing or unreadable (it is named on stderr\n"
    "                 either way; the page is written with its placeholder)\n";

}  // namespace

int RunRender(const QStringList& Args) {
  QStringList Options = CliRenderOptionNames;
  Options << "page";
  // The shared render flags plus force and strict; the shared render options plus page.
  const TCliArgs A(Args, QStringList(CliRenderFlagNames) << "force" << "strict", Options);
  if (A.Help()) {
    std::fputs(RenderUsage, stdout);
    return ExitOk;
  }
  if (A.Positional().size() != 1) FailUsage(QStringLiteral("expected one project file"));
  const QString Out = A.Output();
  const TCliRenderOptions Render = ReadRenderOptions(A);
  // Empty when --page is absent; the upper bound here is only a sanity limit, and the page count
  // is checked after loading.
  const auto PageNumber = A.Int(QStringLiteral("page"), 1, 1 << 20);
  // The output is checked before the project is loaded, so a refused output fails without loading
  // work.
  CheckOutput(Out, A.Has(QStringLiteral("force")));

  auto Project = NewCliProject();
  LoadCliProject(*Project, A.Positional().first());
  const std::vector<TGR32_CorePage*> Pages = LivePages(*Project);
  if (Pages.empty()) FailJob(QStringLiteral("%1 has no pages").arg(A.Positional().first()));
  // Without --page: the active page, else the first live page.
  TGR32_CorePage* Page = Project->ActivePage() ? Project->ActivePage() : Pages.front();
  if (PageNumber) {
    if (*PageNumber > int(Pages.size()))
      FailJob(QStringLiteral("--page %1: the project has %2 page(s)").arg(*PageNumber).arg(Pages.size()));
    // Page numbers start at 1: --page 2 picks Pages[1]; --page 5 on a three-page project fails
    // above.
    Page = Pages[size_t(*PageNumber - 1)];
  }
  // The editor exports the active page; make the chosen one active, as choosing it there would.
  Project->SetActivePage(Page);
  RenderPageToFile(*Page, Out, Render);
  // The exit status comes from the missing-photo report; with --strict a missing photo turns it
  // into a failure.
  return ReportMissingFiles("render", A.Has(QStringLiteral("strict")));
}

const char* RenderUsageText() { return RenderUsage; }

}  // namespace mozaro::cli
