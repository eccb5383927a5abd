// QImage views of engine bitmaps: the same pixels, no copy.
#pragma once

#include <QImage>

#include "raster/TBitmap32.h"

namespace mozaro {

/// The bitmap's pixels as a read-only QImage (Format_ARGB32 has the bitmap's memory layout), without
/// copying. Valid while the bitmap lives and keeps its size; an attempt to paint on it detaches a
/// copy instead of writing into the bitmap. An empty bitmap gives a null image.
inline QImage ConstBitmapImage(const TBitmap32& B) {
  if (B.Empty()) return {};
  return QImage(reinterpret_cast<const uchar*>(B.Bits()), B.Width(), B.Height(), qsizetype(B.Width()) * 4,
                QImage::Format_ARGB32);
}

/// The bitmap's pixels as a writable QImage without copying: a QPainter on it draws into the bitmap.
/// Valid while the bitmap lives and keeps its size; the caller calls B.Changed() after writing.
inline QImage BitmapImage(TBitmap32& B) {
  if (B.Empty()) return {};
  return QImage(reinterpret_cast<uchar*>(B.Bits()), B.Width(), B.Height(), qsizetype(B.Width()) * 4,
                QImage::Format_ARGB32);
}

}  // namespace mozaro
