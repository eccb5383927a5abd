// What a filter collection asks of the layer that owns it.
#pragma once

#include <QStringView>

namespace mozaro {

class TGR32_History;

/// The owning layer as its filter collection sees it: the history the filters record in,
/// the change brackets, the rebuild request, the project's progress hook and whether the
/// page is painting to another target. Layers implement it; tests use a small stand-in.
class TGR32_FilterOwner {
 public:
  virtual ~TGR32_FilterOwner() = default;

  /// The layer's undo history (not owned), or null.
  virtual TGR32_History* History() const = 0;
  /// The layer's Changing / Changed bracket.
  virtual void Changing() = 0;
  virtual void Changed() = 0;
  /// Raises Key as the layer's rebuild event and marks the layer for rebuilding.
  virtual void RebuildFilters(QStringView Key) = 0;
  /// The project's progress hook: called once per filter while the collection paints (does
  /// nothing when the project has no hook).
  virtual void RenderedProgress() = 0;
  /// True while the layer's page paints to another target (export, printing, previews and
  /// thumbnails), false while it renders for the screen.
  virtual bool PaintToMode() const = 0;
};

}  // namespace mozaro
