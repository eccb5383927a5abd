// The number conventions every part of the program shares.
#pragma once

#include <cmath>
#include <cstdint>

namespace mozaro {

/// Nearest integer with halves to the even neighbour. std::lround would send 2.5 to 3;
/// nearbyint in the default rounding mode sends it to 2, as the document format expects.
inline int32_t Round(double V) { return static_cast<int32_t>(std::nearbyint(V)); }
inline int64_t Round64(double V) { return static_cast<int64_t>(std::nearbyint(V)); }

/// Integer division truncating toward zero (what C++ "/" already does for integers);
/// named so that call sites read like the design's "div".
constexpr int32_t Div(int32_t A, int32_t B) { return A / B; }
constexpr int32_t Mod(int32_t A, int32_t B) { return A % B; }

/// Integer part truncated toward zero.
inline int32_t Trunc(double V) { return static_cast<int32_t>(std::trunc(V)); }

}  // namespace mozaro
