// Switches a history off for a scope and back on at its end, whatever happens.
#pragma once

#include "history/TGR32_History.h"

namespace mozaro {

/// Disables History (when there is one and it is enabled) until the scope ends; rendering,
/// loading, saving and clearing run inside one so that none of their work is recorded.
class THistoryDisableScope {
 public:
  explicit THistoryDisableScope(TGR32_History* History) : FHistory(History && History->Enable() ? History : nullptr) {
    if (FHistory) FHistory->SetEnable(false);
  }
  ~THistoryDisableScope() {
    if (FHistory) FHistory->SetEnable(true);
  }
  THistoryDisableScope(const THistoryDisableScope&) = delete;
  THistoryDisableScope& operator=(const THistoryDisableScope&) = delete;

 private:
  TGR32_History* FHistory;  // not owned; null when nothing was switched
};

}  // namespace mozaro
