// Arrow-key moves of the selected layers: the step of a press, and the burst of presses that is one undo step.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "raster/Geometry.h"
#include "raster/TInput.h"

namespace mozaro {

class TGR32_CoreLayer;
class TGR32_HistoryNote;

/// Moves layers by arrow-key presses for the transform frames. Each press is recorded at once
/// through the layers' own setters, so the document never holds a position the history has not
/// seen; a press that continues a burst replaces the burst's entry by one that goes from where
/// the burst began, so that a whole burst is one undo step. A burst is a run of presses on the
/// same layers, each less than BurstGap after the one before, with no other change recorded
/// between them: the burst's entry is still the newest, applied, and was never undone or redone.
class TGR32_Nudge {
 public:
  /// Screen pixels of one press, and of one press with Shift held.
  static constexpr float Step = 1;
  static constexpr float ShiftStep = 10;
  /// Longest pause between two presses of one burst, milliseconds of the host's clock.
  static constexpr int64_t BurstGap = 1000;

  /// The move of one press of Key in page pixels, for a view that shows a page pixel as Scale
  /// screen pixels; nothing for keys other than the four arrows and for arrows with Ctrl or Alt.
  static std::optional<TFloatPoint> KeyOffset(int32_t Key, TShiftState Shift, TFloatPoint Scale);
  /// Offset shortened so that every layer stays inside the location bound
  /// (±TGR32_CoreLayer::MaxCoordinate) with its size: a layer moved there stops at the bound.
  static TFloatPoint BoundedOffset(const std::vector<TGR32_CoreLayer*>& Layers, TFloatPoint Offset);

  /// Moves every layer by Offset (page pixels) as one history change, or as part of the burst's
  /// change when the press continues it. Now is the host's clock (none without a host: each press
  /// is then a burst of its own). Nothing moves and nothing is recorded when Offset is zero, when
  /// a layer is locked, or when a layer would not keep its size (the location bound, the frame's
  /// minimum size). Returns whether the layers moved.
  bool Move(const std::vector<TGR32_CoreLayer*>& Layers, TFloatPoint Offset, std::optional<int64_t> Now);
  /// The next press starts a new burst (an undo or redo through the project, a new selection).
  void End();

 private:
  /// Whether a press on Layers at Now continues the burst.
  bool Continues(const std::vector<TGR32_CoreLayer*>& Layers, std::optional<int64_t> Now) const;

  std::vector<TGR32_CoreLayer*> FLayers;  // not owned; read only while they equal the new press's layers
  std::vector<TFloatRect> FStart;         // locations before the burst
  std::vector<TFloatRect> FReached;       // locations after its last press
  TGR32_HistoryNote* FNote = nullptr;     // not owned; compared with the history's newest entry, never read
  int64_t FTime = 0;                      // of the last press
};

}  // namespace mozaro
