// The archive reader on arbitrary bytes: every input is refused or read completely, and what is accepted
// holds only safe, unique names and the required entry.
#include "storage/Archive.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace mozaro;
  // Small caps keep every run fast and its memory flat; the checks are the same as with the real limits.
  TArchiveLimits Limits;
  Limits.MaxEntries = 200;
  Limits.MaxEntrySize = 4 << 20;
  Limits.MaxTagFileSize = 1 << 20;
  Limits.MaxTotalSize = 16 << 20;
  const TArchiveResult R = VerifyArchiveData(Data, Size, Limits);
  if (!R.Ok()) {
    if (R.Reason.isEmpty()) std::abort();
    return 0;
  }
  if (!R.Names.contains(Limits.RequiredEntry)) std::abort();
  QSet<QString> Seen;
  for (const QString& Name : R.Names + R.Damaged) {
    if (!IsValidArchiveName(Name) || Seen.contains(Name.toLower())) std::abort();
    Seen.insert(Name.toLower());
  }
  return 0;
}
