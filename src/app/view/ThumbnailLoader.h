// Thumbnails decoded off the user-interface thread, in the order the view asks, with a cache.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

namespace mozaro::app {

/// A thumbnail of an image file fitted into Box: the engine's reader (JPEG decoded at a reduced
/// scale, EXIF orientation applied), then a smooth reduction. A null image when the file cannot be
/// read; the program's missing-files report is never fed from here.
QImage DecodeThumbnail(const QString& File, QSize Box);

/// Decodes thumbnails on a pool of worker threads and hands each one back on the owner's thread
/// through Decoded. Requests wait in one queue that the view reorders (visible rows first);
/// Cancel forgets the queue, and results of decodes still running then are dropped. Decoded
/// thumbnails go into a process-wide memory cache that Cached reads. The workers and the cache
/// belong to the application: when it quits or its object is destroyed, the workers stop after
/// the decode they are in and are joined, so quitting in the middle of a folder is clean.
class ThumbnailLoader : public QObject {
  Q_OBJECT
 public:
  explicit ThumbnailLoader(QObject* Parent = nullptr);
  /// Cancels; never waits for a decode to finish.
  ~ThumbnailLoader() override;

  /// Queues the rows (row number, file) for decoding at Box, behind what is queued already.
  void Request(const QList<std::pair<int, QString>>& Items, QSize Box);
  /// Moves the queued rows First … Last to the front, in order.
  void Prioritize(int First, int Last);
  /// Forgets every queued request; decodes in flight finish unseen.
  void Cancel();
  /// Requests queued or being decoded.
  int Pending() const;

  /// The cached thumbnail of File at Box, when the file has not changed since.
  static std::optional<QImage> Cached(const QString& File, QSize Box);
  /// Cache size in bytes (the default holds a few thousand thumbnails).
  static void SetCacheLimit(qint64 Bytes);
  static void ClearCache();

 signals:
  /// A thumbnail of a current request (null when the file cannot be read).
  void Decoded(int Row, const QString& File, const QImage& Thumbnail);

 private:
  struct TState;
  void Deliver(quint64 Generation, int Row, const QString& File, const QImage& Thumbnail);
  std::shared_ptr<TState> FState;
};

}  // namespace mozaro::app
