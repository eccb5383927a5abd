/*
 * Shows image files as a wrapping icon grid of thumbnails over an optional wallpaper, and lets the
 * user drag the selection out as a gallery payload. Rows live in a ThumbnailModel. AddFiles fills
 * rows from the cache or queues them on a ThumbnailLoader, and each Decoded result is matched back
 * to its row by RowOf before it lands in the model. Scrolling, resizing and adding rows schedule
 * one deferred call that moves the visible rows to the front of the loader's queue. ApplyGrid
 * sizes the cells from ThumbGridLayout and the caption height, and ThumbnailDelegate paints each
 * cell from the view's thumb size, grid and caption mode.
 */
#include "app/view/ThumbnailView.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include "app/view/GalleryPayload.h"
#include "app/view/ThumbnailLoader.h"
#include "app/view/ThumbnailModel.h"
#include "components/ImageFile.h"

namespace mozaro::app {

namespace {

/// Height of the caption line under a thumbnail.
int CaptionHeight(const QFontMetrics& Metrics) { return Metrics.height() + 6; }

/// Paints one grid cell: the thumbnail on a white card with a soft shadow, the selection frame and
/// the caption.
class ThumbnailDelegate : public QStyledItemDelegate {
 public:
  explicit ThumbnailDelegate(ThumbnailView* View) : QStyledItemDelegate(View), FView(View) {}

  // Every cell reports the view's grid size, which ApplyGrid keeps in step with the thumb size,
  // the borders and the caption.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return FView->gridSize(); }

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const QSize Thumb = FView->ThumbSize();
    const TThumbGrid Grid = FView->Grid();
    const QRect Cell = Option.rect;
    // The card sits half a border in from the cell's corner, at the thumb size: with borders 8 and
    // 10 it starts 4 pixels right and 5 down.
    const QRect Card(Cell.left() + Grid.HorizontalBorder / 2, Cell.top() + Grid.VerticalBorder / 2, Thumb.width(),
                     Thumb.height());
    const bool Selected = Option.state & QStyle::State_Selected;
    const QColor Highlight = Option.palette.color(QPalette::Highlight);
    Painter->save();
    // Three offset rectangles, from the farthest (offset 3, alpha 10) to the nearest (offset 1,
    // alpha 50), build a shadow that darkens toward the card.
    for (int I = 3; I >= 1; --I) Painter->fillRect(Card.translated(I, I), QColor(0, 0, 0, 70 - 20 * I));
    Painter->fillRect(Card, Qt::white);
    const QImage Image = Index.data(Qt::DecorationRole).value<QImage>();
    const auto State = ThumbnailModel::TThumbState(Index.data(ThumbnailModel::StateRole).toInt());
    if (!Image.isNull()) {
      // The image is fitted inside the card keeping its aspect ratio, then centred: a 100×50 fit
      // in a 100×100 card starts 25 pixels down.
      const QSize Size = Image.size().scaled(Card.size(), Qt::KeepAspectRatio);
      const QRect Target(Card.left() + (Card.width() - Size.width()) / 2, Card.top() + (Card.height() - Size.height()) / 2,
                         Size.width(), Size.height());
      // Thumbnails are decoded in device pixels: on a HiDPI screen they are drawn 1:1, not scaled.
      Painter->setRenderHint(QPainter::SmoothPixmapTransform, Size * FView->devicePixelRatioF() != Image.size());
      Painter->drawImage(Target, Image);
    } else if (State == ThumbnailModel::TThumbState::tsFailed) {
      Painter->setPen(QPen(QColor(200, 200, 200), 2));
      // A failed row shows a grey cross over the middle third of the card.
      const QRect X = Card.adjusted(Card.width() / 3, Card.height() / 3, -Card.width() / 3, -Card.height() / 3);
      Painter->drawLine(X.topLeft(), X.bottomRight());
      Painter->drawLine(X.topRight(), X.bottomLeft());
    }
    if (Selected) {
      Painter->setPen(QPen(Highlight, 3));
      Painter->setBrush(Qt::NoBrush);
      // The frame runs just outside the card, two pixels out at the top left and one at the bottom
      // right.
      Painter->drawRect(Card.adjusted(-2, -2, 1, 1));
    }
    if (FView->Caption() != TThumbnailCaption::tcNone) {
      const QFontMetrics Metrics(Option.font);
      const int Width = Cell.width() - 4;
      // The caption is elided from the left to the cell width less 4 pixels, so the end of the
      // name stays visible.
      const QString Text = ThumbnailCaption(Index.data(ThumbnailModel::FileRole).toString(), FView->Caption(), Metrics, Width);
      // The plate is 8 pixels wider than the text, never wider than that width, and centred in the
      // cell.
      const int TextWidth = std::min(Width, Metrics.horizontalAdvance(Text) + 8);
      const QRect Label(Cell.left() + (Cell.width() - TextWidth) / 2, Card.bottom() + 5, TextWidth, Metrics.height() + 2);
      // A plate under the text keeps it readable on any wallpaper.
      QPainterPath Plate;
      Plate.addRoundedRect(QRectF(Label), 3, 3);
      Painter->setRenderHint(QPainter::Antialiasing);
      Painter->fillPath(Plate, Selected ? Highlight : QColor(255, 255, 255, 210));
      Painter->setPen(Selected ? Option.palette.color(QPalette::HighlightedText) : QColor(20, 20, 20));
      Painter->setFont(Option.font);
      Painter->drawText(Label, Qt::AlignCenter, Text);
    }
    // Restoring drops the pen, brush, font and render hints set above, so they do not carry into
    // the next cell.
    Painter->restore();
  }

 private:
  ThumbnailView* FView;  // not owned; the view owns this delegate
};

}  // namespace

// Only tcFileName and tcFullName set any text; other modes elide an empty string. A negative width
// is clamped to 0.
QString ThumbnailCaption(const QString& File, TThumbnailCaption Mode, const QFontMetrics& Metrics, int Width) {
  QString Text;
  if (Mode == TThumbnailCaption::tcFileName) Text = QFileInfo(File).fileName();
  if (Mode == TThumbnailCaption::tcFullName) Text = QDir::toNativeSeparators(File);
  return Metrics.elidedText(Text, Qt::ElideLeft, std::max(Width, 0));
}

// Decides by the suffix alone, case-insensitively, so "IMG.JPG" counts; the file's contents are
// not read.
bool IsThumbnailImageFile(const QString& FileName) {
  static const QStringList Extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"),
                                      QStringLiteral("png"), QStringLiteral("bmp"),  QStringLiteral("gif"),
                                      QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("webp")};
  return Extensions.contains(QFileInfo(FileName).suffix(), Qt::CaseInsensitive);
}

// ---------------------------------------------------------------- construction

ThumbnailView::ThumbnailView(QWidget* Parent)
    : QListView(Parent),
      FModel(new ThumbnailModel(this)),
      FLoader(new ThumbnailLoader(this)),
      FGalleryKind(GalleryKind::Photo.toString()) {
  setObjectName(QStringLiteral("WThumbnail"));
  setAccessibleName(QStringLiteral("Миниатюры"));
  // Icon mode with static movement, left-to-right wrapping and uniform sizes lays the rows out
  // from gridSize alone, and Adjust lays them out again when the viewport resizes.
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setUniformItemSizes(true);
  setSpacing(0);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionRectVisible(true);
  // Qt's own item dragging is off; the mouse handlers below start drags with their own threshold
  // and payload.
  setDragEnabled(false);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The viewport fills no background of its own; paintEvent paints the wallpaper or the base
  // colour.
  viewport()->setAutoFillBackground(false);
  setModel(FModel);
  setItemDelegate(new ThumbnailDelegate(this));
  // A result arrives with the row it had when requested. RowOf looks for its file from that row
  // back toward row 0, because rows left out since then shift later rows up.
  connect(FLoader, &ThumbnailLoader::Decoded, this, [this](int Row, const QString& File, const QImage& Thumbnail) {
    Row = RowOf(Row, File);
    // With FSkipUnreadable set, an unreadable file's row is removed rather than marked failed, and
    // no ThumbnailLoaded is emitted for it.
    if (Row >= 0 && Thumbnail.isNull() && FSkipUnreadable) {
      LeaveOut(Row);
    } else if (Row >= 0) {
      FModel->SetThumbnail(Row, File, Thumbnail);
      emit ThumbnailLoaded(Row, File);
    }
    // ThumbnailsLoaded fires once the loader has nothing outstanding, counted after this delivery.
    if (FLoader->Pending() == 0) emit ThumbnailsLoaded();
  });
  ApplyGrid();
}

ThumbnailView::~ThumbnailView() = default;

// ---------------------------------------------------------------- settings

void ThumbnailView::SetThumbSize(QSize Size) {
  // An empty size or the current size changes nothing; any other size rebuilds every row.
  if (Size.isEmpty() || Size == FThumbSize) return;
  FThumbSize = Size;
  // Files are decoded again at the new size; pictures the program made stay as they are.
  struct TKept {
    QString File;
    QImage Picture;
    bool Made;
  };
  std::vector<TKept> Rows;
  // Rows are copied first because Clear cancels the loader and empties the model.
  for (int Row = 0; Row < Count(); ++Row)
    Rows.push_back({FModel->File(Row), FModel->Made(Row) ? FModel->Thumbnail(Row) : QImage(), FModel->Made(Row)});
  Clear();
  ApplyGrid();
  // Rows are re-added one by one in their old order, so row numbers stay as they were; each file
  // is queued again at the new box.
  for (const TKept& Row : Rows) {
    if (Row.Made)
      FModel->AppendPicture(Row.File, Row.Picture);
    else
      AddFiles({Row.File});
  }
}

// The caption mode changes the cell height, so the grid is reapplied before the repaint.
void ThumbnailView::SetCaption(TThumbnailCaption Mode) {
  FCaption = Mode;
  ApplyGrid();
  viewport()->update();
}

void ThumbnailView::SetMultiSelect(bool Multi) {
  setSelectionMode(Multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool ThumbnailView::SetWallpaper(const QString& File) {
  // Decoded about as large as the screen needs: a camera picture as wallpaper reads fast.
  TImageReadOptions Options;
  if (const QScreen* S = screen()) Options.Wanted = S->size() * S->devicePixelRatio();
  const TImageReadResult Read = ReadImageFile(File, Options);
  // An unreadable file clears the wallpaper. The scaled copy is dropped either way, so paintEvent
  // scales it again; the result tells whether a wallpaper is now set.
  FWallpaper = Read ? QPixmap::fromImage(Read.Image) : QPixmap();
  FWallpaperScaled = QPixmap();
  viewport()->update();
  return !FWallpaper.isNull();
}

void ThumbnailView::ApplyGrid() {
  const int ScrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // The scroll bar's width is always taken off, so the grid does not change when it appears.
  FGrid = ThumbGridLayout(FThumbSize.width(), width() - 2 * frameWidth(), ScrollBar);
  const int Caption = FCaption == TThumbnailCaption::tcNone ? 0 : CaptionHeight(fontMetrics());
  // A cell is the thumb plus the horizontal border across, and the thumb, caption line and
  // vertical border down: a 100×80 thumb with borders 8 and 10 and a 20-pixel caption gives
  // 108×110.
  const QSize Cell(FThumbSize.width() + FGrid.HorizontalBorder, FThumbSize.height() + Caption + FGrid.VerticalBorder);
  if (gridSize() != Cell) setGridSize(Cell);
}

// ---------------------------------------------------------------- contents

void ThumbnailView::Clear() {
  // Cancelling first advances the loader's generation, so decodes still running for the old rows
  // are dropped rather than landing on new rows with the same numbers.
  FLoader->Cancel();
  // A press armed before the reset cannot start a drag on rows that are gone.
  FDragArmed = false;
  FModel->Clear();
}

void ThumbnailView::AddFiles(const QStringList& Files) {
  if (Files.isEmpty()) return;
  // Append returns the first new row, and the queued range runs from it to the last row.
  const int First = FModel->Append(Files);
  QueueRows(First, FModel->rowCount() - 1);
  ScheduleVisibleFirst();
  if (FLoader->Pending() == 0) emit ThumbnailsLoaded();  // everything came from the cache
}

int ThumbnailView::AddPicture(const QString& File, const QImage& Picture) {
  // Made pictures never go to the loader; the row is ready or failed at once.
  const int Row = FModel->AppendPicture(File, Picture);
  viewport()->update();
  return Row;
}

int ThumbnailView::FillFromFolder(const QString& Folder) {
  QDir Dir(Folder);
  // Only plain files are listed, sorted by name ignoring case. The returned count is of the files
  // that pass IsThumbnailImageFile.
  const QStringList Names = Dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  QStringList Files;
  for (const QString& Name : Names)
    if (IsThumbnailImageFile(Name)) Files.append(Dir.filePath(Name));
  AddFiles(Files);
  return int(Files.size());
}

void ThumbnailView::LeaveOut(int Row) {
  if (Row < 0 || Row >= Count()) return;
  // In single selection Qt would make the next row current and selected.
  if (currentIndex().row() == Row) selectionModel()->clear();
  FModel->Remove(Row);
}

void ThumbnailView::QueueRows(int First, int Last) {
  // The box is in device pixels: at ratio 2 a 100×80 thumb is decoded at 200×160, which the
  // delegate draws 1:1.
  const QSize Box = FThumbSize * devicePixelRatioF();
  QList<std::pair<int, QString>> Requests;
  for (int Row = First; Row <= Last; ++Row) {
    const QString& File = FModel->File(Row);
    // A cached thumbnail of an unchanged file fills its row at once; only misses go to the loader,
    // in row order. Request returns at once on an empty list.
    if (auto Cached = ThumbnailLoader::Cached(File, Box))
      FModel->SetThumbnail(Row, File, *Cached);
    else
      Requests.append({Row, File});
  }
  FLoader->Request(Requests, Box);
}

int ThumbnailView::RowOf(int Row, const QString& File) const {
  // The search starts no lower than the last row and returns -1 when the file is gone. With rows 3
  // and 4 left out, a result for row 7 is found at row 5.
  for (int R = std::min(Row, Count() - 1); R >= 0; --R)
    if (FModel->File(R) == File) return R;
  return -1;
}

int ThumbnailView::Count() const { return FModel->rowCount(); }

QString ThumbnailView::FileAt(int Row) const { return Row >= 0 && Row < Count() ? FModel->File(Row) : QString(); }

QStringList ThumbnailView::Files() const {
  QStringList Result;
  for (int Row = 0; Row < Count(); ++Row) Result.append(FModel->File(Row));
  return Result;
}

QStringList ThumbnailView::SelectedFiles() const {
  // Selected indexes come in selection order, so they are sorted to give the files top to bottom.
  QModelIndexList Rows = selectionModel()->selectedIndexes();
  std::sort(Rows.begin(), Rows.end(), [](const QModelIndex& A, const QModelIndex& B) { return A.row() < B.row(); });
  QStringList Result;
  for (const QModelIndex& I : Rows) Result.append(FModel->File(I.row()));
  return Result;
}

bool ThumbnailView::IsLoaded(int Row) const {
  // A row counts as loaded once it is ready or failed; rows out of range are never loaded.
  return Row >= 0 && Row < Count() && FModel->State(Row) != ThumbnailModel::TThumbState::tsPending;
}

int ThumbnailView::PendingCount() const { return FLoader->Pending(); }

std::pair<int, int> ThumbnailView::VisibleRows() const {
  const QSize Cell = gridSize();
  // {-1, -2} is an empty range, so a caller testing Last >= First does nothing.
  if (Count() == 0 || Cell.isEmpty()) return {-1, -2};
  const int Columns = std::max(1, viewport()->width() / Cell.width());
  const int Top = verticalOffset();
  const int FirstLine = Top / Cell.height();
  const int LastLine = (Top + std::max(viewport()->height(), 1) - 1) / Cell.height();
  const int First = std::min(FirstLine * Columns, Count() - 1);
  return {First, std::min(Count() - 1, (LastLine + 1) * Columns - 1)};
}

void ThumbnailView::ScheduleVisibleFirst() {
  // The flag folds a burst of scrolls, resizes and additions into one pending call.
  if (FVisibleFirstQueued) return;
  FVisibleFirstQueued = true;
  // After the layout has caught up with the new rows or the new scroll position.
  QTimer::singleShot(0, this, [this] {
    FVisibleFirstQueued = false;
    const auto [First, Last] = VisibleRows();
    // Prioritize reorders only jobs still queued; decodes already running are left alone.
    if (Last >= First) FLoader->Prioritize(First, Last);
  });
}

// ---------------------------------------------------------------- painting and layout

void ThumbnailView::paintEvent(QPaintEvent* Event) {
  {
    // The painter is scoped so it ends before QListView paints the cells over the background.
    QPainter Painter(viewport());
    if (!FWallpaper.isNull()) {
      // The wallpaper is stretched to the viewport, ignoring its aspect ratio. The scaled copy is
      // remade only when the viewport size changes.
      if (FWallpaperScaled.size() != viewport()->size())
        FWallpaperScaled = FWallpaper.scaled(viewport()->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      Painter.drawPixmap(0, 0, FWallpaperScaled);
    } else {
      Painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    }
  }
  QListView::paintEvent(Event);
}

void ThumbnailView::resizeEvent(QResizeEvent* Event) {
  // The grid is recomputed before the base class lays the items out at the new width; the visible
  // rows are then moved to the front of the queue.
  ApplyGrid();
  QListView::resizeEvent(Event);
  ScheduleVisibleFirst();
}

void ThumbnailView::scrollContentsBy(int DX, int DY) {
  QListView::scrollContentsBy(DX, DY);
  // The wallpaper stays put while the thumbnails move: the whole viewport is drawn again.
  if (!FWallpaper.isNull()) viewport()->update();
  // Rows scrolled into view are moved to the front of the decode queue.
  ScheduleVisibleFirst();
}

// ---------------------------------------------------------------- mouse and drag

void ThumbnailView::mousePressEvent(QMouseEvent* Event) {
  FDragArmed = false;
  const QModelIndex Index = indexAt(Event->position().toPoint());
  // A press on empty space clears the selection before the base class handles the press.
  if (!Index.isValid()) clearSelection();
  QListView::mousePressEvent(Event);
  // Only a left press on an item arms a drag; it keeps the press point and the row whose thumbnail
  // becomes the drag image.
  if (Index.isValid() && Event->button() == Qt::LeftButton) {
    FDragArmed = true;
    FDragMouse = Event->position().toPoint();
    FDragRow = Index.row();
  }
}

void ThumbnailView::mouseMoveEvent(QMouseEvent* Event) {
  if (FDragArmed && (Event->buttons() & Qt::LeftButton)) {
    // The designed threshold: more than 3 pixels on either axis, whatever Qt's start distance.
    const QPoint D = Event->position().toPoint() - FDragMouse;
    if (std::abs(D.x()) > 3 || std::abs(D.y()) > 3) {
      FDragArmed = false;
      if (selectionModel()->hasSelection()) StartDrag();
    }
    // While armed, moves never reach QListView, so dragging from an item does not change the
    // selection. Past the threshold the arm is spent, and a drag starts only if something is
    // selected.
    return;
  }
  QListView::mouseMoveEvent(Event);
}

void ThumbnailView::mouseReleaseEvent(QMouseEvent* Event) {
  // A release always disarms, so a later move without a press starts nothing.
  FDragArmed = false;
  QListView::mouseReleaseEvent(Event);
}

void ThumbnailView::StartDrag() {
  auto* Data = new QMimeData;
  // The payload carries the gallery kind and every selected file in row order, not only the
  // pressed row.
  SetGalleryPayload(*Data, TGalleryPayload{FGalleryKind, SelectedFiles()});
  QPixmap Pixmap;
  // The drag image is the pressed row's thumbnail fitted into 64×64; without a thumbnail the drag
  // shows no pixmap.
  if (FDragRow >= 0 && FDragRow < Count() && !FModel->Thumbnail(FDragRow).isNull())
    Pixmap = QPixmap::fromImage(FModel->Thumbnail(FDragRow).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  ExecDrag(Data, Pixmap);
}

void ThumbnailView::ExecDrag(QMimeData* Data, const QPixmap& Pixmap) {
  // The QDrag is parented to the view and takes the mime data; exec blocks until the drag ends and
  // offers only copying.
  auto* Drag = new QDrag(this);
  Drag->setMimeData(Data);
  if (!Pixmap.isNull()) {
    Drag->setPixmap(Pixmap);
    // The hot spot is the image centre, so the cursor sits in the middle of the thumbnail.
    Drag->setHotSpot(QPoint(Pixmap.width() / 2, Pixmap.height() / 2));
  }
  Drag->exec(Qt::CopyAction);
}

}  // namespace mozaro::app
