// Writes the shipped texture gallery of data/Texture: seamless tiles whose file titles are what the
// gallery speaks. Our own tiles (wood, linen, marble, brick …) are drawn here from noise that repeats
// with the tile, so every tile continues across its left/right and top/bottom edges. Given the
// backgrounds folder of the Debian package mypaint-data-extras (CC0-1.0), its 17 paper and canvas
// tiles are copied under readable names, reduced with wrap-around so they stay seamless.
//
// Usage: make-textures OUTPUT_FOLDER [MYPAINT_BACKGROUNDS]
//   OUTPUT_FOLDER        normally data/Texture
//   MYPAINT_BACKGROUNDS  e.g. usr/share/mypaint/backgrounds of the unpacked package:
//                          apt-get download mypaint-data-extras && dpkg-deb -x mypaint-data-extras_*.deb pkg
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>

namespace {

constexpr int TileSize = 256;
constexpr int LargestPackageSide = 384;
constexpr int JpegQuality = 80;
constexpr double Pi = std::numbers::pi;

// ---------------------------------------------------------------- noise that repeats with the tile

uint32_t Hash(int I, int J, int Seed) {
  uint32_t H = uint32_t(I) * 374761393u + uint32_t(J) * 668265263u + uint32_t(Seed) * 2246822519u;
  H = (H ^ (H >> 13)) * 1274126177u;
  return H ^ (H >> 16);
}

double Lattice(int I, int J, int Seed) { return double(Hash(I, J, Seed) & 0xFFFFFF) / double(0x1000000); }

int Wrap(int I, int Period) { return ((I % Period) + Period) % Period; }

/// Value noise in [0, 1] over tile coordinates U, V in [0, 1): PX × PY lattice cells across the tile,
/// the lattice wrapped, so the noise at U = 1 is the noise at U = 0.
double Noise(double U, double V, int PX, int PY, int Seed) {
  const double X = U * PX, Y = V * PY;
  const int X0 = int(std::floor(X)), Y0 = int(std::floor(Y));
  const double FX = X - X0, FY = Y - Y0;
  const double SX = FX * FX * (3 - 2 * FX), SY = FY * FY * (3 - 2 * FY);
  const int I0 = Wrap(X0, PX), I1 = Wrap(X0 + 1, PX), J0 = Wrap(Y0, PY), J1 = Wrap(Y0 + 1, PY);
  const double A = Lattice(I0, J0, Seed), B = Lattice(I1, J0, Seed), C = Lattice(I0, J1, Seed), D = Lattice(I1, J1, Seed);
  return (A + (B - A) * SX) * (1 - SY) + (C + (D - C) * SX) * SY;
}

/// Octaves of Noise, each with twice the cells of the one before, halving in weight; in [0, 1].
double Fractal(double U, double V, int PX, int PY, int Octaves, int Seed) {
  double Sum = 0, Weight = 1, Total = 0;
  for (int K = 0; K < Octaves; ++K) {
    Sum += Weight * Noise(U, V, PX << K, PY << K, Seed + 17 * K);
    Total += Weight;
    Weight *= 0.5;
  }
  return Sum / Total;
}

/// Fine grain of one pixel, in [-1, 1]: repeats with the tile because it is keyed by the pixel.
double Grain(int X, int Y, int Seed) { return 2 * Lattice(X, Y, Seed) - 1; }

QColor Mix(QColor A, QColor B, double T) {
  T = std::clamp(T, 0.0, 1.0);
  return QColor::fromRgbF(float(A.redF() + (B.redF() - A.redF()) * T), float(A.greenF() + (B.greenF() - A.greenF()) * T),
                          float(A.blueF() + (B.blueF() - A.blueF()) * T));
}

QColor Shade(QColor C, double Amount) {
  const auto F = [Amount](float V) { return float(std::clamp(V + Amount, 0.0, 1.0)); };
  return QColor::fromRgbF(F(C.redF()), F(C.greenF()), F(C.blueF()));
}

using TPixel = std::function<QColor(int X, int Y, double U, double V)>;

QImage Draw(const TPixel& Pixel) {
  QImage Image(TileSize, TileSize, QImage::Format_RGB32);
  for (int Y = 0; Y < TileSize; ++Y)
    for (int X = 0; X < TileSize; ++X)
      Image.setPixel(X, Y, Pixel(X, Y, double(X) / TileSize, double(Y) / TileSize).rgb());
  return Image;
}

// ---------------------------------------------------------------- our tiles

QImage Wood() {
  return Draw([](int X, int Y, double U, double V) {
    // Rings along the board: whole periods across the tile, bent by noise that repeats too.
    const double T = V * 7 + 1.6 * Fractal(U, V, 2, 3, 4, 11);
    const double Ring = std::pow(0.5 + 0.5 * std::sin(2 * Pi * T), 2.5);
    const double Fibre = Fractal(U, V, 4, 64, 3, 12);
    const QColor C = Mix(QColor(0xD2, 0xA6, 0x74), QColor(0x8A, 0x57, 0x2C), 0.75 * Ring + 0.35 * (Fibre - 0.5));
    return Shade(C, 0.015 * Grain(X, Y, 13));
  });
}

QImage Linen() {
  return Draw([](int X, int Y, double U, double V) {
    // 64 threads each way; each thread thickens and thins along its length.
    const double Warp = 0.5 + 0.5 * std::cos(2 * Pi * U * 64);
    const double Weft = 0.5 + 0.5 * std::cos(2 * Pi * V * 64);
    const double Slub = Noise(U, V, 64, 8, 21) * 0.6 + Noise(U, V, 8, 64, 22) * 0.4;
    const double Light = 0.55 * std::max(Warp, Weft) + 0.25 * Slub + 0.2 * Fractal(U, V, 4, 4, 3, 23);
    return Shade(Mix(QColor(0xC9, 0xBB, 0x9F), QColor(0xEF, 0xE6, 0xD3), Light), 0.02 * Grain(X, Y, 24));
  });
}

QImage Marble() {
  return Draw([](int X, int Y, double U, double V) {
    const double T = U * 2 + V + 2.2 * Fractal(U, V, 3, 3, 5, 31);
    const double Vein = std::pow(1 - std::abs(std::sin(Pi * T)), 6);
    const double Cloud = Fractal(U, V, 4, 4, 4, 32);
    QColor C = Mix(QColor(0xF4, 0xF2, 0xEE), QColor(0xD8, 0xD6, 0xD4), Cloud);
    C = Mix(C, QColor(0x7E, 0x80, 0x86), Vein * 0.85);
    return Shade(C, 0.008 * Grain(X, Y, 33));
  });
}

QImage Brick() {
  // Eight courses of four bricks, every other course shifted by half a brick.
  constexpr int Courses = 8, PerCourse = 4, Mortar = 3;
  constexpr int CourseHeight = TileSize / Courses, BrickWidth = TileSize / PerCourse;
  return Draw([](int X, int Y, double U, double V) {
    const int Course = Y / CourseHeight;
    const int Shift = (Course % 2) * BrickWidth / 2;
    const int BX = (X + Shift) % TileSize;
    const int Index = BX / BrickWidth;
    const bool Joint = Y % CourseHeight < Mortar || BX % BrickWidth < Mortar;
    const double Rough = Fractal(U, V, 16, 16, 3, 41);
    if (Joint) return Shade(QColor(0xBD, 0xB5, 0xA8), 0.12 * (Rough - 0.5) + 0.03 * Grain(X, Y, 42));
    const double Tone = Lattice(Index, Course, 43);
    const QColor C = Mix(QColor(0xA4, 0x4A, 0x32), QColor(0x7A, 0x33, 0x24), Tone);
    return Shade(C, 0.18 * (Rough - 0.5) + 0.04 * Grain(X, Y, 44));
  });
}

QImage Sand() {
  return Draw([](int X, int Y, double U, double V) {
    const double Ripple = 0.5 + 0.5 * std::sin(2 * Pi * (V * 10 + U * 2 + 0.9 * Fractal(U, V, 3, 3, 3, 51)));
    const QColor C = Mix(QColor(0xE8, 0xD2, 0xA2), QColor(0xC9, 0xAC, 0x76), 0.45 * Ripple + 0.3 * Fractal(U, V, 8, 8, 3, 52));
    return Shade(C, 0.07 * Grain(X, Y, 53));
  });
}

QImage Leather() {
  return Draw([](int X, int Y, double U, double V) {
    // Creases where the noise crosses its middle; pores in between.
    const double N = Fractal(U, V, 12, 12, 4, 61);
    const double Crease = std::pow(1 - std::min(1.0, std::abs(N - 0.5) * 9), 2);
    const double Pore = Noise(U, V, 96, 96, 62);
    const QColor C = Mix(QColor(0x8B, 0x4E, 0x2A), QColor(0x5A, 0x2E, 0x17), 0.6 * Crease + 0.4 * Fractal(U, V, 3, 3, 3, 63));
    return Shade(C, -0.05 * (Pore > 0.8 ? 1 : 0) + 0.02 * Grain(X, Y, 64));
  });
}

QImage Denim() {
  return Draw([](int X, int Y, double U, double V) {
    // Twill: diagonal ribs, 64 across the tile each way so the diagonal meets itself.
    const double Rib = 0.5 + 0.5 * std::sin(2 * Pi * (U * 64 + V * 64));
    const double Fade = Fractal(U, V, 4, 4, 4, 71);
    const double White = Noise(U, V, 128, 16, 72) > 0.72 ? 0.35 : 0.0;
    QColor C = Mix(QColor(0x1F, 0x3A, 0x66), QColor(0x4F, 0x6F, 0x9E), 0.5 * Rib + 0.5 * Fade);
    C = Mix(C, QColor(0xC8, 0xD2, 0xE2), White * Rib);
    return Shade(C, 0.03 * Grain(X, Y, 73));
  });
}

QImage Sky() {
  return Draw([](int X, int Y, double U, double V) {
    const double Cloud = std::clamp((Fractal(U, V, 3, 3, 6, 81) - 0.42) * 3.2, 0.0, 1.0);
    const QColor C = Mix(QColor(0x5C, 0x9B, 0xDC), QColor(0xFA, 0xFB, 0xFD), Cloud);
    return Shade(C, 0.006 * Grain(X, Y, 82));
  });
}

// ---------------------------------------------------------------- the package's tiles

struct TPackageTile {
  const char* Source;  ///< relative to the backgrounds folder
  const char* Title;
};

const TPackageTile PackageTiles[] = {
    {"mrmamurk/mamurk_a_1.png", "Grey paper"},
    {"mrmamurk/mamurk_a_2.png", "Sage green paper"},
    {"mrmamurk/mamurk_b_1.png", "Violet paper"},
    {"mrmamurk/mamurk_c_3.png", "Cream paper"},
    {"mrmamurk/mamurk_e_1.png", "White woven paper"},
    {"mrmamurk/mamurk_e_2.png", "White ribbed paper"},
    {"mrmamurk/mamurk_f_1.png", "Peach paper"},
    {"ramon/HR_Canvas 01.png", "Canvas 1"},
    {"ramon/HR_Canvas 02.png", "Canvas 2"},
    {"ramon/HR_Cork.png", "Cork"},
    {"ramon/HR_DecoPaper.png", "Decorative paper"},
    {"ramon/HR_PastelPaper 01.png", "Pastel paper 1"},
    {"ramon/HR_PastelPaper 02.png", "Pastel paper 2"},
    {"ramon/HR_RoughPaper.png", "Rough paper"},
    {"ramon/HR_SketchPaper.png", "Sketch paper 1"},
    {"ramon/HR_SketchPaper 02.png", "Sketch paper 2"},
    {"ramon/HR_WaterColor.png", "Watercolour paper"},
};

/// The tile reduced so that its longer side is at most Largest, with wrap-around: the tile is
/// reduced as the middle of a 3 × 3 field of itself, so the edges blend with the opposite edges and
/// the result is as seamless as the source.
QImage ReduceSeamless(const QImage& Tile, int Largest) {
  const QSize Size = Tile.size();
  if (std::max(Size.width(), Size.height()) <= Largest) return Tile.convertToFormat(QImage::Format_RGB32);
  const QSize Target = Size.scaled(Largest, Largest, Qt::KeepAspectRatio);
  QImage Field(Size * 3, QImage::Format_RGB32);
  {
    QPainter P(&Field);
    for (int J = 0; J < 3; ++J)
      for (int I = 0; I < 3; ++I) P.drawImage(I * Size.width(), J * Size.height(), Tile);
  }
  const QImage Reduced = Field.scaled(Target * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return Reduced.copy(Target.width(), Target.height(), Target.width(), Target.height());
}

bool Write(const QDir& Out, const QString& Title, const QImage& Image) {
  const QString Path = Out.filePath(Title + QStringLiteral(".jpg"));
  if (!Image.save(Path, "JPEG", JpegQuality)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
    return false;
  }
  std::printf("%s (%lld bytes)\n", qPrintable(Path), static_cast<long long>(QFileInfo(Path).size()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make-textures OUTPUT_FOLDER [MYPAINT_BACKGROUNDS]\n");
    return 2;
  }
  const QDir Out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(Out.path())) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  bool Ok = true;
  const std::pair<const char*, QImage (*)()> Ours[] = {{"Wood", Wood},     {"Linen", Linen},     {"Marble", Marble},
                                                       {"Brick", Brick},   {"Sand", Sand},       {"Leather", Leather},
                                                       {"Denim", Denim},   {"Sky", Sky}};
  for (const auto& [Title, Make] : Ours) Ok = Write(Out, QString::fromLatin1(Title), Make()) && Ok;

  if (argc == 3) {
    const QDir Package(QString::fromLocal8Bit(argv[2]));
    for (const TPackageTile& T : PackageTiles) {
      const QImage Source(Package.filePath(QString::fromLatin1(T.Source)));
      if (Source.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(Package.filePath(QString::fromLatin1(T.Source))));
        Ok = false;
        continue;
      }
      Ok = Write(Out, QString::fromLatin1(T.Title), ReduceSeamless(Source.convertToFormat(QImage::Format_RGB32),
                                                                   LargestPackageSide)) && Ok;
    }
  }
  return Ok ? 0 : 1;
}
