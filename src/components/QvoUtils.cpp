/*
 * Unit conversion, box fitting, rectangle scaling, plane geometry and file-name helpers, plus a
 * generator of strictly increasing time-stamp names. Unit conversions always pass through inches:
 * ToInches turns the source value into inches and FromInches turns inches into the target unit.
 * The fitting and geometry routines are pure functions of their arguments and fall back to a
 * neutral result (the box, (1, 1), 0) on degenerate input. UniqueTimeName and LastGenName share
 * the last generated time and name under one mutex, so LastGenName returns what the most recent
 * UniqueTimeName call produced on any thread.
 */
#include "components/QvoUtils.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include <QDateTime>

namespace mozaro {

// ---------------------------------------------------------------- units

namespace {

double ToInches(TGR32_PageFormatUnits From, double Dpi, double Value) {
  using enum TGR32_PageFormatUnits;
  // Pixels need a resolution, and a zero Dpi gives 0 inches instead of a division by zero. The
  // default case also catches ordinals outside the enum, which are treated as inches.
  switch (From) {
    case pfuPx:
      return Dpi != 0 ? Value / Dpi : 0.0;
    case pfuMm:
      return Value * 0.0393700787;
    case pfuCm:
      return Value * 0.393700787;
    case pfuInch:
    default:
      return Value;
  }
}

double FromInches(TGR32_PageFormatUnits To, double Dpi, double Inches) {
  using enum TGR32_PageFormatUnits;
  switch (To) {
    case pfuPx:
      return Round(Inches * Dpi);
    case pfuMm:
      return Inches * 25.4;
    case pfuCm:
      return Inches * 2.54;
    case pfuInch:
    default:
      return Inches;
  }
}

}  // namespace

// One resolution for both sides; for example, 300 px at 300 dpi to mm gives 1 inch, then 25.4.
float UnitsConvert(TGR32_PageFormatUnits From, TGR32_PageFormatUnits To, float Dpi, float Value) {
  return UnitsConvert(From, To, Dpi, Dpi, Value);
}

float UnitsConvert(TGR32_PageFormatUnits From, TGR32_PageFormatUnits To, float DpiFrom, float DpiTo, float Value) {
  return static_cast<float>(FromInches(To, DpiTo, ToInches(From, DpiFrom, Value)));
}

// ---------------------------------------------------------------- fitting

TPoint FitSize(int32_t BoxWidth, int32_t Mode, int32_t SrcHeight, int32_t SrcWidth, int32_t BoxHeight) {
  const TPoint Box{BoxWidth, BoxHeight};
  if (BoxWidth < 1 || BoxHeight < 1 || SrcWidth < 1 || SrcHeight < 1) return Box;
  const float SW = float(SrcWidth), SH = float(SrcHeight);
  switch (Mode) {
    // Fit inside, proportional. For a 400×200 source in a 100×100 box, the wider source first
    // takes the box width: R = 0.25, giving 100×50. That height fits, so 100×50 is returned. If
    // the height had overflowed, the height ratio would be used instead.
    case 0: {
      if (SrcWidth > SrcHeight) {
        float R = float(BoxWidth) / SW;
        TPoint S{BoxWidth, Round(SH * R)};
        if (S.Y > BoxHeight) {
          R = float(BoxHeight) / SH;
          S = TPoint{Round(SW * R), BoxHeight};
        }
        return S;
      }
      float R = float(BoxHeight) / SH;
      TPoint S{Round(SW * R), BoxHeight};
      if (S.X > BoxWidth) {
        R = float(BoxWidth) / SW;
        S = TPoint{BoxWidth, Round(SH * R)};
      }
      return S;
    }
    // The ratio comes from the box's longer side only, so the result can overflow the other side.
    // A 50×100 source in a 200×100 box uses R = 200/50 = 4 and gives 200×400.
    case 1: {
      const float R = BoxWidth > BoxHeight ? float(BoxWidth) / SW : float(BoxHeight) / SH;
      return TPoint{Round(SW * R), Round(SH * R)};
    }
    default:
      return Box;
  }
}

TFloatPoint FitSizeF(int32_t Mode, float SrcWidth, float SrcHeight, float BoxWidth, float BoxHeight) {
  const TFloatPoint Box{BoxWidth, BoxHeight};
  // The negated comparisons also reject NaN, which plain "<= 0" tests would let through.
  if (!(BoxWidth > 0) || !(BoxHeight > 0) || !(SrcWidth > 0) || !(SrcHeight > 0)) return Box;
  switch (Mode) {
    case 0: {
      if (SrcWidth > SrcHeight) {
        TFloatPoint S{BoxWidth, SrcHeight * (BoxWidth / SrcWidth)};
        if (S.Y > BoxHeight) S = TFloatPoint{SrcWidth * (BoxHeight / SrcHeight), BoxHeight};
        return S;
      }
      TFloatPoint S{SrcWidth * (BoxHeight / SrcHeight), BoxHeight};
      if (S.X > BoxWidth) S = TFloatPoint{BoxWidth, SrcHeight * (BoxWidth / SrcWidth)};
      return S;
    }
    case 1: {
      const float R = BoxWidth > BoxHeight ? BoxWidth / SrcWidth : BoxHeight / SrcHeight;
      return TFloatPoint{SrcWidth * R, SrcHeight * R};
    }
    default:
      return Box;
  }
}

TFloatPoint ScaleFactor(TFloatPoint Size, TFloatPoint Ref) {
  if (!(Size.X > 0) || !(Size.Y > 0) || !(Ref.X > 0) || !(Ref.Y > 0)) return TFloatPoint{1, 1};
  return TFloatPoint{Size.X / Ref.X, Size.Y / Ref.Y};
}

TFloatPoint ScaleFactor(TPoint Size, TPoint Ref) {
  return ScaleFactor(TFloatPoint{float(Size.X), float(Size.Y)}, TFloatPoint{float(Ref.X), float(Ref.Y)});
}

TFloatRect RectToPixels(TFloatRect Relative, float Width, float Height) {
  return TFloatRect{Relative.Left * Width, Relative.Top * Height, Relative.Right * Width, Relative.Bottom * Height};
}

TFloatRect RectToRelative(TFloatRect Rect, float Width, float Height) {
  // Div checks again below, so a negative size yields 0 fractions just like a zero size.
  const float W = Width > 0 ? Width : 0.0f;
  const float H = Height > 0 ? Height : 0.0f;
  auto Div = [](float V, float D) { return D > 0 ? V / D : 0.0f; };
  return TFloatRect{Div(Rect.Left, W), Div(Rect.Top, H), Div(Rect.Right, W), Div(Rect.Bottom, H)};
}

// ---------------------------------------------------------------- points and angles

int32_t PointSide(TFloatPoint A, TFloatPoint B, TFloatPoint P) {
  // Sign of the 2D cross product (B−A)×(P−A), computed in double to keep precision for large float
  // coordinates.
  const double D = double(B.X - A.X) * double(P.Y - A.Y) - double(B.Y - A.Y) * double(P.X - A.X);
  return D > 0 ? 1 : (D < 0 ? -1 : 0);
}

bool PointInTriangle(TFloatPoint A, TFloatPoint B, TFloatPoint C, TFloatPoint P) {
  const int32_t S1 = PointSide(A, B, P);
  const int32_t S2 = PointSide(B, C, P);
  const int32_t S3 = PointSide(C, A, P);
  // Requiring all three sides to agree accepts both clockwise and counter-clockwise triangles. A
  // zero from S1 also rejects degenerate triangles.
  return S1 != 0 && S1 == S2 && S2 == S3;
}

float VectorAngle(TFloatPoint P, TFloatPoint O, TFloatPoint Q) {
  const double AX = P.X - O.X, AY = P.Y - O.Y;
  const double BX = Q.X - O.X, BY = Q.Y - O.Y;
  // A zero-length vector would divide by zero. With Den = 1 the dot product is 0, so the result is
  // 90 degrees.
  double Den = std::sqrt(AX * AX + AY * AY) * std::sqrt(BX * BX + BY * BY);
  if (Den == 0) Den = 1;
  const double Cos = std::clamp((AX * BX + AY * BY) / Den, -1.0, 1.0);
  double Angle = std::acos(Cos) * 180.0 / std::numbers::pi;
  // The sign of the cross term picks the turning direction. For P = (1, 0), O = (0, 0), Q = (0,
  // 1), acos gives 90 and the cross term is −1, so the result is 270.
  if (AY * BX - AX * BY < 0) Angle = 360.0 - Angle;
  // A nearly identical direction with a negative cross term gives 360 − 0, which wraps to 0 to
  // keep the range [0, 360).
  if (Angle >= 360.0) Angle = 0.0;
  return static_cast<float>(Angle);
}

TFloatPoint RotatePoint(TFloatPoint P, float Degrees) {
  const double R = double(Degrees) * std::numbers::pi / 180.0;
  const double C = std::cos(R), S = std::sin(R);
  return TFloatPoint{float(P.X * C - P.Y * S), float(P.X * S + P.Y * C)};
}

// ---------------------------------------------------------------- names

namespace {

qsizetype LastSeparator(const QString& Path) {
  // Without any separator both searches return −1, so the caller's +1 starts at 0 and keeps the
  // whole path.
  return std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
}

}  // namespace

QString FileTitle(const QString& Path) {
  QString Name = Path.mid(LastSeparator(Path) + 1);
  // Only the last dot counts: "a.tar.gz" gives "a.tar". A leading dot, as in ".cfg", gives an
  // empty title.
  const qsizetype Dot = Name.lastIndexOf(u'.');
  if (Dot >= 0) Name.truncate(Dot);
  return Name;
}

namespace {

std::mutex GNameMutex;
QDateTime GLastNameTime;  // wall-clock fields kept as UTC so that comparisons ignore DST
QString GLastGenName;

}  // namespace

QString UniqueTimeName() {
  const QDateTime Now = QDateTime::currentDateTime();
  // The local wall-clock fields are relabelled as UTC, so the clock is read before the lock is
  // taken and only the comparison and update below are serialised.
  QDateTime Wall(Now.date(), Now.time(), Qt::UTC);
  std::lock_guard Lock(GNameMutex);
  // Strictly increasing wall-clock names: equal to the last name (same millisecond) or
  // earlier (clock set back, DST ending) continues one millisecond after the last one.
  if (GLastNameTime.isValid() && Wall <= GLastNameTime) Wall = GLastNameTime.addMSecs(1);
  GLastNameTime = Wall;
  GLastGenName = Wall.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
  return GLastGenName;
}

QString LastGenName() {
  std::lock_guard Lock(GNameMutex);
  return GLastGenName;
}

}  // namespace mozaro
