// The template-install dialog.
#include "app/dialogs/TemplateInstall.h"

#include "app/dialogs/PageFormatGrid.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/toolkit/OkCancel.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"
#include "catalogues/TQvo_Lang.h"
#include "storage/TManagerFolder.h"

#include <algorithm>

namespace mozaro::app {

namespace {

// This array is indexed by the type combo: 0 ("Оформление") is "Template/" and 1 ("Расположение")
// is "Layout/". Its order must match the items added to WTypeSelect.
const char* const TypeFolders[] = {"Template/", "Layout/"};

}  // namespace

TWTemplateInstall::TWTemplateInstall(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WTemplateInstall"));
  setWindowTitle(QStringLiteral("Установка шаблона"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  WLabel = new QLabel(QStringLiteral("Установить шаблон в коллекцию программы?"), this);
  WLabel->setObjectName(QStringLiteral("WLabel"));
  WTypeSelect = new QComboBox(this);
  WTypeSelect->setObjectName(QStringLiteral("WTypeSelect"));
  WTypeSelect->addItems({QStringLiteral("Оформление"), QStringLiteral("Расположение")});
  WGroupSelect = new QComboBox(this);
  WGroupSelect->setObjectName(QStringLiteral("WGroupSelect"));
  auto* TypeLabel = new QLabel(QStringLiteral("Тип шаблона"), this);
  TypeLabel->setObjectName(QStringLiteral("WTypeLabel"));
  TypeLabel->setBuddy(WTypeSelect);
  auto* GroupLabel = new QLabel(QStringLiteral("Группа"), this);
  GroupLabel->setObjectName(QStringLiteral("WGroupLabel"));
  GroupLabel->setBuddy(WGroupSelect);

  QDialogButtonBox* Buttons = OkCancelButtons(this, QStringLiteral("Установить"), WOk, WCancel);

  auto* Form = new QFormLayout;
  Form->addRow(TypeLabel, WTypeSelect);
  Form->addRow(GroupLabel, WGroupSelect);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(WLabel);
  Layout->addLayout(Form);
  Layout->addWidget(Buttons);
  // The fixed-size constraint makes the window follow its contents, so it resizes as the group
  // names change.
  Layout->setSizeConstraint(QLayout::SetFixedSize);

  // A new template type refills the groups. The group handler keeps OK enabled only while a group
  // is selected.
  connect(WTypeSelect, &QComboBox::currentIndexChanged, this, &TWTemplateInstall::FillCategories);
  connect(WGroupSelect, &QComboBox::currentIndexChanged, this, [this](int Index) { WOk->setEnabled(Index >= 0); });
  // The categories are data, not texts: they are filled after the window's texts, on every run.
  LoadWindowTexts(this);
  NameFieldsByLabels(this);  // names follow the texts just loaded
  // OK stays disabled until FillCategories lists at least one group.
  WOk->setEnabled(false);
}

// FCategories and the combo are filled in the same order, so a combo index also indexes
// FCategories. qBound turns an index of -1 into 0.
void TWTemplateInstall::FillCategories() {
  FCategories.clear();
  const int Type = qBound(0, WTypeSelect->currentIndex(), 1);
  QStringList Paths;
  ManagerFolder().EnumPath(Paths, QString::fromLatin1(TypeFolders[Type]),
                           TManagerFolderFlag{mffBase, mffAdvance, mffSubFolder});
  ManagerFolder().EnumExpand(Paths, TManagerFolderFlag{mffBase, mffAdvance});
  const QSignalBlocker Block(WGroupSelect);
  WGroupSelect->clear();
  for (const QString& P : Paths) {
    FCategories.append(FolderNormalize(P));
    WGroupSelect->addItem(LanguageFolderCaption(FolderNormalize(P)));
  }
  WGroupSelect->setCurrentIndex(FCategories.isEmpty() ? -1 : 0);
  WOk->setEnabled(!FCategories.isEmpty());
}

QString LanguageFolderCaption(const QString& FolderPath) {
  // A folder the user made has no entry: its name is what the user called it, the path is not.
  QString Own = FolderPath;
  while (Own.endsWith(u'/') || Own.endsWith(u'\\')) Own.chop(1);
  // Trailing separators are stripped and the last component is kept, so "Template/Cards/" gives
  // "Cards". When there is no separator, lastIndexOf gives -1, and +1 keeps the whole string.
  Own = Own.mid(std::max(Own.lastIndexOf(u'/'), Own.lastIndexOf(u'\\')) + 1);
  // A path made only of separators leaves Own empty, so the full path is passed instead.
  return Lang().FolderName(FolderPath, Own.isEmpty() ? FolderPath : Own);
}

QString TWTemplateInstall::BasePath(const QDateTime& Time) const {
  const int Index = WGroupSelect->currentIndex();
  // With no group selected, the result is empty.
  if (Index < 0 || Index >= FCategories.size()) return {};
  // The name is the group path plus a 17-digit stamp (year, month, day, hour, minute, second,
  // milliseconds), so installs at least a millisecond apart get different names.
  return ManagerFolder().PathCollapse(FCategories[Index] + Time.toString(QStringLiteral("yyyyMMddhhmmsszzz")),
                                      TManagerFolderFlag{mffAdvance, mffOverride});
}

void TWTemplateInstall::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The dialog is centred only after the base show, so that its size is known; OK takes the focus
  // only when a group exists.
  if (parentWidget()) CenterControlOver(this, parentWidget()->window());
  if (WOk->isEnabled()) WOk->setFocus();
}

QString TWTemplateInstall::ExecuteShow() {
  // The groups are refilled on every run, so folders added since the last run are listed. The
  // result is empty on cancel.
  FillCategories();
  if (exec() != QDialog::Accepted) return {};
  return BasePath(QDateTime::currentDateTime());
}

QString TWTemplateInstall::Ask(QWidget* Parent) {
  TWTemplateInstall Dialog(Parent);
  return Dialog.ExecuteShow();
}

}  // namespace mozaro::app
