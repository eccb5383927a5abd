#include "raster/TPolygonRasterizer.h"

#include <algorithm>
#include <cmath>

namespace mozaro {

namespace {

// Edges are kept at 1/256 pixel. A cell's cover is in these units (256 = one full row) and its
// area is the sum of (fx1 + fx2) · dy, twice the area left of the edge in square units, so a full
// pixel is 2 · 256 · 256.
constexpr int32_t SubShift = 8;
constexpr int32_t SubScale = 1 << SubShift;
constexpr int32_t SubMask = SubScale - 1;

// Coverage of a doubled area value (2 · 256 · 256 = full pixel) in 0 … 255 under the fill rule.
inline uint8_t CoverageOf(int64_t DoubleArea, bool EvenOdd, bool Antialiased) {
  if (DoubleArea < 0) DoubleArea = -DoubleArea;
  int64_t V = (DoubleArea + SubScale) >> (SubShift + 1);  // 0 … 256 per unit of winding
  if (EvenOdd) {
    V &= 2 * SubScale - 1;
    if (V > SubScale) V = 2 * SubScale - V;
  } else if (V > SubScale) {
    V = SubScale;
  }
  if (!Antialiased) return V >= SubScale / 2 ? 255 : 0;
  return uint8_t((V * 255 + 128) >> 8);
}

}  // namespace

void TPolygonRasterizer::Reset(TRect Clip) {
  FClip = Clip.IsEmpty() ? TRect{} : Clip;
  FCells.clear();
  FCurX = 0;
  FCurY = 0;
  FCurCover = 0;
  FCurArea = 0;
}

void TPolygonRasterizer::AddContour(std::span<const TFloatPoint> Points, double DX, double DY) {
  const size_t N = Points.size();
  if (N < 2) return;
  for (size_t I = 0; I < N; ++I) {
    const TFloatPoint& A = Points[I];
    const TFloatPoint& B = Points[I + 1 < N ? I + 1 : 0];
    AddEdge(A.X + DX, A.Y + DY, B.X + DX, B.Y + DY);
  }
}

// The edge is cut to the clip rectangle's rows; pieces left or right of it are replaced by
// vertical pieces on the clip's left or right side, which give the pixels inside the same
// winding as the original edge would.
void TPolygonRasterizer::AddEdge(double X1, double Y1, double X2, double Y2) {
  if (FClip.IsEmpty()) return;
  if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(X2) || !std::isfinite(Y2)) return;
  if (Y1 == Y2) return;
  const double Top = FClip.Top;
  const double Bottom = FClip.Bottom;
  if ((Y1 <= Top && Y2 <= Top) || (Y1 >= Bottom && Y2 >= Bottom)) return;

  // Vertical clipping.
  const double DXDY = (X2 - X1) / (Y2 - Y1);
  if (Y1 < Top) {
    X1 += (Top - Y1) * DXDY;
    Y1 = Top;
  } else if (Y1 > Bottom) {
    X1 += (Bottom - Y1) * DXDY;
    Y1 = Bottom;
  }
  if (Y2 < Top) {
    X2 += (Top - Y2) * DXDY;
    Y2 = Top;
  } else if (Y2 > Bottom) {
    X2 += (Bottom - Y2) * DXDY;
    Y2 = Bottom;
  }

  // Horizontal clipping: split where the edge crosses the left or right side.
  const double Left = FClip.Left;
  const double Right = FClip.Right;
  double T[4] = {0, 0, 0, 0};
  int N = 1;
  if ((X1 < Left) != (X2 < Left)) T[N++] = (Left - X1) / (X2 - X1);
  if ((X1 > Right) != (X2 > Right)) T[N++] = (Right - X1) / (X2 - X1);
  if (N == 3 && T[2] < T[1]) std::swap(T[1], T[2]);
  T[N++] = 1;
  auto SubX = [&](double X) { return int64_t(std::nearbyint(std::clamp(X, Left, Right) * SubScale)); };
  auto SubY = [&](double Y) { return int64_t(std::nearbyint(std::clamp(Y, Top, Bottom) * SubScale)); };
  int64_t PX = SubX(X1);
  int64_t PY = SubY(Y1);
  for (int I = 1; I < N; ++I) {
    int64_t QX, QY;
    if (I == N - 1) {
      QX = SubX(X2);
      QY = SubY(Y2);
    } else {
      QX = SubX(X1 + (X2 - X1) * T[I]);
      QY = SubY(Y1 + (Y2 - Y1) * T[I]);
    }
    RenderLine(PX, PY, QX, QY);
    PX = QX;
    PY = QY;
  }
}

// Splits a line (1/256 pixel units) at row boundaries. Crossing points are computed from the
// line's start each time, so consecutive pieces share their end points exactly and the covers
// of every row add up to the line's height there.
void TPolygonRasterizer::RenderLine(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2) {
  if (Y1 == Y2) return;
  const int32_t EY1 = int32_t(Y1 >> SubShift);
  const int32_t EY2 = int32_t(Y2 >> SubShift);
  if (EY1 == EY2) {
    RenderHLine(EY1, X1, int32_t(Y1 & SubMask), X2, int32_t(Y2 & SubMask));
    return;
  }
  const double Slope = double(X2 - X1) / double(Y2 - Y1);
  const int64_t MinX = std::min(X1, X2);
  const int64_t MaxX = std::max(X1, X2);
  int64_t CX = X1;
  int64_t CY = Y1;
  if (Y2 > Y1) {
    for (int32_t Row = EY1; Row < EY2; ++Row) {
      const int64_t YB = int64_t(Row + 1) * SubScale;
      const int64_t XB = std::clamp(X1 + int64_t(std::nearbyint(double(YB - Y1) * Slope)), MinX, MaxX);
      RenderHLine(Row, CX, int32_t(CY - int64_t(Row) * SubScale), XB, SubScale);
      CX = XB;
      CY = YB;
    }
  } else {
    for (int32_t Row = EY1; Row > EY2; --Row) {
      const int64_t YB = int64_t(Row) * SubScale;
      const int64_t XB = std::clamp(X1 + int64_t(std::nearbyint(double(YB - Y1) * Slope)), MinX, MaxX);
      RenderHLine(Row, CX, int32_t(CY - YB), XB, 0);
      CX = XB;
      CY = YB;
    }
  }
  RenderHLine(EY2, CX, int32_t(CY - int64_t(EY2) * SubScale), X2, int32_t(Y2 - int64_t(EY2) * SubScale));
}

// One piece of a line inside row EY, from (X1, Y1) to (X2, Y2) with Y in 0 … 256 of the row.
void TPolygonRasterizer::RenderHLine(int32_t EY, int64_t X1, int32_t Y1, int64_t X2, int32_t Y2) {
  if (Y1 == Y2) return;
  const int32_t EX1 = int32_t(X1 >> SubShift);
  const int32_t EX2 = int32_t(X2 >> SubShift);
  if (EX1 == EX2) {
    AddSegment(EX1, EY, int32_t(X1 & SubMask), Y1, int32_t(X2 & SubMask), Y2);
    return;
  }
  const double Slope = double(Y2 - Y1) / double(X2 - X1);
  const int32_t MinY = std::min(Y1, Y2);
  const int32_t MaxY = std::max(Y1, Y2);
  int64_t CX = X1;
  int32_t CY = Y1;
  const int32_t Dir = X2 > X1 ? 1 : -1;
  for (int32_t EX = EX1; EX != EX2; EX += Dir) {
    const int64_t CellLeft = int64_t(EX) * SubScale;
    const int64_t XB = Dir > 0 ? CellLeft + SubScale : CellLeft;
    const int32_t YB = std::clamp(Y1 + int32_t(std::nearbyint(double(XB - X1) * Slope)), MinY, MaxY);
    AddSegment(EX, EY, int32_t(CX - CellLeft), CY, int32_t(XB - CellLeft), YB);
    CX = XB;
    CY = YB;
  }
  const int64_t CellLeft = int64_t(EX2) * SubScale;
  AddSegment(EX2, EY, int32_t(CX - CellLeft), CY, int32_t(X2 - CellLeft), Y2);
}

void TPolygonRasterizer::AddSegment(int32_t EX, int32_t EY, int32_t FX1, int32_t Y1, int32_t FX2, int32_t Y2) {
  const int32_t DY = Y2 - Y1;
  if (DY == 0) return;
  if (EX != FCurX || EY != FCurY) {
    FlushCell();
    FCurX = EX;
    FCurY = EY;
  }
  FCurCover += DY;
  FCurArea += (FX1 + FX2) * DY;
  // Thousands of edges inside one pixel (a degenerate outline from a file) could overflow the
  // cell; a cell may appear several times, the sweep adds them up.
  constexpr int32_t Limit = 1 << 30;
  if (FCurArea > Limit || FCurArea < -Limit || FCurCover > Limit || FCurCover < -Limit) FlushCell();
}

void TPolygonRasterizer::FlushCell() {
  if (FCurCover != 0 || FCurArea != 0) FCells.push_back(TCell{FCurX, FCurY, FCurCover, FCurArea});
  FCurCover = 0;
  FCurArea = 0;
}

void TPolygonRasterizer::Sweep(TPolyFillMode Mode, bool Antialiased,
                               const std::function<void(int32_t Y, std::span<const TCoverageSpan> Spans)>& Row) {
  FlushCell();
  if (FClip.IsEmpty() || FCells.empty()) return;
  const bool EvenOdd = Mode == TPolyFillMode::pfAlternate;
  const int32_t Rows = FClip.Height();

  // Counting sort by row, then each row by column.
  FRowStart.assign(size_t(Rows) + 1, 0);
  for (const TCell& C : FCells)
    if (C.Y >= FClip.Top && C.Y < FClip.Bottom) ++FRowStart[size_t(C.Y - FClip.Top) + 1];
  for (int32_t R = 0; R < Rows; ++R) FRowStart[size_t(R) + 1] += FRowStart[size_t(R)];
  FSorted.resize(size_t(FRowStart[size_t(Rows)]));
  {
    std::vector<int32_t>& Next = FRowStart;  // advanced while scattering, restored below
    for (const TCell& C : FCells) {
      if (C.Y < FClip.Top || C.Y >= FClip.Bottom) continue;
      FSorted[size_t(Next[size_t(C.Y - FClip.Top)]++)] = C;
    }
    for (int32_t R = Rows; R > 0; --R) Next[size_t(R)] = Next[size_t(R) - 1];
    Next[0] = 0;
  }

  const int32_t Left = FClip.Left;
  const int32_t Right = FClip.Right;
  for (int32_t R = 0; R < Rows; ++R) {
    TCell* B = FSorted.data() + FRowStart[size_t(R)];
    TCell* E = FSorted.data() + FRowStart[size_t(R) + 1];
    if (B == E) continue;
    if (E - B < 16) {
      for (TCell* I = B + 1; I < E; ++I) {
        TCell V = *I;
        TCell* J = I;
        for (; J > B && (J - 1)->X > V.X; --J) *J = *(J - 1);
        *J = V;
      }
    } else {
      std::sort(B, E, [](const TCell& P, const TCell& Q) { return P.X < Q.X; });
    }

    FSpans.clear();
    auto Emit = [&](int32_t X, int32_t Len, uint8_t Cov) {
      if (Cov == 0 || Len <= 0) return;
      if (!FSpans.empty()) {
        TCoverageSpan& Last = FSpans.back();
        if (Last.Coverage == Cov && Last.X + Last.Length == X) {
          Last.Length += Len;
          return;
        }
      }
      FSpans.push_back(TCoverageSpan{X, Len, Cov});
    };
    int64_t Acc = 0;
    for (TCell* I = B; I < E;) {
      const int32_t X = I->X;
      int64_t Area = 0;
      for (; I < E && I->X == X; ++I) {
        Acc += I->Cover;
        Area += I->Area;
      }
      if (X >= Left && X < Right) Emit(X, 1, CoverageOf(Acc * 2 * SubScale - Area, EvenOdd, Antialiased));
      if (Acc != 0) {
        const int32_t NX = std::min(I < E ? I->X : Right, Right);
        const int32_t SX = std::max(X + 1, Left);
        if (NX > SX) Emit(SX, NX - SX, CoverageOf(Acc * 2 * SubScale, EvenOdd, Antialiased));
      }
    }
    if (!FSpans.empty()) Row(FClip.Top + R, std::span<const TCoverageSpan>(FSpans.data(), FSpans.size()));
  }
}

}  // namespace mozaro
