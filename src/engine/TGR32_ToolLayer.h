// The base of the interactive tools that sit on the project's own layer list above the page.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "raster/TInput.h"
#include "raster/TPositionedLayer.h"

namespace mozaro {

class TGR32_CoreLayer;
class TSonTag;

/// What the project asks of its six tools (creator, rubber-band selection, transform frame, group
/// frame, shape point editor, grid). This base takes no input (no mouse events), is never at work
/// and draws nothing: the project creates six of these until the real tools derive from it and
/// override what they do. The group membership list is kept here so that selection works with or
/// without the group tool.
class TGR32_ToolLayer : public TPositionedLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_ToolLayer";

  explicit TGR32_ToolLayer(TLayerCollection* LayerCollection);
  std::string_view ClassName() const override { return StaticClassName; }

  /// An operation of the tool (a drag, a rubber band) is in progress.
  virtual bool IsWork() const { return false; }
  /// Ends the operation in progress without committing it: what the tool applied to the document
  /// live (and unrecorded) is put back, so that the document equals its recorded state again. The
  /// project calls it before an undo or redo, which may hide or free the layers the tool works on.
  virtual void CancelWork() {}
  /// A key press, routed to the tools before the host's own handling (Key is a virtual-key code,
  /// see TProjectHost). True when the tool took the key.
  virtual bool KeyDown(int32_t Key, TShiftState Shift) {
    (void)Key;
    (void)Shift;
    return false;
  }

  // ---- single-layer tools (transform frame, shape editor)
  virtual void SetLayer(TGR32_CoreLayer* Value) { FLayer = Value; }
  TGR32_CoreLayer* Layer() const { return FLayer; }
  /// Secondary drag mode while Ctrl is held.
  virtual void SwapDragMode(bool Secondary) { (void)Secondary; }
  /// Smallest layer size in page pixels; a component ≤ 0 disables its check.
  virtual TFloatPoint MinSize() const { return {1, 1}; }
  /// Sizing may pass through zero and mirror the layer.
  virtual bool Fliped() const { return false; }

  // ---- group tool
  virtual void AddLayer(TGR32_CoreLayer* Layer);
  virtual void RemoveLayer(TGR32_CoreLayer* Layer);
  bool FindLayer(const TGR32_CoreLayer* Layer) const;
  virtual void ClearLayers();
  int LayerCount() const { return int(FGroup.size()); }
  TGR32_CoreLayer* Layers(int Index) const { return FGroup[size_t(Index)]; }

  // ---- settings ("Config/Env.son")
  virtual void LoadSonTags(const TSonTag& Parent) { (void)Parent; }
  virtual void SaveSonTags(TSonTag& Parent) const { (void)Parent; }

 private:
  TGR32_CoreLayer* FLayer = nullptr;     // not owned
  std::vector<TGR32_CoreLayer*> FGroup;  // not owned
};

}  // namespace mozaro
