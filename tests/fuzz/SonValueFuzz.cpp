// The value codecs on arbitrary text: each reader refuses or reads; the throwing and the optional
// readers agree; whatever reads writes out and reads back to the same value. The first bytes also
// serve as raw float, integer and colour values for write -> read round trips.
#include "storage/SonValue.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

using namespace mozaro;

template <typename T, typename F>
void ExpectSame(const std::optional<T>& Tried, F&& Throwing) {
  bool Threw = false;
  T Value{};
  try {
    Value = Throwing();
  } catch (const EConvertError&) {
    Threw = true;
  }
  if (Threw == Tried.has_value()) std::abort();
  if (Tried && !(Value == *Tried || (std::is_floating_point_v<T> && std::memcmp(&Value, &*Tried, sizeof(T)) == 0))) {
    std::abort();
  }
}

void CheckText(const QString& S) {
  const std::optional<int64_t> I64 = TrySonToInt64(S);
  ExpectSame(I64, [&] { return SonToInt64(S); });
  if (I64 && TrySonToInt64(IntToSon(*I64)) != I64) std::abort();

  const std::optional<int32_t> I32 = TrySonToInt(S);
  ExpectSame(I32, [&] { return SonToInt(S); });
  if (I32 && (!I64 || *I64 != *I32)) std::abort();
  if (!I32 && I64 && *I64 >= INT32_MIN && *I64 <= INT32_MAX) std::abort();

  const std::optional<bool> B = TrySonToBool(S);
  ExpectSame(B, [&] { return SonToBool(S); });
  if (B.has_value() != I64.has_value() || (B && *B != (*I64 != 0))) std::abort();

  const std::optional<float> F = TrySonToFloat(S);
  ExpectSame(F, [&] { return SonToFloat(S); });
  if (F) {
    if (!std::isfinite(*F)) std::abort();
    const std::optional<float> Back = TrySonToFloat(FloatToSon(*F));
    if (!Back || std::bit_cast<uint32_t>(*Back) != std::bit_cast<uint32_t>(*F)) std::abort();
  }

  const std::optional<TColor32> C = TrySonToColor(S);
  ExpectSame(C, [&] { return SonToColor(S); });
  if (C && TrySonToColor(ColorToSon(*C)) != C) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 4096) return 0;
  const char* Chars = reinterpret_cast<const char*>(Data);
  CheckText(QString::fromUtf8(Chars, qsizetype(Size)));
  // As UTF-16 units too, so that unpaired surrogates and any other unit reach the readers.
  std::vector<char16_t> Units(Size / 2);
  if (!Units.empty()) std::memcpy(Units.data(), Data, Units.size() * 2);  // the input need not be aligned
  CheckText(QString(reinterpret_cast<const QChar*>(Units.data()), qsizetype(Units.size())));

  if (Size >= 4) {
    uint32_t Bits;
    std::memcpy(&Bits, Data, 4);
    const float V = std::bit_cast<float>(Bits);
    const float Back = SonToFloat(FloatToSon(V));  // non-finite values are written readable too
    if (std::isfinite(V) && std::bit_cast<uint32_t>(Back) != Bits) std::abort();
    if (SonToColor(ColorToSon(Bits)) != Bits) std::abort();
  }
  if (Size >= 8) {
    int64_t I;
    std::memcpy(&I, Data, 8);
    if (SonToInt64(IntToSon(I)) != I) std::abort();
  }
  return 0;
}
