// Print sheets as one multi-page TIFF file.
#include "export/TTiffSheetWriter.h"

#include <tiffio.h>

#include <QFile>

#include <cstdio>
#include <vector>

#include "raster/Rounding.h"

namespace mozaro {

TTiffSheetWriter::TTiffSheetWriter(QString Path, TOutputPolicy Policy)
    : FPath(std::move(Path)), FPolicy(std::move(Policy)) {}

TTiffSheetWriter::~TTiffSheetWriter() { Drop(); }

// Runs at the start of Begin and on every failure, so one writer can start a new job after a
// failed one. The libtiff handle is closed before the atomic file is reset.
void TTiffSheetWriter::Drop() {
  if (FTiff) {
    TIFFClose(FTiff);
    FTiff = nullptr;
  }
  FFile.reset();  // removes the transient
}

// Receives libtiff's errors for the handle opened in Begin, with User set to the writer. The
// message is formatted into 512 bytes, and longer text is cut off. It is kept in FLibraryError,
// which Begin, AddSheet and End put into their own error text.
int TTiffSheetWriter::ErrorHandler(TIFF*, void* User, const char* Module, const char* Format, va_list Args) {
  char Text[512];
  std::vsnprintf(Text, sizeof Text, Format, Args);
  auto* Self = static_cast<TTiffSheetWriter*>(User);
  Self->FLibraryError = Module
                            ? QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(Module), QString::fromLocal8Bit(Text))
                            : QString::fromLocal8Bit(Text);
  return 1;  // handled: nothing goes to stderr
}

// The steps run in order: the policy check, then the atomic file's transient, then libtiff on that
// transient's path. Count is kept for the page-number tag of every page.
bool TTiffSheetWriter::Begin(const TPrintSheetLayout&, int32_t Count, float Dpi) {
  Drop();
  QString Why;
  if (!CheckOutputPath(FPath, FPolicy, &Why)) return Fail(Why);
  FDpi = Dpi;
  FCount = Count;
  FFile = std::make_unique<TAtomicFile>(FPath);
  if (!FFile->Open()) {
    const QString Text = FFile->ErrorText();
    Drop();
    return Fail(Text);
  }
  // The error handler is bound to this writer, while warnings are accepted and dropped so they
  // neither fail the job nor reach stderr.
  TIFFOpenOptions* Options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(Options, &TTiffSheetWriter::ErrorHandler, this);
  TIFFOpenOptionsSetWarningHandlerExtR(
      Options, [](TIFF*, void*, const char*, const char*, va_list) { return 1; }, nullptr);
  // libtiff writes the transient file itself (it seeks back to link the pages); the atomic file then takes
  // it over for the sync and the rename.
  FTiff = TIFFOpenExt(QFile::encodeName(FFile->TransientPath()).constData(), "w", Options);
  TIFFOpenOptionsFree(Options);
  if (!FTiff) {
    const QString Text = QStringLiteral("cannot write %1: %2").arg(FPath, FLibraryError);
    Drop();
    return Fail(Text);
  }
  return true;
}

// Each call writes one TIFF directory, which is one page. The tags set here describe only the
// current directory, so every page repeats them.
bool TTiffSheetWriter::AddSheet(const TBitmap32& Sheet, int32_t Index) {
  if (!FTiff) return Fail(QStringLiteral("the TIFF file is not open"));
  const auto W = uint32_t(Sheet.Width()), H = uint32_t(Sheet.Height());
  TIFFSetField(FTiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  // The page number counts from 0, and both it and the total are narrowed to 16 bits.
  TIFFSetField(FTiff, TIFFTAG_PAGENUMBER, uint16_t(Index), uint16_t(FCount));
  TIFFSetField(FTiff, TIFFTAG_IMAGEWIDTH, W);
  TIFFSetField(FTiff, TIFFTAG_IMAGELENGTH, H);
  TIFFSetField(FTiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
  TIFFSetField(FTiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(FTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(FTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(FTiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(FTiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(FTiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(FTiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(FTiff, TIFFTAG_XRESOLUTION, double(FDpi));
  TIFFSetField(FTiff, TIFFTAG_YRESOLUTION, double(FDpi));
  TIFFSetField(FTiff, TIFFTAG_SOFTWARE, "Mozaro");
  // A requested size of 0 lets libtiff choose the rows per strip.
  TIFFSetField(FTiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(FTiff, 0));
  // One row buffer of W × 3 bytes serves every scanline; a sheet 2480 pixels wide uses 7440 bytes.
  std::vector<uint8_t> Row(size_t(W) * 3);
  for (uint32_t Y = 0; Y < H; ++Y) {
    const TColor32* Src = Sheet.ScanLine(int32_t(Y));
    uint8_t* D = Row.data();
    // TColor32 keeps red in bits 16–23, green in bits 8–15 and blue in bits 0–7, and the alpha
    // byte is dropped: 0xFF336699 becomes 0x33, 0x66, 0x99.
    for (uint32_t X = 0; X < W; ++X, D += 3) {
      const TColor32 C = Src[X];
      D[0] = uint8_t(C >> 16);
      D[1] = uint8_t(C >> 8);
      D[2] = uint8_t(C);
    }
    if (TIFFWriteScanline(FTiff, Row.data(), Y, 0) < 0) {
      const QString Text = QStringLiteral("cannot write %1: %2").arg(FPath, FLibraryError);
      Drop();
      return Fail(Text);
    }
  }
  // Closes this page's directory so that the next AddSheet starts a new page.
  if (!TIFFWriteDirectory(FTiff)) {
    const QString Text = QStringLiteral("cannot write %1: %2").arg(FPath, FLibraryError);
    Drop();
    return Fail(Text);
  }
  return true;
}

bool TTiffSheetWriter::End() {
  if (!FTiff || !FFile) return Fail(QStringLiteral("the TIFF file has no page"));
  // TIFFClose flushes what is left; a failing write shows in the error handler.
  FLibraryError.clear();
  TIFFClose(FTiff);
  FTiff = nullptr;
  if (!FLibraryError.isEmpty()) {
    const QString Text = QStringLiteral("cannot write %1: %2").arg(FPath, FLibraryError);
    Drop();
    return Fail(Text);
  }
  // libtiff wrote the transient through its own path, so the atomic file first reopens it and then
  // commits; if either step fails, Drop discards the transient and the target is left as it was.
  if (!FFile->Reopen() || !FFile->Commit()) {
    const QString Text = FFile->ErrorText();
    Drop();
    return Fail(Text);
  }
  FFile.reset();
  return true;
}

}  // namespace mozaro
