#include "engine/TGR32_CropLayer.h"

#include "components/TGR32_Bitmap.h"

namespace mozaro {

void TGR32_CropLayer::Paint(TBitmap32& Buffer) {
  TGR32_Bitmap& Shade = Bitmap();
  // The shade is drawn at its own alpha; the layer's stored MasterAlpha must not change by painting.
  const auto StoredAlpha = Shade.MasterAlpha();
  Shade.SetSize(Buffer.Width(), Buffer.Height());
  Shade.Clear(0xFF000000);
  Shade.FillRect(RoundRect(NormalizedRect(GetAdjustedLocation())), 0);
  Shade.SetMasterAlpha(ShadeAlpha);
  Shade.SetDrawMode(TDrawMode::dmBlend);
  Shade.DrawTo(Buffer, 0, 0);
  Shade.SetMasterAlpha(StoredAlpha);
}

}  // namespace mozaro
