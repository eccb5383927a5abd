// The recovery window.
#include "app/dialogs/Recovery.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

namespace {

// Sets the object name and hands the same pointer back, so a widget can be built, named and stored
// in one expression.
template <typename T>
T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(QLatin1String(Name));
  return Widget;
}

// Makes a label that is never shown and takes no room in the layout. Its text is read only when
// needed, so it holds whatever text the window was given by then.
QLabel* HiddenText(QWidget* Parent, const char* Name, const QString& Text) {
  auto* L = Named(new QLabel(Text, Parent), Name);
  L->hide();
  return L;
}

}  // namespace

// Order matters here. The hidden labels and the column labels must exist before LoadWindowTexts
// runs, and the header is filled after it, so the headings show the loaded texts and not the
// built-in ones.
TWRecovery::TWRecovery(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WRecovery"));
  setWindowTitle(QStringLiteral("Восстановление документов"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  setMinimumSize(640, 320);

  WLabel = Named(new QLabel(QStringLiteral("Программа завершилась, не сохранив эти документы. "
                                           "Их копии можно открыть и сохранить."),
                            this),
                 "WLabel");
  WLabel->setWordWrap(true);
  WCopies = Named(new QTreeWidget(this), "WCopies");
  WCopies->setRootIsDecorated(false);
  WCopies->setUniformRowHeights(true);
  WCopies->setAllColumnsShowFocus(true);
  WCopies->setAccessibleName(windowTitle());
  WLabel->setBuddy(WCopies);

  WRestore = Named(new QPushButton(QStringLiteral("Восстановить"), this), "WRestore");
  WDelete = Named(new QPushButton(QStringLiteral("Удалить"), this), "WDelete");
  WLater = Named(new QPushButton(QStringLiteral("Позже"), this), "WLater");
  WRestore->setDefault(true);
  auto* Buttons = new QDialogButtonBox(this);
  Buttons->addButton(WRestore, QDialogButtonBox::AcceptRole);
  Buttons->addButton(WDelete, QDialogButtonBox::ActionRole);
  Buttons->addButton(WLater, QDialogButtonBox::RejectRole);
  // Restore accepts only for a chosen, undamaged copy. A double-click goes through this same
  // check.
  connect(WRestore, &QPushButton::clicked, this, [this] {
    if (Chosen() >= 0 && !FCopies[Chosen()].Damaged) accept();
  });
  connect(WDelete, &QPushButton::clicked, this, &TWRecovery::DeleteChosen);
  connect(WLater, &QPushButton::clicked, this, &QDialog::reject);
  // Each change of the current row reruns Refresh, so the button states follow the selection.
  connect(WCopies, &QTreeWidget::currentItemChanged, this, &TWRecovery::Refresh);
  connect(WCopies, &QTreeWidget::itemDoubleClicked, WRestore, &QPushButton::click);

  WNeverSaved = HiddenText(this, "WNeverSaved", QStringLiteral("не сохранялся"));
  WDamaged = HiddenText(this, "WDamaged", QStringLiteral("копия повреждена"));
  WDeleteAsk = HiddenText(this, "WDeleteAsk", QStringLiteral("Удалить копию документа? Её нельзя будет восстановить."));
  WDeleteBad = HiddenText(this, "WDeleteBad", QStringLiteral("Копию не удалось удалить."));

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(WLabel);
  Layout->addWidget(WCopies, 1);
  Layout->addWidget(Buttons);

  // The default question puts the copy's title on the first line and the loaded question text on
  // the second; true means delete.
  AskDelete = [this](const TRecoveryCopy& Copy) {
    return TWMessageBox::Ask(this, Msg(u"LANG_WARNING"), QStringLiteral("%1\n%2").arg(Copy.Title, WDeleteAsk->text()));
  };
  // The column headings are hidden labels, so they can carry loaded texts like the other labels.
  QLabel* Columns[] = {HiddenText(this, "WColumnName", QStringLiteral("Документ")),
                       HiddenText(this, "WColumnFile", QStringLiteral("Файл")),
                       HiddenText(this, "WColumnTime", QStringLiteral("Время копии"))};
  LoadWindowTexts(this);
  WCopies->setHeaderLabels({Columns[0]->text(), Columns[1]->text(), Columns[2]->text()});
  // The name and the time are read whole; the file takes the rest and is elided in its middle.
  QHeaderView* Header = WCopies->header();
  // With stretching of the last section off, column 1 alone stretches, and the time column stays
  // the width of its contents.
  Header->setStretchLastSection(false);
  Header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  Header->setSectionResizeMode(1, QHeaderView::Stretch);
  Header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  WCopies->setTextElideMode(Qt::ElideMiddle);
}

TWRecovery::~TWRecovery() = default;

void TWRecovery::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  CenterOverMainWindow(this);
}

// Gives the row index of the current item, or -1 when there is none. It equals the index in
// FCopies because Fill adds one top-level row per copy in list order.
int TWRecovery::Chosen() const {
  const QTreeWidgetItem* Item = WCopies->currentItem();
  return Item ? WCopies->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(Item)) : -1;
}

// Rebuilds every row from FCopies. A damaged copy gets the damaged note after its title and greyed
// text. The tooltip holds the bare path, which is empty for a copy that was never saved.
void TWRecovery::Fill() {
  WCopies->clear();
  // Times are shown in the short format of the default locale.
  const QLocale Locale;
  for (const TRecoveryCopy& Copy : FCopies) {
    auto* Item = new QTreeWidgetItem(WCopies);
    Item->setText(0, Copy.Damaged ? QStringLiteral("%1 (%2)").arg(Copy.Title, WDamaged->text()) : Copy.Title);
    Item->setText(1, Copy.OriginalPath.isEmpty() ? WNeverSaved->text() : Copy.OriginalPath);
    Item->setToolTip(1, Copy.OriginalPath);
    Item->setText(2, Locale.toString(Copy.Time, QLocale::ShortFormat));
    if (Copy.Damaged)
      for (int Column = 0; Column < 3; ++Column) Item->setForeground(Column, palette().brush(QPalette::Disabled, QPalette::Text));
  }
  if (WCopies->topLevelItemCount() > 0) WCopies->setCurrentItem(WCopies->topLevelItem(0));
  // Called directly because an empty list selects nothing, and then no row change would disable
  // the buttons.
  Refresh();
}

void TWRecovery::Refresh() {
  const int I = Chosen();
  WRestore->setEnabled(I >= 0 && !FCopies[I].Damaged);
  WDelete->setEnabled(I >= 0);
  (WRestore->isEnabled() ? WRestore : WLater)->setDefault(true);
}

void TWRecovery::DeleteChosen() {
  const int I = Chosen();
  // With no AskDelete set, the copy is deleted without a question.
  if (I < 0 || (AskDelete && !AskDelete(FCopies[I]))) return;
  // If removal fails, the copy stays in the list and the window stays open.
  if (!RemoveRecoveryCopy(FCopies[I].Archive)) {
    ShowWarning(this, WDeleteBad->text() + QLatin1Char('\n') + FCopies[I].Archive);
    return;
  }
  FCopies.removeAt(I);
  // Deleting the last copy closes the window as "Позже", so ExecuteShow returns nothing.
  if (FCopies.isEmpty()) {
    reject();
    return;
  }
  Fill();
  // The selection stays on the same row, or moves to the new last row. For example, with 3 copies,
  // deleting row 2 leaves 2 copies and selects row min(2, 1) = 1.
  WCopies->setCurrentItem(WCopies->topLevelItem(std::min(I, int(FCopies.size()) - 1)));
}

std::optional<TRecoveryCopy> TWRecovery::ExecuteShow(const QList<TRecoveryCopy>& Copies) {
  FCopies = Copies;
  Fill();
  // With no copies the window is never shown.
  if (FCopies.isEmpty() || exec() != QDialog::Accepted) return std::nullopt;
  const int I = Chosen();
  // Checked again after exec, since accept is reached only through the restore button's guard but
  // the row could still be damaged or unset.
  if (I < 0 || FCopies[I].Damaged) return std::nullopt;
  return FCopies[I];
}

}  // namespace mozaro::app
