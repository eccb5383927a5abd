// Polygon filling and line stroking on an A4 page at 300 dpi (2480 × 3508).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "raster/TBitmap32.h"
#include "raster/TLine32.h"
#include "raster/TPolygon32.h"

namespace mozaro {
namespace {

constexpr int PageW = 2480;
constexpr int PageH = 3508;

// Builds a star of 2 × Beams points that alternate between an outer radius of half the page and an
// inner one of 0.45 of it, stepping pi / Beams radians per point. For 7 beams that is 14 points
// about 25.7 degrees apart. Sine drives X and cosine drives Y, so the first tip sits at (1240,
// 3508), on the bottom edge.
TPolygon32 PageStar(int Beams) {
  TPolygon32 P;
  for (int K = 0; K < 2 * Beams; ++K) {
    const double A = K * std::numbers::pi / Beams;
    const double R = (K % 2 == 0) ? 1.0 : 0.45;
    P.Add(TFloatPoint{float(PageW / 2 + R * PageW / 2 * std::sin(A)), float(PageH / 2 + R * PageH / 2 * std::cos(A))});
  }
  return P;
}

// A page of "text": rows of small glyph-like outlines (rings of 24 points with a hole), 60 rows
// of 80 glyphs, all in one polygon filled non-zero like glyph runs.
TPolygon32 PageOfGlyphs() {
  TPolygon32 P;
  P.Clear();
  P.Points().clear();
  for (int Row = 0; Row < 60; ++Row)
    for (int Col = 0; Col < 80; ++Col) {
      // The 0.3-pixel shift per row keeps the rows from lining up exactly. The last glyph centre
      // is (2427.7, 3364), so the outer ring, at most 12 × 18, stays inside the page.
      const double CX = 40 + Col * 30.0 + 0.3 * Row;
      const double CY = 60 + Row * 56.0;
      for (int Ring = 0; Ring < 2; ++Ring) {
        // Each ring is its own contour, so the polygon holds 60 × 80 × 2 = 9600 contours of 24
        // points.
        P.NewLine();
        const double RX = Ring == 0 ? 12 : 7;
        const double RY = Ring == 0 ? 18 : 12;
        for (int K = 0; K < 24; ++K) {
          // The hole runs the other way round.
          const double A = (Ring == 0 ? K : -K) * 2 * std::numbers::pi / 24;
          P.Add(TFloatPoint{float(CX + RX * std::cos(A)), float(CY + RY * std::sin(A))});
        }
      }
    }
  // Under non-zero winding, the hole traced the other way cancels the outer ring's winding, which
  // leaves it unfilled.
  P.SetFillMode(TPolyFillMode::pfWinding);
  return P;
}

void BM_FillPageStarOpaque(benchmark::State& State) {
  TBitmap32 Page(PageW, PageH);
  const TPolygon32 P = PageStar(7);
  for (auto _ : State) {
    P.DrawFill(Page, clRed32);
    benchmark::ClobberMemory();
  }
  // Items count every page pixel, not only those inside the star, so the rate compares whole-page
  // fills.
  State.SetItemsProcessed(State.iterations() * int64_t(PageW) * PageH);
}
BENCHMARK(BM_FillPageStarOpaque)->Unit(benchmark::kMillisecond);

void BM_FillPageStarTranslucent(benchmark::State& State) {
  TBitmap32 Page(PageW, PageH);
  Page.Clear(clWhite32);
  const TPolygon32 P = PageStar(7);
  for (auto _ : State) {
    // An alpha of 100 blends over the white page cleared above.
    P.DrawFill(Page, SetAlpha(clBlue32, 100));
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * int64_t(PageW) * PageH);
}
BENCHMARK(BM_FillPageStarTranslucent)->Unit(benchmark::kMillisecond);

void BM_FillPageStarPattern(benchmark::State& State) {
  TBitmap32 Page(PageW, PageH);
  TBitmap32 Pattern(64, 64);
  for (int Y = 0; Y < 64; ++Y)
    for (int X = 0; X < 64; ++X) Pattern.SetPixel(X, Y, Color32(uint8_t(X * 4), uint8_t(Y * 4), 128));
  const TPolygon32 P = PageStar(7);
  for (auto _ : State) {
    P.DrawFill(Page, Pattern);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * int64_t(PageW) * PageH);
}
BENCHMARK(BM_FillPageStarPattern)->Unit(benchmark::kMillisecond);

void BM_FillPageOfGlyphs(benchmark::State& State) {
  TBitmap32 Page(PageW, PageH);
  Page.Clear(clWhite32);
  const TPolygon32 P = PageOfGlyphs();
  for (auto _ : State) {
    P.DrawFill(Page, clBlack32);
    benchmark::ClobberMemory();
  }
  State.counters["contours"] = double(P.Points().size());
}
BENCHMARK(BM_FillPageOfGlyphs)->Unit(benchmark::kMillisecond);

void BM_StrokeLongPolyline(benchmark::State& State) {
  TBitmap32 Page(PageW, PageH);
  TLine32 L;
  // 2000 points one pixel apart along X follow a sine of amplitude 1000 around mid-page, with a
  // period of about 314 points.
  for (int K = 0; K < 2000; ++K) L.AddPoint(TFloatPoint{float(100 + K), float(PageH / 2 + 1000 * std::sin(K * 0.02))});
  for (auto _ : State) {
    L.Draw(Page, 3, clBlack32);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StrokeLongPolyline)->Unit(benchmark::kMillisecond);

void BM_GrowStar(benchmark::State& State) {
  const TPolygon32 P = PageStar(7);
  // Only the outline computation is timed; no page is drawn here.
  for (auto _ : State) benchmark::DoNotOptimize(P.Grow(20, 1));
}
BENCHMARK(BM_GrowStar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mozaro

BENCHMARK_MAIN();
