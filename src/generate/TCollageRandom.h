// The seedable random source of the collage shuffle.
#pragma once

#include <cstdint>
#include <random>

namespace mozaro {

/// Uniform integers from a Mersenne twister with an explicit seed. The twister's output sequence
/// is fixed by the C++ standard and Below() maps it without the library's distributions (whose
/// results differ between standard libraries), so one seed gives the same shuffle everywhere:
/// tests and the command line's --shuffle SEED are reproducible.
class TCollageRandom {
 public:
  explicit TCollageRandom(uint32_t Seed) : FEngine(Seed) {}
  /// Seeded from the system's entropy source (the editor's "shuffle" button).
  static TCollageRandom FromEntropy();

  /// A uniform integer in 0 … Count-1; 0 when Count is 1 or less.
  int32_t Below(int32_t Count);

 private:
  std::mt19937 FEngine;
};

}  // namespace mozaro
