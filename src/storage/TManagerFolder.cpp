/*
 * Implements the path helpers and the lookups of TManagerFolder over its three folder lists, which
 * are its only state. Every lookup follows one pattern: KindsInOrder picks the flagged lists in
 * the order temporary, advance, base, and the method walks each root of each list, passing it
 * through FolderNormalize before comparing or joining. PathCollapse builds its candidates with
 * EnumPath and keeps the first that holds the file. PathCollapseConfined checks the relative name
 * before calling PathCollapse and the resolved location after it. PathExpand strips the leading
 * root, and EnumExpand and Synchronization are built on these. SetupDefaultFolders fills the base
 * and advance lists and leaves the temporary list as it is.
 */
#include "storage/TManagerFolder.h"

#include "storage/FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <sys/stat.h>

namespace mozaro {

namespace {

/// The folder lists of the flagged kinds in the fixed visiting order: temporary, advance, base.
std::array<const QStringList*, 3> KindsInOrder(const TManagerFolder& M, TManagerFolderFlag Flag) {
  // A kind that is not flagged leaves a null slot, which every caller skips; keeping all three
  // slots fixes the visiting order whatever bits are set.
  return {Flag.Contains(mffTemp) ? &M.TempFolder() : nullptr, Flag.Contains(mffAdvance) ? &M.AdvanceFolder() : nullptr,
          Flag.Contains(mffBase) ? &M.BaseFolder() : nullptr};
}

QStringList SortedSubFolders(const QString& Folder) {
  // Links are not followed: a link loop under a data folder must not make enumeration endless.
  QStringList Names = QDir(Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
  // entryList is told not to sort, so the order is made here with QString's operator<, which
  // compares UTF-16 units case-sensitively: "B" sorts before "a".
  std::sort(Names.begin(), Names.end());
  return Names;
}

// Everything after the last "/". With no "/", lastIndexOf gives -1 and the whole string comes
// back; a path ending in "/" gives an empty name.
QString FileNameOf(const QString& Normalized) { return Normalized.mid(Normalized.lastIndexOf(u'/') + 1); }

/// Depth-first search for a file named Name (with suffix Suffix) below Folder: the folder's own files first,
/// then each sub-folder in name order.
QString FindBelow(const QString& Folder, const QString& Name, int Depth) {
  // FindFile starts at Depth 0, so folders more than 64 levels below a root are never searched and
  // the recursion stays bounded.
  if (Depth > 64) return {};
  // The comparison is exact and case-sensitive. Folder always ends in "/", so Folder + File is the
  // full path.
  for (const QString& File : GetFiles(Folder)) {
    if (File == Name) return Folder + File;
  }
  for (const QString& Sub : SortedSubFolders(Folder)) {
    const QString Found = FindBelow(Folder + Sub + u'/', Name, Depth + 1);
    if (!Found.isEmpty()) return Found;
  }
  return {};
}

bool IsRegularFile(const QString& Path) {
  // stat follows links, so a link to a regular file counts as one; a folder, FIFO or device gives
  // false, and so does a failed stat.
  struct stat St {};
  return ::stat(QFile::encodeName(Path).constData(), &St) == 0 && S_ISREG(St.st_mode);
}

}  // namespace

// ---- path routines -----------------------------------------------------------------------------------

QString PathNormalize(const QString& Path) {
  QString P = Path;
  // For example "C:\data\a.png" becomes "C:/data/a.png".
  P.replace(u'\\', u'/');
  return P;
}

QString FolderNormalize(const QString& Path) {
  QString P = PathNormalize(Path);
  // "data" becomes "data/", and "data/" is left as it is.
  if (!P.isEmpty() && !P.endsWith(u'/')) P.append(u'/');
  return P;
}

QString PathFolder(const QString& Path) {
  const QString P = PathNormalize(Path);
  // "a/b/c.png" gives "a/b/". For "c.png", lastIndexOf is -1, so left(0) gives "".
  return P.left(P.lastIndexOf(u'/') + 1);
}

QString SpecialFolderPath(QStandardPaths::StandardLocation Location) {
  QString Path = QStandardPaths::writableLocation(Location);
  // Each fallback is tried only when the previous path is empty or its folder could not be made.
  if (Path.isEmpty() || !CreateFolder(Path)) Path = TManagerFolder::DefaultAdvanceFolder();
  if (Path.isEmpty() || !CreateFolder(Path)) Path = QDir::homePath();
  return FolderNormalize(Path);
}

QString TempFolderPath() {
  const QString Temp = QDir::tempPath();
  // canonicalFilePath is empty when the path does not exist, so the raw path is kept in that case.
  const QString Canonical = QFileInfo(Temp).canonicalFilePath();
  return FolderNormalize(Canonical.isEmpty() ? Temp : Canonical);
}

// ---- lookups -----------------------------------------------------------------------------------------

bool TManagerFolder::CheckPath(const QString& Path, TManagerFolderFlag Flag) const {
  // Roots always end in "/", so root "/d/" matches "/d/x" but not "/dx". The match is
  // case-sensitive.
  const QString P = PathNormalize(Path);
  for (const QStringList* Kind : KindsInOrder(*this, Flag)) {
    if (!Kind) continue;
    for (const QString& Folder : *Kind) {
      const QString F = FolderNormalize(Folder);
      if (!F.isEmpty() && P.startsWith(F)) return true;
    }
  }
  return false;
}

QString TManagerFolder::PathCollapse(const QString& Path, TManagerFolderFlag Flag) const {
  if (Path.isEmpty()) return Path;
  const QString P = PathNormalize(Path);
  const QString Name = FileNameOf(P);
  QStringList Candidates;
  // mffRootFolder makes EnumPath list the roots joined with Path's folder: "tiles/a.png" with base
  // "/opt/data/" gives the candidate "/opt/data/tiles/", and ExistFile("/opt/data/tiles/a.png")
  // then decides.
  EnumPath(Candidates, PathFolder(P), Flag | mffRootFolder);
  for (const QString& Candidate : Candidates) {
    const QString C = FolderNormalize(Candidate);
    // A Path that ends in "/" names a folder, so the first candidate folder is the answer.
    if (Name.isEmpty()) return C;
    if (Flag.Contains(mffOverride)) return C + Name;
    if (ExistFile(C + Name)) return C + Name;
  }
  // The input comes back as given, not normalised.
  return Path;
}

QString TManagerFolder::PathCollapseConfined(const QString& Path, TManagerFolderFlag Flag) const {
  const QString P = PathNormalize(Path);
  // Refuses rooted names such as "/x" and drive-letter names such as "C:x".
  if (P.isEmpty() || P.startsWith(u'/') || (P.size() >= 2 && P[1] == u':')) return {};
  const QString Clean = QDir::cleanPath(P);
  // cleanPath turns "a/../b" into "b", so a name is refused only when it still climbs above its
  // folder, as "../b" or "a/../../b" do.
  if (Clean == u".." || Clean.startsWith(u"../") || Clean.startsWith(u'/')) return {};
  const QString Full = PathCollapse(Clean, Flag);
  // PathCollapse returns its input unchanged when nothing is found, so getting Clean back means
  // the file is missing.
  if (Full == Clean || !IsRegularFile(Full)) return {};
  // The file must lie inside one of the flagged roots once every link is resolved.
  const QString Real = QFileInfo(Full).canonicalFilePath();
  if (Real.isEmpty()) return {};
  for (const QStringList* Kind : KindsInOrder(*this, Flag)) {
    if (!Kind) continue;
    for (const QString& Folder : *Kind) {
      // Each root is canonicalised the same way, so a root that is itself reached through a link
      // still matches.
      const QString Root = QFileInfo(Folder).canonicalFilePath();
      if (!Root.isEmpty() && Real.startsWith(FolderNormalize(Root))) return Full;
    }
  }
  return {};
}

QString TManagerFolder::PathExpand(const QString& Path, TManagerFolderFlag Flag) const {
  const QString P = PathNormalize(Path);
  for (const QStringList* Kind : KindsInOrder(*this, Flag)) {
    if (!Kind) continue;
    for (const QString& Folder : *Kind) {
      const QString F = FolderNormalize(Folder);
      // Only the leading folder goes: removing its text elsewhere in the path would change the name.
      if (!F.isEmpty() && P.startsWith(F)) return P.mid(F.size());
    }
  }
  // A path outside every flagged root comes back normalised but still full.
  return P;
}

void TManagerFolder::AddSubFolders(QStringList& List, const QString& Folder, bool Recursive) const {
  const QStringList Subs = SortedSubFolders(Folder);
  for (const QString& Sub : Subs) {
    const QString S = FolderNormalize(Folder + Sub);
    // Only entries that ExistFolder accepts are added.
    if (ExistFolder(S)) List.append(S);
  }
  if (!Recursive) return;
  // Each level lists all its direct sub-folders before it recurses into the first one, giving for
  // example a/, b/, a/x/, b/y/.
  for (const QString& Sub : Subs) AddSubFolders(List, FolderNormalize(Folder + Sub), true);
}

void TManagerFolder::EnumPath(QStringList& List, const QString& Path, TManagerFolderFlag Flag) const {
  // List is cleared first, so results never mix with what it held before.
  List.clear();
  const QString P = FolderNormalize(Path);
  for (const QStringList* Kind : KindsInOrder(*this, Flag)) {
    if (!Kind) continue;
    for (const QString& Root : *Kind) {
      // "tiles" under root "/opt/data" gives "/opt/data/tiles/". An empty Path stays empty under
      // FolderNormalize, so the candidate is the root itself.
      const QString C = FolderNormalize(Root) + P;
      // mffOverride adds a candidate whether or not it exists, while mffRootFolder adds only
      // existing ones. Without either flag the roots are not listed, only their sub-folders when
      // mffSubFolder is set.
      if (Flag.Contains(mffOverride) || (Flag.Contains(mffRootFolder) && ExistFolder(C))) List.append(C);
      if (Flag.Contains(mffSubFolder) && ExistFolder(C)) AddSubFolders(List, C, Flag.Contains(mffRecursive));
    }
  }
}

void TManagerFolder::EnumExpand(QStringList& List, TManagerFolderFlag Flag) const {
  QStringList Result;
  QSet<QString> Seen;
  for (const QString& Entry : List) {
    const QString E = PathExpand(Entry, Flag);
    // Duplicates are judged by their lower-case form, and the first spelling met is the one kept.
    if (Seen.contains(E.toLower())) continue;
    Seen.insert(E.toLower());
    Result.append(E);
  }
  // The order ignores case, with a case-sensitive tie-break so that the result is the same
  // whatever order List had.
  std::sort(Result.begin(), Result.end(), [](const QString& A, const QString& B) {
    const int C = A.compare(B, Qt::CaseInsensitive);
    return C != 0 ? C < 0 : A < B;
  });
  List = Result;
}

QString TManagerFolder::FindFile(const QString& FileName, TManagerFolderFlag Flag) const {
  // Only the last part of FileName is searched for; any folder part is dropped.
  const QString Name = FileNameOf(PathNormalize(FileName));
  if (Name.isEmpty()) return {};
  for (const QStringList* Kind : KindsInOrder(*this, Flag)) {
    if (!Kind) continue;
    for (const QString& Root : *Kind) {
      const QString R = FolderNormalize(Root);
      // Empty roots and roots that do not exist are skipped.
      if (R.isEmpty() || !ExistFolder(R)) continue;
      const QString Found = FindBelow(R, Name, 0);
      if (!Found.isEmpty()) return Found;
    }
  }
  return {};
}

void TManagerFolder::Synchronization(const QString& FileName, TManagerFolderFlag FlagSrc,
                                     TManagerFolderFlag FlagDst) const {
  // The source is resolved once over FlagSrc. The targets are each FlagDst root joined with
  // FileName as given.
  const QString Source = PathCollapse(FileName, FlagSrc);
  for (const QStringList* Kind : KindsInOrder(*this, FlagDst)) {
    if (!Kind) continue;
    for (const QString& Root : *Kind) {
      if (FolderNormalize(Root).isEmpty()) continue;
      const QString Target = PathNormalize(FolderNormalize(Root) + FileName);
      // An empty target is what an interrupted copy used to leave: it counts as missing.
      if (ExistFile(Target) && QFileInfo(Target).size() > 0) continue;
      // A link or folder already at the target is left alone, so the copy never writes through a
      // link or over a folder.
      if (QFileInfo(Target).isSymLink() || QFileInfo(Target).isDir()) continue;
      // When the target's folder cannot be made, that root is skipped.
      if (!CreateFolder(PathFolder(Target))) continue;
      (void)CopyFile(Target, Source);
    }
  }
}

// ---- start-up ----------------------------------------------------------------------------------------

QString TManagerFolder::DefaultBaseFolder() {
  QString AppDir;
  // applicationDirPath needs an application object. Without one, the /proc/self/exe link is read
  // instead.
  if (QCoreApplication::instance()) AppDir = QCoreApplication::applicationDirPath();
  if (AppDir.isEmpty()) AppDir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
  const QString Beside = FolderNormalize(AppDir) + QStringLiteral("data/");
  if (ExistFolder(Beside)) return Beside;
  // For example "/usr/bin" gives "/usr/share/mozaro/data/".
  return FolderNormalize(QDir::cleanPath(AppDir + QStringLiteral("/../share/mozaro/data")));
}

QString TManagerFolder::DefaultAdvanceFolder() {
  const QString Generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Empty when the system reports no writable generic data location; the caller then gets an empty
  // advance entry.
  if (Generic.isEmpty()) return {};
  return FolderNormalize(Generic) + QStringLiteral("Tessaly/Mozaro/");
}

void TManagerFolder::SetupDefaultFolders() {
  // Each list is replaced by a single entry, which for the advance list may be empty. FTemp is not
  // touched.
  FBase = QStringList{DefaultBaseFolder()};
  FAdvance = QStringList{DefaultAdvanceFolder()};
}

TManagerFolder& ManagerFolder() {
  // A function-local static, made on the first call; C++ guarantees that this initialisation runs
  // once, even across threads.
  static TManagerFolder Instance;
  return Instance;
}

}  // namespace mozaro
