// The print dialog: copies of the active page laid out on sheets, previewed, printed or saved as a layout.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "catalogues/TManagerPreset.h"
#include "engine/TGR32_PageFormat.h"
#include "export/PrintSheet.h"
#include "raster/TBitmap32.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace mozaro {
class TGR32_CorePage;
class TGR32_CoreProject;
}  // namespace mozaro

namespace mozaro::app {

class TWProgressBar;
class TWPrintPreview;

/// "Печать": lays copies of the active page out on sheets of a print preset's paper at a chosen resolution,
/// shows one sheet at a time, and prints the sheets on a CUPS printer (one printer page per sheet, each at
/// its natural size for the resolution) or saves them as a PDF, a multi-page TIFF, or PNG/JPEG series.
/// Columns and rows are always computed at full size, so the preview's sheet count is the count that comes
/// out. The preview keeps only the sheet shown. The main window runs it inside its print bracket, which
/// rolls back whatever the run changed.
class TWPrint : public QDialog {
  Q_OBJECT
 public:
  /// Pause between a change of the settings and the rebuild of the preview.
  static constexpr int RebuildDelay = 1500;
  /// Length of the slide that brings another sheet in.
  static constexpr int SlideDuration = 200;
  /// How far a preset's paper may differ from the page's own size (each side, millimetres) and still be
  /// the page's paper.
  static constexpr double PaperMatchMm = 0.5;
  /// The setting that keeps the caption of the preset last printed on or saved with.
  static constexpr const char* LastPresetValue = "Print.Preset";

  explicit TWPrint(QWidget* Parent = nullptr);
  ~TWPrint() override;

  /// Fills the dialog for Project's active page (presets, resolution, orientation, printers) and starts the
  /// preview timer, without running it. False when the project has no active page.
  bool Prepare(TGR32_CoreProject& Project);
  /// Prepare, then runs the dialog modally; true when the sheets were printed.
  bool ExecuteShow(TGR32_CoreProject& Project);

  /// The format editor, run on the dialog's print presets. Selected holds the chosen preset's index on entry
  /// and the editor's choice on return; true when the editor ended with OK. Default (empty): a message that
  /// the editor is not available.
  std::function<bool(TManagerPreset& Presets, int& Selected)> EditPresets;
  /// Asks for the layout's file name for filter FilterIndex (1 PDF, 2 TIFF, 3 PNG, 4 JPEG) starting from
  /// Suggested; empty on cancel. Default: the save dialog "SaveDialog" with its overwrite prompt.
  std::function<QString(int FilterIndex, const QString& Suggested)> AskSaveName;
  /// The progress window of the print and save runs (the main window's); the dialog makes its own when
  /// none is given.
  QPointer<TWProgressBar> Progress;

  // ---- the state a test or the main window reads
  /// The print presets.
  TManagerPreset& PageFormatsManager() { return FPresets; }
  /// Settings of the current controls for Mode (printer offsets included).
  TPrintSheetSettings Settings(TPrintSheetMode Mode) const;
  /// The full-size layout of the last build, and the sheets it gives (0 when it could not be built).
  const TPrintSheetLayout& Layout() const { return FLayout; }
  int SheetCount() const { return FSheetCount; }
  /// The sheet shown, from 0, and its picture (empty without sheets).
  int ShownSheet() const { return FShown; }
  const QImage& PreviewImage() const { return FPreviewImage; }
  /// Why the layout cannot be built (empty when it can).
  const QString& LayoutError() const { return FLayoutError; }
  /// Whether sheets are being built right now.
  bool Building() const { return FBuilding; }
  /// Width the preview sheets are scaled to; 0 (default) is the screen's width in pixels.
  void SetPreviewWidth(int Width) { FPreviewWidth = Width; }
  /// The selected printer's unprintable border (zero without one).
  const TPrinterOffsets& PrinterOffsets() const { return FOffsets; }
  /// Takes a printer's border: the margin fields' minima become its larger sides and a smaller margin is
  /// raised to them. What a printer change does after reading the border from the printer.
  void ApplyPrinterOffsets(const TPrinterOffsets& Offsets);
  /// The exact margins and spacing in millimetres (the fields show them rounded in the chosen unit).
  double FieldMm(int Field) const { return FExactMm[Field]; }

  // ---- actions
  /// Builds the preview now (what the timer does).
  void RebuildPreview();
  /// Shows sheet Index (from 0, clamped).
  void ShowSheet(int Index);
  /// Saves the layout to Path (kind by extension; JpegQuality for JPEG series) with the progress window.
  /// False with a message box saying why on failure.
  bool SaveLayout(const QString& Path, int JpegQuality);
  /// The print button: checks the printer and the layout, says when the printer needs more sheets than the
  /// preview shows, prints and closes with OK. False when nothing was printed.
  bool PrintSheets();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 public slots:
  void reject() override;

 private:
  void BuildControls();
  /// Accessible names from the loaded texts: fields after their labels, the other controls after their hints.
  void NameControls();
  void ChangeSettings();
  /// The preset the dialog opens on: the one whose paper is the page's size (either orientation), else the
  /// one printed on or saved with last, else the first.
  int StartPreset() const;
  void RememberPreset() const;
  void FillFormats(int Select);
  void FillDpi(float PageDpi);
  void FillPrinters();
  void PrinterChanged();
  void UnitsChanged();
  void FieldEdited(int Field);
  void SyncFields();
  void RunPresetEditor();
  void SaveAsFormat(int FilterIndex, int JpegQuality);
  void ApplyPageNumber();
  void UpdateNavigation();
  void DrawPreviewSheet();
  bool ReadPaper(TPrintSheetSettings& S) const;
  bool SetupPrinter(QPrinter& Printer, const TPrintSheetSettings& S, TPrinterOffsets* Offsets) const;
  TWProgressBar& ProgressWindow();
  void SetBusy(bool Busy);
  QString Text(const char* LabelName) const;

  TGR32_CoreProject* FProject = nullptr;
  TGR32_CorePage* FPage = nullptr;
  TManagerPreset FPresets;
  TGR32_PageFormatUnits FUnits = TGR32_PageFormatUnits::pfuMm;
  double FExactMm[3] = {0, 0, 5};
  double FMinMm[2] = {0, 0};
  TPrinterOffsets FOffsets;
  TPrintSheetLayout FLayout;
  TPrintSheetLayout FScaled;
  int FSheetCount = 0;
  int FShown = 0;
  int FPreviewWidth = 0;
  QString FLayoutError;
  TBitmap32 FRendering;  // the page at the preview's cell size, shared by every copy
  QImage FPreviewImage;
  bool FBuilding = false;
  bool FSyncing = false;
  std::unique_ptr<TWProgressBar> FOwnProgress;

  QComboBox* PrintersBox;
  QComboBox* FormatsBox;
  QComboBox* DpiBox;
  QComboBox* OrientationBox;
  QPushButton* WManagerPreset1;
  QSpinBox* CalendarsEdit;
  QComboBox* MarkersBox;
  QDoubleSpinBox* FieldEdit1;
  QDoubleSpinBox* FieldEdit2;
  QDoubleSpinBox* FieldEdit3;
  QComboBox* WUnits;
  QLabel* Label8;
  QLabel* Label9;
  TWPrintPreview* Image32;
  QToolButton* BackPageButton;
  QToolButton* NextPageButton;
  QLineEdit* PageNumberEdit;
  QLabel* PageNumberLabel;
  QLabel* WarningPanel;
  QLabel* WLayoutError;
  QWidget* ProgressPanel;
  QPushButton* SaveAsButton;
  QMenu* WSaveAsPopup;
  QPushButton* PrintButton;
  QPushButton* CancelButton;
  QTimer* PreviewTimer;
};

/// The main window's print command: a new print dialog over Main for Project's active page. EditPresets is
/// the format editor (see TWPrint::EditPresets); Progress the main window's progress window (null: the
/// dialog makes its own). Run it inside TWMozaroMain::DoPrintProject.
void RunPrint(QWidget* Main, TGR32_CoreProject& Project,
              std::function<bool(TManagerPreset& Presets, int& Selected)> EditPresets = {},
              TWProgressBar* Progress = nullptr);

}  // namespace mozaro::app
