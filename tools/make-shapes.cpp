// Writes the shipped shape gallery of data/Shape: for each shape a shape file "<title>.son"
// and beside it its 256 × 256 thumbnail "<title>.png", in the category folders "Basic"
// (parametric figures) and "Free" (free polygons). Titles have the time-stamp form the gallery
// gives its own shapes, but are fixed, so the same build writes the same bytes.
//
// Usage: make-shapes OUTPUT_FOLDER      (normally data/Shape)
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include <QDir>
#include <QImage>
#include <QString>

#include "components/ImageFile.h"
#include "components/BitmapImage.h"
#include "components/TGR32_ArrowShape.h"
#include "components/TGR32_OvalShape.h"
#include "components/TGR32_RectangleShape.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_StarShape.h"
#include "components/TGR32_TriangleShape.h"
#include "raster/TBitmap32.h"

namespace {

using namespace mozaro;

// One gallery entry. Category names the subfolder and Title the file stem, so two entries may
// share a Title as long as their categories differ, as the Basic and Free ones do. Make receives a
// freshly constructed shape, and whatever it leaves unset keeps the shape's own defaults.
struct TSample {
  const char* Category;
  const char* Title;
  std::function<void(TGR32_Shape&)> Make;
};

// Installs a plain builder and empties its polygon first, so the figure holds exactly the given
// points in their order. The callers keep their points within a 0..200 box on each axis.
void FreePolygon(TGR32_Shape& S, const std::vector<TFloatPoint>& Points) {
  S.CreateBuilder<TGR32_ShapeBuilder>();
  S.Polygon().Clear();
  for (const TFloatPoint& P : Points) S.Polygon().Add(P);
}

// Samples x = 16 sin³t and y = 13 cos t − 5 cos 2t − 2 cos 3t − cos 4t. Each point is scaled by 5
// around (100, 100), and y is negated so the lobes point up. For example, K = 0 gives t = 0, X = 0
// and Y = 13 − 5 − 2 − 1 = 5, so the point is (100, 75). K = 30 gives t = π/2, X = 16 and Y = 4,
// so the point is (180, 80).
std::vector<TFloatPoint> Heart() {
  // The classic heart curve, 120 points.
  std::vector<TFloatPoint> P;
  for (int K = 0; K < 120; ++K) {
    // K stops at 119, so the last point does not repeat the first.
    const double T = 2 * std::numbers::pi * K / 120;
    const double X = 16 * std::pow(std::sin(T), 3);
    const double Y = 13 * std::cos(T) - 5 * std::cos(2 * T) - 2 * std::cos(3 * T) - std::cos(4 * T);
    P.push_back(TFloatPoint{float(100 + 5 * X), float(100 - 5 * Y)});
  }
  return P;
}

const TSample Samples[] = {
    {"Basic", "20260101000000001", [](TGR32_Shape& S) { S.CreateBuilder<TGR32_StarShape>(); }},
    {"Basic", "20260101000000002",
     [](TGR32_Shape& S) {
       auto& B = S.CreateBuilder<TGR32_StarShape>();
       B.SetBeamCount(8);
       B.SetCenterSize(65);
       S.SetFillSolid(0xFFF2B134);
       S.SetContureType(TGR32_ShapeContureType::sctDouble);
       S.SetContureLength(0.8f);
     }},
    {"Basic", "20260101000000003", [](TGR32_Shape& S) { S.CreateBuilder<TGR32_TriangleShape>(); }},
    {"Basic", "20260101000000004",
     [](TGR32_Shape& S) {
       S.CreateBuilder<TGR32_TriangleShape>().SetTypes(TGR32_TriangleShapeType::tstRectangular);
       S.SetFillSolid(0xFF6BB36B);
     }},
    {"Basic", "20260101000000005",
     [](TGR32_Shape& S) {
       S.CreateBuilder<TGR32_OvalShape>();
       S.SetFillSolid(0xFFE46A6A);
       S.SetContureType(TGR32_ShapeContureType::sctDashed);
       S.SetContureLength(0.8f);
     }},
    {"Basic", "20260101000000006",
     [](TGR32_Shape& S) {
       auto& B = S.CreateBuilder<TGR32_RectangleShape>();
       B.SetRounded(true);
       B.SetRadius(15);
       S.SetFillSolid(0xFF5FA8D3);
     }},
    {"Basic", "20260101000000007",
     [](TGR32_Shape& S) {
       S.CreateBuilder<TGR32_ArrowShape>();
       S.SetFillSolid(0xFF4E9F8A);
     }},
    {"Free", "20260101000000001",
     [](TGR32_Shape& S) {
       FreePolygon(S, Heart());
       S.SetFillSolid(0xFFD93A5B);
     }},
    {"Free", "20260101000000002",
     [](TGR32_Shape& S) {
       // A lightning bolt.
       FreePolygon(S, {{60, 0}, {130, 0}, {100, 70}, {150, 70}, {50, 200}, {75, 105}, {30, 105}});
       S.SetFillSolid(0xFFFFD23F);
     }},
    {"Free", "20260101000000003",
     [](TGR32_Shape& S) {
       // A house.
       FreePolygon(S, {{100, 0}, {200, 90}, {170, 90}, {170, 200}, {30, 200}, {30, 90}, {0, 90}});
       S.SetFillSolid(0xFFB5835A);
     }},
};

bool WriteSample(const QDir& Root, const TSample& S) {
  const QDir Out(Root.filePath(QString::fromLatin1(S.Category)));
  if (!QDir().mkpath(Out.absolutePath())) return false;
  TGR32_Shape Shape;
  S.Make(Shape);
  const QString Title = QString::fromLatin1(S.Title);
  const QString SonPath = Out.filePath(Title + QStringLiteral(".son"));
  // If this save fails, the thumbnail is not attempted. A later PNG failure leaves the .son
  // already written.
  if (!Shape.SaveSon(SonPath)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(SonPath));
    return false;
  }
  std::printf("%s\n", qPrintable(SonPath));

  // Transparent thumbnail; the figure leaves room for its outline band.
  TBitmap32 Preview(256, 256);
  // Insets the figure by 24 px on every side of the 256 px bitmap, which leaves a 208 × 208 area.
  const TFloatRect R{24, 24, 232, 232};
  // The shape is laid out in R before it is drawn into the same rectangle.
  Shape.Build(R);
  Shape.Draw(Preview, R);
  const QImage Image = ConstBitmapImage(Preview);
  const QString PngPath = Out.filePath(Title + QStringLiteral(".png"));
  QString Error;
  if (!WriteImageFile(PngPath, Image, {true, false, nullptr}, &Error)) {
    std::fprintf(stderr, "%s\n", qPrintable(Error));
    return false;
  }
  std::printf("%s\n", qPrintable(PngPath));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-shapes OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir Out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(Out.absolutePath())) return 1;
  bool Ok = true;
  // The call comes before && so that a failed sample does not stop the later ones. Any single
  // failure still makes the exit code 1.
  for (const TSample& S : Samples) Ok = WriteSample(Out, S) && Ok;
  return Ok ? 0 : 1;
}
