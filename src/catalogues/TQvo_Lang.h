// The language tree: translated captions of every window, message texts, category and filter names.
#pragma once

#include "storage/TSonTag.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace mozaro {

/// Holds the language file's tag tree and answers the lookups by key. The root's children are groups:
/// one per window (named after the window's object name, holding the tags of its controls), and the
/// named groups "Strings" (message texts by key), "ManagerFolder" (category folder → display name),
/// "Filters" (filter class → display name) and "Version_30" (later message texts). Copying texts onto
/// Qt windows is the editor's half (app/toolkit/LangControls.h); this half needs no widgets, so the
/// command-line tool and the engine's texts can use it too.
///
/// Lookups take the first of several tags of the same name. Every text handed out is cleaned
/// (CleanText), so a hostile file cannot put megabytes or NULs into a caption.
class TQvo_Lang {
 public:
  static constexpr QStringView StaticClassName = u"TQvo_Lang";
  static constexpr QStringView GroupStrings = u"Strings";
  static constexpr QStringView GroupManagerFolder = u"ManagerFolder";
  static constexpr QStringView GroupFilters = u"Filters";
  static constexpr QStringView GroupVersion30 = u"Version_30";
  /// The shipped language file, relative to a data folder.
  static constexpr QStringView LanguageFile = u"Language/Eng/Language.son";
  /// Longest text handed to a window, in UTF-16 units.
  static constexpr int MaxTextLength = 4096;

  TQvo_Lang();
  TQvo_Lang(const TQvo_Lang&) = delete;
  TQvo_Lang& operator=(const TQvo_Lang&) = delete;

  // ---- the file ----

  /// Clears the file name, then reads the file. On success the tree is replaced and Name kept; on any
  /// failure (missing, unreadable, malformed, too large or too deep) the previous tree stays in use and
  /// LastError() says why.
  bool LoadSon(const QString& Name);
  /// Writes the tree atomically with the root named "TQvo_Lang". An empty Name means the file name
  /// last read or written. On success that name is kept.
  [[nodiscard]] bool SaveSon(const QString& Name = {});
  /// The file last read or written successfully; empty after a failed read.
  const QString& FileName() const { return FName; }
  const QString& LastError() const { return FLastError; }

  /// The tree itself (the window side walks it).
  TSonTag& Son() { return FSon; }
  const TSonTag& Son() const { return FSon; }
  /// Empties the tree.
  void Clear();

  // ---- values by key ----

  /// The cleaned value of the root's group Group, child Name: when it is not empty, Value := it and
  /// true; otherwise false and Value untouched, so the caller passes its default in Value.
  bool LoadValue(QStringView Group, QStringView Name, QString& Value) const;
  /// The value of Group/Name, or Default when LoadValue finds none.
  QString Value(QStringView Group, QStringView Name, const QString& Default) const;
  /// Sets Group/Name := Value, creating the group and the key tag when missing.
  bool SaveValue(QStringView Group, QStringView Name, const QString& Value);
  /// The display name of a category folder as the category lists produce it ("Frame/Classic/"); a
  /// file written with backslashes ("Frame\Classic\") serves too. Default when there is none.
  QString FolderName(const QString& Folder, const QString& Default) const;

  /// The first child of the root named Group, or null.
  TSonTag* Group(QStringView Group) const;

  // ---- what saving writes ----

  /// Text properties that saving writes ("Caption", "Hint").
  QStringList& StringList() { return FStringList; }
  const QStringList& StringList() const { return FStringList; }
  /// Integer properties that saving writes ("ItemIndex").
  QStringList& IntegerList() { return FIntegerList; }
  const QStringList& IntegerList() const { return FIntegerList; }
  /// Floating-point properties that saving writes (none).
  QStringList& ExtendedList() { return FExtendedList; }
  const QStringList& ExtendedList() const { return FExtendedList; }

  // ---- the ignore list ----
  // Objects (with everything below them) that loading and saving leave alone, e.g. combo boxes whose
  // items are built at run time. Guarded pointers: an entry whose object is gone matches nothing, and
  // no later object at the same address inherits it.

  void IgnoreClear() { FIgnoreList.clear(); }
  void IgnoreAdd(QObject* Object);
  bool IsIgnored(const QObject* Object) const;
  int IgnoreCount() const;

  /// A value as windows receive it: trimmed, control characters other than tab and line break removed,
  /// cut to MaxTextLength.
  static QString CleanText(const QString& Text);

 private:
  TSonTag FSon;
  QString FName;
  QString FLastError;
  QList<QPointer<QObject>> FIgnoreList;
  QStringList FStringList;
  QStringList FIntegerList;
  QStringList FExtendedList;
};

/// The program-wide language, made on first use and empty until a file is read.
TQvo_Lang& Lang();

}  // namespace mozaro
