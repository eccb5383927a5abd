// Decodes photos at the size a layer needs, the way the engine reads pictures; timed from
// outside (bench/decode-peers.sh runs it in one hyperfine call with djpeg and vipsthumbnail).
//
// Usage: decode_bench MODE WIDTH HEIGHT FILE...
//   read   ReadImageFile with the wanted size (JPEG scaled in the DCT domain by n/8)
//   pow2   the same, JPEG scales restricted to 1/8, 1/4, 1/2, 1/1
//   full   ReadImageFile at full size
//   load   TGR32_Bitmap::LoadImageEn with the target size, proportions kept (decode + resample)
// Prints one line per file (decoded size) to stderr with -v; exits 1 when any file fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QString>

#include "components/ImageFile.h"
#include "components/TGR32_Bitmap.h"
#include "raster/TResampler.h"

int main(int argc, char** argv) {
  using namespace mozaro;
  bool Verbose = false;
  int First = 1;
  if (argc > 1 && std::strcmp(argv[1], "-v") == 0) {
    Verbose = true;
    First = 2;
  }
  if (argc - First < 4) {
    std::fprintf(stderr, "usage: decode_bench [-v] read|pow2|full|load WIDTH HEIGHT FILE...\n");
    return 2;
  }
  RegisterRasterClasses();
  const char* Mode = argv[First];
  const int W = std::atoi(argv[First + 1]), H = std::atoi(argv[First + 2]);
  int Failures = 0;
  uint64_t Checksum = 0;
  for (int I = First + 3; I < argc; ++I) {
    const QString File = QString::fromLocal8Bit(argv[I]);
    int OutW = 0, OutH = 0;
    if (std::strcmp(Mode, "load") == 0) {
      TGR32_Bitmap B;
      if (!B.LoadImageEn(File, TPoint{}, TPoint{W, H}, true)) {
        ++Failures;
        continue;
      }
      OutW = B.Width();
      OutH = B.Height();
      Checksum += B.Pixel(OutW / 2, OutH / 2);
    } else {
      TImageReadOptions O;
      if (std::strcmp(Mode, "full") != 0) O.Wanted = QSize(W, H);
      O.PowerOfTwoScale = std::strcmp(Mode, "pow2") == 0;
      const TImageReadResult R = ReadImageFile(File, O);
      if (!R) {
        ++Failures;
        continue;
      }
      OutW = R.Image.width();
      OutH = R.Image.height();
      Checksum += R.Image.pixel(OutW / 2, OutH / 2);
    }
    if (Verbose) std::fprintf(stderr, "%s %dx%d\n", argv[I], OutW, OutH);
  }
  if (Verbose) std::fprintf(stderr, "checksum %llu\n", static_cast<unsigned long long>(Checksum));
  return Failures ? 1 : 0;
}
