// Memory settings of the batch commands.
#pragma once

#include <malloc.h>

namespace mozaro::cli {

/// The jobs allocate and free picture-sized buffers (decoded photos, a progressive JPEG's
/// coefficients) over and over, on several threads. glibc's defaults serve each from fresh mapped
/// pages (the kernel faults in and zeroes every page: 0.6 s of system time for a progressive grid)
/// or keep them in one heap per thread (a retained buffer per thread raises the peak). One shared
/// heap that neither maps large buffers separately nor gives memory back in between reuses the same
/// pages for every photo: system time falls to under 0.1 s, and the peak stays what the buffers
/// alive at once need (the photo read-ahead bounds that).
inline void ReuseLargeBuffers() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace mozaro::cli
