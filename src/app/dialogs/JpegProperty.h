// The JPEG quality preview: the page beside its JPEG form, zoomed and scrolled together.
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <QStringList>

#include "components/ImageFile.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace mozaro::app {

class TSliderEdit;

/// A view of one picture at 10 % to 1600 %, scrolled by its scroll bars, the wheel or a drag; Ctrl +
/// wheel, "+" and "-" zoom. Paints only the part of the picture that is visible. It shows the
/// picture it is given and does not own it.
class TJpegImageView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int MinZoom = 10;
  static constexpr int MaxZoom = 1600;

  explicit TJpegImageView(QWidget* Parent = nullptr);
  /// Image must outlive its showing here (null shows nothing).
  void SetImage(const QImage* Image);
  /// The picture stretched behind the image (null or empty: the plain dark background).
  void SetBackground(const QImage& Picture);
  int Zoom() const { return FZoom; }
  /// Zoom in percent, clamped to MinZoom–MaxZoom, keeping the picture point under Anchor (viewport
  /// coordinates; the centre when null) in place.
  void SetZoom(int Percent, QPoint Anchor = QPoint(-1, -1));
  /// Scroll position (the scroll bars' values).
  QPoint Scroll() const;
  void SetScroll(QPoint Position);
  /// The picture's rectangle that the last paint drew (empty before the first paint).
  QRect LastPainted() const { return FLastPainted; }

 signals:
  void ZoomChanged(int Percent, QPoint Anchor);
  void Scrolled(QPoint Position);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  QSize ScaledSize() const;
  void UpdateBars();
  const QImage* FImage = nullptr;
  QImage FBackground;
  QImage FBackgroundScaled;  // FBackground at the viewport's size, made when the size changes
  int FZoom = 100;
  QPoint FDragFrom;
  QPoint FDragScroll;
  bool FDragging = false;
  QRect FLastPainted;
};

/// The current skin's background picture ("Background.jpg" of the folder in the "Skin" setting), or an
/// empty path when the skin has none.
QString SkinBackgroundFile();

/// "Настройка качества JPEG": the rendered page (left) and the same page after JPEG compression at
/// full resolution (right) with their sizes, both over the skin's background picture; the right side
/// changes only on "Просмотр". The JPEG is made in memory; the dialog holds the page and the decoded
/// JPEG, nothing more. Centred over its parent's window when shown.
class TWJpegProperty : public QDialog {
  Q_OBJECT
 public:
  explicit TWJpegProperty(QWidget* Parent = nullptr);

  /// Shows the dialog for Image (made 24-bit). True with FileName() set when a file was written;
  /// false with FileName() empty otherwise. Both pictures are released when it closes.
  bool ExecuteShow(QImage Image);
  /// Encodes the left picture with the controls' values and shows the result on the right.
  void ExecuteRefresh();
  /// Files the saved JPEG must never replace (the photos of the project).
  void SetUsedFiles(const QStringList& Files) { FUsedFiles = Files; }
  QString FileName() const { return FFileName; }

  /// The settings the controls hold now.
  TGR32_ImageEnSaveProp Prop() const;
  /// Byte size of the JPEG shown on the right.
  qsizetype JpegBytes() const { return FJpegBytes; }
  const QImage& Source() const { return FSource; }
  const QImage& Jpeg() const { return FJpeg; }

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void Save();
  QLabel* WSrcLabel;
  QLabel* WDstLabel;
  TJpegImageView* WSrcImage;
  TJpegImageView* WDstImage;
  QLabel* WSrcSize;
  QLabel* WDstSize;
  TSliderEdit* FCompress;
  TSliderEdit* FSmooth;
  QCheckBox* WOptimazeValue;
  QPushButton* WPreview;
  QPushButton* WSave;
  QPushButton* WCancel;
  QImage FSource;
  QImage FJpeg;
  qsizetype FJpegBytes = 0;
  QString FFileName;
  QStringList FUsedFiles;
};

}  // namespace mozaro::app
