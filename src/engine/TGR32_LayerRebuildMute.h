// Silences the change notifications of a layer's own file-backed parts while the layer reads them.
#pragma once

#include <initializer_list>
#include <vector>

namespace mozaro {

/// While a layer rebuilds, it reads its picture, mask and frame files into their bitmaps and
/// releases them again; that is no change of the document and must not mark the layer for another
/// rebuild. Turns RebuildEnable off on each part for the scope and restores it at the end.
template <typename T>
class TGR32_LayerRebuildMute {
 public:
  explicit TGR32_LayerRebuildMute(std::initializer_list<T*> Parts) {
    for (T* Part : Parts) {
      FParts.push_back({Part, Part->RebuildEnable()});
      Part->SetRebuildEnable(false);
    }
  }
  ~TGR32_LayerRebuildMute() {
    for (const TEntry& E : FParts) E.Part->SetRebuildEnable(E.Enabled);
  }
  TGR32_LayerRebuildMute(const TGR32_LayerRebuildMute&) = delete;
  TGR32_LayerRebuildMute& operator=(const TGR32_LayerRebuildMute&) = delete;

 private:
  struct TEntry {
    T* Part;
    bool Enabled;
  };
  std::vector<TEntry> FParts;
};

}  // namespace mozaro
