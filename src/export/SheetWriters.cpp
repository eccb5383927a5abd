// The print-sheet output for a file name.
#include "export/SheetWriters.h"

#include <QFileInfo>

#include "export/TImageSeriesSheetWriter.h"
#include "export/TPdfSheetWriter.h"
#include "export/TTiffSheetWriter.h"

namespace mozaro {

// QFileInfo::suffix() is the text after the last dot of the file name, lowercased here, so
// "Out.PDF" gives sfkPdf and "a.tar.tif" gives sfkTiff; a name without a dot has an empty suffix
// and gives sfkUnknown.
TSheetFileKind SheetFileKind(const QString& Path) {
  const QString Ext = QFileInfo(Path).suffix().toLower();
  using enum TSheetFileKind;
  if (Ext == u"pdf") return sfkPdf;
  if (Ext == u"tif" || Ext == u"tiff") return sfkTiff;
  if (Ext == u"png") return sfkPng;
  if (Ext == u"jpg" || Ext == u"jpeg") return sfkJpeg;
  return sfkUnknown;
}

// PNG and JPEG jobs write one file per sheet, named by SeriesFileNames, so a Count of 0 gives an
// empty list for a series; PDF and TIFF always name the single Path, and an unknown extension
// names none.
QStringList SheetOutputFiles(const QString& Path, int32_t Count) {
  switch (SheetFileKind(Path)) {
    case TSheetFileKind::sfkPng:
    case TSheetFileKind::sfkJpeg:
      return SeriesFileNames(Path, Count);
    case TSheetFileKind::sfkPdf:
    case TSheetFileKind::sfkTiff:
      return {Path};
    default:
      return {};
  }
}

// Policy is moved into the writer, and Error is set only for an unknown extension; the PNG series
// also receives JpegQuality, which it keeps only in its JPEG save properties.
std::unique_ptr<TPrintSheetSink> CreateSheetWriter(const QString& Path, int32_t JpegQuality, TOutputPolicy Policy,
                                                   QString* Error) {
  switch (SheetFileKind(Path)) {
    case TSheetFileKind::sfkPdf:
      return std::make_unique<TPdfSheetWriter>(Path, std::move(Policy));
    case TSheetFileKind::sfkTiff:
      return std::make_unique<TTiffSheetWriter>(Path, std::move(Policy));
    case TSheetFileKind::sfkPng:
      return std::make_unique<TImageSeriesSheetWriter>(Path, TExportFormat::efPng, JpegQuality, std::move(Policy));
    case TSheetFileKind::sfkJpeg:
      return std::make_unique<TImageSeriesSheetWriter>(Path, TExportFormat::efJpeg, JpegQuality, std::move(Policy));
    default:
      if (Error) *Error = QStringLiteral("%1: print sheets are written as .pdf, .tif, .tiff, .png or .jpg").arg(Path);
      return nullptr;
  }
}

}  // namespace mozaro
