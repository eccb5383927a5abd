// Copying the language tree onto live Qt windows and writing it from them.
#include "app/toolkit/LangControls.h"

#include "catalogues/TQvo_Lang.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>

#include <functional>
#include <optional>

namespace mozaro::app {

namespace {

// Names of the property tags inside an object's tag; SaveProp checks Caption, Hint and ItemIndex
// against Lang's string and integer lists before writing them.
constexpr QStringView TagCaption = u"Caption";
constexpr QStringView TagHint = u"Hint";
constexpr QStringView TagItemIndex = u"ItemIndex";
constexpr QStringView TagItems = u"Items";
constexpr QStringView TagLines = u"Lines";
constexpr QStringView TagMenu = u"Menu";

// ---- names and the tree walk ------------------------------------------------------------------

/// Qt names the parts of its compound widgets "qt_…"; they are containers, not controls.
QString NameOf(const QObject* Object) {
  // An empty name makes CollectChildren walk through Qt's own parts as through any unnamed
  // container, so they never get a tag level.
  const QString Name = Object->objectName();
  return Name.startsWith(QLatin1String("qt_")) ? QString() : Name;
}

bool InMenu(const QAction* Action) {
  // associatedObjects lists the widgets the action was added to; one menu or menu bar among them
  // is enough for the action to be reached through that menu's "Items".
  const QList<QObject*> Owners = Action->associatedObjects();
  for (const QObject* O : Owners)
    if (qobject_cast<const QMenu*>(O) || qobject_cast<const QMenuBar*>(O)) return true;
  return false;
}

/// Objects whose texts travel with a menu's "Items" or a main window's "Menu" tag.
bool ReachedThroughMenu(const QObject* Object) {
  if (const auto* A = qobject_cast<const QAction*>(Object)) return InMenu(A);
  // A menu counts through its menuAction, so a pop-up menu that was never added to another menu or
  // bar stays a tag of its own.
  if (const auto* M = qobject_cast<const QMenu*>(Object)) return InMenu(M->menuAction());
  if (const auto* B = qobject_cast<const QMenuBar*>(Object)) {
    // Only the bar installed as its main window's menu widget travels through the window's "Menu"
    // tag; any other menu bar is walked like a control.
    const auto* W = qobject_cast<const QMainWindow*>(B->parentWidget());
    return W && W->menuWidget() == B;
  }
  return false;
}

void CollectChildren(const TQvo_Lang& Lang, const QObject* Object, QList<QObject*>& Result) {
  // Depth first: a named child is collected but not entered, because LoadObject and SaveObject
  // recurse into it under its own tag; an unnamed widget is entered so its named descendants join
  // this level; an unnamed action is dropped.
  for (QObject* Child : Object->children()) {
    auto* W = qobject_cast<QWidget*>(Child);
    // Only widgets and actions carry texts; layouts, models, timers and other plain objects are
    // skipped.
    if (!W && !qobject_cast<QAction*>(Child)) continue;
    // Dialogs parented to a window are windows of their own, with a group of their own.
    if (W && W->isWindow() && !qobject_cast<QMenu*>(W)) continue;
    // An ignored object is dropped together with everything below it.
    if (ReachedThroughMenu(Child) || Lang.IsIgnored(Child)) continue;
    if (!NameOf(Child).isEmpty())
      Result.append(Child);
    else if (W)
      CollectChildren(Lang, Child, Result);
  }
}

QList<QObject*> NamedChildren(const TQvo_Lang& Lang, const QObject* Object) {
  QList<QObject*> Result;
  CollectChildren(Lang, Object, Result);
  return Result;
}

struct TMenuEntry {
  QObject* Object;  // the sub-menu for a sub-menu entry, else the action
  QString Name;
};

/// The named entries of a menu or menu bar, in menu order; separators and unnamed entries are left out.
QList<TMenuEntry> MenuEntries(const QWidget* Menu) {
  QList<TMenuEntry> Result;
  const QList<QAction*> Actions = Menu->actions();
  for (QAction* A : Actions) {
    if (A->isSeparator()) continue;
    QObject* Object = A;
    QString Name = NameOf(A);
    // For a sub-menu entry the sub-menu is the object whose tags are used (its title, its own
    // Items), and its name wins over the action's; an unnamed sub-menu keeps the action's name,
    // e.g. an unnamed sub-menu under action "AFile" becomes entry "AFile".
    if (QMenu* Sub = A->menu()) {
      Object = Sub;
      if (!NameOf(Sub).isEmpty()) Name = NameOf(Sub);
    }
    if (!Name.isEmpty()) Result.append({Object, Name});
  }
  return Result;
}

/// The menu or menu bar whose entries the object's "Items" holds.
QWidget* MenuOf(QObject* Object) {
  if (auto* M = qobject_cast<QMenu*>(Object)) return M;
  if (auto* B = qobject_cast<QMenuBar*>(Object)) return B;
  return nullptr;
}

QMenuBar* MainMenuOf(QObject* Object) {
  auto* W = qobject_cast<QMainWindow*>(Object);
  return W ? qobject_cast<QMenuBar*>(W->menuWidget()) : nullptr;
}

// ---- "Caption" ---------------------------------------------------------------------------------

struct TPage {
  // Exactly one of Tabs and Box is set when a container was found; Index stays -1 when the widget
  // is not itself one of its pages.
  QTabWidget* Tabs = nullptr;
  QToolBox* Box = nullptr;
  int Index = -1;
};

/// The tab widget or tool box that shows Widget as a page. Pages sit a few levels below it (Qt's own
/// stacked widget or scroll area in between); the first such ancestor decides.
TPage PageOf(QWidget* Widget) {
  int Depth = 0;
  // Four ancestors at most; for a tab page Qt's stacked widget comes first and the tab widget
  // second.
  for (QWidget* P = Widget->parentWidget(); P && Depth < 4; P = P->parentWidget(), ++Depth) {
    // For a label inside a page the tab widget still decides, indexOf gives -1, and the caller
    // falls through to the label's own text.
    if (auto* Tabs = qobject_cast<QTabWidget*>(P)) return {Tabs, nullptr, Tabs->indexOf(Widget)};
    if (auto* Box = qobject_cast<QToolBox*>(P)) return {nullptr, Box, Box->indexOf(Widget)};
  }
  return {};
}

std::optional<QString> ReadCaption(QObject* Object) {
  // The order of checks is the rule: the page's tab or item text wins over a page's own title or
  // text, and a window title wins over label or button text; nullopt tells SaveProp there is no
  // caption to write.
  if (auto* A = qobject_cast<QAction*>(Object)) return A->text();
  if (auto* M = qobject_cast<QMenu*>(Object)) return M->title();
  auto* W = qobject_cast<QWidget*>(Object);
  if (!W) return std::nullopt;
  const TPage Page = PageOf(W);
  if (Page.Tabs && Page.Index >= 0) return Page.Tabs->tabText(Page.Index);
  if (Page.Box && Page.Index >= 0) return Page.Box->itemText(Page.Index);
  // A docked dock widget is not a window, so it is named explicitly to keep its title as the
  // caption.
  if (qobject_cast<QDockWidget*>(W) || W->isWindow()) return W->windowTitle();
  if (auto* L = qobject_cast<QLabel*>(W)) return L->text();
  if (auto* B = qobject_cast<QAbstractButton*>(W)) return B->text();
  if (auto* G = qobject_cast<QGroupBox*>(W)) return G->title();
  return std::nullopt;
}

bool WriteCaption(QObject* Object, const QString& Text) {
  // Mirrors ReadCaption case for case; false when the object has no caption, so LoadProp does not
  // count the tag as used.
  if (auto* A = qobject_cast<QAction*>(Object)) {
    A->setText(Text);
    return true;
  }
  if (auto* M = qobject_cast<QMenu*>(Object)) {
    M->setTitle(Text);
    return true;
  }
  auto* W = qobject_cast<QWidget*>(Object);
  if (!W) return false;
  const TPage Page = PageOf(W);
  if (Page.Tabs && Page.Index >= 0) {
    Page.Tabs->setTabText(Page.Index, Text);
    return true;
  }
  if (Page.Box && Page.Index >= 0) {
    Page.Box->setItemText(Page.Index, Text);
    return true;
  }
  if (qobject_cast<QDockWidget*>(W) || W->isWindow()) {
    W->setWindowTitle(Text);
    return true;
  }
  if (auto* L = qobject_cast<QLabel*>(W)) {
    L->setText(Text);
    return true;
  }
  if (auto* B = qobject_cast<QAbstractButton*>(W)) {
    B->setText(Text);
    return true;
  }
  if (auto* G = qobject_cast<QGroupBox*>(W)) {
    G->setTitle(Text);
    return true;
  }
  return false;
}

// ---- "Hint" ------------------------------------------------------------------------------------

/// What QAction reports as its tool tip when none was set: the text without "&" and a trailing "...".
QString ActionDefaultTip(const QAction* Action) {
  // Example: "&Open..." gives "Open"; the loops strip repeated trailing dots as well as the single
  // ellipsis character.
  QString Text = Action->text();
  Text.remove(u'&');
  while (Text.endsWith(QLatin1String("..."))) Text.chop(3);
  while (Text.endsWith(QChar(0x2026))) Text.chop(1);
  return Text;
}

std::optional<QString> ReadHint(QObject* Object) {
  if (auto* A = qobject_cast<QAction*>(Object)) {
    const QString Tip = A->toolTip();
    // A tool tip equal to the default derived from the text counts as unset and reads as empty, so
    // SaveProp writes no "Hint" for it.
    return Tip == ActionDefaultTip(A) ? QString() : Tip;
  }
  if (auto* W = qobject_cast<QWidget*>(Object)) return W->toolTip();
  return std::nullopt;
}

bool WriteHint(QObject* Object, const QString& Text) {
  if (auto* A = qobject_cast<QAction*>(Object)) {
    A->setToolTip(Text);
    return true;
  }
  if (auto* W = qobject_cast<QWidget*>(Object)) {
    W->setToolTip(Text);
    return true;
  }
  return false;
}

// ---- "ItemIndex", "Items", "Lines" ------------------------------------------------------------------

/// A list of texts addressed by index, of which only existing entries are ever replaced.
struct TTextList {
  // Set may be left empty when the list is only read, as SaveProp does for "Lines".
  std::function<int()> Count;
  std::function<QString(int)> Get;
  std::function<void(int, const QString&)> Set;
};

std::optional<TTextList> ItemsOf(QObject* Object) {
  // The lambdas hold the widget's raw pointer; each list is used only within the LoadProp or
  // SaveProp call that made it.
  if (auto* C = qobject_cast<QComboBox*>(Object))
    return TTextList{[C] { return C->count(); }, [C](int I) { return C->itemText(I); },
                     [C](int I, const QString& T) { C->setItemText(I, T); }};
  if (auto* L = qobject_cast<QListWidget*>(Object))
    return TTextList{[L] { return L->count(); }, [L](int I) { return L->item(I)->text(); },
                     [L](int I, const QString& T) { L->item(I)->setText(T); }};
  return std::nullopt;
}

QString PlainTextOf(QObject* Object) {
  if (auto* P = qobject_cast<QPlainTextEdit*>(Object)) return P->toPlainText();
  if (auto* T = qobject_cast<QTextEdit*>(Object)) return T->toPlainText();
  return {};
}

void SetPlainText(QObject* Object, const QString& Text) {
  // QPlainTextEdit and QTextEdit are unrelated classes, so at most one of these casts matches.
  if (auto* P = qobject_cast<QPlainTextEdit*>(Object)) P->setPlainText(Text);
  if (auto* T = qobject_cast<QTextEdit*>(Object)) T->setPlainText(Text);
}

bool HasLines(QObject* Object) { return qobject_cast<QPlainTextEdit*>(Object) || qobject_cast<QTextEdit*>(Object); }

std::optional<int> IndexOf(QObject* Object) {
  // currentIndex and currentRow give -1 when nothing is selected; nullopt means the object has no
  // index at all, and LoadProp then ignores "ItemIndex".
  if (auto* C = qobject_cast<QComboBox*>(Object)) return C->currentIndex();
  if (auto* L = qobject_cast<QListWidget*>(Object)) return L->currentRow();
  return std::nullopt;
}

int IndexCount(QObject* Object) {
  if (auto* C = qobject_cast<QComboBox*>(Object)) return C->count();
  if (auto* L = qobject_cast<QListWidget*>(Object)) return L->count();
  return 0;
}

void SetIndex(QObject* Object, int Index) {
  if (auto* C = qobject_cast<QComboBox*>(Object)) C->setCurrentIndex(Index);
  if (auto* L = qobject_cast<QListWidget*>(Object)) L->setCurrentRow(Index);
}

QString Describe(const QObject* Object) {
  // Used only in log messages: the class name stands in for an unnamed object.
  const QString Name = Object->objectName();
  return Name.isEmpty() ? QString::fromLatin1(Object->metaObject()->className()) : Name;
}

/// Replaces the existing entries j for which Tag has a non-empty child named j in decimal.
bool LoadTextList(const TTextList& List, const TSonTag& Tag) {
  bool Used = false;
  const int Count = List.Count();
  // Only indices 0 to Count-1 are looked up, so extra children never add entries; an empty child
  // keeps the existing text. Example: three items and children "0", "2", "5" replace items 0 and 2
  // and ignore "5".
  for (int J = 0; J < Count; ++J) {
    const TSonTag* Line = Tag.FindTag(QString::number(J));
    if (!Line) continue;
    const QString Text = TQvo_Lang::CleanText(Line->Value());
    if (Text.isEmpty()) continue;
    List.Set(J, Text);
    Used = true;
  }
  return Used;
}

bool LoadLines(QObject* Object, const TSonTag& Tag) {
  // The lines are replaced in a local copy and written back in one call, only when at least one
  // line changed, so an editor whose tag matches nothing is not rewritten.
  QStringList Lines = PlainTextOf(Object).split(u'\n');
  const TTextList List{[&Lines] { return int(Lines.size()); }, [&Lines](int I) { return Lines[I]; },
                       [&Lines](int I, const QString& T) { Lines[I] = T; }};
  if (!LoadTextList(List, Tag)) return false;
  SetPlainText(Object, Lines.join(u'\n'));
  return true;
}

void SaveTextList(const TTextList& List, TSonTag& Tag) {
  const int Count = List.Count();
  for (int J = 0; J < Count; ++J) {
    // Texts are trimmed and blank entries skipped, so indices can have gaps: lines "A", "", "B"
    // are saved as "0" and "2".
    const QString Text = List.Get(J).trimmed();
    if (!Text.isEmpty()) Tag.Add(QString::number(J), Text);
  }
}

bool LoadMenuItems(TQvo_Lang& Lang, const QWidget* Menu, const TSonTag& Items) {
  bool Used = false;
  for (const TMenuEntry& E : MenuEntries(Menu)) {
    if (Lang.IsIgnored(E.Object)) continue;
    // Entries are matched by name and loaded through LoadProp, so a sub-menu entry loads its title
    // and, recursively, its own "Items".
    if (const TSonTag* Tag = Items.FindTag(E.Name)) Used |= LoadProp(Lang, E.Object, *Tag);
  }
  return Used;
}

void SaveMenuItems(TQvo_Lang& Lang, const QWidget* Menu, TSonTag& Items) {
  for (const TMenuEntry& E : MenuEntries(Menu)) {
    // An existing tag of that name is kept, so the first of two entries with one name wins; a tag
    // that SaveProp left empty is removed again.
    if (Lang.IsIgnored(E.Object) || Items.FindTag(E.Name)) continue;
    TSonTag& Tag = Items.CreateTag(E.Name);
    if (!SaveProp(Lang, E.Object, Tag)) Items.DeleteTag(&Tag);
  }
}

/// Adds a child Name to Tag, lets Fill write into it and removes it again when it stayed empty.
template <typename F>
void SaveChild(TSonTag& Tag, QStringView Name, F&& Fill) {
  TSonTag& Child = Tag.CreateTag(Name.toString());
  Fill(Child);
  if (Child.Count() == 0) Tag.DeleteTag(&Child);
}

// ---- controls ----------------------------------------------------------------------------------

bool LoadObject(TQvo_Lang& Lang, QObject* Control, const TSonTag& Tag, bool Children) {
  // A null or ignored control counts as done; with Children, each named child is loaded from the
  // child tag of its name, and a child without a tag is skipped.
  if (!Control || Lang.IsIgnored(Control)) return true;
  bool Loaded = LoadProp(Lang, Control, Tag);
  if (!Children) return Loaded;
  for (QObject* Child : NamedChildren(Lang, Control))
    if (const TSonTag* ChildTag = Tag.FindTag(NameOf(Child))) Loaded |= LoadObject(Lang, Child, *ChildTag, true);
  return Loaded;
}

bool LoadObjectIn(TQvo_Lang& Lang, const TSonTag* Parent, QObject* Control, bool Children) {
  // Unlike LoadObject, a null control gives false, and so do an unnamed control, a missing parent
  // or a parent with no tag of that name.
  if (!Control) return false;
  if (Lang.IsIgnored(Control)) return true;
  const QString Name = NameOf(Control);
  const TSonTag* Tag = Parent && !Name.isEmpty() ? Parent->FindTag(Name) : nullptr;
  return Tag ? LoadObject(Lang, Control, *Tag, Children) : false;
}

bool SaveObject(TQvo_Lang& Lang, QObject* Control, TSonTag& Parent, bool Children) {
  if (!Control) return false;
  if (Lang.IsIgnored(Control)) return true;
  const QString Name = NameOf(Control);
  if (Name.isEmpty()) return false;
  TSonTag* Tag = Parent.FindTag(Name);
  if (Tag) {
    // The existing tag is emptied in place, value and children alike, so nothing from an earlier
    // save survives next to the new values.
    Tag->ClearTags();
    Tag->SetValue({});
  } else {
    Tag = &Parent.CreateTag(Name);
  }
  // SaveProp's result is not needed here: whether the tag stays is decided by its count once the
  // children are written.
  SaveProp(Lang, Control, *Tag);
  if (Children)
    for (QObject* Child : NamedChildren(Lang, Control)) {
      // Two controls of one name under the same tag would share (and overwrite) it; the first keeps it.
      if (Tag->FindTag(NameOf(Child))) {
        qWarning("Language: %s holds two controls named %s; the second is not saved", qUtf8Printable(Name),
                 qUtf8Printable(NameOf(Child)));
        continue;
      }
      SaveObject(Lang, Child, *Tag, true);
    }
  // A tag with no properties and no written children is removed, e.g. a layout host named only for
  // code, so saving adds no empty levels.
  if (Tag->Count() > 0) return true;
  Parent.DeleteTag(Tag);
  return false;
}

TSonTag& GroupForSaving(TQvo_Lang& Lang, QStringView Group) {
  // Lang.Group gives null for a missing group, which is then created at the root; the load
  // variants do not create it.
  TSonTag* G = Lang.Group(Group);
  return G ? *G : Lang.Son().CreateTag(Group.toString());
}

}  // namespace

// ---- properties ----------------------------------------------------------------------------------

bool LoadProp(TQvo_Lang& Lang, QObject* Instance, const TSonTag& Tag) {
  if (!Instance) return false;
  // No slot may run while half of the texts and the index are replaced.
  const QSignalBlocker Block(Instance);
  bool Used = false;
  // Before tells whether the object has an index at all; Pending starts at the current index so
  // that, if replacing the texts moves the selection, it is put back.
  const std::optional<int> Before = IndexOf(Instance);
  std::optional<int> Pending = Before;

  if (const TSonTag* T = Tag.FindTag(TagCaption)) {
    const QString Text = TQvo_Lang::CleanText(T->Value());
    // A value that is empty after cleaning leaves the current text as it is.
    if (!Text.isEmpty()) Used |= WriteCaption(Instance, Text);
  }
  if (const TSonTag* T = Tag.FindTag(TagHint)) {
    const QString Text = TQvo_Lang::CleanText(T->Value());
    if (!Text.isEmpty()) Used |= WriteHint(Instance, Text);
  }
  if (const TSonTag* T = Tag.FindTag(TagItems)) {
    // A combo box or list widget takes its items by index; otherwise a menu or menu bar takes its
    // entries by name.
    if (const std::optional<TTextList> List = ItemsOf(Instance))
      Used |= LoadTextList(*List, *T);
    else if (const QWidget* Menu = MenuOf(Instance))
      Used |= LoadMenuItems(Lang, Menu, *T);
  }
  // "Lines" is ignored on anything but a plain-text or rich-text editor.
  if (const TSonTag* T = Tag.FindTag(TagLines); T && HasLines(Instance)) Used |= LoadLines(Instance, *T);
  if (const TSonTag* T = Tag.FindTag(TagMenu)) {
    const TSonTag* Items = T->FindTag(TagItems);
    // "Menu" applies only to a main window whose menu widget is a QMenuBar, and not when that bar
    // is ignored.
    if (QMenuBar* Bar = MainMenuOf(Instance); Bar && Items && !Lang.IsIgnored(Bar)) Used |= LoadMenuItems(Lang, Bar, *Items);
  }
  // "ItemIndex" is ignored on objects without an index, where Before is nullopt.
  if (const TSonTag* T = Tag.FindTag(TagItemIndex); T && Before) {
    const QString Text = TQvo_Lang::CleanText(T->Value());
    if (!Text.isEmpty()) {
      // nullopt for text that is not a number, which is logged and skipped.
      const std::optional<int32_t> Index = TrySonToInt(Text);
      if (!Index)
        qWarning("Language: %s: ItemIndex \"%s\" is not a number; ignored", qUtf8Printable(Describe(Instance)),
                 qUtf8Printable(Text.left(40)));
      else if (*Index < 0 || *Index >= IndexCount(Instance))
        qWarning("Language: %s: ItemIndex %d is out of range; ignored", qUtf8Printable(Describe(Instance)), *Index);
      else
        Pending = *Index;
      // A non-empty "ItemIndex" counts as used even when it was rejected and logged.
      Used = true;
    }
  }
  // Last, after the texts: replacing items may move the selection, and a stored index wins.
  if (Pending && *Pending >= 0 && *Pending < IndexCount(Instance) && IndexOf(Instance) != Pending) SetIndex(Instance, *Pending);
  // The final index check keeps Pending within the items as they stand after the texts were
  // loaded.
  return Used;
}

bool SaveProp(TQvo_Lang& Lang, QObject* Instance, TSonTag& Tag) {
  if (!Instance) return false;
  // Start lets the result report whether this call added anything, even into a tag that already
  // held children.
  const int Start = Tag.Count();
  const QStringList& Strings = Lang.StringList();
  // Caption and Hint are written only when named in Lang's string list, ItemIndex only when in its
  // integer list; Items, Lines and Menu are written whenever they have content.
  if (Strings.contains(TagCaption))
    if (const std::optional<QString> Caption = ReadCaption(Instance); Caption && !Caption->trimmed().isEmpty())
      Tag.Add(TagCaption.toString(), Caption->trimmed());
  if (Strings.contains(TagHint))
    if (const std::optional<QString> Hint = ReadHint(Instance); Hint && !Hint->trimmed().isEmpty())
      Tag.Add(TagHint.toString(), Hint->trimmed());
  // The raw index is written, so -1 for no selection is saved and, on loading, rejected as out of
  // range with a warning.
  if (Lang.IntegerList().contains(TagItemIndex))
    if (const std::optional<int> Index = IndexOf(Instance)) Tag.Add(TagItemIndex.toString(), IntToSon(*Index));
  if (const std::optional<TTextList> List = ItemsOf(Instance))
    SaveChild(Tag, TagItems, [&](TSonTag& Items) { SaveTextList(*List, Items); });
  else if (const QWidget* Menu = MenuOf(Instance))
    SaveChild(Tag, TagItems, [&](TSonTag& Items) { SaveMenuItems(Lang, Menu, Items); });
  if (HasLines(Instance)) {
    // Lines are only read here, so the text list is built without a setter.
    const QStringList Lines = PlainTextOf(Instance).split(u'\n');
    SaveChild(Tag, TagLines, [&](TSonTag& Items) {
      SaveTextList(TTextList{[&Lines] { return int(Lines.size()); }, [&Lines](int I) { return Lines[I]; }, {}}, Items);
    });
  }
  // The menu bar's entries go two levels down, "Menu" then "Items"; SaveChild removes either level
  // when it stays empty.
  if (QMenuBar* Bar = MainMenuOf(Instance); Bar && !Lang.IsIgnored(Bar))
    SaveChild(Tag, TagMenu, [&](TSonTag& Menu) {
      SaveChild(Menu, TagItems, [&](TSonTag& Items) { SaveMenuItems(Lang, Bar, Items); });
    });
  return Tag.Count() > Start;
}

QList<QObject*> LanguageChildren(const TQvo_Lang& Lang, const QObject* Control) {
  // A null control has no language children.
  return Control ? NamedChildren(Lang, Control) : QList<QObject*>();
}

// ---- controls and components -----------------------------------------------------------------------

bool LoadControl(TQvo_Lang& Lang, QObject* Control) { return LoadObjectIn(Lang, &Lang.Son(), Control, true); }
bool LoadControl(TQvo_Lang& Lang, QStringView Group, QObject* Control) {
  // A missing group makes Lang.Group null, so the control is not loaded and the result is false.
  return LoadObjectIn(Lang, Lang.Group(Group), Control, true);
}
// The tag is given directly, so the control's own name plays no part in finding it.
bool LoadControl(TQvo_Lang& Lang, QObject* Control, const TSonTag& Tag) { return LoadObject(Lang, Control, Tag, true); }

// The component variants pass Children false: only the object's own properties, never its
// children.
bool LoadComponent(TQvo_Lang& Lang, QObject* Component) { return LoadObjectIn(Lang, &Lang.Son(), Component, false); }
bool LoadComponent(TQvo_Lang& Lang, QStringView Group, QObject* Component) {
  return LoadObjectIn(Lang, Lang.Group(Group), Component, false);
}
bool LoadComponent(TQvo_Lang& Lang, QObject* Component, const TSonTag& Tag) {
  return LoadObject(Lang, Component, Tag, false);
}

// The root variant writes beside the groups at the top of Lang's tree.
bool SaveControl(TQvo_Lang& Lang, QObject* Control) { return SaveObject(Lang, Control, Lang.Son(), true); }
bool SaveControl(TQvo_Lang& Lang, QStringView Group, QObject* Control) {
  // The group variant creates the group when it is missing, unlike LoadControl with a group.
  return SaveObject(Lang, Control, GroupForSaving(Lang, Group), true);
}
bool SaveControl(TQvo_Lang& Lang, QObject* Control, TSonTag& Parent) { return SaveObject(Lang, Control, Parent, true); }

bool SaveComponent(TQvo_Lang& Lang, QObject* Component) { return SaveObject(Lang, Component, Lang.Son(), false); }
bool SaveComponent(TQvo_Lang& Lang, QStringView Group, QObject* Component) {
  return SaveObject(Lang, Component, GroupForSaving(Lang, Group), false);
}
bool SaveComponent(TQvo_Lang& Lang, QObject* Component, TSonTag& Parent) {
  return SaveObject(Lang, Component, Parent, false);
}

}  // namespace mozaro::app
