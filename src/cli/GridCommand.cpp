// "mozaro-cli grid": a one-page grid collage from photos, saved as a project or template, or rendered.
#include "cli/Commands.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "cli/CliArgs.h"
#include "cli/CliJpegDefaults.h"
#include "cli/CliMemory.h"
#include "cli/CliProject.h"
#include "components/ImageFile.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PicturePrefetch.h"
#include "engine/TGR32_PageFormat.h"
#include "generate/CollageGenerate.h"
#include "generate/CollageGridFile.h"

namespace mozaro::cli {
namespace {

// GridUsageText returns this text.
constexpr const char* GridUsage =
    "usage: mozaro-cli grid PHOTO... -o OUT.cpf|OUT.ctf|OUT.jpg|OUT.png|… [options]\n"
    "\n"
    "Builds a one-page grid collage from the photos (reused in order when the grid has more\n"
    "cells) and saves it as a project (.cpf), a template (.ctf) or renders it as an image.\n"
    "  --paper NAME|WxH{mm,cm,in,px}  paper (default A4); names from the print presets\n"
    "  --dpi D                resolution (default 300)\n"
    "  --portrait|--landscape orientation (default portrait; a WxH paper: as typed)\n"
    "  --cols N --rows N      grid (default 4 x 4)\n"
    "  --margin P --gap P     page margin and gap between photos, percent (default 1)\n"
    "  --center [WxH]         a larger centre photo, percent of the page (default size:\n"
    "                         the inner cells of the grid)\n"
    "  --contour W            photo contour, percent of the photo's mean side\n"
    "  --contour-color C      its colour (default #FFFFFF)\n"
    "  --shadow               drop shadow; --shadow-angle DEG (-45), --shadow-length L (0,5),\n"
    "                         --shadow-smooth S (2), --shadow-color C (#000000)\n"
    "  --shuffle SEED         exchange the photos' places, reproducibly\n"
    "  --template FILE.son    grid settings from a grid template (options above override)\n"
    "  --background C         page colour (default #FFFFFF)\n"
    "  --quality Q --smooth S --optimize   JPEG settings of an image output (default quality\n"
    "                         90, 4:2:0, standard Huffman tables; --optimize: optimal ones)\n"
    "  --force                overwrite OUT when it exists\n"
    "Numbers take a decimal point or comma; colours are #RRGGBB or #AARRGGBB.\n";

// A preset paper size. Width is the shorter side, since sizes are stored in portrait form.
struct TPaper {
  const char* Name;
  float Width, Height;  // millimetres, portrait
};

/// Used when the print presets cannot be read.
constexpr std::array<TPaper, 11> BuiltInPapers{{{"A0", 841, 1189},
                                                {"A1", 594, 841},
                                                {"A2", 420, 594},
                                                {"A3", 297, 420},
                                                {"A4", 210, 297},
                                                {"A5", 148, 210},
                                                {"A6", 105, 148},
                                                {"B5", 176, 250},
                                                {"Letter", 215.9f, 279.4f},
                                                {"Legal", 215.9f, 355.6f},
                                                {"10x15", 100, 150}}};

/// A named paper in millimetres (either orientation), or nothing.
std::optional<TCliSize> NamedPaper(const QString& Name, float Dpi) {
  // The print presets are tried first, and the built-in table only when they yield nothing.
  if (const auto Preset = FindPresetPaper(Name, Dpi)) return Preset;
  // The name is normalised so "a4" matches "A4" and "10 × 15" matches "10x15". Whitespace is
  // dropped, "×" becomes "x" and case is ignored.
  const QString Key = Name.simplified().remove(u' ').replace(QChar(0x00D7), u'x').toLower();
  for (const TPaper& P : BuiltInPapers)
    if (QString::fromLatin1(P.Name).toLower() == Key) return TCliSize{P.Width, P.Height, TGR32_PageFormatUnits::pfuMm};
  return std::nullopt;
}

/// "--center" may stand alone or take "WxH" (percent) or "auto" as its next argument.
QStringList TakeCenter(QStringList Args, std::optional<QString>& Center, bool& CenterGiven) {
  // The pattern matches a number with an optional %, a separator x, X, × or *, then a second
  // number with an optional %, for example "30x40%" or "25,5 × 30".
  static const QRegularExpression SizeLike(QStringLiteral(R"(^\s*[0-9.,]+\s*%?\s*[xX×*]\s*[0-9.,]+\s*%?\s*$)"));
  QStringList Rest;
  for (qsizetype I = 0; I < Args.size(); ++I) {
    const QString& A = Args[I];
    // Everything from "--" on is passed through unchanged, so a file named --center after it stays
    // a positional argument.
    if (A == u"--") {
      Rest += Args.mid(I);
      break;
    }
    if (A == u"--center") {
      CenterGiven = true;
      // The next argument is taken only if it is "auto" or size-like. In "--center photo.jpg", the
      // photo remains a positional argument.
      if (I + 1 < Args.size() && (Args[I + 1] == u"auto" || SizeLike.match(Args[I + 1]).hasMatch()))
        Center = Args[++I];
    } else if (A.startsWith(u"--center=")) {
      CenterGiven = true;
      // "--center=" is 9 characters long. Any value after it is kept here and checked later.
      Center = A.mid(9);
    } else {
      Rest.append(A);
    }
  }
  return Rest;
}

}  // namespace

int RunGrid(const QStringList& RawArgs) {
  std::optional<QString> CenterValue;
  bool CenterGiven = false;
  // TCliArgs gets the list with every --center removed, so --center is listed in neither Flags nor
  // Options.
  const QStringList Args = TakeCenter(RawArgs, CenterValue, CenterGiven);
  QStringList Options = CliRenderOptionNames;
  Options << "paper" << "cols" << "rows" << "margin" << "gap" << "contour" << "contour-color" << "shadow-angle"
          << "shadow-length" << "shadow-smooth" << "shadow-color" << "shuffle" << "template" << "background";
  QStringList Flags = CliRenderFlagNames;
  Flags << "portrait" << "landscape" << "shadow" << "force" << "optimize";
  const TCliArgs A(Args, Flags, Options);
  if (A.Help()) {
    std::fputs(GridUsage, stdout);
    return ExitOk;
  }
  if (A.Positional().isEmpty()) FailUsage(QStringLiteral("expected at least one photo"));
  const QString Out = A.Output();
  const QString Suffix = LowerSuffix(Out);
  // The output's suffix alone decides between a project, a template and a rendered image.
  const bool IsProject = Suffix == u"cpf", IsTemplate = Suffix == u"ctf";
  if (!IsProject && !IsTemplate && !IsImageSuffix(Suffix))
    FailUsage(QStringLiteral("%1: the output must end in .cpf, .ctf or an image extension").arg(Out));
  if (A.Has(QStringLiteral("portrait")) && A.Has(QStringLiteral("landscape")))
    FailUsage(QStringLiteral("--portrait and --landscape exclude each other"));

  // ---- page
  TCliRenderOptions Render = ReadRenderOptions(A);
  ApplyCliJpegDefaults(A, Render);
  ReuseLargeBuffers();
  const float Dpi = Render.Dpi > 0 ? Render.Dpi : 300;
  Render.Dpi = 0;  // the page is made at Dpi, so it renders at its own resolution
  // With no --paper, the page is A4 in millimetres and portrait.
  TCliSize Paper{210, 297, TGR32_PageFormatUnits::pfuMm};
  // A named paper stays portrait by default, while a typed size follows its own sides. For
  // example, "297x210mm" gives landscape unless --portrait is given.
  bool PortraitByDefault = true;
  if (const auto P = A.Value(QStringLiteral("paper"))) {
    if (const auto Named = NamedPaper(*P, Dpi)) {
      Paper = *Named;
    } else if (const auto Typed = ParseCliSize(*P, TGR32_PageFormatUnits::pfuMm)) {
      Paper = *Typed;
      PortraitByDefault = Paper.Width <= Paper.Height;
    } else {
      FailUsage(QStringLiteral("--paper: '%1' is neither a known paper name nor WxH with mm, cm, in or px").arg(*P));
    }
    // The negated comparisons also catch NaN sides.
    if (!(Paper.Width > 0) || !(Paper.Height > 0)) FailUsage(QStringLiteral("--paper: the sides must be above zero"));
  }
  // --portrait and --landscape were already refused together, so at most one of them decides here.
  const bool Portrait =
      A.Has(QStringLiteral("portrait")) || (!A.Has(QStringLiteral("landscape")) && PortraitByDefault);
  const auto Background = A.Color(QStringLiteral("background"));

  // ---- grid and effect
  TGR32_CollageGridGenerate Grid;
  // The template is loaded before the options are read, so each option below overrides what the
  // template set.
  if (const auto T = A.Value(QStringLiteral("template"))) {
    CheckInput(*T);
    QString Error;
    if (!CollageGridLoadFromFile(Grid, *T, &Error))
      FailJob(QStringLiteral("%1: not a grid template%2").arg(*T, Error.isEmpty() ? QString() : ": " + Error));
  }
  // Column and row counts must lie between 1 and CollageGridMaxCount.
  if (const auto C = A.Int(QStringLiteral("cols"), 1, CollageGridMaxCount)) Grid.Layer.Count.X = *C;
  if (const auto R = A.Int(QStringLiteral("rows"), 1, CollageGridMaxCount)) Grid.Layer.Count.Y = *R;
  // Percent becomes a page fraction on all four sides; for example, --margin 2,5 gives 0.025.
  if (const auto M = A.Number(QStringLiteral("margin"), 0, 49)) {
    const float F = float(*M / 100);
    Grid.Page.Margin = TFloatRect{F, F, F, F};
  }
  // The gap uses the same fraction horizontally and vertically.
  if (const auto G = A.Number(QStringLiteral("gap"), 0, 49)) Grid.Layer.Offset = TFloatPoint{float(*G / 100), float(*G / 100)};
  std::optional<TFloatPoint> CenterSize;
  // A bare --center or "auto" leaves CenterSize empty, so the size is computed after the page
  // exists.
  if (CenterGiven && CenterValue && *CenterValue != u"auto") {
    QString V = *CenterValue;
    // With '%' removed, the value is parsed with px as the default unit. A size that names another
    // unit is then refused by the Units check. For example, "50x40%" becomes (0.5, 0.4).
    V.remove(u'%');
    const auto S = ParseCliSize(V, TGR32_PageFormatUnits::pfuPx);
    if (!S || S->Units != TGR32_PageFormatUnits::pfuPx || !(S->Width > 0 && S->Width <= 100) ||
        !(S->Height > 0 && S->Height <= 100))
      FailUsage(QStringLiteral("--center: '%1' is not WxH in percent (each above 0, at most 100)").arg(*CenterValue));
    CenterSize = TFloatPoint{S->Width / 100, S->Height / 100};
  }

  TGR32_CollageEffect Effect = CollageEffectDefault();
  // The contour width is rounded to whole pixels and applied to all sides. For example, 2.6 gives
  // 3, and 0 turns the contour off.
  if (const auto W = A.Number(QStringLiteral("contour"), 0, 50)) {
    const int32_t S = int32_t(std::nearbyint(*W));
    Effect.Conture.Enable = S > 0;
    Effect.Conture.Size = TRect{S, S, S, S};
  }
  if (const auto C = A.Color(QStringLiteral("contour-color"))) Effect.Conture.Color = *C;
  // Any shadow sub-option given without --shadow is refused rather than ignored.
  const bool ShadowOption = A.Has(QStringLiteral("shadow-angle")) || A.Has(QStringLiteral("shadow-length")) ||
                            A.Has(QStringLiteral("shadow-smooth")) || A.Has(QStringLiteral("shadow-color"));
  if (ShadowOption && !A.Has(QStringLiteral("shadow"))) FailUsage(QStringLiteral("the shadow options need --shadow"));
  Effect.Shadow.Enable = A.Has(QStringLiteral("shadow"));
  // Each shadow value is checked against its own range before it replaces the default.
  if (const auto V = A.Number(QStringLiteral("shadow-angle"), -360, 360)) Effect.Shadow.Angle = float(*V);
  if (const auto V = A.Number(QStringLiteral("shadow-length"), 0, 50)) Effect.Shadow.Length = float(*V);
  if (const auto V = A.Number(QStringLiteral("shadow-smooth"), 0, 100)) Effect.Shadow.Smooth = float(*V);
  if (const auto C = A.Color(QStringLiteral("shadow-color"))) Effect.Shadow.Color = *C;

  TCollageFillOptions Fill;
  if (const auto V = A.Value(QStringLiteral("shuffle"))) {
    bool Ok = false;
    // toUInt refuses negative numbers and anything above 32 bits, which the message states as the
    // accepted range.
    const uint32_t Seed = V->trimmed().toUInt(&Ok);
    if (!Ok) FailUsage(QStringLiteral("--shuffle: '%1' is not a seed (a whole number 0 … 4294967295)").arg(*V));
    Fill.ShuffleSeed = Seed;
  }

  // ---- inputs and output
  QStringList Photos;
  // Each photo is checked and its size read, so an unreadable image fails before the output is
  // checked.
  for (const QString& P : A.Positional()) {
    CheckInput(P);
    if (!ReadImageFileSize(P).isValid()) FailJob(QStringLiteral("%1: not a readable image").arg(P));
    // Absolute paths keep the project's photo references independent of the working directory.
    Photos.append(QFileInfo(P).absoluteFilePath());
  }
  CheckOutput(Out, A.Has(QStringLiteral("force")));

  // ---- build
  auto Project = NewCliProject();
  TGR32_CorePage& Page = Project->Pages().CreatePage();
  {
    // The page format is set up completely before the page's pixel size is checked below.
    TGR32_PageFormat& F = Page.PageFormat();
    F.SetUnits(Paper.Units);
    // The resolution is stored as the format's quality, the value info prints as dpi.
    F.SetQuality(Dpi);
    // The format keeps the landscape sides and turns them for portrait.
    F.SetWidth(std::max(Paper.Width, Paper.Height));
    F.SetHeight(std::min(Paper.Width, Paper.Height));
    F.SetOrientation(Portrait ? TGR32_PageFormatOrientation::pfoPortrait : TGR32_PageFormatOrientation::pfoLandscape);
  }
  if (Background) Page.SetFillSolidColor(*Background);
  Project->SetActivePage(&Page);
  // The check comes after the format is set, since only then does the page have its pixel size.
  if (Page.Width() < 1 || Page.Height() < 1) FailJob(QStringLiteral("the page has no area"));
  // The centre cell is enabled for any --center. Its size is either the percent given or computed
  // from the project and the grid.
  if (CenterGiven) {
    Grid.Layer.Center.Enable = true;
    if (CenterSize)
      Grid.Layer.Center.Size = *CenterSize;
    else
      CollageGridCenterSize(*Project, Grid);
  }
  TCliProgress Progress(QStringLiteral("placing photos"));
  // The callback captures the local Progress by reference; Fill is used only inside this function.
  Fill.Progress = [&](int32_t Done, int32_t Total) { Progress.Step(Done, Total); };
  const int32_t Made = CollageGridFill(*Project, Photos, Grid, Effect, Fill);
  // A return of zero means no photo was placed, which the code treats as a failure.
  if (Made == 0) FailJob(QStringLiteral("the grid leaves no room for a photo (check --margin, --gap and the counts)"));

  if (IsProject || IsTemplate) {
    // A template's page gets the blank-image paint flag before it is saved.
    if (IsTemplate) Page.SetPaintToFlag(TGR32_PagePaintToFlag{TGR32_PagePaintToFlagItem::pptfBlankImage});
    if (!Project->Save(Out, IsProject))
      FailJob(QStringLiteral("cannot write %1: %2").arg(Out, Project->LastError()));
  } else {
    // For comparisons: the photos read one after another while painting.
    if (qEnvironmentVariableIsSet("MOZARO_SERIAL_DECODE")) TGR32_PicturePrefetch::SetEnabled(false);
    // Render.Dpi was set to 0 above, so the page renders at the resolution stored in its format.
    RenderPageToFile(Page, Out, Render);
  }
  return ExitOk;
}

// This returns the same usage text as --help prints.
const char* GridUsageText() { return GridUsage; }

}  // namespace mozaro::cli
