/*
 * The default host clock: steady-clock milliseconds, which never jump backward.
 */
#include "engine/TProjectHost.h"

#include <chrono>

namespace mozaro {

int64_t TProjectHost::Now() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace mozaro
