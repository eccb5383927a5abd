// Draws the shipped marker sets ("Marker/Classic", "Marker/Round": grab-handle images under
// "Enabled/" and "Disabled/", and the four outline stipple files) and the cursor set
// ("Cursor/Standart": Windows ".cur" files with their hot spots). All our own art; the stipples
// are written by the engine's own stipple class, so they read back exactly.
//
// Handle images are drawn centred on the handle's point (the engine centres them and rotates them
// with the layer); side handles are drawn for the top edge and turned for the others. Disabled
// images are the same shapes in greys.
//
// Usage: make-look-markers DATA_FOLDER      (normally data)
#include <cmath>
#include <cstdio>
#include <functional>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtEndian>

#include "engine/TGR32_BitmapStripple.h"

namespace {

using mozaro::TColor32;

/// The colours of one handle: body and outline.
struct TInk {
  QColor Fill, Line;
};
const TInk Grey{QColor(0xcc, 0xcc, 0xcc), QColor(0x80, 0x80, 0x80)};

/// One marker set: its colours and whether its handles are round.
struct TMarkerStyle {
  const char* Folder;
  bool Round;
  TInk Handle, Group, Rotate, Point, Core;
  std::vector<TColor32> LayerPattern, GroupPattern, ShapePattern, CorePattern;
};

std::vector<TColor32> Dashes(std::initializer_list<std::pair<TColor32, int>> Runs) {
  std::vector<TColor32> Pattern;
  for (auto [Color, Count] : Runs) Pattern.insert(Pattern.end(), size_t(Count), Color);
  return Pattern;
}

const TMarkerStyle Styles[] = {
    {"Classic", false,
     {Qt::white, QColor(0x10, 0x10, 0x10)},
     {QColor(0x20, 0x20, 0x20), Qt::white},
     {QColor(0x73, 0xd2, 0x16), QColor(0x1c, 0x40, 0x02)},
     {Qt::white, QColor(0x20, 0x4a, 0x87)},
     {QColor(0, 0, 0, 0), QColor(0x40, 0x40, 0x40, 200)},
     Dashes({{0xFF000000, 4}, {0xFFFFFFFF, 4}}),
     Dashes({{0xFF204A87, 4}, {0xFFFFFFFF, 4}}),
     Dashes({{0xFF000000, 2}, {0xFFFFFFFF, 2}}),
     Dashes({{0x80404040, 3}, {0x00000000, 3}})},
    {"Round", true,
     {QColor(0xe8, 0xf2, 0xfc), QColor(0x20, 0x4a, 0x87)},
     {QColor(0x34, 0x65, 0xa4), Qt::white},
     {QColor(0xf5, 0x79, 0x00), QColor(0x5c, 0x2a, 0x00)},
     {Qt::white, QColor(0xa4, 0x00, 0x00)},
     {QColor(0, 0, 0, 0), QColor(0x20, 0x4a, 0x87, 190)},
     Dashes({{0xFF3465A4, 6}, {0xFFFFFFFF, 3}}),
     Dashes({{0xFFF57900, 6}, {0xFFFFFFFF, 3}}),
     Dashes({{0xFF3465A4, 2}, {0xFFFFFFFF, 2}}),
     Dashes({{0x803465A4, 2}, {0x00000000, 4}})},
};

QImage Canvas(int W, int H) {
  QImage Image(W, H, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  return Image;
}

/// A square or round handle of the given size.
QImage Knob(int Size, const TInk& Ink, bool Round) {
  QImage Image = Canvas(Size, Size);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing, Round);
  P.setPen(QPen(Ink.Line, 1));
  P.setBrush(Ink.Fill);
  const QRectF R(0.5, 0.5, Size - 1, Size - 1);
  Round ? P.drawEllipse(R) : P.drawRect(R);
  return Image;
}

/// A side handle: a bar along the edge (top edge; turned by quarters for the others).
QImage Bar(int Long, int Short, const TInk& Ink, bool Round, int Quarter) {
  QImage Image = Canvas(Long, Short);
  {
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing, Round);
    P.setPen(QPen(Ink.Line, 1));
    P.setBrush(Ink.Fill);
    const QRectF R(0.5, 0.5, Long - 1, Short - 1);
    Round ? P.drawRoundedRect(R, Short / 2.0, Short / 2.0) : P.drawRect(R);
  }
  return Image.transformed(QTransform().rotate(90 * Quarter));
}

/// The rotation handle: a disc with a curved arrow.
QImage RotateKnob(const TInk& Ink) {
  constexpr int Size = 13;
  QImage Image = Canvas(Size, Size);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(Ink.Line, 1));
  P.setBrush(Ink.Fill);
  P.drawEllipse(QRectF(0.5, 0.5, Size - 1, Size - 1));
  P.setPen(QPen(Qt::white, 1.3));
  P.setBrush(Qt::NoBrush);
  P.drawArc(QRectF(3.5, 3.5, 6, 6), 100 * 16, 260 * 16);
  QPainterPath Head;
  Head.moveTo(6.2, 2.2);
  Head.lineTo(9.0, 3.8);
  Head.lineTo(6.2, 5.6);
  Head.closeSubpath();
  P.setPen(Qt::NoPen);
  P.setBrush(Qt::white);
  P.drawPath(Head);
  return Image;
}

/// A corner mark of every layer: two short arms from the corner, into the layer. Corner 0 TL,
/// 1 TR, 2 BR, 3 BL. The corner is the image's centre.
QImage CornerMark(const TInk& Ink, int Corner) {
  constexpr int Size = 11;
  QImage Image = Canvas(Size, Size);
  {
    QPainter P(&Image);
    const double C = Size / 2.0;
    // Arms of the top-left corner, with a light rim so they read on dark and light photos.
    P.setPen(QPen(QColor(255, 255, 255, 160), 3, Qt::SolidLine, Qt::SquareCap));
    P.drawLine(QPointF(C, C), QPointF(Size - 1, C));
    P.drawLine(QPointF(C, C), QPointF(C, Size - 1));
    P.setPen(QPen(Ink.Line, 1, Qt::SolidLine, Qt::SquareCap));
    P.drawLine(QPointF(C, C), QPointF(Size - 1, C));
    P.drawLine(QPointF(C, C), QPointF(C, Size - 1));
  }
  return Image.transformed(QTransform().rotate(90 * Corner));
}

/// A shape point: a diamond.
QImage PointKnob(const TInk& Ink, bool Round) {
  constexpr int Size = 9;
  QImage Image = Canvas(Size, Size);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(Ink.Line, 1));
  P.setBrush(Ink.Fill);
  if (Round) {
    P.drawEllipse(QRectF(0.5, 0.5, Size - 1, Size - 1));
  } else {
    QPainterPath D;
    D.moveTo(Size / 2.0, 0.5);
    D.lineTo(Size - 0.5, Size / 2.0);
    D.lineTo(Size / 2.0, Size - 0.5);
    D.lineTo(0.5, Size / 2.0);
    D.closeSubpath();
    P.drawPath(D);
  }
  return Image;
}

bool WritePng(const QString& Path, const QImage& Image) {
  if (!QDir().mkpath(QFileInfo(Path).absolutePath())) return false;
  QImageWriter Writer(Path, "png");
  Writer.setQuality(0);  // for PNG: the strongest zlib compression
  if (!Writer.write(Image.convertToFormat(QImage::Format_ARGB32))) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(Path), qPrintable(Writer.errorString()));
    return false;
  }
  return true;
}

/// Every image of a set, by file name, drawn with the given inks (enabled or the greys).
std::vector<std::pair<const char*, QImage>> Handles(const TMarkerStyle& S, bool Enabled) {
  auto Ink = [&](const TInk& Own) { return Enabled ? Own : Grey; };
  const bool R = S.Round;
  const int Corner = R ? 11 : 9;
  std::vector<std::pair<const char*, QImage>> All = {
      {"TransformLayerRotate.png", Enabled ? RotateKnob(S.Rotate) : RotateKnob(Grey)},
      {"TransformLayerCornerTL.png", Knob(Corner, Ink(S.Handle), R)},
      {"TransformLayerCornerTR.png", Knob(Corner, Ink(S.Handle), R)},
      {"TransformLayerCornerBR.png", Knob(Corner, Ink(S.Handle), R)},
      {"TransformLayerCornerBL.png", Knob(Corner, Ink(S.Handle), R)},
      {"TransformLayerSideT.png", Bar(R ? 15 : 11, 7, Ink(S.Handle), R, 0)},
      {"TransformLayerSideR.png", Bar(R ? 15 : 11, 7, Ink(S.Handle), R, 1)},
      {"TransformLayerSideB.png", Bar(R ? 15 : 11, 7, Ink(S.Handle), R, 2)},
      {"TransformLayerSideL.png", Bar(R ? 15 : 11, 7, Ink(S.Handle), R, 3)},
      {"TransformGroupLayerCornerTL.png", Knob(Corner, Ink(S.Group), R)},
      {"TransformGroupLayerCornerTR.png", Knob(Corner, Ink(S.Group), R)},
      {"TransformGroupLayerCornerBR.png", Knob(Corner, Ink(S.Group), R)},
      {"TransformGroupLayerCornerBL.png", Knob(Corner, Ink(S.Group), R)},
      {"TransformShapePoint.png", PointKnob(Ink(S.Point), R)},
      {"CoreLayerCornerTL.png", CornerMark(Ink(S.Core), 0)},
      {"CoreLayerCornerTR.png", CornerMark(Ink(S.Core), 1)},
      {"CoreLayerCornerBR.png", CornerMark(Ink(S.Core), 2)},
      {"CoreLayerCornerBL.png", CornerMark(Ink(S.Core), 3)},
  };
  return All;
}

bool WriteStipple(const QString& Path, const std::vector<TColor32>& Pattern) {
  mozaro::TGR32_BitmapStripple Stipple;
  Stipple.SetPatternArray(Pattern);
  Stipple.SetStep(1);
  Stipple.SetCounter(0);
  if (!Stipple.SaveSon(Path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
    return false;
  }
  return true;
}

bool WriteMarkerSet(const QDir& Data, const TMarkerStyle& S) {
  const QDir Set(Data.filePath(QStringLiteral("Marker/") + QString::fromLatin1(S.Folder)));
  bool Ok = true;
  for (bool Enabled : {true, false}) {
    const QString Sub = Enabled ? QStringLiteral("Enabled/") : QStringLiteral("Disabled/");
    for (const auto& [Name, Image] : Handles(S, Enabled))
      Ok = WritePng(Set.filePath(Sub + QString::fromLatin1(Name)), Image) && Ok;
  }
  Ok = WriteStipple(Set.filePath(QStringLiteral("TransformLayerStipple.son")), S.LayerPattern) && Ok;
  Ok = WriteStipple(Set.filePath(QStringLiteral("TransformGroupLayerStipple.son")), S.GroupPattern) && Ok;
  Ok = WriteStipple(Set.filePath(QStringLiteral("TransformShapeStipple.son")), S.ShapePattern) && Ok;
  Ok = WriteStipple(Set.filePath(QStringLiteral("CoreLayerStipple.son")), S.CorePattern) && Ok;
  return Ok;
}

// --- Cursors -----------------------------------------------------------------------------------

constexpr int CursorSize = 32;

/// A white arrow head with a black outline, pointing from the centre along the angle (degrees).
QPainterPath ArrowHead(QPointF Tip, double AngleDeg, double Length, double Half) {
  const double A = AngleDeg * M_PI / 180;
  const QPointF U(std::cos(A), std::sin(A)), N(-U.y(), U.x());
  QPainterPath Path;
  Path.moveTo(Tip);
  Path.lineTo(Tip - U * Length + N * Half);
  Path.lineTo(Tip - U * Length - N * Half);
  Path.closeSubpath();
  return Path;
}

/// Double-headed arrows through the centre at the given angles: the sizing and moving cursors.
QPainterPath Arrows(QPointF C, std::initializer_list<double> Angles, double Reach) {
  QPainterPath All;
  for (double Deg : Angles) {
    const double A = Deg * M_PI / 180;
    const QPointF U(std::cos(A), std::sin(A)), N(-U.y(), U.x());
    for (int Sign : {1, -1}) {
      const QPointF Tip = C + U * Reach * Sign;
      All = All.united(ArrowHead(Tip, Deg + (Sign < 0 ? 180 : 0), 6, 4.5));
    }
    QPainterPath Shaft;
    const QPointF A1 = C - U * (Reach - 5), B1 = C + U * (Reach - 5);
    Shaft.moveTo(A1 + N * 1.2);
    Shaft.lineTo(B1 + N * 1.2);
    Shaft.lineTo(B1 - N * 1.2);
    Shaft.lineTo(A1 - N * 1.2);
    Shaft.closeSubpath();
    All = All.united(Shaft);
  }
  return All;
}

QImage CursorImage(const QPainterPath& Shape) {
  QImage Image = Canvas(CursorSize, CursorSize);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  P.setBrush(Qt::white);
  P.drawPath(Shape);
  return Image;
}

/// The pointing arrow of the group cursor, tip at (1, 1), with a small move cross beside it.
QPainterPath GroupPointer() {
  QPainterPath Arrow;
  Arrow.moveTo(1, 1);
  Arrow.lineTo(1, 18);
  Arrow.lineTo(5, 14);
  Arrow.lineTo(8, 20.5);
  Arrow.lineTo(10.5, 19.5);
  Arrow.lineTo(7.5, 13);
  Arrow.lineTo(13, 13);
  Arrow.closeSubpath();
  return Arrow.united(Arrows(QPointF(22.5, 22.5), {0, 90}, 8.5));
}

QPainterPath RotateShape(QPointF C) {
  // Three quarters of a ring with an arrow head at its end.
  QPainterPath Ring;
  Ring.addEllipse(C, 10, 10);
  QPainterPath Hole;
  Hole.addEllipse(C, 7, 7);
  QPainterPath Gap;
  Gap.addRect(QRectF(C.x(), C.y() - 12, 12, 12));
  QPainterPath Shape = Ring.subtracted(Hole).subtracted(Gap);
  // A dot on the hot spot: the point the turn goes round.
  QPainterPath Dot;
  Dot.addEllipse(C, 2.2, 2.2);
  return Shape.united(ArrowHead(C + QPointF(5.5, -8.5), 0, 6, 5)).united(Dot);
}

/// Writes one 32 x 32 cursor as a Windows ".cur" file: an icon directory of type 2 with the hot
/// spot in the entry, and a 32-bit DIB (colour rows bottom-up, then the 1-bit AND mask).
bool WriteCursor(const QString& Path, const QImage& Source, QPoint Hot) {
  const QImage Image = Source.convertToFormat(QImage::Format_ARGB32);
  const int W = Image.width(), H = Image.height();
  const int MaskStride = ((W + 31) / 32) * 4;
  const quint32 DibBytes = 40 + quint32(W * H * 4) + quint32(MaskStride * H);
  QByteArray Out;
  auto U8 = [&](int V) { Out.append(char(V & 0xFF)); };
  auto U16 = [&](int V) {
    U8(V);
    U8(V >> 8);
  };
  auto U32 = [&](quint32 V) {
    U16(int(V & 0xFFFF));
    U16(int(V >> 16));
  };
  U16(0);
  U16(2);  // cursor
  U16(1);
  U8(W);
  U8(H);
  U8(0);
  U8(0);
  U16(Hot.x());
  U16(Hot.y());
  U32(DibBytes);
  U32(6 + 16);
  // BITMAPINFOHEADER: the height counts the colour and the mask rows.
  U32(40);
  U32(quint32(W));
  U32(quint32(H * 2));
  U16(1);
  U16(32);
  U32(0);
  U32(quint32(W * H * 4 + MaskStride * H));
  U32(0);
  U32(0);
  U32(0);
  U32(0);
  for (int Y = H - 1; Y >= 0; --Y) {
    const auto* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
    for (int X = 0; X < W; ++X) {
      U8(qBlue(Row[X]));
      U8(qGreen(Row[X]));
      U8(qRed(Row[X]));
      U8(qAlpha(Row[X]));
    }
  }
  for (int Y = H - 1; Y >= 0; --Y) {
    const auto* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
    QByteArray Mask(MaskStride, '\0');
    for (int X = 0; X < W; ++X)
      if (qAlpha(Row[X]) == 0) Mask[X / 8] = char(Mask[X / 8] | (0x80 >> (X % 8)));
    Out.append(Mask);
  }
  if (!QDir().mkpath(QFileInfo(Path).absolutePath())) return false;
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly) || File.write(Out) != Out.size() || !File.commit()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
    return false;
  }
  return true;
}

bool WriteCursorSet(const QDir& Data) {
  const QDir Set(Data.filePath(QStringLiteral("Cursor/Standart")));
  // The sizing and moving cursors are centred on pixel (15, 15), their hot spot.
  const QPointF C(15.5, 15.5);
  const QPoint Centre(15, 15);
  struct TCursorFile {
    const char* Name;
    QPainterPath Shape;
    QPoint Hot;
  };
  const TCursorFile Files[] = {
      {"TransformMove.cur", Arrows(C, {0, 90}, 14), Centre},
      {"TransformRotate.cur", RotateShape(C), Centre},
      {"TransformCornerNWSE.cur", Arrows(C, {45}, 13), Centre},
      {"TransformCornerNESW.cur", Arrows(C, {-45}, 13), Centre},
      {"TransformSideNS.cur", Arrows(C, {90}, 14), Centre},
      {"TransformSideEW.cur", Arrows(C, {0}, 14), Centre},
      {"TransformGroupMove.cur", GroupPointer(), QPoint(1, 1)},
  };
  bool Ok = true;
  for (const TCursorFile& F : Files)
    Ok = WriteCursor(Set.filePath(QString::fromLatin1(F.Name)), CursorImage(F.Shape), F.Hot) && Ok;
  return Ok;
}

const char* const LicenceText =
    "Drawn by tools/%1 of Mozaro; part of Mozaro, under Mozaro's licence.\n";

bool WriteLicence(const QString& Path) {
  QSaveFile File(Path);
  const QByteArray Text = QString::fromLatin1(LicenceText).arg(QStringLiteral("make-look-markers.cpp")).toUtf8();
  return File.open(QIODevice::WriteOnly) && File.write(Text) == Text.size() && File.commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-look-markers DATA_FOLDER\n");
    return 2;
  }
  const QDir Data(QString::fromLocal8Bit(argv[1]));
  bool Ok = true;
  for (const TMarkerStyle& S : Styles) {
    Ok = WriteMarkerSet(Data, S) && Ok;
    Ok = WriteLicence(Data.filePath(QStringLiteral("Marker/%1/COPYING").arg(QString::fromLatin1(S.Folder)))) && Ok;
  }
  Ok = WriteCursorSet(Data) && Ok;
  Ok = WriteLicence(Data.filePath(QStringLiteral("Cursor/Standart/COPYING"))) && Ok;
  return Ok ? 0 : 1;
}
