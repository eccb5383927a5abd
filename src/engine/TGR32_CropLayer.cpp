#include "engine/TGR32_CropLayer.h"

#include "components/TGR32_Bitmap.h"
#include "raster/RasterThreads.h"

namespace mozaro {

void TGR32_CropLayer::Paint(TBitmap32& Buffer) {
  // The shade is blended straight onto the target. Kept in a bitmap of the target's size it
  // would cost every crop layer 35 MB at A4 300 dpi, for a picture that is one colour.
  TGR32_Bitmap& Own = Bitmap();
  if (!Own.Empty()) Own.Delete();
  const TRect Area = IntersectRect(Buffer.ClipRect(), Buffer.BoundsRect());
  if (Area.IsEmpty()) return;
  TRect Clear = IntersectRect(RoundRect(NormalizedRect(GetAdjustedLocation())), Area);
  if (Clear.IsEmpty()) Clear = TRect{Area.Left, Area.Top, Area.Left, Area.Top};
  // Black at the shade's alpha, combined the way the layer's bitmap would combine it (the
  // layer's own MasterAlpha, a stored value, plays no part).
  const TColor32 Shade = ScaleAlpha(clBlack32, ShadeAlpha);
  const bool Merge = Own.CombineMode() == TCombineMode::cmMerge;
  const auto Span = [&](TColor32* Row, int32_t From, int32_t To) {
    for (int32_t X = From; X < To; ++X) Row[X] = Merge ? MergePixel(Shade, Row[X]) : BlendPixel(Shade, Row[X]);
  };
  detail::ParallelRows(Area.Height(), int64_t(Area.Width()) * Area.Height(), [&](int32_t B, int32_t E) {
    for (int32_t Y = Area.Top + B; Y < Area.Top + E; ++Y) {
      TColor32* Row = Buffer.ScanLine(Y);
      if (Y < Clear.Top || Y >= Clear.Bottom) {
        Span(Row, Area.Left, Area.Right);
      } else {
        Span(Row, Area.Left, Clear.Left);
        Span(Row, Clear.Right, Area.Right);
      }
    }
  });
  Buffer.Changed();
}

}  // namespace mozaro
