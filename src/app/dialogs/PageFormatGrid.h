// The page-format fields the page-size dialog and the new-project wizard share, made and laid out once.
#pragma once

#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace mozaro::app {

/// Sets the object name (the designed control name) and returns the widget.
template <typename T>
T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(QString::fromLatin1(Name));
  return Widget;
}

/// The format controls under their designed names: WEditPreset, WEditWidth, WEditHeight (at most
/// 12 characters), WEditUnits, WLabelUnits, WEditQuality, WOrientation1Edit, WOrientation2Edit.
struct TPageFormatControls {
  QComboBox* WEditPreset = nullptr;
  QLabel* WUnitsName = nullptr;  ///< hidden: the name a screen reader gives both unit controls
  QLineEdit* WEditWidth = nullptr;
  QLineEdit* WEditHeight = nullptr;
  QComboBox* WEditUnits = nullptr;
  QLabel* WLabelUnits = nullptr;
  QComboBox* WEditQuality = nullptr;
  QRadioButton* WOrientation1Edit = nullptr;
  QRadioButton* WOrientation2Edit = nullptr;
};

/// The captions of the labels, which the two windows word differently.
struct TPageFormatCaptions {
  QString Width;
  QString Height;
  QString Quality;
  QString Units;      ///< the unit label's first text
  QString UnitsName;  ///< the text of WUnitsName
};

/// Makes the controls on Owner and returns them laid out: format, width with the units list,
/// height with the unit label, resolution, and the orientation group (rows 0 to 4, three columns).
QGridLayout* MakePageFormatGrid(QWidget* Owner, TPageFormatControls& Controls, const TPageFormatCaptions& Captions);

/// Names every field of Window that has a label (its buddy) after the label's text as it stands, so
/// that a screen reader speaks the language the window shows. Call it again whenever the window's
/// texts are loaded.
void NameFieldsByLabels(QWidget* Window);

/// NameFieldsByLabels, and the unit list and unit label named after WUnitsName.
void NamePageFormatFields(QWidget* Window, const TPageFormatControls& Controls);

}  // namespace mozaro::app
