// Page size limits shared by pages and export, and the history value conversions.
#pragma once

#include <cstdint>
#include <type_traits>

#include <QString>

#include "history/THistoryValue.h"
#include "raster/Geometry.h"

namespace mozaro {

/// Largest side and area of a page or export bitmap; bigger sizes are reduced (keeping the
/// aspect) before anything is allocated.
inline constexpr int32_t MaxPageSide = 32767;
inline constexpr int64_t MaxPagePixels = 268'435'456;

/// Size brought inside the page limits, keeping its aspect; negative sides become 0.
TPoint LimitPageSize(TPoint Size);

}  // namespace mozaro
