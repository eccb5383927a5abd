/*
 * Turns a layer's working image into its bitmap. DoRebuild first lets subclasses fill the image
 * through DoRebuildImage, with history recording off. It then replaces an empty result with a flat
 * placeholder and stretches, mirrors and rotates the image into the layer bitmap. FitScale keeps
 * that bitmap within four page areas and the side and pixel caps. The two flip flags come from a
 * property table shared by defaults, copying, undo and tag loading and saving, all through the
 * unlocked setter.
 */
#include "engine/TGR32_ImageLayer.h"

#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_CorePage.h"
#include "history/THistoryDisableScope.h"
#include "raster/TAffineTransformation.h"
#include "raster/Transform.h"
#include "storage/TSonTag.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace mozaro {

namespace {
template <std::size_t I>
const auto& Row() {
  return Properties::Row<TGR32_ImageLayer, I>();
}
}  // namespace

TGR32_ImageLayer::TGR32_ImageLayer(TLayerCollection* LayerCollection)
    : TGR32_CoreLayer(LayerCollection), FImage(std::make_unique<TGR32_Bitmap>()) {
  Properties::SetDefaults(*this, PropertyTable());
}

TGR32_ImageLayer::~TGR32_ImageLayer() = default;

// ---------------------------------------------------------------- setters

void TGR32_ImageLayer::SetFlipX(bool Value) { SetUnlocked(*this, Row<0>(), Value); }
void TGR32_ImageLayer::SetFlipY(bool Value) { SetUnlocked(*this, Row<1>(), Value); }
void TGR32_ImageLayer::ChangeFlipX(bool Value) { ChangeProperty(Row<0>(), Value); }
void TGR32_ImageLayer::ChangeFlipY(bool Value) { ChangeProperty(Row<1>(), Value); }

void TGR32_ImageLayer::AssignValues(const TGR32_CoreLayer& Source) {
  TGR32_CoreLayer::AssignValues(Source);
  // A copy keeps the mirroring and placeholder colour of the original.
  if (const auto* Other = dynamic_cast<const TGR32_ImageLayer*>(&Source)) {
    Properties::AssignAll(*Other, PropertyTable(), UnlockedSetter(*this));
    FColor = Other->FColor;
  }
}

void TGR32_ImageLayer::HistoryApplyValues(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  TGR32_CoreLayer::HistoryApplyValues(Note, Mode);
  Properties::ApplyNoteThrough(PropertyTable(), Note, HistoryName(), UnlockedSetter(*this));
  NotifyPage();
}

// ---------------------------------------------------------------- rendering

TPoint TGR32_ImageLayer::TargetSize() const {
  const TFloatRect R = GetAdjustedLocation();
  const double W = std::fabs(R.Width()), H = std::fabs(R.Height());
  // Example: a 40000 × 10000 location on a 2000 × 3000 page gives MaxArea 4 × 6e6 = 2.4e7 against
  // an area of 4e8, so Scale = sqrt(0.06) ≈ 0.245 and the size is about 9798 × 2449.
  const double Scale = FitScale(W, H);
  return TPoint{Round(W * Scale), Round(H * Scale)};
}

double TGR32_ImageLayer::FitScale(double W, double H) const {
  const TPoint Page = PagePixelSize();
  const double Area = W * H;
  // Taking the page area as at least 1 keeps the limit positive for an empty page.
  const double MaxArea = std::min(MaxLayerPixels, 4.0 * std::max(1.0, double(Page.X) * double(Page.Y)));
  double Scale = 1;
  if (Area > MaxArea) Scale = std::sqrt(MaxArea / Area);
  // The side caps apply even when the area fits: a 50000 × 10 strip gets 32767 / 50000 ≈ 0.655.
  return std::min({Scale, MaxLayerSide / std::max(W, 1.0), MaxLayerSide / std::max(H, 1.0)});
}

TPoint TGR32_ImageLayer::PagePixelSize() const { return Page() ? Page()->GetSize() : PageSize(); }

void TGR32_ImageLayer::DoRebuildImage() {
  if (Page()) FImage->ApplyResampler(Page()->Bitmap());
}

void TGR32_ImageLayer::DoRebuild() {
  TGR32_CoreLayer::DoRebuild();
  // A hidden layer stops after the base step, and its bitmap is left as it was.
  if (!Visible()) return;
  if (!FastRebuild()) {
    // Reading files during a render is no change of the document.
    THistoryDisableScope NoRecord(History());
    DoRebuildImage();
  }
  if (FImage->Empty()) {
    FImage->SetSize(PlaceholderSize, PlaceholderSize);
    FImage->Clear(FColor);
  }
  const double W = FImage->Width(), H = FImage->Height();
  const TFloatRect R = GetAdjustedLocation();
  // The turned layer's bounds within the caps (PaintBitmap stretches a smaller bitmap over them).
  const double Radians = double(Angle()) * std::numbers::pi / 180.0;
  const double C = std::fabs(std::cos(Radians)), S = std::fabs(std::sin(Radians));
  // The fit is taken on the rotated bounding box (|w|cos + |h|sin by |w|sin + |h|cos), since that
  // is the bitmap's size; at 90° a 100 × 300 location gives 300 × 100.
  const double Fit = FitScale(std::fabs(R.Width()) * C + std::fabs(R.Height()) * S,
                              std::fabs(R.Width()) * S + std::fabs(R.Height()) * C);
  const double RW = R.Width() * Fit, RH = R.Height() * Fit;
  TGR32_Bitmap& Layer = Bitmap();
  // Only multiples of 360 (including negative ones) take this path; 180° goes through the general
  // transformation.
  if (std::fmod(double(Angle()), 360.0) == 0) {
    // Unturned: the transformation is a stretch, mirrored where the location or the flips say so.
    // The separable stretch gives the same picture (with proper filtering when shrinking) at a
    // fraction of the cost of sampling through the general transformation.
    Layer.SetSize(Round(std::abs(RW)), Round(std::abs(RH)));
    Layer.Clear(0);
    if (!Layer.Empty()) {
      TRect D = Layer.BoundsRect();
      // A negative width or height of the location mirrors just as a flip does, and the two
      // together cancel, hence the inequality.
      if ((RW < 0) != FFlipX) std::swap(D.Left, D.Right);
      if ((RH < 0) != FFlipY) std::swap(D.Top, D.Bottom);
      FImage->DrawTo(Layer, D);
    }
    // In PaintTo mode the working image is freed once used, so a later FastRebuild finds it empty
    // and shows the placeholder.
    if (PaintToMode()) FImage->Delete();
    return;
  }
  TAffineTransformation T;
  T.SetSrcRect(TFloatRect{0, 0, float(W), float(H)});
  // The source is centred on the origin, scaled to the location, flipped, rotated and moved back
  // by the scaled half size. Its bounds B are then shifted to 0,0, so the bitmap just holds the
  // turned image.
  T.Translate(-W / 2, -H / 2);
  T.Scale(RW / W, RH / H);
  T.Scale(FFlipX ? -1 : 1, FFlipY ? -1 : 1);
  T.Rotate(Angle());
  T.Translate(W / 2 * RW / W, H / 2 * RH / H);
  const TFloatRect B = NormalizedRect(TransformBounds(T, TFloatRect{0, 0, float(W), float(H)}));
  T.Translate(-B.Left, -B.Top);

  Layer.SetSize(Round(B.Width()), Round(B.Height()));
  Layer.Clear(0);
  if (!Layer.Empty()) Transform(Layer, *FImage, T);
  if (PaintToMode()) FImage->Delete();
}

void TGR32_ImageLayer::GetUsesFile(QStringList& List) {
  TGR32_CoreLayer::GetUsesFile(List);
  FImage->GetUsesFile(List);
}

// ---------------------------------------------------------------- persistence

void TGR32_ImageLayer::LoadSonTagsUnknown(const TSonTag& Tag) {
  if (!Properties::LoadTag(PropertyTable(), Tag, UnlockedSetter(*this))) TGR32_CoreLayer::LoadSonTagsUnknown(Tag);
}

void TGR32_ImageLayer::SaveSonTagsUnknown(TSonTag& Parent) {
  TGR32_CoreLayer::SaveSonTagsUnknown(Parent);
  Properties::SaveTags(*this, PropertyTable(), Parent);
}

}  // namespace mozaro
