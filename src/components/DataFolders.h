// The data-folder questions the bitmap asks about file names, answered by the program's
// folder manager, and the confinement of document names to the data roots.
#pragma once

#include <QString>
#include <QStringList>

namespace mozaro::DataFolders {

/// Path lies in a base data folder (or one of its sub-folders).
bool InBase(const QString& Path);
/// Path lies in a base or advance (user) data folder.
bool InBaseOrAdvance(const QString& Path);
/// Path relative to its base or advance data folder.
QString ExpandBaseOrAdvance(const QString& Path);
/// A name relative to the base data folders (placeholder names), as stored.
QString ExpandBase(const QString& Name);
/// Full path of a name in the base data folders; the name unchanged when not found.
QString CollapseBase(const QString& Name);

/// Every root a document may refer into: temporary, advance and base folders, in lookup order.
QStringList Roots();

/// Full path of a document's image name: Prefix + the name resolved over the temporary,
/// advance and base folders and their sub-folders (temporary first). Empty when the result
/// is not inside one of the roots after normalisation ("..", absolute paths, symbolic links
/// leading out): such a name must not be opened or packed.
QString ResolveDocumentName(const QString& Prefix, const QString& Name);

/// True when Path, cleaned of "." and ".." and with existing links resolved, lies inside
/// one of Roots.
bool InsideRoots(const QString& Path, const QStringList& Roots);

}  // namespace mozaro::DataFolders
