// Dragging one photo layer with the transform frame across a page of 20 photos (A4 landscape,
// 300 dpi) in a 1600 × 1000 view. One iteration is one mouse-move step of the drag as the user
// makes it: the frame updates, the layer follows live (history off, fast mode), and the view is
// rendered again. Goal: at most 8 ms per step on one core.
//   BM_FrameDragStep      a move drag (the layer only changes place);
//   BM_FrameResizeStep    a drag of the bottom-right handle (the layer changes size each step).
//
// Photos: the benchmark corpus ($MOZARO_BENCH_CORPUS or ~/.cache/mozaro-bench/corpus) when it
// holds JPEG files, else 20 generated 2000 × 1500 JPEG files in a temporary folder.
//
//   taskset -c 0 build/bench/transform_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "engine/THeadlessHost.h"
#include "raster/TBitmap32.h"
#include "raster/TResampler.h"
#include "startup/MozaroStartup.h"

namespace {

using namespace mozaro;

constexpr int PhotoCount = 20;
constexpr int Columns = 5, Rows = 4;

std::vector<QString> Photos(QTemporaryDir& Temp) {
  std::vector<QString> Files;
  QString Corpus = qEnvironmentVariable("MOZARO_BENCH_CORPUS");
  if (Corpus.isEmpty()) Corpus = QDir::homePath() + QStringLiteral("/.cache/mozaro-bench/corpus");
  const QStringList Found = QDir(Corpus).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
  for (int I = 0; I < PhotoCount; ++I) {
    if (!Found.isEmpty()) {
      Files.push_back(QDir(Corpus).filePath(Found[I % Found.size()]));
      continue;
    }
    TGR32_Bitmap B;
    B.SetSize(2000, 1500);
    for (int Y = 0; Y < B.Height(); ++Y)
      for (int X = 0; X < B.Width(); ++X)
        B.SetPixel(X, Y,
                   0xFF000000u | uint32_t((X * 7 + I * 40) & 255) << 16 | uint32_t((Y * 5) & 255) << 8 |
                       uint32_t(((X + Y) * 3) & 255));
    const QString Name = Temp.filePath(QStringLiteral("photo%1.jpg").arg(I));
    (void)B.SaveImageEn(Name);
    Files.push_back(Name);
  }
  return Files;
}

struct TCollage {
  QTemporaryDir Temp;
  THeadlessHost Host{TPoint{1600, 1000}, TPoint{1920, 1080}};
  TGR32_QvoProjectView Project{&Host};
  TGR32_CorePage* Page = nullptr;
  std::vector<TGR32_PictureLayer*> Layers;

  TCollage() {
    Project.History().SetEnable(true);
    Page = &Project.Pages().CreatePage();
    Project.SetActivePage(Page);
    TGR32_PageFormat& F = Page->PageFormat();
    F.SetUnits(TGR32_PageFormatUnits::pfuMm);
    F.SetQuality(300);
    F.SetWidth(210);
    F.SetHeight(297);
    F.SetOrientation(TGR32_PageFormatOrientation::pfoLandscape);
    Page->RescaleLayers();
    const std::vector<QString> Files = Photos(Temp);
    const float CW = float(Page->Width()) / Columns, CH = float(Page->Height()) / Rows, Gap = CW / 20;
    for (int I = 0; I < PhotoCount; ++I) {
      auto& L = Page->Layers().Add<TGR32_PictureLayer>();
      L.Picture().SetName(Files[size_t(I)]);
      const float X = float(I % Columns) * CW, Y = float(I / Columns) * CH;
      L.SetLocation(TFloatRect{X + Gap, Y + Gap, X + CW - Gap, Y + CH - Gap});
      Layers.push_back(&L);
    }
    Project.Resize();
    Project.Wait();
    Project.Paint();
    Project.SelectLayer(Layers[7], false);
    Project.History().Clear();
    Project.Paint();
  }
};

/// Presses at From, then moves the mouse on by Step and back, rendering after every move.
void DragSteps(benchmark::State& State, TCollage& C, TFloatPoint From, TPoint Step) {
  const TPoint P{int(std::lround(From.X)), int(std::lround(From.Y))};
  C.Project.MouseDown(TMouseButton::mbLeft, {}, P.X, P.Y);
  const int Frames = C.Project.RenderedFrame();
  int N = 0;
  for (auto _ : State) {
    // Across the page and back: 40 steps out, 40 steps home.
    const int K = N % 80 < 40 ? N % 80 + 1 : 80 - N % 80 - 1;
    ++N;
    C.Project.MouseMove({}, P.X + K * Step.X, P.Y + K * Step.Y);
    benchmark::DoNotOptimize(C.Project.Paint().Bits());
  }
  C.Project.MouseUp(TMouseButton::mbLeft, {}, P.X, P.Y);
  if (C.Project.RenderedFrame() - Frames != N) State.SkipWithError("a step did not render");
  if (C.Project.History().Count() != 1) State.SkipWithError("the drag recorded more than one step");
  State.counters["view_w"] = double(C.Project.Buffer().Width());
  State.counters["view_h"] = double(C.Project.Buffer().Height());
}

void BM_FrameDragStep(benchmark::State& State) {
  TCollage C;
  DragSteps(State, C, C.Project.TransformLayer().MoveHandle().Point(), TPoint{9, 3});
}
BENCHMARK(BM_FrameDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameResizeStep(benchmark::State& State) {
  TCollage C;
  DragSteps(State, C, C.Project.TransformLayer().BRCornerHandle().Point(), TPoint{4, 2});
}
BENCHMARK(BM_FrameResizeStep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  mozaro::MozaroStartup();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
