/*
 * Keeps a page's layers. It creates each layer by class name through the class register, and
 * copies a whole list from another collection inside one history change scope. The history comes
 * from the page given at construction; both stay null without a page.
 */
#include "engine/TGR32_LayerCollection.h"

#include <optional>

#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "raster/TCustomLayer.h"

namespace mozaro {

TGR32_LayerCollection::TGR32_LayerCollection(TGR32_CorePage* Page)
    : TLayerCollection(Page), FHistory(Page ? Page->History() : nullptr), FPage(Page) {
  TGR32_History::GenName(FHistoryName);
}

TGR32_LayerCollection::~TGR32_LayerCollection() {
  // Layers go while the list is still a TGR32_LayerCollection, so that their destructors can
  // still reach the page through it.
  Clear();
}

TCustomLayer* TGR32_LayerCollection::CreateLayer(QStringView ClassName) {
  const TGR32_ClassRegister::TLayerFactory* Factory = TGR32_ClassRegister::FindLayerClass(ClassName);
  // An unknown class name, an empty factory or a factory returning null gives nullptr instead of a
  // layer.
  if (!Factory || !*Factory) return nullptr;
  std::unique_ptr<TCustomLayer> Layer = (*Factory)(*this);
  if (!Layer) return nullptr;
  return &InsertLayer(Count(), std::move(Layer));
}

void TGR32_LayerCollection::Assign(const TGR32_LayerCollection& Source) {
  if (&Source == this) return;
  // Clearing and re-creating are all done within one change scope, which is committed only after
  // every layer is copied; without a history, no scope is opened.
  std::optional<THistoryChangeScope> Change;
  if (FHistory) Change.emplace(*FHistory);
  Clear();
  for (TCustomLayer* SourceLayer : Source) {
    auto* SourceContent = dynamic_cast<TGR32_CoreLayer*>(SourceLayer);
    // Layers that are not TGR32_CoreLayer, or that are marked deleted, are not copied.
    if (!SourceContent || SourceContent->Deleted()) continue;
    const std::string_view Name = SourceContent->ClassName();
    auto* Content = dynamic_cast<TGR32_CoreLayer*>(CreateLayer(QString::fromUtf8(Name.data(), qsizetype(Name.size()))));
    // A class the register cannot create leaves no layer for that source in the copy.
    if (Content) Content->Assign(*SourceContent);
  }
  if (Change) Change->Commit();
}

}  // namespace mozaro
