// The language loader over Qt windows: which Qt text each tag sets, nesting through unnamed
// containers, menus, the ignore list, indexes and lines, and files that try to break a window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBox>
#include <QVBoxLayout>
#include <QtTest>

#include "app/toolkit/LangControls.h"
#include "catalogues/TQvo_Lang.h"
#include "harness/AppHarness.h"
#include "storage/TSonTag.h"

using mozaro::TQvo_Lang;
using mozaro::TSonTag;
using namespace mozaro::app;

namespace {

// Creates a T under Parent and gives it the object name that tags are matched against. With a null
// Parent the widget is unowned until a container adopts it, as the tab and tool box pages below
// are.
template <typename T>
T* Make(QWidget* Parent, const char* Name) {
  auto* W = new T(Parent);
  W->setObjectName(QString::fromLatin1(Name));
  return W;
}

/// A dialog with one control of each kind the loader knows, some behind unnamed containers.
struct TSample {
  // Held by value, so destroying a TSample destroys the window and, through Qt's parent ownership,
  // every control created with it as an ancestor; the pointer fields below own nothing.
  QDialog Window;
  QLabel* Label;
  QPushButton* Button;
  QCheckBox* Check;
  QRadioButton* Radio;
  QGroupBox* Group;
  QLabel* GroupLabel;
  QTabWidget* Tabs;
  QWidget* TabPage;
  QToolBox* Box;
  QWidget* BoxPage;
  QComboBox* Combo;
  QListWidget* List;
  QPlainTextEdit* Editor;
  QAction* Action;
  QMenu* Popup;
  QAction* PopupItem;

  // Every control starts with a built-in text, so a test can tell a loaded text from one left
  // alone. The combo box selects index 1 and the list selects row 2, so tests can check that
  // loading keeps selections.
  TSample() {
    Window.setObjectName(QStringLiteral("WSample"));
    Window.setWindowTitle(QStringLiteral("Образец"));
    auto* Layout = new QVBoxLayout(&Window);
    // An unnamed container: its controls belong to the window's tag.
    auto* Holder = new QWidget(&Window);
    auto* HolderLayout = new QVBoxLayout(Holder);
    Layout->addWidget(Holder);
    Label = Make<QLabel>(Holder, "WLabel");
    Label->setText(QStringLiteral("Метка"));
    HolderLayout->addWidget(Label);
    Button = Make<QPushButton>(Holder, "WButton");
    Button->setText(QStringLiteral("Кнопка"));
    Button->setToolTip(QStringLiteral("Подсказка"));
    HolderLayout->addWidget(Button);
    Check = Make<QCheckBox>(&Window, "WCheck");
    Check->setText(QStringLiteral("Флажок"));
    Layout->addWidget(Check);
    Radio = Make<QRadioButton>(&Window, "WRadio");
    Radio->setText(QStringLiteral("Выбор"));
    Layout->addWidget(Radio);
    Group = Make<QGroupBox>(&Window, "WGroup");
    Group->setTitle(QStringLiteral("Группа"));
    auto* GroupLayout = new QVBoxLayout(Group);
    GroupLabel = Make<QLabel>(Group, "WGroupLabel");
    GroupLabel->setText(QStringLiteral("В группе"));
    GroupLayout->addWidget(GroupLabel);
    Layout->addWidget(Group);
    Tabs = Make<QTabWidget>(&Window, "WTabs");
    // Created without a parent: addTab adopts it, and its object name becomes the step in
    // WTabs/WTabFrames/Caption that sets tab 0's text.
    TabPage = Make<QWidget>(nullptr, "WTabFrames");
    Tabs->addTab(TabPage, QStringLiteral("Рамки"));
    Layout->addWidget(Tabs);
    Box = Make<QToolBox>(&Window, "WGallery");
    // Same as the tab page: WGallery/WGalleryTemplates/Caption reaches tool box item 0 through
    // this page's name.
    BoxPage = Make<QWidget>(nullptr, "WGalleryTemplates");
    Box->addItem(BoxPage, QStringLiteral("Шаблоны"));
    Layout->addWidget(Box);
    Combo = Make<QComboBox>(&Window, "WCombo");
    // Exactly two items, so only Items/0 and Items/1 can be replaced, and index 1 is the last
    // valid selection.
    Combo->addItems({QStringLiteral("А"), QStringLiteral("Б")});
    Combo->setCurrentIndex(1);
    Layout->addWidget(Combo);
    List = Make<QListWidget>(&Window, "WList");
    List->addItems({QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три")});
    List->setCurrentRow(2);
    Layout->addWidget(List);
    Editor = Make<QPlainTextEdit>(&Window, "WEditor");
    // Two lines, so Lines/0 and Lines/1 are the only lines a language file can replace.
    Editor->setPlainText(QStringLiteral("Первая\nВторая"));
    Layout->addWidget(Editor);
    // The action belongs to the window but to no menu; it is still found by its object name
    // WAction.
    Action = new QAction(QStringLiteral("Действие"), &Window);
    Action->setObjectName(QStringLiteral("WAction"));
    Popup = Make<QMenu>(&Window, "WPopup");
    Popup->setTitle(QStringLiteral("Меню"));
    // The only named menu item. The separator and the unnamed action added after it are not saved,
    // so WPopup/Items holds one tag.
    PopupItem = Popup->addAction(QStringLiteral("Обновить"));
    PopupItem->setObjectName(QStringLiteral("WPopupRefresh"));
    Popup->addSeparator();
    Popup->addAction(QStringLiteral("Без имени"));
  }
};

/// Builds a tree from "path = value" pairs below a root tag, for compact fixtures.
TSonTag Tree(const QString& Root, const QList<QPair<QString, QString>>& Leaves) {
  // Each path is split on slashes, and every step but the last is found or created along the way.
  // For example, "WGroup/WGroupLabel/Caption" reuses or makes WGroup, then WGroupLabel inside it,
  // and adds Caption with the value. A path with no slash adds its leaf directly to the root.
  TSonTag Result(Root);
  for (const auto& [Path, Value] : Leaves) {
    // Steps are shared, leaves always added: a leaf given twice is a duplicate tag.
    const QStringList Steps = Path.split(u'/');
    TSonTag* Tag = &Result;
    // Stops one step short, because the last step is the leaf created after the loop.
    for (qsizetype I = 0; I + 1 < Steps.size(); ++I) {
      TSonTag* Next = Tag->FindTag(Steps[I]);
      Tag = Next ? Next : &Tag->CreateTag(Steps[I]);
    }
    Tag->CreateTag(Steps.back(), Value);
  }
  return Result;
}

// Clears first, so tags from an earlier save or Install on the same language object do not
// survive. A top-level tag named after the group is created, and Group is then moved into it.
void Install(TQvo_Lang& Lang, TSonTag&& Group) {
  Lang.Clear();
  TSonTag& G = Lang.Son().CreateTag(Group.Name());
  G = std::move(Group);
}

// Collects the item texts in order, so one comparison checks both the texts and that no item was
// added.
QStringList ComboItems(const QComboBox* C) {
  QStringList R;
  for (int I = 0; I < C->count(); ++I) R << C->itemText(I);
  return R;
}

}  // namespace

class TLangControlsTest : public QObject {
  Q_OBJECT
 private slots:
  // Caption sets the window title, label and button text, group box and menu titles, and tab and
  // tool box item texts through their pages' names. Hint sets a tooltip. Items/1 replaces list row
  // 1 while row 2 stays current. A menu item is reached through its menu's Items tag by its own
  // object name.
  void EachTagSetsItsQtText() {
    TSample S;
    TQvo_Lang Lang;
    Install(Lang, Tree(QStringLiteral("WSample"),
                       {{QStringLiteral("Caption"), QStringLiteral("Sample")},
                        {QStringLiteral("WLabel/Caption"), QStringLiteral("Label")},
                        {QStringLiteral("WButton/Caption"), QStringLiteral("Button")},
                        {QStringLiteral("WButton/Hint"), QStringLiteral("Tip")},
                        {QStringLiteral("WCheck/Caption"), QStringLiteral("Check")},
                        {QStringLiteral("WRadio/Caption"), QStringLiteral("Radio")},
                        {QStringLiteral("WGroup/Caption"), QStringLiteral("Group")},
                        {QStringLiteral("WGroup/WGroupLabel/Caption"), QStringLiteral("In group")},
                        {QStringLiteral("WTabs/WTabFrames/Caption"), QStringLiteral("Frames")},
                        {QStringLiteral("WGallery/WGalleryTemplates/Caption"), QStringLiteral("Templates")},
                        {QStringLiteral("WList/Items/1"), QStringLiteral("Two")},
                        {QStringLiteral("WAction/Caption"), QStringLiteral("Act")},
                        {QStringLiteral("WAction/Hint"), QStringLiteral("Act tip")},
                        {QStringLiteral("WPopup/Caption"), QStringLiteral("Menu")},
                        {QStringLiteral("WPopup/Items/WPopupRefresh/Caption"), QStringLiteral("Refresh")}}));
    // The group is chosen by the window's object name, WSample.
    QVERIFY(LoadControl(Lang, &S.Window));
    QCOMPARE(S.Window.windowTitle(), QStringLiteral("Sample"));
    QCOMPARE(S.Label->text(), QStringLiteral("Label"));
    QCOMPARE(S.Button->text(), QStringLiteral("Button"));
    QCOMPARE(S.Button->toolTip(), QStringLiteral("Tip"));
    QCOMPARE(S.Check->text(), QStringLiteral("Check"));
    QCOMPARE(S.Radio->text(), QStringLiteral("Radio"));
    QCOMPARE(S.Group->title(), QStringLiteral("Group"));
    QCOMPARE(S.GroupLabel->text(), QStringLiteral("In group"));
    QCOMPARE(S.Tabs->tabText(0), QStringLiteral("Frames"));
    QCOMPARE(S.Box->itemText(0), QStringLiteral("Templates"));
    QCOMPARE(S.List->item(1)->text(), QStringLiteral("Two"));
    // Replacing a row's text must not move the selection away from row 2.
    QCOMPARE(S.List->currentRow(), 2);
    QCOMPARE(S.Action->text(), QStringLiteral("Act"));
    QCOMPARE(S.Action->toolTip(), QStringLiteral("Act tip"));
    QCOMPARE(S.Popup->title(), QStringLiteral("Menu"));
    QCOMPARE(S.PopupItem->text(), QStringLiteral("Refresh"));
  }

  // Saving then loading restores every text: the two directions agree on every path.
  void SaveThenLoadRestoresTheBuiltInTexts() {
    TSample Original;
    TQvo_Lang Lang;
    QVERIFY(SaveControl(Lang, &Original.Window));
    const TSonTag* Tag = Lang.Group(u"WSample");
    QVERIFY(Tag);
    QVERIFY2(Tag->FindTag(u"WLabel"), "a control behind an unnamed container is a child of the window's tag");
    QVERIFY(Tag->FindTag(u"WGroup")->FindTag(u"WGroupLabel"));
    // The combo box's selection from the constructor is saved as the number "1".
    QCOMPARE(Tag->FindTag(u"WCombo")->FindTag(u"ItemIndex")->Value(), QStringLiteral("1"));
    // One Lines child per text line: the editor holds two lines.
    QCOMPARE(Tag->FindTag(u"WEditor")->FindTag(u"Lines")->Count(), 2);
    const TSonTag* Items = Tag->FindTag(u"WPopup")->FindTag(u"Items");
    QCOMPARE(Items->Count(), 1);  // no separator, no unnamed item
    // A button has no selection, so no ItemIndex is written for it.
    QVERIFY(!Tag->FindTag(u"WButton")->FindTag(u"ItemIndex"));

    // The second sample is changed on every saved path. Loading Lang and saving again must then
    // give Lang's tree exactly, so a path that is saved but not loaded, or loaded somewhere else,
    // makes SameTree fail. The loaded ItemIndex must also bring the combo box back from 0 to 1.
    TSample Changed;
    for (QLabel* L : Changed.Window.findChildren<QLabel*>()) L->setText(QStringLiteral("x"));
    Changed.Window.setWindowTitle(QStringLiteral("x"));
    Changed.Tabs->setTabText(0, QStringLiteral("x"));
    Changed.Combo->setItemText(0, QStringLiteral("x"));
    Changed.Combo->setCurrentIndex(0);
    Changed.Editor->setPlainText(QStringLiteral("x\ny"));
    Changed.PopupItem->setText(QStringLiteral("x"));
    QVERIFY(LoadControl(Lang, &Changed.Window));
    TQvo_Lang Again;
    QVERIFY(SaveControl(Again, &Changed.Window));
    QVERIFY(Again.Son().SameTree(Lang.Son()));
  }

  void SavingLeavesOutWhatHasNoText() {
    QDialog Window;
    Window.setObjectName(QStringLiteral("WEmpty"));
    // A plain widget and a button with no text give nothing to save.
    Make<QWidget>(&Window, "WPlain");
    Make<QPushButton>(&Window, "WNoText");
    auto* Combo = Make<QComboBox>(&Window, "WCombo");
    Combo->addItem(QStringLiteral("А"));
    TQvo_Lang Lang;
    Lang.IntegerList().clear();  // as for the shipped file: selections are the user's
    QVERIFY(SaveControl(Lang, &Window));
    const TSonTag* Tag = Lang.Group(u"WEmpty");
    QVERIFY(Tag);
    // Only the combo box is saved, for its one item. Because IntegerList was cleared, no ItemIndex
    // is written for it.
    QCOMPARE(Tag->Count(), 1);
    QCOMPARE(Tag->Items(0).Name(), QStringLiteral("WCombo"));
    QVERIFY(!Tag->Items(0).FindTag(u"ItemIndex"));

    // A window with no title and no children saves nothing: SaveControl returns false and no group
    // is created.
    QDialog Bare;
    Bare.setObjectName(QStringLiteral("WBare"));
    QVERIFY(!SaveControl(Lang, &Bare));
    QVERIFY(!Lang.Group(u"WBare"));
  }

  // Menu bar menus are saved under Menu/Items by object name, and a submenu's actions go under
  // that submenu's own Items tag.
  void MainMenuItemsByName() {
    QMainWindow Main;
    Main.setObjectName(QStringLiteral("WMain"));
    QMenu* File = Main.menuBar()->addMenu(QStringLiteral("Файл"));
    File->setObjectName(QStringLiteral("WMenuFile"));
    QAction* Open = File->addAction(QStringLiteral("Открыть"));
    Open->setObjectName(QStringLiteral("WMenuFileOpen"));
    File->addSeparator();
    QMenu* Skins = File->addMenu(QStringLiteral("Скины"));
    Skins->setObjectName(QStringLiteral("WMenuSkins"));
    Skins->addAction(QStringLiteral("Built at run time"))->setObjectName(QStringLiteral("WSkin0"));
    TQvo_Lang Lang;
    QVERIFY(SaveControl(Lang, &Main));
    const TSonTag* FileTag = Lang.Group(u"WMain")->FindTag(u"Menu")->FindTag(u"Items")->FindTag(u"WMenuFile");
    QVERIFY(FileTag);
    QCOMPARE(FileTag->FindTag(u"Caption")->Value(), QStringLiteral("Файл"));
    // Two children: the Open action and the Skins submenu. The separator is not counted.
    QCOMPARE(FileTag->FindTag(u"Items")->Count(), 2);
    QCOMPARE(FileTag->FindTag(u"Items")->FindTag(u"WMenuFileOpen")->FindTag(u"Caption")->Value(), QStringLiteral("Открыть"));
    QCOMPARE(Lang.Group(u"WMain")->Count(), 1);  // menus appear once, under "Menu"

    // Replaces the saved group with a tree that gives new captions to every menu level, including
    // the item built at run time.
    Install(Lang, Tree(QStringLiteral("WMain"),
                       {{QStringLiteral("Menu/Items/WMenuFile/Caption"), QStringLiteral("File")},
                        {QStringLiteral("Menu/Items/WMenuFile/Items/WMenuFileOpen/Caption"), QStringLiteral("Open")},
                        {QStringLiteral("Menu/Items/WMenuFile/Items/WMenuSkins/Caption"), QStringLiteral("Skins")},
                        {QStringLiteral("Menu/Items/WMenuFile/Items/WMenuSkins/Items/WSkin0/Caption"), QStringLiteral("Overwritten")}}));
    // Ignoring Skins keeps its title and its run-time item's text, even though the tree has values
    // for both. File and Open still change.
    Lang.IgnoreAdd(Skins);
    QVERIFY(LoadControl(Lang, &Main));
    QCOMPARE(File->title(), QStringLiteral("File"));
    QCOMPARE(Open->text(), QStringLiteral("Open"));
    QCOMPARE(Skins->title(), QStringLiteral("Скины"));
    QCOMPARE(Skins->actions().first()->text(), QStringLiteral("Built at run time"));
  }

  // A combo box keeps its selection when its items are replaced, no item is added, and no slot runs
  // while it changes.
  void ItemsReplacedSelectionKeptSignalsBlocked() {
    // The spies are attached before loading, so any signal emitted during the load is counted.
    TSample S;
    QSignalSpy Index(S.Combo, &QComboBox::currentIndexChanged);
    QSignalSpy Text(S.Combo, &QComboBox::currentTextChanged);
    TQvo_Lang Lang;
    // Worked example: the box holds two items, so only 0 and 1 are replaced. Index 2, -1 and 99999
    // are dropped, the count stays 2, and the selection stays at 1.
    Install(Lang, Tree(QStringLiteral("WSample"), {{QStringLiteral("WCombo/Items/0"), QStringLiteral("A")},
                                                   {QStringLiteral("WCombo/Items/1"), QStringLiteral("B")},
                                                   {QStringLiteral("WCombo/Items/2"), QStringLiteral("C")},
                                                   {QStringLiteral("WCombo/Items/-1"), QStringLiteral("D")},
                                                   {QStringLiteral("WCombo/Items/99999"), QStringLiteral("E")}}));
    QVERIFY(LoadControl(Lang, &S.Window));
    QCOMPARE(ComboItems(S.Combo), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(S.Combo->currentIndex(), 1);
    QCOMPARE(Index.count(), 0);
    QCOMPARE(Text.count(), 0);
  }

  // Stored is the ItemIndex text, Expected is the selection afterwards, and Warns says whether a
  // warning naming "WCombo: ItemIndex" is logged. The box has two items and starts at 1. So "0",
  // even with spaces around it, is taken. "5", "-1", a word or a number beyond int keep 1 and
  // warn, and a blank value keeps 1 silently.
  void LG07_ItemIndexStoredWinsOnlyWhenValid_data() {
    QTest::addColumn<QString>("Stored");
    QTest::addColumn<int>("Expected");
    QTest::addColumn<bool>("Warns");
    QTest::newRow("valid") << QStringLiteral("0") << 0 << false;
    QTest::newRow("trimmed") << QStringLiteral("  0 ") << 0 << false;
    QTest::newRow("out of range") << QStringLiteral("5") << 1 << true;
    QTest::newRow("negative") << QStringLiteral("-1") << 1 << true;
    QTest::newRow("not a number") << QStringLiteral("zwei") << 1 << true;
    QTest::newRow("overflow") << QStringLiteral("99999999999") << 1 << true;
    QTest::newRow("blank") << QStringLiteral("   ") << 1 << false;
  }
  void LG07_ItemIndexStoredWinsOnlyWhenValid() {
    QFETCH(QString, Stored);
    QFETCH(int, Expected);
    QFETCH(bool, Warns);
    TSample S;
    TQvo_Lang Lang;
    Install(Lang, Tree(QStringLiteral("WSample"), {{QStringLiteral("WCombo/ItemIndex"), Stored},
                                                   {QStringLiteral("WCombo/Items/0"), QStringLiteral("A")}}));
    // Set before loading. A row with Warns set fails if the warning never arrives.
    if (Warns) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("WCombo: ItemIndex")));
    LoadControl(Lang, &S.Window);
    QCOMPARE(S.Combo->currentIndex(), Expected);
    // Items are still replaced when the stored index is rejected.
    QCOMPARE(S.Combo->itemText(0), QStringLiteral("A"));
  }

  void LG07_LinesReplacedNeverAdded() {
    TSample S;
    TQvo_Lang Lang;
    QList<QPair<QString, QString>> Leaves;
    for (int I = 0; I <= 5; ++I) Leaves.append({QStringLiteral("WEditor/Lines/%1").arg(I), QStringLiteral("Line %1").arg(I)});
    Leaves.append({QStringLiteral("WEditor/Lines/99999"), QStringLiteral("far")});
    Install(Lang, Tree(QStringLiteral("WSample"), Leaves));
    QVERIFY(LoadControl(Lang, &S.Window));
    QCOMPARE(S.Editor->toPlainText(), QStringLiteral("Line 0\nLine 1"));
  }

  // A blank caption leaves the built-in text. When a caption is given twice, the first one is used
  // and trimmed: "  First  " becomes "First".
  void BlankOrDuplicateValues() {
    TSample S;
    TQvo_Lang Lang;
    Install(Lang, Tree(QStringLiteral("WSample"), {{QStringLiteral("WLabel/Caption"), QStringLiteral("   ")},
                                                   {QStringLiteral("WButton/Caption"), QStringLiteral("  First  ")},
                                                   {QStringLiteral("WButton/Caption"), QStringLiteral("Second")}}));
    LoadControl(Lang, &S.Window);
    QCOMPARE(S.Label->text(), QStringLiteral("Метка"));
    QCOMPARE(S.Button->text(), QStringLiteral("First"));
  }

  void IgnoredControlKeepsItsTextsAndItsChildren() {
    TSample S;
    TQvo_Lang Lang;
    Install(Lang, Tree(QStringLiteral("WSample"), {{QStringLiteral("WGroup/Caption"), QStringLiteral("Group")},
                                                   {QStringLiteral("WGroup/WGroupLabel/Caption"), QStringLiteral("In group")},
                                                   {QStringLiteral("WCheck/Caption"), QStringLiteral("Check")}}));
    // Ignoring the group protects its own title and its child label, while WCheck outside it still
    // loads.
    Lang.IgnoreAdd(S.Group);
    {
      // An ignored control that is gone leaves nothing behind.
      QLabel Temporary;
      Lang.IgnoreAdd(&Temporary);
    }
    QVERIFY(LoadControl(Lang, &S.Window));
    QCOMPARE(S.Group->title(), QStringLiteral("Группа"));
    QCOMPARE(S.GroupLabel->text(), QStringLiteral("В группе"));
    QCOMPARE(S.Check->text(), QStringLiteral("Check"));
    // Loading the ignored group directly succeeds and changes nothing.
    QVERIFY2(LoadControl(Lang, S.Group), "an ignored control counts as done");

    // An ignored control is also left out of saving, together with its children.
    TQvo_Lang Saver;
    Saver.IgnoreAdd(S.Group);
    QVERIFY(SaveControl(Saver, &S.Window));
    QVERIFY(!Saver.Group(u"WSample")->FindTag(u"WGroup"));
  }

  // The group tag is nested under Version_30 instead of under the window's name. LoadComponent
  // with no group name fails, because WGroup is not at the root. With the name, LoadComponent sets
  // only the group's own title, while LoadControl also reaches the child label.
  void ComponentFormsLeaveChildrenAlone() {
    TSample S;
    TQvo_Lang Lang;
    Install(Lang, Tree(QStringLiteral("Version_30"), {{QStringLiteral("WGroup/Caption"), QStringLiteral("Group")},
                                                      {QStringLiteral("WGroup/WGroupLabel/Caption"), QStringLiteral("In group")}}));
    QVERIFY2(!LoadComponent(Lang, S.Group), "not at the root");
    QVERIFY(LoadComponent(Lang, u"Version_30", S.Group));
    QCOMPARE(S.Group->title(), QStringLiteral("Group"));
    QCOMPARE(S.GroupLabel->text(), QStringLiteral("В группе"));
    QVERIFY(LoadControl(Lang, u"Version_30", S.Group));
    QCOMPARE(S.GroupLabel->text(), QStringLiteral("In group"));

    TQvo_Lang Saver;
    QVERIFY(SaveComponent(Saver, u"Version_30", S.Group));
    // Only the group's Caption is saved; the child label is left out, so the count is 1.
    QCOMPARE(Saver.Group(u"Version_30")->FindTag(u"WGroup")->Count(), 1);
  }

  // Sizes, positions, visibility, enabling and styles in a language file are read and ignored: Qt's
  // layouts size the windows, and no translation may hide, disable or shrink a control.
  void LG06_NonTextTagsAreIgnoredAndTheWindowStaysUsable() {
    // The window is shown and exposed so that the recorded size and button geometry are the
    // laid-out ones.
    TSample S;
    S.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&S.Window));
    const QSize WindowSize = S.Window.size();
    const QRect ButtonGeometry = S.Button->geometry();
    TQvo_Lang Lang;
    QList<QPair<QString, QString>> Leaves;
    // Each non-text tag is written twice: once for the window itself, with an empty prefix, and
    // once under WButton. The values are negative, huge, non-numeric or hiding.
    for (const QString& Control : {QString(), QStringLiteral("WButton/")})
      for (const auto& [Tag, Value] : QList<QPair<QString, QString>>{{QStringLiteral("Width"), QStringLiteral("-1")},
                                                                      {QStringLiteral("Height"), QStringLiteral("1000000000")},
                                                                      {QStringLiteral("Left"), QStringLiteral("abc")},
                                                                      {QStringLiteral("Top"), QStringLiteral("-5")},
                                                                      {QStringLiteral("Visible"), QStringLiteral("0")},
                                                                      {QStringLiteral("Enabled"), QStringLiteral("0")},
                                                                      {QStringLiteral("StyleSheet"), QStringLiteral("* { font-size: 200px }")},
                                                                      {QStringLiteral("Name"), QStringLiteral("WHijacked")}})
        Leaves.append({Control + Tag, Value});
    // A valid caption beside them proves the group was read and applied.
    Leaves.append({QStringLiteral("WButton/Caption"), QStringLiteral("OK")});
    Install(Lang, Tree(QStringLiteral("WSample"), Leaves));
    QVERIFY(LoadControl(Lang, &S.Window));
    QCOMPARE(S.Button->text(), QStringLiteral("OK"));
    QCOMPARE(S.Window.size(), WindowSize);
    QCOMPARE(S.Button->geometry(), ButtonGeometry);
    QVERIFY(S.Button->isVisible());
    QVERIFY(S.Button->isEnabled());
    QVERIFY(S.Window.styleSheet().isEmpty() && S.Button->styleSheet().isEmpty());
    QCOMPARE(S.Button->objectName(), QStringLiteral("WButton"));
    // The button still takes a real click after the load.
    QSignalSpy Clicked(S.Button, &QPushButton::clicked);
    QTest::mouseClick(S.Button, Qt::LeftButton);
    QCOMPARE(Clicked.count(), 1);
  }

  // A hostile caption is cut to the cap and cleaned; printf-like texts are shown as they are.
  void LG04_LG05_HostileTextsAreCappedAndShownLiterally() {
    TSample S;
    TQvo_Lang Lang;
    // One mebichar of 'x' with a NUL at index 10. It must come out at exactly MaxTextLength
    // characters with no NUL.
    QString Huge = QString(1024 * 1024, u'x');
    Huge[10] = QChar(0);
    Install(Lang, Tree(QStringLiteral("WSample"), {{QStringLiteral("WLabel/Caption"), Huge},
                                                   {QStringLiteral("WButton/Caption"), QStringLiteral("%1 %n %s%s%s")},
                                                   {QStringLiteral("WCheck/Caption"), QString::fromUtf16(u"\u202Etxt.exe")}}));
    QVERIFY(LoadControl(Lang, &S.Window));
    QCOMPARE(S.Label->text().size(), TQvo_Lang::MaxTextLength);
    QVERIFY(!S.Label->text().contains(QChar(0)));
    // Format markers are shown as written. If they were passed through arg or a printf-style call,
    // they would be replaced or cause a crash.
    QCOMPARE(S.Button->text(), QStringLiteral("%1 %n %s%s%s"));
    // The right-to-left override is kept as text.
    QCOMPARE(S.Check->text(), QString::fromUtf16(u"\u202Etxt.exe"));
    // Showing and grabbing the window proves the texts can be laid out and rendered.
    S.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&S.Window));
    QVERIFY(!S.Window.grab().isNull());
  }

  // Saving after the first and after the second load must give the same tree, so repeating a load
  // must not add items or change the texts again.
  void LoadingTwiceGivesTheSameResult() {
    TSample S;
    TQvo_Lang Lang;
    Install(Lang, Tree(QStringLiteral("WSample"), {{QStringLiteral("WCombo/Items/0"), QStringLiteral("A")},
                                                   {QStringLiteral("WTabs/WTabFrames/Caption"), QStringLiteral("Frames")}}));
    LoadControl(Lang, &S.Window);
    TQvo_Lang First;
    SaveControl(First, &S.Window);
    LoadControl(Lang, &S.Window);
    TQvo_Lang Second;
    SaveControl(Second, &S.Window);
    QVERIFY(First.Son().SameTree(Second.Son()));
  }
};

// The sandbox is constructed before QApplication and destroyed after it.
int main(int argc, char** argv) {
  mozaro::test::TAppSandbox Sandbox;
  QApplication App(argc, argv);
  TLangControlsTest Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_LangControls.moc"
