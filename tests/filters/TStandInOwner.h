// A stand-in for the layer that owns a filter collection: it records what the collection
// asks of it.
#pragma once

#include <QString>
#include <QStringList>

#include "components/TGR32_FilterOwner.h"
#include "history/TGR32_History.h"

namespace mozaro::test {

class TStandInOwner : public TGR32_FilterOwner {
 public:
  explicit TStandInOwner(TGR32_History* History = nullptr) : FHistory(History) {}
  TGR32_History* History() const override { return FHistory; }
  void Changing() override { ++ChangingCount; }
  void Changed() override { ++ChangedCount; }
  void RebuildFilters(QStringView Key) override { Keys << Key.toString(); }
  void RenderedProgress() override {
    ++ProgressCount;
    if (OnProgress) OnProgress();
  }
  bool PaintToMode() const override { return PaintingToTarget; }

  int ChangingCount = 0;
  int ChangedCount = 0;
  int ProgressCount = 0;
  QStringList Keys;
  bool PaintingToTarget = false;
  std::function<void()> OnProgress;

 private:
  TGR32_History* FHistory;
};

}  // namespace mozaro::test
