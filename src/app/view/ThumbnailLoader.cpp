#include "app/view/ThumbnailLoader.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QThreadPool>

#include "components/ImageFile.h"

namespace mozaro::app {

namespace {

QThreadPool& ThumbnailPool() {
  static QThreadPool Pool;
  return Pool;
}

// ---------------------------------------------------------------- cache

struct TCacheEntry {
  QImage Image;
  QDateTime Modified;
  qint64 Bytes = 0;
};

struct TCache {
  std::mutex Mutex;
  QCache<QString, TCacheEntry> Entries{256 * 1024 * 1024};
};

TCache& Cache() {
  static TCache C;
  return C;
}

QString CacheKey(const QString& File, QSize Box) {
  return QStringLiteral("%1x%2\n%3").arg(Box.width()).arg(Box.height()).arg(File);
}

void CacheInsert(const QString& File, QSize Box, const QImage& Image, const QFileInfo& Info) {
  TCache& C = Cache();
  const std::lock_guard Lock(C.Mutex);
  auto* Entry = new TCacheEntry{Image, Info.lastModified(), Info.size()};
  C.Entries.insert(CacheKey(File, Box), Entry, std::max<qsizetype>(Image.sizeInBytes(), 64));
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

  /// One worker: decodes queued jobs until the queue is empty or the loader is gone.
  static void Drain(const std::shared_ptr<TState>& State) {
    for (;;) {
      TJob Job;
      {
        const std::lock_guard Lock(State->Mutex);
        if (State->Queue.empty() || !State->Receiver) {
          --State->Workers;
          return;
        }
        Job = std::move(State->Queue.front());
        State->Queue.pop_front();
      }
      const QFileInfo Info(Job.File);
      const QImage Thumbnail = DecodeThumbnail(Job.File, Job.Box);
      if (!Thumbnail.isNull()) CacheInsert(Job.File, Job.Box, Thumbnail, Info);
      const std::lock_guard Lock(State->Mutex);
      // Posting while holding the lock: the loader cannot be destroyed in between.
      if (State->Receiver && Job.Generation == State->Generation) {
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
  for (int I = 0; I < Start; ++I) ThumbnailPool().start([State = FState] { TState::Drain(State); });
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
  TCache& C = Cache();
  TCacheEntry Entry;
  {
    const std::lock_guard Lock(C.Mutex);
    const TCacheEntry* Found = C.Entries.object(CacheKey(File, Box));
    if (!Found) return std::nullopt;
    Entry = *Found;
  }
  const QFileInfo Info(File);
  if (Info.lastModified() != Entry.Modified || Info.size() != Entry.Bytes) return std::nullopt;
  return Entry.Image;
}

void ThumbnailLoader::SetCacheLimit(qint64 Bytes) {
  TCache& C = Cache();
  const std::lock_guard Lock(C.Mutex);
  C.Entries.setMaxCost(qsizetype(Bytes));
}

void ThumbnailLoader::ClearCache() {
  TCache& C = Cache();
  const std::lock_guard Lock(C.Mutex);
  C.Entries.clear();
}

}  // namespace mozaro::app
