// Print sheets as one multi-page TIFF file.
#pragma once

#include <cstdarg>
#include <memory>

#include <QString>

#include "export/ExportImage.h"
#include "export/PrintSheet.h"
#include "storage/FileUtils.h"

struct tiff;

namespace mozaro {

/// Writes the sheets as the pages of one TIFF file (RGB, LZW, the dpi as resolution, page numbers). libtiff
/// writes a transient sibling of the target, which replaces the target only after the last page, so a
/// failure or an interruption leaves an old file as it was.
class TTiffSheetWriter : public TPrintSheetSink {
 public:
  TTiffSheetWriter(QString Path, TOutputPolicy Policy);
  ~TTiffSheetWriter() override;

  bool Begin(const TPrintSheetLayout& Layout, int32_t Count, float Dpi) override;
  bool AddSheet(const TBitmap32& Sheet, int32_t Index) override;
  bool End() override;

  /// libtiff's last error message for this file.
  QString LibraryError() const { return FLibraryError; }

 private:
  void Drop();
  static int ErrorHandler(struct tiff* Tif, void* User, const char* Module, const char* Format, va_list Args);

  QString FPath;
  TOutputPolicy FPolicy;
  float FDpi = 0;
  int32_t FCount = 0;
  std::unique_ptr<TAtomicFile> FFile;
  struct tiff* FTiff = nullptr;
  QString FLibraryError;
};

}  // namespace mozaro
