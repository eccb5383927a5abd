// Draws the banner pictures of the about box and the update window into data/Image/Window:
// "About.png" and "CheckUpdate.png", a dusk sky with a loose pile of photo prints, as a collage
// editor would show it. Our own drawing, without text, so it suits every language. Deterministic:
// the same build writes the same bytes. Writes the folder's licence file (CC0) beside them.
//
// Usage: make-window-art OUTPUT_FOLDER      (normally data/Image/Window)
#include <cmath>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

/// One print of the pile: where its centre lies (fractions of the picture), its size in pixels, its
/// turn in degrees and the colours of its little landscape.
struct TPrint {
  double X, Y;
  int W, H;
  double Angle;
  QColor Sky, Land, Sun;
};

/// A print: white border, a sky, a hill and a sun, under a soft shadow.
void DrawPrint(QPainter& P, const TPrint& Print, QSize Size) {
  P.save();
  P.translate(Print.X * Size.width(), Print.Y * Size.height());
  P.rotate(Print.Angle);
  const QRectF Paper(-Print.W / 2.0, -Print.H / 2.0, Print.W, Print.H);
  for (int I = 6; I >= 1; --I) {
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0, 0, 0, 10));
    P.drawRoundedRect(Paper.translated(3, 4).adjusted(-I, -I, I, I), 3 + I, 3 + I);
  }
  P.setBrush(QColor(250, 248, 242));
  P.drawRoundedRect(Paper, 2, 2);
  const double Border = std::max(4.0, Print.W * 0.07);
  const QRectF Photo = Paper.adjusted(Border, Border, -Border, -Border * 1.8);
  QLinearGradient Sky(Photo.topLeft(), Photo.bottomLeft());
  Sky.setColorAt(0, Print.Sky.lighter(125));
  Sky.setColorAt(1, Print.Sky);
  P.setBrush(Sky);
  P.drawRect(Photo);
  P.setClipRect(Photo);
  P.setBrush(Print.Sun);
  P.drawEllipse(QPointF(Photo.right() - Photo.width() * 0.28, Photo.top() + Photo.height() * 0.32),
                Photo.height() * 0.14, Photo.height() * 0.14);
  QPainterPath Hill;
  Hill.moveTo(Photo.left(), Photo.bottom());
  Hill.lineTo(Photo.left(), Photo.top() + Photo.height() * 0.70);
  Hill.cubicTo(Photo.left() + Photo.width() * 0.30, Photo.top() + Photo.height() * 0.45,
               Photo.left() + Photo.width() * 0.55, Photo.top() + Photo.height() * 0.85, Photo.right(),
               Photo.top() + Photo.height() * 0.62);
  Hill.lineTo(Photo.right(), Photo.bottom());
  Hill.closeSubpath();
  P.setBrush(Print.Land);
  P.drawPath(Hill);
  P.restore();
}

QImage Banner(QSize Size, const QList<TPrint>& Prints) {
  QImage Image(Size, QImage::Format_RGB32);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  QLinearGradient Sky(0, 0, Size.width(), Size.height());
  Sky.setColorAt(0, QColor(26, 44, 82));
  Sky.setColorAt(0.55, QColor(54, 86, 128));
  Sky.setColorAt(1, QColor(214, 140, 82));
  P.fillRect(Image.rect(), Sky);
  // A low warm glow where the prints lie, so the left half stays calm.
  QRadialGradient Glow(QPointF(Size.width() * 0.78, Size.height() * 1.1), Size.width() * 0.45);
  Glow.setColorAt(0, QColor(255, 200, 130, 120));
  Glow.setColorAt(1, QColor(255, 200, 130, 0));
  P.fillRect(Image.rect(), Glow);
  // A few stars, placed by a fixed rule.
  P.setPen(Qt::NoPen);
  for (int I = 0; I < 40; ++I) {
    const double X = std::fmod(I * 97.31, Size.width() * 0.6);
    const double Y = std::fmod(I * 53.17, Size.height() * 0.7);
    P.setBrush(QColor(255, 255, 255, 60 + (I * 37) % 120));
    P.drawEllipse(QPointF(X, Y), 0.9, 0.9);
  }
  for (const TPrint& Print : Prints) DrawPrint(P, Print, Size);
  P.end();
  return Image;
}

bool Write(const QString& Path, const QImage& Image) {
  if (Image.save(Path, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-window-art OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir Out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(Out.path())) return 1;
  const QColor Blue(110, 170, 220), Dusk(236, 170, 120), Green(86, 140, 80), Olive(120, 130, 60), Sea(60, 110, 150),
      Sand(230, 200, 140), Sun(255, 236, 170), Red(230, 110, 80);
  const QList<TPrint> AboutPile = {
      {0.70, 0.58, 92, 68, -9, Blue, Green, Sun},
      {0.83, 0.46, 86, 64, 7, Dusk, Olive, Red},
      {0.93, 0.66, 80, 60, -3, Sea, Sand, Sun},
  };
  const QList<TPrint> UpdatePile = {
      {0.74, 0.55, 80, 60, 6, Dusk, Olive, Red},
      {0.88, 0.52, 84, 62, -8, Blue, Green, Sun},
  };
  bool Ok = Write(Out.filePath(QStringLiteral("About.png")), Banner(QSize(560, 110), AboutPile));
  Ok = Write(Out.filePath(QStringLiteral("CheckUpdate.png")), Banner(QSize(480, 96), UpdatePile)) && Ok;
  QFile Licence(Out.filePath(QStringLiteral("COPYING")));
  if (!Licence.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      Licence.write("The banner pictures About.png and CheckUpdate.png are drawn by Mozaro's own generator\n"
                    "tools/make-window-art.cpp. They are dedicated to the public domain under CC0 1.0\n"
                    "(https://creativecommons.org/publicdomain/zero/1.0/).\n") < 0)
    Ok = false;
  return Ok ? 0 : 1;
}
