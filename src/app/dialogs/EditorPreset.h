// The format editor: adds, changes and removes the page presets of a catalogue.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>

#include "app/dialogs/FormatFields.h"
#include "catalogues/TManagerPreset.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace mozaro::app {

class TWHint;

/// "Менеджер форматов": the page presets of a catalogue in a list (WPresetList, with WPresetCreate
/// "Новый" and WPresetDrop "Удалить"), and the selected one's name, width, height, units, resolution
/// and orientation. It edits a copy of the catalogue and hands it over only on OK, so "Отмена" leaves
/// the catalogue as it was. The width and height are checked 200 ms after the last change (100 to
/// 10000 pixels at the chosen resolution); "ОК" is enabled only while the selected preset is valid
/// and every preset has a name, a width and a height. A preset whose units or resolution caption
/// names no entry of the catalogue has no unit to measure in: the list is left unselected and marked
/// "Недопустимое значение" until the user picks an entry, and the numbers are then taken as they
/// stand in it.
class TWEditorPreset : public QDialog {
  Q_OBJECT
 public:
  static constexpr int ValidatorInterval = 200;

  explicit TWEditorPreset(QWidget* Parent = nullptr);
  ~TWEditorPreset() override;

  /// Runs the editor on a copy of Manager; on OK Manager takes the edited catalogue and the result is
  /// true (the opener then saves it). Cancel, Escape and the title bar's close change nothing.
  bool ExecuteShow(TManagerPreset& Manager);
  /// The page preset selected when the editor closed (index in the catalogue), -1 for none.
  int SelectedIndex() const { return FSelected; }

  /// The copy being edited (while running, and after the run until the next one).
  const TManagerPreset& Edited() const { return *FManager; }

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FillLists();
  void SelectPreset(int Index);
  TManagerPagePreset* Current() const;
  void Changed();
  void OnNameEdited(const QString& Text);
  void OnWidthEdited(const QString& Text);
  void OnHeightEdited(const QString& Text);
  void OnUnitsChanged(int Index);
  void OnQualityChanged(int Index);
  void OnOrientationChanged(int Index);
  void OnCreate();
  void OnDrop();
  void Validate();
  std::optional<double> SelectedDpi() const;
  void EnableFields(bool Enable);

  QListWidget* WPresetList;
  QPushButton* WPresetCreate;
  QPushButton* WPresetDrop;
  QLineEdit* WEditName;
  QLineEdit* WEditWidth;
  QLineEdit* WEditHeight;
  QComboBox* WEditUnits;
  QComboBox* WEditQuality;
  QComboBox* WEditOrientation;
  QList<QLabel*> FLabels;
  QPushButton* WOk;
  QPushButton* WCancel;
  QTimer* WValidator;
  TWHint* WHint;

  std::unique_ptr<TManagerPreset> FManager;
  std::optional<TGR32_PageFormatUnits> FUnits;  // unit of the width and height fields
  TFormatNumber FWidth;
  TFormatNumber FHeight;
  int FSelected = -1;
};

}  // namespace mozaro::app
