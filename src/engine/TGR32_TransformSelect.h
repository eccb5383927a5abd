// The rubber band: an area drawn on empty page space selects the layers visible under it.
#pragma once

#include <cstdint>
#include <string_view>

#include <QStringView>

#include "engine/TGR32_ToolLayer.h"
#include "raster/TColor32.h"

namespace mozaro {

class TGR32_CoreProject;

/// The band dragged from an empty point of the page. It is driven by the project's mouse
/// handlers directly (it never takes part in hit testing); its location is the band in page
/// pixels. On release every content layer of the active page whose visible pixels lie under the
/// band has its selection toggled. Does nothing while disabled (the default; the settings enable
/// it).
class TGR32_TransformSelect : public TGR32_ToolLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_TransformSelect";

  static constexpr QStringView EnableTag = u"Enable";
  static constexpr QStringView FillColorTag = u"FillColor";
  static constexpr QStringView EdgeColorTag = u"EdgeColor";

  static constexpr TColor32 DefaultFillColor = 0x7FFFFFFFu;
  static constexpr TColor32 DefaultEdgeColor = 0xC0000000u;

  /// Scaled, visible, at (0, 0, 0, 0), no mouse events.
  explicit TGR32_TransformSelect(TLayerCollection* LayerCollection);
  std::string_view ClassName() const override { return StaticClassName; }

  /// A band is being drawn.
  bool IsWork() const override { return FIsDrag; }
  /// Drops the band without selecting.
  void CancelWork() override { FIsDrag = false; }

  bool Enable() const { return FEnable; }
  void SetEnable(bool Value);
  TColor32 FillColor() const { return FFillColor; }
  void SetFillColor(TColor32 Value);
  TColor32 EdgeColor() const { return FEdgeColor; }
  void SetEdgeColor(TColor32 Value);

  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void Paint(TBitmap32& Buffer) override;

  /// "Enable", "FillColor", "EdgeColor" in any order (colours as "$" + 8 hexadecimal digits).
  void LoadSonTags(const TSonTag& Parent) override;
  void SaveSonTags(TSonTag& Parent) const override;

 protected:
  bool DoHitTest(int32_t, int32_t) override { return false; }

 private:
  TGR32_CoreProject* FProject = nullptr;  // not owned
  bool FEnable = false;
  TColor32 FFillColor = DefaultFillColor;
  TColor32 FEdgeColor = DefaultEdgeColor;
  bool FIsDrag = false;
};

/// Settings colour text: "$" + 8 upper-case hexadecimal digits (AARRGGBB).
QString ToolColorToSon(TColor32 Value);

}  // namespace mozaro
