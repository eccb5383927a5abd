// Memory settings of the batch commands.
#pragma once

#include <malloc.h>

namespace mozaro::cli {

/// The jobs allocate and free picture-sized buffers (decoded photos, a progressive JPEG's
/// coefficients) on several threads. glibc raises its mmap threshold after each such free, and
/// then keeps later buffers of that size in per-thread heaps that stay resident after their
/// free: peak memory grows by one retained buffer per thread. A fixed threshold of 1 MiB gives
/// every picture-sized buffer back to the system when it is freed (the price: the kernel
/// zeroes fresh pages for each one, 0.3 to 0.5 s of system time per grid job; one shared heap
/// instead, M_ARENA_MAX 1, halves that but put the peak of the progressive grid at 153 MB).
inline void ReleaseLargeBuffersAtOnce() { mallopt(M_MMAP_THRESHOLD, 1024 * 1024); }

}  // namespace mozaro::cli
