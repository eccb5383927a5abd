// "mozaro-cli info": what a project holds — pages, formats, fills, layers, the active page.
#include "cli/Commands.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#include "cli/CliArgs.h"
#include "cli/CliProject.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageFormat.h"

namespace mozaro::cli {
namespace {

// InfoUsageText returns this text.
constexpr const char* InfoUsage =
    "usage: mozaro-cli info PROJECT [--json] [--strict]\n"
    "\n"
    "Lists the pages of a project or template (caption, format, fill), their layers (class,\n"
    "caption, location in print pixels, angle, files) and the active page.\n"
    "  --json   one JSON document instead of text\n"
    "  --strict exit 1 when a photo the project names is missing from it (each is named on stderr\n"
    "           either way; info decodes no photo)\n";

// An unknown unit falls back to its number, as in "units 7", so nothing is left unlabelled.
QString UnitsName(TGR32_PageFormatUnits U) {
  switch (U) {
    case TGR32_PageFormatUnits::pfuPx: return QStringLiteral("px");
    case TGR32_PageFormatUnits::pfuMm: return QStringLiteral("mm");
    case TGR32_PageFormatUnits::pfuCm: return QStringLiteral("cm");
    case TGR32_PageFormatUnits::pfuInch: return QStringLiteral("in");
    default: return QStringLiteral("units %1").arg(int(U));
  }
}

// An unknown fill type falls back to its number, as in "fill 5".
QString FillName(TGR32_PageFillType T) {
  switch (T) {
    case TGR32_PageFillType::pftSolid: return QStringLiteral("solid");
    case TGR32_PageFillType::pftGradient: return QStringLiteral("gradient");
    case TGR32_PageFillType::pftTexture: return QStringLiteral("texture");
    case TGR32_PageFillType::pftPicture: return QStringLiteral("picture");
    default: return QStringLiteral("fill %1").arg(int(T));
  }
}

// The value is written as "#" plus eight uppercase hex digits, zero-padded; for example,
// 0xFFFFFFFF becomes #FFFFFFFF.
QString ColorText(TColor32 C) { return QStringLiteral("#%1").arg(uint32_t(C), 8, 16, QLatin1Char('0')).toUpper(); }

/// The stored names of a (path, stored name) list: what the archive holds or the data folders give.
QStringList StoredNames(const QStringList& Pairs) {
  // Elements are read in pairs, and an unpaired last element is ignored. A pair is skipped only
  // when both halves are empty, so an empty stored name can still appear.
  QStringList Names;
  for (qsizetype I = 0; I + 1 < Pairs.size(); I += 2)
    if (!Pairs[I].isEmpty() || !Pairs[I + 1].isEmpty()) Names.append(Pairs[I + 1]);
  return Names;
}

QJsonObject LayerJson(TGR32_CoreLayer& Layer) {
  QJsonObject L;
  // A string_view need not end in a terminator, so its size is passed explicitly.
  const std::string_view Class = Layer.ClassName();
  L["class"] = QString::fromUtf8(Class.data(), qsizetype(Class.size()));
  L["caption"] = Layer.Caption();
  const TFloatRect R = Layer.Location();
  L["location"] = QJsonObject{{"left", R.Left}, {"top", R.Top}, {"right", R.Right}, {"bottom", R.Bottom}};
  L["angle"] = Layer.Angle();
  L["visible"] = Layer.Visible();
  QStringList Files;
  // GetUsesFile fills Files with (path, stored name) pairs, and StoredNames keeps the second of
  // each.
  Layer.GetUsesFile(Files);
  L["files"] = QJsonArray::fromStringList(StoredNames(Files));
  return L;
}

QJsonObject PageJson(TGR32_CorePage& Page, int Index) {
  QJsonObject P;
  P["index"] = Index;
  P["caption"] = Page.Caption();
  const TGR32_PageFormat& F = Page.PageFormat();
  // The page's size in pixels is reported next to its size in units.
  const TPoint Pixels = F.OriginalSize();
  P["format"] = QJsonObject{
      {"width", F.Width()},
      {"height", F.Height()},
      {"units", UnitsName(F.Units())},
      {"dpi", F.Quality()},
      {"orientation", F.Orientation() == TGR32_PageFormatOrientation::pfoPortrait ? "portrait" : "landscape"},
      {"pixels", QJsonArray{Pixels.X, Pixels.Y}}};
  QJsonObject Fill{{"type", FillName(Page.FillType())}, {"color", ColorText(Page.FillSolidColor())}};
  QStringList Files;
  // Only the first stored name of the texture and of the picture is reported.
  Page.FillTexture().GetUsesFile(Files);
  if (const QStringList T = StoredNames(Files); !T.isEmpty()) Fill["texture"] = T.first();
  // The list is cleared so the picture's names do not follow the texture's.
  Files.clear();
  Page.FillPicture().GetUsesFile(Files);
  if (const QStringList T = StoredNames(Files); !T.isEmpty()) Fill["picture"] = T.first();
  if (!Page.Frame().Name().isEmpty()) Fill["frame"] = Page.Frame().Name();
  P["fill"] = Fill;
  QJsonArray Layers;
  // Only content layers that are not marked deleted are listed; other layer kinds are skipped.
  for (TCustomLayer* L : Page.Layers())
    if (auto* Content = dynamic_cast<TGR32_CoreLayer*>(L); Content && !Content->Deleted())
      Layers.append(LayerJson(*Content));
  P["layers"] = Layers;
  return P;
}

// The text output reads back the same JSON object that --json prints, so both show the same data.
void PrintText(const QJsonObject& Doc) {
  std::printf("project: %s\n", qPrintable(Doc["file"].toString()));
  const QJsonArray Pages = Doc["pages"].toArray();
  std::printf("pages: %d\n", int(Pages.size()));
  // activePage stays null when no live page is the project's active page.
  if (Doc["activePage"].isNull())
    std::printf("active page: none\n");
  else
    std::printf("active page: %d \"%s\"\n", Doc["activePage"].toInt(), qPrintable(Doc["activePageCaption"].toString()));
  for (const QJsonValue& PV : Pages) {
    const QJsonObject P = PV.toObject(), F = P["format"].toObject(), Fill = P["fill"].toObject();
    const QJsonArray Px = F["pixels"].toArray();
    std::printf("page %d \"%s\"\n", P["index"].toInt(), qPrintable(P["caption"].toString()));
    std::printf("  format: %s x %s %s, %s dpi, %s (%d x %d px)\n", qPrintable(CliFloat(F["width"].toDouble())),
                qPrintable(CliFloat(F["height"].toDouble())), qPrintable(F["units"].toString()),
                qPrintable(CliFloat(F["dpi"].toDouble())), qPrintable(F["orientation"].toString()), Px[0].toInt(),
                Px[1].toInt());
    std::printf("  fill: %s, colour %s", qPrintable(Fill["type"].toString()), qPrintable(Fill["color"].toString()));
    for (const char* K : {"texture", "picture", "frame"})
      if (Fill.contains(K)) std::printf(", %s %s", K, qPrintable(Fill[K].toString()));
    std::printf("\n");
    const QJsonArray Layers = P["layers"].toArray();
    std::printf("  layers: %d\n", int(Layers.size()));
    // Layers are numbered from 1 within each page.
    int N = 0;
    for (const QJsonValue& LV : Layers) {
      const QJsonObject L = LV.toObject(), R = L["location"].toObject();
      std::printf("  layer %d %s \"%s\"%s\n", ++N, qPrintable(L["class"].toString()), qPrintable(L["caption"].toString()),
                  L["visible"].toBool() ? "" : " (hidden)");
      std::printf("    location: %s, %s, %s, %s px; angle %s\n", qPrintable(CliFloat(R["left"].toDouble())),
                  qPrintable(CliFloat(R["top"].toDouble())), qPrintable(CliFloat(R["right"].toDouble())),
                  qPrintable(CliFloat(R["bottom"].toDouble())), qPrintable(CliFloat(L["angle"].toDouble())));
      const QJsonArray Files = L["files"].toArray();
      if (!Files.isEmpty()) {
        QStringList Names;
        for (const QJsonValue& Name : Files) Names.append(Name.toString());
        std::printf("    files: %s\n", qPrintable(Names.join(QStringLiteral(", "))));
      }
    }
  }
}

}  // namespace

int RunInfo(const QStringList& Args) {
  // info takes two flags and no options with values.
  const TCliArgs A(Args, {"json", "strict"}, {});
  if (A.Help()) {
    std::fputs(InfoUsage, stdout);
    return ExitOk;
  }
  if (A.Positional().size() != 1) FailUsage(QStringLiteral("expected one project file"));
  const QString Path = A.Positional().first();
  auto Project = NewCliProject();
  LoadCliProject(*Project, Path);

  QJsonObject Doc;
  Doc["file"] = QFileInfo(Path).absoluteFilePath();
  QJsonArray Pages;
  Doc["activePage"] = QJsonValue::Null;
  // Pages are numbered from 1 over live pages only, so the active page's number matches the listed
  // numbering.
  int Index = 0;
  for (TGR32_CorePage* Page : LivePages(*Project)) {
    ++Index;
    Pages.append(PageJson(*Page, Index));
    // The pages are matched by pointer against the project's active page.
    if (Page == Project->ActivePage()) {
      Doc["activePage"] = Index;
      Doc["activePageCaption"] = Page->Caption();
    }
  }
  Doc["pages"] = Pages;
  if (A.Has(QStringLiteral("json")))
    std::fputs(QJsonDocument(Doc).toJson(QJsonDocument::Indented).constData(), stdout);
  else
    PrintText(Doc);
  // ReportMissingFiles gives the exit code. Per the usage text, a missing photo changes it only
  // with --strict, and is named on stderr either way.
  return ReportMissingFiles("info", A.Has(QStringLiteral("strict")));
}

// This returns the same usage text as --help prints.
const char* InfoUsageText() { return InfoUsage; }

}  // namespace mozaro::cli
