/*
 * Renders a clip-art layer on top of the image layer. Two owned bitmaps, a picture and a mask, are
 * loaded from their named files at the layer's target size. When enabled, the mask is drawn onto
 * the picture, and the shadow is drawn last. The mask flag goes through the recorded change path.
 * Both bitmaps are saved as nested tags after the base layer's tags.
 */
#include "engine/TGR32_ClipartLayer.h"

#include "components/QvoUtils.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_LayerRebuildMute.h"
#include "engine/TGR32_SoftShadow.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_ClipartLayer::TGR32_ClipartLayer(TLayerCollection* LayerCollection)
    : TGR32_ImageLayer(LayerCollection),
      FPicture(std::make_unique<TGR32_Bitmap>(History())),
      FMask(std::make_unique<TGR32_Bitmap>(History())) {
  // Both bitmaps share this callback, so a change in either one re-renders the whole layer inside
  // one change scope.
  auto OnBitmap = [this](TGR32_Bitmap&) {
    TLayerChangeScope Scope(*this);
    RebuildEvent(KeyBitmapRebuild);
    Rebuild();
  };
  FPicture->OnRebuild = OnBitmap;
  FMask->OnRebuild = OnBitmap;
}

TGR32_ClipartLayer::~TGR32_ClipartLayer() = default;

void TGR32_ClipartLayer::SetMaskEnable(bool Value) {
  // A locked layer, or a value equal to the current one, records nothing.
  if (Lock() || Value == FMaskEnable) return;
  ChangeMaskEnable(Value);
}

void TGR32_ClipartLayer::ChangeMaskEnable(bool Value) {
  ChangeValue(
      MaskEnableValue, Value, FMaskEnable, KeyMaskEnable, [&] { FMaskEnable = Value; }, [&] { Rebuild(); });
}

void TGR32_ClipartLayer::LocationDefault(int32_t& X, int32_t& Y) {
  const TPoint P = PageSize();
  TPoint PS;
  if (!FPicture->Name().isEmpty()) PS = FPicture->LoadImageEnSize(FPicture->Name());
  const TPoint S = FitSize(P.X, 0, PS.Y, PS.X, P.Y);
  SetLocation(TFloatRect{float(X - S.X / 6), float(Y - S.Y / 6), float(X + S.X / 6), float(Y + S.Y / 6)});
  // On an 800 by 600 page, the next default spot moves 80 right and 60 down.
  X += P.X / 10;
  Y += P.Y / 10;
}

void TGR32_ClipartLayer::DoRebuildImage() {
  TGR32_ImageLayer::DoRebuildImage();
  const TPoint P = PagePixelSize();
  const TPoint S = TargetSize();
  TGR32_LayerRebuildMute<TGR32_Bitmap> Mute({FPicture.get(), FMask.get()});
  TGR32_Bitmap& Work = Image();
  // With no file name or an empty target, the picture is not reloaded and whatever it already
  // holds is copied as it is.
  if (!FPicture->Name().isEmpty() && S.X > 0 && S.Y > 0) {
    FPicture->ApplyResampler(Work);
    FPicture->LoadImageEn(FPicture->Name(), P, S);
  }
  // Pixels and drawing state only: the working image has no file of its own.
  Work.TBitmap32::Assign(*FPicture);
  // The picture is deleted as soon as it has been copied into the working image.
  FPicture->Delete();
  if (FMaskEnable && !Work.Empty()) {
    if (!FMask->Name().isEmpty()) {
      FMask->ApplyResampler(Work);
      // The mask is loaded at the working image's own size, so it lines up pixel for pixel with
      // the picture.
      FMask->LoadImageEn(FMask->Name(), P, TPoint{Work.Width(), Work.Height()});
    }
    Work.DrawMask(*FMask, false);
    FMask->Delete();
  }
  // The shadow is drawn last, onto the already masked image.
  Shadow().Draw(Work);
}

void TGR32_ClipartLayer::AssignValues(const TGR32_CoreLayer& Source) {
  TGR32_ImageLayer::AssignValues(Source);
  const auto* Other = dynamic_cast<const TGR32_ClipartLayer*>(&Source);
  // Only another clip-art layer supplies a picture and a mask. For any other source, or for a
  // locked layer, only the base values are taken.
  if (!Other || Lock()) return;
  FPicture->Assign(*Other->FPicture);
  SetMaskEnable(Other->FMaskEnable);
  FMask->Assign(*Other->FMask);
}

void TGR32_ClipartLayer::HistoryApplyValues(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  TGR32_ImageLayer::HistoryApplyValues(Note, Mode);
  bool B = false;
  // The replayed flag goes through the setter, so a value equal to the current one is skipped.
  if (NoteValue(Note, MaskEnableValue, B)) SetMaskEnable(B);
  NotifyPage();
}

void TGR32_ClipartLayer::GetUsesFile(QStringList& List) {
  TGR32_ImageLayer::GetUsesFile(List);
  FPicture->GetUsesFile(List);
  FMask->GetUsesFile(List);
}

void TGR32_ClipartLayer::LoadSonTagsUnknown(const TSonTag& Tag) {
  if (Tag.Name() == PictureTag) {
    FPicture->LoadSonTags(Tag);
  } else if (Tag.Name() == MaskEnableTag) {
    SetMaskEnable(Tag.ValueBool());
  } else if (Tag.Name() == MaskTag) {
    FMask->LoadSonTags(Tag);
  } else {
    // Tags this class does not know fall through to the image layer, so base-class tags that
    // arrive here still load.
    TGR32_ImageLayer::LoadSonTagsUnknown(Tag);
  }
}

void TGR32_ClipartLayer::SaveSonTagsUnknown(TSonTag& Parent) {
  TGR32_ImageLayer::SaveSonTagsUnknown(Parent);
  // Base tags are written first. The loader matches these tags by name, not by position.
  FPicture->SaveSonTags(Parent.CreateTag(PictureTag.toString()));
  Parent.AddBool(MaskEnableTag.toString(), FMaskEnable);
  FMask->SaveSonTags(Parent.CreateTag(MaskTag.toString()));
}

}  // namespace mozaro
