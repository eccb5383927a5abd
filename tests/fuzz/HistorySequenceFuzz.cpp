// Document operations with undo and redo interleaved, driven by the input bytes: after every step
// the history's bounds hold, no change is left open, and the saved project equals the state
// recorded for the history's index; undo-all gives the initial project unless entries were
// trimmed, redo-all the final one. Any violation aborts.
// fuzz-link: mozaro_startup mozaro_engine mozaro_filters
#include "../undo/UndoSequence.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "components/TGR32_ShapeBuilder.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/THeadlessHost.h"
#include "filters/FilterClasses.h"
#include "raster/TResampler.h"
#include "startup/MozaroStartup.h"

namespace {

using namespace mozaro;

const QString& Image() {
  static QTemporaryDir* Folder = new QTemporaryDir();
  static const QString Path = [] {
    const QString P = mozaro::test::WriteSequencePhoto(Folder->path());
    if (P.isEmpty()) std::abort();
    return P;
  }();
  return Path;
}

}  // namespace

// Every step allocates many small strings; recording a deep stack for each allocation made
// ASan's stack store most of the run time. The allocating frame still locates a fault.
extern "C" const char* __asan_default_options() { return "malloc_context_size=1"; }
// Text layers draw real glyphs through fontconfig, which keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Text layers draw real glyphs, as in the editor, so that stretched text refits to its target.
  if (!QCoreApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int Argc = 1;
    static char Name[] = "HistorySequenceFuzz";
    static char* Argv[] = {Name, nullptr};
    static QGuiApplication* App = new QGuiApplication(Argc, Argv);
    static_cast<void>(App);
  }
  MozaroStartup();
  Image();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace mozaro::test;
  if (Size < 1) return 0;
  static bool Initialised = (LLVMFuzzerInitialize(nullptr, nullptr), true);
  (void)Initialised;
  // A small screen keeps the design-mode page bitmaps small.
  THeadlessHost Host{TPoint{160, 120}, TPoint{320, 240}};
  TGR32_QvoProjectView Project(&Host);
  Project.History().SetEnable(true);
  // The first byte picks the depth. Small depths make entries fall off the old end (and free the
  // objects they deleted); large depths keep every entry.
  const bool Trimming = Data[0] < 192;
  Project.History().SetDepth(Trimming ? 1 + Data[0] % 12 : TGR32_History::MaxDepth);
  TGR32_CorePage& Page = Project.Pages().CreatePage();
  Project.SetActivePage(&Page);
  Page.Layers().Add<TGR32_CoreLayer>().LocationDefault();
  Project.History().Clear();
  TByteChoices Choices(Data + 1, Size - 1);
  TUndoChecker Checker(Project, Choices, Image());
  // Sequences are bounded: a fault of the history shows within a few steps of undo and redo, and
  // short inputs keep the executions per second high enough for a campaign to reach depth.
  const std::string Failure = Checker.Run(20);
  if (!Failure.empty()) {
    std::fprintf(stderr, "history sequence: %s\n", Failure.c_str());
    std::abort();
  }
  return 0;
}
