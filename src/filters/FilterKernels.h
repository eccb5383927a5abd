// The pixel arithmetic of the colour filters and sharpen, on plain bitmaps.
#pragma once

#include <cstdint>

#include "raster/TBitmap32.h"

namespace mozaro::FilterKernels {

// Every function changes Bitmap in place, leaves an empty bitmap alone and does not notify
// (the caller calls Changed). Large bitmaps are split over two threads by rows; the result
// never depends on it. "Amount" values outside 0 … 255 are limited to that range.

/// Y(R, G, B) = round(0.3·R + 0.59·G + 0.11·B), exact in integers (halves to even).
uint8_t Luma(uint32_t R, uint32_t G, uint32_t B);

void Negative(TBitmap32& Bitmap);
void GrayScale(TBitmap32& Bitmap);
void Lightness(TBitmap32& Bitmap, int32_t Amount);
void Darkness(TBitmap32& Bitmap, int32_t Amount);
void Saturation(TBitmap32& Bitmap, int32_t Amount);
void Contrast(TBitmap32& Bitmap, int32_t Amount);
/// Stretches each channel's range to 0 … 255 and makes the image opaque; nothing changes
/// when every channel already spans 0 … 255. A channel whose values are all equal has no
/// range to stretch and keeps its value.
void AutoContrast(TBitmap32& Bitmap);
/// Gamma limited to 0.01 … 7 (NaN counts as 0.01).
void Gamma(TBitmap32& Bitmap, float Gamma);
/// Hue −180 … 180, saturation and lightness −255 … 255 (limited here too).
void HSLCorrect(TBitmap32& Bitmap, int32_t Hue, int32_t Saturation, int32_t Lightness);
/// Brightness and saturation below −100 count as −100, contrast is limited to −100 … 99.
void BCSCorrect(TBitmap32& Bitmap, int32_t Brightness, int32_t Contrast, int32_t Saturation);
/// Hue in degrees (any value, taken modulo 360), saturation 0 … 99, luminosity a factor.
void Colorize(TBitmap32& Bitmap, int32_t Hue, int32_t Saturation, double Luminosity);
void Monochrome(TBitmap32& Bitmap, uint8_t Level, TColor32 AColor, TColor32 BColor);
/// Into a new image of the same size: each channel pushed away from the mean of its
/// neighbourhood (without its own row and column) by Intensity / 10; opaque.
void Sharpen(TBitmap32& Bitmap, int32_t Intensity, int32_t Neighbourhood);

}  // namespace mozaro::FilterKernels
