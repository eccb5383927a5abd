// Writes the built-in presets of the filter dialog, "Filter/<class>.son" for each of the fourteen
// filter classes with settings (four to eight distinct presets each), and the sample picture
// "Filter/Preview/Preview.jpg" the previews use when a photo cannot be read: a scene drawn here
// with sky, clouds, sun, foliage, a face and fine detail. Deterministic: the same build writes
// the same bytes.
//
// Usage: make-filter-presets DATA_FOLDER      (normally data)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "components/ImageFile.h"
#include "components/TGR32_CoreFilter.h"
#include "components/TGR32_FilterCollection.h"
#include "components/TGR32_FilterRegister.h"
#include "filters/FilterClasses.h"
#include "filters/FilterValues.h"
#include "storage/TSonTag.h"

using namespace mozaro;

namespace {

// One named setting. Name must equal a parameter name of the filter. Value is a double for every
// kind; AddValue converts it to the tag type of the parameter's kind.
struct TValue {
  const char16_t* Name;
  double Value;
};
// The settings of one preset. Parameters it does not name keep whatever the freshly created filter
// holds.
struct TPreset {
  std::vector<TValue> Values;
};
// ClassName is read as Latin-1 and looked up with FindFilterClass; Presets become one collection
// file.
struct TClassPresets {
  const char* ClassName;
  std::vector<TPreset> Presets;
};

// A double holds every 32-bit integer exactly, so colors survive the trip through TValue and back
// in AddValue.
constexpr double White = double(0xFFFFFFFFu);
constexpr double Black = double(0xFF000000u);

// clang-format off
const std::vector<TClassPresets> Table{
    {"TGR32_HSLCorrectFilter", {{{{u"Hue", 20}, {u"Saturation", 60}, {u"Lightness", 0}}},
                                {{{u"Hue", -25}, {u"Saturation", 40}, {u"Lightness", 5}}},
                                {{{u"Hue", 0}, {u"Saturation", 120}, {u"Lightness", 0}}},
                                {{{u"Hue", 0}, {u"Saturation", -150}, {u"Lightness", 10}}},
                                {{{u"Hue", 180}, {u"Saturation", 0}, {u"Lightness", 0}}},
                                {{{u"Hue", 90}, {u"Saturation", 50}, {u"Lightness", -20}}}}},
    {"TGR32_BCSCorrectFilter", {{{{u"Brightness", 15}, {u"Contrast", 10}, {u"Saturation", 5}}},
                                {{{u"Brightness", 40}, {u"Contrast", 20}, {u"Saturation", 60}}},
                                {{{u"Brightness", 0}, {u"Contrast", 45}, {u"Saturation", 120}}},
                                {{{u"Brightness", 70}, {u"Contrast", 5}, {u"Saturation", 200}}},
                                {{{u"Brightness", 10}, {u"Contrast", 70}, {u"Saturation", 0}}}}},
    {"TGR32_GammaFilter", {{{{u"Gamma", 0.5}}}, {{{u"Gamma", 0.75}}}, {{{u"Gamma", 1.4}}}, {{{u"Gamma", 1.8}}},
                           {{{u"Gamma", 2.5}}}}},
    {"TGR32_ColorizeFilter", {{{{u"Hue", 30}, {u"Saturation", 55}, {u"Luminosity", 0.5}}},
                              {{{u"Hue", 210}, {u"Saturation", 50}, {u"Luminosity", 0.5}}},
                              {{{u"Hue", 120}, {u"Saturation", 40}, {u"Luminosity", 0.45}}},
                              {{{u"Hue", 0}, {u"Saturation", 70}, {u"Luminosity", 0.5}}},
                              {{{u"Hue", 280}, {u"Saturation", 45}, {u"Luminosity", 0.55}}},
                              {{{u"Hue", 50}, {u"Saturation", 25}, {u"Luminosity", 0.62}}}}},
    {"TGR32_AncientPhotoFilter", {{{{u"ImageIndex", 1}, {u"DrawPaper", 1}, {u"PaperColor", double(0xFFF3E7CFu)}, {u"Hue", 35}, {u"Saturation", 45}, {u"Luminosity", 0.5}}},
                                  {{{u"ImageIndex", 2}, {u"DrawPaper", 1}, {u"PaperColor", White}, {u"Hue", 25}, {u"Saturation", 30}, {u"Luminosity", 0.55}}},
                                  {{{u"ImageIndex", 3}, {u"DrawPaper", 1}, {u"PaperColor", double(0xFFE8DCC0u)}, {u"Hue", 45}, {u"Saturation", 60}, {u"Luminosity", 0.45}}},
                                  {{{u"ImageIndex", 1}, {u"DrawPaper", 0}, {u"PaperColor", White}, {u"Hue", 200}, {u"Saturation", 20}, {u"Luminosity", 0.5}}},
                                  {{{u"ImageIndex", 2}, {u"DrawPaper", 1}, {u"PaperColor", double(0xFF2A2420u)}, {u"Hue", 20}, {u"Saturation", 15}, {u"Luminosity", 0.6}}}}},
    {"TGR32_ContrastFilter", {{{{u"Amount", 20}}}, {{{u"Amount", 50}}}, {{{u"Amount", 90}}}, {{{u"Amount", 140}}}}},
    {"TGR32_SaturationFilter", {{{{u"Amount", 30}}}, {{{u"Amount", 80}}}, {{{u"Amount", 140}}}, {{{u"Amount", 220}}}}},
    {"TGR32_LightnessFilter", {{{{u"Amount", 20}}}, {{{u"Amount", 50}}}, {{{u"Amount", 90}}}, {{{u"Amount", 140}}}}},
    {"TGR32_DarknessFilter", {{{{u"Amount", 20}}}, {{{u"Amount", 50}}}, {{{u"Amount", 90}}}, {{{u"Amount", 140}}}}},
    {"TGR32_MonochromeFilter", {{{{u"Level", 127}, {u"AColor", White}, {u"BColor", Black}}},
                                {{{u"Level", 100}, {u"AColor", double(0xFFF0E0C0u)}, {u"BColor", double(0xFF402010u)}}},
                                {{{u"Level", 160}, {u"AColor", double(0xFFFFFF80u)}, {u"BColor", double(0xFF000080u)}}},
                                {{{u"Level", 127}, {u"AColor", double(0xFFC0FFC0u)}, {u"BColor", double(0xFF003000u)}}},
                                {{{u"Level", 80}, {u"AColor", double(0xFFFFD0E0u)}, {u"BColor", double(0xFF600030u)}}}}},
    {"TGR32_BloatFilter", {{{{u"Scale", -0.1}}}, {{{u"Scale", 0.1}}}, {{{u"Scale", 0.25}}}, {{{u"Scale", 0.5}}}}},
    {"TGR32_DisturbanceFilter", {{{{u"Scale", 1}}}, {{{u"Scale", 3}}}, {{{u"Scale", 6}}}, {{{u"Scale", 10}}}}},
    {"TGR32_TwirlFilter", {{{{u"Scale", 0.05}}}, {{{u"Scale", 0.15}}}, {{{u"Scale", 0.3}}}, {{{u"Scale", 0.5}}}}},
    {"TGR32_GausianBlurFilter", {{{{u"Radius", 0.1}, {u"KernelSize", 3}}}, {{{u"Radius", 0.3}, {u"KernelSize", 5}}},
                                 {{{u"Radius", 0.6}, {u"KernelSize", 7}}}, {{{u"Radius", 1.0}, {u"KernelSize", 9}}}}},
};
// clang-format on

/// The tag of one value, in the form its parameter's kind is stored in.
void AddValue(TSonTag& Parent, const TFilterParameter& P, double Value) {
  using enum TFilterParameterKind;
  const QString Name = P.Name.toString();
  // The kind comes from the filter's own parameter, not from the table, so one table entry serves
  // any kind.
  switch (P.Kind) {
    case fpkInteger:
      // llround rounds halves away from zero; KernelSize 3 stays 3, and 2.5 would become 3.
      Parent.AddInt(Name, std::llround(Value));
      break;
    case fpkBoolean:
      // Any nonzero value is true; the DrawPaper entries use 1 and 0.
      Parent.AddBool(Name, Value != 0);
      break;
    case fpkFloat:
      Parent.AddFloat(Name, float(Value));
      break;
    case fpkDouble:
      Parent.Add(Name, DoubleToSon(Value));
      break;
    case fpkColor:
      // The table's color values are whole numbers in the 32-bit range, so this conversion gives
      // back the same bits.
      Parent.AddColor(Name, TColor32(uint32_t(Value)));
      break;
  }
}

// Processes the table in order and returns false at the first unknown class, unknown parameter or
// failed save; files written before that stay on disk. Folder must end with a separator because
// names are appended directly.
bool WritePresets(const QString& Folder) {
  for (const TClassPresets& C : Table) {
    const TGR32_FilterClass* Class = FindFilterClass(QString::fromLatin1(C.ClassName));
    // A class without Create cannot be instantiated, so it is treated like an unknown one.
    if (!Class || !Class->Create) {
      std::fprintf(stderr, "unknown filter class %s\n", C.ClassName);
      return false;
    }
    TGR32_FilterCollection Collection(nullptr);
    // Counts per class; the prefix increment makes the captions "1", "2", … for each class.
    int Number = 0;
    for (const TPreset& Preset : C.Presets) {
      // A new filter for each preset, so values from the previous preset are never carried over.
      std::unique_ptr<TGR32_CoreFilter> Filter = Class->Create();
      TSonTag Tags(QStringLiteral("Filter"));
      Tags.Add(TGR32_CoreFilter::CaptionTag.toString(), QStringLiteral("%1").arg(++Number));
      for (const TValue& V : Preset.Values) {
        const TFilterParameter* Found = nullptr;
        // A linear search that keeps the last match if two parameters shared a name.
        for (const TFilterParameter& P : Filter->Parameters())
          if (P.Name == QStringView(V.Name)) Found = &P;
        // A misspelt name aborts the whole run rather than silently dropping the value.
        if (!Found) {
          std::fprintf(stderr, "%s has no parameter %s\n", C.ClassName, qPrintable(QString::fromUtf16(V.Name)));
          return false;
        }
        AddValue(Tags, *Found, V.Value);
      }
      // All values are gathered into Tags first and loaded in one call; the collection then takes
      // ownership, leaving Filter empty.
      Filter->LoadSonTags(Tags);
      Collection.Create(std::move(Filter));
    }
    QString Error;
    // For example Folder ".../Filter/" gives ".../Filter/TGR32_GammaFilter.son".
    const QString File = Folder + QString::fromLatin1(C.ClassName) + QStringLiteral(".son");
    if (!Collection.SaveSon(File, &Error)) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(File), qPrintable(Error));
      return false;
    }
  }
  return true;
}

/// A repeatable hash of a lattice point to [0, 1).
double Hash(int32_t X, int32_t Y, uint32_t Seed) {
  // X and Y are cast to unsigned, so negative lattice points wrap instead of overflowing; the
  // shifts and multiplications spread every input bit over H.
  uint32_t H = uint32_t(X) * 0x8DA6B343u ^ uint32_t(Y) * 0xD8163841u ^ Seed * 0xCB1AB31Fu;
  H ^= H >> 13;
  H *= 0x5BD1E995u;
  H ^= H >> 15;
  // Keeps 24 bits and divides by 2^24, so the largest result is 0xFFFFFF/0x1000000, just below 1.
  return (H & 0xFFFFFF) / double(0x1000000);
}

// Value noise: hashes the four surrounding lattice points and blends them with a smoothstep
// weight. For X = 2.25, X0 = 2, FX = 0.25, SX = 0.0625·2.5 = 0.15625; floor makes X = -0.5 give X0
// = -1 and FX = 0.5.
double Noise(double X, double Y, uint32_t Seed) {
  const int32_t X0 = int32_t(std::floor(X)), Y0 = int32_t(std::floor(Y));
  const double FX = X - X0, FY = Y - Y0;
  const double SX = FX * FX * (3 - 2 * FX), SY = FY * FY * (3 - 2 * FY);
  const double A = Hash(X0, Y0, Seed), B = Hash(X0 + 1, Y0, Seed), C = Hash(X0, Y0 + 1, Seed),
               D = Hash(X0 + 1, Y0 + 1, Seed);
  // A bilinear blend of the corners using the smoothed weights; at integer points it returns the
  // corner hash itself, and the result stays in [0, 1).
  return (A + (B - A) * SX) + ((C + (D - C) * SX) - (A + (B - A) * SX)) * SY;
}

// Five octaves with a different seed each, amplitudes 0.5 down to 0.03125, which sum to 0.96875.
double Fractal(double X, double Y, uint32_t Seed) {
  double Sum = 0, Amp = 0.5, Freq = 1;
  for (int I = 0; I < 5; ++I) {
    Sum += Amp * Noise(X * Freq, Y * Freq, Seed + uint32_t(I));
    Amp *= 0.5;
    Freq *= 2;
  }
  // Dividing by the amplitude sum rescales the total back to [0, 1).
  return Sum / 0.96875;
}

// Rounds, then clamps: 262.4 gives 255 and -3 gives 0.
int Channel(double V) { return std::clamp(int(std::lround(V)), 0, 255); }

/// The sample scene, W × H: sky with clouds and sun, hills of foliage, flowers, a face, a fence.
QImage Scene(int W, int H) {
  QImage Image(W, H, QImage::Format_ARGB32);
  // 55% down the image: 264 for H = 480. The ridge below wanders around this line.
  const int Horizon = H * 55 / 100;
  for (int Y = 0; Y < H; ++Y) {
    QRgb* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int X = 0; X < W; ++X) {
      // U and V run over [0, 1), so the scene's layout scales with its size.
      const double U = double(X) / W, V = double(Y) / H;
      // The hills' edge, rolling.
      const double Ridge = Horizon - H * (0.08 * std::sin(U * 5.2 + 0.7) + 0.05 * std::sin(U * 13.0)) -
                           H * 0.05 * Fractal(U * 6, 0.5, 7);
      // Ridge depends only on U, so each column is sky down to one row and foliage below it.
      if (Y < Ridge) {
        // Sky: deep blue above, pale at the horizon, with clouds.
        const double T = V / 0.55;
        // T is 1 at the horizon; where the ridge dips below it T exceeds 1 and Channel clamps the
        // excess.
        double R = 40 + 150 * T, G = 110 + 110 * T, B = 215 + 30 * T;
        // Fractal values up to 0.52 give clear sky, and values from 0.8325 (0.52 + 1/3.2) up give
        // full cloud.
        const double Cloud = std::clamp((Fractal(U * 5, V * 10, 3) - 0.52) * 3.2, 0.0, 1.0);
        R += (250 - R) * Cloud;
        G += (250 - G) * Cloud;
        B += (252 - B) * Cloud;
        // The sun, top right, with a warm glow.
        const double DX = U - 0.82, DY = (V - 0.14) * H / W;
        const double D = std::sqrt(DX * DX + DY * DY);
        // Falls off quickly: at D = 0.05, exp(-0.7) ≈ 0.50.
        const double Glow = std::exp(-D * 14);
        R += (255 - R) * Glow;
        // Green and blue move less towards the glow colour than red, which warms it.
        G += (225 - G) * Glow * 0.9;
        B += (140 - B) * Glow * 0.6;
        // A solid disc of radius 0.045 widths, about 29 pixels at W = 640, overrides sky and glow.
        if (D < 0.045) R = 255, G = 236, B = 150;
        Row[X] = qRgb(Channel(R), Channel(G), Channel(B));
      } else {
        // Foliage: greens and yellows in clumps, darker further down, fine leaf texture.
        const double Clump = Fractal(U * 9, V * 9, 11);
        // Sampled in pixels rather than in U and V, so the leaf grain keeps its size at any image
        // size.
        const double Leaf = Noise(X * 0.45, Y * 0.45, 19);
        // 0 at the ridge, 1 at the bottom; the max with 1 avoids dividing by zero when the ridge
        // reaches the last row.
        const double Depth = (Y - Ridge) / std::max(1.0, H - Ridge);
        double R = 40 + 90 * Clump + 30 * Leaf - 20 * Depth;
        double G = 90 + 110 * Clump + 40 * Leaf - 40 * Depth;
        double B = 20 + 40 * Clump * (1 - Leaf);
        // Flowers: small red, yellow and violet dots.
        const int CX = X / 9, CY = Y / 9;
        if (Depth > 0.25 && Hash(CX, CY, 23) > 0.93) {
          // Offset from the cell's centre (4.5 px in); the dot has radius √7 ≈ 2.65 px.
          const double FX = X - (CX * 9 + 4.5), FY = Y - (CY * 9 + 4.5);
          if (FX * FX + FY * FY < 7) {
            // A second seed makes the colour independent of the presence test; three equal ranges
            // pick red, yellow or violet.
            const double Pick = Hash(CX, CY, 29);
            if (Pick < 0.33) R = 225, G = 35, B = 45;
            else if (Pick < 0.66) R = 250, G = 215, B = 40;
            else R = 150, G = 70, B = 200;
          }
        }
        Row[X] = qRgb(Channel(R), Channel(G), Channel(B));
      }
    }
  }
  // Shapes are painted over the per-pixel scene; each later one covers the earlier ones.
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  // A white fence at the lower left: fine vertical detail.
  P.setPen(Qt::NoPen);
  // Pickets are 0.014 W apart, 8.96 px at W = 640; the last starts at 0.38 W.
  for (int I = 0; I < 26; ++I) {
    const double X = W * 0.03 + I * W * 0.014;
    P.setBrush(QColor(245, 243, 236));
    P.drawRect(QRectF(X, H * 0.72, W * 0.008, H * 0.2));
    P.setBrush(QColor(120, 110, 95));
    // A thin darker strip right of each picket serves as its shadow.
    P.drawRect(QRectF(X + W * 0.008, H * 0.72, W * 0.0015, H * 0.2));
  }
  P.setBrush(QColor(235, 232, 222));
  // The rails run from 0.03 W to 0.39 W, just past the last picket's right edge at 0.3895 W.
  P.drawRect(QRectF(W * 0.03, H * 0.76, W * 0.36, H * 0.012));
  P.drawRect(QRectF(W * 0.03, H * 0.86, W * 0.36, H * 0.012));
  // A face: skin tones with shading, hair, eyes, a smile.
  const QPointF C(W * 0.66, H * 0.62);
  // R = 0.17 H, 81.6 px at H = 480; every face part is placed in units of R.
  const double R = H * 0.17;
  P.setBrush(QColor(96, 60, 36));
  // The hair ellipse is larger and shifted up, and is drawn before the skin so it shows only
  // around the top and sides.
  P.drawEllipse(C + QPointF(0, -R * 0.12), R * 0.98, R * 1.12);
  // The gradient centre sits up and to the left, so the face is lit from there and darkens towards
  // the lower right.
  QRadialGradient Skin(C + QPointF(-R * 0.3, -R * 0.35), R * 1.4);
  Skin.setColorAt(0, QColor(252, 222, 196));
  Skin.setColorAt(0.6, QColor(234, 187, 150));
  Skin.setColorAt(1, QColor(196, 140, 105));
  P.setBrush(Skin);
  P.drawEllipse(C, R * 0.78, R * 0.95);
  // Alpha 110 lets the skin show through the cheeks.
  P.setBrush(QColor(240, 150, 140, 110));
  P.drawEllipse(C + QPointF(-R * 0.42, R * 0.22), R * 0.16, R * 0.1);
  P.drawEllipse(C + QPointF(R * 0.42, R * 0.22), R * 0.16, R * 0.1);
  // Each eye is three concentric ellipses, drawn largest first so the iris and pupil stay visible.
  for (int Side : {-1, 1}) {
    const QPointF Eye = C + QPointF(Side * R * 0.3, -R * 0.12);
    P.setBrush(Qt::white);
    P.drawEllipse(Eye, R * 0.13, R * 0.08);
    P.setBrush(QColor(70, 110, 60));
    P.drawEllipse(Eye, R * 0.06, R * 0.06);
    P.setBrush(Qt::black);
    P.drawEllipse(Eye, R * 0.028, R * 0.028);
  }
  QPainterPath Smile;
  Smile.moveTo(C + QPointF(-R * 0.3, R * 0.38));
  // The control point lies below both ends, so the curve bends downwards into a smile.
  Smile.quadTo(C + QPointF(0, R * 0.62), C + QPointF(R * 0.3, R * 0.38));
  // Without NoBrush the path would be filled with the last brush; only the stroke is wanted.
  P.setBrush(Qt::NoBrush);
  P.setPen(QPen(QColor(170, 60, 60), R * 0.06, Qt::SolidLine, Qt::RoundCap));
  P.drawPath(Smile);
  // A red shirt below the face.
  P.setPen(Qt::NoPen);
  // The smile left a pen set, which is cleared above before the shirt.
  P.setBrush(QColor(200, 40, 50));
  // The top edge at C.y + 0.95 R meets the bottom of the skin ellipse.
  P.drawRoundedRect(QRectF(C.x() - R * 1.1, C.y() + R * 0.95, R * 2.2, R * 1.4), R * 0.4, R * 0.4);
  // Fine detail: a row of thin grass blades across the bottom.
  for (int X = 0; X < W; X += 3) {
    // One blade every 3 px, 3% to 7% of H long; the different seeds keep length, lean and colour
    // unrelated.
    const double Len = H * (0.03 + 0.04 * Hash(X, 1, 31));
    // Lean is in [-3, 3) px.
    const double Lean = (Hash(X, 2, 37) - 0.5) * 6;
    P.setPen(QPen(QColor(30 + int(60 * Hash(X, 3, 41)), 120 + int(80 * Hash(X, 4, 43)), 30), 1));
    P.drawLine(QPointF(X, H), QPointF(X + Lean, H - Len));
  }
  // Painting is finished before the image is returned.
  P.end();
  return Image;
}

}  // namespace

// Returns 2 for wrong usage, 1 for any failure and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-filter-presets DATA_FOLDER\n");
    return 2;
  }
  // FindFilterClass in WritePresets looks classes up by name, so the filter classes must be
  // registered before any preset is written.
  RegisterFilterClasses();
  // Absolute and ending in "/Filter/", because WritePresets appends file names directly.
  const QString Folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QStringLiteral("/Filter/");
  // mkpath also creates Filter itself, so one call prepares both folders.
  if (!QDir().mkpath(Folder + QStringLiteral("Preview"))) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(Folder));
    return 1;
  }
  // The preview is not written if any preset file failed.
  if (!WritePresets(Folder)) return 1;
  TGR32_ImageEnSaveProp::TJPEG Jpeg;
  Jpeg.Compress = 90;
  // The scene is drawn at 640×480 and encoded in memory before the file is opened.
  const QByteArray Bytes = EncodeJpeg(Scene(640, 480), Jpeg);
  QFile Out(Folder + QStringLiteral("Preview/Preview.jpg"));
  // An empty result counts as a failed encoding, and a short write as a failed write; the file is
  // not opened when encoding failed.
  if (Bytes.isEmpty() || !Out.open(QIODevice::WriteOnly | QIODevice::Truncate) || Out.write(Bytes) != Bytes.size()) {
    std::fprintf(stderr, "cannot write the preview\n");
    return 1;
  }
  // On success the folder written to is printed.
  std::printf("%s\n", qPrintable(Folder));
  return 0;
}
