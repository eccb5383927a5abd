// The grid of a thumbnail list: how many thumbnails fit a row and the borders between them.
#pragma once

namespace mozaro::app {

/// Columns and borders of a thumbnail grid. Columns 0 means the grid width is automatic
/// (as many as fit); 1 means a single column because not even one thumbnail fits.
struct TThumbGrid {
  int Columns = 0;
  int HorizontalBorder = 0;
  int VerticalBorder = 0;
  bool operator==(const TThumbGrid&) const = default;
};

/// The designed layout of a thumbnail list: g = round(ThumbWidth · 10 / 100); a = ViewWidth −
/// ScrollBarWidth; b = g + ThumbWidth; n = a div b. With n > 0: horizontal border
/// (a mod b) div (n + 1) + g div 2 and an automatic grid width (n thumbnails a row); otherwise
/// border g and one column. The vertical border is g.
TThumbGrid ThumbGridLayout(int ThumbWidth, int ViewWidth, int ScrollBarWidth);

}  // namespace mozaro::app
