// Splitting row ranges over the cores for pure pixel work.
#pragma once

#include <cstdint>
#include <thread>

namespace mozaro::detail {

/// Work below this many pixels runs on the calling thread; above it, on two threads.
inline constexpr int64_t ParallelPixelThreshold = 256 * 1024;

/// Calls Fn(Begin, End) over [0, Count) in at most two contiguous parts, the second one on a
/// worker thread when Pixels exceeds the threshold. Each row's result must depend only on the
/// row, so the split never changes the output.
template <typename F>
void ParallelRows(int32_t Count, int64_t Pixels, F&& Fn) {
  if (Count <= 1 || Pixels < ParallelPixelThreshold || std::thread::hardware_concurrency() < 2) {
    if (Count > 0) Fn(0, Count);
    return;
  }
  const int32_t Half = Count / 2;
  std::thread Worker([&] { Fn(Half, Count); });
  Fn(0, Half);
  Worker.join();
}

}  // namespace mozaro::detail
