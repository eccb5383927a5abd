// A project host without a window, for the command-line tool and the tests.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/TProjectHost.h"

namespace mozaro {

/// Host without a display: a fixed client and screen size, repaint requests counted, and a
/// manual clock for the deferred call (Advance runs it when its time has come).
class THeadlessHost : public TProjectHost {
 public:
  THeadlessHost(TPoint Client = {800, 600}, TPoint Screen = {1920, 1200}) : FClient(Client), FScreen(Screen) {}

  TPoint ClientSize() const override { return FClient; }
  TPoint ScreenSize() const override { return FScreen; }
  bool Showing() const override { return FShowing; }
  TColor32 Color() const override { return FColor; }
  void Invalidate() override { ++FInvalidateCount; }
  void Flush() override { ++FFlushCount; }
  void ScheduleDeferred(int Milliseconds, std::function<void()> Callback) override;
  void CancelDeferred() override;
  bool DeferredPending() const override { return bool(FDeferred); }
  void SetMouseCapture(bool Capture) override { FCapture = Capture; }
  void SetCursor(TCursor Cursor) override { FCursor = Cursor; }
  void SetHint(const QString& Hint) override { FHint = Hint; }

  // ---- test and CLI controls
  void SetClientSize(TPoint Value) { FClient = Value; }
  void SetScreenSize(TPoint Value) { FScreen = Value; }
  void SetShowing(bool Value) { FShowing = Value; }
  void SetColor(TColor32 Value) { FColor = Value; }
  /// Moves the clock on; runs the deferred call when it falls due.
  void Advance(int Milliseconds);
  /// Milliseconds since creation on the manual clock (Advance moves it on).
  int64_t Now() const override { return FNow; }
  /// When the pending deferred call falls due (meaningless when none is pending).
  int64_t DeferredDue() const { return FDue; }
  int InvalidateCount() const { return FInvalidateCount; }
  int FlushCount() const { return FFlushCount; }
  int DeferredRuns() const { return FDeferredRuns; }
  bool MouseCaptured() const { return FCapture; }
  TCursor CurrentCursor() const { return FCursor; }
  const QString& Hint() const { return FHint; }

 private:
  TPoint FClient;
  TPoint FScreen;
  bool FShowing = true;
  TColor32 FColor = 0xFFF0F0F0u;
  int FInvalidateCount = 0;
  int FFlushCount = 0;
  int FDeferredRuns = 0;
  int64_t FNow = 0;
  int64_t FDue = 0;
  std::function<void()> FDeferred;
  bool FCapture = false;
  TCursor FCursor = crDefault;
  QString FHint;
};

}  // namespace mozaro
