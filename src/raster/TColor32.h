// 32-bit ARGB colour values and their channel helpers.
#pragma once

#include <cstdint>

namespace mozaro {

/// A colour as 0xAARRGGBB, not premultiplied. In memory (little endian) the bytes
/// are B, G, R, A, the layout of QImage::Format_ARGB32.
using TColor32 = uint32_t;

inline constexpr TColor32 clBlack32 = 0xFF000000;
inline constexpr TColor32 clWhite32 = 0xFFFFFFFF;
inline constexpr TColor32 clRed32 = 0xFFFF0000;
inline constexpr TColor32 clLime32 = 0xFF00FF00;
inline constexpr TColor32 clBlue32 = 0xFF0000FF;
inline constexpr TColor32 clGray32 = 0xFF7F7F7F;
inline constexpr TColor32 clTransparent32 = 0x00000000;

constexpr TColor32 Color32(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 0xFF) {
  return (TColor32(A) << 24) | (TColor32(R) << 16) | (TColor32(G) << 8) | TColor32(B);
}
constexpr uint8_t AlphaComponent(TColor32 C) { return uint8_t(C >> 24); }
constexpr uint8_t RedComponent(TColor32 C) { return uint8_t(C >> 16); }
constexpr uint8_t GreenComponent(TColor32 C) { return uint8_t(C >> 8); }
constexpr uint8_t BlueComponent(TColor32 C) { return uint8_t(C); }
constexpr TColor32 SetAlpha(TColor32 C, uint8_t A) { return (C & 0x00FFFFFF) | (TColor32(A) << 24); }

/// Grey value of a colour with the weights the masks use: (61 R + 174 G + 21 B) >> 8.
constexpr uint8_t Intensity(TColor32 C) {
  return uint8_t((61u * RedComponent(C) + 174u * GreenComponent(C) + 21u * BlueComponent(C)) >> 8);
}

}  // namespace mozaro
