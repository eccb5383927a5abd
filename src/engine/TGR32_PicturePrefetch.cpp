/*
 * Reads ahead the photos a page's picture layers will need, on worker threads, and hands each
 * finished bitmap to its layer when that layer rebuilds. The constructor asks each picture layer
 * for its planned read, estimates the memory of each read, attaches itself to the layers by slot
 * and starts the workers. Work claims slots in order, and Take, called on the painting thread,
 * advances FConsumed, waits for its slot and hands the bitmap over. FNext, FConsumed, FInUse and
 * FDone are shared under FMutex, and FChanged wakes both sides.
 */
#include "engine/TGR32_PicturePrefetch.h"

#include <algorithm>
#include <atomic>

#include "components/ImageFile.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_PictureLayer.h"
#include "raster/TLayerCollection.h"

namespace mozaro {

namespace {

std::atomic<bool> GEnabled{true};
std::atomic<int64_t> GHandedOut{0};

}  // namespace

void TGR32_PicturePrefetch::SetEnabled(bool Value) { GEnabled = Value; }
bool TGR32_PicturePrefetch::Enabled() { return GEnabled; }
int64_t TGR32_PicturePrefetch::HandedOut() { return GHandedOut; }

TGR32_PicturePrefetch::TGR32_PicturePrefetch(TLayerCollection& Layers) : FCollection(Layers) {
  if (!Enabled()) return;
  for (TCustomLayer* Layer : Layers) {
    auto* Photo = dynamic_cast<TGR32_PictureLayer*>(Layer);
    if (!Photo) continue;
    TGR32_PictureRead Read;
    if (!Photo->PlanPictureRead(Read)) continue;
    TImageReadOptions Options;
    Options.Wanted = QSize(Read.Size.X, Read.Size.Y);
    const int64_t Decode = EstimateImageReadBytes(Read.File, Options);
    // Unknown: as if it were a large photo.
    Read.Bytes = (Decode < 0 ? Budget / 2 : Decode) + 2 * int64_t(Read.Size.X) * Read.Size.Y * 4;
    FReads.push_back(std::move(Read));
    FLayers.push_back(Photo);
  }
  // With fewer than two reads nothing overlaps, so no worker starts and no layer is attached.
  if (FReads.size() < 2) {
    FReads.clear();
    FLayers.clear();
    return;
  }
  for (size_t I = 0; I < FLayers.size(); ++I) FLayers[I]->SetPrefetch(this, int32_t(I));
  FDone.assign(FReads.size(), 0);
  const unsigned Cores = std::max(1u, std::thread::hardware_concurrency());
  // At most Window workers, and no more than there are cores or reads.
  const size_t Workers = std::min<size_t>({size_t(Window), size_t(Cores), FReads.size()});
  for (size_t I = 0; I < Workers; ++I) FWorkers.emplace_back([this] { Work(); });
}

TGR32_PicturePrefetch::~TGR32_PicturePrefetch() {
  {
    std::lock_guard Lock(FMutex);
    FStop = true;
  }
  FChanged.notify_all();
  // The workers are joined first, so none still touches FReads while the layers are detached.
  for (std::thread& T : FWorkers) T.join();
  // Only layers still in the list: the paint lets the host process events.
  for (TCustomLayer* Layer : FCollection)
    if (auto* Photo = dynamic_cast<TGR32_PictureLayer*>(Layer))
      if (std::find(FLayers.begin(), FLayers.end(), Photo) != FLayers.end()) Photo->SetPrefetch(nullptr, -1);
}

bool TGR32_PicturePrefetch::MayStart(int32_t Slot) const {
  // A slot starts only within Window of FConsumed; e.g. with FConsumed 3, only slots 3 and 4. When
  // nothing is in use the budget is not checked, so a read larger than Budget still runs alone.
  if (Slot >= Count() || Slot >= FConsumed + Window) return false;
  return FInUse == 0 || FInUse + FReads[size_t(Slot)].Bytes <= Budget;
}

void TGR32_PicturePrefetch::Release(TGR32_PictureRead& Read) {
  Read.Bitmap.reset();
  FInUse -= Read.Held;
  Read.Held = 0;
}

void TGR32_PicturePrefetch::Work() {
  for (;;) {
    int32_t Slot = 0;
    {
      std::unique_lock Lock(FMutex);
      for (;;) {
        // Reads the paint went past are not made.
        while (FNext < Count() && FNext < FConsumed) {
          FDone[size_t(FNext)] = 1;
          FReads[size_t(FNext++)].Bitmap.reset();
        }
        if (FStop || MayStart(FNext)) break;
        FChanged.wait(Lock);
      }
      if (FStop) return;
      Slot = FNext++;
      // The estimate is counted before unlocking, so another worker's MayStart sees it.
      FInUse += FReads[size_t(Slot)].Bytes;
    }
    TGR32_PictureRead& R = FReads[size_t(Slot)];
    try {
      R.Loaded = R.Bitmap->LoadImageEn(R.File, R.Scale, R.Size);
    } catch (...) {
      R.Loaded = false;  // out of memory and the like: the layer tries again itself
    }
    {
      std::lock_guard Lock(FMutex);
      FInUse -= R.Bytes;
      // The estimate is replaced by the pixels actually held, 4 bytes each.
      R.Held = R.Loaded ? int64_t(R.Bitmap->Width()) * R.Bitmap->Height() * 4 : 0;
      FInUse += R.Held;
      if (!R.Loaded) R.Bitmap.reset();
      FDone[size_t(Slot)] = 1;
      if (Slot < FConsumed) Release(R);  // the paint went past it
    }
    FChanged.notify_all();
  }
}

std::unique_ptr<TGR32_Bitmap> TGR32_PicturePrefetch::Take(int32_t Slot, const QString& File, TPoint Scale,
                                                          TPoint Size, const TGR32_Bitmap& Like) {
  if (Slot < 0 || Slot >= Count()) return nullptr;
  std::unique_ptr<TGR32_Bitmap> Result;
  {
    std::unique_lock Lock(FMutex);
    // Reads the paint skipped are not waited for any more; their pixels go.
    FConsumed = std::max(FConsumed, Slot);
    for (int32_t I = 0; I < Slot; ++I)
      if (FDone[size_t(I)]) Release(FReads[size_t(I)]);
    FChanged.notify_all();
    // FConsumed equals Slot here, so a worker not yet at this slot may still start it.
    FChanged.wait(Lock, [&] { return FDone[size_t(Slot)] != 0; });
    FConsumed = std::max(FConsumed, Slot + 1);
    TGR32_PictureRead& R = FReads[size_t(Slot)];
    // The file, scale, size and every resampler setting must match Like; otherwise the caller
    // reads the file itself.
    if (R.Loaded && R.Bitmap && R.File == File && R.Scale == Scale && R.Size == Size &&
        R.Bitmap->ResamplerClassName() == Like.ResamplerClassName() && R.Bitmap->PixelAccess() == Like.PixelAccess() &&
        R.Bitmap->KernelClassName() == Like.KernelClassName())
      Result = std::move(R.Bitmap);
    if (Result) ++GHandedOut;
    // Release drops a bitmap that did not match and takes the held bytes off FInUse either way.
    Release(R);
  }
  FChanged.notify_all();
  return Result;
}

}  // namespace mozaro
