// Geometry, unit and naming helpers shared by every engine part.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "raster/Geometry.h"
// TransformBounds (the bounds of a rectangle through an affine transformation) lives with
// the transformation; included so that users of these helpers find it here too.
#include "raster/TAffineTransformation.h"
#include "storage/TManagerFolder.h"

namespace mozaro {

/// Units of a page size; files store the ordinal.
enum class TGR32_PageFormatUnits : uint8_t { pfuPx = 0, pfuMm = 1, pfuCm = 2, pfuInch = 3 };

/// Converts Value from one unit to another through inches at Dpi. Pixel results are
/// rounded to whole pixels (halves to even); the others are not.
float UnitsConvert(TGR32_PageFormatUnits From, TGR32_PageFormatUnits To, float Dpi, float Value);
/// As above with separate source and target resolutions.
float UnitsConvert(TGR32_PageFormatUnits From, TGR32_PageFormatUnits To, float DpiFrom, float DpiTo, float Value);

/// Integer size of a source (SrcWidth x SrcHeight) fitted to a box (BoxWidth x BoxHeight).
/// Mode 0 fits inside the box keeping proportions; mode 1 scales by the box's long side
/// ratio (the width ratio when the box is wider than high). The box size when any input
/// is below 1 or the mode is unknown. The argument order is the historical one.
TPoint FitSize(int32_t BoxWidth, int32_t Mode, int32_t SrcHeight, int32_t SrcWidth, int32_t BoxHeight);
/// FitSize in single precision, without rounding; the box size when any input is not above 0.
TFloatPoint FitSizeF(int32_t Mode, float SrcWidth, float SrcHeight, float BoxWidth, float BoxHeight);

/// (Size.X / Ref.X, Size.Y / Ref.Y); (1, 1) when any component is not above 0.
TFloatPoint ScaleFactor(TFloatPoint Size, TFloatPoint Ref);
TFloatPoint ScaleFactor(TPoint Size, TPoint Ref);

/// A rectangle in fractions of (Width, Height) to pixels, and back. RectToRelative gives 0
/// for a side whose size is not above 0 rather than an infinite fraction.
TFloatRect RectToPixels(TFloatRect Relative, float Width, float Height);
TFloatRect RectToRelative(TFloatRect Rect, float Width, float Height);

/// Side of P relative to the directed line A→B: 1, -1, or 0 on the line.
int32_t PointSide(TFloatPoint A, TFloatPoint B, TFloatPoint P);
/// True when P lies strictly inside triangle ABC; points on an edge are outside.
bool PointInTriangle(TFloatPoint A, TFloatPoint B, TFloatPoint C, TFloatPoint P);
/// Angle at O from OP to OQ in degrees, in [0, 360).
float VectorAngle(TFloatPoint P, TFloatPoint O, TFloatPoint Q);
/// P turned by Degrees about the origin: (x·cos − y·sin, x·sin + y·cos).
TFloatPoint RotatePoint(TFloatPoint P, float Degrees);

/// File name without folder and without the extension after the last ".". Both "/" and
/// "\" separate folders.
QString FileTitle(const QString& Path);
// PathFolder (the folder part of a path) is one of the storage's path routines, declared
// with the folder manager and included above.

/// Local time as "yyyymmddhhnnsszzz"; never the same text twice in one process (names
/// strictly increase). Thread-safe.
QString UniqueTimeName();
/// The last name UniqueTimeName handed out; empty before the first call.
QString LastGenName();

}  // namespace mozaro
