// Print sheets as a series of PNG or JPEG files: "name.png", "name_2.png", "name_3.png" …
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "components/ImageFile.h"
#include "export/ExportImage.h"
#include "export/PrintSheet.h"
#include "storage/FileUtils.h"

namespace mozaro {

/// Name of sheet Number (from 1) of a series: the chosen name for the first, and for the others the name with
/// "_" and the number inserted before the extension ("a/b.png", 3 → "a/b_3.png"; without an extension the
/// number is appended).
QString SeriesFileName(const QString& Name, int32_t Number);
/// The names of a series of Count sheets.
QStringList SeriesFileNames(const QString& Name, int32_t Count);

/// Writes one PNG or JPEG file per sheet, each carrying the dpi. Every existing member of the series is put to
/// the policy before anything is written; each file goes into a transient sibling, and all of them replace
/// their targets only after the last sheet was encoded, so a failure leaves every old file as it was.
class TImageSeriesSheetWriter : public TPrintSheetSink {
 public:
  /// Format is efPng or efJpeg; JpegQuality (1–100) matters for JPEG only.
  TImageSeriesSheetWriter(QString Path, TExportFormat Format, int32_t JpegQuality, TOutputPolicy Policy);
  ~TImageSeriesSheetWriter() override;

  bool Begin(const TPrintSheetLayout& Layout, int32_t Count, float Dpi) override;
  bool AddSheet(const TBitmap32& Sheet, int32_t Index) override;
  bool End() override;

  /// The names of the files of the running or last job.
  const QStringList& FileNames() const { return FNames; }

 private:
  QString FPath;
  TExportFormat FFormat;
  TGR32_ImageEnSaveProp FProp;
  TOutputPolicy FPolicy;
  float FDpi = 0;
  QStringList FNames;
  std::vector<std::unique_ptr<TAtomicFile>> FFiles;
};

}  // namespace mozaro
