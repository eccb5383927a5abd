// The program's one image-load function on arbitrary bytes, at the picture's own size and into a
// target size (stretched and fitted): every input is refused (empty bitmap, reported missing) or
// loaded at a size within the limits, and a target size is met.
// fuzz-link: mozaro_components
#include <QFile>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "components/ImageFile.h"
#include "components/TGR32_Bitmap.h"

namespace {

void Fail(const char* What) {
  std::fprintf(stderr, "image load: %s\n", What);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace mozaro;
  static QTemporaryDir* Folder = new QTemporaryDir();
  const QString Path = Folder->filePath("input.img");
  {
    QFile F(Path);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        F.write(reinterpret_cast<const char*>(Data), qint64(Size)) != qint64(Size))
      Fail("cannot write the input file");
  }
  // Headers that declare more than 4 Mpx (either sign: Qt's BMP reader reports a top-down
  // picture with a negative height, and decodes it) are not decoded here: the decoders would
  // spend seconds and gigabytes filling pixels the few input bytes cannot hold, on every such
  // input. Refusing those fast is the reader's job, tested with the image cases.
  // The size comes from the loader's own query, never from Qt's reader directly: that one lets libpng
  // allocate whatever a chunk claims (png-chunk-length.png asks for 1.7 GB).
  const QSize Decoded = ReadImageFileSize(Path);  // a GIF's screen may be far larger than its frame
  if (Decoded.isValid() && int64_t(Decoded.width()) * Decoded.height() > 4'000'000) return 0;
  const TPoint Header = TGR32_Bitmap().LoadImageEnSize(Path);
  TGR32_Bitmap Own;
  const bool Loaded = Own.LoadImageEn(Path);
  if (Loaded != !Own.Empty()) Fail("result and bitmap disagree");
  if (Loaded && (Own.Width() > 65535 || Own.Height() > 65535 || int64_t(Own.Width()) * Own.Height() > MaxImagePixels))
    Fail("a picture beyond the limits was loaded");
  if (Loaded && (Header.X != Own.Width() || Header.Y != Own.Height())) Fail("header size and picture size differ");

  // The rest decodes the same bytes again; refused inputs need not be tried twice.
  if (!Loaded) return 0;
  const bool Prop = Size % 2 == 1;
  TGR32_Bitmap Sized;
  if (!Sized.LoadImageEn(Path, {}, TPoint{37, 23}, Prop)) Fail("loads at its own size but not into a target");
  if (Prop ? (Sized.Width() > 37 || Sized.Height() > 23 || (Sized.Width() != 37 && Sized.Height() != 23))
           : (Sized.Width() != 37 || Sized.Height() != 23))
    Fail("the target size was not met");
  return 0;
}
