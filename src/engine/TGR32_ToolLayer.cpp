#include "engine/TGR32_ToolLayer.h"

#include <algorithm>

namespace mozaro {

TGR32_ToolLayer::TGR32_ToolLayer(TLayerCollection* LayerCollection) : TPositionedLayer(LayerCollection) {
  // Tools map through the project list's viewport like the page layers below them.
  SetScaled(true);
}

void TGR32_ToolLayer::AddLayer(TGR32_CoreLayer* Layer) {
  if (Layer && !FindLayer(Layer)) FGroup.push_back(Layer);
}

void TGR32_ToolLayer::RemoveLayer(TGR32_CoreLayer* Layer) {
  FGroup.erase(std::remove(FGroup.begin(), FGroup.end(), Layer), FGroup.end());
}

bool TGR32_ToolLayer::FindLayer(const TGR32_CoreLayer* Layer) const {
  return std::find(FGroup.begin(), FGroup.end(), Layer) != FGroup.end();
}

void TGR32_ToolLayer::ClearLayers() { FGroup.clear(); }

}  // namespace mozaro
