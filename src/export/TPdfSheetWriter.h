// Print sheets as a PDF file, one page per sheet.
#pragma once

#include <memory>

#include <QString>

#include "export/ExportImage.h"
#include "export/PrintSheet.h"

class QPainter;
class QPdfWriter;
class QSaveFile;

namespace mozaro {

/// Writes the sheets into one PDF file: each sheet is a page whose paper size in points is the sheet's pixel
/// size / dpi × 72 (rounded), the sheet drawn at its natural size for the dpi and compressed losslessly. The
/// file is written into a transient sibling and replaces the target only when the last page is done, so a
/// failure or an interruption leaves an old file as it was.
class TPdfSheetWriter : public TPrintSheetSink {
 public:
  TPdfSheetWriter(QString Path, TOutputPolicy Policy);
  ~TPdfSheetWriter() override;

  bool Begin(const TPrintSheetLayout& Layout, int32_t Count, float Dpi) override;
  bool AddSheet(const TBitmap32& Sheet, int32_t Index) override;
  bool End() override;

 private:
  void Drop();

  QString FPath;
  TOutputPolicy FPolicy;
  float FDpi = 0;
  std::unique_ptr<QSaveFile> FFile;
  std::unique_ptr<QPdfWriter> FWriter;
  std::unique_ptr<QPainter> FPainter;
};

}  // namespace mozaro
