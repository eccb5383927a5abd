// Glyph outlines of text lines from the system's fonts, and their conversion into polygon contours.
#pragma once

#include <cstdint>
#include <vector>

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>

#include "raster/TFixedPoint.h"
#include "raster/TSet.h"

namespace mozaro {

using TArrayOfArrayOfFloatPoint = std::vector<TArrayOfFloatPoint>;

/// Font style bits; files store the set as an integer (1 bold, 2 italic, 4 underline, 8 strike-out).
enum class TFontStyle : uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
using TFontStyles = TSet<TFontStyle>;

/// One line of text as glyph outlines, in pixels: the pen starts at (0, 0) on the baseline and
/// y grows downwards, so the glyphs lie mostly above y = 0.
struct TGlyphLine {
  /// The outlines (underline and strike-out included), curves kept as curves.
  QPainterPath Path;
  /// The line's typographic box: x from 0 to the advance, y from −ascent to descent.
  QRectF Logical;
};

namespace GlyphOutline {

/// Whether glyph outlines can be made at all: Qt's font engine needs a QGuiApplication (the
/// offscreen platform will do). Without one every line comes back empty.
bool Available();

/// Largest pixel size asked of the font engine (it fails on much larger ones).
inline constexpr int32_t MaxPixelSize = 8192;

/// The font of that family name, style and pixel size (the em height), unhinted so that
/// outlines and advances scale with the size. Family names go through fontconfig, where
/// "Arial" resolves to a metric-compatible face (Liberation Sans).
QFont MakeFont(const QString& Family, int32_t PixelSize, TFontStyles Style);

/// The outlines and box of Text set in Font (shaped, kerned, with font fallback for
/// characters the font lacks). Empty when glyphs are not Available() or the size is below 1.
TGlyphLine OutlineLine(const QFont& Font, const QString& Text);

/// The bounds of Path mapped through M joined with the mapped corners of Box.
QRectF MappedBounds(const QPainterPath& Path, const QRectF& Box, const QTransform& M);

/// Largest distance, in pixels, between a curve and the polyline that stands for it.
inline constexpr double FlattenTolerance = 0.05;

/// Appends the closed contours of Path, mapped through M, to Contours: curves are mapped as
/// curves (affine maps keep them so) and then flattened within Tolerance pixels. Contours with
/// fewer than three points are dropped.
void AppendContours(const QPainterPath& Path, const QTransform& M, TArrayOfArrayOfFloatPoint& Contours,
                    double Tolerance = FlattenTolerance);

/// The closed contour cut to Box (Sutherland–Hodgman): inside Box it covers what the contour
/// covers, with any winding rule; its new edges run along Box's border. Empty when nothing of
/// it lies inside.
TArrayOfFloatPoint ClipContour(const TArrayOfFloatPoint& Contour, const QRectF& Box);

}  // namespace GlyphOutline

}  // namespace mozaro
