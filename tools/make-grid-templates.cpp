// Writes the shipped grid collage templates of data/Collage/Grid: for each template a grid
// settings file "<title>.son" and beside it its 256 × 256 JPEG thumbnail "<title>.jpg", drawn
// from the generator's own layout of the template on a square page. Titles have the time-stamp
// form of the templates the editor saves, but are fixed, so the same build writes the same bytes.
//
// Usage: make-grid-templates OUTPUT_FOLDER      (normally data/Collage/Grid)
#include <cstdio>
#include <vector>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "components/ImageFile.h"
#include "generate/CollageGenerate.h"
#include "generate/CollageGridFile.h"

namespace {

using mozaro::TGR32_CollageGridGenerate;
using mozaro::TPoint;

struct TSample {
  const char* Title;
  TPoint Count;
  float Margin;  // all four sides
  float Gap;     // both directions
  bool Center;   // at the default centre size of a square page
};

const TSample Samples[] = {
    {"20260101000000001", {2, 2}, 0.02f, 0.02f, false}, {"20260101000000002", {3, 3}, 0.01f, 0.01f, false},
    {"20260101000000003", {4, 4}, 0.01f, 0.01f, false}, {"20260101000000004", {4, 4}, 0.01f, 0.01f, true},
    {"20260101000000005", {3, 4}, 0.03f, 0.02f, false}, {"20260101000000006", {5, 5}, 0.01f, 0.01f, true},
    {"20260101000000007", {2, 3}, 0.04f, 0.03f, false}, {"20260101000000008", {6, 4}, 0.01f, 0.01f, true},
};

constexpr int ThumbSize = 256;

TGR32_CollageGridGenerate GridOf(const TSample& S) {
  TGR32_CollageGridGenerate G;
  G.Page.Margin = {S.Margin, S.Margin, S.Margin, S.Margin};
  G.Layer.Count = S.Count;
  G.Layer.Offset = {S.Gap, S.Gap};
  if (S.Center) {
    mozaro::CollageGridCenterSize(TPoint{ThumbSize, ThumbSize}, G);
    G.Layer.Center.Enable = true;
  }
  return G;
}

/// A white page with each photo as a soft blue tile (the centre photo darker), framed in grey.
QImage Thumbnail(const TGR32_CollageGridGenerate& G) {
  QImage Image(ThumbSize, ThumbSize, QImage::Format_ARGB32);
  Image.fill(QColor(0xF4, 0xF5, 0xF7));
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  const auto Rects = mozaro::CollageGridLayout(TPoint{ThumbSize, ThumbSize}, G);
  const bool Center = mozaro::CollageGridCenterActive(G);
  for (size_t I = 0; I < Rects.size(); ++I) {
    const mozaro::TFloatRect& R = Rects[I];
    const QRectF Q(R.Left, R.Top, R.Width(), R.Height());
    P.fillRect(Q, Center && I == 0 ? QColor(0x57, 0x8F, 0xD0) : QColor(0x9C, 0xC9, 0xF5));
    P.setPen(QPen(QColor(0x4A, 0x6A, 0x8C), 1));
    P.drawRect(Q.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  P.setPen(QPen(QColor(0xB0, 0xB4, 0xBA), 1));
  P.drawRect(QRectF(0.5, 0.5, ThumbSize - 1, ThumbSize - 1));
  return Image;
}

bool WriteSample(const QDir& Out, const TSample& S) {
  const TGR32_CollageGridGenerate G = GridOf(S);
  const QString Base = Out.filePath(QString::fromLatin1(S.Title));
  QString Error;
  if (!mozaro::CollageGridSaveToFile(G, Base + ".son", &Error)) {
    std::fprintf(stderr, "%s.son: %s\n", S.Title, qPrintable(Error));
    return false;
  }
  mozaro::TGR32_ImageEnSaveProp Prop;
  Prop.JPEG.Compress = 90;
  mozaro::TImageWriteOptions Options;
  Options.Prop = &Prop;
  if (!mozaro::WriteImageFile(Base + ".jpg", Thumbnail(G), Options, &Error)) {
    std::fprintf(stderr, "%s.jpg: %s\n", S.Title, qPrintable(Error));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-grid-templates OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir Out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(Out.absolutePath())) return 1;
  bool Ok = true;
  for (const TSample& S : Samples) Ok = WriteSample(Out, S) && Ok;
  return Ok ? 0 : 1;
}
