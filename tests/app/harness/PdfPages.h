// What the print tests read back from the PDFs the printer writes.
#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

namespace mozaro::test {

/// The MediaBox (width × height, in points) of every page of a PDF whose page dictionaries are not
/// compressed (as Qt and CUPS-PDF write them), in file order; empty when the file cannot be read.
QList<QSizeF> PdfPages(const QString& Path);

}  // namespace mozaro::test
