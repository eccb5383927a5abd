// The one-shot tool that lets the user drag out the rectangle of a new layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include <QStringView>

#include "engine/TGR32_ToolLayer.h"
#include "raster/Geometry.h"
#include "raster/TColor32.h"

namespace mozaro {

class TGR32_CoreProject;

/// Armed by SetEnable(true) (the user interface's "draw a new layer" command), it takes the next
/// left-button press anywhere on the view, follows the drag with its location (page pixels) and
/// disarms itself on the release, reporting the normalised rectangle through OnCreate so that
/// the caller can create the layer there. While armed with a preview layer (SetLayer: a layer
/// outside any page, owned by the caller), the layer is drawn at the band as it is dragged.
class TGR32_TransformCreator : public TGR32_ToolLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_TransformCreator";

  static constexpr QStringView EnableTag = u"Enable";
  static constexpr QStringView FillColorTag = u"FillColor";
  static constexpr QStringView EdgeColorTag = u"EdgeColor";

  /// Scaled, visible, at (0, 0, 0, 0), taking mouse events while armed.
  explicit TGR32_TransformCreator(TLayerCollection* LayerCollection);
  std::string_view ClassName() const override { return StaticClassName; }

  /// A rectangle is being dragged.
  bool IsWork() const override { return FIsDrag; }

  /// Armed: the next press starts a rectangle.
  bool Enable() const { return FEnable; }
  void SetEnable(bool Value);
  /// Kept for the settings; the creator draws nothing with them.
  TColor32 FillColor() const { return FFillColor; }
  void SetFillColor(TColor32 Value) { FFillColor = Value; }
  TColor32 EdgeColor() const { return FEdgeColor; }
  void SetEdgeColor(TColor32 Value) { FEdgeColor = Value; }

  /// Called on the release that disarms the tool, with the dragged rectangle in page pixels
  /// (normalised).
  std::function<void(TGR32_TransformCreator& Sender, TFloatRect Rect)> OnCreate;

  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  /// Draws the preview layer at the band's place on the screen.
  void Paint(TBitmap32& Buffer) override;

  void LoadSonTags(const TSonTag& Parent) override;
  void SaveSonTags(TSonTag& Parent) const override;

 protected:
  /// The creator takes any point while armed.
  bool DoHitTest(int32_t, int32_t) override { return FEnable; }

 private:
  TGR32_CoreProject* FProject = nullptr;  // not owned
  bool FEnable = false;
  TColor32 FFillColor = 0x7FFFFFFFu;
  TColor32 FEdgeColor = 0xC0000000u;
  bool FIsDrag = false;
};

}  // namespace mozaro
