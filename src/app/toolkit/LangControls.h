// Copying the language tree onto live Qt windows and writing it from them.
#pragma once

#include <QList>
#include <QStringView>

class QObject;

namespace mozaro {
class TQvo_Lang;
class TSonTag;
}  // namespace mozaro

namespace mozaro::app {

// How a window maps onto its tag (the window's object name, at the root or inside a group):
//
// - A named object below the window is a tag named after it, inside the tag of its nearest named
//   ancestor: unnamed containers (layouts' hosts, scroll-area viewports, Qt's own "qt_…" parts) add
//   no level. Separate windows below a window (dialogs) are not part of it.
// - Inside an object's tag, the designed property tags:
//     "Caption"   window title; label, button, check box and radio text; group-box title; the tab
//                 text of a tab-widget or tool-box page; action text; menu title;
//     "Hint"      tool tip;
//     "ItemIndex" current index of a combo box, current row of a list widget;
//     "Items"     combo-box and list-widget items by index ("0", "1", …), never added; in a menu or
//                 menu bar one tag per named entry (the action's name, or the sub-menu's), holding
//                 the entry's own tags, separators and unnamed entries left out;
//     "Lines"     the lines of a plain-text editor by index, never added;
//     "Menu"      a main window's menu bar, holding its "Items".
//   Menus and actions that sit in a menu are reached through "Items" only; a named pop-up menu or an
//   action outside every menu is a tag of its own, like a control.
// - Any other tag (sizes, positions, visibility, style sheets …) is read and ignored: Qt's layouts
//   size the windows, and a translation must not break them.
//
// Loading blocks each object's signals while its texts and index change, so no slot runs on half a
// translation. A value that cannot be converted is logged and skipped. Objects on the ignore list are
// left alone with everything below them, and count as done.

/// Loads Control's texts from its tag at the root of Lang's tree. True when anything was loaded, and
/// for an ignored control.
bool LoadControl(TQvo_Lang& Lang, QObject* Control);
/// The same with the control's tag inside the root's group Group.
bool LoadControl(TQvo_Lang& Lang, QStringView Group, QObject* Control);
/// The same with Tag as the control's own tag.
bool LoadControl(TQvo_Lang& Lang, QObject* Control, const TSonTag& Tag);

/// As LoadControl, for the object's own properties only: its children are not visited.
bool LoadComponent(TQvo_Lang& Lang, QObject* Component);
bool LoadComponent(TQvo_Lang& Lang, QStringView Group, QObject* Component);
bool LoadComponent(TQvo_Lang& Lang, QObject* Component, const TSonTag& Tag);

/// Writes Control's tag, with its named children, at the root of Lang's tree (or inside the group
/// Group, created when missing, or below Parent). An existing tag of that name is emptied and refilled;
/// a tag that receives nothing is removed again. Only the properties named in Lang's string, integer
/// and float lists are written. False for an unnamed control or when nothing was written.
bool SaveControl(TQvo_Lang& Lang, QObject* Control);
bool SaveControl(TQvo_Lang& Lang, QStringView Group, QObject* Control);
bool SaveControl(TQvo_Lang& Lang, QObject* Control, TSonTag& Parent);

/// As SaveControl, without children.
bool SaveComponent(TQvo_Lang& Lang, QObject* Component);
bool SaveComponent(TQvo_Lang& Lang, QStringView Group, QObject* Component);
bool SaveComponent(TQvo_Lang& Lang, QObject* Component, TSonTag& Parent);

/// One object's property tags, read from (or written into) Tag.
bool LoadProp(TQvo_Lang& Lang, QObject* Instance, const TSonTag& Tag);
bool SaveProp(TQvo_Lang& Lang, QObject* Instance, TSonTag& Tag);

/// The objects whose tags lie directly inside Control's tag, in object order (ignored ones left out).
QList<QObject*> LanguageChildren(const TQvo_Lang& Lang, const QObject* Control);

}  // namespace mozaro::app
