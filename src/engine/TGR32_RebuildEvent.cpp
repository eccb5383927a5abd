#include "engine/TGR32_RebuildEvent.h"

namespace mozaro {

void TGR32_RebuildEvent::Rebuild(const QString& Key) {
  if (!FKey.contains(Key)) FKey.append(Key);
  ++FCount;
}

bool TGR32_RebuildEvent::IsKey(QStringView Key) const {
  for (const QString& K : FKey)
    if (K == Key) return true;
  return false;
}

void TGR32_RebuildEvent::DoRebuild() {
  if (!FEnable || FCount <= 0) return;
  // The keys go even when the handler throws, so that one failing refresh does not make every
  // following render deliver the same keys again.
  struct TReset {
    TGR32_RebuildEvent& E;
    ~TReset() {
      E.FKey.clear();
      E.FCount = 0;
    }
  } Reset{*this};
  if (Event) Event(*this);
}

}  // namespace mozaro
