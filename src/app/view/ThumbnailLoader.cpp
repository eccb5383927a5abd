#include "app/view/ThumbnailLoader.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>

#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QThreadPool>

#include "components/ImageFile.h"

namespace mozaro::app {

namespace {

// ---------------------------------------------------------------- cache

struct TCacheEntry {
  QImage Image;
  QDateTime Modified;
  qint64 Bytes = 0;
};

QString CacheKey(const QString& File, QSize Box) {
  return QStringLiteral("%1x%2\n%3").arg(Box.width()).arg(Box.height()).arg(File);
}

// ---------------------------------------------------------------- the workers' home

/// The worker pool and the thumbnail cache of every loader, on the heap. Made with the first
/// request; when the application quits (aboutToQuit) or its object is destroyed (a post routine,
/// so every main is covered without calling anything), the workers stop after the decode they are
/// in and are joined, then this goes. Nothing a worker touches is a static that the exit-time
/// destructors could destroy under it.
struct TThumbnailWork {
  QThreadPool Pool;
  std::atomic<bool> Closing = false;
  std::mutex CacheMutex;
  QCache<QString, TCacheEntry> Cache;

  void CacheInsert(const QString& File, QSize Box, const QImage& Image, const QFileInfo& Info) {
    const std::lock_guard Lock(CacheMutex);
    auto* Entry = new TCacheEntry{Image, Info.lastModified(), Info.size()};
    Cache.insert(CacheKey(File, Box), Entry, std::max<qsizetype>(Image.sizeInBytes(), 64));
  }
};

// Owner's thread only. Plain values: nothing here has an exit-time destructor.
TThumbnailWork* GWork = nullptr;
qint64 GCacheLimit = 256 * 1024 * 1024;
bool GPostRoutineAdded = false;
bool GAtExitAdded = false;
const QCoreApplication* GWatchedApplication = nullptr;

/// Stops the workers after their current decode, joins them and drops the pool and the cache.
/// Queued requests stay with their loaders and go on with the next request.
void StopWork() {
  TThumbnailWork* Work = std::exchange(GWork, nullptr);
  if (!Work) return;
  Work->Closing = true;
  Work->Pool.waitForDone();
  delete Work;
}

void StopWorkAsApplicationGoes() {
  GPostRoutineAdded = false;
  GWatchedApplication = nullptr;
  StopWork();
}

TThumbnailWork& Work() {
  if (!GWork) {
    GWork = new TThumbnailWork;
    GWork->Cache.setMaxCost(qsizetype(GCacheLimit));
  }
  if (!GPostRoutineAdded) {
    qAddPostRoutine(StopWorkAsApplicationGoes);
    GPostRoutineAdded = true;
  }
  if (QCoreApplication* App = QCoreApplication::instance(); App && App != GWatchedApplication) {
    QObject::connect(App, &QCoreApplication::aboutToQuit, App, StopWork);
    GWatchedApplication = App;
  }
  if (!GAtExitAdded) {
    std::atexit(StopWork);  // a program without an application object (or one calling exit)
    GAtExitAdded = true;
  }
  return *GWork;
}

}  // namespace

QImage DecodeThumbnail(const QString& File, QSize Box) {
  if (Box.isEmpty()) return {};
  TImageReadOptions Options;
  Options.Wanted = Box;
  const TImageReadResult Read = ReadImageFile(File, Options);
  if (!Read) return {};
  const QSize Fitted = Read.Image.size().scaled(Box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  QImage Result = Read.Image.size() == Fitted ? Read.Image
                                              : Read.Image.scaled(Fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Premultiplied (or opaque) pixels draw without a conversion on every paint.
  return Result.convertToFormat(Read.HasAlphaChannel ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// ---------------------------------------------------------------- shared state

struct TJob {
  quint64 Generation = 0;
  int Row = 0;
  QString File;
  QSize Box;
};

/// Shared by the loader and its workers; the loader may go while a worker still decodes.
struct ThumbnailLoader::TState {
  std::mutex Mutex;
  std::deque<TJob> Queue;
  quint64 Generation = 0;
  int Workers = 0;
  ThumbnailLoader* Receiver = nullptr;  // null once the loader is gone
  int Outstanding = 0;                  // current requests not yet delivered (owner's thread only)

  /// One worker: decodes queued jobs until the queue is empty, the loader is gone or the workers
  /// are stopped.
  static void Drain(const std::shared_ptr<TState>& State, TThumbnailWork& Work) {
    for (;;) {
      TJob Job;
      {
        const std::lock_guard Lock(State->Mutex);
        if (State->Queue.empty() || !State->Receiver || Work.Closing) {
          --State->Workers;
          return;
        }
        Job = std::move(State->Queue.front());
        State->Queue.pop_front();
      }
      const QFileInfo Info(Job.File);
      const QImage Thumbnail = DecodeThumbnail(Job.File, Job.Box);
      if (!Thumbnail.isNull()) Work.CacheInsert(Job.File, Job.Box, Thumbnail, Info);
      const std::lock_guard Lock(State->Mutex);
      // Posting while holding the lock: the loader cannot be destroyed in between.
      if (State->Receiver && Job.Generation == State->Generation && !Work.Closing) {
        ThumbnailLoader* Receiver = State->Receiver;
        QMetaObject::invokeMethod(
            Receiver,
            [Receiver, G = Job.Generation, Row = Job.Row, File = Job.File, Thumbnail] {
              Receiver->Deliver(G, Row, File, Thumbnail);
            },
            Qt::QueuedConnection);
      }
    }
  }
};

// ---------------------------------------------------------------- loader

ThumbnailLoader::ThumbnailLoader(QObject* Parent) : QObject(Parent), FState(std::make_shared<TState>()) {
  FState->Receiver = this;
}

ThumbnailLoader::~ThumbnailLoader() {
  const std::lock_guard Lock(FState->Mutex);
  FState->Queue.clear();
  FState->Receiver = nullptr;
}

void ThumbnailLoader::Request(const QList<std::pair<int, QString>>& Items, QSize Box) {
  if (Items.isEmpty()) return;
  const int Max = std::max(1, QThread::idealThreadCount());
  int Start = 0;
  {
    const std::lock_guard Lock(FState->Mutex);
    for (const auto& [Row, File] : Items) FState->Queue.push_back(TJob{FState->Generation, Row, File, Box});
    Start = std::min(Max - FState->Workers, int(FState->Queue.size()));
    FState->Workers += std::max(Start, 0);
  }
  FState->Outstanding += int(Items.size());
  TThumbnailWork& W = Work();
  for (int I = 0; I < Start; ++I) W.Pool.start([State = FState, &W] { TState::Drain(State, W); });
}

void ThumbnailLoader::Prioritize(int First, int Last) {
  const std::lock_guard Lock(FState->Mutex);
  auto& Q = FState->Queue;
  const auto Visible = [&](const TJob& J) { return J.Row >= First && J.Row <= Last; };
  std::stable_partition(Q.begin(), Q.end(), Visible);
}

void ThumbnailLoader::Cancel() {
  const std::lock_guard Lock(FState->Mutex);
  FState->Queue.clear();
  ++FState->Generation;
  FState->Outstanding = 0;
}

int ThumbnailLoader::Pending() const { return FState->Outstanding; }

void ThumbnailLoader::Deliver(quint64 Generation, int Row, const QString& File, const QImage& Thumbnail) {
  {
    const std::lock_guard Lock(FState->Mutex);
    if (Generation != FState->Generation) return;
  }
  if (FState->Outstanding > 0) --FState->Outstanding;
  emit Decoded(Row, File, Thumbnail);
}

std::optional<QImage> ThumbnailLoader::Cached(const QString& File, QSize Box) {
  if (!GWork) return std::nullopt;
  TCacheEntry Entry;
  {
    const std::lock_guard Lock(GWork->CacheMutex);
    const TCacheEntry* Found = GWork->Cache.object(CacheKey(File, Box));
    if (!Found) return std::nullopt;
    Entry = *Found;
  }
  const QFileInfo Info(File);
  if (Info.lastModified() != Entry.Modified || Info.size() != Entry.Bytes) return std::nullopt;
  return Entry.Image;
}

void ThumbnailLoader::SetCacheLimit(qint64 Bytes) {
  GCacheLimit = Bytes;
  if (!GWork) return;
  const std::lock_guard Lock(GWork->CacheMutex);
  GWork->Cache.setMaxCost(qsizetype(Bytes));
}

void ThumbnailLoader::ClearCache() {
  if (!GWork) return;
  const std::lock_guard Lock(GWork->CacheMutex);
  GWork->Cache.clear();
}

}  // namespace mozaro::app
