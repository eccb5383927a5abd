// Gradient painting: a page-sized fill per style, straight and turned, and the table and
// pattern alone (what every repaint of a gradient background pays before stretching).
#include <benchmark/benchmark.h>

#include "components/TGR32_Gradient.h"
#include "raster/TBitmap32.h"

namespace {

using namespace mozaro;

// An A4 page at 200 dpi.
constexpr int32_t PageW = 2339, PageH = 1654;

void Configure(TGR32_Gradient& G, int64_t Style, float Angle) {
  G.SetColors({0xFF2A6FDB, 0xFF9CC9F5, 0xFFFFFFFF, 0xFFF2785C});
  G.SetStyle(static_cast<TGR32_GradientStyle>(Style));
  G.SetAngle(Angle);
}

void BM_GradientDraw(benchmark::State& State) {
  TGR32_Gradient G;
  Configure(G, State.range(0), float(State.range(1)));
  TBitmap32 Page(PageW, PageH);
  for (auto _ : State) {
    G.Draw(Page, Page.BoundsRect());
    benchmark::DoNotOptimize(Page.Bits());
  }
  State.SetItemsProcessed(State.iterations() * int64_t(PageW) * PageH);
}
// gsRadialC, gsLinearV, gsDiamond; straight and turned by 30 degrees.
BENCHMARK(BM_GradientDraw)->ArgsProduct({{0, 10, 21}, {0, 30}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GradientPattern(benchmark::State& State) {
  TGR32_Gradient G;
  Configure(G, State.range(0), 0);
  TBitmap32 Pattern;
  for (auto _ : State) {
    TGR32_Gradient::FillPattern(G.Style(), G.ColorTable(), Pattern);
    benchmark::DoNotOptimize(Pattern.Bits());
  }
}
BENCHMARK(BM_GradientPattern)->Arg(0)->Arg(10)->Arg(21)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
