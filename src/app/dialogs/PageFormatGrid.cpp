// The page-format fields shared by the page-size dialog and the new-project wizard.
#include "app/dialogs/PageFormatGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace mozaro::app {

// Every control is parented to Owner. The grid is returned without a parent, so the caller must
// place it in a layout of its own.
QGridLayout* MakePageFormatGrid(QWidget* Owner, TPageFormatControls& C, const TPageFormatCaptions& Captions) {
  C.WEditPreset = Named(new QComboBox(Owner), "WEditPreset");
  C.WEditWidth = Named(new QLineEdit(Owner), "WEditWidth");
  C.WEditHeight = Named(new QLineEdit(Owner), "WEditHeight");
  for (QLineEdit* E : {C.WEditWidth, C.WEditHeight}) E->setMaxLength(12);
  C.WEditUnits = Named(new QComboBox(Owner), "WEditUnits");
  C.WLabelUnits = Named(new QLabel(Captions.Units, Owner), "WLabelUnits");
  C.WEditQuality = Named(new QComboBox(Owner), "WEditQuality");
  C.WOrientation1Edit = Named(new QRadioButton(Owner), "WOrientation1Edit");
  C.WOrientation2Edit = Named(new QRadioButton(Owner), "WOrientation2Edit");

  C.WUnitsName = Named(new QLabel(Captions.UnitsName, Owner), "WUnitsName");
  // The hidden label shows nothing; it only carries a text that can be loaded, which
  // NamePageFormatFields uses as the spoken name of both unit controls.
  C.WUnitsName->hide();
  // Every label made here gets its field as buddy, and NameFieldsByLabels relies on that to name
  // the fields.
  const auto Label = [Owner](const char* Name, const QString& Caption, QWidget* Buddy) {
    auto* L = Named(new QLabel(Caption, Owner), Name);
    L->setBuddy(Buddy);
    return L;
  };
  auto* Grid = new QGridLayout;
  Grid->addWidget(Label("WLabelPreset", QStringLiteral("Формат страницы:"), C.WEditPreset), 0, 0);
  Grid->addWidget(C.WEditPreset, 0, 1, 1, 2);
  Grid->addWidget(Label("WLabelWidth", Captions.Width, C.WEditWidth), 1, 0);
  Grid->addWidget(C.WEditWidth, 1, 1);
  Grid->addWidget(C.WEditUnits, 1, 2);
  Grid->addWidget(Label("WLabelHeight", Captions.Height, C.WEditHeight), 2, 0);
  Grid->addWidget(C.WEditHeight, 2, 1);
  Grid->addWidget(C.WLabelUnits, 2, 2);
  Grid->addWidget(Label("WLabelQuality", Captions.Quality, C.WEditQuality), 3, 0);
  Grid->addWidget(C.WEditQuality, 3, 1, 1, 2);
  auto* Orientation = Named(new QGroupBox(QStringLiteral("Ориентация:"), Owner), "WOrientationGroup");
  auto* OrientationLayout = new QHBoxLayout(Orientation);
  OrientationLayout->addWidget(C.WOrientation1Edit);
  OrientationLayout->addWidget(C.WOrientation2Edit);
  OrientationLayout->addStretch(1);
  Grid->addWidget(Orientation, 4, 0, 1, 3);
  // Names the fields from the captions as they stand now; callers repeat this after loading the
  // window's texts.
  NamePageFormatFields(Owner, C);
  return Grid;
}

void NameFieldsByLabels(QWidget* Window) {
  // findChildren searches recursively, so labels inside group boxes and nested widgets are
  // included too.
  for (const QLabel* L : Window->findChildren<QLabel*>())
    if (QWidget* Buddy = L->buddy()) Buddy->setAccessibleName(L->text());
}

void NamePageFormatFields(QWidget* Window, const TPageFormatControls& C) {
  NameFieldsByLabels(Window);
  // Neither unit control has a buddy label, so both take WUnitsName's text.
  C.WEditUnits->setAccessibleName(C.WUnitsName->text());
  C.WLabelUnits->setAccessibleName(C.WUnitsName->text());
}

}  // namespace mozaro::app
