/*
 * Colorizes the buffer, then chooses the mask file from the paint mode and FImageIndex. It
 * resolves that file inside the data folders and draws it over the buffer. If the path cannot be
 * resolved, the name is reported and the colorized buffer is kept.
 */
#include "filters/TGR32_AncientPhotoFilter.h"

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FilterCollection.h"
#include "filters/FilterKernels.h"
#include "storage/TManagerFolder.h"

namespace mozaro {

void TGR32_AncientPhotoFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  PaintAncientPhoto(Buffer);
  Buffer.Changed();
}

QString TGR32_AncientPhotoFilter::MaskName(bool Big, int32_t Index) {
  // For example, MaskName(false, 3) yields "Filter/AncientPhoto/Smile/3.jpg".
  return QStringLiteral("Filter/AncientPhoto/%1/%2.jpg").arg(Big ? u"Big" : u"Smile").arg(Index);
}

void TGR32_AncientPhotoFilter::PaintAncientPhoto(TGR32_Bitmap& Buffer) {
  FilterKernels::Colorize(Buffer, FHue, FSaturation, FLuminosity);
  // With no collection or no layer, the filter counts as painting to screen and takes the "Smile"
  // set.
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
  // The mask is loaded at the buffer's size. If loading fails, the colorized buffer stays without
  // a mask and nothing is reported.
  if (!Mask.LoadImageEn(Path, {}, TPoint{Buffer.Width(), Buffer.Height()})) return;
  if (FDrawPaper)
    Buffer.DrawMask(Mask, FPaperColor, true);
  else
    Buffer.DrawMask(Mask, false);
}

}  // namespace mozaro
