// Mouse cursors of the cursor sets: Windows ".cur" files read with their hot spot, and Qt's own
// shapes where a file is missing or the engine asks for a standard cursor.
#pragma once

#include <optional>

#include <QCursor>
#include <QString>

#include "raster/TInput.h"

namespace mozaro::app {

/// Largest cursor file read (bytes).
inline constexpr qint64 MaxCursorFileBytes = 1024 * 1024;

/// The cursor of a ".cur" file (its first image) with the hot spot the file stores, clamped to the
/// image; nothing when the file is missing, too large or not a readable cursor.
std::optional<QCursor> ReadCursorFile(const QString& Path);

/// Qt's shape standing in for a file of the designed cursor set, chosen by its file name
/// ("TransformCornerNWSE.cur" → diagonal sizing …); the arrow for names it does not know.
Qt::CursorShape FallbackCursorShape(const QString& FileName);

/// Qt's shape for the engine's standard cursor numbers (0 and below: crDefault, crArrow = -2,
/// crCross = -3 … crSizeAll = -22); the arrow for numbers it does not know.
Qt::CursorShape StandardCursorShape(TCursor Cursor);

}  // namespace mozaro::app
