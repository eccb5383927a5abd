/*
 * Reads a Windows cursor file into a QCursor. It checks the file's size and header by hand and
 * takes the hot spot from the first directory entry, then lets Qt's "cur" image reader decode the
 * image. It also maps cursor file names and the engine's standard cursor numbers to Qt's built-in
 * shapes, for when no file cursor is used. The three functions share no state and can be called in
 * any order.
 */
#include "app/view/CursorFile.h"

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace mozaro::app {

std::optional<QCursor> ReadCursorFile(const QString& Path) {
  const QFileInfo Info(Path);
  if (!Info.isFile() || Info.size() > MaxCursorFileBytes) return std::nullopt;
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) return std::nullopt;
  // The read is capped at the limit plus one byte, so a file that grew after the size check still
  // cannot load more than that.
  QByteArray Data = File.read(MaxCursorFileBytes + 1);
  // Header: reserved 0, type 2 (cursor), image count; then 16-byte entries whose "planes" and
  // "bit count" fields hold the hot spot's x and y.
  constexpr qsizetype HeaderBytes = 6, EntryBytes = 16;
  // At least 22 bytes are needed, the header plus one entry, so the hot spot reads below stay
  // inside the data.
  if (Data.size() < HeaderBytes + EntryBytes) return std::nullopt;
  const auto* Bytes = reinterpret_cast<const uchar*>(Data.constData());
  if (qFromLittleEndian<quint16>(Bytes) != 0 || qFromLittleEndian<quint16>(Bytes + 2) != 2 ||
      qFromLittleEndian<quint16>(Bytes + 4) == 0)
    return std::nullopt;
  // Only the first entry's hot spot is used, at offsets 4 and 6 of that entry; any further images
  // in the file are ignored.
  const int HotX = qFromLittleEndian<quint16>(Bytes + HeaderBytes + 4);
  const int HotY = qFromLittleEndian<quint16>(Bytes + HeaderBytes + 6);
  QBuffer Buffer(&Data);
  Buffer.open(QIODevice::ReadOnly);
  // The format is named explicitly, so the reader does not have to guess it from the content.
  QImageReader Reader(&Buffer, "cur");
  const QImage Image = Reader.read();
  if (Image.isNull()) return std::nullopt;
  // The stored hot spot may lie outside the image. For example, (40, 3) on a 32×32 image becomes
  // (31, 3). The image is non-null here, so both upper bounds are at least 0.
  return QCursor(QPixmap::fromImage(Image), std::clamp(HotX, 0, Image.width() - 1),
                 std::clamp(HotY, 0, Image.height() - 1));
}

Qt::CursorShape FallbackCursorShape(const QString& FileName) {
  // The name is lower-cased and stripped of its extension, so "EdgeNS.cur" becomes "edgens". That
  // ends with "ns" and gives the vertical sizing shape.
  const QString Name = QFileInfo(FileName).completeBaseName().toLower();
  if (Name.contains(u"nwse")) return Qt::SizeFDiagCursor;
  if (Name.contains(u"nesw")) return Qt::SizeBDiagCursor;
  // Suffix tests rather than contains, so a name that only has "ns" or "ew" somewhere inside it
  // does not match.
  if (Name.endsWith(u"ns")) return Qt::SizeVerCursor;
  if (Name.endsWith(u"ew")) return Qt::SizeHorCursor;
  if (Name.contains(u"move")) return Qt::SizeAllCursor;
  if (Name.contains(u"rotate")) return Qt::CrossCursor;
  return Qt::ArrowCursor;
}

Qt::CursorShape StandardCursorShape(TCursor Cursor) {
  // Numbers with no case, such as -2 and -5, and every positive number fall to the default and
  // give the arrow.
  switch (Cursor) {
    case -1:
      return Qt::BlankCursor;
    case -3:
      return Qt::CrossCursor;
    case -4:
      return Qt::IBeamCursor;
    case -6:
      return Qt::SizeBDiagCursor;
    case -7:
      return Qt::SizeVerCursor;
    case -8:
      return Qt::SizeFDiagCursor;
    case -9:
      return Qt::SizeHorCursor;
    case -10:
      return Qt::UpArrowCursor;
    case -11:
      return Qt::WaitCursor;
    case -12:
      return Qt::DragMoveCursor;
    case -13:
    case -18:
      return Qt::ForbiddenCursor;
    case -14:
      return Qt::SplitHCursor;
    case -15:
      return Qt::SplitVCursor;
    case -16:
      return Qt::DragCopyCursor;
    case -17:
    case -19:
      return Qt::BusyCursor;
    case -20:
      return Qt::WhatsThisCursor;
    case -21:
      return Qt::PointingHandCursor;
    case -22:
      return Qt::SizeAllCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace mozaro::app
