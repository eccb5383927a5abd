// The JPEG options of an image export: quality, smoothing and optimal Huffman tables.
#pragma once

#include <QDialog>
#include <QWidget>

#include "components/ImageFile.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace mozaro::app {


/// A labelled slider with a three-character number field beside it (WxxxValue, WxxxEdit, label Wxxx).
/// Moving the slider writes its position into the field; typing an integer moves the slider (clamped
/// to its range), other text is ignored; leaving the field shows the slider's value again.
class TSliderEdit : public QWidget {
  Q_OBJECT
 public:
  /// Name is the stem of the three object names ("WCompress" gives WCompress, WCompressValue and
  /// WCompressEdit). The label sits in the caller's layout: Label().
  TSliderEdit(QWidget* Parent, const QString& Name, const QString& Caption, int Min, int Max, int Value,
              bool WithEdit = true);
  int Value() const;
  void SetValue(int Value);
  QLabel* Label() const { return WLabel; }
  /// Names the slider and the field after the label (again after a language is loaded).
  void NameFromLabel();
  QSlider* Slider() const { return WValue; }
  QLineEdit* Edit() const { return WEdit; }

 private:
  QLabel* WLabel;
  QSlider* WValue;
  QLineEdit* WEdit = nullptr;
};

/// "Параметры сохранения JPEG": the options asked before a page is written as a JPEG file.
class TWSaveAsJpeg : public QDialog {
  Q_OBJECT
 public:
  explicit TWSaveAsJpeg(QWidget* Parent = nullptr);

  /// Shows the dialog filled from Prop. "Сохранить" writes the three values back and gives true;
  /// cancel leaves Prop as it was and gives false.
  bool ExecuteShow(TGR32_ImageEnSaveProp& Prop);

  /// The values the controls hold now.
  void ReadProp(TGR32_ImageEnSaveProp& Prop) const;
  void WriteProp(const TGR32_ImageEnSaveProp& Prop);

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  TSliderEdit* FCompress;
  TSliderEdit* FSmooth;
  QCheckBox* WOptimazeValue;
  QPushButton* WOk;
  QPushButton* WCancel;
};

}  // namespace mozaro::app
