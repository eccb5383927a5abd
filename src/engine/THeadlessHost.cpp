/*
 * Implements the manual deferred-call clock: ScheduleDeferred stores one callback and its due
 * time, and Advance runs it once when the clock reaches that time.
 */
#include "engine/THeadlessHost.h"

#include <utility>

namespace mozaro {

void THeadlessHost::ScheduleDeferred(int Milliseconds, std::function<void()> Callback) {
  FDeferred = std::move(Callback);
  FDue = FNow + (Milliseconds > 0 ? Milliseconds : 0);
}

void THeadlessHost::CancelDeferred() { FDeferred = nullptr; }

void THeadlessHost::Advance(int Milliseconds) {
  FNow += Milliseconds > 0 ? Milliseconds : 0;
  if (FDeferred && FNow >= FDue) {
    // Moved out and cleared before the call, so a callback that schedules a new call keeps it
    // pending.
    auto Callback = std::move(FDeferred);
    FDeferred = nullptr;
    ++FDeferredRuns;
    Callback();
  }
}

}  // namespace mozaro
