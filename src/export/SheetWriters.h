// The print-sheet output for a file name: PDF, multi-page TIFF, or a PNG or JPEG series.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>
#include <QStringList>

#include "export/ExportImage.h"
#include "export/PrintSheet.h"

namespace mozaro {

enum class TSheetFileKind : uint8_t { sfkUnknown = 0, sfkPdf = 1, sfkTiff = 2, sfkPng = 3, sfkJpeg = 4 };

/// ".pdf", ".tif"/".tiff", ".png", ".jpg"/".jpeg" (case-insensitive); anything else is sfkUnknown.
TSheetFileKind SheetFileKind(const QString& Path);

/// The files a job of Count sheets writes to Path: the one file, or every member of a series.
QStringList SheetOutputFiles(const QString& Path, int32_t Count);

/// The writer for Path's extension; null (with Error) for another extension. JpegQuality is used by JPEG
/// series only.
std::unique_ptr<TPrintSheetSink> CreateSheetWriter(const QString& Path, int32_t JpegQuality, TOutputPolicy Policy,
                                                   QString* Error = nullptr);

}  // namespace mozaro
