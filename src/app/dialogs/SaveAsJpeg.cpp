// The JPEG options of an image export.
#include "app/dialogs/SaveAsJpeg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/toolkit/EnterInFields.h"
#include "app/toolkit/OkCancel.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

TSliderEdit::TSliderEdit(QWidget* Parent, const QString& Name, const QString& Caption, int Min, int Max, int Value,
                         bool WithEdit)
    : QWidget(Parent) {
  // The label is parented to Parent, not to this widget, so the caller can place it in its own
  // layout column. It takes Name itself as its object name.
  WLabel = new QLabel(Caption, Parent);
  WLabel->setObjectName(Name);
  WValue = new QSlider(Qt::Horizontal, this);
  WValue->setObjectName(Name + QStringLiteral("Value"));
  WValue->setRange(Min, Max);
  WValue->setTickPosition(QSlider::TicksBelow);
  // Ticks and Page Up/Down both move by 10, so a range of 1..100 shows ten steps.
  WValue->setTickInterval(10);
  WValue->setPageStep(10);
  WValue->setValue(Value);
  WValue->setMinimumWidth(220);
  WLabel->setBuddy(WValue);
  auto* Row = new QHBoxLayout(this);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->addWidget(WValue, 1);
  if (WithEdit) {
    WEdit = new QLineEdit(this);
    WEdit->setObjectName(Name + QStringLiteral("Edit"));
    // Three characters fit every value up to 100. The width allows for four zeros plus 12 pixels.
    WEdit->setMaxLength(3);
    WEdit->setAlignment(Qt::AlignRight);
    WEdit->setFixedWidth(WEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    WEdit->setText(QString::number(Value));
    Row->addWidget(WEdit);
    // setText does not emit textEdited, so updating the field from the slider cannot loop back
    // into the slider.
    connect(WValue, &QSlider::valueChanged, WEdit, [this](int V) {
      // The field follows the slider, except while the user is typing into it.
      if (!WEdit->hasFocus()) WEdit->setText(QString::number(V));
    });
    // Typing "42" moves the slider to 42, and "150" is clamped by QSlider to its maximum. Text
    // such as "abc" or "" changes nothing.
    connect(WEdit, &QLineEdit::textEdited, WValue, [this](const QString& Text) {
      bool Ok = false;
      const int V = Text.trimmed().toInt(&Ok);
      if (Ok) WValue->setValue(V);
    });
    // After "150" was typed into a 1..100 slider, the field shows "100" once Enter is pressed or
    // focus leaves.
    connect(WEdit, &QLineEdit::editingFinished, this, [this] { WEdit->setText(QString::number(WValue->value())); });
  }
}

// Called after the texts are loaded, so the accessible names carry the loaded caption.
void TSliderEdit::NameFromLabel() {
  WValue->setAccessibleName(WLabel->text());
  if (WEdit) WEdit->setAccessibleName(WLabel->text());
}

int TSliderEdit::Value() const { return WValue->value(); }

void TSliderEdit::SetValue(int Value) {
  WValue->setValue(Value);
  // The field is written directly for two reasons: the slider emits nothing when the value is
  // unchanged, and its handler skips a focused field. Reading the value back gives the clamped
  // number.
  if (WEdit) WEdit->setText(QString::number(WValue->value()));
}

TWSaveAsJpeg::TWSaveAsJpeg(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WSaveAsJpeg"));
  setWindowTitle(QStringLiteral("Параметры сохранения JPEG"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  // A default-constructed property set supplies the starting positions until WriteProp fills them
  // from the caller.
  const TGR32_ImageEnSaveProp Defaults;
  FCompress = new TSliderEdit(this, QStringLiteral("WCompress"), QStringLiteral("Качество"), 1, 100,
                              Defaults.JPEG.Compress);
  FSmooth = new TSliderEdit(this, QStringLiteral("WSmooth"), QStringLiteral("Сглаживание"), 0, 100,
                            Defaults.JPEG.Smooth);
  WOptimazeValue = new QCheckBox(QStringLiteral("Оптимальный алгоритм сжатия"), this);
  WOptimazeValue->setObjectName(QStringLiteral("WOptimazeValue"));
  WOptimazeValue->setChecked(Defaults.JPEG.Optimaze);

  // WOk and WCancel are used after this call; showEvent gives WOk the focus.
  QDialogButtonBox* Buttons = OkCancelButtons(this, QStringLiteral("Сохранить"), WOk, WCancel);

  auto* Grid = new QGridLayout;
  Grid->addWidget(FCompress->Label(), 0, 0);
  Grid->addWidget(FCompress, 0, 1);
  Grid->addWidget(FSmooth->Label(), 1, 0);
  Grid->addWidget(FSmooth, 1, 1);
  Grid->addWidget(WOptimazeValue, 2, 0, 1, 2);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Grid);
  Layout->addSpacing(6);
  Layout->addWidget(Buttons);
  // With a fixed size constraint, the dialog takes its layout's size and cannot be resized.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  KeepEnterInFields(this);
  LoadWindowTexts(this);
  // Runs after LoadWindowTexts, so the accessible names use the loaded captions.
  FCompress->NameFromLabel();
  FSmooth->NameFromLabel();
  WOptimazeValue->setAccessibleName(WOptimazeValue->text());
}

void TWSaveAsJpeg::ReadProp(TGR32_ImageEnSaveProp& Prop) const {
  Prop.JPEG.Compress = FCompress->Value();
  Prop.JPEG.Smooth = FSmooth->Value();
  Prop.JPEG.Optimaze = WOptimazeValue->isChecked();
}

void TWSaveAsJpeg::WriteProp(const TGR32_ImageEnSaveProp& Prop) {
  FCompress->SetValue(Prop.JPEG.Compress);
  FSmooth->SetValue(Prop.JPEG.Smooth);
  WOptimazeValue->setChecked(Prop.JPEG.Optimaze);
}

bool TWSaveAsJpeg::ExecuteShow(TGR32_ImageEnSaveProp& Prop) {
  // Prop is read back only on acceptance, so on cancel it keeps its values.
  WriteProp(Prop);
  if (exec() != QDialog::Accepted) return false;
  ReadProp(Prop);
  return true;
}

void TWSaveAsJpeg::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Runs after the base handler, so the dialog is shown before it is centred. Focus then goes to
  // the save button.
  CenterOverOwner(this);
  WOk->setFocus();
}

}  // namespace mozaro::app
