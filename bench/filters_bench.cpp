// Micro-benchmarks of the colour filters and the blur engine on a 12-megapixel picture.
// Items are pixels, so the rate column reads as pixels per second. The kernels split large
// pictures over two threads; run under "taskset -c 0" for the one-core figures. The CPU
// column is the whole process's CPU time (both threads): on a busy machine it is the steadier
// one-core figure, since the real time then includes other programs' turns on the core.
// Run: filters_bench [--benchmark_filter=...]; filters_bench --write-input FILE writes the
// 4000 × 3000 input as a binary PPM for the peer comparison (bench/blur-peers.sh).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "components/SoftShadow.h"
#include "filters/FilterKernels.h"
#include "filters/TGausianBlur.h"
#include "raster/TBitmap32.h"

namespace mozaro {
namespace {

constexpr int32_t PhotoW = 4000, PhotoH = 3000;

/// A synthetic photo: smooth colour fields, edges and a little noise; channels stay within
/// 8 … 247 so that auto contrast has work to do.
void MakePhoto(TBitmap32& B) {
  B.SetSize(PhotoW, PhotoH);
  uint32_t Noise = 12345;
  for (int32_t Y = 0; Y < PhotoH; ++Y) {
    TColor32* Row = B.ScanLine(Y);
    for (int32_t X = 0; X < PhotoW; ++X) {
      Noise = Noise * 1664525u + 1013904223u;
      const double U = double(X) / PhotoW, V = double(Y) / PhotoH;
      const int32_t N = int32_t(Noise >> 28) - 8;
      auto Ch = [&](double F) { return uint8_t(std::clamp(int32_t(8 + 239 * F) + N, 8, 247)); };
      const double R = 0.5 + 0.5 * std::sin(U * 9 + V * 4), G = 0.5 + 0.5 * std::cos(U * 5 - V * 7),
                   Bl = (X / 250 + Y / 250) % 2 ? 0.8 * V : 0.2 + 0.6 * U;
      Row[X] = Color32(Ch(R), Ch(G), Ch(Bl));
    }
  }
}

const TBitmap32& Photo() {
  static TBitmap32* B = [] {
    auto* P = new TBitmap32;
    MakePhoto(*P);
    return P;
  }();
  return *B;
}

template <typename F>
void Run(benchmark::State& State, F&& Filter, bool Restore = false) {
  TBitmap32 B;
  B.Assign(Photo());
  for (auto _ : State) {
    if (Restore) {
      State.PauseTiming();
      B.Assign(Photo());
      State.ResumeTiming();
    }
    Filter(B);
    benchmark::DoNotOptimize(B.Bits());
  }
  State.SetItemsProcessed(State.iterations() * int64_t(PhotoW) * PhotoH);
}

using namespace FilterKernels;

void BM_Negative(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { Negative(B); });
}
void BM_GrayScale(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { GrayScale(B); });
}
void BM_Lightness(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { Lightness(B, 30); });
}
void BM_Darkness(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { Darkness(B, 30); });
}
void BM_Saturation(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { Saturation(B, 200); });
}
void BM_Contrast(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { Contrast(B, 60); });
}
// The picture is restored before each run: once stretched, auto contrast has nothing to do.
void BM_AutoContrast(benchmark::State& S) {
  Run(
      S, [](TBitmap32& B) { AutoContrast(B); }, true);
}
void BM_Gamma(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { Gamma(B, 1.8f); });
}
void BM_HSLCorrect(benchmark::State& S) {
  Run(
      S, [](TBitmap32& B) { HSLCorrect(B, 15, 10, 5); }, true);
}
void BM_BCSCorrect(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { BCSCorrect(B, 15, 10, 5); });
}
void BM_Colorize(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { Colorize(B, 50, 50, 0.5); });
}
void BM_Monochrome(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { Monochrome(B, 127, clWhite32, clBlack32); });
}
void BM_Sharpen(benchmark::State& S) {
  Run(S, [](TBitmap32& B) { Sharpen(B, 20, 10); });
}
// The drop shadow of one grid cell (590 × 847, as in the collage jobs), radius 15 (box 5).
void BM_SoftShadowCell(benchmark::State& S) {
  TBitmap32 Cell(590, 847);
  Cell.Clear(0xFFFFFFFFu);
  TBitmap32 Out;
  for (auto _ : S) {
    DrawSoftShadow(Cell, Out, 15, 8, 8, 0xFF000000u);
    benchmark::DoNotOptimize(Out.Bits());
  }
  S.SetItemsProcessed(int64_t(S.iterations()) * 590 * 847);
}
BENCHMARK(BM_SoftShadowCell)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Blur(benchmark::State& S) {
  const TGausianBlur Blur(int32_t(S.range(0)));
  Run(S, [&](TBitmap32& B) { Blur.Execute(B, 0, 0, PhotoW, PhotoH); });
}

BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_GrayScale)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Lightness)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Darkness)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Saturation)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Contrast)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_AutoContrast)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Gamma)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_HSLCorrect)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BCSCorrect)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Colorize)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Monochrome)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Blur)->Arg(10)->Arg(50)->Arg(248)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

bool WritePpm(const char* Name) {
  std::FILE* F = std::fopen(Name, "wb");
  if (!F) return false;
  std::fprintf(F, "P6\n%d %d\n255\n", PhotoW, PhotoH);
  std::vector<uint8_t> Row(size_t(PhotoW) * 3);
  for (int32_t Y = 0; Y < PhotoH; ++Y) {
    const TColor32* P = Photo().ScanLine(Y);
    for (int32_t X = 0; X < PhotoW; ++X) {
      Row[size_t(X) * 3] = RedComponent(P[X]);
      Row[size_t(X) * 3 + 1] = GreenComponent(P[X]);
      Row[size_t(X) * 3 + 2] = BlueComponent(P[X]);
    }
    if (std::fwrite(Row.data(), 1, Row.size(), F) != Row.size()) {
      std::fclose(F);
      return false;
    }
  }
  return std::fclose(F) == 0;
}

}  // namespace
}  // namespace mozaro

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-input") == 0) return mozaro::WritePpm(argv[2]) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
