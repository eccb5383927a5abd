// The delayed apply of the property dialogs.
#include "app/toolkit/DelayedApply.h"

#include <QTimer>

#include <utility>

namespace mozaro::app {

TDelayedApply::TDelayedApply(QObject* Parent, int Interval) : QObject(Parent), WTimer(new QTimer(this)) {
  WTimer->setObjectName(QStringLiteral("WTimer"));
  WTimer->setSingleShot(true);
  WTimer->setInterval(Interval);
  // The timer is single-shot and every Change restarts it. The pending change is therefore applied
  // Interval ms after the last change, not the first.
  connect(WTimer, &QTimer::timeout, this, &TDelayedApply::Flush);
}

int TDelayedApply::Interval() const { return WTimer->interval(); }

void TDelayedApply::Change(const QObject* Source, std::function<void()> Apply) {
  // A change made while another one is applied (a control refreshed by it) only waits its turn.
  if (FPending && FSource != Source && !FApplying) Flush();
  FPending = std::move(Apply);
  FSource = Source;
  WTimer->start();
}

void TDelayedApply::ApplyNow(std::function<void()> Apply) {
  Flush();
  Run(std::move(Apply));
}

void TDelayedApply::Flush() {
  WTimer->stop();
  if (!FPending) return;
  // The pending change is taken out before it runs, so a Change made while it is being applied is
  // kept as the next pending change.
  std::function<void()> Apply = std::exchange(FPending, nullptr);
  FSource = nullptr;
  Run(std::move(Apply));
}

void TDelayedApply::Discard() {
  WTimer->stop();
  FPending = nullptr;
  FSource = nullptr;
}

void TDelayedApply::Run(std::function<void()> Apply) {
  if (!Apply) return;
  FApplying = true;
  try {
    if (OnBeforeApply) OnBeforeApply();
    Apply();
  } catch (...) {
    FApplying = false;
    Discard();
    if (OnFailure) OnFailure();
    throw;
  }
  FApplying = false;
}

}  // namespace mozaro::app
