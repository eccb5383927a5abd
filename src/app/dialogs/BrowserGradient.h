// The gradient browser: chooses a gradient from the gallery or designs one.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

namespace mozaro {
class TGR32_Gradient;
}  // namespace mozaro

namespace mozaro::app {

class ThumbnailView;
class TGradientBox;

/// "Выбор градиента" (WBrowserGradient): the page control WPage with the gallery tab WGallery
/// (thumbnails WGalerryImages of every "Gradient" data folder, the user's first; WGalleryCreate,
/// WGalleryEdit, WGalleryDelete) and the editor tab WCustom (the preview WCustomImage, the style list
/// WCustomTypeValue, seven stop rows WCustomColor1…7 with their WCustomColorNEdit and
/// WCustomColorNRemove buttons, WCustomColorAdd, WCustomReverseValue, WCustomShiftValue,
/// WCustomAngleValue, WCustomSave). The window works on a copy without history; OK hands the caller
/// the selected gallery gradient (the user's copy first) or, otherwise, the copy. A gradient is taken
/// over only when its file reads; a failed save or load says so and keeps the window open. Showing the
/// editor changes nothing: the copy takes a control's value only when the user changes that control.
/// Only the user's gallery items can be edited or deleted; saves go to the user's "Gradient/" folder
/// as a ".son" file and its 512 × 512 ".png" preview, written in that order. More than seven stops:
/// the rows show the first seven, a line (WCustomColorsMore) counts the others, which are kept and
/// drawn. Previews are drawn over a grey
/// checkerboard, so transparent stops show as such.
class TWBrowserGradient : public QDialog {
  Q_OBJECT
 public:
  /// Rows of the stop editor.
  static constexpr int ColorRows = 7;
  /// Side of the gallery's preview pictures.
  static constexpr int PreviewSize = 512;

  explicit TWBrowserGradient(QWidget* Parent = nullptr);
  ~TWBrowserGradient() override;

  /// Runs the window on Gradient; on OK Gradient has been assigned the choice.
  void ExecuteShow(TGR32_Gradient& Gradient);

  /// The working copy (for the window's own preview and tests).
  const TGR32_Gradient& WorkingGradient() const { return *FGradient; }

  /// Draws Gradient over a grey checkerboard of Width × Height pixels: the picture the editor and the
  /// gallery show.
  static QImage PreviewImage(const TGR32_Gradient& Gradient, int Width, int Height);

 public slots:
  /// OK: takes the selected gallery gradient first; stays open (with a message) when its file
  /// cannot be read.
  void accept() override;

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void RefreshGallery();
  void RefreshEditor();
  void LoadEditorControls();
  void UpdateGalleryButtons();
  void OnTabChanged(int Index);
  void OnStyleChanged(int Index);
  void OnShiftChanged(int Value);
  void OnAngleChanged(int Value);
  void OnReverseChanged(bool Checked);
  void OnColorEdit(int Row);
  void OnColorRemove(int Row);
  void OnColorAdd();
  void OnCreate();
  void OnEdit();
  void OnDelete();
  void OnSave();
  void Edited();
  /// The selected gallery item's ".son" file with the user's copy first; empty when nothing is
  /// selected.
  QString SelectedGradientFile() const;
  /// Reads File into Target; on failure says so and returns false.
  bool LoadOrWarn(const QString& File, TGR32_Gradient& Target);
  QString Text(const char* Name) const;
  QString StyleCaption(int Style) const;
  void NameControls();

  std::unique_ptr<TGR32_Gradient> FGradient;  // the working copy, without history
  QString FName;                              // title of the gallery gradient being edited
  bool FSaved = true;

  QTabWidget* WPage;
  QWidget* WGallery;
  QWidget* WCustom;
  ThumbnailView* WGalerryImages;
  QPushButton* WGalleryCreate;
  QPushButton* WGalleryEdit;
  QPushButton* WGalleryDelete;
  TGradientBox* WCustomImage;
  QComboBox* WCustomTypeValue;
  QGroupBox* WCustomColors;
  std::array<QWidget*, ColorRows> WColorRow{};
  std::array<QLabel*, ColorRows> WColorLabel{};
  std::array<QPushButton*, ColorRows> WColorEdit{};
  std::array<QPushButton*, ColorRows> WColorRemove{};
  QLabel* WCustomColorsMore;
  QPushButton* WCustomColorAdd;
  QCheckBox* WCustomReverseValue;
  QSlider* WCustomShiftValue;
  QSlider* WCustomAngleValue;
  QPushButton* WCustomSave;
  QPushButton* WOk;
  QPushButton* WCancel;
};

}  // namespace mozaro::app
