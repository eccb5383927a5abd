// Grab handles drawn at layer corners and tool frames, with their images and mouse cursor.
#pragma once

#include <memory>
#include <string_view>

#include <QString>

#include "raster/Geometry.h"
#include "raster/TBitmap32.h"
#include "raster/TInput.h"

namespace mozaro {

class TGR32_Bitmap;

/// A handle: an image drawn centred on a point of the target (one image when enabled, another
/// when disabled), the square around the point that grabs the mouse, and the cursor shown over
/// it. A referencing handle draws images that belong to someone else (a master handle of the
/// main window, which must outlive it); an owning handle has two images of its own.
class TGR32_BitmapHandle {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_BitmapHandle";

  /// Referencing: no images of its own until Attach or Assign.
  TGR32_BitmapHandle();
  /// Owning: two new empty images drawn with DrawMode.
  explicit TGR32_BitmapHandle(TDrawMode DrawMode);
  ~TGR32_BitmapHandle();
  TGR32_BitmapHandle(const TGR32_BitmapHandle&) = delete;
  TGR32_BitmapHandle& operator=(const TGR32_BitmapHandle&) = delete;

  /// Whether the images belong to someone else.
  bool Ref() const { return FRef; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  const QString& CursorName() const { return FCursorName; }
  /// Registers the cursor file under this handle's cursor number (taken once per handle from
  /// a program-wide counter: 1, 2, …) and makes it the handle's Cursor. The host loads the
  /// file when it shows the cursor (RegisteredCursorFile).
  void SetCursorName(const QString& Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  /// Null for a referencing handle that was never attached.
  TGR32_Bitmap* BitmapEnabled() const { return FBitmapEnabled; }
  TGR32_Bitmap* BitmapDisabled() const { return FBitmapDisabled; }
  /// The image for the current state, or null.
  TGR32_Bitmap* Bitmap() const { return FEnabled ? FBitmapEnabled : FBitmapDisabled; }
  /// Centre of the handle on the target.
  TFloatPoint Point() const { return FPoint; }
  void SetPoint(TFloatPoint Value) { FPoint = Value; }

  /// Shares Source's cursor and images (this handle's own images, if any, are freed).
  void Attach(const TGR32_BitmapHandle& Source);
  /// Copies cursor, the two images' contents and the point. A handle that referenced another
  /// one's images gets images of its own first, so the master's images are never overwritten.
  void Assign(const TGR32_BitmapHandle& Source);

  /// Whether (X, Y) lies in the grab square: m = the larger side of the current image (4
  /// without one), p = the point rounded; p − m ≤ X < p + m, likewise for Y.
  bool InHandle(int32_t X, int32_t Y) const;
  bool InHandle(float X, float Y) const;

  /// Draws the current image centred on Point, mirrored on the flagged axes, turned by Angle
  /// degrees. Nothing without an image or when it has no pixels.
  void Draw(TBitmap32& Buffer, float Angle) const { Draw(Buffer, false, false, Angle); }
  void Draw(TBitmap32& Buffer, bool FlipX, bool FlipY, float Angle) const;

 private:
  void FreeOwn();

  bool FRef = true;
  TCursor FCursor = crDefault;
  int32_t FCursorId = 0;
  QString FCursorName;
  bool FEnabled = true;
  TGR32_Bitmap* FBitmapEnabled = nullptr;   // owned when !FRef (FOwnEnabled), else not owned
  TGR32_Bitmap* FBitmapDisabled = nullptr;  // likewise
  std::unique_ptr<TGR32_Bitmap> FOwnEnabled;
  std::unique_ptr<TGR32_Bitmap> FOwnDisabled;
  TFloatPoint FPoint;
};

/// The cursor file registered under a cursor number by a handle; empty when none.
QString RegisteredCursorFile(TCursor Cursor);

}  // namespace mozaro
