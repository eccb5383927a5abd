// Layer re-rendering at print resolution: a text layer and a star shape with a dashed band, each
// covering an A4 page at 300 dpi (2480 × 3508 pixels). Goal: each under 60 ms on one core.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "components/QvoUtils.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_ShapeBuilder.h"
#include "components/TGR32_StarShape.h"
#include "components/TGR32_Text.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_TextLayer.h"
#include "raster/TBitmap32.h"
#include "raster/TResampler.h"
#include "startup/MozaroStartup.h"

namespace {

using namespace mozaro;

/// A project in release mode (as export and printing render) whose one page is A4 portrait at
/// 300 dpi, so the page and its layers measure 2480 × 3508 pixels, mapped 1:1 to the buffer.
struct TA4Page {
  TGR32_QvoProjectView Project;
  TGR32_CorePage* Page = nullptr;
  TBitmap32 Buffer;

  TA4Page() {
    Project.History().SetEnable(false);
    Project.SetDesigned(false);
    Page = &Project.Pages().CreatePage();
    TGR32_PageFormat& F = Page->PageFormat();
    F.SetUnits(TGR32_PageFormatUnits::pfuMm);
    F.SetQuality(300);
    F.SetWidth(210);
    F.SetHeight(297);
    Page->RescaleLayers();
    Buffer.SetSize(Page->Width(), Page->Height());
  }
};

/// One full re-render of Layer (and its 1:1 paint) per iteration.
void ReRender(benchmark::State& State, TA4Page& A4, TGR32_CoreLayer& Layer) {
  // The first paints fit the text to this size.
  for (int I = 0; I < 5 && Layer.RebuildCount() > 0; ++I) Layer.Paint(A4.Buffer);
  for (auto _ : State) {
    Layer.Rebuild();
    Layer.Paint(A4.Buffer);
    benchmark::DoNotOptimize(A4.Buffer.Bits());
  }
  State.counters["width"] = double(A4.Buffer.Width());
  State.counters["height"] = double(A4.Buffer.Height());
  if (Layer.RebuildCount() != 0) State.SkipWithError("the layer did not settle");
}

// The default text style (gradient fill, contour), three lines fitted to the whole page.
void BM_TextLayerFullPageA4(benchmark::State& State) {
  TA4Page A4;
  auto& L = A4.Page->Layers().Add<TGR32_TextLayer>();
  L.Text().SetText(QStringLiteral("Mozaro\nФотоколлаж 2026\nA4 · 300 dpi"));
  L.LocationFull();
  ReRender(State, A4, L);
}
BENCHMARK(BM_TextLayerFullPageA4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A five-beam star with the dashed band, over the whole page.
void BM_StarShapeLayerDashedFullPageA4(benchmark::State& State) {
  TA4Page A4;
  auto& L = A4.Page->Layers().Add<TGR32_ShapeLayer>();
  L.Shape().CreateBuilder<TGR32_StarShape>();
  L.Shape().SetContureType(TGR32_ShapeContureType::sctDashed);
  L.LocationFull();
  ReRender(State, A4, L);
}
BENCHMARK(BM_StarShapeLayerDashedFullPageA4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Glyph outlines come from Qt's font engine, which needs a GUI application (offscreen).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  MozaroStartup();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
