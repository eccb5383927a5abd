/*
 * Renders an owned curve into the image layer's working image, and carries that curve through
 * copying, file listing and tag storage. The constructor sets the curve's rebuild callback and the
 * destructor clears it. Through that callback, each curve change becomes a layer change scope, a
 * rebuild event under KeyCurve, and a rebuild. DoRebuildImage draws the curve, then the shadow,
 * each while a TGR32_LayerRebuildMute is held on it.
 */
#include "engine/TGR32_CurveLayer.h"

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Curve.h"
#include "engine/TGR32_LayerRebuildMute.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_CurveLayer::TGR32_CurveLayer(TLayerCollection* LayerCollection)
    : TGR32_ImageLayer(LayerCollection), FCurve(std::make_unique<TGR32_Curve>(History())) {
  FCurve->OnRebuild = [this](TGR32_Curve&) {
    TLayerChangeScope Scope(*this);
    RebuildEvent(KeyCurve);
    Rebuild();
  };
}

// The callback captures this, so it is cleared before FCurve is destroyed along with the layer.
TGR32_CurveLayer::~TGR32_CurveLayer() { FCurve->OnRebuild = nullptr; }

void TGR32_CurveLayer::AssignValues(const TGR32_CoreLayer& Source) {
  TGR32_ImageLayer::AssignValues(Source);
  const auto* Other = dynamic_cast<const TGR32_CurveLayer*>(&Source);
  // A source of another class, or a locked layer, leaves the curve as it was, although the image
  // layer's values above are still assigned.
  if (!Other || Lock()) return;
  FCurve->Assign(*Other->FCurve);
}

void TGR32_CurveLayer::LocationDefault(int32_t& X, int32_t& Y) {
  SetLocation(TGR32_ShapeLayer::DefaultSquare(PageSize(), X, Y));
}

void TGR32_CurveLayer::DoRebuildImage() {
  TGR32_ImageLayer::DoRebuildImage();
  TGR32_Bitmap& Work = Image();
  const TPoint S = TargetSize();
  Work.SetSize(S.X, S.Y);
  if (!Work.Empty()) {
    // The image is cleared to 0 and drawn in merge mode, so the curve is combined over
    // transparency; the bitmap's own mode is put back afterwards.
    Work.Clear(0);
    const TCombineMode SavedMode = Work.CombineMode();
    Work.SetCombineMode(TCombineMode::cmMerge);
    {
      TGR32_LayerRebuildMute<TGR32_Curve> Mute({FCurve.get()});
      FCurve->Draw(Work);
    }
    Work.SetCombineMode(SavedMode);
  }
  // The soft shadow is drawn onto the working image outside the size check, so it is drawn even
  // when the image is empty.
  TGR32_LayerRebuildMute<TGR32_SoftShadow> Mute({&Shadow()});
  Shadow().Draw(Work);
}

void TGR32_CurveLayer::GetUsesFile(QStringList& List) {
  TGR32_ImageLayer::GetUsesFile(List);
  FCurve->GetUsesFile(List);
}

void TGR32_CurveLayer::LoadSonTagsUnknown(const TSonTag& Tag) {
  if (Tag.Name() == CurveTag)
    FCurve->LoadSonTags(Tag);
  else
    TGR32_ImageLayer::LoadSonTagsUnknown(Tag);
}

void TGR32_CurveLayer::SaveSonTagsUnknown(TSonTag& Parent) {
  TGR32_ImageLayer::SaveSonTagsUnknown(Parent);
  FCurve->SaveSonTags(Parent.CreateTag(CurveTag.toString()));
}

}  // namespace mozaro
