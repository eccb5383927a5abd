/*
 * Keeps the recent-project list in memory and in its tag file. AddProject is the only way entries
 * get in: it moves a path to the front, drops any entry equal to it ignoring case, and trims the
 * list to the depth. LoadSon reads the whole file into a detached tree before any entry is
 * applied, and LoadSonTags replays each "Project" through AddProject. SaveSonTags writes the
 * oldest entry first so that this replay rebuilds the same order.
 */
#include "catalogues/TManagerProject.h"

#include "catalogues/CatalogueFiles.h"
#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

#include <QtGlobal>

#include <algorithm>

namespace mozaro {

namespace {

bool HasControlCharacters(QStringView S) {
  return std::any_of(S.begin(), S.end(), [](QChar C) { return C.unicode() < 0x20 || C.unicode() == 0x7F; });
}

}  // namespace

void TManagerProject::AddProject(const QString& Name) {
  if (Name.trimmed().isEmpty()) return;
  // Removing first keeps entries unique ignoring case, and the new spelling replaces the old one:
  // with ["B", "a"], adding "A" removes "a" and then gives ["A", "B"].
  RemoveProject(Name);
  // The list is then cut back to Depth; a depth of zero or below counts as 0 and leaves the list
  // empty.
  FList.insert(0, Name);
  while (FList.size() > std::max<int32_t>(FDepth, 0)) FList.removeLast();
}

bool TManagerProject::RemoveProject(const QString& Name) {
  for (qsizetype I = 0; I < FList.size(); ++I) {
    // Only the first match is removed; AddProject keeps at most one match in the list.
    if (FList[I].compare(Name, Qt::CaseInsensitive) == 0) {
      FList.removeAt(I);
      return true;
    }
  }
  return false;
}

bool TManagerProject::LoadSon(const QString& Name) {
  FLastError.clear();
  TSonTag Root;
  QString Error;
  if (!LoadSonFile(Name, RootTag.toString(), Root, &Error, SettingsSonLimits())) {
    FLastError = Error.isEmpty() ? QStringLiteral("%1: not readable").arg(Name) : Error;
    qWarning("Recent projects not loaded: %s", qUtf8Printable(FLastError));
    return true;
  }
  // FName changes only after a successful read, so a failed load keeps the previous save target.
  FName = Name;
  LoadSonTags(Root);
  return true;
}

void TManagerProject::LoadSonTags(const TSonTag& Root) {
  for (const TSonTag& Tag : Root) {
    if (Tag.Name() == DepthTag) {
      // Depth is written before the entries, so every later AddProject obeys it: 500 becomes 100
      // and -3 becomes 0.
      if (const auto V = TrySonToInt64(Tag.Value()))
        FDepth = int32_t(std::clamp<int64_t>(*V, 0, MaxDepth));
      else
        qWarning("Recent projects \"%s\": \"Depth\" \"%s\" is not a number", qUtf8Printable(FName),
                 qUtf8Printable(Tag.Value().left(80)));
    } else if (Tag.Name() == ProjectTag) {
      const QString& Path = Tag.Value();
      if (Path.size() > MaxPathLength || HasControlCharacters(Path))
        qWarning("Recent projects \"%s\": entry skipped (too long or with control characters)", qUtf8Printable(FName));
      else
        AddProject(Path);
    }
  }
}

bool TManagerProject::SaveSon(const QString& Name) {
  const QString Target = Name.isEmpty() ? FName : Name;
  FLastError.clear();
  if (Target.isEmpty()) {
    FLastError = QStringLiteral("no file name");
    return false;
  }
  TSonTag Root(RootTag.toString());
  SaveSonTags(Root);
  // FName is not updated here; SaveCatalogueFile reports a failure through FLastError.
  return SaveCatalogueFile(Target, Root, &FLastError);
}

void TManagerProject::SaveSonTags(TSonTag& Root) const {
  Root.AddInt(DepthTag.toString(), FDepth);
  // With the list [C, B, A], the file holds A, B, C. Replaying adds A, then B to the front, then
  // C, which gives [C, B, A] again.
  for (qsizetype I = FList.size() - 1; I >= 0; --I) Root.Add(ProjectTag.toString(), FList[I]);
}

TManagerProject& ManagerProject() {
  static TManagerProject Instance;
  return Instance;
}

}  // namespace mozaro
