// Renders the shipped icon set "Icon/Standart" (tool bar, menus, layer panel, gallery, text and
// page lists) and the application and document-type icons ("Icon/Mozaro.png", "Icon/hicolor").
//
// Most icons come from the Tango icon theme (public domain; Debian package tango-icon-theme,
// scalable SVGs under /usr/share/icons/Tango/scalable), rendered with QtSvg. Where the theme has
// no fitting picture (layer alignment, centring, sizing, rotation, flips, crop, locks, the gallery
// sections, info, wizard, OK, shop, page settings) the icon is drawn here with QPainter in the same
// palette and manner. The table in `Icons()` names the source of every file:
//
//   Common/Create.png       actions/document-new.svg      Common/Open.png      actions/document-open.svg
//   Common/Save.png         actions/document-save.svg     Common/SaveAs.png    actions/document-save-as.svg
//   Common/Mail.png         actions/mail-message-new.svg  Common/Desktop.png   devices/video-display.svg
//   Common/Print.png        actions/document-print.svg    Common/Exit.png      actions/system-log-out.svg
//   Common/Undo.png         actions/edit-undo.svg         Common/Redo.png      actions/edit-redo.svg
//   Common/Cut.png          actions/edit-cut.svg          Common/Copy.png      actions/edit-copy.svg
//   Common/Paste.png        actions/edit-paste.svg        Common/Help.png      apps/help-browser.svg
//   Common/Hint.png         status/dialog-information.svg Common/Favorites.png emblems/emblem-favorite.svg
//   Common/refresh.png      actions/view-refresh.svg      Common/Cancel.png    actions/process-stop.svg
//   Common/Add.png          actions/list-add.svg          Common/Sub.png       actions/list-remove.svg
//   Common/Delete.png       actions/edit-delete.svg       Common/Settings.png  categories/preferences-system.svg
//   Common/Web.png          apps/internet-web-browser.svg Common/Back.png      actions/go-previous.svg
//   Common/Next.png         actions/go-next.svg           Common/Support.png   apps/internet-group-chat.svg
//   Common/Edit.png         apps/accessories-text-editor.svg
//   Gallery/Background.png  apps/preferences-desktop-wallpaper.svg
//   Gallery/Filter.png      categories/applications-graphics.svg
//   Layer/Up.png            actions/go-up.svg             Layer/Down.png       actions/go-down.svg
//   Layer/ToFront.png       actions/go-top.svg            Layer/ToBack.png     actions/go-bottom.svg
//   Layer/Delete.png        places/user-trash.svg         Layer/Property.png   actions/document-properties.svg
//   Text/ENG/StyleBold.png  actions/format-text-bold.svg  Text/ENG/StyleItalic.png actions/format-text-italic.svg
//   Text/AlignHLeft.png     actions/format-justify-left.svg
//   Text/AlignHCenter.png   actions/format-justify-center.svg
//   Text/AlignHRight.png    actions/format-justify-right.svg
//   everything else: drawn here.
//
// The icons are 32 x 32 pixels; the 24-pixel lists of the editor scale the same files down.
// Output is deterministic (same theme files, same bytes). The PNGs are committed, so neither users
// nor CI need the icon theme; only re-running this generator does.
//
// Usage: make-look-icons DATA_FOLDER [THEME_FOLDER]   (normally: data /usr/share/icons/Tango/scalable)
//        make-look-icons DATA_FOLDER --sheet OUT.png  (a contact sheet of the written set, to look at:
//        every icon at 32 and 24 px on a light and on a dark ground)
#include <cmath>
#include <cstdio>
#include <functional>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>

namespace {

constexpr int IconSize = 32;

// The Tango palette: light, mid and dark shade of each hue.
struct TShade {
  QColor Light, Mid, Dark;
};
const TShade Sky{QColor(0x72, 0x9f, 0xcf), QColor(0x34, 0x65, 0xa4), QColor(0x20, 0x4a, 0x87)};
const TShade Chameleon{QColor(0x8a, 0xe2, 0x34), QColor(0x73, 0xd2, 0x16), QColor(0x4e, 0x9a, 0x06)};
const TShade Butter{QColor(0xfc, 0xe9, 0x4f), QColor(0xed, 0xd4, 0x00), QColor(0xc4, 0xa0, 0x00)};
const TShade Orange{QColor(0xfc, 0xaf, 0x3e), QColor(0xf5, 0x79, 0x00), QColor(0xce, 0x5c, 0x00)};
const TShade Scarlet{QColor(0xef, 0x29, 0x29), QColor(0xcc, 0x00, 0x00), QColor(0xa4, 0x00, 0x00)};
const TShade Plum{QColor(0xad, 0x7f, 0xa8), QColor(0x75, 0x50, 0x7b), QColor(0x5c, 0x35, 0x66)};
const TShade Aluminium{QColor(0xee, 0xee, 0xec), QColor(0xba, 0xbd, 0xb6), QColor(0x88, 0x8a, 0x85)};
const QColor Ink(0x2e, 0x34, 0x36);

using TDraw = std::function<void(QPainter&)>;

/// One icon file: its path in the set, and either a theme SVG or a drawing.
struct TIcon {
  const char* File;
  const char* Theme;  // relative to the theme folder, or nullptr
  TDraw Draw;
};

QLinearGradient Vertical(const QRectF& R, const QColor& Top, const QColor& Bottom) {
  QLinearGradient G(R.topLeft(), R.bottomLeft());
  G.setColorAt(0, Top);
  G.setColorAt(1, Bottom);
  return G;
}

/// A light rim under a dark stroke, so the dark lines of a drawing stay visible on a dark skin
/// (the Tango icons carry the same light rim).
const QColor Rim(255, 255, 255, 150);

void StrokeWithRim(QPainter& P, const QPainterPath& Path, const QPen& Pen) {
  QPen Under(Pen);
  Under.setColor(Rim);
  Under.setWidthF(Pen.widthF() + 2);
  Under.setStyle(Qt::SolidLine);
  P.setBrush(Qt::NoBrush);
  P.setPen(Under);
  P.drawPath(Path);
  P.setPen(Pen);
  P.drawPath(Path);
}

QPainterPath Line(QPointF A, QPointF B) {
  QPainterPath Path(A);
  Path.lineTo(B);
  return Path;
}

/// A rounded block with a gradient body and a dark outline: the "object" of the layer icons.
void Block(QPainter& P, const QRectF& R, const TShade& S, double Radius = 1.5) {
  P.setPen(QPen(S.Dark, 1));
  P.setBrush(Vertical(R, S.Light, S.Mid));
  P.drawRoundedRect(R.adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
}

/// A sheet of paper: the page behind the centring and page icons.
void Paper(QPainter& P, const QRectF& R) {
  P.setPen(QPen(Aluminium.Dark, 1));
  P.setBrush(Vertical(R, Qt::white, Aluminium.Light));
  P.drawRect(R.adjusted(0.5, 0.5, -0.5, -0.5));
}

/// A guide line, solid (alignment edge) or dashed (centre line).
void Guide(QPainter& P, QPointF A, QPointF B, bool Dashed) {
  QPen Pen(Dashed ? Scarlet.Mid : Ink, Dashed ? 1.5 : 2, Dashed ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap);
  if (Dashed) {
    Pen.setDashPattern({2, 1.5});
    P.setPen(Pen);
    P.drawLine(A, B);
  } else {
    StrokeWithRim(P, Line(A, B), Pen);
  }
}

/// A filled arrow from A to B with a head of the given size.
void Arrow(QPainter& P, QPointF A, QPointF B, const QColor& Color, double Width = 2, double Head = 5) {
  const QPointF D = B - A;
  const double Len = std::hypot(D.x(), D.y());
  if (Len <= 0) return;
  const QPointF U = D / Len, N(-U.y(), U.x());
  const QPointF Base = B - U * Head;
  QPainterPath H;
  H.moveTo(B);
  H.lineTo(Base + N * Head * 0.7);
  H.lineTo(Base - N * Head * 0.7);
  H.closeSubpath();
  QPainterPath Shaft = Line(A, Base + U * 0.5);
  // The rim first, under shaft and head together.
  P.setBrush(Qt::NoBrush);
  P.setPen(QPen(Rim, Width + 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  P.drawPath(Shaft);
  P.setPen(QPen(Rim, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  P.drawPath(H);
  P.setPen(QPen(Color, Width, Qt::SolidLine, Qt::FlatCap));
  P.drawPath(Shaft);
  P.setPen(Qt::NoPen);
  P.setBrush(Color);
  P.drawPath(H);
}

void DoubleArrow(QPainter& P, QPointF A, QPointF B, const QColor& Color) {
  const QPointF M = (A + B) / 2;
  Arrow(P, M, A, Color, 1.6, 4);
  Arrow(P, M, B, Color, 1.6, 4);
}

// --- Our own drawings -------------------------------------------------------------------------

void DrawInfo(QPainter& P) {
  // A blue disc with a white "i".
  QRadialGradient Disc(QPointF(12, 10), 18);
  Disc.setColorAt(0, Sky.Light);
  Disc.setColorAt(1, Sky.Mid);
  P.setPen(QPen(Sky.Dark, 1));
  P.setBrush(Disc);
  P.drawEllipse(QPointF(16, 16), 13.5, 13.5);
  P.setPen(Qt::NoPen);
  P.setBrush(Qt::white);
  P.drawEllipse(QPointF(16, 9.5), 2.4, 2.4);
  P.drawRoundedRect(QRectF(13.8, 13.5, 4.4, 12), 1, 1);
}

void Star(QPainter& P, QPointF C, double R, const TShade& S) {
  QPainterPath Path;
  for (int I = 0; I < 10; ++I) {
    const double A = -M_PI / 2 + I * M_PI / 5;
    const double Radius = (I % 2) ? R * 0.45 : R;
    const QPointF Pt = C + QPointF(std::cos(A), std::sin(A)) * Radius;
    I == 0 ? Path.moveTo(Pt) : Path.lineTo(Pt);
  }
  Path.closeSubpath();
  P.setPen(QPen(S.Dark, 1));
  P.setBrush(Vertical(Path.boundingRect(), S.Light, S.Mid));
  P.drawPath(Path);
}

void DrawWizard(QPainter& P) {
  // A wand with a star.
  P.save();
  P.translate(16, 16);
  P.rotate(45);
  P.setPen(QPen(Aluminium.Mid, 1));
  P.setBrush(Ink);
  P.drawRoundedRect(QRectF(-2, -4, 4, 17), 1, 1);
  P.setBrush(Qt::white);
  P.drawRect(QRectF(-2, 10, 4, 3));
  P.restore();
  Star(P, QPointF(11, 10), 8.5, Butter);
  P.setPen(QPen(Butter.Dark, 1.2));
  P.drawLine(QPointF(23, 5), QPointF(23, 9));
  P.drawLine(QPointF(21, 7), QPointF(25, 7));
  P.drawLine(QPointF(5, 22), QPointF(5, 25));
  P.drawLine(QPointF(3.5, 23.5), QPointF(6.5, 23.5));
}

void DrawOk(QPainter& P) {
  QPainterPath Check;
  Check.moveTo(4, 17);
  Check.lineTo(9, 12);
  Check.lineTo(13.5, 16.5);
  Check.lineTo(24, 5);
  Check.lineTo(29, 10);
  Check.lineTo(13.5, 27);
  Check.closeSubpath();
  P.setPen(QPen(Chameleon.Dark, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  P.setBrush(Vertical(QRectF(0, 5, 32, 22), Chameleon.Light, Chameleon.Mid));
  P.drawPath(Check);
}

void DrawShop(QPainter& P) {
  // A shopping cart.
  QPainterPath Handle;
  Handle.addPolygon(QPolygonF({QPointF(3, 6), QPointF(7, 6), QPointF(11, 22), QPointF(26, 22)}));
  StrokeWithRim(P, Handle, QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath Basket;
  Basket.moveTo(8, 9);
  Basket.lineTo(29, 9);
  Basket.lineTo(26, 19);
  Basket.lineTo(10.5, 19);
  Basket.closeSubpath();
  P.setPen(QPen(Orange.Dark, 1));
  P.setBrush(Vertical(QRectF(8, 9, 21, 10), Orange.Light, Orange.Mid));
  P.drawPath(Basket);
  P.setPen(QPen(Orange.Dark, 1));
  for (double X : {14.0, 19.0, 24.0}) P.drawLine(QPointF(X, 10), QPointF(X - 0.5, 18));
  P.setPen(QPen(Ink, 1));
  P.setBrush(Aluminium.Light);
  P.drawEllipse(QPointF(13, 26), 2.5, 2.5);
  P.drawEllipse(QPointF(24, 26), 2.5, 2.5);
}

/// A small landscape photograph: sky, hills and sun inside a white border.
void Photo(QPainter& P, const QRectF& R, bool Border = true) {
  if (Border) {
    P.setPen(QPen(Aluminium.Dark, 1));
    P.setBrush(Qt::white);
    P.drawRect(R.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  const QRectF In = Border ? R.adjusted(2.5, 2.5, -2.5, -2.5) : R;
  P.save();
  P.setClipRect(In);
  P.fillRect(In, Vertical(In, Sky.Light, QColor(0xc9, 0xdd, 0xf2)));
  P.setPen(Qt::NoPen);
  P.setBrush(Butter.Mid);
  P.drawEllipse(QPointF(In.right() - In.width() * 0.25, In.top() + In.height() * 0.3), In.height() * 0.16,
                In.height() * 0.16);
  QPainterPath Hills;
  Hills.moveTo(In.left(), In.bottom());
  Hills.lineTo(In.left(), In.top() + In.height() * 0.7);
  Hills.lineTo(In.left() + In.width() * 0.35, In.top() + In.height() * 0.4);
  Hills.lineTo(In.left() + In.width() * 0.6, In.top() + In.height() * 0.65);
  Hills.lineTo(In.left() + In.width() * 0.75, In.top() + In.height() * 0.55);
  Hills.lineTo(In.right(), In.top() + In.height() * 0.75);
  Hills.lineTo(In.right(), In.bottom());
  Hills.closeSubpath();
  P.setBrush(Vertical(In, Chameleon.Light, Chameleon.Dark));
  P.drawPath(Hills);
  P.restore();
}

void DrawPicture(QPainter& P) {
  P.save();
  P.translate(16, 16);
  P.rotate(-8);
  Photo(P, QRectF(-13, -12, 22, 18));
  P.restore();
  Photo(P, QRectF(9, 12, 21, 17));
}

void DrawDecor(QPainter& P) {
  // An ornamental golden frame around a photograph.
  const QRectF Outer(3, 4, 26, 24);
  P.setPen(QPen(Orange.Dark, 1));
  QLinearGradient Gold(Outer.topLeft(), Outer.bottomRight());
  Gold.setColorAt(0, Butter.Light);
  Gold.setColorAt(0.5, Orange.Light);
  Gold.setColorAt(1, Butter.Dark);
  P.setBrush(Gold);
  P.drawRoundedRect(Outer.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  Photo(P, Outer.adjusted(5, 5, -5, -5), false);
  P.setPen(QPen(Orange.Dark, 1));
  P.setBrush(Qt::NoBrush);
  P.drawRect(Outer.adjusted(4.5, 4.5, -4.5, -4.5));
  P.setBrush(Butter.Light);
  for (QPointF C : {Outer.topLeft(), Outer.topRight(), Outer.bottomLeft(), Outer.bottomRight()}) {
    const QPointF In = C + QPointF(C.x() < 16 ? 2.5 : -2.5, C.y() < 16 ? 2.5 : -2.5);
    P.drawEllipse(In, 2, 2);
  }
}

void DrawArt(QPainter& P) {
  // A bold capital A (drawn as a path, so no font is involved) with a star: text and decorations.
  QPainterPath Outer;
  Outer.moveTo(1.5, 28);
  Outer.lineTo(11, 3);
  Outer.lineTo(17, 3);
  Outer.lineTo(26.5, 28);
  Outer.lineTo(20.5, 28);
  Outer.lineTo(18.6, 22.5);
  Outer.lineTo(9.4, 22.5);
  Outer.lineTo(7.5, 28);
  Outer.closeSubpath();
  QPainterPath Counter;
  Counter.moveTo(11, 17.5);
  Counter.lineTo(17, 17.5);
  Counter.lineTo(14, 8.5);
  Counter.closeSubpath();
  P.setPen(QPen(Plum.Dark, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  P.setBrush(Vertical(QRectF(0, 3, 32, 25), Plum.Light, Plum.Mid));
  P.drawPath(Outer.subtracted(Counter));
  Star(P, QPointF(24.5, 21.5), 7, Butter);
}

void DrawLock(QPainter& P, bool Open) {
  P.setPen(QPen(Aluminium.Dark, 3, Qt::SolidLine, Qt::FlatCap));
  P.setBrush(Qt::NoBrush);
  QPainterPath Shackle;
  if (Open) {
    Shackle.moveTo(21, 15);
    Shackle.lineTo(21, 9);
    Shackle.arcTo(QRectF(21, 3, 10, 12), 180, -180);
    Shackle.lineTo(31, 11);
  } else {
    Shackle.moveTo(10, 15);
    Shackle.lineTo(10, 10);
    Shackle.arcTo(QRectF(10, 4, 12, 12), 180, -180);
    Shackle.lineTo(22, 15);
  }
  P.drawPath(Shackle);
  const QRectF Body = Open ? QRectF(5, 14, 20, 15) : QRectF(6, 14, 20, 15);
  Block(P, Body, Butter, 2);
  P.setPen(Qt::NoPen);
  P.setBrush(Ink);
  const QPointF Hole = Body.center();
  P.drawEllipse(Hole - QPointF(0, 1.5), 2, 2);
  P.drawRect(QRectF(Hole.x() - 1, Hole.y() - 1, 2, 5));
}

/// Two blocks aligned on a solid edge; Side 0 left, 1 top, 2 right, 3 bottom.
void DrawAlign(QPainter& P, int Side) {
  P.save();
  // Draw the left case and turn it: the icons of the four sides are one picture turned.
  P.translate(16, 16);
  P.rotate(90 * Side);
  P.translate(-16, -16);
  Guide(P, QPointF(4, 3), QPointF(4, 29), false);
  Block(P, QRectF(6, 6, 22, 8), Sky);
  Block(P, QRectF(6, 18, 13, 8), Orange);
  P.restore();
}

/// Blocks made equal in width (Vertical false) or height, at the smaller or larger of the two.
void DrawAlignSize(QPainter& P, bool Height, bool Max) {
  P.save();
  if (Height) {
    // The width icons turned by a quarter, mirrored so the reference block stays first.
    P.translate(16, 16);
    P.rotate(90);
    P.scale(1, -1);
    P.translate(-16, -16);
  }
  // The reference block keeps its size; the other one follows it, shown by its old outline.
  if (Max) {
    Block(P, QRectF(4, 4, 24, 9), Sky);
    P.setPen(QPen(Aluminium.Dark, 1, Qt::DashLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(10.5, 19.5, 11, 9));
    Block(P, QRectF(4, 19, 24, 10), Orange);
    DoubleArrow(P, QPointF(6, 24), QPointF(26, 24), Ink);
  } else {
    Block(P, QRectF(10, 4, 12, 9), Sky);
    Block(P, QRectF(10, 19, 12, 10), Orange);
    P.setPen(QPen(Aluminium.Dark, 1, Qt::DashLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRectF(2.5, 19.5, 27, 9));
    Arrow(P, QPointF(2, 24), QPointF(9.5, 24), Ink, 1.6, 4);
    Arrow(P, QPointF(30, 24), QPointF(22.5, 24), Ink, 1.6, 4);
  }
  P.restore();
}

/// A block centred on a page: Axis 0 vertical centring (between top and bottom), 1 horizontal,
/// 2 both.
void DrawCenter(QPainter& P, int Axis) {
  Paper(P, QRectF(3, 3, 26, 26));
  if (Axis != 1) Guide(P, QPointF(4, 16), QPointF(28, 16), true);
  if (Axis != 0) Guide(P, QPointF(16, 4), QPointF(16, 28), true);
  const QRectF R = Axis == 0 ? QRectF(6, 11, 12, 10) : Axis == 1 ? QRectF(10, 6, 12, 10) : QRectF(10, 10, 12, 12);
  Block(P, R, Sky);
  if (Axis == 0) {
    Arrow(P, QPointF(23, 5), QPointF(23, 12), Ink, 1.4, 3.5);
    Arrow(P, QPointF(23, 27), QPointF(23, 20), Ink, 1.4, 3.5);
  } else if (Axis == 1) {
    Arrow(P, QPointF(5, 23), QPointF(12, 23), Ink, 1.4, 3.5);
    Arrow(P, QPointF(27, 23), QPointF(20, 23), Ink, 1.4, 3.5);
  }
}

void DrawRotate(QPainter& P, bool Clockwise) {
  P.save();
  if (Clockwise) {
    P.translate(32, 0);
    P.scale(-1, 1);
  }
  // A photo turned by a quarter, and the curved arrow of the turn.
  Block(P, QRectF(4, 12, 16, 16), Aluminium, 1);
  Photo(P, QRectF(6, 14, 12, 12), false);
  QPainterPath Curve;
  Curve.moveTo(27, 22);
  Curve.cubicTo(QPointF(29, 10), QPointF(21, 4), QPointF(12, 6.5));
  P.setPen(QPen(Sky.Dark, 2.2, Qt::SolidLine, Qt::FlatCap));
  P.setBrush(Qt::NoBrush);
  P.drawPath(Curve);
  QPainterPath Head;
  Head.moveTo(8, 7.5);
  Head.lineTo(14, 2);
  Head.lineTo(14.5, 11.5);
  Head.closeSubpath();
  P.setPen(Qt::NoPen);
  P.setBrush(Sky.Dark);
  P.drawPath(Head);
  P.restore();
}

void DrawFlip(QPainter& P, bool Vertical) {
  P.save();
  if (Vertical) {
    P.translate(16, 16);
    P.rotate(90);
    P.translate(-16, -16);
  }
  // Two mirrored triangles about a dashed axis.
  Guide(P, QPointF(16, 2), QPointF(16, 30), true);
  QPainterPath Left;
  Left.moveTo(13, 6);
  Left.lineTo(13, 26);
  Left.lineTo(3, 26);
  Left.closeSubpath();
  P.setPen(QPen(Sky.Dark, 1));
  P.setBrush(::Vertical(QRectF(3, 6, 10, 20), Sky.Light, Sky.Mid));
  P.drawPath(Left);
  QPainterPath Right;
  Right.moveTo(19, 6);
  Right.lineTo(19, 26);
  Right.lineTo(29, 26);
  Right.closeSubpath();
  P.setPen(QPen(Aluminium.Dark, 1, Qt::DashLine));
  P.setBrush(QColor(0xee, 0xee, 0xec, 160));
  P.drawPath(Right);
  P.restore();
  Arrow(P, Vertical ? QPointF(6, 12) : QPointF(12, 4), Vertical ? QPointF(6, 20) : QPointF(20, 4), Ink, 1.4, 3.5);
}

void DrawCrop(QPainter& P) {
  Photo(P, QRectF(7, 7, 18, 18), false);
  // The two crop brackets.
  QPainterPath Brackets;
  Brackets.addPolygon(QPolygonF({QPointF(2, 7), QPointF(7, 7), QPointF(7, 25), QPointF(25, 25)}));
  Brackets.addPolygon(QPolygonF({QPointF(25, 30), QPointF(25, 7), QPointF(9.5, 7)}));
  StrokeWithRim(P, Brackets, QPen(Ink, 2.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  P.setPen(QPen(Scarlet.Mid, 1.2, Qt::DashLine));
  P.drawLine(QPointF(25, 7), QPointF(29, 3));
}

void DrawPageSettings(QPainter& P) {
  // A page with a folded corner and the arrow of its size.
  QPainterPath Sheet;
  Sheet.moveTo(5.5, 2.5);
  Sheet.lineTo(20.5, 2.5);
  Sheet.lineTo(26.5, 8.5);
  Sheet.lineTo(26.5, 29.5);
  Sheet.lineTo(5.5, 29.5);
  Sheet.closeSubpath();
  P.setPen(QPen(Aluminium.Dark, 1));
  P.setBrush(Vertical(QRectF(5, 2, 22, 28), Qt::white, Aluminium.Light));
  P.drawPath(Sheet);
  P.setBrush(Aluminium.Mid);
  QPainterPath Fold;
  Fold.moveTo(20.5, 2.5);
  Fold.lineTo(20.5, 8.5);
  Fold.lineTo(26.5, 8.5);
  Fold.closeSubpath();
  P.drawPath(Fold);
  Photo(P, QRectF(8, 11, 10, 8), false);
  DoubleArrow(P, QPointF(9, 26.5), QPointF(29, 14), Sky.Dark);
}

// --- Application and document icons --------------------------------------------------------------

/// The collage motif: three photos overlapping on a warm card, in a unit square scaled to Size.
void CollageMotif(QPainter& P, const QRectF& R) {
  P.save();
  P.translate(R.topLeft());
  P.scale(R.width() / 100, R.height() / 100);
  struct TTile {
    QPointF C;
    double W, H, Angle;
    TShade Sky2;
  };
  const TTile Tiles[] = {{QPointF(36, 38), 46, 38, -12, Sky},
                         {QPointF(66, 42), 40, 48, 9, Plum},
                         {QPointF(46, 68), 50, 36, 4, Orange}};
  for (const TTile& T : Tiles) {
    P.save();
    P.translate(T.C);
    P.rotate(T.Angle);
    const QRectF Frame(-T.W / 2, -T.H / 2, T.W, T.H);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0, 0, 0, 50));
    P.drawRect(Frame.translated(1.5, 2));
    P.setPen(QPen(Aluminium.Dark, 0.8));
    P.setBrush(Qt::white);
    P.drawRect(Frame);
    const QRectF In = Frame.adjusted(3.5, 3.5, -3.5, -3.5);
    P.fillRect(In, Vertical(In, T.Sky2.Light, Aluminium.Light));
    P.setPen(Qt::NoPen);
    P.setBrush(Butter.Mid);
    P.drawEllipse(QPointF(In.right() - In.width() * 0.22, In.top() + In.height() * 0.3), In.height() * 0.13,
                  In.height() * 0.13);
    QPainterPath Hills;
    Hills.moveTo(In.left(), In.bottom());
    Hills.lineTo(In.left(), In.top() + In.height() * 0.72);
    Hills.lineTo(In.left() + In.width() * 0.38, In.top() + In.height() * 0.42);
    Hills.lineTo(In.left() + In.width() * 0.62, In.top() + In.height() * 0.66);
    Hills.lineTo(In.left() + In.width() * 0.8, In.top() + In.height() * 0.55);
    Hills.lineTo(In.right(), In.top() + In.height() * 0.7);
    Hills.lineTo(In.right(), In.bottom());
    Hills.closeSubpath();
    P.setBrush(Vertical(In, Chameleon.Light, Chameleon.Dark));
    P.drawPath(Hills);
    P.restore();
  }
  P.restore();
}

QImage AppIcon(int Size) {
  QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.scale(Size / 100.0, Size / 100.0);
  const QRectF Card(6, 6, 88, 88);
  QLinearGradient Back(Card.topLeft(), Card.bottomRight());
  Back.setColorAt(0, QColor(0x3b, 0x6e, 0xa8));
  Back.setColorAt(1, QColor(0x1d, 0x3a, 0x61));
  P.setPen(QPen(QColor(0x14, 0x2a, 0x47), 1.5));
  P.setBrush(Back);
  P.drawRoundedRect(Card, 16, 16);
  CollageMotif(P, Card.adjusted(4, 4, -4, -4));
  P.end();
  return Image;
}

/// A document sheet with a folded corner carrying the motif; a template shows dashed photo
/// places instead of photos.
QImage DocumentIcon(int Size, bool Template) {
  QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.scale(Size / 100.0, Size / 100.0);
  QPainterPath Sheet;
  Sheet.moveTo(14, 4);
  Sheet.lineTo(66, 4);
  Sheet.lineTo(86, 24);
  Sheet.lineTo(86, 96);
  Sheet.lineTo(14, 96);
  Sheet.closeSubpath();
  P.setPen(QPen(Aluminium.Dark, 1.5));
  P.setBrush(Vertical(QRectF(14, 4, 72, 92), Qt::white, Aluminium.Light));
  P.drawPath(Sheet);
  QPainterPath Fold;
  Fold.moveTo(66, 4);
  Fold.lineTo(66, 24);
  Fold.lineTo(86, 24);
  Fold.closeSubpath();
  P.setBrush(Aluminium.Mid);
  P.drawPath(Fold);
  if (Template) {
    P.setPen(QPen(Sky.Mid, 2.5, Qt::DashLine));
    P.setBrush(QColor(0x72, 0x9f, 0xcf, 60));
    P.drawRect(QRectF(22, 30, 26, 24));
    P.drawRect(QRectF(52, 30, 26, 24));
    P.drawRect(QRectF(22, 58, 56, 28));
  } else {
    CollageMotif(P, QRectF(18, 26, 64, 64));
  }
  P.end();
  return Image;
}

// --- Writing -------------------------------------------------------------------------------------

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

QImage RenderIcon(const TIcon& Icon, const QDir& Theme) {
  QImage Image(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  P.setRenderHint(QPainter::SmoothPixmapTransform);
  if (Icon.Theme) {
    QSvgRenderer Svg(Theme.filePath(QString::fromLatin1(Icon.Theme)));
    if (!Svg.isValid()) {
      std::fprintf(stderr, "cannot read theme icon %s\n", Icon.Theme);
      return {};
    }
    Svg.render(&P, QRectF(0, 0, IconSize, IconSize));
  } else {
    Icon.Draw(P);
  }
  P.end();
  return Image;
}

std::vector<TIcon> Icons() {
  return {
      {"Common/Create.png", "actions/document-new.svg", {}},
      {"Common/Open.png", "actions/document-open.svg", {}},
      {"Common/Save.png", "actions/document-save.svg", {}},
      {"Common/SaveAs.png", "actions/document-save-as.svg", {}},
      {"Common/Mail.png", "actions/mail-message-new.svg", {}},
      {"Common/Desktop.png", "devices/video-display.svg", {}},
      {"Common/Print.png", "actions/document-print.svg", {}},
      {"Common/Exit.png", "actions/system-log-out.svg", {}},
      {"Common/Undo.png", "actions/edit-undo.svg", {}},
      {"Common/Redo.png", "actions/edit-redo.svg", {}},
      {"Common/Cut.png", "actions/edit-cut.svg", {}},
      {"Common/Copy.png", "actions/edit-copy.svg", {}},
      {"Common/Paste.png", "actions/edit-paste.svg", {}},
      {"Common/Help.png", "apps/help-browser.svg", {}},
      {"Common/Hint.png", "status/dialog-information.svg", {}},
      {"Common/Info.png", nullptr, DrawInfo},
      {"Common/Favorites.png", "emblems/emblem-favorite.svg", {}},
      {"Common/refresh.png", "actions/view-refresh.svg", {}},
      {"Common/Wizard.png", nullptr, DrawWizard},
      {"Common/Ok.png", nullptr, DrawOk},
      {"Common/Cancel.png", "actions/process-stop.svg", {}},
      {"Common/Add.png", "actions/list-add.svg", {}},
      {"Common/Sub.png", "actions/list-remove.svg", {}},
      {"Common/Shop.png", nullptr, DrawShop},
      {"Common/Delete.png", "actions/edit-delete.svg", {}},
      {"Gallery/Background.png", "apps/preferences-desktop-wallpaper.svg", {}},
      {"Gallery/Picture.png", nullptr, DrawPicture},
      {"Gallery/Filter.png", "categories/applications-graphics.svg", {}},
      {"Gallery/Decor.png", nullptr, DrawDecor},
      {"Gallery/Art.png", nullptr, DrawArt},
      {"Common/Settings.png", "categories/preferences-system.svg", {}},
      {"Layer/Up.png", "actions/go-up.svg", {}},
      {"Layer/Down.png", "actions/go-down.svg", {}},
      {"Layer/ToFront.png", "actions/go-top.svg", {}},
      {"Layer/ToBack.png", "actions/go-bottom.svg", {}},
      {"Layer/Lock.png", nullptr, [](QPainter& P) { DrawLock(P, false); }},
      {"Layer/UnLock.png", nullptr, [](QPainter& P) { DrawLock(P, true); }},
      {"Layer/CenterVertical.png", nullptr, [](QPainter& P) { DrawCenter(P, 0); }},
      {"Layer/CenterHorizontal.png", nullptr, [](QPainter& P) { DrawCenter(P, 1); }},
      {"Layer/CenterAbsolute.png", nullptr, [](QPainter& P) { DrawCenter(P, 2); }},
      {"Layer/AlignLeft.png", nullptr, [](QPainter& P) { DrawAlign(P, 0); }},
      {"Layer/AlignTop.png", nullptr, [](QPainter& P) { DrawAlign(P, 1); }},
      {"Layer/AlignRight.png", nullptr, [](QPainter& P) { DrawAlign(P, 2); }},
      {"Layer/AlignBottom.png", nullptr, [](QPainter& P) { DrawAlign(P, 3); }},
      {"Layer/AlignMinWidth.png", nullptr, [](QPainter& P) { DrawAlignSize(P, false, false); }},
      {"Layer/AlignMaxWidth.png", nullptr, [](QPainter& P) { DrawAlignSize(P, false, true); }},
      {"Layer/AlignMinHeight.png", nullptr, [](QPainter& P) { DrawAlignSize(P, true, false); }},
      {"Layer/AlignMaxHeight.png", nullptr, [](QPainter& P) { DrawAlignSize(P, true, true); }},
      {"Layer/RotateAntiClockwise.png", nullptr, [](QPainter& P) { DrawRotate(P, false); }},
      {"Layer/RotateClockwise.png", nullptr, [](QPainter& P) { DrawRotate(P, true); }},
      {"Layer/FlipX.png", nullptr, [](QPainter& P) { DrawFlip(P, false); }},
      {"Layer/FlipY.png", nullptr, [](QPainter& P) { DrawFlip(P, true); }},
      {"Layer/Delete.png", "places/user-trash.svg", {}},
      {"Layer/Crop.png", nullptr, DrawCrop},
      {"Layer/Property.png", "actions/document-properties.svg", {}},
      {"Common/Web.png", "apps/internet-web-browser.svg", {}},
      {"Common/Back.png", "actions/go-previous.svg", {}},
      {"Common/Next.png", "actions/go-next.svg", {}},
      {"Common/Support.png", "apps/internet-group-chat.svg", {}},
      {"Common/Edit.png", "apps/accessories-text-editor.svg", {}},
      {"Text/ENG/StyleBold.png", "actions/format-text-bold.svg", {}},
      {"Text/ENG/StyleItalic.png", "actions/format-text-italic.svg", {}},
      {"Text/AlignHLeft.png", "actions/format-justify-left.svg", {}},
      {"Text/AlignHCenter.png", "actions/format-justify-center.svg", {}},
      {"Text/AlignHRight.png", "actions/format-justify-right.svg", {}},
      {"Page/Settings.png", nullptr, DrawPageSettings},
  };
}

const char* const LicenceText =
    "Icon set \"Standart\" of Mozaro\n"
    "===============================\n"
    "\n"
    "Made by tools/make-look-icons.cpp, which names the source of every file.\n"
    "\n"
    "Icons rendered from the Tango icon theme (Debian package tango-icon-theme 0.8.90):\n"
    "public domain. The theme's copyright statement follows.\n"
    "\n"
    "Icons drawn by the generator itself (Wizard, Ok, Shop, Gallery/Picture, Gallery/Decor,\n"
    "Gallery/Art, Info, the Layer icons other than Up, Down, ToFront, ToBack, Delete and Property, and\n"
    "Page/Settings): part of Mozaro, under Mozaro's licence.\n"
    "\n"
    "--------------------------------------------------------------------------------------------\n";

/// Every icon of the set at 32 and 24 px, on a light and a dark ground, in table order.
bool ContactSheet(const QDir& Set, const QString& Out) {
  const std::vector<TIcon> All = Icons();
  constexpr int Columns = 12, Cell = 40;
  const int Rows = int(All.size() + Columns - 1) / Columns;
  QImage Sheet(Columns * Cell * 2, Rows * Cell * 2, QImage::Format_ARGB32);
  Sheet.fill(QColor(0xf0, 0xf0, 0xf0));
  QPainter P(&Sheet);
  P.fillRect(QRect(0, Rows * Cell, Sheet.width(), Rows * Cell), QColor(0x2b, 0x2b, 0x2b));
  P.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int I = 0; I < int(All.size()); ++I) {
    const QImage Icon(Set.filePath(QString::fromLatin1(All[size_t(I)].File)));
    const QImage Small = Icon.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int X = (I % Columns) * Cell * 2, Y = (I / Columns) * Cell;
    for (int Ground : {0, Rows * Cell}) {
      P.drawImage(X + 4, Y + Ground + 4, Icon);
      P.drawImage(X + Cell + 4, Y + Ground + 8, Small);
    }
  }
  P.end();
  return Sheet.save(Out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: make-look-icons DATA_FOLDER [THEME_FOLDER]\n");
    return 2;
  }
  const QDir Data(QString::fromLocal8Bit(argv[1]));
  if (argc == 4 && qstrcmp(argv[2], "--sheet") == 0)
    return ContactSheet(QDir(Data.filePath(QStringLiteral("Icon/Standart"))), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
  const QDir Theme(argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/icons/Tango/scalable"));
  const QDir Set(Data.filePath(QStringLiteral("Icon/Standart")));
  bool Ok = true;
  for (const TIcon& Icon : Icons()) {
    const QImage Image = RenderIcon(Icon, Theme);
    Ok = !Image.isNull() && WritePng(Set.filePath(QString::fromLatin1(Icon.File)), Image) && Ok;
  }
  // The theme's licence beside the icons.
  QFile Copyright(QStringLiteral("/usr/share/doc/tango-icon-theme/copyright"));
  QFile Licence(Set.filePath(QStringLiteral("COPYING")));
  if (!Copyright.open(QIODevice::ReadOnly) || !Licence.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "cannot copy the theme's licence\n");
    Ok = false;
  } else {
    Licence.write(LicenceText);
    Licence.write(Copyright.readAll());
  }

  // The application and document-type icons.
  Ok = WritePng(Data.filePath(QStringLiteral("Icon/Mozaro.png")), AppIcon(256)) && Ok;
  for (int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString Folder = Data.filePath(QStringLiteral("Icon/hicolor/%1x%1/").arg(Size));
    Ok = WritePng(Folder + QStringLiteral("apps/mozaro.png"), AppIcon(Size)) && Ok;
    Ok = WritePng(Folder + QStringLiteral("mimetypes/application-x-mozaro-project.png"), DocumentIcon(Size, false)) && Ok;
    Ok = WritePng(Folder + QStringLiteral("mimetypes/application-x-mozaro-template.png"), DocumentIcon(Size, true)) &&
         Ok;
  }
  return Ok ? 0 : 1;
}
