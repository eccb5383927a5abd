// The content layers of one page: a layer list that knows its page and history.
#pragma once

#include <QString>

#include "history/TGR32_History.h"
#include "raster/TLayerCollection.h"

namespace mozaro {

class TGR32_CorePage;

/// The layer list of a page, bottom first. It owns its layers; the page binds its viewport and
/// change notifications (see TGR32_CorePage).
class TGR32_LayerCollection : public TLayerCollection {
 public:
  /// Page is the owner (not owned back); it may be null for a free-standing list.
  explicit TGR32_LayerCollection(TGR32_CorePage* Page);
  ~TGR32_LayerCollection() override;

  /// Not owned; the page's history (null without one).
  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  /// Not owned.
  TGR32_CorePage* Page() const { return FPage; }

  /// Creates a layer of the registered class ClassName on top of the list; null when the class is
  /// not registered. The layer is a TGR32_CoreLayer (or a subclass) for every registered class.
  TCustomLayer* CreateLayer(QStringView ClassName);
  /// Clears the list and recreates each of Source's layers (same class) assigned from it, as one
  /// history change.
  void Assign(const TGR32_LayerCollection& Source);

 private:
  TGR32_History* FHistory;  // not owned
  QString FHistoryName;
  TGR32_CorePage* FPage;  // not owned
};

}  // namespace mozaro
