// "mozaro-cli demo": a collage page drawn from generated photos, to show the raster engine.
#include "cli/Commands.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "components/BitmapImage.h"
#include "raster/TAffineTransformation.h"
#include "raster/TBitmap32.h"
#include "raster/TPolygon32.h"
#include "raster/TResampler.h"
#include "raster/Transform.h"

namespace mozaro::cli {
namespace {

constexpr int32_t PageW = 1754;  // A5 landscape at 210 dpi
constexpr int32_t PageH = 1240;

/// A synthetic "photo": sky, sun, hills and a lake, varied by Seed. Deterministic.
void MakePhoto(TBitmap32& B, int32_t W, int32_t H, int Seed) {
  B.SetSize(W, H);
  // Seed * 0.9 is used as an angle in radians for sin and cos, so the sky tint shifts from seed to
  // seed and cycles instead of growing.
  const double Hue = Seed * 0.9;
  // The sun's centre in normalised units. SunX steps 0.25, 0.35 … 0.65 with Seed % 5, and SunY
  // steps 0.25, 0.28, 0.31 with Seed % 3; for example, Seed 3 gives (0.55, 0.25).
  const double SunX = 0.25 + 0.1 * (Seed % 5), SunY = 0.25 + 0.03 * (Seed % 3);
  for (int32_t Y = 0; Y < H; ++Y) {
    TColor32* Row = B.ScanLine(Y);
    // V and U run from 0 up to just below 1, so every colour formula below works in
    // page-independent fractions of the photo.
    const double V = double(Y) / H;
    for (int32_t X = 0; X < W; ++X) {
      const double U = double(X) / W;
      // The horizon per column lies between 0.50 and 0.74 (0.62 ± 0.12). Above it is sky, from it
      // down to V = 0.8 is land, and below 0.8 is water. Because Hill never reaches 0.8, each
      // column has some land.
      const double Hill = 0.62 + 0.08 * std::sin(U * 7 + Seed) + 0.04 * std::sin(U * 19 + 2 * Seed);
      double R, G, Bl;
      if (V < Hill) {
        R = 120 + 100 * V + 30 * std::sin(Hue);
        G = 160 + 70 * V;
        Bl = 235 - 40 * V + 20 * std::cos(Hue);
        // The vertical distance is scaled by H / W so the sun comes out round in pixels rather
        // than stretched with the aspect ratio.
        const double D = std::hypot(U - SunX, (V - SunY) * H / W);
        // The glow weight falls off fast: at D = 0.05 it is exp(-1) ≈ 0.37, and at D = 0.1 it is
        // exp(-4) ≈ 0.018.
        const double Sun = std::exp(-D * D * 400);
        // Each channel moves toward a warm white in proportion to the glow, so the sky colour is
        // kept where Sun is near 0.
        R += (255 - R) * Sun;
        G += (240 - G) * Sun;
        Bl += (180 - Bl) * Sun;
      } else if (V < 0.8) {
        // T goes from 0 at the hill line to nearly 1 at V = 0.8 and darkens the land downward. The
        // 1e-9 keeps the divisor above zero.
        const double T = (V - Hill) / (0.8 - Hill + 1e-9);
        R = 60 + 40 * std::sin(Hue + 1) - 30 * T;
        G = 120 + 50 * std::sin(U * 40 + V * 30) * 0.3 - 40 * T;
        Bl = 50 + 20 * T;
      } else {
        const double Ripple = 0.5 + 0.5 * std::sin(U * 80 + std::sin(V * 60) * 3 + Seed);
        R = 40 + 30 * Ripple;
        G = 90 + 40 * Ripple;
        Bl = 150 + 60 * Ripple;
      }
      // The sums can leave 0..255 before narrowing. For example, land R can be 60 - 40 - 30 = -10,
      // which clamps to 0.
      auto C8 = [](double C) { return uint8_t(std::clamp(C, 0.0, 255.0)); };
      Row[X] = Color32(C8(R), C8(G), C8(Bl));
    }
  }
}

// A vertical gradient from (246, 236, 220) at the top toward (216, 196, 160). T stays below 1, so
// the last row stops just short of that end colour.
void FillBackground(TBitmap32& Page) {
  for (int32_t Y = 0; Y < Page.Height(); ++Y) {
    const double T = double(Y) / Page.Height();
    const TColor32 C = Color32(uint8_t(246 - 30 * T), uint8_t(236 - 40 * T), uint8_t(220 - 60 * T));
    std::fill_n(Page.ScanLine(Y), Page.Width(), C);
  }
}

/// The four corners of a W × H rectangle centred on (CX, CY) and turned by Degrees.
TPolygon32 RotatedRect(float CX, float CY, float W, float H, double Degrees) {
  // Each corner offset (±W/2, ±H/2) is turned with the rotation matrix. Because y grows downward,
  // a positive angle turns clockwise on the page.
  const double A = Degrees * std::numbers::pi / 180, C = std::cos(A), S = std::sin(A);
  TPolygon32 P;
  // The corners are listed around the rectangle in order, so the polygon's edges never cross
  // whatever the angle.
  for (auto [DX, DY] : {std::pair{-W / 2, -H / 2}, {W / 2, -H / 2}, {W / 2, H / 2}, {-W / 2, H / 2}})
    P.Add(TFloatPoint{float(CX + DX * C - DY * S), float(CY + DX * S + DY * C)});
  return P;
}

/// A framed photo with a soft drop shadow, turned about its centre.
void PlacePhoto(TBitmap32& Page, const TBitmap32& Photo, float CX, float CY, float W, double Degrees) {
  // The height follows the photo's aspect ratio. A 1200 × 800 photo at W = 520 gives H ≈ 346.7.
  const float H = W * Photo.Height() / Photo.Width();
  // The white frame's width is 4 % of the photo's width, for example 20.8 px at W = 520.
  const float Border = W * 0.04f;
  // Six translucent rectangles are shifted by (10, 14) and drawn from the largest to the smallest,
  // each 2 px per side smaller. The inner area gets all six layers and the rim only one, which
  // softens the edge.
  for (int I = 6; I >= 1; --I) {  // a cheap layered shadow
    TPolygon32 Shadow = RotatedRect(CX + 10, CY + 14, W + 2 * Border + 2 * I, H + 2 * Border + 2 * I, Degrees);
    Shadow.DrawFill(Page, Color32(0, 0, 0, 14));
  }
  // The frame is drawn after the shadow so it covers the shadow's centre, and the photo is drawn
  // on it last.
  RotatedRect(CX, CY, W + 2 * Border, H + 2 * Border, Degrees).DrawFill(Page, clWhite32);

  // Scaling to the final size first leaves the transformation below with only a rotation and
  // translations.
  TBitmap32 Scaled(Round(W), Round(H));
  Photo.DrawTo(Scaled, Scaled.BoundsRect());
  Scaled.SetResampler(CreateResampler("TLinearResampler"));
  // The edge access mode together with dmBlend decides how the turned photo's border pixels mix
  // with the white frame beneath.
  Scaled.Resampler()->SetPixelAccessMode(TPixelAccessMode::pamTransparentEdge);
  Scaled.SetDrawMode(TDrawMode::dmBlend);
  TAffineTransformation T;
  T.SetSrcRect(FloatRect(Scaled.BoundsRect()));
  // The steps run in order: move the photo's centre to the origin, turn it, then move it to (CX,
  // CY). The angle is negated relative to RotatedRect so that photo and frame turn together.
  T.Translate(-Scaled.Width() / 2.0, -Scaled.Height() / 2.0);
  T.Rotate(-Degrees);
  T.Translate(CX, CY);
  Transform(Page, Scaled, T);
}

// The star has ten points, 36° apart, starting straight up at -π/2. They alternate between the
// outer radius R and 0.45 R.
void DrawStar(TBitmap32& Page, float CX, float CY, float R, TColor32 Color) {
  TPolygon32 Star;
  for (int I = 0; I < 10; ++I) {
    const double A = I * std::numbers::pi / 5 - std::numbers::pi / 2;
    const float Rad = (I % 2 == 0) ? R : R * 0.45f;
    Star.Add(TFloatPoint{float(CX + Rad * std::cos(A)), float(CY + Rad * std::sin(A))});
  }
  Star.DrawFill(Page, Color);
}

// QSaveFile writes to a temporary file and replaces Path only on commit. With the direct-write
// fallback off, Path is not written in place when no temporary file can be made. On any failure,
// Error receives the message and false is returned.
bool WritePng(const TBitmap32& Bitmap, const QString& Path, QString& Error) {
  const QImage Image = ConstBitmapImage(Bitmap);
  QSaveFile File(Path);
  File.setDirectWriteFallback(false);
  if (!File.open(QIODevice::WriteOnly)) {
    Error = File.errorString();
    return false;
  }
  QImageWriter Writer(&File, "png");
  if (!Writer.write(Image)) {
    Error = Writer.errorString();
    // cancelWriting makes the QSaveFile discard what it has written instead of committing it, so a
    // failed encode leaves Path as it was.
    File.cancelWriting();
    return false;
  }
  if (!File.commit()) {
    Error = File.errorString();
    return false;
  }
  return true;
}

}  // namespace

int RunDemo(const QStringList& Args) {
  // The command accepts no argument or one argument, the output path.
  if (Args.size() > 1) {
    std::fputs("mozaro-cli demo: expected at most one argument, the output PNG path\n", stderr);
    return ExitUsage;
  }
  // With no argument, the output is demo.png, relative to the working directory.
  const QString Out = Args.isEmpty() ? QStringLiteral("demo.png") : Args.first();

  TBitmap32 Page(PageW, PageH);
  FillBackground(Page);

  TBitmap32 Photo;
  // Photo is refilled by MakePhoto for each slot. Its resampler is set once here, before that
  // loop.
  Photo.SetResampler(CreateResampler("TKernelResampler"));
  struct Slot {
    float CX, CY, W;
    double Angle;
  };
  // Each slot gives a centre and a width in page pixels and an angle in degrees. Together they are
  // laid out for the 1754 × 1240 page.
  const Slot Slots[] = {{330, 330, 520, -6}, {900, 300, 560, 4},  {1450, 360, 480, -3},
                        {420, 900, 600, 3},  {1060, 880, 520, -5}, {1480, 930, 420, 7}};
  // Seeds 1 to 6 give each slot a different generated photo.
  int Seed = 1;
  for (const Slot& S : Slots) {
    MakePhoto(Photo, 1200, 800, Seed++);
    PlacePhoto(Page, Photo, S.CX, S.CY, S.W, S.Angle);
  }
  // The stars are drawn after the photos so they lie on top of them.
  DrawStar(Page, 1660, 110, 70, Color32(255, 196, 40, 230));
  DrawStar(Page, 110, 1150, 50, Color32(230, 80, 60, 200));

  // A dashed selection outline, as the editor draws around the active layer.
  Page.SetStipple({clBlack32, clBlack32, clBlack32, clWhite32, clWhite32, clWhite32});
  // The box is centred on the fifth slot's centre (1060, 880) and measures 580 × 400. The framed
  // photo there is about 561.6 × 388.3 before its -5° turn.
  const TRect Sel{1060 - 290, 880 - 200, 1060 + 290, 880 + 200};
  // The four edges run around the box in turn. Each line uses the stipple set above, three black
  // pixels then three white.
  Page.LineFSP(Sel.Left, Sel.Top, Sel.Right, Sel.Top);
  Page.LineFSP(Sel.Right, Sel.Top, Sel.Right, Sel.Bottom);
  Page.LineFSP(Sel.Right, Sel.Bottom, Sel.Left, Sel.Bottom);
  Page.LineFSP(Sel.Left, Sel.Bottom, Sel.Left, Sel.Top);

  QString Error;
  if (!WritePng(Page, Out, Error)) {
    std::fprintf(stderr, "mozaro-cli demo: cannot write %s: %s\n", qPrintable(Out), qPrintable(Error));
    return ExitFailed;
  }
  // On success, the absolute path is printed so a caller learns where the file went.
  std::printf("%s\n", qPrintable(QFileInfo(Out).absoluteFilePath()));
  return ExitOk;
}

}  // namespace mozaro::cli
