// Re-rendering a text block and a shape over a whole A4 page at 300 dpi (2480 × 3508), as
// their layers do when the page is exported: the image cleared, the text fitted to the page
// and drawn (gradient fill over a contour), the star built and drawn (solid fill, dashed band).
// The goal is each under 60 ms on one core. The CPU column is the whole process's CPU time
// (some raster steps use a second thread); under "taskset -c 0" on a busy machine it is the
// steadier one-core figure.
// Run: QT_QPA_PLATFORM=offscreen taskset -c 0 text_shape_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QString>

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_StarShape.h"
#include "components/TGR32_Text.h"

namespace mozaro {
namespace {

constexpr int32_t PageW = 2480, PageH = 3508;  // A4 at 300 dpi

/// A page of verse, Latin and Cyrillic lines, long enough to fill the page.
QString PageText() {
  const char16_t* Lines[] = {
      u"The quick brown fox jumps over",  u"Съешь же ещё этих мягких",
      u"the lazy dog by the river bank,", u"французских булок, да выпей",
      u"while seven wizards quietly",     u"же чаю. В чащах юга жил бы",
      u"hex the jumbled fog of dusk.",    u"цитрус? Да, но фальшивый",
      u"Pack my box with five dozen",     u"экземпляр! Широкая электрификация",
      u"liquor jugs, and sphinx of black", u"южных губерний даст мощный",
      u"quartz, judge my vow again.",     u"толчок подъёму сельского хозяйства.",
      u"How vexingly quick daft zebras",  u"Любя, съешь щипцы, — вздохнёт мэр,",
      u"jump over the frozen lake now.",  u"— кайф жгуч. Эх, чужак!",
  };
  QString Text;
  for (const char16_t* L : Lines) {
    if (!Text.isEmpty()) Text += u'\n';
    Text += QString::fromUtf16(L);
  }
  return Text;
}

/// What the text layer does on each re-render: fit the text to the page (no change once it
/// has settled), clear the image and draw the text merged over it. Argument 0 is a new text's
/// style (gradient fill over a contour, the goal's case); 1 drops the contour and 2 fills
/// with a solid colour, to show what each part costs.
void BM_TextPage(benchmark::State& State) {
  TGR32_Text Text;
  Text.SetText(PageText());
  if (State.range(0) == 1) Text.SetContureEnable(false);
  if (State.range(0) == 2) Text.SetFillMode(TGR32_TextFillMode::tfmSolid);
  State.SetLabel(State.range(0) == 0 ? "gradient+contour" : State.range(0) == 1 ? "gradient" : "solid+contour");
  const TFloatRect Page{0, 0, float(PageW), float(PageH)};
  TGR32_Bitmap Work;
  auto Render = [&] {
    Text.AdaptiveRect(Page, false);
    float W = 0, H = 0;
    Text.FullSize(W, H, true);
    Work.SetSize(int32_t(W + 0.5f), int32_t(H + 0.5f));
    Work.Clear(Text.ContureColor() & 0x00FFFFFF);
    Work.SetCombineMode(TCombineMode::cmMerge);
    Text.Draw(Work, TFloatRect{0, 0, W, H});
  };
  Render();  // settle the fitting, as the layer does
  for (auto _ : State) {
    Render();
    benchmark::DoNotOptimize(Work.Bits());
  }
  State.counters["width"] = Work.Width();
  State.counters["height"] = Work.Height();
}

/// What the shape layer does on each re-render: clear the page-sized image, build the star
/// into it and draw it merged.
void BM_StarDashedPage(benchmark::State& State) {
  RegisterShapeBuilderClasses();
  TGR32_Shape Shape;
  Shape.CreateBuilder<TGR32_StarShape>();
  Shape.SetContureEnable(true);
  Shape.SetContureType(TGR32_ShapeContureType::sctDashed);
  const TFloatRect Page{0, 0, float(PageW), float(PageH)};
  TGR32_Bitmap Work;
  Work.SetSize(PageW, PageH);
  for (auto _ : State) {
    Work.SetSize(PageW, PageH);
    Work.Clear(0);
    Work.SetCombineMode(TCombineMode::cmMerge);
    Shape.Build(Page);
    Shape.Draw(Work, Page);
    benchmark::DoNotOptimize(Work.Bits());
  }
  State.counters["band_contours"] = double(Shape.Conture().Points().size());
}

BENCHMARK(BM_TextPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_StarDashedPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace mozaro

int main(int argc, char** argv) {
  // Qt's font engine needs a QGuiApplication; no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
