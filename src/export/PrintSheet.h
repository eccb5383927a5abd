// Print sheets: copies of a page laid out at their true size on sheets of paper, with crop marks, handed
// sheet by sheet to an output (a printer, a PDF or TIFF file, a series of image files, a preview list).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_PageFormat.h"
#include "raster/Geometry.h"
#include "raster/TBitmap32.h"

namespace mozaro {

/// The kinds of crop marks, in the order of the print dialog's list ("Нет", "Обычные", "Крестики", "Линии").
enum class TPrintCropMarks : uint8_t { pcmNone = 0, pcmNormal = 1, pcmCrosses = 2, pcmLines = 3 };

/// How the sheets are built: scaled down for the screen, for a printer's printable area, or for files.
enum class TPrintSheetMode : uint8_t { psmPreview = 0, psmPrint = 1, psmSave = 2 };

/// The unprintable border of a printer on each side, in inches; all zero without a printer.
struct TPrinterOffsets {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
};

/// Everything the print dialog chooses. Margins and spacing are in Units (millimetres or inches).
struct TPrintSheetSettings {
  /// The paper of the chosen print preset, in its own units (its orientation does not matter: Orientation
  /// decides which side is the longer one).
  float PaperWidth = 210;
  float PaperHeight = 297;
  TGR32_PageFormatUnits PaperUnits = TGR32_PageFormatUnits::pfuMm;
  /// Resolution of the sheets (the dialog offers 72, 96, 300 and 600).
  float Dpi = 300;
  /// Landscape: the sheet's width is at least its height; portrait: at most.
  TGR32_PageFormatOrientation Orientation = TGR32_PageFormatOrientation::pfoPortrait;
  /// Copies of the page, from 1.
  int32_t Copies = 1;
  TPrintCropMarks Marks = TPrintCropMarks::pcmNormal;
  /// Unit of the two margins and the spacing.
  TGR32_PageFormatUnits Units = TGR32_PageFormatUnits::pfuMm;
  float MarginH = 0;
  float MarginV = 0;
  float Spacing = 5;
  /// The selected printer's unprintable border. In print mode the sheet shrinks to the printable area and
  /// the margins count from it (a margin below the printer's border counts as the border).
  TPrinterOffsets Printer;
  TPrintSheetMode Mode = TPrintSheetMode::psmSave;
  /// Preview mode: the width the sheets are scaled to (the screen's); 0 keeps the full size.
  int32_t PreviewWidth = 0;
};

/// Upper limit of the copies (the dialog's field stops at 100; files may ask for more).
inline constexpr int32_t MaxPrintCopies = 10000;
/// Length of a crop mark, in millimetres.
inline constexpr float CropMarkLengthMm = 5;
/// The page is reported as shrunk when its width divided by the fitted width exceeds this.
inline constexpr double ShrinkWarningRatio = 1.07;

/// The quantities of one layout, in pixels at the settings' resolution (or the preview's scale).
struct TPrintSheetLayout {
  TPoint Sheet;     ///< W × H of a sheet
  TPoint PageSize;  ///< the page at its true size
  TPoint Cell;      ///< w × h of a copy: the true size, or the fitted size when the page had to shrink
  int32_t MarginH = 0;
  int32_t MarginV = 0;
  int32_t Spacing = 0;
  int32_t MarkLength = 0;
  int32_t Columns = 0;
  int32_t Rows = 0;
  TRect FirstCell;       ///< the cell of column 0, row 0
  bool Shrunk = false;   ///< the page did not fit and was made smaller
  bool Warning = false;  ///< shrunk by more than ShrinkWarningRatio: the dialog shows its warning

  int32_t PerSheet() const { return Columns * Rows; }
  /// Sheets needed for Copies copies (0 for none).
  int32_t SheetCount(int32_t Copies) const;
  /// The cell at Column, Row: the first cell moved by (w + S) per column and (h + S) per row.
  TRect CellRect(int32_t Column, int32_t Row) const;
};

/// Pixel size of the sheet, before orientation and printer: the paper at the settings' resolution.
/// Lays out copies of a PageSize page (its true size at the settings' resolution). False with Error when the
/// resolution, the paper or the copies are out of range, the sheet breaks the page bitmap limits, or the
/// margins leave no room.
[[nodiscard]] bool PrintSheetLayout(const TPrintSheetSettings& Settings, TPoint PageSize, TPrintSheetLayout& Layout,
                                    QString* Error = nullptr);
/// The layout for Page: its format's true size at the settings' resolution.
[[nodiscard]] bool PrintSheetLayout(const TPrintSheetSettings& Settings, const TGR32_CorePage& Page,
                                    TPrintSheetLayout& Layout, QString* Error = nullptr);

/// Draws the crop marks of the cell at Column, Row on Sheet in opaque black one-pixel lines just outside the
/// cell (left line at x = left − 1, top at y = top − 1, right at x = right, bottom at y = bottom). Marks never
/// cover a copy: pixels inside any of the sheet's first Occupied cells are left alone.
void DrawCropMarks(TBitmap32& Sheet, const TPrintSheetLayout& Layout, TPrintCropMarks Marks, int32_t Column,
                   int32_t Row, int32_t Occupied);

/// Where the finished sheets go. Begin, then AddSheet for every sheet in order, then End; after a false result
/// nothing more is called and the output is dropped (an old file stays as it was).
class TPrintSheetSink {
 public:
  virtual ~TPrintSheetSink() = default;
  /// Count sheets of Layout follow, at Dpi.
  [[nodiscard]] virtual bool Begin(const TPrintSheetLayout& Layout, int32_t Count, float Dpi) = 0;
  /// Sheet number Index (from 0): W × H, opaque.
  [[nodiscard]] virtual bool AddSheet(const TBitmap32& Sheet, int32_t Index) = 0;
  /// After the last sheet: the output is completed (files committed).
  [[nodiscard]] virtual bool End() = 0;
  /// Why the last call failed.
  const QString& ErrorText() const { return FErrorText; }

 protected:
  bool Fail(const QString& Text) {
    FErrorText = Text;
    return false;
  }

 private:
  QString FErrorText;
};

/// The sheets kept in memory: the preview's list.
class TPrintSheetList : public TPrintSheetSink {
 public:
  bool Begin(const TPrintSheetLayout& Layout, int32_t Count, float Dpi) override;
  bool AddSheet(const TBitmap32& Sheet, int32_t Index) override;
  bool End() override { return true; }
  int32_t Count() const { return int32_t(FSheets.size()); }
  const TBitmap32& Items(int32_t Index) const { return *FSheets[size_t(Index)]; }

 private:
  std::vector<std::unique_ptr<TBitmap32>> FSheets;
};

/// Called before each copy is placed with the copies done and the total; false cancels the job.
using TPrintProgress = std::function<bool(int32_t Done, int32_t Total)>;

/// What BuildPrintSheets did.
struct TPrintSheetResult {
  TPrintSheetLayout Layout;
  int32_t Sheets = 0;
  QString Error;
  bool Cancelled = false;
};

/// Builds the sheets for Page and hands them to Sink: lays them out, renders the page once at the cell's size
/// (in design quality in preview mode, else release quality), and for each copy starts a new white sheet when
/// the previous one is full, draws the copy into its cell and its crop marks around it. False with
/// Result.Error when the layout is refused, the rendering cannot be made, the output fails or Progress
/// cancels (Result.Cancelled).
[[nodiscard]] bool BuildPrintSheets(TGR32_CorePage& Page, const TPrintSheetSettings& Settings, TPrintSheetSink& Sink,
                                    TPrintSheetResult& Result, const TPrintProgress& Progress = {});

}  // namespace mozaro
