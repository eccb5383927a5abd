// The format editor.
#include "app/dialogs/EditorPreset.h"

#include "app/dialogs/PageFormatGrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/toolkit/Hint.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/OkCancel.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

namespace {

/// Numbers the new formats for the whole run of the program.
int NewFormatCounter = 0;

}  // namespace

// Owns its own TManagerPreset from the start, so every edit goes to this private copy and the
// caller's catalogue is touched only by ExecuteShow on OK.
TWEditorPreset::TWEditorPreset(QWidget* Parent) : QDialog(Parent), FManager(std::make_unique<TManagerPreset>()) {
  setObjectName(QStringLiteral("WEditorPreset"));
  setWindowTitle(QStringLiteral("Менеджер форматов"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  setMinimumSize(526, 380);

  WPresetList = Named(new QListWidget(this), "WPresetList");
  WPresetCreate = Named(new QPushButton(QStringLiteral("Новый"), this), "WPresetCreate");
  WPresetDrop = Named(new QPushButton(QStringLiteral("Удалить"), this), "WPresetDrop");
  WPresetCreate->setAutoDefault(false);
  WPresetDrop->setAutoDefault(false);

  WEditName = Named(new QLineEdit(this), "WEditName");
  WEditWidth = Named(new QLineEdit(this), "WEditWidth");
  WEditHeight = Named(new QLineEdit(this), "WEditHeight");
  WEditUnits = Named(new QComboBox(this), "WEditUnits");
  WEditQuality = Named(new QComboBox(this), "WEditQuality");
  WEditOrientation = Named(new QComboBox(this), "WEditOrientation");
  // Caps what can be typed into the width and height fields at 12 characters.
  for (QLineEdit* E : {WEditWidth, WEditHeight}) E->setMaxLength(12);

  auto* Form = new QFormLayout;
  // Each label becomes the buddy of its field and is kept in FLabels, so EnableFields can dim the
  // labels together with their fields.
  const auto Row = [&](const char* Name, const QString& Caption, QWidget* Field) {
    auto* L = Named(new QLabel(Caption, this), Name);
    L->setBuddy(Field);
    FLabels.append(L);
    Form->addRow(L, Field);
  };
  Row("WLabelName", QStringLiteral("Заголовок"), WEditName);
  Row("WLabelWidth", QStringLiteral("Ширина стриницы"), WEditWidth);
  Row("WLabelHeight", QStringLiteral("Высота стриницы"), WEditHeight);
  Row("WLabelUnits", QStringLiteral("Единицы"), WEditUnits);
  Row("WLabelQuality", QStringLiteral("Разрешение"), WEditQuality);
  Row("WLabelOrientation", QStringLiteral("Ориентация"), WEditOrientation);

  QDialogButtonBox* Buttons = OkCancelButtons(this, QStringLiteral("ОК"), WOk, WCancel);

  auto* ListButtons = new QHBoxLayout;
  ListButtons->addWidget(WPresetCreate);
  ListButtons->addWidget(WPresetDrop);
  auto* Left = new QVBoxLayout;
  Left->addWidget(WPresetList, 1);
  Left->addLayout(ListButtons);
  auto* Right = new QVBoxLayout;
  Right->addLayout(Form);
  Right->addStretch(1);
  auto* Top = new QHBoxLayout;
  Top->addLayout(Left, 1);
  Top->addLayout(Right, 1);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Top, 1);
  Layout->addWidget(Buttons);
  // A fixed border at the designed minimum (or what the texts need, when more).
  setFixedSize(minimumSize().expandedTo(sizeHint()));

  // A single-shot timer: each Changed call restarts it, so Validate runs once, ValidatorInterval
  // (200) ms after the last edit, not on every keystroke.
  WValidator = Named(new QTimer(this), "WValidator");
  WValidator->setSingleShot(true);
  WValidator->setInterval(ValidatorInterval);
  WHint = Named(new TWHint(this), "WHint");

  connect(WValidator, &QTimer::timeout, this, &TWEditorPreset::Validate);
  connect(WPresetList, &QListWidget::currentRowChanged, this, &TWEditorPreset::SelectPreset);
  connect(WPresetCreate, &QPushButton::clicked, this, &TWEditorPreset::OnCreate);
  connect(WPresetDrop, &QPushButton::clicked, this, &TWEditorPreset::OnDrop);
  connect(WEditName, &QLineEdit::textEdited, this, &TWEditorPreset::OnNameEdited);
  connect(WEditWidth, &QLineEdit::textEdited, this, &TWEditorPreset::OnWidthEdited);
  connect(WEditHeight, &QLineEdit::textEdited, this, &TWEditorPreset::OnHeightEdited);
  connect(WEditUnits, &QComboBox::activated, this, &TWEditorPreset::OnUnitsChanged);
  connect(WEditQuality, &QComboBox::activated, this, &TWEditorPreset::OnQualityChanged);
  connect(WEditOrientation, &QComboBox::activated, this, &TWEditorPreset::OnOrientationChanged);

  LoadWindowTexts(this);
  // Names follow the texts just loaded.
  NameFieldsByLabels(this);
  WPresetList->setAccessibleName(windowTitle());
  // No preset is selected until ExecuteShow picks one, so the fields and "Удалить" start disabled.
  EnableFields(false);
}

TWEditorPreset::~TWEditorPreset() = default;

void TWEditorPreset::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Centres only over a main window that exists and is visible; OK takes the focus only when
  // Validate has enabled it.
  if (QWidget* Main = MainWindow(); Main && Main->isVisible()) CenterControlOver(this, Main);
  if (WOk->isEnabled()) WOk->setFocus();
}

// The order matters: the copy is filled first, the lists are rebuilt from it, SelectPreset(-1)
// clears the fields, and Validate sets OK before the window appears.
bool TWEditorPreset::ExecuteShow(TManagerPreset& Manager) {
  FManager->Assign(Manager);
  FSelected = -1;
  FillLists();
  SelectPreset(-1);
  Validate();
  WHint->Activate();
  const bool Ok = exec() == QDialog::Accepted;
  WHint->Deactivate();
  // Stops a pending check so Validate cannot fire on the closed window.
  WValidator->stop();
  // The selected row is recorded on Cancel as well as on OK.
  FSelected = WPresetList->currentRow();
  if (Ok) Manager.Assign(*FManager);
  return Ok;
}

void TWEditorPreset::FillLists() {
  // Blocking signals keeps currentRowChanged from calling SelectPreset while the list is cleared
  // and refilled; it ends with no row selected and leaves the choice to the caller.
  const QSignalBlocker B1(WPresetList), B2(WEditUnits), B3(WEditQuality), B4(WEditOrientation);
  WPresetList->clear();
  for (const TManagerPagePreset& P : FManager->Page()) WPresetList->addItem(P.Caption());
  WEditUnits->clear();
  for (const TManagerUnitsPreset& E : FManager->Units()) WEditUnits->addItem(E.Caption());
  WEditQuality->clear();
  for (const TManagerQualityPreset& E : FManager->Quality()) WEditQuality->addItem(E.Caption());
  WEditOrientation->clear();
  for (const TManagerOrientationPreset& E : FManager->Orientation()) WEditOrientation->addItem(E.Caption());
  WPresetList->setCurrentRow(-1);
}

// Points into the edited copy's page list at the current row; null when no row is selected or the
// row is past the list's end.
TManagerPagePreset* TWEditorPreset::Current() const {
  const int Row = WPresetList->currentRow();
  return Row >= 0 && Row < FManager->Page().Count() ? &FManager->Page().Items(Row) : nullptr;
}

// WPresetDrop is in this set, so a preset can be deleted only while one is selected.
void TWEditorPreset::EnableFields(bool Enable) {
  for (QWidget* W : std::initializer_list<QWidget*>{WEditName, WEditWidth, WEditHeight, WEditUnits, WEditQuality,
                                                    WEditOrientation, WPresetDrop})
    W->setEnabled(Enable);
  for (QLabel* L : FLabels) L->setEnabled(Enable);
}

// Reached from the list's signal and called directly; the row is set under a blocker, so the
// direct call does not come back here through currentRowChanged.
void TWEditorPreset::SelectPreset(int Index) {
  if (WPresetList->currentRow() != Index) {
    const QSignalBlocker Block(WPresetList);
    WPresetList->setCurrentRow(Index);
  }
  const TManagerPagePreset* P = Current();
  EnableFields(P != nullptr);
  if (!P) {
    WEditName->clear();
    WEditWidth->clear();
    WEditHeight->clear();
    for (QComboBox* C : {WEditUnits, WEditQuality, WEditOrientation}) C->setCurrentIndex(-1);
    FUnits.reset();
    return;
  }
  WEditName->setText(P->Caption());
  WEditUnits->setCurrentIndex(UnitsIndexOf(*FManager, P->Units()));
  WEditQuality->setCurrentIndex(QualityIndexOf(*FManager, P->Quality()));
  WEditOrientation->setCurrentIndex(OrientationIndexOf(*FManager, P->Orientation()));
  const int U = WEditUnits->currentIndex();
  // A units caption that names no catalogue entry gives index -1 and leaves FUnits empty; Validate
  // then marks WEditUnits, and OnUnitsChanged later takes the numbers as they stand.
  FUnits = U >= 0 ? std::optional(FManager->Units().Items(U).Value()) : std::nullopt;
  // Pixels are only a fallback for parsing the numbers; FUnits stays empty, so the preset still
  // counts as having no unit.
  const TGR32_PageFormatUnits Units = FUnits.value_or(TGR32_PageFormatUnits::pfuPx);
  FWidth.SetText(P->Width(), Units);
  FHeight.SetText(P->Height(), Units);
  WEditWidth->setText(P->Width());
  WEditHeight->setText(P->Height());
  // Validate may have disabled "Новый" while the last preset was invalid.
  WPresetCreate->setEnabled(true);
  Changed();
}

// The resolution of the chosen quality entry; nullopt when no entry is chosen or the index is past
// the catalogue.
std::optional<double> TWEditorPreset::SelectedDpi() const {
  const int Q = WEditQuality->currentIndex();
  if (Q < 0 || Q >= FManager->Quality().Count()) return std::nullopt;
  return FManager->Quality().Items(Q).Value();
}

// OK stays off and the old hint stays hidden until the delayed Validate decides again.
void TWEditorPreset::Changed() {
  WOk->setEnabled(false);
  WHint->HideHint();
  WValidator->start();
}

// The list row is renamed as the user types, so the list and the name field always agree.
void TWEditorPreset::OnNameEdited(const QString& Text) {
  TManagerPagePreset* P = Current();
  if (!P) return;
  P->SetCaption(Text);
  if (QListWidgetItem* Item = WPresetList->currentItem()) Item->setText(Text);
  Changed();
}

// The number keeps its current unit; the preset stores the raw text, so invalid text is kept and
// left for Validate to flag.
void TWEditorPreset::OnWidthEdited(const QString& Text) {
  TManagerPagePreset* P = Current();
  if (!P) return;
  FWidth.SetText(Text, FWidth.Units());
  P->SetWidth(Text);
  Changed();
}

void TWEditorPreset::OnHeightEdited(const QString& Text) {
  TManagerPagePreset* P = Current();
  if (!P) return;
  FHeight.SetText(Text, FHeight.Units());
  P->SetHeight(Text);
  Changed();
}

void TWEditorPreset::OnUnitsChanged(int Index) {
  TManagerPagePreset* P = Current();
  if (!P || Index < 0 || Index >= FManager->Units().Count()) return;
  const TGR32_PageFormatUnits Units = FManager->Units().Items(Index).Value();
  if (FUnits) {
    // The sizes keep their length. When one cannot be converted (not a number, or pixels without
    // a resolution) nothing changes, the unit neither: relabelling "210" mm as "210" px would
    // change the format behind the user's back.
    const double Dpi = SelectedDpi().value_or(0);
    TFormatNumber Width = FWidth, Height = FHeight;
    // Both sizes are converted on copies; FWidth and FHeight change only when both succeed, so a
    // failed height leaves the width as it was.
    for (auto [Number, Edit] : {std::pair{&Width, WEditWidth}, std::pair{&Height, WEditHeight}})
      if (!Number->Convert(Units, Dpi)) {
        {
          const QSignalBlocker Block(WEditUnits);
          WEditUnits->setCurrentIndex(UnitsIndexOf(*FManager, P->Units()));
        }
        Validate();
        // With a resolution chosen, the number itself is at fault and the hint points at its
        // field; without one (pixels need a resolution), it points at the resolution list.
        WHint->ShowHint(SelectedDpi() ? static_cast<QWidget*>(Edit) : WEditQuality, Msg(u"LANG_BAD_VALUE"));
        return;
      }
    FWidth = Width;
    FHeight = Height;
    WEditWidth->setText(FWidth.Text());
    WEditHeight->setText(FHeight.Text());
  } else {
    // Without a known unit before, the numbers are taken as they stand in the chosen one.
    FWidth.SetText(WEditWidth->text(), Units);
    FHeight.SetText(WEditHeight->text(), Units);
  }
  // The preset keeps the fields' text and the unit's caption, not the enum value.
  P->SetWidth(WEditWidth->text());
  P->SetHeight(WEditHeight->text());
  P->SetUnits(WEditUnits->itemText(Index));
  FUnits = Units;
  Changed();
}

// Quality and orientation are stored by caption, like the units.
void TWEditorPreset::OnQualityChanged(int Index) {
  TManagerPagePreset* P = Current();
  if (!P || Index < 0) return;
  P->SetQuality(WEditQuality->itemText(Index));
  Changed();
}

void TWEditorPreset::OnOrientationChanged(int Index) {
  TManagerPagePreset* P = Current();
  if (!P || Index < 0) return;
  P->SetOrientation(WEditOrientation->itemText(Index));
  Changed();
}

// The counter is global, so new names keep counting up across runs of the editor, even when
// earlier new presets were cancelled.
void TWEditorPreset::OnCreate() {
  ++NewFormatCounter;
  TManagerPagePreset& P = TManagerPagePreset::Create(FManager.get());
  P.SetCaption(Msg(u"LANG_DEFAULT_PAGE_FORMAT_NAME") + QLatin1Char(' ') + QString::number(NewFormatCounter));
  // Each list's first entry becomes the default; an empty list leaves that property unset.
  if (FManager->Units().Count() > 0) P.SetUnits(FManager->Units().Items(0).Caption());
  if (FManager->Quality().Count() > 0) P.SetQuality(FManager->Quality().Items(0).Caption());
  if (FManager->Orientation().Count() > 0) P.SetOrientation(FManager->Orientation().Items(0).Caption());
  FillLists();
  // FillLists has just cleared the selection; the last row is selected and focus goes to the
  // width.
  SelectPreset(FManager->Page().Count() - 1);
  WEditWidth->setFocus();
}

void TWEditorPreset::OnDrop() {
  const TManagerPagePreset* P = Current();
  if (!P) return;
  // The result of Delete is ignored; the list is rebuilt from the copy either way.
  static_cast<void>(FManager->Delete(P));
  FillLists();
  SelectPreset(-1);
  WHint->HideHint();
  // Checks at once instead of after the pause, so OK reflects the remaining presets immediately.
  Validate();
}

// Only the selected preset's fields are checked, in order, and only the first failure is hinted.
// Example: name "A4", units found, no resolution chosen, so the hint goes on WEditQuality, Valid
// is false, and OK, the list and "Новый" are disabled.
void TWEditorPreset::Validate() {
  WValidator->stop();
  WHint->HideHint();
  bool Valid = true;
  if (Current()) {
    const std::optional<double> Dpi = SelectedDpi();
    const auto Bad = [&](QWidget* Field, QStringView Key) {
      WHint->ShowHint(Field, Msg(Key));
      Valid = false;
    };
    if (WEditName->text().trimmed().isEmpty())
      Bad(WEditName, u"LANG_INPUT_NAME");
    else if (!FUnits)
      Bad(WEditUnits, u"LANG_BAD_VALUE");
    else if (!Dpi)
      Bad(WEditQuality, u"LANG_BAD_VALUE");
    else if (!PageSideValid(WEditWidth->text(), *FUnits, *Dpi))
      Bad(WEditWidth, u"LANG_BAD_VALUE");
    else if (!PageSideValid(WEditHeight->text(), *FUnits, *Dpi))
      Bad(WEditHeight, u"LANG_BAD_VALUE");
  }
  // For every preset, only empty text counts here, not whether the numbers are in range;
  // unselected presets are checked for range only when selected.
  bool Complete = true;
  for (const TManagerPagePreset& P : FManager->Page())
    if (P.Caption().trimmed().isEmpty() || P.Width().trimmed().isEmpty() || P.Height().trimmed().isEmpty())
      Complete = false;
  WOk->setEnabled(Valid && Complete);
  // Locking the list and "Новый" keeps the user on an invalid preset until it is fixed or deleted.
  WPresetList->setEnabled(Valid);
  WPresetCreate->setEnabled(Valid);
}

}  // namespace mozaro::app
