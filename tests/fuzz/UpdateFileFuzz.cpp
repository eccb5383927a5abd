// The update file on arbitrary bytes: it is refused or read into a version of two bounded numbers
// whose text is exactly what it says, and change lines without line breaks or NULs.
// fuzz-link: mozaro_catalogues
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "catalogues/ProgramMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace mozaro;
  const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
  const std::optional<TUpdateOffer> Offer = ParseUpdateFile(Bytes);
  if (!Offer) return 0;
  const auto Fail = [](const char* What) {
    std::fprintf(stderr, "update file: %s\n", What);
    std::abort();
  };
  if (Offer->Major < 0 || Offer->Minor < 0) Fail("a negative version");
  if (Offer->Version != QStringLiteral("%1.%2").arg(Offer->Version.section(u'.', 0, 0), Offer->Version.section(u'.', 1)))
    Fail("a version text of more than two parts");
  if (Offer->Version.section(u'.', 0, 0).toInt() != Offer->Major || Offer->Version.section(u'.', 1).toInt() != Offer->Minor)
    Fail("a version that does not say its numbers");
  for (const QString& Line : Offer->Changes)
    if (Line.contains(u'\n') || Line.contains(QChar(0))) Fail("a change line with a break or a NUL");
  // Read again, the same offer.
  const std::optional<TUpdateOffer> Again = ParseUpdateFile(Bytes);
  if (!Again || Again->Version != Offer->Version || Again->Changes != Offer->Changes) Fail("two readings differ");
  return 0;
}
