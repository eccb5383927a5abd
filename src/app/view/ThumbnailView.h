// The thumbnail list of the galleries and wizards: files shown as thumbnails over the skin's wallpaper.
#pragma once

#include <cstdint>
#include <memory>

#include <QListView>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

#include "app/view/ThumbGridLayout.h"

class QFontMetrics;
class QMimeData;

namespace mozaro::app {

class ThumbnailLoader;
class ThumbnailModel;

/// What a thumbnail shows under it: nothing (templates, decorations), the file name or the full
/// path (the collage wizard's photo list); long texts lose their left part.
enum class TThumbnailCaption : uint8_t { tcNone = 0, tcFileName = 1, tcFullName = 2 };

/// The caption of File in Mode, elided on the left to fit Width.
QString ThumbnailCaption(const QString& File, TThumbnailCaption Mode, const QFontMetrics& Metrics, int Width);

/// Image files the lists show when filling from a folder (what the engine reads), by extension.
bool IsThumbnailImageFile(const QString& FileName);

/// A QListView in icon mode showing image files as thumbnails laid out by ThumbGridLayout over a
/// stretched wallpaper. Thumbnails are decoded on worker threads, visible rows first, and kept in
/// a memory cache; changing the contents cancels what was still queued. Single or extended
/// selection. A drag starts when the mouse moves more than 3 pixels on either axis from where a
/// thumbnail was pressed and carries the gallery payload of the selected files.
class ThumbnailView : public QListView {
  Q_OBJECT
 public:
  explicit ThumbnailView(QWidget* Parent = nullptr);
  ~ThumbnailView() override;

  /// Size of the thumbnails (default 100 × 100 pixels).
  void SetThumbSize(QSize Size);
  QSize ThumbSize() const { return FThumbSize; }
  void SetCaption(TThumbnailCaption Mode);
  TThumbnailCaption Caption() const { return FCaption; }
  /// Extended selection (Ctrl and Shift) when true, one thumbnail at most when false.
  void SetMultiSelect(bool Multi);
  /// The skin picture drawn stretched behind the thumbnails; false (and the plain background)
  /// when it cannot be read.
  bool SetWallpaper(const QString& File);
  /// Whether a file that cannot be read leaves the list once its decode fails (false: it stays as
  /// a crossed card). Rows behind it move up by one.
  void SetSkipUnreadable(bool Skip) { FSkipUnreadable = Skip; }
  bool SkipUnreadable() const { return FSkipUnreadable; }
  /// The gallery kind the drags carry (GalleryKind::Photo by default).
  void SetGalleryKind(const QString& Kind) { FGalleryKind = Kind; }
  const QString& GalleryKind() const { return FGalleryKind; }

  /// Empties the list and forgets the thumbnails still queued.
  void Clear();
  /// Appends the files (thumbnails come later).
  void AddFiles(const QStringList& Files);
  /// Appends a row showing Picture, made by the program (a preview) rather than decoded from a
  /// file: nothing is queued or cached for it, and File only names the row (its tool tip, what a
  /// drag carries). Returns the row number.
  int AddPicture(const QString& File, const QImage& Picture);
  /// Appends the image files of Folder, sorted by name; returns how many.
  int FillFromFolder(const QString& Folder);
  /// Takes Row out of the list as a file that cannot be read. When it was the current row, the
  /// selection goes with it rather than moving to a neighbour the user did not choose.
  void LeaveOut(int Row);

  int Count() const;
  QString FileAt(int Row) const;
  QStringList Files() const;
  /// Selected files in list order.
  QStringList SelectedFiles() const;
  /// Whether Row's thumbnail is decoded (or found unreadable).
  bool IsLoaded(int Row) const;
  /// Thumbnails queued or being decoded.
  int PendingCount() const;
  /// Rows on screen now (first, last); (-1, -2) when none.
  std::pair<int, int> VisibleRows() const;
  TThumbGrid Grid() const { return FGrid; }
  ThumbnailModel& Model() const { return *FModel; }

 signals:
  /// A thumbnail arrived for Row.
  void ThumbnailLoaded(int Row, const QString& File);
  /// Every queued thumbnail has arrived.
  void ThumbnailsLoaded();

 protected:
  /// Runs the drag of Data (takes it); the default runs a QDrag. Tests replace it.
  virtual void ExecDrag(QMimeData* Data, const QPixmap& Pixmap);

  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  void scrollContentsBy(int DX, int DY) override;

 private:
  void ApplyGrid();
  void ScheduleVisibleFirst();
  void QueueRows(int First, int Last);
  void StartDrag();
  /// The row that now shows File, first looking at Row, then above it (rows only move up, when
  /// unreadable ones leave); -1 when File is gone.
  int RowOf(int Row, const QString& File) const;

  ThumbnailModel* FModel;    // owned through Qt's parent
  ThumbnailLoader* FLoader;  // owned through Qt's parent
  QSize FThumbSize{100, 100};
  TThumbnailCaption FCaption = TThumbnailCaption::tcFileName;
  TThumbGrid FGrid;
  QString FGalleryKind;
  QPixmap FWallpaper;
  QPixmap FWallpaperScaled;
  bool FVisibleFirstQueued = false;
  bool FSkipUnreadable = false;
  bool FDragArmed = false;
  QPoint FDragMouse;
  int FDragRow = -1;
};

}  // namespace mozaro::app
