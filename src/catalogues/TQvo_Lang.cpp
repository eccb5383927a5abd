/*
 * Holds a translation as one tag tree: top-level tags are groups, and their children are name and
 * value entries. LoadSon replaces the tree only after a whole file has been read. SaveSon writes
 * it under the class name as root. Reads go through LoadValue, which cleans the stored text and
 * treats an empty result as missing, so Value and FolderName fall back to their defaults. The
 * ignore list keeps guarded pointers, so destroyed objects drop out of lookups and counts without
 * being removed.
 */
#include "catalogues/TQvo_Lang.h"

#include "catalogues/CatalogueFiles.h"
#include "storage/SonFile.h"

#include <QtGlobal>

#include <algorithm>

namespace mozaro {

TQvo_Lang::TQvo_Lang()
    : FSon(StaticClassName.toString()),
      FStringList{QStringLiteral("Caption"), QStringLiteral("Hint")},
      FIntegerList{QStringLiteral("ItemIndex")} {}

// ---- the file -------------------------------------------------------------------------------------

bool TQvo_Lang::LoadSon(const QString& Name) {
  // FName is cleared before reading. After a failed load the old tree stays, but SaveSon without a
  // name then has no target.
  FName.clear();
  FLastError.clear();
  TSonTag Root;
  QString Error;
  // Read into a detached tree: a bad file must not leave half of a translation behind.
  if (!LoadSonFile(Name, Root, &Error, SettingsSonLimits())) {
    FLastError = Error.isEmpty() ? QStringLiteral("%1: not readable").arg(Name) : Error;
    qWarning("Language file not loaded: %s", qUtf8Printable(FLastError));
    return false;
  }
  // This LoadSonFile call checks no root name; SaveSon renames the root before writing.
  FSon = std::move(Root);
  FName = Name;
  return true;
}

bool TQvo_Lang::SaveSon(const QString& Name) {
  const QString Target = Name.isEmpty() ? FName : Name;
  FLastError.clear();
  if (Target.isEmpty()) {
    FLastError = QStringLiteral("no file name");
    return false;
  }
  FSon.SetName(StaticClassName.toString());
  if (!SaveCatalogueFile(Target, FSon, &FLastError)) return false;
  // The new name is kept only after the write succeeded.
  FName = Target;
  return true;
}

void TQvo_Lang::Clear() {
  // FName is kept, so a later SaveSon still writes to the same file.
  FSon.ClearTags();
  FSon.SetValue({});
}

// ---- values by key --------------------------------------------------------------------------------

TSonTag* TQvo_Lang::Group(QStringView Group) const { return FSon.FindTag(Group); }

bool TQvo_Lang::LoadValue(QStringView Group, QStringView Name, QString& Value) const {
  const TSonTag* G = this->Group(Group);
  const TSonTag* Tag = G ? G->FindTag(Name) : nullptr;
  if (!Tag) return false;
  QString Text = CleanText(Tag->Value());
  // A value that cleans to nothing counts as absent, so the caller's fallback stays.
  if (Text.isEmpty()) return false;
  Value = std::move(Text);
  return true;
}

QString TQvo_Lang::Value(QStringView Group, QStringView Name, const QString& Default) const {
  QString Result = Default;
  LoadValue(Group, Name, Result);
  return Result;
}

bool TQvo_Lang::SaveValue(QStringView Group, QStringView Name, const QString& Value) {
  // Existing groups and entries are reused, and missing ones are created. The value is stored
  // uncleaned; cleaning happens only when it is read.
  if (Group.isEmpty() || Name.isEmpty()) return false;
  TSonTag* G = this->Group(Group);
  if (!G) G = &FSon.CreateTag(Group.toString());
  TSonTag* Tag = G->FindTag(Name);
  if (!Tag) Tag = &G->CreateTag(Name.toString());
  Tag->SetValue(Value);
  return true;
}

QString TQvo_Lang::FolderName(const QString& Folder, const QString& Default) const {
  QString Result = Default;
  // The folder is looked up as given first, then with '/' replaced by '\\': "Shapes/Round" is then
  // tried as "Shapes\\Round".
  if (LoadValue(GroupManagerFolder, Folder, Result)) return Result;
  QString Backslashed = Folder;
  Backslashed.replace(u'/', u'\\');
  LoadValue(GroupManagerFolder, Backslashed, Result);
  return Result;
}

// ---- the ignore list ------------------------------------------------------------------------------

void TQvo_Lang::IgnoreAdd(QObject* Object) {
  if (Object && !IsIgnored(Object)) FIgnoreList.append(QPointer<QObject>(Object));
}

bool TQvo_Lang::IsIgnored(const QObject* Object) const {
  if (!Object) return false;
  return std::any_of(FIgnoreList.begin(), FIgnoreList.end(),
                     [Object](const QPointer<QObject>& P) { return P && P.data() == Object; });
}

int TQvo_Lang::IgnoreCount() const {
  // Dead entries stay in the list but are not counted.
  return int(std::count_if(FIgnoreList.begin(), FIgnoreList.end(), [](const QPointer<QObject>& P) { return !P.isNull(); }));
}

// ---- texts ----------------------------------------------------------------------------------------

QString TQvo_Lang::CleanText(const QString& Text) {
  QString Result;
  Result.reserve(std::min<qsizetype>(Text.size(), MaxTextLength));
  for (const QChar C : Text) {
    const char16_t U = C.unicode();
    // Tabs and line breaks are text; other control characters (NUL above all) only break widgets.
    if ((U < 0x20 && U != u'\t' && U != u'\n') || U == 0x7F) continue;
    Result.append(C);
  }
  Result = Result.trimmed();
  // The limit counts UTF-16 code units, not characters.
  if (Result.size() > MaxTextLength) {
    Result.truncate(MaxTextLength);
    // Never end on half of a surrogate pair.
    if (Result.back().isHighSurrogate()) Result.chop(1);
  }
  return Result;
}

TQvo_Lang& Lang() {
  static TQvo_Lang Instance;
  return Instance;
}

}  // namespace mozaro
