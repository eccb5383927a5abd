// The master handles and stipples of the main window: the pictures and cursors every tool and layer draws.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "engine/TGR32_BitmapHandle.h"
#include "engine/TGR32_BitmapStripple.h"

namespace mozaro {
class TGR32_CoreLayer;
class TGR32_CoreProject;
}

namespace mozaro::app {

/// The masters of the marker and cursor sets. The editing tools and the layers of the active page
/// attach to them (ApplyTo), so a new marker set takes effect everywhere without a tool loading a
/// file. Handles are created with the blending draw mode; their images stay empty when a file is
/// missing (the tool then draws no picture, and the file is named in Missing()).
class TMarkerSet {
 public:
  TMarkerSet();
  ~TMarkerSet();
  TMarkerSet(const TMarkerSet&) = delete;
  TMarkerSet& operator=(const TMarkerSet&) = delete;

  /// Reads every stipple (".son"), every "Enabled/" and "Disabled/" image and every cursor of the
  /// two folders (each ending with "/"). Files that cannot be read are listed in Missing().
  void Load(const QString& MarkerFolder, const QString& CursorFolder);
  /// Files Load could not read, as full paths.
  const QStringList& Missing() const { return FMissing; }

  /// Attaches the single-layer frame, the group frame and the shape point tool of Project to the
  /// masters, and the stipple and corner marks of every layer of the active page.
  void ApplyTo(TGR32_CoreProject& Project) const;
  /// Attaches one layer's stipple and corner marks (layers added by the main window's commands).
  void ApplyTo(TGR32_CoreLayer& Layer) const;

  TGR32_BitmapStripple TransformLayerStipple, TransformGroupLayerStipple, TransformShapeStipple, CoreLayerStipple;
  TGR32_BitmapHandle TransformLayerMoveHandle, TransformLayerRotateHandle, TransformLayerTLCornerHandle,
      TransformLayerTRCornerHandle, TransformLayerBRCornerHandle, TransformLayerBLCornerHandle,
      TransformLayerTSideHandle, TransformLayerRSideHandle, TransformLayerBSideHandle, TransformLayerLSideHandle;
  TGR32_BitmapHandle TransformGroupLayerMoveHandle, TransformGroupLayerTLCornerHandle,
      TransformGroupLayerTRCornerHandle, TransformGroupLayerBRCornerHandle, TransformGroupLayerBLCornerHandle;
  TGR32_BitmapHandle TransformShapeMoveHandle, TransformShapePointHandle;
  TGR32_BitmapHandle CoreLayerTLCornerHandle, CoreLayerTRCornerHandle, CoreLayerBRCornerHandle,
      CoreLayerBLCornerHandle;

 private:
  QStringList FMissing;
};

}  // namespace mozaro::app
