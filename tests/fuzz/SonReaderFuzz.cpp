// The tag-tree reader on arbitrary bytes: every input is either refused or read; whatever is read
// writes out and reads back to the same tree, and writing that again gives the same bytes.
#include "storage/SonFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace mozaro;
  const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
  TSonTag Root;
  if (!LoadSonBytes(Bytes, Root)) return 0;
  QByteArray Written;
  if (!SaveSonBytes(Root, Written)) std::abort();  // within the reader's limits, so writable
  TSonTag Again;
  if (!LoadSonBytes(Written, Again)) std::abort();
  if (!Again.SameTree(Root)) std::abort();
  QByteArray Rewritten;
  if (!SaveSonBytes(Again, Rewritten) || Rewritten != Written) std::abort();
  return 0;
}
