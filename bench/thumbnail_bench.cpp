// Fills a shown thumbnail view from a folder, as the photo browser does, and reports when the
// first screenful and the whole folder have their thumbnails, and the longest the UI thread went
// without serving its event loop meanwhile. bench/thumbnail-peers.sh runs it beside vipsthumbnail.
//
// Usage: thumbnail_bench [--first] FOLDER [WIDTH HEIGHT]   (view size, default 800 × 600)
//   --first  stop once the first screenful is there (whole_ms is then not measured: -1)
// THUMBNAIL_BENCH_SHOT=FILE.png saves a picture of the view at the end.
// Prints one line: files, visible, fill_ms, first_screen_ms, whole_ms, max_ui_gap_ms (wall time
// between two beats of the event loop) and max_ui_busy_ms (the UI thread's own CPU time between
// two beats: the gap without the time a loaded machine did not give the thread).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "app/view/ThumbnailView.h"

namespace {

qint64 ThreadCpuNs() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return qint64(T.tv_sec) * 1000000000 + T.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  const bool FirstOnly = argc > 1 && std::strcmp(argv[1], "--first") == 0;
  if (FirstOnly) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: thumbnail_bench [--first] FOLDER [WIDTH HEIGHT]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  const QString Folder = QString::fromLocal8Bit(argv[1]);
  const int W = argc > 3 ? std::atoi(argv[2]) : 800, H = argc > 3 ? std::atoi(argv[3]) : 600;

  mozaro::app::ThumbnailView View;
  View.resize(W, H);
  View.show();
  App.processEvents();

  // The event loop's heartbeat: a 4 ms timer; the longest gap between two beats is the longest
  // the UI thread was busy (decoding happens elsewhere, delivery and painting happen here).
  QElapsedTimer Clock;
  qint64 LastBeat = 0, MaxGap = 0, LastCpu = 0, MaxBusy = 0;
  QTimer Beat;
  Beat.setInterval(4);
  QObject::connect(&Beat, &QTimer::timeout, [&] {
    const qint64 Now = Clock.nsecsElapsed();
    MaxGap = std::max(MaxGap, Now - LastBeat);
    LastBeat = Now;
    const qint64 Cpu = ThreadCpuNs();
    MaxBusy = std::max(MaxBusy, Cpu - LastCpu);
    LastCpu = Cpu;
  });

  qint64 FirstScreen = -1, Whole = -1;
  int Visible = 0;
  const auto FirstScreenDone = [&] {
    const auto [First, Last] = View.VisibleRows();
    for (int Row = First; Row <= Last; ++Row)
      if (!View.IsLoaded(Row)) return false;
    Visible = Last - First + 1;
    return Last >= First;
  };
  QObject::connect(&View, &mozaro::app::ThumbnailView::ThumbnailLoaded, [&] {
    if (FirstScreen < 0 && FirstScreenDone()) {
      FirstScreen = Clock.nsecsElapsed();
      if (FirstOnly) App.quit();
    }
  });
  QObject::connect(&View, &mozaro::app::ThumbnailView::ThumbnailsLoaded, [&] {
    Whole = Clock.nsecsElapsed();
    App.quit();
  });

  Clock.start();
  const qint64 Cpu0 = ThreadCpuNs();
  const int Files = View.FillFromFolder(Folder);
  const qint64 Fill = Clock.nsecsElapsed();
  LastBeat = Fill;
  MaxGap = Fill;  // filling the list is UI-thread time too
  LastCpu = ThreadCpuNs();
  MaxBusy = LastCpu - Cpu0;
  Beat.start();
  if (Files == 0) {
    std::fprintf(stderr, "no image files in %s\n", argv[1]);
    return 1;
  }
  App.exec();
  if (FirstScreen < 0) FirstScreen = Whole;
  if (const QString Shot = qEnvironmentVariable("THUMBNAIL_BENCH_SHOT"); !Shot.isEmpty()) {
    App.processEvents();
    View.grab().save(Shot);
  }
  if (FirstOnly) Whole = -1000000;
  std::printf("files %d visible %d fill_ms %.1f first_screen_ms %.1f whole_ms %.1f max_ui_gap_ms %.1f max_ui_busy_ms %.1f\n",
              Files, Visible, Fill / 1e6, FirstScreen / 1e6, Whole / 1e6, MaxGap / 1e6, MaxBusy / 1e6);
  return 0;
}
