/*
 * Owns a vector shape that records into the layer's history and re-renders the layer whenever the
 * shape reports a rebuild. Each render sizes the working image to the target, clears it, builds
 * and draws the shape over it in merge mode, then draws the soft shadow. The shape's and shadow's
 * own rebuild reports are muted during drawing, so a render never asks for another. The shape is
 * saved under a child tag named by ShapeTag and read back from it, and is copied from another
 * shape layer unless this one is locked.
 */
#include "engine/TGR32_ShapeLayer.h"

#include <cmath>

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Shape.h"
#include "engine/TGR32_LayerRebuildMute.h"
#include "engine/TGR32_SoftShadow.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_ShapeLayer::TGR32_ShapeLayer(TLayerCollection* LayerCollection)
    : TGR32_ImageLayer(LayerCollection), FShape(std::make_unique<TGR32_Shape>(History())) {
  // The key tells refresh handlers that the shape, not a layer property, changed.
  FShape->OnRebuild = [this](TGR32_Shape&) {
    TLayerChangeScope Scope(*this);
    RebuildEvent(KeyShapeRebuild);
    Rebuild();
  };
}

// Cleared here because FShape outlives this body until member destruction, and its callback
// captures this layer.
TGR32_ShapeLayer::~TGR32_ShapeLayer() { FShape->OnRebuild = nullptr; }

void TGR32_ShapeLayer::AssignValues(const TGR32_CoreLayer& Source) {
  TGR32_ImageLayer::AssignValues(Source);
  const auto* Other = dynamic_cast<const TGR32_ShapeLayer*>(&Source);
  if (!Other || Lock()) return;
  FShape->Assign(*Other->FShape);
}

// ---------------------------------------------------------------- geometry

TFloatRect TGR32_ShapeLayer::DefaultSquare(TPoint PageSize, int32_t& X, int32_t& Y) {
  // Example: a 1400×700 page gives A = 2100/14 = 150, a 300-pixel square centred on (X, Y), then X
  // += 140 and Y += 70.
  const int32_t A = (PageSize.X + PageSize.Y) / 14;
  const TFloatRect R{float(X - A), float(Y - A), float(X + A), float(Y + A)};
  X += PageSize.X / 10;
  Y += PageSize.Y / 10;
  return R;
}

void TGR32_ShapeLayer::LocationDefault(int32_t& X, int32_t& Y) { SetLocation(DefaultSquare(PageSize(), X, Y)); }

// ---------------------------------------------------------------- rendering

void TGR32_ShapeLayer::DoRebuildImage() {
  TGR32_ImageLayer::DoRebuildImage();
  TGR32_Bitmap& Work = Image();
  const TPoint S = TargetSize();
  Work.SetSize(S.X, S.Y);
  // An image of zero size gets no shape drawing, but the shadow below is still drawn.
  if (!Work.Empty()) {
    Work.Clear(0);
    // Over the transparent image, merging keeps the colours of partly covered edge pixels
    // (blending would darken them towards the cleared black).
    const TCombineMode SavedMode = Work.CombineMode();
    Work.SetCombineMode(TCombineMode::cmMerge);
    {
      // Building and drawing may change the shape; without the mute each would call OnRebuild and
      // re-render the layer again.
      TGR32_LayerRebuildMute<TGR32_Shape> Mute({FShape.get()});
      const TFloatRect Bounds{0, 0, float(S.X), float(S.Y)};
      FShape->Build(Bounds);
      FShape->Draw(Work, Bounds);
    }
    Work.SetCombineMode(SavedMode);
  }
  // Muted for the same reason: drawing must not request another render.
  TGR32_LayerRebuildMute<TGR32_SoftShadow> Mute({&Shadow()});
  Shadow().Draw(Work);
}

// ---------------------------------------------------------------- persistence

void TGR32_ShapeLayer::GetUsesFile(QStringList& List) {
  TGR32_ImageLayer::GetUsesFile(List);
  FShape->GetUsesFile(List);
}

void TGR32_ShapeLayer::LoadSonTagsUnknown(const TSonTag& Tag) {
  if (Tag.Name() == ShapeTag)
    FShape->LoadSonTags(Tag);
  else
    TGR32_ImageLayer::LoadSonTagsUnknown(Tag);
}

void TGR32_ShapeLayer::SaveSonTagsUnknown(TSonTag& Parent) {
  TGR32_ImageLayer::SaveSonTagsUnknown(Parent);
  // Written after the image layer's tags; LoadSonTagsUnknown routes a tag of this name back to the
  // shape.
  FShape->SaveSonTags(Parent.CreateTag(ShapeTag.toString()));
}

}  // namespace mozaro
