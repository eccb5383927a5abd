/*
 * Keeps the rows of a thumbnail list in a vector and serves them to Qt views by role: the name for
 * display and accessibility, the path for the tool tip and FileRole, the image as decoration and
 * the state as an int. Rows enter pending through Append, or ready or failed at once through
 * AppendPicture. SetThumbnail later fills a pending row. Each change is wrapped in the model's
 * begin/end calls or announced with dataChanged.
 */
#include "app/view/ThumbnailModel.h"

#include <QFileInfo>

namespace mozaro::app {

int ThumbnailModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : int(FRows.size()); }

QVariant ThumbnailModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() < 0 || size_t(Index.row()) >= FRows.size()) return {};
  const TRow& R = FRows[size_t(Index.row())];
  switch (Role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return R.Name;
    case Qt::ToolTipRole:
    case FileRole:
      return R.File;
    case Qt::DecorationRole:
      // A null thumbnail gives an empty variant, so nothing is offered as decoration while a row
      // is pending or failed.
      return R.Thumbnail.isNull() ? QVariant() : QVariant(R.Thumbnail);
    case StateRole:
      return int(R.State);
    default:
      return {};
  }
}

Qt::ItemFlags ThumbnailModel::flags(const QModelIndex& Index) const {
  return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ThumbnailModel::Clear() {
  beginResetModel();
  FRows.clear();
  endResetModel();
}

int ThumbnailModel::Append(const QStringList& Files) {
  const int First = int(FRows.size());
  if (Files.isEmpty()) return First;
  beginInsertRows({}, First, First + int(Files.size()) - 1);
  FRows.reserve(FRows.size() + size_t(Files.size()));
  // New rows start pending with no thumbnail; the name is the file name without its folder.
  for (const QString& File : Files) FRows.push_back(TRow{File, QFileInfo(File).fileName(), {}, TThumbState::tsPending});
  endInsertRows();
  return First;
}

int ThumbnailModel::AppendPicture(const QString& File, const QImage& Picture) {
  const int Row = int(FRows.size());
  beginInsertRows({}, Row, Row);
  FRows.push_back(TRow{File, QFileInfo(File).fileName(), Picture,
                       Picture.isNull() ? TThumbState::tsFailed : TThumbState::tsReady, true});
  endInsertRows();
  return Row;
}

void ThumbnailModel::Remove(int Row) {
  if (Row < 0 || size_t(Row) >= FRows.size()) return;
  beginRemoveRows({}, Row, Row);
  FRows.erase(FRows.begin() + Row);
  endRemoveRows();
}

void ThumbnailModel::SetThumbnail(int Row, const QString& File, const QImage& Thumbnail) {
  // A row whose path no longer matches, or that holds a made picture, is left as it is, so a late
  // decode cannot overwrite it.
  if (Row < 0 || size_t(Row) >= FRows.size() || FRows[size_t(Row)].File != File || FRows[size_t(Row)].Made) return;
  TRow& R = FRows[size_t(Row)];
  R.Thumbnail = Thumbnail;
  R.State = Thumbnail.isNull() ? TThumbState::tsFailed : TThumbState::tsReady;
  const QModelIndex I = index(Row);
  emit dataChanged(I, I, {Qt::DecorationRole, StateRole});
}

void ThumbnailModel::SetName(int Row, const QString& Name) {
  if (Row < 0 || size_t(Row) >= FRows.size()) return;
  FRows[size_t(Row)].Name = Name;
  const QModelIndex I = index(Row);
  emit dataChanged(I, I, {Qt::DisplayRole, Qt::AccessibleTextRole});
}

}  // namespace mozaro::app
