#include "generate/TCollageRandom.h"

namespace mozaro {

TCollageRandom TCollageRandom::FromEntropy() {
  std::random_device Device;
  return TCollageRandom(Device());
}

int32_t TCollageRandom::Below(int32_t Count) {
  if (Count <= 1) return 0;
  // Rejection keeps every value equally likely: draws at or above the largest multiple of
  // Count that fits into 2^32 are thrown away.
  const uint64_t Range = uint64_t(1) << 32;
  const uint64_t Limit = Range - Range % uint64_t(Count);
  for (;;) {
    const uint64_t V = FEngine();
    if (V < Limit) return int32_t(V % uint64_t(Count));
  }
}

}  // namespace mozaro
