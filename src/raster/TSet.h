// A small set of enumeration values, for the design's set types.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace mozaro {

/// Set of values of an enum class whose ordinals are below 32; bit = 1 << ordinal,
/// so Bits() is the integer a settings file stores.
template <typename E>
class TSet {
  static_assert(std::is_enum_v<E>);

 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> Values) {
    for (E V : Values) Include(V);
  }
  static constexpr TSet FromBits(uint32_t Bits) {
    TSet S;
    S.FBits = Bits;
    return S;
  }

  constexpr uint32_t Bits() const { return FBits; }
  constexpr bool Contains(E V) const { return (FBits & Bit(V)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet& Include(E V) {
    FBits |= Bit(V);
    return *this;
  }
  constexpr TSet& Exclude(E V) {
    FBits &= ~Bit(V);
    return *this;
  }
  constexpr TSet operator|(TSet O) const { return FromBits(FBits | O.FBits); }
  constexpr TSet operator&(TSet O) const { return FromBits(FBits & O.FBits); }
  constexpr TSet operator-(TSet O) const { return FromBits(FBits & ~O.FBits); }
  constexpr bool operator==(const TSet&) const = default;

 private:
  static constexpr uint32_t Bit(E V) { return uint32_t(1) << static_cast<uint32_t>(V); }
  uint32_t FBits = 0;
};

}  // namespace mozaro
