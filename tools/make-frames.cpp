// Draws the shipped frames and masks (our own procedural art) into a data folder:
//
//   Frame/Classic, Frame/Light, Frame/Shaped   frames of the photo gallery: "<title>.son", its
//                                              preview "<title>.jpg" and its images
//   FramePages/Fragments, FramePages/Full      page frames (edge and full), same layout
//   Mask/Simple, Mask/Soft                     grey mask images
//
// Frame files name their images by bare names beside them ("wood.frame", "oval-a.mask"), as
// frames saved by the program do; previews are rendered through the frame code itself.
// Deterministic: the same build writes the same bytes.
//
// Usage: make-frames DATA_FOLDER      (normally data)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "components/ImageFile.h"
#include "components/BitmapImage.h"
#include "components/TGR32_FrameBitmap.h"
#include "raster/TResampler.h"
#include "storage/SonFile.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"
#include "startup/MozaroStartup.h"

namespace {

using namespace mozaro;
constexpr double Pi = std::numbers::pi;

// ---------------------------------------------------------------- writing

bool Report(bool Ok, const QString& Path, const QString& Error = {}) {
  if (Ok) {
    std::printf("%s\n", qPrintable(Path));
  } else {
    std::fprintf(stderr, "%s: %s\n", qPrintable(Path), qPrintable(Error));
  }
  return Ok;
}

/// A JPEG (".jpg", ".frame") or, with Grey, a one-channel JPEG holding Image's grey level.
bool WriteImage(const QString& Path, const QImage& Image, bool Grey = false) {
  QImage Out = Image.convertToFormat(QImage::Format_ARGB32);
  if (Grey) {
    // The mask writer stores the alpha channel as grey levels: move the grey level there.
    for (int Y = 0; Y < Out.height(); ++Y) {
      auto* Line = reinterpret_cast<QRgb*>(Out.scanLine(Y));
      for (int X = 0; X < Out.width(); ++X) Line[X] = qRgba(0, 0, 0, qGray(Line[X]));
    }
  }
  TGR32_ImageEnSaveProp Prop;
  Prop.JPEG.Compress = 92;
  QString Error;
  const QString Target = Grey && !Path.endsWith(QStringLiteral(".mask")) ? Path + QStringLiteral(".mask") : Path;
  bool Ok = WriteImageFile(Target, Out, {Grey, Grey, &Prop}, &Error);
  if (Ok && Target != Path) {
    QFile::remove(Path);
    Ok = QFile::rename(Target, Path);
  }
  return Report(Ok, Path, Error);
}

// ---------------------------------------------------------------- art helpers

double Clamp01(double V) { return V < 0 ? 0 : (V > 1 ? 1 : V); }

QRgb Mix(QRgb A, QRgb B, double T) {
  T = Clamp01(T);
  auto C = [&](int X, int Y) { return int(std::lround(X + (Y - X) * T)); };
  return qRgb(C(qRed(A), qRed(B)), C(qGreen(A), qGreen(B)), C(qBlue(A), qBlue(B)));
}

QRgb Shade(QRgb C, double F) {
  auto S = [&](int V) { return std::clamp(int(std::lround(V * F)), 0, 255); };
  return qRgb(S(qRed(C)), S(qGreen(C)), S(qBlue(C)));
}

/// Signed distance from (X, Y) to a rounded rectangle (negative inside).
double RoundedRectDistance(double X, double Y, QRectF R, double Radius) {
  const double CX = R.center().x(), CY = R.center().y();
  const double HX = R.width() / 2 - Radius, HY = R.height() / 2 - Radius;
  const double DX = std::abs(X - CX) - HX, DY = std::abs(Y - CY) - HY;
  const double Outside = std::hypot(std::max(DX, 0.0), std::max(DY, 0.0));
  return Outside + std::min(std::max(DX, DY), 0.0) - Radius;
}

/// A grey image: white where Inside gives 1, black where 0.
QImage GreyImage(int W, int H, const std::function<double(double, double)>& Inside) {
  QImage I(W, H, QImage::Format_ARGB32);
  for (int Y = 0; Y < H; ++Y) {
    for (int X = 0; X < W; ++X) {
      const int V = int(std::lround(255 * Clamp01(Inside(X + 0.5, Y + 0.5))));
      I.setPixel(X, Y, qRgb(V, V, V));
    }
  }
  return I;
}

/// Smooth step from 0 (D ≤ -Soft) to 1 (D ≥ Soft).
double Soft(double D, double SoftWidth) { return Clamp01(0.5 + D / (2 * SoftWidth)); }

// ---------------------------------------------------------------- edge tiles (top = outer side)

constexpr int TileSize = 64;

QImage WoodTile() {
  QImage I(TileSize, TileSize, QImage::Format_ARGB32);
  const QRgb Dark = qRgb(0x5A, 0x34, 0x1A), Light = qRgb(0xB0, 0x74, 0x3C);
  for (int Y = 0; Y < TileSize; ++Y) {
    for (int X = 0; X < TileSize; ++X) {
      // Grain runs along the side; every term repeats over the tile's width, so pieces join.
      const double U = 2 * Pi * X / TileSize;
      const double Grain = std::sin(Y * 0.55 + 1.3 * std::sin(U) + 0.6 * std::sin(3 * U + 1.0));
      const double Fine = 0.5 + 0.5 * std::sin(Y * 2.1 + 2 * std::sin(2 * U));
      QRgb C = Mix(Dark, Light, 0.55 + 0.25 * Grain + 0.1 * Fine);
      // Bevel: darker outer rim, highlight towards the picture, a dark inner lip.
      const double T = double(Y) / (TileSize - 1);
      C = Shade(C, 0.75 + 0.45 * std::sin(Pi * T));
      if (Y < 3) C = Shade(C, 0.55);
      if (Y >= TileSize - 4) C = Shade(C, 0.45);
      I.setPixel(X, Y, C);
    }
  }
  return I;
}

QImage DoubleLineTile() {
  QImage I(TileSize, TileSize, QImage::Format_ARGB32);
  I.fill(qRgb(0xF4, 0xEF, 0xE2));
  QPainter P(&I);
  P.fillRect(QRect(0, 10, TileSize, 12), QColor(0x2B, 0x2B, 0x33));
  P.fillRect(QRect(0, 38, TileSize, 4), QColor(0x2B, 0x2B, 0x33));
  P.fillRect(QRect(0, 58, TileSize, 6), QColor(0xD8, 0xD0, 0xBC));
  return I;
}

QImage GoldTile() {
  QImage I(TileSize, TileSize, QImage::Format_ARGB32);
  const QRgb Deep = qRgb(0x7A, 0x55, 0x10), Bright = qRgb(0xF6, 0xD8, 0x7A);
  for (int Y = 0; Y < TileSize; ++Y) {
    for (int X = 0; X < TileSize; ++X) {
      const double T = double(Y) / (TileSize - 1);
      // Two rounded mouldings and a row of beads, one bead per tile.
      double V = 0.5 + 0.5 * std::cos(2 * Pi * (T * 2.0 - 0.25));
      const double BX = X - TileSize / 2.0 + 0.5, BY = Y - 0.5 * TileSize;
      const double Bead = std::hypot(BX, BY);
      if (Bead < 9) V = 0.35 + 0.65 * std::sqrt(1 - Bead / 9) * (0.6 + 0.4 * (-BY / 9));
      I.setPixel(X, Y, Mix(Deep, Bright, V));
    }
  }
  return I;
}

QImage BlueRopeTile() {
  QImage I(TileSize, TileSize, QImage::Format_ARGB32);
  const QRgb Navy = qRgb(0x1C, 0x2E, 0x4F), Rope = qRgb(0xE9, 0xE2, 0xCF);
  for (int Y = 0; Y < TileSize; ++Y) {
    for (int X = 0; X < TileSize; ++X) {
      QRgb C = Navy;
      // Twisted rope: diagonal strands repeating four times per tile, across the middle band.
      if (Y >= 22 && Y < 42) {
        const double S = std::sin(2 * Pi * (X + Y) / 16.0);
        C = Shade(Rope, 0.7 + 0.3 * S);
      }
      if (Y < 2 || Y >= TileSize - 2) C = Shade(Navy, 0.6);
      I.setPixel(X, Y, C);
    }
  }
  return I;
}

// ---------------------------------------------------------------- full frames

constexpr int FullW = 800, FullH = 600;

QImage Paper(QRgb Base, int Seed) {
  QImage I(FullW, FullH, QImage::Format_ARGB32);
  for (int Y = 0; Y < FullH; ++Y) {
    for (int X = 0; X < FullW; ++X) {
      const double N = std::sin(X * 0.071 + Seed) * std::cos(Y * 0.053 - Seed) + 0.5 * std::sin((X + Y) * 0.013 * Seed);
      I.setPixel(X, Y, Shade(Base, 1.0 + 0.03 * N));
    }
  }
  return I;
}

struct TFullArt {
  QImage Frame, MaskA, MaskB;
  TFloatRect Rect{0, 0, 1, 1};
};

/// Cream paper around the picture, fading into it through a soft rounded window.
TFullArt Vignette() {
  TFullArt A;
  A.Frame = Paper(qRgb(0xF3, 0xEC, 0xDC), 3);
  const QRectF Window(70, 60, FullW - 140, FullH - 120);
  A.MaskA =
      GreyImage(FullW, FullH, [&](double X, double Y) { return Soft(RoundedRectDistance(X, Y, Window, 90), 45); });
  return A;
}

/// A dark green mat with a bevelled opening; the picture sits in the opening.
TFullArt PassePartout() {
  TFullArt A;
  A.Rect = TFloatRect{0.125f, 0.125f, 0.875f, 0.875f};
  A.Frame = Paper(qRgb(0x24, 0x4A, 0x3A), 5);
  const QRectF Window(100, 75, 600, 450);
  QPainter P(&A.Frame);
  // The cut bevel, light at the top and left, a little darker at the bottom and right.
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0xEE, 0xE8, 0xD6));
  P.drawRect(Window.adjusted(-8, -8, 8, 8));
  P.setBrush(QColor(0xC9, 0xC1, 0xAA));
  QPolygonF Lower;
  Lower << Window.adjusted(-8, -8, 8, 8).bottomLeft() << Window.adjusted(-8, -8, 8, 8).bottomRight()
        << Window.adjusted(-8, -8, 8, 8).topRight() << Window.topRight() << Window.bottomRight() << Window.bottomLeft();
  P.drawPolygon(Lower);
  P.end();
  A.MaskA = GreyImage(FullW, FullH, [&](double X, double Y) { return Window.contains(X, Y) ? 0.0 : 1.0; });
  return A;
}

/// A white print border, wider at the bottom.
TFullArt Print() {
  TFullArt A;
  A.Rect = TFloatRect{0.05f, 0.0625f, 0.95f, 0.8125f};
  A.Frame = Paper(qRgb(0xFA, 0xFA, 0xF7), 7);
  const QRectF Window(40, 37.5, 720, 450);
  A.MaskA = GreyImage(FullW, FullH, [&](double X, double Y) { return Window.contains(X, Y) ? 0.0 : 1.0; });
  return A;
}

/// A burgundy frame with an oval opening; mask B rounds the outer corners of the whole.
TFullArt Oval() {
  TFullArt A;
  A.Frame = Paper(qRgb(0x6E, 0x1E, 0x2A), 11);
  QPainter P(&A.Frame);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(QPen(QColor(0xD9, 0xB2, 0x5C), 10));
  P.setBrush(Qt::NoBrush);
  P.drawEllipse(QRectF(70, 55, 660, 490));
  P.end();
  A.MaskA = GreyImage(FullW, FullH, [](double X, double Y) {
    const double D = std::hypot((X - FullW / 2.0) / 320.0, (Y - FullH / 2.0) / 235.0);
    return Soft((D - 1) * 240, 1.5);
  });
  const QRectF Outer(0, 0, FullW, FullH);
  A.MaskB =
      GreyImage(FullW, FullH, [&](double X, double Y) { return Soft(-RoundedRectDistance(X, Y, Outer, 60), 1.5); });
  return A;
}

// ---------------------------------------------------------------- masks

QImage OvalMask() {
  return GreyImage(600, 450, [](double X, double Y) {
    return Soft((1 - std::hypot((X - 300) / 290.0, (Y - 225) / 215.0)) * 200, 1.5);
  });
}

QImage RoundedMask() {
  return GreyImage(
      600, 450, [](double X, double Y) { return Soft(-RoundedRectDistance(X, Y, QRectF(10, 10, 580, 430), 70), 1.5); });
}

QImage DiamondMask() {
  return GreyImage(600, 450, [](double X, double Y) {
    return Soft((1 - (std::abs(X - 300) / 295.0 + std::abs(Y - 225) / 220.0)) * 200, 1.5);
  });
}

QImage SoftVignetteMask() {
  return GreyImage(
      600, 450, [](double X, double Y) { return Soft(-RoundedRectDistance(X, Y, QRectF(60, 60, 480, 330), 80), 55); });
}

QImage SoftOvalMask() {
  return GreyImage(600, 450, [](double X, double Y) {
    return Soft((1 - std::hypot((X - 300) / 260.0, (Y - 225) / 190.0)) * 120, 30);
  });
}

// ---------------------------------------------------------------- frame files

/// A sample photo for previews: sky, hills and a sun.
QImage SamplePhoto(int W, int H) {
  QImage I(W, H, QImage::Format_ARGB32);
  for (int Y = 0; Y < H; ++Y) {
    for (int X = 0; X < W; ++X) {
      const double T = double(Y) / H;
      QRgb C = Mix(qRgb(0x5E, 0x9C, 0xD8), qRgb(0xCF, 0xE6, 0xF5), T * 1.6);
      const double Hill = 0.62 + 0.08 * std::sin(X * 6.0 / W) + 0.05 * std::sin(X * 17.0 / W + 1);
      if (T > Hill) C = Mix(qRgb(0x5C, 0x9A, 0x3C), qRgb(0x2F, 0x5E, 0x22), (T - Hill) * 3);
      if (std::hypot(X - 0.72 * W, Y - 0.25 * H) < 0.07 * H) C = qRgb(0xFF, 0xE0, 0x7A);
      I.setPixel(X, Y, C);
    }
  }
  return I;
}

struct TFrameFile {
  QString Folder;  // relative to the data folder, with a trailing "/"
  QString Title;
  TGR32_FrameBitmapType Types;
  float Size = 5;
  TFloatRect Rect{0, 0, 1, 1};
  QString Frame, MaskA, MaskB;  // bare names beside the frame file; empty: none
};

/// Writes the frame file (names patched to the bare names) and renders its preview through
/// the frame code.
bool WriteFrame(const QString& Data, const TFrameFile& F) {
  const QString Dir = Data + F.Folder;
  TGR32_FrameBitmap Frame;
  Frame.SetTypes(F.Types);
  Frame.SetEnable(true);
  Frame.SetRect(F.Rect);
  Frame.SetSize(F.Size);
  TSonTag Root(TGR32_FrameBitmap::RootTag.toString());
  Frame.SaveSonTags(Root);
  const std::pair<QStringView, QString> Names[] = {{TGR32_FrameBitmap::FrameTag, F.Frame},
                                                   {TGR32_FrameBitmap::MaskATag, F.MaskA},
                                                   {TGR32_FrameBitmap::MaskBTag, F.MaskB}};
  for (const auto& [Tag, Name] : Names) Root.FindTag(Tag)->FindTag(TGR32_Bitmap::NameTag)->SetValue(Name);
  const QString Son = Dir + F.Title + QStringLiteral(".son");
  QString Error;
  if (!Report(SaveSonFile(Son, Root, &Error), Son, Error)) return false;

  TGR32_FrameBitmap Loaded;
  if (!Loaded.LoadSon(Son)) return Report(false, Son, QStringLiteral("does not load back"));
  const int W = 240, H = 180;
  TGR32_Bitmap Picture;
  Picture.ApplyResampler(TResamplerClass::Of<TLinearResampler>());
  const QImage Photo = SamplePhoto(W, H);
  Picture.SetSize(W, H);
  for (int Y = 0; Y < H; ++Y) std::memcpy(Picture.ScanLine(Y), Photo.constScanLine(Y), size_t(W) * 4);
  Loaded.ApplyResampler(Picture);
  Loaded.Reload(TPoint{W, H}, TPoint{W, H});
  Loaded.Draw(Picture);
  Loaded.FreeResource();
  // Previews are JPEGs: transparent corners show the gallery's white.
  QImage Preview(W, H, QImage::Format_ARGB32);
  Preview.fill(Qt::white);
  QPainter P(&Preview);
  P.drawImage(0, 0, ConstBitmapImage(Picture));
  P.end();
  return WriteImage(Dir + F.Title + QStringLiteral(".jpg"), Preview);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-frames DATA_FOLDER\n");
    return 2;
  }
  MozaroStartup();
  const QString Data = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
  // Frame images resolve only inside the data folders: make this one the base folder.
  ManagerFolder().BaseFolder() = QStringList{Data};
  ManagerFolder().AdvanceFolder().clear();
  ManagerFolder().TempFolder().clear();
  for (const char* Sub : {"Frame/Classic", "Frame/Light", "Frame/Shaped", "FramePages/Fragments", "FramePages/Full",
                          "Mask/Simple", "Mask/Soft"}) {
    if (!QDir().mkpath(Data + QString::fromLatin1(Sub))) return 1;
  }

  bool Ok = true;
  auto Image = [&](const QString& Path, const QImage& I, bool Grey = false) {
    Ok = WriteImage(Data + Path, I, Grey) && Ok;
  };
  auto Full = [&](const QString& Folder, const QString& Title, const TFullArt& A) {
    const QString Base = Title.toLower();
    Image(Folder + Base + QStringLiteral(".frame"), A.Frame);
    Image(Folder + Base + QStringLiteral("-a.mask"), A.MaskA, true);
    if (!A.MaskB.isNull()) Image(Folder + Base + QStringLiteral("-b.mask"), A.MaskB, true);
    Ok = WriteFrame(Data, {Folder, Title, TGR32_FrameBitmapType::fbtFull, 5, A.Rect, Base + QStringLiteral(".frame"),
                           Base + QStringLiteral("-a.mask"),
                           A.MaskB.isNull() ? QString() : Base + QStringLiteral("-b.mask")}) &&
         Ok;
  };
  auto Edge = [&](const QString& Folder, const QString& Title, const QImage& Tile, float Size) {
    const QString Name = Title.toLower() + QStringLiteral(".frame");
    Image(Folder + Name, Tile);
    Ok = WriteFrame(Data, {Folder, Title, TGR32_FrameBitmapType::fbtExt, Size, {0, 0, 1, 1}, Name, {}, {}}) && Ok;
  };

  // Photo frames of the gallery.
  Edge(QStringLiteral("Frame/Classic/"), QStringLiteral("Wood"), WoodTile(), 6);
  Edge(QStringLiteral("Frame/Classic/"), QStringLiteral("Gold"), GoldTile(), 5);
  Edge(QStringLiteral("Frame/Classic/"), QStringLiteral("DoubleLine"), DoubleLineTile(), 4);
  Full(QStringLiteral("Frame/Light/"), QStringLiteral("Vignette"), Vignette());
  Full(QStringLiteral("Frame/Light/"), QStringLiteral("Print"), Print());
  Full(QStringLiteral("Frame/Shaped/"), QStringLiteral("Oval"), Oval());
  Full(QStringLiteral("Frame/Shaped/"), QStringLiteral("PassePartout"), PassePartout());

  // Page frames: edge frames are the "classic" group, full frames the "light" one.
  Edge(QStringLiteral("FramePages/Fragments/"), QStringLiteral("Wood"), WoodTile(), 3);
  Edge(QStringLiteral("FramePages/Fragments/"), QStringLiteral("Rope"), BlueRopeTile(), 3);
  Full(QStringLiteral("FramePages/Full/"), QStringLiteral("Vignette"), Vignette());
  Full(QStringLiteral("FramePages/Full/"), QStringLiteral("PassePartout"), PassePartout());

  // Masks.
  Image(QStringLiteral("Mask/Simple/Oval.jpg"), OvalMask());
  Image(QStringLiteral("Mask/Simple/Rounded.jpg"), RoundedMask());
  Image(QStringLiteral("Mask/Simple/Diamond.jpg"), DiamondMask());
  Image(QStringLiteral("Mask/Soft/Vignette.jpg"), SoftVignetteMask());
  Image(QStringLiteral("Mask/Soft/Oval.jpg"), SoftOvalMask());
  return Ok ? 0 : 1;
}
