// Print sheets as a PDF file.
#include "export/TPdfSheetWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "raster/Rounding.h"

namespace mozaro {

TPdfSheetWriter::TPdfSheetWriter(QString Path, TOutputPolicy Policy)
    : FPath(std::move(Path)), FPolicy(std::move(Policy)) {}

TPdfSheetWriter::~TPdfSheetWriter() { Drop(); }

void TPdfSheetWriter::Drop() {
  if (FPainter && FPainter->isActive()) FPainter->end();
  FPainter.reset();
  FWriter.reset();
  if (FFile) FFile->cancelWriting();
  FFile.reset();
}

bool TPdfSheetWriter::Begin(const TPrintSheetLayout&, int32_t, float Dpi) {
  Drop();
  QString Why;
  if (!CheckOutputPath(FPath, FPolicy, &Why)) return Fail(Why);
  FDpi = Dpi;
  FFile = std::make_unique<QSaveFile>(FPath);
  // A folder that does not take a transient file is reported, never written in place.
  FFile->setDirectWriteFallback(false);
  if (!FFile->open(QIODevice::WriteOnly)) {
    const QString Text = QStringLiteral("cannot write %1: %2").arg(FPath, FFile->errorString());
    Drop();
    return Fail(Text);
  }
  FWriter = std::make_unique<QPdfWriter>(FFile.get());
  FWriter->setCreator(QStringLiteral("Mozaro"));
  FWriter->setResolution(Round(Dpi));
  return true;
}

bool TPdfSheetWriter::AddSheet(const TBitmap32& Sheet, int32_t Index) {
  if (!FWriter) return Fail(QStringLiteral("the PDF file is not open"));
  // Paper in points: the sheet's pixels at the dpi, 72 points to the inch.
  const QSize Points(Round(Sheet.Width() / double(FDpi) * 72), Round(Sheet.Height() / double(FDpi) * 72));
  const QPageSize Paper(Points, QString(), QPageSize::ExactMatch);
  const QPageLayout Layout(Paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point,
                           QMarginsF(0, 0, 0, 0));
  if (Index == 0) {
    if (!FWriter->setPageLayout(Layout)) return Fail(QStringLiteral("%1: cannot set the paper size").arg(FPath));
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FWriter.get())) return Fail(QStringLiteral("cannot start the PDF file %1").arg(FPath));
    // Flate instead of the JPEG Qt would choose: the sheets are written without loss.
    FPainter->setRenderHint(QPainter::LosslessImageRendering, true);
  } else {
    FWriter->setPageLayout(Layout);
    if (!FWriter->newPage()) return Fail(QStringLiteral("%1: cannot add a page").arg(FPath));
  }
  // The bitmap's memory has the layout of Format_RGB32 once every pixel is opaque, as sheets are.
  const QImage View(reinterpret_cast<const uchar*>(Sheet.Bits()), Sheet.Width(), Sheet.Height(),
                    qsizetype(Sheet.Width()) * 4, QImage::Format_RGB32);
  FPainter->drawImage(QRectF(0, 0, Sheet.Width(), Sheet.Height()), View);
  return true;
}

bool TPdfSheetWriter::End() {
  if (!FPainter || !FFile) return Fail(QStringLiteral("the PDF file has no page"));
  if (!FPainter->end()) {
    Drop();
    return Fail(QStringLiteral("cannot finish the PDF file %1").arg(FPath));
  }
  FPainter.reset();
  FWriter.reset();
  if (!FFile->flush()) {
    const QString Text = QStringLiteral("cannot write %1: %2").arg(FPath, FFile->errorString());
    Drop();
    return Fail(Text);
  }
  // QSaveFile does not report a failed sync; the data must be on disk before the rename.
  if (::fdatasync(FFile->handle()) != 0) {
    const QString Text = QStringLiteral("cannot write %1: %2").arg(FPath, QString::fromLocal8Bit(std::strerror(errno)));
    Drop();
    return Fail(Text);
  }
  if (!FFile->commit()) {
    const QString Text = QStringLiteral("cannot write %1: %2").arg(FPath, FFile->errorString());
    FFile.reset();
    return Fail(Text);
  }
  FFile.reset();
  return true;
}

}  // namespace mozaro
