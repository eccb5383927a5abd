// Print sheets: layout, crop marks and the sheet-by-sheet build.
#include "export/PrintSheet.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "components/QvoUtils.h"
#include "export/ExportImage.h"
#include "raster/Rounding.h"

namespace mozaro {

namespace {

constexpr TColor32 SheetColor = 0xFFFFFFFFu;
constexpr TColor32 MarkColor = 0xFF000000u;

void SetError(QString* Error, const QString& Text) {
  if (Error) *Error = Text;
}

// Value in Units converted to pixels at Dpi, rounded to the nearest pixel.
int32_t ToPixels(TGR32_PageFormatUnits Units, float Dpi, double Value) {
  return Round(double(UnitsConvert(Units, TGR32_PageFormatUnits::pfuPx, Dpi, float(Value))));
}

/// Copies of Cell that fit in Room with Spacing between neighbours. Spacing counts only between copies, so
/// the last copy never runs past the room (a copy is never cut by the sheet's edge).
int32_t FitCount(int32_t Room, int32_t Cell, int32_t Spacing) {
  // n copies need n × Cell + (n − 1) × Spacing ≤ Room: Room 1000, Cell 300, Spacing 50 gives 1050
  // / 350 = 3, filling exactly 1000.
  if (Cell < 1 || Room < Cell) return 0;
  return int32_t((int64_t(Room) + Spacing) / (int64_t(Cell) + Spacing));
}

}  // namespace

// ---------------------------------------------------------------- layout

int32_t TPrintSheetLayout::SheetCount(int32_t Copies) const {
  const int32_t N = PerSheet();
  // Ceiling division: 7 copies at 4 per sheet give (7 + 3) / 4 = 2 sheets.
  if (Copies < 1 || N < 1) return 0;
  return (Copies + N - 1) / N;
}

TRect TPrintSheetLayout::CellRect(int32_t Column, int32_t Row) const {
  // Cells step by the pitch Cell + Spacing: Left 100, Cell.X 300, Spacing 50, column 2 gives Left
  // 800.
  const int32_t DX = Column * (Cell.X + Spacing), DY = Row * (Cell.Y + Spacing);
  return TRect{FirstCell.Left + DX, FirstCell.Top + DY, FirstCell.Right + DX, FirstCell.Bottom + DY};
}

bool PrintSheetLayout(const TPrintSheetSettings& S, TPoint PageSize, TPrintSheetLayout& Layout, QString* Error) {
  // Reset first so every failure below leaves an empty layout.
  Layout = TPrintSheetLayout{};
  const float D = S.Dpi;
  if (S.Copies < 1 || S.Copies > MaxPrintCopies) {
    SetError(Error, QStringLiteral("copies must be 1 to %1").arg(MaxPrintCopies));
    return false;
  }
  for (const float V :
       {S.MarginH, S.MarginV, S.Spacing, S.Printer.Left, S.Printer.Top, S.Printer.Right, S.Printer.Bottom}) {
    if (!std::isfinite(V) || V < 0 || V > 100000) {
      SetError(Error, QStringLiteral("margins, spacing and printer offsets must be numbers from 0"));
      return false;
    }
  }
  TPoint Sheet;
  if (!PrintPixelSize(S.PaperWidth, S.PaperHeight, S.PaperUnits, D, false, Sheet, Error)) return false;
  const bool Landscape = S.Orientation == TGR32_PageFormatOrientation::pfoLandscape;
  // Landscape makes the sheet at least as wide as high, portrait at least as high as wide.
  if (Landscape ? Sheet.X < Sheet.Y : Sheet.X > Sheet.Y) std::swap(Sheet.X, Sheet.Y);

  int32_t MarginH = 0, MarginV = 0;
  if (S.Mode == TPrintSheetMode::psmPrint) {
    // The printable area: the printer's borders come off the sheet, and the margins count from them.
    const TPrinterOffsets& P = S.Printer;
    // Printer offsets are multiplied by the dpi directly, so they are in inches.
    Sheet.X -= Round(double(P.Left) * D) + Round(double(P.Right) * D);
    Sheet.Y -= Round(double(P.Top) * D) + Round(double(P.Bottom) * D);
    // The larger printer border on each axis already covers that much margin, so only the rest is
    // added: a 10 mm margin beside a 0.25 in border leaves 3.65 mm; a smaller margin leaves 0.
    const double MinH = UnitsConvert(TGR32_PageFormatUnits::pfuInch, S.Units, D, std::max(P.Left, P.Right));
    const double MinV = UnitsConvert(TGR32_PageFormatUnits::pfuInch, S.Units, D, std::max(P.Top, P.Bottom));
    MarginH = ToPixels(S.Units, D, std::max(double(S.MarginH) - MinH, 0.0));
    MarginV = ToPixels(S.Units, D, std::max(double(S.MarginV) - MinV, 0.0));
  } else {
    MarginH = ToPixels(S.Units, D, S.MarginH);
    MarginV = ToPixels(S.Units, D, S.MarginV);
  }
  int32_t Spacing = ToPixels(S.Units, D, S.Spacing);
  int32_t Mark = ToPixels(TGR32_PageFormatUnits::pfuMm, D, CropMarkLengthMm);
  // Checked after the printer borders come off, which can leave nothing.
  if (Sheet.X < 1 || Sheet.Y < 1) {
    SetError(Error, QStringLiteral("the printer's borders leave no printable area"));
    return false;
  }
  if (PageSize.X < 1 || PageSize.Y < 1) {
    SetError(Error, QStringLiteral("the page has no size"));
    return false;
  }
  TPoint Cell = PageSize;
  Layout.PageSize = PageSize;

  if (S.Mode == TPrintSheetMode::psmPreview && S.PreviewWidth > 0) {
    // Preview scales every size by F: a 2480 × 3508 sheet at width 620 gives F 0.25 and height
    // 877.
    const double F = double(S.PreviewWidth) / Sheet.X;
    Sheet = TPoint{S.PreviewWidth, std::max(1, Round(double(S.PreviewWidth) * Sheet.Y / Sheet.X))};
    Cell = TPoint{std::max(1, Round(Cell.X * F)), std::max(1, Round(Cell.Y * F))};
    MarginH = Round(MarginH * F);
    MarginV = Round(MarginV * F);
    Spacing = Round(Spacing * F);
    Mark = Round(Mark * F);
  }

  Layout.Sheet = Sheet;
  Layout.MarginH = MarginH;
  Layout.MarginV = MarginV;
  Layout.Spacing = Spacing;
  Layout.MarkLength = Mark;
  // Room runs from the margin to the sheet's far edge.
  Layout.Columns = FitCount(Sheet.X - MarginH, Cell.X, Spacing);
  Layout.Rows = FitCount(Sheet.Y - MarginV, Cell.Y, Spacing);
  if (Layout.Columns < 1 || Layout.Rows < 1) {
    // Too large for the sheet: fitted, keeping its proportions, inside the margins, at their top-left corner.
    const int32_t BoxW = Sheet.X - 2 * MarginH, BoxH = Sheet.Y - 2 * MarginV;
    if (BoxW < 1 || BoxH < 1) {
      SetError(Error, QStringLiteral("the margins leave no room on the sheet"));
      return false;
    }
    // K is the smaller scale factor, so the fitted copy keeps its proportions inside both sides of
    // the box.
    const double K = std::min(double(BoxW) / Cell.X, double(BoxH) / Cell.Y);
    const TPoint Fitted{std::clamp(Round(Cell.X * K), 1, BoxW), std::clamp(Round(Cell.Y * K), 1, BoxH)};
    Layout.Shrunk = true;
    // A 4000-pixel-wide cell fitted to 2000 gives 2.0, compared with ShrinkWarningRatio.
    Layout.Warning = double(Cell.X) / Fitted.X > ShrinkWarningRatio;
    Cell = Fitted;
    // Recounted with the fitted cell, which may now fit more than once along one axis; at least
    // one each way.
    Layout.Columns = std::max(1, FitCount(Sheet.X - MarginH, Cell.X, Spacing));
    Layout.Rows = std::max(1, FitCount(Sheet.Y - MarginV, Cell.Y, Spacing));
  }
  Layout.Cell = Cell;
  Layout.FirstCell = TRect{MarginH, MarginV, MarginH + Cell.X, MarginV + Cell.Y};
  return true;
}

bool PrintSheetLayout(const TPrintSheetSettings& Settings, const TGR32_CorePage& Page, TPrintSheetLayout& Layout,
                      QString* Error) {
  TPoint PageSize;
  if (!PagePrintSize(Page, Settings.Dpi, PageSize, Error)) {
    // Reset here, as the overload that resets is not reached.
    Layout = TPrintSheetLayout{};
    return false;
  }
  return PrintSheetLayout(Settings, PageSize, Layout, Error);
}

// ---------------------------------------------------------------- crop marks

void DrawCropMarks(TBitmap32& Sheet, const TPrintSheetLayout& Layout, TPrintCropMarks Marks, int32_t Column,
                   int32_t Row, int32_t Occupied) {
  // A layout without columns returns here, so InsideCopy never divides by a zero pitch.
  if (Marks == TPrintCropMarks::pcmNone || Layout.Columns < 1) return;
  const int32_t PitchX = Layout.Cell.X + Layout.Spacing, PitchY = Layout.Cell.Y + Layout.Spacing;
  // True inside one of the first Occupied cells (row by row), not in the gaps, so marks never
  // cover a copy: with pitch 350 and Cell 300, DX 320 is in the gap.
  auto InsideCopy = [&](int32_t X, int32_t Y) {
    const int32_t DX = X - Layout.FirstCell.Left, DY = Y - Layout.FirstCell.Top;
    if (DX < 0 || DY < 0) return false;
    const int32_t C = DX / PitchX, R = DY / PitchY;
    if (C >= Layout.Columns || R >= Layout.Rows) return false;
    if (DX - C * PitchX >= Layout.Cell.X || DY - R * PitchY >= Layout.Cell.Y) return false;
    return R * Layout.Columns + C < Occupied;
  };
  auto Put = [&](int32_t X, int32_t Y) {
    if (X < 0 || Y < 0 || X >= Sheet.Width() || Y >= Sheet.Height() || InsideCopy(X, Y)) return;
    Sheet.SetPixel(X, Y, MarkColor);
  };
  auto HLine = [&](int32_t X1, int32_t X2, int32_t Y) {  // X1 … X2 inclusive
    for (int32_t X = X1; X <= X2; ++X) Put(X, Y);
  };
  auto VLine = [&](int32_t X, int32_t Y1, int32_t Y2) {
    for (int32_t Y = Y1; Y <= Y2; ++Y) Put(X, Y);
  };

  const TRect C = Layout.CellRect(Column, Row);
  // The lines run just outside the cell.
  const int32_t L = C.Left - 1, T = C.Top - 1, R = C.Right, B = C.Bottom;
  const int32_t K = Layout.MarkLength, S = Layout.Spacing;
  switch (Marks) {
    case TPrintCropMarks::pcmNormal:
      // Only the outer sides of the grid get marks: K-pixel ticks continuing the cell edges
      // outward.
      if (Column == 0) {
        HLine(C.Left - K, C.Left - 1, T);
        HLine(C.Left - K, C.Left - 1, B);
      }
      if (Column == Layout.Columns - 1) {
        HLine(C.Right, C.Right + K - 1, T);
        HLine(C.Right, C.Right + K - 1, B);
      }
      if (Row == 0) {
        VLine(L, C.Top - K, C.Top - 1);
        VLine(R, C.Top - K, C.Top - 1);
      }
      if (Row == Layout.Rows - 1) {
        VLine(L, C.Bottom, C.Bottom + K - 1);
        VLine(R, C.Bottom, C.Bottom + K - 1);
      }
      break;
    case TPrintCropMarks::pcmCrosses: {
      // Crosses at each corner with arms of a third of the mark length: K 60 gives A 20, lines of
      // 41 pixels.
      const int32_t A = Round(K / 3.0);
      for (const TPoint P : {TPoint{L, T}, TPoint{R, T}, TPoint{L, B}, TPoint{R, B}}) {
        HLine(P.X - A, P.X + A, P.Y);
        VLine(P.X, P.Y - A, P.Y + A);
      }
      break;
    }
    case TPrintCropMarks::pcmLines:
      // Lines follow every cell edge and extend by the spacing beyond its corners.
      HLine(L - S, R + S, T);
      HLine(L - S, R + S, B);
      VLine(L, T - S, B + S);
      VLine(R, T - S, B + S);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- outputs

bool TPrintSheetList::Begin(const TPrintSheetLayout&, int32_t, float) {
  // Clears an earlier build's sheets; layout, count and dpi are not used.
  FSheets.clear();
  return true;
}

bool TPrintSheetList::AddSheet(const TBitmap32& Sheet, int32_t) {
  // A copy is kept, as the build reuses one sheet bitmap.
  auto Copy = std::make_unique<TBitmap32>();
  Copy->Assign(Sheet);
  FSheets.push_back(std::move(Copy));
  return true;
}

// ---------------------------------------------------------------- build

bool BuildPrintSheets(TGR32_CorePage& Page, const TPrintSheetSettings& Settings, TPrintSheetSink& Sink,
                      TPrintSheetResult& Result, const TPrintProgress& Progress) {
  Result = TPrintSheetResult{};
  TPrintSheetLayout& Layout = Result.Layout;
  if (!PrintSheetLayout(Settings, Page, Layout, &Result.Error)) return false;
  const int32_t Copies = Settings.Copies;
  const int32_t Count = Layout.SheetCount(Copies);
  // The sink learns the sheet count before any rendering and may refuse with its own error text.
  if (!Sink.Begin(Layout, Count, Settings.Dpi)) {
    Result.Error = Sink.ErrorText();
    return false;
  }

  // One rendering at the cell's size serves every copy.
  TBitmap32 Rendering;
  TGR32_PagePaintToFlag Flag;
  if (Settings.Mode == TPrintSheetMode::psmPreview) Flag.Include(TGR32_PagePaintToFlagItem::pptDesigned);
  if (!RenderPageAt(Page, Rendering, Layout.Cell, Flag, &Result.Error)) return false;
  // Blend modes let the white sheet show through the rendering's transparent pixels.
  Rendering.SetDrawMode(TDrawMode::dmBlend);
  Rendering.SetCombineMode(TCombineMode::cmBlend);

  TBitmap32 Sheet;
  try {
    Sheet.SetSize(Layout.Sheet.X, Layout.Sheet.Y);
  } catch (const std::bad_alloc&) {
    Result.Error = QStringLiteral("not enough memory for a %1 × %2 sheet").arg(Layout.Sheet.X).arg(Layout.Sheet.Y);
    return false;
  }

  int32_t OnSheet = 0;
  // Marks are drawn once a sheet is full, so that none of them lands on a copy placed after it.
  auto Output = [&]() {
    for (int32_t I = 0; I < OnSheet; ++I)
      DrawCropMarks(Sheet, Layout, Settings.Marks, I % Layout.Columns, I / Layout.Columns, OnSheet);
    // The sink gets the zero-based sheet index before Sheets is counted up.
    if (!Sink.AddSheet(Sheet, Result.Sheets)) {
      Result.Error = Sink.ErrorText();
      return false;
    }
    ++Result.Sheets;
    OnSheet = 0;
    return true;
  };

  int32_t Column = 0, Row = 0;
  for (int32_t Copy = 0; Copy < Copies; ++Copy) {
    // Progress returning false before any copy cancels the build.
    if (Progress && !Progress(Copy, Copies)) {
      Result.Cancelled = true;
      Result.Error = QStringLiteral("cancelled");
      return false;
    }
    // Both counters at zero start a sheet: the previous one is sent first, except before copy 0,
    // then the sheet is cleared white.
    if (Column == 0 && Row == 0) {
      if (Copy > 0 && !Output()) return false;
      Sheet.Clear(SheetColor);
    }
    const TRect Cell = Layout.CellRect(Column, Row);
    Rendering.DrawTo(Sheet, Cell.Left, Cell.Top);
    ++OnSheet;
    if (++Column == Layout.Columns) {
      Column = 0;
      if (++Row == Layout.Rows) Row = 0;
    }
  }
  // Sends the last sheet, full or partial: 7 copies on a 2 × 2 grid send 4 at copy 4 and 3 here.
  if (OnSheet > 0 && !Output()) return false;
  // A final report of Copies of Copies can still cancel after every sheet was sent.
  if (Progress && !Progress(Copies, Copies)) {
    Result.Cancelled = true;
    Result.Error = QStringLiteral("cancelled");
    return false;
  }
  // A failing End is reported through the sink's error text.
  if (!Sink.End()) {
    Result.Error = Sink.ErrorText();
    return false;
  }
  return true;
}

}  // namespace mozaro
