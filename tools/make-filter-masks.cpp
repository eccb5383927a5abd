// Draws the paper masks of the ancient-photo filter: "Filter/AncientPhoto/Big/N.jpg" (used
// for export and printing) and "Filter/AncientPhoto/Smile/N.jpg" (a small copy for the
// screen), N = 1 … 3. White keeps the picture, dark shows the paper: a worn oval, a deckled
// card and a scratched print. Deterministic: the same build writes the same bytes.
//
// Usage: make-filter-masks DATA_FOLDER      (normally data)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <QDir>
#include <QImage>

#include "components/ImageFile.h"

namespace {

/// A repeatable hash of a lattice point to [0, 1).
double Hash(int32_t X, int32_t Y, uint32_t Seed) {
  uint32_t H = uint32_t(X) * 0x8DA6B343u ^ uint32_t(Y) * 0xD8163841u ^ Seed * 0xCB1AB31Fu;
  H ^= H >> 13;
  H *= 0x5BD1E995u;
  H ^= H >> 15;
  return (H & 0xFFFFFF) / double(0x1000000);
}

/// Smooth value noise in [0, 1) at (X, Y) with cells of size 1.
double Noise(double X, double Y, uint32_t Seed) {
  const int32_t X0 = int32_t(std::floor(X)), Y0 = int32_t(std::floor(Y));
  const double FX = X - X0, FY = Y - Y0;
  const double SX = FX * FX * (3 - 2 * FX), SY = FY * FY * (3 - 2 * FY);
  const double A = Hash(X0, Y0, Seed), B = Hash(X0 + 1, Y0, Seed), C = Hash(X0, Y0 + 1, Seed),
               D = Hash(X0 + 1, Y0 + 1, Seed);
  return (A + (B - A) * SX) + ((C + (D - C) * SX) - (A + (B - A) * SX)) * SY;
}

/// Four octaves of Noise, in [0, 1).
double Fractal(double X, double Y, uint32_t Seed) {
  double Sum = 0, Amp = 0.5, Freq = 1;
  for (int I = 0; I < 4; ++I) {
    Sum += Amp * Noise(X * Freq, Y * Freq, Seed + uint32_t(I));
    Amp *= 0.5;
    Freq *= 2;
  }
  return Sum / 0.9375;
}

double SmoothStep(double E0, double E1, double X) {
  const double T = std::clamp((X - E0) / (E1 - E0), 0.0, 1.0);
  return T * T * (3 - 2 * T);
}

/// Mask number Kind at W × H. Coordinates are relative (−1 … 1), so Big and Smile match.
QImage Mask(int Kind, int W, int H) {
  QImage Image(W, H, QImage::Format_ARGB32);
  const uint32_t Seed = uint32_t(Kind) * 101u;
  for (int Y = 0; Y < H; ++Y) {
    QRgb* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    const double V = 2.0 * (Y + 0.5) / H - 1;
    for (int X = 0; X < W; ++X) {
      const double U = 2.0 * (X + 0.5) / W - 1;
      // Noise in page-relative units, so both sizes show the same wear.
      const double N = Fractal(U * 6, V * 6, Seed);
      double Keep = 1;
      switch (Kind) {
        case 1: {  // a worn oval
          const double R = std::sqrt(U * U * 0.9 + V * V);
          Keep = 1 - SmoothStep(0.72, 1.02, R + (N - 0.5) * 0.25);
          break;
        }
        case 2: {  // a deckled card with rubbed corners
          const double E = std::max(std::abs(U), std::abs(V)) + (N - 0.5) * 0.08;
          const double Corner = std::pow(std::abs(U * V), 3) * 0.9;
          Keep = 1 - SmoothStep(0.86, 0.93, E + Corner);
          break;
        }
        default: {  // a scratched print with foxing spots
          const double R = std::sqrt(U * U + V * V);
          Keep = 1 - 0.55 * SmoothStep(0.55, 1.35, R);
          const double Spot = Fractal(U * 14 + 3, V * 14 + 7, Seed + 17);
          if (Spot > 0.74) Keep *= 1 - SmoothStep(0.74, 0.84, Spot) * 0.45;
          const double Scratch = std::abs(std::sin(U * 31 + V * 3 + N * 4));
          if (Scratch < 0.015) Keep *= 0.55;
          break;
        }
      }
      // A little grain everywhere: paper is never quite flat.
      Keep = std::clamp(Keep - Noise(U * 90, V * 90, Seed + 5) * 0.05, 0.0, 1.0);
      const int G = int(std::lround(Keep * 255));
      Row[X] = qRgb(G, G, G);
    }
  }
  return Image;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: make-filter-masks DATA_FOLDER\n");
    return 2;
  }
  const QString Root = QString::fromLocal8Bit(Argv[1]) + QStringLiteral("/Filter/AncientPhoto/");
  struct TSet {
    const char* Name;
    int W, H;
  };
  const TSet Sets[] = {{"Big", 1600, 1200}, {"Smile", 400, 300}};
  mozaro::TImageWriteOptions Options;
  mozaro::TGR32_ImageEnSaveProp Prop;
  Prop.JPEG.Compress = 90;
  Options.Prop = &Prop;
  for (const TSet& S : Sets) {
    const QString Folder = Root + QString::fromLatin1(S.Name);
    if (!QDir().mkpath(Folder)) {
      std::fprintf(stderr, "cannot create %s\n", qPrintable(Folder));
      return 1;
    }
    for (int Kind = 1; Kind <= 3; ++Kind) {
      const QString Name = Folder + QStringLiteral("/%1.jpg").arg(Kind);
      QString Error;
      if (!mozaro::WriteImageFile(Name, Mask(Kind, S.W, S.H), Options, &Error)) {
        std::fprintf(stderr, "%s\n", qPrintable(Error));
        return 1;
      }
    }
  }
  return 0;
}
