// Page rendering of a collage of 20 photos on an A4 page (portrait, 300 dpi):
//   BM_ScreenRenderAfterMove    one layer moved, the 1600 × 1000 view rendered again
//                               (goal: at most 8 ms on one core);
//   BM_ScreenRebuildAfterZoom   the view size changes, so every layer is rendered again at
//                               its new size on screen (photos read anew);
//   BM_PaintToA4                the page painted into a 2480 × 3508 bitmap and written as JPEG
//                               (goal: within 1.3 × of BM_DecodeAtNeededSize + BM_EncodeA4,
//                               peak memory below 200 MB; run it alone for the peak_rss counter);
//   BM_PaintToA4Serial          the same with the photos read one after another while painting
//                               (no read-ahead on the other core), for comparison;
//   BM_DecodeAtNeededSize       the photos read at the size PaintTo needs them, nothing else;
//   BM_EncodeA4                 the JPEG encode of an A4 page alone.
//
// Photos: the benchmark corpus (bench/make-corpus.sh) from
// $MOZARO_BENCH_CORPUS or ~/.cache/mozaro-bench/corpus when it holds JPEG files; otherwise 20
// generated 4000 × 3000 JPEG photos, written once into ~/.cache/mozaro-bench/engine-photos.
//
//   taskset -c 0 build/bench/engine_bench
//   taskset -c 0 /usr/bin/time -v build/bench/engine_bench --benchmark_filter=PaintToA4
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <vector>

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "components/ImageFile.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_PicturePrefetch.h"
#include "engine/THeadlessHost.h"
#include "raster/TBitmap32.h"
#include "raster/TResampler.h"
#include "startup/MozaroStartup.h"

namespace {

using namespace mozaro;

constexpr int PhotoCount = 20;
constexpr int Columns = 4, Rows = 5;
constexpr TPoint ViewSize{1600, 1000};
constexpr TPoint ZoomedViewSize{1400, 880};

QString HomeCache() { return QDir::homePath() + QStringLiteral("/.cache/mozaro-bench"); }

// A smooth scene with fine detail and grain, so that the JPEG has the entropy of a photo.
void MakePhoto(TBitmap32& B, int Seed) {
  B.SetSize(4000, 3000);
  uint32_t Noise = 0x9E3779B9u * uint32_t(Seed + 1);
  for (int Y = 0; Y < B.Height(); ++Y) {
    TColor32* Row = B.ScanLine(Y);
    for (int X = 0; X < B.Width(); ++X) {
      Noise = Noise * 1664525u + 1013904223u;
      const int N = int(Noise >> 28) - 8;
      const double U = X / 4000.0, V = Y / 3000.0;
      const int R = int(128 + 100 * std::sin(6.0 * U + Seed) * std::cos(3.0 * V)) + N;
      const int G = int(128 + 90 * std::sin(9.0 * V + 0.5 * Seed + 20 * U * V)) + N;
      const int Bl = int(128 + 80 * std::cos(25.0 * U * U + 7.0 * V - Seed)) + N;
      auto C = [](int Value) { return uint32_t(std::clamp(Value, 0, 255)); };
      Row[X] = 0xFF000000u | C(R) << 16 | C(G) << 8 | C(Bl);
    }
  }
}

/// The photos of the benchmark: corpus files, repeated when there are fewer than 20.
const std::vector<QString>& Photos() {
  static const std::vector<QString> List = [] {
    std::vector<QString> Files;
    QString Corpus = qEnvironmentVariable("MOZARO_BENCH_CORPUS");
    if (Corpus.isEmpty()) Corpus = HomeCache() + QStringLiteral("/corpus");
    const QStringList Found = QDir(Corpus).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (!Found.isEmpty()) {
      for (int I = 0; I < PhotoCount; ++I) Files.push_back(QDir(Corpus).filePath(Found[I % Found.size()]));
      return Files;
    }
    const QString Folder = HomeCache() + QStringLiteral("/engine-photos");
    QDir().mkpath(Folder);
    for (int I = 0; I < PhotoCount; ++I) {
      const QString Name = QDir(Folder).filePath(QStringLiteral("photo%1.jpg").arg(I + 1, 2, 10, QLatin1Char('0')));
      if (!QFileInfo::exists(Name)) {
        TGR32_Bitmap B;
        MakePhoto(B, I);
        B.SaveImageEn(Name);
      }
      Files.push_back(Name);
    }
    return Files;
  }();
  return List;
}

/// A project view of 1600 × 1000 on a 1920 × 1080 screen whose active page is A4 portrait at
/// 300 dpi, holding 20 auto-cropped photo layers in a 4 × 5 grid with gaps; every layer rendered.
struct TCollage {
  THeadlessHost Host{ViewSize, TPoint{1920, 1080}};
  TGR32_QvoProjectView Project{&Host};
  TGR32_CorePage* Page = nullptr;
  std::vector<TGR32_PictureLayer*> Layers;

  TCollage() {
    Project.SetCompanyName(QStringLiteral("Tessaly"));
    Project.SetProgramName(QStringLiteral("Mozaro.Bench"));
    Project.Loaded();
    Project.History().SetEnable(false);
    Page = &Project.Pages().CreatePage();
    Project.SetActivePage(Page);
    TGR32_PageFormat& F = Page->PageFormat();
    F.SetUnits(TGR32_PageFormatUnits::pfuMm);
    F.SetQuality(300);
    F.SetWidth(210);
    F.SetHeight(297);
    // The format's sides are taken as given in landscape orientation (portrait swaps them).
    F.SetOrientation(TGR32_PageFormatOrientation::pfoLandscape);
    Page->RescaleLayers();
    const float CW = float(Page->Width()) / Columns, CH = float(Page->Height()) / Rows, Gap = CW / 20;
    for (int I = 0; I < PhotoCount; ++I) {
      auto& L = Page->Layers().Add<TGR32_PictureLayer>();
      L.Picture().SetName(Photos()[size_t(I)]);
      const float X = float(I % Columns) * CW, Y = float(I / Columns) * CH;
      L.SetLocation(TFloatRect{X + Gap, Y + Gap, X + CW - Gap, Y + CH - Gap});
      Layers.push_back(&L);
    }
    Project.Resize();
    Project.Wait();
    Project.Paint();
    Project.Paint();
  }
};

// A pure move of one layer by a few pixels, to and fro, then the screen render.
void BM_ScreenRenderAfterMove(benchmark::State& State) {
  TCollage C;
  TGR32_PictureLayer& L = *C.Layers[7];
  const TFloatRect Home = L.Location();
  const int Frames = C.Project.RenderedFrame();
  int Step = 0;
  for (auto _ : State) {
    const float D = (Step++ & 1) ? 0.f : 3.f;
    L.SetLocation(TFloatRect{Home.Left + D, Home.Top + D, Home.Right + D, Home.Bottom + D});
    benchmark::DoNotOptimize(C.Project.Paint().Bits());
  }
  if (C.Project.RenderedFrame() - Frames != Step) State.SkipWithError("a paint did not render");
  State.counters["view_w"] = double(C.Project.Buffer().Width());
  State.counters["view_h"] = double(C.Project.Buffer().Height());
}
BENCHMARK(BM_ScreenRenderAfterMove)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The view changes size (a zoom change of the page), and the deferred full rebuild renders
// every layer anew from its photo at the new screen size.
void BM_ScreenRebuildAfterZoom(benchmark::State& State) {
  TCollage C;
  int Step = 0;
  for (auto _ : State) {
    C.Host.SetClientSize((Step++ & 1) ? ViewSize : ZoomedViewSize);
    C.Project.Resize();
    C.Project.Wait();
    benchmark::DoNotOptimize(C.Project.Paint().Bits());
  }
  for (TGR32_PictureLayer* L : C.Layers)
    if (L->RebuildCount() != 0 || L->Bitmap().Empty()) State.SkipWithError("a layer was not rendered");
}
BENCHMARK(BM_ScreenRebuildAfterZoom)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

long PeakRssMb() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  return U.ru_maxrss / 1024;
}

// The export path: PaintTo the A4 page at 300 dpi, then the JPEG file.
void BM_PaintToA4(benchmark::State& State) {
  TCollage C;
  QTemporaryDir Temp;
  TGR32_Bitmap Page;
  const QString Out = Temp.filePath(QStringLiteral("page.jpg"));
  for (auto _ : State) {
    Page.SetSize(C.Page->PageFormat().OriginalSize().X, C.Page->PageFormat().OriginalSize().Y);
    Page.Clear(0);
    C.Page->PaintTo(Page, Page.BoundsRect(), {});
    if (!Page.SaveImageEn(Out)) State.SkipWithError("the page was not written");
    Page.Delete();
  }
  State.counters["peak_rss_mb"] = double(PeakRssMb());
}
BENCHMARK(BM_PaintToA4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PaintToA4Serial(benchmark::State& State) {
  TGR32_PicturePrefetch::SetEnabled(false);
  BM_PaintToA4(State);
  TGR32_PicturePrefetch::SetEnabled(true);
}
BENCHMARK(BM_PaintToA4Serial)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// What PaintTo cannot avoid: each photo read at the size its layer needs on the A4 page (the
// crop's share of the photo at the layer's printed size, as the picture layer asks for it).
void BM_DecodeAtNeededSize(benchmark::State& State) {
  struct TRead {
    QString File;
    TPoint Size;
  };
  std::vector<TRead> Reads;
  TPoint PagePixels;
  {
    TCollage C;
    TGR32_Bitmap Page;
    PagePixels = C.Page->PageFormat().OriginalSize();
    Page.SetSize(PagePixels.X, PagePixels.Y);
    C.Page->PaintTo(Page, Page.BoundsRect(), {});
    const float K = float(PagePixels.X) / float(C.Page->Width());
    for (TGR32_PictureLayer* L : C.Layers) {
      const TFloatRect R = L->Location();
      const TPoint S{int(std::lround(std::fabs(R.Width()) * K)), int(std::lround(std::fabs(R.Height()) * K))};
      const TPoint File = L->Picture().LoadImageEnSize(L->Picture().Name());
      const float CW = std::fabs(L->CropRect().Width()), CH = std::fabs(L->CropRect().Height());
      TPoint Read = S;
      if (CW > 0 && CH > 0 && (CW < 1 || CH < 1)) {
        Read.X = std::max(S.X, std::min(int(std::lround(S.X / CW)), File.X));
        Read.Y = std::max(S.Y, std::min(int(std::lround(S.Y / CH)), File.Y));
      }
      Reads.push_back({L->Picture().Name(), Read});
    }
  }
  for (auto _ : State) {
    for (const TRead& R : Reads) {
      TGR32_Bitmap B;
      if (!B.LoadImageEn(R.File, PagePixels, R.Size)) State.SkipWithError("a photo was not read");
      benchmark::DoNotOptimize(B.Bits());
    }
  }
}
BENCHMARK(BM_DecodeAtNeededSize)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_EncodeA4(benchmark::State& State) {
  TCollage C;
  QTemporaryDir Temp;
  TGR32_Bitmap Page;
  const TPoint Size = C.Page->PageFormat().OriginalSize();
  Page.SetSize(Size.X, Size.Y);
  C.Page->PaintTo(Page, Page.BoundsRect(), {});
  const QString Out = Temp.filePath(QStringLiteral("page.jpg"));
  for (auto _ : State)
    if (!Page.SaveImageEn(Out)) State.SkipWithError("the page was not written");
}
BENCHMARK(BM_EncodeA4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  MozaroStartup();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
