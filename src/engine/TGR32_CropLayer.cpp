#include "engine/TGR32_CropLayer.h"

#include "components/TGR32_Bitmap.h"

namespace mozaro {

void TGR32_CropLayer::Paint(TBitmap32& Buffer) {
  TGR32_Bitmap& Shade = Bitmap();
  Shade.SetSize(Buffer.Width(), Buffer.Height());
  Shade.Clear(0xFF000000);
  Shade.FillRect(RoundRect(NormalizedRect(GetAdjustedLocation())), 0);
  Shade.SetMasterAlpha(ShadeAlpha);
  Shade.SetDrawMode(TDrawMode::dmBlend);
  Shade.DrawTo(Buffer, 0, 0);
}

}  // namespace mozaro
