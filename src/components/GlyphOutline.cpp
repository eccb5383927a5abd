#include "components/GlyphOutline.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPointF>
#include <QtGlobal>

namespace mozaro::GlyphOutline {

namespace {

// Contours longer than this many points are cut short: a guard against absurd sizes, far above
// any glyph at any page resolution.
constexpr size_t MaxCurveSegments = 4096;

void AddPoint(TArrayOfFloatPoint& Contour, QPointF P) {
  const TFloatPoint F{float(P.x()), float(P.y())};
  if (Contour.empty() || !(Contour.back() == F)) Contour.push_back(F);
}

/// The cubic P0 … P3 as line segments (P0 excluded), few enough to stay within Tolerance: by
/// Wang's bound, n segments suffice when n² ≥ 3·L / (4·Tolerance), L the largest second difference.
void AddCubic(TArrayOfFloatPoint& Contour, QPointF P0, QPointF P1, QPointF P2, QPointF P3, double Tolerance) {
  const QPointF D1 = P0 - 2 * P1 + P2;
  const QPointF D2 = P1 - 2 * P2 + P3;
  const double L = std::max(std::hypot(D1.x(), D1.y()), std::hypot(D2.x(), D2.y()));
  double N = std::ceil(std::sqrt(0.75 * L / Tolerance));
  if (!std::isfinite(N) || N < 1) N = 1;
  const size_t Count = size_t(std::min<double>(N, MaxCurveSegments));
  for (size_t I = 1; I <= Count; ++I) {
    const double T = double(I) / double(Count), U = 1 - T;
    const double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, D = T * T * T;
    AddPoint(Contour, A * P0 + B * P1 + C * P2 + D * P3);
  }
}

void Finish(TArrayOfFloatPoint& Contour, TArrayOfArrayOfFloatPoint& Contours) {
  // A closed path may end on its own start point; the rasteriser closes contours itself.
  if (Contour.size() > 1 && Contour.front() == Contour.back()) Contour.pop_back();
  if (Contour.size() >= 3) Contours.push_back(std::move(Contour));
  Contour.clear();
}

}  // namespace

bool Available() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QFont MakeFont(const QString& Family, int32_t PixelSize, TFontStyles Style) {
  QFont F(Family);
  F.setPixelSize(std::max(1, PixelSize));
  F.setBold(Style.Contains(TFontStyle::fsBold));
  F.setItalic(Style.Contains(TFontStyle::fsItalic));
  F.setUnderline(Style.Contains(TFontStyle::fsUnderline));
  F.setStrikeOut(Style.Contains(TFontStyle::fsStrikeOut));
  // Outlines and advances must scale with the size, as they do on a page at any resolution.
  F.setHintingPreference(QFont::PreferNoHinting);
  F.setKerning(true);
  return F;
}

TGlyphLine OutlineLine(const QFont& Font, const QString& Text) {
  TGlyphLine Line;
  if (!Available() || Font.pixelSize() < 1) return Line;
  const QFontMetricsF M(Font);
  Line.Path.addText(0, 0, Font, Text);
  Line.Path.setFillRule(Qt::WindingFill);
  Line.Logical = QRectF(0, -M.ascent(), M.horizontalAdvance(Text), M.ascent() + M.descent());
  return Line;
}

QRectF MappedBounds(const QPainterPath& Path, const QRectF& Box, const QTransform& M) {
  QRectF R = M.mapRect(Box);
  if (!Path.isEmpty()) {
    // boundingRect is exact for curves (their control points would overstate it).
    R = R.united(M.map(Path).boundingRect());
  }
  return R;
}

void AppendContours(const QPainterPath& Path, const QTransform& M, TArrayOfArrayOfFloatPoint& Contours,
                    double Tolerance) {
  if (!(Tolerance > 0)) Tolerance = FlattenTolerance;
  TArrayOfFloatPoint Contour;
  QPointF Current;
  const int Count = Path.elementCount();
  for (int I = 0; I < Count; ++I) {
    const QPainterPath::Element E = Path.elementAt(I);
    switch (E.type) {
      case QPainterPath::MoveToElement:
        Finish(Contour, Contours);
        Current = M.map(QPointF(E.x, E.y));
        AddPoint(Contour, Current);
        break;
      case QPainterPath::LineToElement:
        Current = M.map(QPointF(E.x, E.y));
        AddPoint(Contour, Current);
        break;
      case QPainterPath::CurveToElement: {
        if (I + 2 >= Count) {  // a truncated curve: take its end as a line
          Current = M.map(QPointF(E.x, E.y));
          AddPoint(Contour, Current);
          break;
        }
        const QPainterPath::Element C2 = Path.elementAt(I + 1);
        const QPainterPath::Element End = Path.elementAt(I + 2);
        const QPointF P1 = M.map(QPointF(E.x, E.y));
        const QPointF P2 = M.map(QPointF(C2.x, C2.y));
        const QPointF P3 = M.map(QPointF(End.x, End.y));
        AddCubic(Contour, Current, P1, P2, P3, Tolerance);
        Current = P3;
        I += 2;
        break;
      }
      default:  // stray curve data: treat as a line end
        Current = M.map(QPointF(E.x, E.y));
        AddPoint(Contour, Current);
        break;
    }
  }
  Finish(Contour, Contours);
}

TArrayOfFloatPoint ClipContour(const TArrayOfFloatPoint& Contour, const QRectF& Box) {
  TArrayOfFloatPoint In = Contour, Out;
  // One pass per border: Side(P) >= 0 is inside; Cut(A, B) the crossing of A→B with the border.
  auto Pass = [&](auto Side, auto Cut) {
    Out.clear();
    if (In.empty()) return;
    TFloatPoint A = In.back();
    bool AIn = Side(A) >= 0;
    for (const TFloatPoint& B : In) {
      const bool BIn = Side(B) >= 0;
      if (BIn != AIn) Out.push_back(Cut(A, B));
      if (BIn) Out.push_back(B);
      A = B;
      AIn = BIn;
    }
    std::swap(In, Out);
  };
  auto CutX = [](double X) {
    return [X](TFloatPoint A, TFloatPoint B) {
      const double T = (X - A.X) / (double(B.X) - A.X);
      return TFloatPoint{float(X), float(A.Y + T * (double(B.Y) - A.Y))};
    };
  };
  auto CutY = [](double Y) {
    return [Y](TFloatPoint A, TFloatPoint B) {
      const double T = (Y - A.Y) / (double(B.Y) - A.Y);
      return TFloatPoint{float(A.X + T * (double(B.X) - A.X)), float(Y)};
    };
  };
  const double L = Box.left(), T = Box.top(), R = Box.right(), B = Box.bottom();
  Pass([L](TFloatPoint P) { return P.X - L; }, CutX(L));
  Pass([R](TFloatPoint P) { return R - P.X; }, CutX(R));
  Pass([T](TFloatPoint P) { return P.Y - T; }, CutY(T));
  Pass([B](TFloatPoint P) { return B - P.Y; }, CutY(B));
  if (In.size() < 3) In.clear();
  return In;
}

}  // namespace mozaro::GlyphOutline
