// A list of text styles, kept as files by the text-style window.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>
#include <QStringView>

#include "components/TGR32_Text.h"

namespace mozaro {

class TSonTag;

/// Owned texts without history, in order: the ready-made styles of the text-style window,
/// stored as a file whose root is "TGR32_TextCollection" with one "Text" child per item.
class TGR32_TextCollection {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_TextCollection";
  /// Root tag of collection files.
  static constexpr QStringView FileRoot = u"TGR32_TextCollection";
  /// Tag of each item.
  static constexpr QStringView TextTag = u"Text";
  /// The styles file inside the data folders.
  static constexpr QStringView StylesFileName = u"Text/Text.son";

  TGR32_TextCollection();
  virtual ~TGR32_TextCollection();
  TGR32_TextCollection(const TGR32_TextCollection&) = delete;
  TGR32_TextCollection& operator=(const TGR32_TextCollection&) = delete;

  int Count() const { return int(FTexts.size()); }
  TGR32_Text& Items(int Index) const { return *FTexts[size_t(Index)]; }

  void Clear();
  /// Appends a copy of Text (made with Assign) and returns it.
  TGR32_Text& Add(const TGR32_Text& Text);
  /// Takes Text out of the list and frees it; nothing when it is not an item.
  void Remove(const TGR32_Text* Text);
  /// -1 when Text is not an item.
  int IndexOf(const TGR32_Text* Text) const;
  /// The files every item uses.
  void GetUsesFile(QStringList& List);

  /// Reads a collection file and appends its texts. With ClearFirst the list is emptied first,
  /// whether or not the file can be read. False, adding nothing, when the file is missing or
  /// unreadable, has another root or holds a malformed value.
  [[nodiscard]] bool LoadSon(const QString& Name, bool ClearFirst);
  /// Writes the collection atomically (the old file survives a failure); false on failure.
  [[nodiscard]] bool SaveSon(const QString& Name);
  /// Appends one text per "Text" child. Throws EConvertError on a malformed value (the items
  /// read before it stay).
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent);

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent);

 private:
  std::vector<std::unique_ptr<TGR32_Text>> FTexts;
};

}  // namespace mozaro
