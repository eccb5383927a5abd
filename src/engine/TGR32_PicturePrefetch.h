// Reading the photos of a page on worker threads while the page paints its layers in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QString>

#include "raster/Geometry.h"

namespace mozaro {

class TGR32_Bitmap;
class TGR32_PictureLayer;
class TLayerCollection;

/// One photo read ahead: the arguments of the layer's LoadImageEn and the bitmap it goes into.
struct TGR32_PictureRead {
  QString File;
  TPoint Scale;
  TPoint Size;
  /// A bitmap without history or listeners, set up with the layer picture's resampler; the
  /// worker reads into it with LoadImageEn, exactly as the layer would into its picture.
  std::unique_ptr<TGR32_Bitmap> Bitmap;
  bool Loaded = false;
  /// Estimated peak memory of the read (decoder and result), and what it holds once read.
  int64_t Bytes = 0;
  int64_t Held = 0;
};

/// While a page paints to a target, the photo files of its picture layers are read (decoded at
/// the reduced JPEG scale that covers the needed size, then stretched to it) on up to two
/// worker threads, in layer order, at most two ahead of the layer being painted, and a second
/// read starts only while the estimated memory of both stays within Budget (a progressive JPEG
/// keeps all its coefficients while decoding: 50 MB for a 13 MP photo). The layers
/// still paint one after another on the calling thread and take their photo from here instead
/// of reading it; a layer whose read differs from what it asks for reads it itself. The workers
/// touch only their own bitmaps (no document, history or layer state), so the paint gives the
/// same pixels as without read-ahead.
class TGR32_PicturePrefetch {
 public:
  /// Photos read ahead at most (being read or read and not yet taken).
  static constexpr int32_t Window = 2;
  /// Memory the reads ahead may take together (bytes); a single read may always run.
  static constexpr int64_t Budget = int64_t(96) * 1024 * 1024;

  /// Plans the reads of the visible picture layers of Layers and starts the workers (nothing
  /// when fewer than two photos are to be read, or read-ahead is switched off).
  explicit TGR32_PicturePrefetch(TLayerCollection& Layers);
  /// Stops the workers and detaches the layers.
  ~TGR32_PicturePrefetch();
  TGR32_PicturePrefetch(const TGR32_PicturePrefetch&) = delete;
  TGR32_PicturePrefetch& operator=(const TGR32_PicturePrefetch&) = delete;

  /// The photo of Slot when it was read with exactly these arguments and the resampler settings
  /// of Like (waits for it); null when anything differs, it failed, or was taken already: the
  /// caller then reads the file itself.
  std::unique_ptr<TGR32_Bitmap> Take(int32_t Slot, const QString& File, TPoint Scale, TPoint Size,
                                     const TGR32_Bitmap& Like);

  /// Number of photos planned for reading ahead.
  int32_t Count() const { return int32_t(FReads.size()); }

  /// Process-wide switch (on by default); off, pages read their photos while painting.
  static void SetEnabled(bool Value);
  static bool Enabled();
  /// Photos handed to layers so far in this process (for diagnostics and tests).
  static int64_t HandedOut();

 private:
  void Work();
  /// Whether read Slot may start now (under the lock).
  bool MayStart(int32_t Slot) const;
  /// Drops the pixels of a finished read (under the lock).
  void Release(TGR32_PictureRead& Read);

  TLayerCollection& FCollection;
  std::vector<TGR32_PictureRead> FReads;
  std::vector<TGR32_PictureLayer*> FLayers;
  std::vector<uint8_t> FDone;
  int32_t FNext = 0;      // next read to start
  int32_t FConsumed = 0;  // reads before this one are no longer waited for
  int64_t FInUse = 0;     // estimated bytes of the reads running and the pixels held
  bool FStop = false;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::thread> FWorkers;
};

}  // namespace mozaro
