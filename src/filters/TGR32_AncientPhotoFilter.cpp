#include "filters/TGR32_AncientPhotoFilter.h"

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FilterCollection.h"
#include "filters/FilterKernels.h"
#include "filters/FilterValues.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_AncientPhotoFilter::TGR32_AncientPhotoFilter() { FDescription = QStringLiteral("Старинное фото"); }

void TGR32_AncientPhotoFilter::Assign(const TGR32_CoreFilter& Source) {
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_AncientPhotoFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  // Copied directly, without a history record: undoing an Assign restores the other values
  // only. The layer is still told, so that it renders the change.
  const bool DirectChange = FDrawPaper != S.FDrawPaper || FPaperColor != S.FPaperColor;
  SetImageIndex(S.ImageIndex());
  FDrawPaper = S.FDrawPaper;
  FPaperColor = S.FPaperColor;
  SetHue(S.Hue());
  SetSaturation(S.Saturation());
  SetLuminosity(S.Luminosity());
  if (DirectChange) DoOnRebuild();
  Change.Commit();
}

void TGR32_AncientPhotoFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  PaintAncientPhoto(Buffer);
  Buffer.Changed();
}

QString TGR32_AncientPhotoFilter::MaskName(bool Big, int32_t Index) {
  return QStringLiteral("Filter/AncientPhoto/%1/%2.jpg").arg(Big ? u"Big" : u"Smile").arg(Index);
}

void TGR32_AncientPhotoFilter::PaintAncientPhoto(TGR32_Bitmap& Buffer) {
  FilterKernels::Colorize(Buffer, FHue, FSaturation, FLuminosity);
  const TGR32_FilterOwner* Layer = FilterCollection() ? FilterCollection()->Layer() : nullptr;
  const QString Name = MaskName(Layer && Layer->PaintToMode(), FImageIndex);
  // Only files inside the data folders are opened; anything else counts as missing.
  const QString Path = ManagerFolder().PathCollapseConfined(Name, mffBase | mffAdvance);
  if (Path.isEmpty()) {
    AddMissingFile(Name);
    return;
  }
  TGR32_Bitmap Mask;
  Mask.ApplyResampler(Buffer);
  if (!Mask.LoadImageEn(Path, {}, TPoint{Buffer.Width(), Buffer.Height()})) return;
  if (FDrawPaper)
    Buffer.DrawMask(Mask, FPaperColor, true);
  else
    Buffer.DrawMask(Mask, false);
}

void TGR32_AncientPhotoFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, ImageIndexValue, FImageIndex);
  ReadParameter(Note, DrawPaperValue, FDrawPaper);
  ReadParameter(Note, PaperColorValue, FPaperColor);
  ReadParameter(Note, HueValue, FHue);
  ReadParameter(Note, SaturationValue, FSaturation);
  ReadParameter(Note, LuminosityValue, FLuminosity);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_AncientPhotoFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == ImageIndexTag) {
    SetImageIndex(Tag.ValueInt());
  } else if (Tag.Name() == DrawPaperTag) {
    SetDrawPaper((Tag.ValueInt64() != 0));
  } else if (Tag.Name() == PaperColorTag) {
    SetPaperColor(Tag.ValueColor());
  } else if (Tag.Name() == HueTag) {
    SetHue(Tag.ValueInt());
  } else if (Tag.Name() == SaturationTag) {
    SetSaturation(Tag.ValueInt());
  } else if (Tag.Name() == LuminosityTag) {
    SetLuminosity(SonToDouble(Tag.Value()));
  }
}

void TGR32_AncientPhotoFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddInt(ImageIndexTag.toString(), FImageIndex);
  Parent.AddBool(DrawPaperTag.toString(), FDrawPaper);
  Parent.AddColor(PaperColorTag.toString(), FPaperColor);
  Parent.AddInt(HueTag.toString(), FHue);
  Parent.AddInt(SaturationTag.toString(), FSaturation);
  Parent.Add(LuminosityTag.toString(), DoubleToSon(FLuminosity));
}

}  // namespace mozaro
