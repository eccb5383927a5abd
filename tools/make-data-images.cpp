// Draws the shipped placeholder images of data/Image: "Blank.png" (the photo placeholder of
// templates), "DrawBlank.png" (what a placeholder looks like when a template page is
// rendered) and "Empty.jpg" (a small plain picture). Deterministic: the same build writes
// the same bytes.
//
// Usage: make-data-images OUTPUT_FOLDER      (normally data/Image)
#include <cstdio>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "components/ImageFile.h"

namespace {

/// A photo glyph (frame, two mountains and a sun) centred on a flat background.
QImage Placeholder(int W, int H, QColor Background, QColor Glyph, bool Dashed) {
  QImage Image(W, H, QImage::Format_ARGB32);
  Image.fill(Background);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  const double S = std::min(W, H) / 100.0;
  const QPointF C(W / 2.0, H / 2.0);
  // Frame of the glyph.
  const QRectF Frame(C.x() - 30 * S, C.y() - 22 * S, 60 * S, 44 * S);
  P.setPen(QPen(Glyph, 3 * S, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  P.setBrush(Qt::NoBrush);
  P.drawRoundedRect(Frame, 4 * S, 4 * S);
  // Mountains.
  QPainterPath Hills;
  Hills.moveTo(Frame.left() + 4 * S, Frame.bottom() - 4 * S);
  Hills.lineTo(C.x() - 10 * S, C.y() - 4 * S);
  Hills.lineTo(C.x() + 2 * S, C.y() + 8 * S);
  Hills.lineTo(C.x() + 12 * S, C.y() + 1 * S);
  Hills.lineTo(Frame.right() - 4 * S, Frame.bottom() - 4 * S);
  Hills.closeSubpath();
  P.setPen(Qt::NoPen);
  P.setBrush(Glyph);
  P.drawPath(Hills);
  // Sun.
  P.drawEllipse(QPointF(C.x() + 16 * S, C.y() - 10 * S), 5 * S, 5 * S);
  if (Dashed) {
    QPen Border(Glyph, 2 * S, Qt::DashLine);
    P.setPen(Border);
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(2 * S, 2 * S, W - 4 * S, H - 4 * S));
  }
  P.end();
  return Image;
}

bool Write(const QString& Path, const QImage& Image) {
  QString Error;
  mozaro::TGR32_ImageEnSaveProp Prop;
  Prop.JPEG.Compress = 90;
  if (!mozaro::WriteImageFile(Path, Image, {false, false, &Prop}, &Error)) {
    std::fprintf(stderr, "%s\n", qPrintable(Error));
    return false;
  }
  std::printf("%s\n", qPrintable(Path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-data-images OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir Out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(Out.absolutePath())) return 1;
  bool Ok = Write(Out.filePath(QStringLiteral("Blank.png")),
                  Placeholder(400, 300, QColor(0xE4, 0xE4, 0xE4), QColor(0xA8, 0xA8, 0xA8), false));
  Ok = Write(Out.filePath(QStringLiteral("DrawBlank.png")),
             Placeholder(400, 300, QColor(0xF2, 0xF2, 0xF2), QColor(0xC0, 0xC0, 0xC0), true)) && Ok;
  QImage Empty(16, 16, QImage::Format_ARGB32);
  Empty.fill(QColor(0xE4, 0xE4, 0xE4));
  Ok = Write(Out.filePath(QStringLiteral("Empty.jpg")), Empty) && Ok;
  return Ok ? 0 : 1;
}
