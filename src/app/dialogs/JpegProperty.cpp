// The JPEG quality preview.
#include "app/dialogs/JpegProperty.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/dialogs/SaveAsImage.h"
#include "app/dialogs/SaveAsJpeg.h"
#include "app/toolkit/EnterInFields.h"
#include "app/toolkit/Global.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/Settings.h"
#include "app/toolkit/WindowTexts.h"
#include "export/ExportImage.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

// ------------------------------------------------------------------ view

TJpegImageView::TJpegImageView(QWidget* Parent) : QAbstractScrollArea(Parent) {
  // Strong focus lets a click or Tab give the view the keyboard, so the "+", "-" and "0" keys
  // handled in keyPressEvent reach it.
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::StyledPanel);
  // paintEvent fills every pixel of the area it repaints, with either the dark colour or the
  // stretched background, so Qt need not clear the viewport first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(Qt::OpenHandCursor);
  setMinimumSize(240, 200);
  // Every change of either bar emits Scrolled with both values, whether it comes from a drag, the
  // wheel, SetScroll or the bar itself. The dialog forwards it to the other view, and the echo
  // stops because setValue emits nothing when the value is unchanged.
  const auto Emit = [this] { emit Scrolled(Scroll()); };
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, Emit);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, Emit);
}

// Clearing the cached copy makes the next paint rescale the new picture. An empty QImage is 0 x 0,
// which never equals the viewport's size.
void TJpegImageView::SetBackground(const QImage& Picture) {
  FBackground = Picture;
  FBackgroundScaled = QImage();
  viewport()->update();
}

// A null picture is stored as no picture, so ScaledSize and paintEvent need to test FImage only.
// The caller keeps the image alive.
void TJpegImageView::SetImage(const QImage* Image) {
  FImage = Image && !Image->isNull() ? Image : nullptr;
  UpdateBars();
  viewport()->update();
}

// The image's size times the zoom, rounded. Example: a 1000 x 600 image at 150 % is 1500 x 900; at
// 10 % it is 100 x 60.
QSize TJpegImageView::ScaledSize() const {
  if (!FImage) return {};
  return QSize(int(std::lround(double(FImage->width()) * FZoom / 100)),
               int(std::lround(double(FImage->height()) * FZoom / 100)));
}

// Each bar runs from 0 to how far the scaled picture overhangs the viewport. A smaller picture
// gets a range of 0, and paintEvent centres it. Example: 1500 wide in a 600 wide viewport gives a
// range of 0–900, a page step of 600 and a single step of 30.
void TJpegImageView::UpdateBars() {
  const QSize Scaled = ScaledSize(), Port = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, Scaled.width() - Port.width()));
  verticalScrollBar()->setRange(0, std::max(0, Scaled.height() - Port.height()));
  horizontalScrollBar()->setPageStep(Port.width());
  verticalScrollBar()->setPageStep(Port.height());
  horizontalScrollBar()->setSingleStep(std::max(1, Port.width() / 20));
  verticalScrollBar()->setSingleStep(std::max(1, Port.height() / 20));
}

QPoint TJpegImageView::Scroll() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

void TJpegImageView::SetScroll(QPoint Position) {
  horizontalScrollBar()->setValue(Position.x());
  verticalScrollBar()->setValue(Position.y());
}

// The clamp comes before the equality test, so a request beyond 1600 % while already at 1600 %
// returns without emitting. This also ends the zoom echo between two linked views.
void TJpegImageView::SetZoom(int Percent, QPoint Anchor) {
  Percent = std::clamp(Percent, MinZoom, MaxZoom);
  if (Percent == FZoom) return;
  const QSize Port = viewport()->size();
  if (Anchor.x() < 0 || Anchor.y() < 0) Anchor = QPoint(Port.width() / 2, Port.height() / 2);
  // The picture point under the anchor stays under it.
  const QSize Old = ScaledSize();
  // Ox and Oy are where the picture's left and top edges lie in viewport coordinates: the centring
  // margin when the picture is narrower than the viewport, otherwise minus the scroll.
  const double Ox = Old.width() < Port.width() ? (Port.width() - Old.width()) / 2.0 : -Scroll().x();
  const double Oy = Old.height() < Port.height() ? (Port.height() - Old.height()) / 2.0 : -Scroll().y();
  // Px and Py are the unscaled picture point under the anchor. Example: anchor x 300 with scroll
  // 200 at 100 % gives Px 500. At 200 % the new scroll is 500·2−300 = 700, so that point is drawn
  // at x 1000−700 = 300 again.
  const double Px = (Anchor.x() - Ox) * 100 / FZoom, Py = (Anchor.y() - Oy) * 100 / FZoom;
  FZoom = Percent;
  // The bars get their new ranges before SetScroll, because setValue clamps to the current range
  // and the old one could cut the new position short.
  UpdateBars();
  // When the picture becomes smaller than the viewport, the range is 0, so the scroll is clamped
  // to 0 and paintEvent centres it.
  SetScroll(QPoint(int(std::lround(Px * FZoom / 100 - Anchor.x())), int(std::lround(Py * FZoom / 100 - Anchor.y()))));
  viewport()->update();
  // The other view receives the same percent and anchor. When it emits back, this view's SetZoom
  // returns early because the percent already matches.
  emit ZoomChanged(FZoom, Anchor);
}

void TJpegImageView::paintEvent(QPaintEvent* Event) {
  QPainter Painter(viewport());
  if (FBackground.isNull()) {
    Painter.fillRect(Event->rect(), palette().color(QPalette::Dark));
  } else {
    // The stretched background is remade only when the viewport's size changes, not on every
    // paint.
    if (FBackgroundScaled.size() != viewport()->size())
      FBackgroundScaled = FBackground.scaled(viewport()->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Painter.drawImage(Event->rect(), FBackgroundScaled, Event->rect());
  }
  // Reset first so that LastPainted stays empty whenever nothing of the picture is drawn below.
  FLastPainted = QRect();
  if (!FImage) return;
  const QSize Scaled = ScaledSize(), Port = viewport()->size();
  const double Ox = Scaled.width() < Port.width() ? (Port.width() - Scaled.width()) / 2 : -Scroll().x();
  const double Oy = Scaled.height() < Port.height() ? (Port.height() - Scaled.height()) / 2 : -Scroll().y();
  const double S = FZoom / 100.0;
  // Only the picture's pixels under the repainted area are drawn.
  const QRectF Area = QRectF(Event->rect()).translated(-Ox, -Oy);
  // Area edges are divided by the scale and widened by floor, ceil and one extra pixel, so partly
  // visible pixels at the edges are drawn too; the result is clamped to the image. Example at 400
  // %: area x 10–50 gives L 2 and R = min(width, 13+1) = 14.
  const int L = std::max(0, int(std::floor(Area.left() / S))), T = std::max(0, int(std::floor(Area.top() / S)));
  const int R = std::min(FImage->width(), int(std::ceil(Area.right() / S)) + 1);
  const int B = std::min(FImage->height(), int(std::ceil(Area.bottom() / S)) + 1);
  // The repainted area lies wholly outside the picture, for example in the margin around a centred
  // small picture.
  if (R <= L || B <= T) return;
  const QRect Source(L, T, R - L, B - T);
  // The source rectangle is scaled and placed at the picture's offset, so its pixel boundaries
  // line up with where the whole picture would be drawn.
  const QRectF Target(Ox + L * S, Oy + T * S, Source.width() * S, Source.height() * S);
  // Enlarged pixels stay sharp so that compression artefacts can be judged.
  Painter.setRenderHint(QPainter::SmoothPixmapTransform, FZoom < 100);
  Painter.drawImage(Target, *FImage, Source);
  // Records the unscaled pixel rectangle for LastPainted.
  FLastPainted = Source;
}

void TJpegImageView::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  // The bars' ranges and steps depend on the viewport's size, which has just changed.
  UpdateBars();
}

void TJpegImageView::wheelEvent(QWheelEvent* Event) {
  // Without Ctrl the wheel scrolls as in any scroll area.
  if (!(Event->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(Event);
    return;
  }
  // One notch reports 120. Finer devices that send less per event give 0 steps and are ignored.
  // Example: two notches down (−240) give a factor of 1.25⁻² = 0.64, so 100 % becomes 64 %, zoomed
  // around the mouse position.
  const int Steps = Event->angleDelta().y() / 120;
  if (Steps == 0) return;
  const double Factor = std::pow(1.25, Steps);
  SetZoom(int(std::lround(FZoom * Factor)), Event->position().toPoint());
  Event->accept();
}

void TJpegImageView::keyPressEvent(QKeyEvent* Event) {
  switch (Event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      // Each press multiplies by 1.25 and rounds: 100 → 125 → 156 → 195. "-" divides: 100 → 80 →
      // 64. Key_Equal lets the "+" key work without Shift on layouts where it shares the "=" key.
      SetZoom(int(std::lround(FZoom * 1.25)));
      return;
    case Qt::Key_Minus:
      SetZoom(int(std::lround(FZoom / 1.25)));
      return;
    case Qt::Key_0:
      SetZoom(100);
      return;
    default:
      // Other keys, such as arrows and Page Up/Down, keep the scroll area's own scrolling.
      QAbstractScrollArea::keyPressEvent(Event);
  }
}

// The press point and the scroll at that moment are kept, so each move is measured from a fixed
// origin rather than added up step by step.
void TJpegImageView::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  FDragging = true;
  FDragFrom = Event->position().toPoint();
  FDragScroll = Scroll();
  viewport()->setCursor(Qt::ClosedHandCursor);
}

void TJpegImageView::mouseMoveEvent(QMouseEvent* Event) {
  // Moving the mouse 50 pixels right scrolls 50 pixels back from the starting scroll, so the
  // picture follows the hand. The bars clamp the result to their range.
  if (FDragging) SetScroll(FDragScroll - (Event->position().toPoint() - FDragFrom));
}

void TJpegImageView::mouseReleaseEvent(QMouseEvent*) {
  // Any button's release ends the drag and restores the open hand.
  FDragging = false;
  viewport()->setCursor(Qt::OpenHandCursor);
}

// ------------------------------------------------------------------ dialog

QString SkinBackgroundFile() {
  // The skin folder comes from the "Skin" setting, with a default when unset, and is passed
  // through FolderNormalize and PathCollapse with the base-folder flag before the file name is
  // appended.
  const QString Skin = FolderNormalize(RegReadString(QStringLiteral("Skin"), QStringLiteral("Skin/Office 2007 Black")));
  const QString File =
      ManagerFolder().PathCollapse(Skin, TManagerFolderFlag{mffBase}) + QStringLiteral("Background.jpg");
  // An empty result when no such regular file exists lets callers test isEmpty instead of loading
  // a missing file.
  return QFileInfo(File).isFile() ? File : QString();
}

namespace {

QLabel* SizePanel(QWidget* Parent, const char* Name) {
  auto* Panel = new QLabel(Parent);
  Panel->setObjectName(QString::fromLatin1(Name));
  Panel->setFrameShape(QFrame::StyledPanel);
  Panel->setFrameShadow(QFrame::Sunken);
  Panel->setAlignment(Qt::AlignCenter);
  // The height is the font's line plus 8 pixels, so the sunken frame does not crowd the text.
  Panel->setMinimumHeight(Panel->fontMetrics().height() + 8);
  return Panel;
}

QString SizeText(int64_t KiloBytes) {
  // Joins the loaded "size" word, the number and the unit word with single spaces.
  return QStringLiteral("%1 %2 %3").arg(Msg(u"LANG_SIZE")).arg(KiloBytes).arg(Msg(u"LANG_KB"));
}

}  // namespace

TWJpegProperty::TWJpegProperty(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WJpegProperty"));
  setWindowTitle(QStringLiteral("Настройка качества JPEG"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setModal(true);

  WSrcLabel = new QLabel(QStringLiteral("Исходное изображение"), this);
  WSrcLabel->setObjectName(QStringLiteral("WSrcLabel"));
  WDstLabel = new QLabel(QStringLiteral("Изображение в формате JPEG"), this);
  WDstLabel->setObjectName(QStringLiteral("WDstLabel"));
  WSrcImage = new TJpegImageView(this);
  WSrcImage->setObjectName(QStringLiteral("WSrcImage"));
  WDstImage = new TJpegImageView(this);
  WDstImage->setObjectName(QStringLiteral("WDstImage"));
  const QString ZoomHint = QStringLiteral("Ctrl + колесо мыши, «+» и «-» — масштаб; перетаскивание — прокрутка");
  WSrcImage->setToolTip(ZoomHint);
  WDstImage->setToolTip(ZoomHint);
  // A missing or unreadable picture leaves the plain background.
  const QString Background = SkinBackgroundFile();
  // Both views are given the same loaded picture, which QImage shares implicitly; each view keeps
  // its own stretched copy.
  const QImage Wallpaper = Background.isEmpty() ? QImage() : QImage(Background);
  WSrcImage->SetBackground(Wallpaper);
  WDstImage->SetBackground(Wallpaper);
  WSrcSize = SizePanel(this, "WSrcSize");
  WDstSize = SizePanel(this, "WDstSize");

  // The sliders start at the default save properties' JPEG values: quality ranges over 1–100 and
  // smoothing over 0–100.
  const TGR32_ImageEnSaveProp Defaults;
  FCompress = new TSliderEdit(this, QStringLiteral("WCompress"), QStringLiteral("Качество"), 1, 100,
                              Defaults.JPEG.Compress);
  FSmooth = new TSliderEdit(this, QStringLiteral("WSmooth"), QStringLiteral("Сглаживание"), 0, 100,
                            Defaults.JPEG.Smooth);
  WOptimazeValue = new QCheckBox(QStringLiteral("Оптимальный алгоритм сжатия"), this);
  WOptimazeValue->setObjectName(QStringLiteral("WOptimazeValue"));
  WOptimazeValue->setChecked(false);

  WPreview = new QPushButton(QStringLiteral("Просмотр"), this);
  WPreview->setObjectName(QStringLiteral("WPreview"));
  WSave = new QPushButton(QStringLiteral("Сохранить"), this);
  WSave->setObjectName(QStringLiteral("WSave"));
  // Save is the dialog's default button.
  WSave->setDefault(true);
  WCancel = new QPushButton(QStringLiteral("Отмена"), this);
  WCancel->setObjectName(QStringLiteral("WCancel"));

  auto* Views = new QGridLayout;
  Views->addWidget(WSrcLabel, 0, 0);
  Views->addWidget(WDstLabel, 0, 1);
  Views->addWidget(WSrcImage, 1, 0);
  Views->addWidget(WDstImage, 1, 1);
  Views->addWidget(WSrcSize, 2, 0);
  Views->addWidget(WDstSize, 2, 1);
  Views->setRowStretch(1, 1);
  auto* Settings = new QGridLayout;
  Settings->addWidget(FCompress->Label(), 0, 0);
  Settings->addWidget(FCompress, 0, 1);
  Settings->addWidget(FSmooth->Label(), 1, 0);
  Settings->addWidget(FSmooth, 1, 1);
  Settings->addWidget(WOptimazeValue, 2, 0, 1, 2);
  // The empty third column takes the extra width, so the sliders keep their natural size.
  Settings->setColumnStretch(2, 1);
  // The zoom both views share, as a plain number.
  auto* Zoom = new QLabel(QStringLiteral("100 %"), this);
  // The width is sized for the widest text, "1600 %", so the buttons beside it do not shift as the
  // zoom changes.
  Zoom->setMinimumWidth(Zoom->fontMetrics().horizontalAdvance(QStringLiteral("1600 %")) + 8);
  Zoom->setAlignment(Qt::AlignCenter);
  // Only the left view updates the label. A zoom made in the right view reaches the left one
  // through the link below, and the left view then emits as well.
  connect(WSrcImage, &TJpegImageView::ZoomChanged, Zoom,
          [Zoom](int Percent) { Zoom->setText(QStringLiteral("%1 %").arg(Percent)); });
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(WPreview);
  Buttons->addWidget(Zoom);
  Buttons->addStretch(1);
  Buttons->addWidget(WSave);
  Buttons->addWidget(WCancel);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Views, 1);
  Layout->addLayout(Settings);
  Layout->addLayout(Buttons);
  resize(1000, 700);

  // The two views move together.
  for (auto [A, B] : {std::pair{WSrcImage, WDstImage}, std::pair{WDstImage, WSrcImage}}) {
    // Each view forwards its zoom and scroll to the other. The loops end because SetZoom returns
    // on an equal percent and a bar emits nothing for an unchanged value.
    connect(A, &TJpegImageView::ZoomChanged, B, [B](int Percent, QPoint Anchor) { B->SetZoom(Percent, Anchor); });
    connect(A, &TJpegImageView::Scrolled, B, &TJpegImageView::SetScroll);
  }
  connect(WPreview, &QPushButton::clicked, this, &TWJpegProperty::ExecuteRefresh);
  connect(WSave, &QPushButton::clicked, this, &TWJpegProperty::Save);
  connect(WCancel, &QPushButton::clicked, this, &QDialog::reject);
  KeepEnterInFields(this);
  // Texts are loaded before the buddies and spoken names below, so those names take the loaded
  // captions.
  LoadWindowTexts(this);
  for (QLabel* L : {WSrcLabel, WDstLabel}) L->setBuddy(L == WSrcLabel ? WSrcImage : WDstImage);
  WSrcImage->setAccessibleName(WSrcLabel->text());
  WDstImage->setAccessibleName(WDstLabel->text());
  WOptimazeValue->setAccessibleName(WOptimazeValue->text());
  FCompress->NameFromLabel();
  FSmooth->NameFromLabel();
  // Each size panel is spoken under the name of the view above it.
  WSrcSize->setAccessibleName(WSrcLabel->text());
  WDstSize->setAccessibleName(WDstLabel->text());
}

TGR32_ImageEnSaveProp TWJpegProperty::Prop() const {
  TGR32_ImageEnSaveProp P;
  P.JPEG.Compress = FCompress->Value();
  P.JPEG.Smooth = FSmooth->Value();
  P.JPEG.Optimaze = WOptimazeValue->isChecked();
  return P;
}

void TWJpegProperty::ExecuteRefresh() {
  // Before ExecuteShow there is nothing to encode.
  if (FSource.isNull()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TGR32_ImageEnSaveProp P = Prop();
  // The previous picture goes first: the page and one decoded JPEG are all that is held.
  WDstImage->SetImage(nullptr);
  FJpeg = QImage();
  {
    const QByteArray Bytes = EncodeJpegPreview(FSource, P);
    FJpegBytes = Bytes.size();
    FJpeg = QImage::fromData(Bytes, "JPEG");
  }
  WDstImage->SetImage(&FJpeg);
  // The quality percent follows the size, for example "… 75%".
  WDstSize->setText(QStringLiteral("%1 %2%").arg(SizeText(CompressedSizeKB(FJpegBytes))).arg(P.JPEG.Compress));
  QApplication::restoreOverrideCursor();
}

bool TWJpegProperty::ExecuteShow(QImage Image) {
  FFileName.clear();
  // Converts to RGB32 only when needed; an image already in that format is moved in without
  // converting.
  FSource = Image.format() == QImage::Format_RGB32 ? std::move(Image) : Image.convertToFormat(QImage::Format_RGB32);
  WSrcImage->SetImage(&FSource);
  // The left size is computed from the dimensions, not from any encoded bytes.
  WSrcSize->setText(SizeText(UncompressedSizeKB(TPoint{FSource.width(), FSource.height()})));
  // The right side is filled before exec, so the dialog opens already showing the JPEG at the
  // current settings.
  ExecuteRefresh();
  // Success needs both an accepted dialog and a path, and Save sets FFileName just before accept.
  const bool Ok = exec() == QDialog::Accepted && !FFileName.isEmpty();
  // The views are detached before the images are released, so they do not keep pointers to the
  // freed pictures.
  WSrcImage->SetImage(nullptr);
  WDstImage->SetImage(nullptr);
  FSource = QImage();
  FJpeg = QImage();
  if (!Ok) FFileName.clear();
  return Ok;
}

void TWJpegProperty::Save() {
  QString Path;
  // A hook, when one is set, replaces the file dialog.
  if (ExportHooks().AskJpegFile) {
    Path = ExportHooks().AskJpegFile();
  } else {
    // The overwrite question is left to ConfirmOutputFile below, which also sees the name after
    // ".jpg" is appended.
    QFileDialog::Options Options = QFileDialog::DontConfirmOverwrite;
    if (UseWidgetDialogs()) Options |= QFileDialog::DontUseNativeDialog;
    Path = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("JPEG (*.jpg *.jpeg)"), nullptr,
                                        Options);
  }
  if (Path.isEmpty()) {
    // An empty path, as from a cancelled file dialog, closes the whole preview with reject.
    reject();
    return;
  }
  // JPEG bytes go under a JPEG name only.
  if (!IsJpegName(Path)) Path += QStringLiteral(".jpg");
  // When the confirmation fails, the dialog stays open for another attempt.
  if (!ConfirmOutputFile(this, Path, FUsedFiles)) return;
  TExportOptions Options;
  Options.Prop = Prop();
  Options.Policy = OverwriteAlways(FUsedFiles);
  QString Why;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The file is encoded from FSource with the controls' current settings, not from FJpeg, so it
  // does not depend on "Просмотр" having been pressed.
  const bool Ok = WriteExportImage(Path, FSource, Options, &Why);
  QApplication::restoreOverrideCursor();
  if (!Ok) {
    // After a write failure the dialog stays open.
    ShowWriteFailure(this, Path, Why);
    return;
  }
  FFileName = Path;
  accept();
}

void TWJpegProperty::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The dialog is centred after the base show, each time it is shown.
  CenterOverOwner(this);
}

}  // namespace mozaro::app
