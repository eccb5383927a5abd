/*
 * Keeps name and value pairs in their given order. Each pair is written as one child tag of the
 * "ManagerTag" root and is read back from that tag's name and value. LoadSon reads the whole file
 * into a detached tree before appending anything, so a failed read adds no items.
 */
#include "catalogues/TManagerTag.h"

#include "catalogues/CatalogueFiles.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

#include <QtGlobal>

namespace mozaro {

void TManagerTagItem::LoadSonTags(const TSonTag& Tag) {
  FName = Tag.Name();
  FValue = Tag.Value();
}

void TManagerTagItem::SaveSonTags(TSonTag& Parent) const { Parent.Add(FName, FValue); }

TManagerTagItem& TManagerTag::Add(QString Name, QString Value) {
  // Items are held by unique_ptr, so references returned by Add and Items stay valid when the
  // vector grows.
  FList.push_back(std::make_unique<TManagerTagItem>(std::move(Name), std::move(Value)));
  return *FList.back();
}

void TManagerTag::Clear() {
  while (!FList.empty()) FList.pop_back();
}

bool TManagerTag::LoadSon(const QString& Name) {
  FLastError.clear();
  TSonTag Root;
  QString Error;
  if (!LoadSonFile(Name, RootTag.toString(), Root, &Error, SettingsSonLimits())) {
    FLastError = Error.isEmpty() ? QStringLiteral("%1: not readable").arg(Name) : Error;
    qWarning("Tag list not loaded: %s", qUtf8Printable(FLastError));
    return true;
  }
  LoadSonTags(Root);
  return true;
}

bool TManagerTag::SaveSon(const QString& Name) {
  FLastError.clear();
  // There is no remembered file name to fall back on, so an empty Name is refused.
  if (Name.isEmpty()) {
    FLastError = QStringLiteral("no file name");
    return false;
  }
  TSonTag Root(RootTag.toString());
  SaveSonTags(Root);
  return SaveCatalogueFile(Name, Root, &FLastError);
}

// Every child becomes an item whatever its name. Only its name and value are kept.
void TManagerTag::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Tag : Parent) {
    auto Item = std::make_unique<TManagerTagItem>();
    Item->LoadSonTags(Tag);
    FList.push_back(std::move(Item));
  }
}

void TManagerTag::SaveSonTags(TSonTag& Parent) const {
  for (const auto& Item : FList) Item->SaveSonTags(Parent);
}

TManagerTag& ManagerTag() {
  static TManagerTag Instance;
  return Instance;
}

}  // namespace mozaro
