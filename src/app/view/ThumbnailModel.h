// The rows of a thumbnail list: the files and, once decoded, their thumbnails.
#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractListModel>
#include <QImage>
#include <QStringList>

namespace mozaro::app {

/// One file a row; the display text is the file name (what screen readers speak), the tool tip the
/// full path, the decoration the thumbnail once it is there.
class ThumbnailModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum TRole : int {
    FileRole = Qt::UserRole + 1,  ///< full path
    StateRole,                    ///< TThumbState as int
  };
  enum class TThumbState : uint8_t { tsPending = 0, tsReady = 1, tsFailed = 2 };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

  void Clear();
  /// Appends rows; returns the row number of the first.
  int Append(const QStringList& Files);
  /// Appends a row showing Picture, a picture the program made rather than one decoded from File
  /// (File only names the row); returns its row number.
  int AppendPicture(const QString& File, const QImage& Picture);
  /// Removes Row (nothing when out of range).
  void Remove(int Row);
  /// The thumbnail of Row when it still shows File (a null image marks the file unreadable).
  void SetThumbnail(int Row, const QString& File, const QImage& Thumbnail);
  /// Replaces the text screen readers speak for Row (the file name by default).
  void SetName(int Row, const QString& Name);

  const QString& File(int Row) const { return FRows[size_t(Row)].File; }
  const QImage& Thumbnail(int Row) const { return FRows[size_t(Row)].Thumbnail; }
  /// Whether Row shows a picture the program made (never decoded from its file).
  bool Made(int Row) const { return FRows[size_t(Row)].Made; }
  TThumbState State(int Row) const { return FRows[size_t(Row)].State; }

 private:
  struct TRow {
    QString File;
    QString Name;
    QImage Thumbnail;
    TThumbState State = TThumbState::tsPending;
    bool Made = false;
  };
  std::vector<TRow> FRows;
};

}  // namespace mozaro::app
