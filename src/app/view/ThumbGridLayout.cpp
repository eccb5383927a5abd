/*
 * Computes the thumbnail grid from three widths. With ThumbWidth 100, ViewWidth 700 and
 * ScrollBarWidth 17, g is 10, b is 110, n is 6 and the border is 3 + 5 = 8.
 */
#include "app/view/ThumbGridLayout.h"

#include "raster/Rounding.h"

namespace mozaro::app {

TThumbGrid ThumbGridLayout(int ThumbWidth, int ViewWidth, int ScrollBarWidth) {
  const int G = Round(double(ThumbWidth) * 10 / 100);
  const int A = ViewWidth - ScrollBarWidth;
  const int B = G + ThumbWidth;
  const int N = B > 0 ? A / B : 0;
  if (N > 0) return TThumbGrid{0, (A % B) / (N + 1) + G / 2, G};
  return TThumbGrid{1, G, G};
}

}  // namespace mozaro::app
