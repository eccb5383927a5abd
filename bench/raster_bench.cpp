// Micro-benchmarks of the raster core: stretching, blending, drawing through a rotation.
// Run: raster_bench [--benchmark_filter=...]; raster_bench --write-input FILE writes the
// 4000 × 3000 input as a binary PPM for the peer comparison (bench/raster-peers.sh).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "raster/TBitmap32.h"
#include "raster/TResampler.h"
#include "raster/Transform.h"

namespace mozaro {
namespace {

// PhotoW × PhotoH is the source of every stretch and the picture that --write-input saves. PageW ×
// PageH is the stretch destination and the size of the blend and rotate pictures.
constexpr int32_t PhotoW = 4000, PhotoH = 3000;
constexpr int32_t PageW = 2480, PageH = 3508;  // A4 at 300 dpi

/// A deterministic picture with smooth areas, edges and fine noise, like a photo.
void MakePhoto(TBitmap32& B, int32_t W, int32_t H, uint8_t Alpha = 255) {
  B.SetSize(W, H);
  // The seed restarts on every call, so equal sizes always give identical pixels, run after run.
  uint32_t Seed = 12345;
  for (int32_t Y = 0; Y < H; ++Y) {
    TColor32* Row = B.ScanLine(Y);
    for (int32_t X = 0; X < W; ++X) {
      Seed = Seed * 1664525u + 1013904223u;
      // The top four bits of the state, 0..15, shifted to -8..7, add fine noise of 16 levels to
      // every channel.
      const int Noise = int(Seed >> 28) - 8;
      const double FX = double(X) / W, FY = double(Y) / H;
      // Red and green are slow waves over FX and FY in [0, 1), which give the smooth areas; at X
      // 0, Y 0 red is 128 + 100 × sin 0 = 128 before noise.
      int R = int(128 + 100 * std::sin(FX * 9 + FY * 3)) + Noise;
      int G = int(128 + 90 * std::cos(FY * 7 - FX * 2)) + Noise;
      // Blue alternates between 40 and 200 over cells of 97 × 83 pixels, which gives hard edges;
      // at X 100, Y 0 the sum is 1 + 0, which is odd, so blue is 200.
      int Bl = ((X / 97 + Y / 83) % 2) ? 200 + Noise : 40 + Noise;
      auto C = [](int V) { return uint8_t(V < 0 ? 0 : (V > 255 ? 255 : V)); };
      Row[X] = Color32(C(R), C(G), C(Bl), Alpha);
    }
  }
}

// Built on the first call and kept for the whole process, so the stretches and WritePpm all read
// the same 4000 × 3000 picture.
const TBitmap32& Photo() {
  static TBitmap32* P = [] {
    auto* B = new TBitmap32;
    MakePhoto(*B, PhotoW, PhotoH);
    return B;
  }();
  return *P;
}

void StretchWith(benchmark::State& State, std::string_view Resampler, std::string_view Kernel) {
  TBitmap32 Src;
  // A local bitmap is needed because SetResampler cannot be called on the shared const photo.
  Src.Assign(Photo());
  auto R = CreateResampler(Resampler);
  // A kernel name is applied only when the resampler is a TKernelResampler; otherwise it is
  // ignored.
  if (auto* KR = dynamic_cast<TKernelResampler*>(R.get()); KR && !Kernel.empty()) KR->SetKernel(CreateKernel(Kernel));
  Src.SetResampler(std::move(R));
  TBitmap32 Dst(PageW, PageH);
  for (auto _ : State) {
    // Drawing into Dst's whole bounds stretches 4000 × 3000 onto 2480 × 3508.
    Src.DrawTo(Dst, Dst.BoundsRect());
    benchmark::DoNotOptimize(Dst.Bits());
  }
  // Items are destination pixels: 2480 × 3508 = 8,699,840 per iteration.
  State.SetItemsProcessed(State.iterations() * int64_t(PageW) * PageH);
}

void BM_Blend(benchmark::State& State, TCombineMode Mode) {
  TBitmap32 Src, Dst;
  // The source's alpha is then replaced by (X + Y) & 0xFF, which cycles along diagonals; for
  // example X 300, Y 10 gives 310 & 255 = 54.
  MakePhoto(Src, PageW, PageH);
  // Alpha varying over the picture, so no pixel takes a shortcut.
  for (int32_t Y = 0; Y < PageH; ++Y)
    for (int32_t X = 0; X < PageW; ++X) Src.SetPixel(X, Y, SetAlpha(Src.Pixel(X, Y), uint8_t((X + Y) & 0xFF)));
  MakePhoto(Dst, PageW, PageH);
  Src.SetDrawMode(TDrawMode::dmBlend);
  Src.SetCombineMode(Mode);
  for (auto _ : State) {
    // Every iteration blends onto the result of the previous one, not onto a fresh copy of Dst.
    Src.DrawTo(Dst);
    benchmark::DoNotOptimize(Dst.Bits());
  }
  // Four bytes per page pixel, the same count as BM_Memcpy, so the two rates compare directly.
  State.SetBytesProcessed(State.iterations() * int64_t(PageW) * PageH * 4);
}

void BM_Memcpy(benchmark::State& State) {
  // Each copy moves 2480 × 3508 × 4 = 34,799,360 bytes.
  std::vector<TColor32> A(size_t(PageW) * PageH, 0x80808080u), B(size_t(PageW) * PageH);
  for (auto _ : State) {
    std::memcpy(B.data(), A.data(), A.size() * sizeof(TColor32));
    benchmark::DoNotOptimize(B.data());
    // Makes the benchmark treat the copied bytes as written to memory, so the copy cannot be
    // dropped.
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * int64_t(PageW) * PageH * 4);
}

void BM_Rotate30Linear(benchmark::State& State) {
  TBitmap32 Src;
  MakePhoto(Src, PageW, PageH);
  Src.SetResampler(std::make_unique<TLinearResampler>());
  Src.Resampler()->SetPixelAccessMode(TPixelAccessMode::pamTransparentEdge);
  Src.SetDrawMode(TDrawMode::dmBlend);
  TAffineTransformation T;
  T.SetSrcRect(FloatRect(Src.BoundsRect()));
  // Turns the picture 30 degrees about its centre, (1240, 1754).
  T.Rotate(PageW / 2.0, PageH / 2.0, 30);
  const TFloatRect B = T.GetTransformedBounds();
  // Moves the top-left of the rotated bounds to the origin, so the whole turned picture lands
  // inside Dst.
  T.Translate(-B.Left, -B.Top);
  // For 2480 × 3508 at 30 degrees the bounds are about 2480 × 0.866 + 3508 × 0.5 ≈ 3902 wide and
  // 2480 × 0.5 + 3508 × 0.866 ≈ 4278 high.
  TBitmap32 Dst(int32_t(std::ceil(B.Width())), int32_t(std::ceil(B.Height())));
  for (auto _ : State) {
    Transform(Dst, Src, T);
    benchmark::DoNotOptimize(Dst.Bits());
  }
  // Unlike the stretches, items here count source pixels.
  State.SetItemsProcessed(State.iterations() * int64_t(PageW) * PageH);
}

void RegisterAll() {
  // The plain kernel resampler is skipped here because the loop below registers it once for each
  // kernel.
  for (const auto& R : ResamplerRegistry()) {
    if (R.Name == TKernelResampler::StaticClassName) continue;
    // The lambda holds its own captured copy of the name, taken by value when the benchmark is
    // registered.
    benchmark::RegisterBenchmark(("Stretch4000x3000To2480x3508/" + std::string(R.Name)).c_str(),
                                 [N = R.Name](benchmark::State& S) { StretchWith(S, N, ""); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (const auto& K : KernelRegistry()) {
    benchmark::RegisterBenchmark(("Stretch4000x3000To2480x3508/TKernelResampler/" + std::string(K.Name)).c_str(),
                                 [N = K.Name](benchmark::State& S) {
                                   StretchWith(S, TKernelResampler::StaticClassName, N);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("Blend2480x3508/cmBlend", [](benchmark::State& S) { BM_Blend(S, TCombineMode::cmBlend); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("Blend2480x3508/cmMerge", [](benchmark::State& S) { BM_Blend(S, TCombineMode::cmMerge); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("Memcpy2480x3508", BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Rotate30Linear2480x3508", BM_Rotate30Linear)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

bool WritePpm(const char* Name) {
  FILE* F = std::fopen(Name, "wb");
  if (!F) return false;
  std::fprintf(F, "P6\n%d %d\n255\n", PhotoW, PhotoH);
  std::vector<uint8_t> Line(size_t(PhotoW) * 3);
  for (int32_t Y = 0; Y < PhotoH; ++Y) {
    const TColor32* Row = Photo().ScanLine(Y);
    for (int32_t X = 0; X < PhotoW; ++X) {
      Line[size_t(X) * 3] = RedComponent(Row[X]);
      Line[size_t(X) * 3 + 1] = GreenComponent(Row[X]);
      Line[size_t(X) * 3 + 2] = BlueComponent(Row[X]);
    }
    std::fwrite(Line.data(), 1, Line.size(), F);
  }
  // fclose's result also reports a failure to write buffered data.
  return std::fclose(F) == 0;
}

}  // namespace
}  // namespace mozaro

int main(int argc, char** argv) {
  // Runs before RegisterAll, which walks the resampler and kernel registries.
  mozaro::RegisterRasterClasses();
  // With exactly "--write-input FILE", only the PPM is written and the program exits with 0, or
  // with 1 on failure; no benchmark runs.
  if (argc == 3 && std::strcmp(argv[1], "--write-input") == 0) return mozaro::WritePpm(argv[2]) ? 0 : 1;
  // Registration must come before Initialize so that --benchmark_filter can match these names.
  mozaro::RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
