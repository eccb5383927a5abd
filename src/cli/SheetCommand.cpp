// "mozaro-cli sheet": copies of a project page laid out on print sheets, saved as PDF, multi-page TIFF, or a
// series of PNG or JPEG files, as the editor's print dialog saves a layout.
#include "cli/Commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QFileInfo>

#include "cli/CliArgs.h"
#include "cli/CliProject.h"
#include "components/QvoUtils.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "export/ExportImage.h"
#include "export/PrintSheet.h"
#include "export/SheetWriters.h"

namespace mozaro::cli {
namespace {

constexpr const char* SheetUsage =
    "usage: mozaro-cli sheet PROJECT -o OUT.pdf|OUT.tif|OUT.tiff|OUT.png|OUT.jpg [options]\n"
    "\n"
    "Lays copies of a page out at their true size on sheets of paper, with crop marks, and saves the\n"
    "sheets as one PDF (a page per sheet), one multi-page TIFF, or PNG/JPEG files named OUT, OUT_2, …\n"
    "  --paper NAME|WxH      a print preset (\"A4\", \"Letter\", \"10x15\") or a size such as 210x297mm\n"
    "                        (default A4)\n"
    "  --dpi 72|96|300|600   resolution (default: the page's when it is one of these, else 300)\n"
    "  --orientation landscape|portrait\n"
    "                        (default: landscape when the page is wider than high)\n"
    "  --copies N            copies, 1 … 100 (default 1)\n"
    "  --marks none|normal|crosses|lines\n"
    "                        crop marks (default normal)\n"
    "  --margin-h X          horizontal margin, with mm or in (default 0mm; a bare number is mm)\n"
    "  --margin-v Y          vertical margin (default 0mm)\n"
    "  --spacing S           space between copies (default 5mm)\n"
    "  --page N              page number, from 1 (default: the active page)\n"
    "  --quality Q           JPEG quality 1 … 100 (default 90)\n"
    "  --force               overwrite OUT (and every existing member of a series)\n"
    "  --strict              exit 1 when a photo is missing or unreadable (named on stderr either\n"
    "                        way; the sheets are written with its placeholder)\n";

constexpr int32_t MaxCliCopies = 100;
constexpr int32_t DefaultJpegQuality = 90;
// The only resolutions accepted, both for --dpi and for the default; floats, so the page's rounded
// resolution compares exactly.
const float SheetDpis[] = {72, 96, 300, 600};

/// A margin or spacing option in millimetres or inches; a bare number is millimetres.
TCliLength ReadLength(const TCliArgs& A, const QString& Name, float Default) {
  const auto Text = A.Value(Name);
  // An absent option gives Default in millimetres.
  if (!Text) return TCliLength{Default, TGR32_PageFormatUnits::pfuMm};
  const auto L = ParseCliLength(*Text, TGR32_PageFormatUnits::pfuMm);
  // Accepts 0 … 1000 in mm or inches: "5" is 5 mm, "0.2in" is 0.2 inch; NaN, infinity, pixels and
  // centimetres are refused.
  if (!L || !std::isfinite(L->Value) || L->Value < 0 || L->Value > 1000 || L->Units == TGR32_PageFormatUnits::pfuPx ||
      L->Units == TGR32_PageFormatUnits::pfuCm)
    FailUsage(QStringLiteral("--%1: expected a length from 0 with mm or in, such as 5mm or 0.2in").arg(Name));
  return *L;
}

/// The paper of --paper: a print preset by name, else an explicit size.
void ReadPaper(const QString& Name, float Dpi, TPrintSheetSettings& S) {
  // A preset's size is taken with its own units, unconverted.
  if (const auto Preset = FindPresetPaper(Name, Dpi)) {
    S.PaperWidth = Preset->Width;
    S.PaperHeight = Preset->Height;
    S.PaperUnits = Preset->Units;
    return;
  }
  const auto Size = ParseCliSize(Name, TGR32_PageFormatUnits::pfuMm);
  // The negated comparisons also refuse NaN sizes.
  if (!Size || !(Size->Width > 0) || !(Size->Height > 0))
    FailUsage(QStringLiteral("--paper %1: no print preset of that name, and not a size such as 210x297mm").arg(Name));
  S.PaperWidth = Size->Width;
  S.PaperHeight = Size->Height;
  S.PaperUnits = Size->Units;
}

TPrintCropMarks ReadMarks(const TCliArgs& A) {
  // Case-insensitive; "normal" when --marks is absent, and any other word is a usage error.
  const QString V = A.Value(QStringLiteral("marks")).value_or(QStringLiteral("normal")).toLower();
  if (V == u"none") return TPrintCropMarks::pcmNone;
  if (V == u"normal") return TPrintCropMarks::pcmNormal;
  if (V == u"crosses") return TPrintCropMarks::pcmCrosses;
  if (V == u"lines") return TPrintCropMarks::pcmLines;
  FailUsage(QStringLiteral("--marks: expected none, normal, crosses or lines"));
}

int Run(const QStringList& Args) {
  const TCliArgs A(Args, {"force", "strict"},
                   {"output", "paper", "dpi", "orientation", "copies", "marks", "margin-h", "margin-v", "spacing",
                    "page", "quality"});
  if (A.Help()) {
    std::fputs(SheetUsage, stdout);
    return ExitOk;
  }
  if (A.Positional().size() != 1) FailUsage(QStringLiteral("expected one project file"));
  const QString Out = A.Output();
  // The writer is chosen by OUT's extension, so an unknown one is refused before any work.
  if (SheetFileKind(Out) == TSheetFileKind::sfkUnknown)
    FailUsage(QStringLiteral("%1: the output is a .pdf, .tif, .tiff, .png or .jpg file").arg(Out));
  const bool Force = A.Has(QStringLiteral("force"));

  TPrintSheetSettings S;
  S.Mode = TPrintSheetMode::psmSave;
  const auto Dpi = A.Number(QStringLiteral("dpi"), 1, 2400);
  // The number is range-checked first, then it must equal a listed value: --dpi 150 is refused.
  if (Dpi && std::find(std::begin(SheetDpis), std::end(SheetDpis), float(*Dpi)) == std::end(SheetDpis))
    FailUsage(QStringLiteral("--dpi: expected 72, 96, 300 or 600"));
  const auto Orientation = A.Value(QStringLiteral("orientation"));
  if (Orientation && *Orientation != u"landscape" && *Orientation != u"portrait")
    FailUsage(QStringLiteral("--orientation: expected landscape or portrait"));
  S.Copies = A.Int(QStringLiteral("copies"), 1, MaxCliCopies).value_or(1);
  S.Marks = ReadMarks(A);
  const TCliLength MarginH = ReadLength(A, QStringLiteral("margin-h"), 0);
  const TCliLength MarginV = ReadLength(A, QStringLiteral("margin-v"), 0);
  const TCliLength Spacing = ReadLength(A, QStringLiteral("spacing"), 5);
  const int32_t Quality = A.Int(QStringLiteral("quality"), 1, 100).value_or(DefaultJpegQuality);
  const auto PageNumber = A.Int(QStringLiteral("page"), 1, 1 << 20);
  // Force is passed as true so CheckOutput checks only the folder; the loop after the layout
  // checks each file of a series.
  CheckOutput(Out, true);  // the folder must exist; existing files are checked below, every member of a series

  auto Project = NewCliProject();
  LoadCliProject(*Project, A.Positional().first());
  const std::vector<TGR32_CorePage*> Pages = LivePages(*Project);
  if (Pages.empty()) FailJob(QStringLiteral("%1 has no pages").arg(A.Positional().first()));
  TGR32_CorePage* Page = Project->ActivePage() ? Project->ActivePage() : Pages.front();
  if (PageNumber) {
    if (*PageNumber > int(Pages.size()))
      FailJob(QStringLiteral("--page %1: the project has %2 page(s)").arg(*PageNumber).arg(Pages.size()));
    Page = Pages[size_t(*PageNumber - 1)];
  }
  // Made active as in the render command, as choosing it in the editor would.
  Project->SetActivePage(Page);

  // The dialog's defaults: the page's own resolution when the list has it, landscape for a wide page.
  const TGR32_PageFormat& Format = Page->PageFormat();
  if (Dpi) {
    S.Dpi = float(*Dpi);
  } else {
    // The page's resolution is rounded before the lookup: 299.6 becomes 300 and is kept, while 150
    // is not listed and gives 300.
    const float Own = float(std::nearbyint(Format.Quality()));
    S.Dpi = std::find(std::begin(SheetDpis), std::end(SheetDpis), Own) != std::end(SheetDpis) ? Own : 300;
  }
  // X > Y is strict, so a square page gets portrait.
  const TPoint Own = Format.OriginalSize();
  if (Orientation)
    S.Orientation = *Orientation == u"landscape" ? TGR32_PageFormatOrientation::pfoLandscape
                                                 : TGR32_PageFormatOrientation::pfoPortrait;
  else
    S.Orientation =
        Own.X > Own.Y ? TGR32_PageFormatOrientation::pfoLandscape : TGR32_PageFormatOrientation::pfoPortrait;
  // Read after S.Dpi is settled, since the preset lookup takes the resolution.
  ReadPaper(A.Value(QStringLiteral("paper")).value_or(QStringLiteral("A4")), S.Dpi, S);

  // The three fields share one unit: inches when all are in inches, else millimetres.
  const bool Inches = MarginH.Units == TGR32_PageFormatUnits::pfuInch &&
                      MarginV.Units == TGR32_PageFormatUnits::pfuInch &&
                      Spacing.Units == TGR32_PageFormatUnits::pfuInch;
  S.Units = Inches ? TGR32_PageFormatUnits::pfuInch : TGR32_PageFormatUnits::pfuMm;
  auto InUnits = [&](const TCliLength& L) {
    return L.Units == S.Units ? L.Value : UnitsConvert(L.Units, S.Units, S.Dpi, L.Value);
  };
  S.MarginH = InUnits(MarginH);
  S.MarginV = InUnits(MarginV);
  S.Spacing = InUnits(Spacing);

  TPrintSheetLayout Layout;
  QString Error;
  // The layout is computed first because it gives the sheet count, and so the file names to check.
  if (!PrintSheetLayout(S, *Page, Layout, &Error)) FailJob(Error);
  // Every file the job would replace, series members included, is refused without --force.
  const QStringList Targets = SheetOutputFiles(Out, Layout.SheetCount(S.Copies));
  if (!Force)
    for (const QString& T : Targets)
      if (QFileInfo(T).exists() || QFileInfo(T).isSymLink())
        FailJob(QStringLiteral("%1 exists (use --force to overwrite it)").arg(T));

  TOutputPolicy Policy;
  // The files the page uses are handed to the writer as protected.
  Policy.Protected = ProjectUsedFiles(*Page);
  // With --force every overwrite is consented to; without it Consent keeps its default.
  if (Force) Policy.Consent = [](const QString&) { return true; };
  auto Writer = CreateSheetWriter(Out, Quality, Policy, &Error);
  // A writer that cannot be created is a usage error, exit 2.
  if (!Writer) FailUsage(Error);

  TCliProgress Progress(QStringLiteral("sheets"));
  TPrintSheetResult Result;
  // The progress callback always returns true, so the build is never cancelled from here.
  const bool Ok = BuildPrintSheets(*Page, S, *Writer, Result, [&](int32_t Done, int32_t Total) {
    Progress.Step(Done, Total);
    return true;
  });
  if (!Ok) FailJob(Result.Error);
  // A resized collage is only a warning; the sheets are still written.
  if (Result.Layout.Warning)
    std::fputs("mozaro-cli sheet: warning: the collage was resized to fit on the sheet\n", stderr);
  return ReportMissingFiles("sheet", A.Has(QStringLiteral("strict")));
}

}  // namespace

// main's table has no usage text for this command and would print the general one, so usage errors
// are caught here to print this command's text; other exceptions reach main.
int RunSheet(const QStringList& Args) {
  try {
    return Run(Args);
  } catch (const TUsageError& E) {
    // main() knows no usage text of this command: print ours here.
    std::fprintf(stderr, "mozaro-cli sheet: %s\n\n%s", qPrintable(QString::fromUtf8(E.what()).simplified()),
                 SheetUsage);
    return ExitUsage;
  }
}

}  // namespace mozaro::cli
