/*
 * Answers folder questions by passing flag sets (base, advance, temporary, sub-folder) to the
 * program's folder manager, and keeps document image names inside the data roots.
 * ResolveDocumentName either lets the manager search the roots, or joins the name to a prefix
 * folder and checks the result with InsideRoots against Roots(). InsideRoots accepts a path only
 * when both its cleaned form and its link-resolved form lie under the same root.
 */
#include "components/DataFolders.h"

#include <QDir>
#include <QFileInfo>

#include "storage/TManagerFolder.h"

namespace mozaro::DataFolders {

bool InBase(const QString& Path) { return ManagerFolder().CheckPath(Path, mffBase | mffSubFolder); }

bool InBaseOrAdvance(const QString& Path) { return ManagerFolder().CheckPath(Path, mffBase | mffAdvance); }

QString ExpandBaseOrAdvance(const QString& Path) { return ManagerFolder().PathExpand(Path, mffBase | mffAdvance); }

QString ExpandBase(const QString& Name) { return ManagerFolder().PathExpand(Name, TManagerFolderFlag{mffBase}); }

QString CollapseBase(const QString& Name) { return ManagerFolder().PathCollapse(Name, TManagerFolderFlag{mffBase}); }

QStringList Roots() {
  const TManagerFolder& M = ManagerFolder();
  // The order of lookup: temporary folders, then advance, then base.
  return M.TempFolder() + M.AdvanceFolder() + M.BaseFolder();
}

bool InsideRoots(const QString& Path, const QStringList& RootList) {
  if (Path.isEmpty() || QDir::isRelativePath(Path)) return false;
  const QString Clean = QDir::cleanPath(Path);
  const QFileInfo Info(Clean);
  // A path that does not exist cannot be canonicalised, so its cleaned form stands in for both
  // checks.
  const QString Real = Info.exists() ? Info.canonicalFilePath() : Clean;
  auto Under = [](const QString& P, const QString& Folder) {
    // The root "/" needs its own case, since "/" plus "/" would demand a "//" prefix.
    return Folder == u"/" ? P.startsWith(u'/') : P.startsWith(Folder + u'/');
  };
  for (const QString& Root : RootList) {
    if (Root.isEmpty()) continue;
    const QString R = QDir::cleanPath(PathNormalize(Root));
    const QFileInfo RI(R);
    const QString RealRoot = RI.exists() ? RI.canonicalFilePath() : R;
    // Both forms must match: a cleaned path under /data/a that is a link into /etc passes the
    // first test but fails the second.
    if (Under(Clean, R) && Under(Real, RealRoot)) return true;
  }
  return false;
}

QString ResolveDocumentName(const QString& Prefix, const QString& Name) {
  if (Prefix.isEmpty()) {
    // The project's unpacked copy (temporary folder) wins, then the user's, then the shipped one.
    return ManagerFolder().PathCollapseConfined(Name, mffBase | mffAdvance | mffTemp | mffSubFolder);
  }
  // Names relative to the folder of the file that holds them (frames): that folder plus the
  // name, still confined to the data roots.
  const QString Normal = PathNormalize(Name);
  // Absolute names and drive-letter names such as "C:x" would escape the prefix and are refused.
  if (Normal.startsWith(u'/') || (Normal.size() >= 2 && Normal[1] == u':')) return QString();
  const QString Full = QDir::cleanPath(PathNormalize(Prefix) + Normal);
  // The result must be an existing regular file as well as lie inside a root.
  if (!QFileInfo(Full).isFile() || !InsideRoots(Full, Roots())) return QString();
  return Full;
}

}  // namespace mozaro::DataFolders
