// Writes the shipped gradient gallery of data/Gradient: for each gradient a gradient file
// "<title>.son" and beside it its 512 × 512 preview "<title>.png". Titles have the time-stamp
// form the gallery gives its own gradients, but are fixed, so the same build writes the same
// bytes.
//
// Usage: make-gradients OUTPUT_FOLDER      (normally data/Gradient)
#include <cstdio>
#include <vector>

#include <QDir>
#include <QImage>
#include <QString>

#include "components/ImageFile.h"
#include "components/BitmapImage.h"
#include "components/TGR32_Gradient.h"
#include "raster/TBitmap32.h"

namespace {

using mozaro::TColor32;
using enum mozaro::TGR32_GradientStyle;

struct TSample {
  const char* Title;
  std::vector<TColor32> Colors;
  mozaro::TGR32_GradientStyle Style;
  float Shift;
  float Angle;
  bool Reverse;
};

// Our own colour schemes.
const TSample Samples[] = {
    {"20260101000000001", {0xFF2A6FDB, 0xFF9CC9F5, 0xFFFFFFFF}, gsLinearV, 1, 0, false},                 // sky
    {"20260101000000002", {0xFFFFD36B, 0xFFF2785C, 0xFF8E3B8F, 0xFF2B1B54}, gsLinearV, 1, 0, false},     // sunset
    {"20260101000000003", {0xFFFFFFF0, 0xFFF5D48A, 0xFFB8862B}, gsRadialC, 1.2f, 0, false},              // gold glow
    {"20260101000000004", {0xFFE8F5E0, 0xFF7CC46A, 0xFF2E6B30}, gsDiagonalLF, 1, 30, false},             // meadow
    {"20260101000000005", {0xFF8A8F96, 0xFFF4F6F8}, gsReflectedH, 1, 0, false},                          // silver
    {"20260101000000006", {0xFFFFFFFF, 0xFFF6C6D8, 0xFFD9638F}, gsDiamond, 1, 0, true},                  // rose
    {"20260101000000007", {0xFF0B2447, 0xFF19376D, 0xFF576CBC, 0xFFA5D7E8}, gsButterfly, 1, 45, false},  // night
    {"20260101000000008", {0xFFFFF4D6, 0xFFE7B36A}, gsRadialTL, 1, 0, false},                            // warm corner
};

bool WriteSample(const QDir& Out, const TSample& S) {
  mozaro::TGR32_Gradient G;
  G.SetColors(S.Colors);
  G.SetStyle(S.Style);
  G.SetShift(S.Shift);
  G.SetAngle(S.Angle);
  G.SetReverse(S.Reverse);
  const QString Title = QString::fromLatin1(S.Title);
  const QString SonPath = Out.filePath(Title + QStringLiteral(".son"));
  if (!G.SaveSon(SonPath)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(SonPath));
    return false;
  }
  std::printf("%s\n", qPrintable(SonPath));

  mozaro::TBitmap32 Preview(512, 512);
  Preview.Clear(mozaro::clWhite32);
  G.Draw(Preview, Preview.BoundsRect());
  // The bitmap's memory layout is that of QImage::Format_ARGB32.
  const QImage Image = mozaro::ConstBitmapImage(Preview);
  const QString PngPath = Out.filePath(Title + QStringLiteral(".png"));
  QString Error;
  if (!mozaro::WriteImageFile(PngPath, Image, {true, false, nullptr}, &Error)) {
    std::fprintf(stderr, "%s\n", qPrintable(Error));
    return false;
  }
  std::printf("%s\n", qPrintable(PngPath));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-gradients OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir Out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(Out.absolutePath())) return 1;
  bool Ok = true;
  for (const TSample& S : Samples) Ok = WriteSample(Out, S) && Ok;
  return Ok ? 0 : 1;
}
