// The snapping grid over the page: aligns the frame's rectangles and draws itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/TGR32_ToolLayer.h"
#include "raster/Geometry.h"
#include "raster/TColor32.h"

namespace mozaro {

class TGR32_CoreProject;

/// A grid of cells of FSize percent of the mean page side, stretched so that a whole number of
/// cells fits across the page. While enabled it snaps the edges of the transform frame's
/// rectangles to its lines (within FMagnet of the larger cell side) and is drawn over the page;
/// disabled (the default) it returns rectangles unchanged and is hidden. SetEnable is the toggle
/// for the user interface.
class TGR32_TransformGrid : public TGR32_ToolLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_TransformGrid";

  /// Hidden, no mouse events.
  explicit TGR32_TransformGrid(TLayerCollection* LayerCollection);
  std::string_view ClassName() const override { return StaticClassName; }

  bool Enable() const { return FEnable; }
  /// Switches snapping on or off and shows or hides the grid with it.
  void SetEnable(bool Value);
  /// Every Step-th line (from the first) is a main line; 0 or less: every line.
  int32_t Step() const { return FStep; }
  void SetStep(int32_t Value);
  /// Nominal cell size in percent of the mean page side.
  float Size() const { return FSize; }
  void SetSize(float Value);
  /// Snap distance as a fraction of the larger cell side.
  float Magnet() const { return FMagnet; }
  void SetMagnet(float Value);
  TColor32 PrimaryColor() const { return FPrimaryColor; }
  void SetPrimaryColor(TColor32 Value);
  TColor32 SecondaryColor() const { return FSecondaryColor; }
  void SetSecondaryColor(TColor32 Value);

  /// Cell sizes of a grid laid over an area of Width × Height; (0, 0) when no cell fits the
  /// settings (a size not above 0).
  TFloatPoint CellSize(float Width, float Height) const;

  /// Rect with its edges snapped to the grid lines of the active page (Left, then Right, Top,
  /// then Bottom); with Moving the opposite edge follows so that the size is kept. Rect itself
  /// when disabled or without an active page. Angle is not used.
  virtual TFloatRect Align(TFloatRect Rect, bool Moving, float Angle) const;

  void Paint(TBitmap32& Buffer) override;

 private:
  TGR32_CoreProject* FProject = nullptr;  // not owned
  bool FEnable = false;
  int32_t FStep = 2;
  float FSize = 10;
  float FMagnet = 0.1f;
  TColor32 FPrimaryColor = 0xFFFF0000u;
  TColor32 FSecondaryColor = 0xFF000000u;
};

}  // namespace mozaro
