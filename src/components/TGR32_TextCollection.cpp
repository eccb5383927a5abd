/*
 * Keeps an ordered list of text styles, each owned by the list, and moves it to and from Son
 * files. Add stores a copy made with Assign, while Remove and IndexOf find items by address.
 * LoadSon reads a file into a TSonTag tree and passes it to LoadSonTags. SaveSon builds a tree
 * with SaveSonTags and then writes it. The two Unknown hooks do nothing here, so subclasses can
 * read or write extra children.
 */
#include "components/TGR32_TextCollection.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_TextCollection::TGR32_TextCollection() = default;

TGR32_TextCollection::~TGR32_TextCollection() = default;

void TGR32_TextCollection::Clear() { FTexts.clear(); }

TGR32_Text& TGR32_TextCollection::Add(const TGR32_Text& Text) {
  auto Copy = std::make_unique<TGR32_Text>(nullptr);
  Copy->Assign(Text);
  FTexts.push_back(std::move(Copy));
  return *FTexts.back();
}

void TGR32_TextCollection::Remove(const TGR32_Text* Text) {
  const int I = IndexOf(Text);
  // Erasing the owning pointer frees the text, so any pointer to it held elsewhere goes stale.
  if (I >= 0) FTexts.erase(FTexts.begin() + I);
}

int TGR32_TextCollection::IndexOf(const TGR32_Text* Text) const {
  for (size_t I = 0; I < FTexts.size(); ++I)
    if (FTexts[I].get() == Text) return int(I);
  return -1;
}

void TGR32_TextCollection::GetUsesFile(QStringList& List) {
  for (const std::unique_ptr<TGR32_Text>& T : FTexts) T->GetUsesFile(List);
}

bool TGR32_TextCollection::LoadSon(const QString& Name, bool ClearFirst) {
  // Emptied first whatever the file holds: a missing or foreign file then gives an empty list,
  // never the styles of the previous file mixed with nothing.
  if (ClearFirst) Clear();
  TSonTag Root;
  TSonLimits Limits;
  Limits.MaxBytes = SonMaxSettingsBytes;
  // The file must not exceed SonMaxSettingsBytes and must have FileRoot as its root tag; otherwise
  // nothing is read.
  if (!LoadSonFile(Name, FileRoot.toString(), Root, nullptr, Limits)) return false;
  // Read into a scratch list, so that a malformed value adds nothing.
  TGR32_TextCollection Scratch;
  try {
    Scratch.LoadSonTags(Root);
  } catch (const EConvertError&) {
    return false;
  }
  // Items move across only after the whole tree has been read, so a failure halfway leaves this
  // list as it was after the optional Clear.
  for (std::unique_ptr<TGR32_Text>& T : Scratch.FTexts) FTexts.push_back(std::move(T));
  return true;
}

bool TGR32_TextCollection::SaveSon(const QString& Name) {
  if (Name.isEmpty()) return false;
  TSonTag Root(FileRoot.toString());
  SaveSonTags(Root);
  // Missing parent folders are created first; if that fails, no file is written.
  if (!QDir().mkpath(QFileInfo(Name).absolutePath())) return false;
  return SaveSonFile(Name, Root);
}

void TGR32_TextCollection::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() != TextTag) {
      LoadSonTagsUnknown(Tag);
      continue;
    }
    auto Text = std::make_unique<TGR32_Text>(nullptr);
    Text->LoadSonTags(Tag);
    FTexts.push_back(std::move(Text));
  }
}

void TGR32_TextCollection::SaveSonTags(TSonTag& Parent) {
  for (const std::unique_ptr<TGR32_Text>& T : FTexts) T->SaveSonTags(Parent.CreateTag(TextTag.toString()));
  SaveSonTagsUnknown(Parent);
}

void TGR32_TextCollection::LoadSonTagsUnknown(const TSonTag&) {}

void TGR32_TextCollection::SaveSonTagsUnknown(TSonTag&) {}

}  // namespace mozaro
