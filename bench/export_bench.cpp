// Benchmarks of the export half: an A4 page at 300 dpi rendered and written in the main formats, the JPEG
// quality preview, and print sheets (10 × 15 cm copies on A4 at 300 dpi, two sheets) as PDF, multi-page
// TIFF and a PNG series. Items are sheets or pages written.
// Run: export_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "components/TGR32_Gradient.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "export/ExportImage.h"
#include "export/PrintSheet.h"
#include "export/SheetWriters.h"
#include "raster/TResampler.h"
#include "startup/MozaroStartup.h"

namespace mozaro {
namespace {

/// One project with one gradient-filled page of the given format.
struct TBenchPage {
  TBenchPage(float W, float H, TGR32_PageFormatUnits Units, float Dpi) {
    MozaroStartup();
    Project.SetCompanyName("Tessaly");
    Project.SetProgramName("Mozaro.Bench");
    Project.Loaded();
    Page = &Project.Pages().CreatePage();
    Project.SetActivePage(Page);
    TGR32_PageFormat& F = Page->PageFormat();
    F.SetUnits(Units);
    F.SetWidth(W);
    F.SetHeight(H);
    F.SetQuality(Dpi);
    Page->FillGradient().SetColors({0xFF3366AAu, 0xFFEECC88u});
    Page->SetFillType(TGR32_PageFillType::pftGradient);
  }
  TGR32_QvoProjectView Project;
  TGR32_CorePage* Page = nullptr;
};

void ExportA4(benchmark::State& State, const char* Name) {
  TBenchPage P(210, 297, TGR32_PageFormatUnits::pfuMm, 300);
  QTemporaryDir Dir;
  TExportOptions Options;
  Options.Policy = OverwriteAlways();
  for (auto _ : State) {
    QString Error;
    if (!ExportPage(*P.Page, Dir.filePath(Name), Options, &Error)) State.SkipWithError(qPrintable(Error));
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK_CAPTURE(ExportA4, jpeg, "a4.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportA4, png, "a4.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportA4, tiff, "a4.tif")->Unit(benchmark::kMillisecond);

void JpegPreviewA4(benchmark::State& State) {
  TBenchPage P(210, 297, TGR32_PageFormatUnits::pfuMm, 300);
  TBitmap32 Rendering;
  if (!RenderPage(*P.Page, Rendering)) State.SkipWithError("render");
  const QImage Rgb = ToRgb24(Rendering);
  TGR32_ImageEnSaveProp Prop;
  for (auto _ : State) benchmark::DoNotOptimize(EncodeJpegPreview(Rgb, Prop).size());
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(JpegPreviewA4)->Unit(benchmark::kMillisecond);

void SheetsA4(benchmark::State& State, const char* Name) {
  TBenchPage P(10, 15, TGR32_PageFormatUnits::pfuCm, 300);
  QTemporaryDir Dir;
  TPrintSheetSettings S;
  S.PaperWidth = 210;
  S.PaperHeight = 297;
  S.Dpi = 300;
  S.MarginH = S.MarginV = 5;
  S.Copies = 4;  // two per sheet: two sheets
  for (auto _ : State) {
    auto Writer = CreateSheetWriter(Dir.filePath(Name), 90, OverwriteAlways());
    TPrintSheetResult Result;
    if (!BuildPrintSheets(*P.Page, S, *Writer, Result)) State.SkipWithError(qPrintable(Result.Error));
  }
  State.SetItemsProcessed(State.iterations() * 2);
}
BENCHMARK_CAPTURE(SheetsA4, pdf, "s.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SheetsA4, tiff, "s.tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SheetsA4, png, "s.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SheetsA4, jpeg, "s.jpg")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mozaro

BENCHMARK_MAIN();
