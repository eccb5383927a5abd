// The hand-over message a later start sends the running editor, on arbitrary bytes (oversized,
// truncated, not UTF-8): it is refused, or names one absolute path of one line that, sent again as a
// message, reads back the same.
// fuzz-link: mozaro_catalogues
#include <QDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "catalogues/ProgramMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace mozaro;
  const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
  const auto Fail = [](const char* What) {
    std::fprintf(stderr, "hand-over: %s\n", What);
    std::abort();
  };
  const std::optional<QString> Path = ParseHandOverMessage(Bytes);
  // The same bytes cut short of their line end never name a document.
  if (!Bytes.isEmpty() && ParseHandOverMessage(Bytes.chopped(1)) && !Bytes.chopped(1).endsWith('\n')) Fail("a truncated message was taken");
  if (!Path) return 0;
  if (Bytes.size() > MaxHandOverMessage) Fail("an oversized message was taken");
  if (!QDir::isAbsolutePath(*Path)) Fail("a relative path was taken");
  if (Path->contains(u'\n') || Path->contains(QChar(0))) Fail("a path with a line break or a NUL");
  const std::optional<QString> Again = ParseHandOverMessage(Path->toUtf8() + '\n');
  if (!Again || *Again != *Path) Fail("the path sent again reads back different");
  return 0;
}
