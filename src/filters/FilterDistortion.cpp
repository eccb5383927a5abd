#include "filters/FilterDistortion.h"

#include "raster/Transform.h"

namespace mozaro::FilterDistortion {

float Unit(const TBitmap32& Buffer) { return float(Buffer.Width() + Buffer.Height()) * 2.0f / 100.0f; }

void Distort(TGR32_Bitmap& Buffer, TTransformation& T, bool Wrap) {
  if (Buffer.Empty()) return;
  TGR32_Bitmap Source;
  Source.Assign(Buffer);
  if (Wrap) Source.ApplyResampler(TPixelAccessMode::pamWrap);
  // Copied, not blended over the old picture: blending a half-transparent picture over
  // itself would make it denser.
  Source.SetDrawMode(TDrawMode::dmOpaque);
  T.SetSrcRect(TFloatRect{0, 0, float(Buffer.Width()), float(Buffer.Height())});
  Transform(Buffer, Source, T);
}

}  // namespace mozaro::FilterDistortion
