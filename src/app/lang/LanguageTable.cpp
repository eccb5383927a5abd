// Generating a language file from the live windows and a translation table.
#include "app/lang/LanguageTable.h"

#include "app/toolkit/LangControls.h"
#include "app/toolkit/Messages.h"
#include "catalogues/TQvo_Lang.h"
#include "components/TGR32_CoreFilter.h"
#include "components/TGR32_FilterRegister.h"
#include "storage/TSonTag.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace mozaro::app {

namespace {

// The newline separator cannot occur inside a group or key read from one line of the table, so
// each distinct group and key pair gets a distinct id for the sets below.
QString EntryId(QStringView Group, QStringView Key) { return Group.toString() + u'\n' + Key.toString(); }

/// A tag path below Root, created step by step where missing.
TSonTag& PathTag(TSonTag& Root, const QString& Path) {
  TSonTag* Tag = &Root;
  // Each step is looked up first and created only when absent, so "A/B" followed by "A/C" shares
  // one "A" tag; an empty step would create a tag with an empty name, which Parse rejects for path
  // groups.
  for (const QString& Step : Path.split(u'/')) {
    TSonTag* Next = Tag->FindTag(Step);
    Tag = Next ? Next : &Tag->CreateTag(Step);
  }
  return *Tag;
}

// Gathers one build: it writes into Out, remembers which table entries were consumed in FUsed, and
// collects missing, unused and structural findings in FReport until Finish hands them back.
class TBuilder {
 public:
  TBuilder(const TLanguageTable& Table, TQvo_Lang& Out) : FTable(Table), FOut(Out) {}

  /// The table's text for Group/Key, counted as used; a missing one is reported with Default.
  bool Translate(QStringView Group, QStringView Key, const QString& Default, QString& Text) {
    const TLanguageTable::TEntry* E = FTable.Find(Group, Key);
    if (!E) {
      // A missing entry is reported with the built-in text so the table's author sees what to
      // translate; the caller keeps that text.
      FReport.Missing.append(QStringLiteral("[%1] %2 = %3").arg(Group, Key, Default));
      return false;
    }
    FUsed.insert(EntryId(Group, Key));
    Text = E->Text;
    return true;
  }

  void Window(const TWindowEntry& Entry) {
    const std::unique_ptr<QWidget> Window = Entry.Create();
    // A window whose object name differs from its entry's name is reported and skipped entirely,
    // so none of its texts are saved or consumed.
    if (Window->objectName() != Entry.Name) {
      FReport.Problems.append(
          QStringLiteral("window %1 is named \"%2\" on creation").arg(Entry.Name, Window->objectName()));
      return;
    }
    CheckNames(Window.get(), Entry.Name);
    SaveControl(FOut, Window.get());
    // Translation runs after SaveControl, so it rewrites the texts just saved from the live window
    // under that window's group.
    if (TSonTag* Tag = FOut.Group(Entry.Name)) TranslateLeaves(Entry.Name, *Tag, QString());
  }

  /// Flat keys that must be there (Required) and, after them, every further key of the table's group.
  void FlatGroup(QStringView Group, const QList<QPair<QString, QString>>& Required, bool ExtraAllowed) {
    for (const auto& [Key, Default] : Required) {
      QString Text;
      if (Translate(Group, Key, Default, Text)) FOut.SaveValue(Group, Key, Text);
    }
    for (const TLanguageTable::TEntry& E : FTable.Entries()) {
      // With ExtraAllowed false the surplus entries stay out of FUsed, so Finish lists them as
      // unused rather than dropping them silently.
      if (E.Group != Group || FUsed.contains(EntryId(E.Group, E.Key)) || !ExtraAllowed) continue;
      FUsed.insert(EntryId(E.Group, E.Key));
      FOut.SaveValue(Group, E.Key, E.Text);
    }
  }

  /// Path keys of a non-window group: the required ones, then the rest of the table's group.
  void PathGroup(QStringView Group, const QList<QPair<QString, QString>>& Required) {
    for (const auto& [Key, Default] : Required) {
      QString Text;
      // A required key such as "Dialog/Caption" becomes nested tags Dialog then Caption under the
      // group tag.
      if (Translate(Group, Key, Default, Text)) PathTag(GroupTag(Group), Key).SetValue(Text);
    }
    for (const TLanguageTable::TEntry& E : FTable.Entries()) {
      if (E.Group != Group || FUsed.contains(EntryId(E.Group, E.Key))) continue;
      FUsed.insert(EntryId(E.Group, E.Key));
      PathTag(GroupTag(Group), E.Key).SetValue(E.Text);
    }
  }

  TLanguageReport Finish() {
    for (const TLanguageTable::TEntry& E : FTable.Entries())
      if (!FUsed.contains(EntryId(E.Group, E.Key)))
        FReport.Unused.append(QStringLiteral("line %1: [%2] %3").arg(E.Line).arg(E.Group, E.Key));
    return FReport;
  }

 private:
  TSonTag& GroupTag(QStringView Group) {
    TSonTag* G = FOut.Group(Group);
    return G ? *G : FOut.Son().CreateTag(Group.toString());
  }

  void TranslateLeaves(const QString& Group, TSonTag& Tag, const QString& Path) {
    for (TSonTag& Child : Tag) {
      // Paths join names from the group down, e.g. a leaf Caption under WBack gives
      // "WBack/Caption", matching the path keys of the table.
      const QString ChildPath = Path.isEmpty() ? Child.Name() : Path + u'/' + Child.Name();
      if (Child.Count() > 0) {
        TranslateLeaves(Group, Child, ChildPath);
        continue;
      }
      QString Text;
      // An untranslated leaf keeps the value saved from the window, which is also what the report
      // shows as its default.
      if (Translate(Group, ChildPath, Child.Value(), Text)) Child.SetValue(Text);
    }
  }

  void CheckNames(const QObject* Control, const QString& Path) {
    QSet<QString> Seen;
    // Names are compared only among siblings; the same name under different parents is allowed,
    // since paths tell them apart.
    for (const QObject* Child : LanguageChildren(FOut, Control)) {
      const QString Name = Child->objectName();
      if (Seen.contains(Name))
        FReport.Problems.append(QStringLiteral("%1 holds two controls named %2").arg(Path, Name));
      Seen.insert(Name);
      CheckNames(Child, Path + u'/' + Name);
    }
  }

  const TLanguageTable& FTable;
  TQvo_Lang& FOut;
  TLanguageReport FReport;
  QSet<QString> FUsed;
};

}  // namespace

// ---- the table -------------------------------------------------------------------------------------

bool TLanguageTable::Parse(const QString& Text, QString* Error) {
  // Entries are cleared up front, so a successful parse holds only this text's entries.
  FEntries.clear();
  QSet<QString> Keys;
  QString Group;
  const auto Fail = [Error](int Line, const QString& Why) {
    if (Error) *Error = QStringLiteral("line %1: %2").arg(Line).arg(Why);
    return false;
  };
  const QStringList Lines = Text.split(u'\n');
  for (int I = 0; I < Lines.size(); ++I) {
    const int Line = I + 1;
    const QString L = Lines[I].trimmed();
    // Lines are trimmed first, so indented comments and headers are accepted.
    if (L.isEmpty() || L.startsWith(u'#')) continue;
    if (L.startsWith(u'[')) {
      // "[]" fails here; "[ ]" passes but leaves an empty group, so the entries after it fail
      // below as coming before a group.
      if (!L.endsWith(u']') || L.size() < 3) return Fail(Line, QStringLiteral("a group is written [Name]"));
      Group = L.mid(1, L.size() - 2).trimmed();
      continue;
    }
    // The first " = " splits the line, so "Caption = A = B" gives key "Caption" and text "A = B";
    // "a=b" without spaces fails.
    const qsizetype Eq = L.indexOf(QLatin1String(" = "));
    if (Eq < 0) return Fail(Line, QStringLiteral("an entry is written \"key = text\""));
    if (Group.isEmpty()) return Fail(Line, QStringLiteral("an entry before the first [Group]"));
    TEntry E{Group, L.left(Eq).trimmed(), L.mid(Eq + 3).trimmed(), Line};
    if (E.Key.isEmpty() || E.Text.isEmpty()) return Fail(Line, QStringLiteral("empty key or text"));
    // Flat groups are exempt because their keys are not paths, e.g. folder keys end in '/'.
    if (!IsFlatLanguageGroup(Group) && (E.Key.startsWith(u'/') || E.Key.endsWith(u'/') || E.Key.contains(QLatin1String("//"))))
      return Fail(Line, QStringLiteral("an empty step in the path %1").arg(E.Key));
    // A repeated group and key stops the parse, which lets Find return the first match as the only
    // one.
    if (Keys.contains(EntryId(E.Group, E.Key))) return Fail(Line, QStringLiteral("[%1] %2 is given twice").arg(E.Group, E.Key));
    Keys.insert(EntryId(E.Group, E.Key));
    FEntries.push_back(std::move(E));
  }
  return true;
}

bool TLanguageTable::LoadFile(const QString& Path, QString* Error) {
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) {
    if (Error) *Error = QStringLiteral("%1: %2").arg(Path, File.errorString());
    return false;
  }
  // The file is read as UTF-8 whatever its origin.
  return Parse(QString::fromUtf8(File.readAll()), Error);
}

const TLanguageTable::TEntry* TLanguageTable::Find(QStringView Group, QStringView Key) const {
  for (const TEntry& E : FEntries)
    if (E.Group == Group && E.Key == Key) return &E;
  return nullptr;
}

bool IsFlatLanguageGroup(QStringView Group) {
  // These groups keep keys as flat names; every other group stores its keys as tag paths.
  return Group == TQvo_Lang::GroupStrings || Group == TQvo_Lang::GroupManagerFolder || Group == TQvo_Lang::GroupFilters;
}

const QStringList& CategoryRoots() {
  // Each subfolder of these data folders gets a folder key in BuildLanguage.
  static const QStringList Roots{QStringLiteral("Template"), QStringLiteral("Layout"),  QStringLiteral("Frame"),
                                 QStringLiteral("Mask"),     QStringLiteral("Clipart"), QStringLiteral("Shape"),
                                 QStringLiteral("Skin"),     QStringLiteral("Marker")};
  return Roots;
}

// ---- building ---------------------------------------------------------------------------------------

TLanguageReport BuildLanguage(const std::vector<TWindowEntry>& Windows, const TLanguageTable& Table,
                              const QString& DataFolder, TQvo_Lang& Out) {
  Out.Clear();
  Out.IgnoreClear();
  // These lists are set before any window is saved into Out by the builder.
  Out.StringList() = QStringList{QStringLiteral("Caption"), QStringLiteral("Hint")};
  Out.IntegerList().clear();
  Out.ExtendedList().clear();
  TBuilder Builder(Table, Out);

  for (const TWindowEntry& Entry : Windows) Builder.Window(Entry);

  QList<QPair<QString, QString>> Strings;
  QList<QPair<QString, QString>> Version30;
  for (const TMessageEntry& E : MessageEntries()) {
    // The defaults are trimmed, matching how Parse trims the table's texts.
    const QPair<QString, QString> Pair{QString::fromUtf16(E.Key), QString::fromUtf16(E.Default).trimmed()};
    (QStringView(E.Section) == TQvo_Lang::GroupVersion30 ? Version30 : Strings).append(Pair);
  }
  Builder.FlatGroup(TQvo_Lang::GroupStrings, Strings, true);

  QList<QPair<QString, QString>> Folders;
  const QDir Data(DataFolder);
  for (const QString& Root : CategoryRoots()) {
    const QStringList Subs = QDir(Data.filePath(Root)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // A subfolder Wood under Frame gives key "Frame/Wood/" with default "Wood"; a root absent from
    // DataFolder adds nothing.
    for (const QString& Sub : Subs) Folders.append({Root + u'/' + Sub + u'/', Sub});
  }
  Builder.FlatGroup(TQvo_Lang::GroupManagerFolder, Folders, true);

  QList<QPair<QString, QString>> Filters;
  for (const TGR32_FilterClass& Class : FilterClasses()) {
    const QString Name = QString::fromUtf8(Class.Name.data(), qsizetype(Class.Name.size()));
    // A filter class without a factory falls back to its own name as the default text.
    Filters.append({Name, Class.Create ? Class.Create()->Description() : Name});
  }
  // A filter the program does not know has no business in the file.
  Builder.FlatGroup(TQvo_Lang::GroupFilters, Filters, false);
  // Version_30 messages go last, after Strings has consumed its entries, and all of its further
  // table entries are kept.
  Builder.PathGroup(TQvo_Lang::GroupVersion30, Version30);
  return Builder.Finish();
}

}  // namespace mozaro::app
