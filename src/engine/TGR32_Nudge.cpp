#include "engine/TGR32_Nudge.h"

#include <algorithm>
#include <memory>

#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_TransformLayer.h"
#include "engine/TProjectHost.h"
#include "history/TGR32_History.h"
#include "history/TGR32_HistoryNote.h"
#include "history/THistoryDisableScope.h"

namespace mozaro {

// ---------------------------------------------------------------- the step of a press

std::optional<TFloatPoint> TGR32_Nudge::KeyOffset(int32_t Key, TShiftState Shift, TFloatPoint Scale) {
  using enum TShiftStateItem;
  // Ctrl and Alt with an arrow are left to the host's own commands.
  if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return std::nullopt;
  TFloatPoint Direction{0, 0};
  switch (Key) {
    case VK_LEFT:
      Direction.X = -1;
      break;
    case VK_RIGHT:
      Direction.X = 1;
      break;
    case VK_UP:
      Direction.Y = -1;
      break;
    case VK_DOWN:
      Direction.Y = 1;
      break;
    default:
      return std::nullopt;
  }
  // A step of the view: at 25 % one screen pixel is four page pixels.
  const float Pixels = Shift.Contains(ssShift) ? ShiftStep : Step;
  const float SX = Scale.X > 0 ? Scale.X : 1, SY = Scale.Y > 0 ? Scale.Y : 1;
  return TFloatPoint{Direction.X * Pixels / SX, Direction.Y * Pixels / SY};
}

TFloatPoint TGR32_Nudge::BoundedOffset(const std::vector<TGR32_CoreLayer*>& Layers, TFloatPoint Offset) {
  constexpr float Max = TGR32_CoreLayer::MaxCoordinate;
  for (const TGR32_CoreLayer* L : Layers) {
    const TFloatRect R = L->Location();
    const float MinX = std::min(R.Left, R.Right), MaxX = std::max(R.Left, R.Right);
    const float MinY = std::min(R.Top, R.Bottom), MaxY = std::max(R.Top, R.Bottom);
    // A layer already at (or, from an older file, past) the bound does not move further out.
    Offset.X = std::clamp(Offset.X, std::min(0.0f, -Max - MinX), std::max(0.0f, Max - MaxX));
    Offset.Y = std::clamp(Offset.Y, std::min(0.0f, -Max - MinY), std::max(0.0f, Max - MaxY));
  }
  return Offset;
}

// ---------------------------------------------------------------- the burst

void TGR32_Nudge::End() {
  FLayers.clear();
  FStart.clear();
  FReached.clear();
  FNote = nullptr;
}

bool TGR32_Nudge::Continues(const std::vector<TGR32_CoreLayer*>& Layers, std::optional<int64_t> Now) const {
  if (!FNote || !Now || *Now - FTime >= BurstGap || *Now < FTime || Layers != FLayers) return false;
  const TGR32_History* History = Layers.front()->History();
  if (!History || !History->Enable() || History->ChangingNote()) return false;
  // Still the newest entry, applied, as it was recorded: any other change, an undo, or an undo
  // and redo in between ends the burst.
  const int Index = History->Index();
  if (Index == 0 || Index != History->Count()) return false;
  const TGR32_HistoryNote& Newest = History->Notes(Index - 1);
  if (&Newest != FNote || Newest.Mode() != TGR32_HistoryNoteMode::hnmUnknown) return false;
  for (size_t I = 0; I < Layers.size(); ++I)
    if (Layers[I]->Location() != FReached[I]) return false;
  return true;
}

bool TGR32_Nudge::Move(const std::vector<TGR32_CoreLayer*>& Layers, TFloatPoint Offset, std::optional<int64_t> Now) {
  if (Layers.empty() || (Offset.X == 0 && Offset.Y == 0)) return false;
  std::vector<TFloatRect> Target;
  Target.reserve(Layers.size());
  for (TGR32_CoreLayer* L : Layers) {
    const TFloatRect Old = L->Location();
    const TFloatRect New = OffsetRect(Old, Offset.X, Offset.Y);
    if (L->Lock() || New == Old || TGR32_CoreLayer::BoundedLocation(New, Old) != New) return false;
    // The setter would turn a move into a resize of a layer under the minimum size: refused, as
    // a drag refuses it.
    if (L->Project() && !L->FastRebuild() &&
        TGR32_CoreLayer::MinSizeLocation(New, Old, L->Project()->TransformLayer().MinSize()) != New)
      return false;
    Target.push_back(New);
  }

  TGR32_History* History = Layers.front()->History();
  const bool Joined = Continues(Layers, Now);
  if (Joined) {
    // The burst's entry goes and the layers are put back silently where the burst began; the
    // change below then records the whole burst, as the release of a drag records the drag.
    std::unique_ptr<TGR32_HistoryNote> Previous = History->Remove(FNote);
    THistoryDisableScope NoHistory(History);
    for (size_t I = 0; I < Layers.size(); ++I) Layers[I]->SetLocation(FStart[I]);
  } else {
    End();
    FLayers = Layers;
    for (const TGR32_CoreLayer* L : Layers) FStart.push_back(L->Location());
  }

  TGR32_HistoryNote* Note = nullptr;
  if (History && History->Enable()) {
    THistoryChangeScope Change(*History);
    Note = History->ChangingNote();
    for (size_t I = 0; I < Layers.size(); ++I) Layers[I]->SetLocation(Target[I]);
    Change.Commit();
  } else {
    for (size_t I = 0; I < Layers.size(); ++I) Layers[I]->SetLocation(Target[I]);
  }

  FReached.clear();
  for (const TGR32_CoreLayer* L : Layers) FReached.push_back(L->Location());
  // The next press joins only an entry this one stored (none without a history or a clock).
  const int Index = History ? History->Index() : 0;
  FNote = Note && Now && Index > 0 && &History->Notes(Index - 1) == Note ? Note : nullptr;
  FTime = Now.value_or(0);
  return true;
}

}  // namespace mozaro
