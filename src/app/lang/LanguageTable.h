// Generating a language file: a table of translated texts applied to the tree of the live windows.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QWidget>

#include <memory>
#include <vector>

namespace mozaro {
class TQvo_Lang;
}

namespace mozaro::app {

/// One window whose texts a language file carries: its object name (the group of its texts) and how
/// to make a fresh instance with its built-in texts.
struct TWindowEntry {
  QString Name;
  std::unique_ptr<QWidget> (*Create)() = nullptr;
};

/// A translation table kept as plain UTF-8 text:
///
///   # comment
///   [WMozaroMain]
///   Caption = Mozaro
///   WMenuFile/Items/WMenuFileOpen/Caption = Open…
///   [Strings]
///   LANG_WARNING = Warning
///   [ManagerFolder]
///   Frame/Classic/ = Classic
///
/// "[Group]" opens a group of the language file's root. In "Strings", "ManagerFolder" and "Filters" a
/// key is one tag name taken whole (folder keys hold "/"); in every other group it is the tag path below
/// the group, its steps separated by "/". The text runs from " = " to the end of the line, trimmed.
class TLanguageTable {
 public:
  struct TEntry {
    QString Group;
    QString Key;
    QString Text;
    int Line = 0;
  };

  /// Reads the table; false (and Error naming the line) on a malformed line, an empty text, a key
  /// outside any group or a key given twice.
  bool Parse(const QString& Text, QString* Error = nullptr);
  bool LoadFile(const QString& Path, QString* Error = nullptr);

  const std::vector<TEntry>& Entries() const { return FEntries; }
  /// The entry of Group/Key, or null.
  const TEntry* Find(QStringView Group, QStringView Key) const;

 private:
  std::vector<TEntry> FEntries;
};

/// Groups whose keys are single tag names.
bool IsFlatLanguageGroup(QStringView Group);

/// The data folders whose sub-folders are content categories named in "ManagerFolder".
const QStringList& CategoryRoots();

/// What a generation found wanting. Missing: texts the table lacks, one line each in the table's own
/// form with the built-in text after "=", ready to translate. Unused: table entries that match nothing
/// (a renamed control, a removed filter). Problems: windows that cannot be saved faithfully (a wrong
/// object name, two controls of one name under one tag).
struct TLanguageReport {
  QStringList Missing;
  QStringList Unused;
  QStringList Problems;
  bool Complete() const { return Missing.isEmpty() && Unused.isEmpty() && Problems.isEmpty(); }
};

/// Builds a whole language tree in Out (emptied first): every window of Windows saved
/// without "ItemIndex" (re-applying a language never resets a user's selections), each text replaced
/// by the table's; "Strings" and "Version_30" with every key of the message table (and any further
/// keys of the table); "ManagerFolder" with every category folder found under DataFolder (and any
/// further folders of the table); "Filters" with every registered filter class. Needs a QApplication
/// and the class registers.
TLanguageReport BuildLanguage(const std::vector<TWindowEntry>& Windows, const TLanguageTable& Table,
                              const QString& DataFolder, TQvo_Lang& Out);

}  // namespace mozaro::app
