/*
 * The functions turn float polylines into filled outlines and dash pieces. StrokePolyline scales
 * the points to integer fixed-point units and offsets them with ClipperLib's ClipperOffset. It
 * then converts the resulting paths back into TPolygon32 contours, saturated to the TFixed range.
 * OffsetStrip and DashPolyline work entirely in floating point, using doubles for the intermediate
 * arithmetic. TLine32 only stores a polyline and its stroke settings and passes them to
 * StrokePolyline each time its outline is needed.
 */
#include "raster/TLine32.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster/TBitmap32.h"

namespace mozaro {

namespace {

// Clipper's coordinates can exceed TFixed's range after offsetting; such values saturate at the
// limits instead of wrapping.
TFixed ClampFixed(ClipperLib::cInt V) {
  return TFixed(
      std::clamp<ClipperLib::cInt>(V, std::numeric_limits<TFixed>::min(), std::numeric_limits<TFixed>::max()));
}

bool Finite(TFloatPoint P) { return std::isfinite(P.X) && std::isfinite(P.Y); }

}  // namespace

// ---------------------------------------------------------------- stroking

TPolygon32 StrokePolyline(std::span<const TFloatPoint> Points, bool Closed, float Width, TJoinStyle Join, TEndStyle End,
                          float MiterLimit) {
  TPolygon32 Result;
  // Every exit below leaves at least one contour, an empty one when nothing is covered.
  Result.Points().clear();
  Result.SetFillMode(TPolyFillMode::pfWinding);
  // The negated comparison also rejects a NaN width.
  if (!(Width > 0) || !std::isfinite(Width)) {
    Result.Points().emplace_back();
    return Result;
  }
  ClipperLib::Path Path;
  Path.reserve(Points.size());
  for (TFloatPoint P : Points) {
    if (!Finite(P)) continue;
    // Points are rounded to the nearest fixed unit. Points that become equal to their predecessor
    // after rounding are dropped, so Clipper never sees zero-length edges.
    ClipperLib::IntPoint Q(ClipperLib::cInt(std::llround(double(P.X) * FixedOne)),
                           ClipperLib::cInt(std::llround(double(P.Y) * FixedOne)));
    if (!Path.empty() && Path.back() == Q) continue;
    Path.push_back(Q);
  }
  // etClosedLine closes the path itself, so a repeated first point at the end is removed.
  if (Closed && Path.size() > 1 && Path.front() == Path.back()) Path.pop_back();
  if (Path.empty()) {
    Result.Points().emplace_back();
    return Result;
  }

  ClipperLib::JoinType JT = ClipperLib::jtMiter;
  switch (Join) {
    case TJoinStyle::jsBevelled:
      // A bevel maps to Clipper's square join, which cuts the corner at the offset distance.
      JT = ClipperLib::jtSquare;
      break;
    case TJoinStyle::jsRounded:
      JT = ClipperLib::jtRound;
      break;
    case TJoinStyle::jsMitered:
    default:
      JT = ClipperLib::jtMiter;
      break;
  }
  ClipperLib::EndType ET = ClipperLib::etOpenButt;
  // A closed path needs at least three points to form a ring; a closed two-point path is stroked
  // as an open line with the chosen end style.
  if (Closed && Path.size() > 2) {
    ET = ClipperLib::etClosedLine;
  } else {
    switch (End) {
      case TEndStyle::esSquared:
        ET = ClipperLib::etOpenSquare;
        break;
      case TEndStyle::esRounded:
        ET = ClipperLib::etOpenRound;
        break;
      case TEndStyle::esButt:
      default:
        ET = ClipperLib::etOpenButt;
        break;
    }
  }
  if (Path.size() == 1 && ET != ClipperLib::etClosedLine) {
    // Clipper draws a lone point by its join type: a dot for round ends, a square for squared
    // ones; butt ends of a zero-length line cover nothing.
    if (End == TEndStyle::esButt) {
      Result.Points().emplace_back();
      return Result;
    }
    JT = End == TEndStyle::esRounded ? ClipperLib::jtRound : ClipperLib::jtSquare;
  }
  // Non-finite limits fall back to 2, and smaller ones are raised to it.
  const double Limit = std::isfinite(MiterLimit) ? std::max(2.0, double(MiterLimit)) : 2.0;
  ClipperLib::ClipperOffset Offset(Limit, ArcTolerancePixels * FixedOne);
  Offset.AddPath(Path, JT, ET);
  ClipperLib::Paths Out;
  // The offset is half the width in fixed units, so the outline spans Width in total.
  Offset.Execute(Out, double(Width) / 2 * FixedOne);
  for (const ClipperLib::Path& C : Out) {
    // Paths with fewer than three points enclose no area and are skipped.
    if (C.size() < 3) continue;
    TArrayOfFixedPoint Contour;
    Contour.reserve(C.size());
    for (const ClipperLib::IntPoint& P : C) Contour.push_back(TFixedPoint{ClampFixed(P.X), ClampFixed(P.Y)});
    Result.Points().push_back(std::move(Contour));
  }
  if (Result.Points().empty()) Result.Points().emplace_back();
  return Result;
}

TArrayOfFloatPoint OffsetStrip(std::span<const TFloatPoint> Points, float Width, float MiterLimit) {
  TArrayOfFloatPoint P;
  P.reserve(Points.size());
  for (TFloatPoint Q : Points) {
    if (!Finite(Q)) continue;
    if (!P.empty() && P.back() == Q) continue;
    P.push_back(Q);
  }
  TArrayOfFloatPoint Result;
  // A zero width is accepted and gives a strip of zero area.
  if (P.size() < 2 || !std::isfinite(Width)) return Result;

  const size_t N = P.size();
  // Right-hand unit normal of each edge on screen (y down): direction (dx, dy) gives (-dy, dx).
  std::vector<TFloatPoint> Normal(N - 1);
  for (size_t I = 0; I + 1 < N; ++I) {
    const double DX = double(P[I + 1].X) - P[I].X;
    const double DY = double(P[I + 1].Y) - P[I].Y;
    const double L = std::hypot(DX, DY);
    // Consecutive duplicates were removed, so each edge has a nonzero length L. An edge along +x
    // gives the normal (0, 1), which points down the screen.
    Normal[I] = TFloatPoint{float(-DY / L), float(DX / L)};
  }
  const double W = Width;
  // A non-finite limit becomes 0, which turns every bending vertex into the two-point join.
  const double Limit = std::isfinite(MiterLimit) ? double(MiterLimit) : 0.0;
  TArrayOfFloatPoint Offsets;
  Offsets.reserve(N + 4);
  auto Moved = [&](TFloatPoint Q, TFloatPoint Nrm) {
    return TFloatPoint{float(Q.X + W * Nrm.X), float(Q.Y + W * Nrm.Y)};
  };
  Offsets.push_back(Moved(P[0], Normal[0]));
  for (size_t I = 1; I + 1 < N; ++I) {
    const TFloatPoint A = Normal[I - 1];
    const TFloatPoint B = Normal[I];
    const double Dot = double(A.X) * B.X + double(A.Y) * B.Y;
    // The mitre point is the vertex moved by W · (A + B) / (1 + A·B), at |W| / cos(half angle).
    if (1 + Dot > 1e-9) {
      const double Scale = W / (1 + Dot);
      const double MX = (double(A.X) + B.X) * Scale;
      const double MY = (double(A.Y) + B.Y) * Scale;
      if (std::hypot(MX, MY) <= Limit * std::fabs(W)) {
        Offsets.push_back(TFloatPoint{float(P[I].X + MX), float(P[I].Y + MY)});
        continue;
      }
    }
    // A bevel emits the vertex moved along each of its two edge normals.
    Offsets.push_back(Moved(P[I], A));
    Offsets.push_back(Moved(P[I], B));
  }
  Offsets.push_back(Moved(P[N - 1], Normal[N - 2]));

  // The strip runs out along the polyline and back along the reversed offsets. For (0, 0), (10, 0)
  // with W = 2 the result is (0, 0), (10, 0), (10, 2), (0, 2).
  Result = P;
  Result.insert(Result.end(), Offsets.rbegin(), Offsets.rend());
  return Result;
}

std::vector<TArrayOfFloatPoint> DashPolyline(std::span<const TFloatPoint> Points, bool Closed,
                                             std::span<const float> Pattern, float Offset) {
  std::vector<TArrayOfFloatPoint> Result;
  std::vector<double> Pat;
  for (float V : Pattern) Pat.push_back(std::isfinite(V) ? std::max(0.0, double(V)) : 0.0);
  // Doubling an odd pattern makes the second pass swap dashes and gaps: [4, 2, 1] becomes [4, 2,
  // 1, 4, 2, 1], so its fourth entry, 4, is a gap.
  if (Pat.size() % 2 == 1) Pat.insert(Pat.end(), Pat.begin(), Pat.end());
  double Total = 0;
  for (double V : Pat) Total += V;
  if (Pat.empty() || !(Total > 0) || !std::isfinite(Total)) return Result;

  TArrayOfFloatPoint P;
  for (TFloatPoint Q : Points)
    if (Finite(Q)) P.push_back(Q);
  if (Closed && P.size() > 1) P.push_back(P.front());
  if (P.size() < 2) return Result;
  double Length = 0;
  for (size_t I = 0; I + 1 < P.size(); ++I)
    Length += std::hypot(double(P[I + 1].X) - P[I].X, double(P[I + 1].Y) - P[I].Y);
  // A pattern far finer than the line would only produce dust.
  if (!std::isfinite(Length) || Length / Total * double(Pat.size()) > 4e6) return Result;

  // A negative offset wraps into the pattern. With [6, 4] and Offset −3, Pos becomes 7, the loop
  // then skips the dash and leaves 3 pixels of the gap, and the line starts off.
  double Pos = std::isfinite(Offset) ? std::fmod(double(Offset), Total) : 0.0;
  if (Pos < 0) Pos += Total;
  size_t Idx = 0;
  // Whole entries the offset has passed are skipped. When Pos is 0 the current entry is kept, even
  // if its length is 0.
  while (Pos >= Pat[Idx] && Pos > 0) {
    Pos -= Pat[Idx];
    Idx = (Idx + 1) % Pat.size();
  }
  double Remaining = Pat[Idx] - Pos;
  bool On = Idx % 2 == 0;
  TArrayOfFloatPoint Cur;
  auto Push = [&](TFloatPoint Q) {
    if (Cur.empty() || !(Cur.back() == Q)) Cur.push_back(Q);
  };
  if (On) Push(P[0]);
  for (size_t I = 0; I + 1 < P.size(); ++I) {
    const TFloatPoint A = P[I];
    const TFloatPoint B = P[I + 1];
    const double Len = std::hypot(double(B.X) - A.X, double(B.Y) - A.Y);
    double T = 0;
    // The strict comparison leaves a boundary that falls exactly on a vertex to the next edge,
    // where it toggles at T = 0.
    while (Len - T > Remaining) {
      T += Remaining;
      const double F = T / Len;
      const TFloatPoint Q{float(A.X + (double(B.X) - A.X) * F), float(A.Y + (double(B.Y) - A.Y) * F)};
      if (On) {
        Push(Q);
        // Dashes that collapsed to a single point are dropped.
        if (Cur.size() >= 2) Result.push_back(Cur);
        Cur.clear();
      } else {
        // A gap that ends inside the edge starts the next dash at that point.
        Cur.assign(1, Q);
      }
      On = !On;
      Idx = (Idx + 1) % Pat.size();
      Remaining = Pat[Idx];
    }
    // The unused part of the current entry carries over to the next edge.
    Remaining -= Len - T;
    if (On) Push(B);
  }
  // A dash still open at the end of the line is kept.
  if (On && Cur.size() >= 2) Result.push_back(Cur);
  return Result;
}

// ---------------------------------------------------------------- TLine32

TPolygon32 TLine32::GetOutline(float StrokeWidth) const {
  return StrokePolyline(FPoints, FClosed, StrokeWidth, FJoinStyle, FEndStyle, FMiterLimit);
}

void TLine32::Draw(TBitmap32& Dst, float StrokeWidth, TColor32 Color) const {
  // The outline is rebuilt on every call; nothing is cached between draws.
  GetOutline(StrokeWidth).DrawFill(Dst, Color);
}

void TLine32::Draw(TBitmap32& Dst, float StrokeWidth, const TBitmap32& Pattern) const {
  GetOutline(StrokeWidth).DrawFill(Dst, Pattern);
}

}  // namespace mozaro
