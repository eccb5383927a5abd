// Grid template files: the grid settings as a small tag tree with the root "CollageGridGenerate".
#pragma once

#include <QString>
#include <QStringView>

#include "generate/CollageGenerate.h"

namespace mozaro {

class TSonTag;

/// Name of the root tag; a file with another root is not a grid template.
inline constexpr QStringView CollageGridRootName = u"CollageGridGenerate";
/// Extension of the settings file; its thumbnail beside it has the same base name and ".jpg".
inline constexpr QStringView CollageGridFileExt = u".son";
inline constexpr QStringView CollageGridThumbExt = u".jpg";

/// The tree of Grid, in the fixed tag order: Page/Margin (Left, Top, Right, Bottom), then
/// Layer/Center (Enable, Size X, Y), Layer/Count (X, Y), Layer/Offset (X, Y).
void CollageGridSaveToTag(const TGR32_CollageGridGenerate& Grid, TSonTag& Root);

/// Reads a tree made by CollageGridSaveToTag into Grid. Children are found by name in any
/// order, unknown tags are ignored, and missing ones keep Grid's values. Everything is checked
/// before Grid changes: a wrong root name, a value that is not a number, a count outside
/// 1 … CollageGridMaxCount, a fraction outside 0 … 1, or no value at all give false with Grid
/// untouched (Error, when given, says why).
[[nodiscard]] bool CollageGridLoadFromTag(TGR32_CollageGridGenerate& Grid, const TSonTag& Root,
                                          QString* Error = nullptr);

/// Loads a grid template file into Grid as CollageGridLoadFromTag does; a missing, unreadable or
/// malformed file gives false with Grid untouched.
[[nodiscard]] bool CollageGridLoadFromFile(TGR32_CollageGridGenerate& Grid, const QString& FileName,
                                           QString* Error = nullptr);

/// Writes Grid as a grid template file, atomically (a failed save leaves the old file as it
/// was). Grids that loading would refuse (a count outside 1 … CollageGridMaxCount, a fraction
/// outside 0 … 1) are not written. False on any failure.
[[nodiscard]] bool CollageGridSaveToFile(const TGR32_CollageGridGenerate& Grid, const QString& FileName,
                                         QString* Error = nullptr);

}  // namespace mozaro
