// The master handles and stipples of the main window.
#include "app/main/MarkerSet.h"

#include <QFileInfo>

#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"

namespace mozaro::app {

// Each of the 21 handle members starts in the blending draw mode, while the four stipples are
// default-constructed; no file is read until Load runs.
TMarkerSet::TMarkerSet()
    : TransformLayerMoveHandle(TDrawMode::dmBlend),
      TransformLayerRotateHandle(TDrawMode::dmBlend),
      TransformLayerTLCornerHandle(TDrawMode::dmBlend),
      TransformLayerTRCornerHandle(TDrawMode::dmBlend),
      TransformLayerBRCornerHandle(TDrawMode::dmBlend),
      TransformLayerBLCornerHandle(TDrawMode::dmBlend),
      TransformLayerTSideHandle(TDrawMode::dmBlend),
      TransformLayerRSideHandle(TDrawMode::dmBlend),
      TransformLayerBSideHandle(TDrawMode::dmBlend),
      TransformLayerLSideHandle(TDrawMode::dmBlend),
      TransformGroupLayerMoveHandle(TDrawMode::dmBlend),
      TransformGroupLayerTLCornerHandle(TDrawMode::dmBlend),
      TransformGroupLayerTRCornerHandle(TDrawMode::dmBlend),
      TransformGroupLayerBRCornerHandle(TDrawMode::dmBlend),
      TransformGroupLayerBLCornerHandle(TDrawMode::dmBlend),
      TransformShapeMoveHandle(TDrawMode::dmBlend),
      TransformShapePointHandle(TDrawMode::dmBlend),
      CoreLayerTLCornerHandle(TDrawMode::dmBlend),
      CoreLayerTRCornerHandle(TDrawMode::dmBlend),
      CoreLayerBRCornerHandle(TDrawMode::dmBlend),
      CoreLayerBLCornerHandle(TDrawMode::dmBlend) {}

TMarkerSet::~TMarkerSet() = default;

void TMarkerSet::Load(const QString& MarkerFolder, const QString& CursorFolder) {
  // The list is cleared first, so Missing() reports only the latest Load, and a second call with
  // other folders does not add to the failures of the first.
  FMissing.clear();
  // No separator is inserted between folder and file name, so MarkerFolder must end with "/": for
  // example "m/" with "TransformLayerStipple.son" gives "m/TransformLayerStipple.son". Only a
  // false result from LoadSon records the path.
  auto Stipple = [&](TGR32_BitmapStripple& S, const char* File) {
    const QString Path = MarkerFolder + QLatin1String(File);
    if (!S.LoadSon(Path)) FMissing.append(Path);
  };
  // A null bitmap is skipped and is not listed as missing. The isFile check keeps an absent path
  // or a directory away from LoadImageEn. On any failure the bitmap is resized to 0×0, so a
  // picture from an earlier Load does not stay on screen.
  auto Image = [&](TGR32_Bitmap* B, const QString& Path) {
    if (!B) return;
    if (!QFileInfo(Path).isFile() || !B->LoadImageEn(Path)) {
      B->SetSize(0, 0);
      FMissing.append(Path);
    }
  };
  // A null Picture skips both images, as the move handles do, which have only a cursor. Otherwise
  // one file name is read from both subfolders, for example "m/Enabled/TransformLayerRotate.png"
  // and "m/Disabled/TransformLayerRotate.png". A missing cursor file leaves the handle's cursor
  // name as this call found it.
  auto Handle = [&](TGR32_BitmapHandle& H, const char* Picture, const char* Cursor) {
    if (Picture) {
      Image(H.BitmapEnabled(), MarkerFolder + QStringLiteral("Enabled/") + QLatin1String(Picture));
      Image(H.BitmapDisabled(), MarkerFolder + QStringLiteral("Disabled/") + QLatin1String(Picture));
    }
    if (Cursor) {
      const QString Path = CursorFolder + QLatin1String(Cursor);
      if (QFileInfo(Path).isFile())
        H.SetCursorName(Path);
      else
        FMissing.append(Path);
    }
  };

  // Missing() lists failures in the order of these calls. Diagonal corners share a cursor: TL and
  // BR use NWSE, and TR and BL use NESW. The top and bottom sides use NS, and the left and right
  // sides use EW.
  Stipple(TransformLayerStipple, "TransformLayerStipple.son");
  Handle(TransformLayerMoveHandle, nullptr, "TransformMove.cur");
  Handle(TransformLayerRotateHandle, "TransformLayerRotate.png", "TransformRotate.cur");
  Handle(TransformLayerTLCornerHandle, "TransformLayerCornerTL.png", "TransformCornerNWSE.cur");
  Handle(TransformLayerTRCornerHandle, "TransformLayerCornerTR.png", "TransformCornerNESW.cur");
  Handle(TransformLayerBRCornerHandle, "TransformLayerCornerBR.png", "TransformCornerNWSE.cur");
  Handle(TransformLayerBLCornerHandle, "TransformLayerCornerBL.png", "TransformCornerNESW.cur");
  Handle(TransformLayerTSideHandle, "TransformLayerSideT.png", "TransformSideNS.cur");
  Handle(TransformLayerRSideHandle, "TransformLayerSideR.png", "TransformSideEW.cur");
  Handle(TransformLayerBSideHandle, "TransformLayerSideB.png", "TransformSideNS.cur");
  Handle(TransformLayerLSideHandle, "TransformLayerSideL.png", "TransformSideEW.cur");
  Stipple(TransformGroupLayerStipple, "TransformGroupLayerStipple.son");
  Handle(TransformGroupLayerMoveHandle, nullptr, "TransformGroupMove.cur");
  // All four group-frame corners take the group move cursor, not a diagonal one.
  Handle(TransformGroupLayerTLCornerHandle, "TransformGroupLayerCornerTL.png", "TransformGroupMove.cur");
  Handle(TransformGroupLayerTRCornerHandle, "TransformGroupLayerCornerTR.png", "TransformGroupMove.cur");
  Handle(TransformGroupLayerBRCornerHandle, "TransformGroupLayerCornerBR.png", "TransformGroupMove.cur");
  Handle(TransformGroupLayerBLCornerHandle, "TransformGroupLayerCornerBL.png", "TransformGroupMove.cur");
  Stipple(TransformShapeStipple, "TransformShapeStipple.son");
  // The shape point handle and the core-layer corners below get pictures only, with no cursor.
  Handle(TransformShapePointHandle, "TransformShapePoint.png", nullptr);
  Stipple(CoreLayerStipple, "CoreLayerStipple.son");
  Handle(CoreLayerTLCornerHandle, "CoreLayerCornerTL.png", nullptr);
  Handle(CoreLayerTRCornerHandle, "CoreLayerCornerTR.png", nullptr);
  Handle(CoreLayerBRCornerHandle, "CoreLayerCornerBR.png", nullptr);
  Handle(CoreLayerBLCornerHandle, "CoreLayerCornerBL.png", nullptr);
}

void TMarkerSet::ApplyTo(TGR32_CoreProject& Project) const {
  TGR32_TransformLayer& T = Project.TransformLayer();
  // The tool members are attached to the masters held here, so Load needs no further call to reach
  // tools that are already attached.
  T.Stipple().Attach(TransformLayerStipple);
  T.MoveHandle().Attach(TransformLayerMoveHandle);
  T.RotateHandle().Attach(TransformLayerRotateHandle);
  T.TLCornerHandle().Attach(TransformLayerTLCornerHandle);
  T.TRCornerHandle().Attach(TransformLayerTRCornerHandle);
  T.BRCornerHandle().Attach(TransformLayerBRCornerHandle);
  T.BLCornerHandle().Attach(TransformLayerBLCornerHandle);
  T.TSideHandle().Attach(TransformLayerTSideHandle);
  T.RSideHandle().Attach(TransformLayerRSideHandle);
  T.BSideHandle().Attach(TransformLayerBSideHandle);
  T.LSideHandle().Attach(TransformLayerLSideHandle);
  TGR32_TransformGroupLayer& G = Project.TransformGroupLayer();
  G.Stipple().Attach(TransformGroupLayerStipple);
  G.MoveHandle().Attach(TransformGroupLayerMoveHandle);
  G.TLCornerHandle().Attach(TransformGroupLayerTLCornerHandle);
  G.TRCornerHandle().Attach(TransformGroupLayerTRCornerHandle);
  G.BRCornerHandle().Attach(TransformGroupLayerBRCornerHandle);
  G.BLCornerHandle().Attach(TransformGroupLayerBLCornerHandle);
  TGR32_TransformShape& S = Project.TransformShape();
  S.Stipple().Attach(TransformShapeStipple);
  S.MoveHandle().Attach(TransformShapeMoveHandle);
  S.PointHandle().Attach(TransformShapePointHandle);
  // When there is no active page, only the three tools are attached. Layers of other pages are
  // left alone, and layers created later go through the per-layer overload.
  if (TGR32_CorePage* Page = Project.ActivePage()) {
    for (TCustomLayer* L : Page->Layers()) {
      // Layers that are not TGR32_CoreLayer are skipped, since only that type carries the stipple
      // and corner marks.
      auto* Layer = dynamic_cast<TGR32_CoreLayer*>(L);
      if (!Layer) continue;
      ApplyTo(*Layer);
    }
  }
}

// A layer gets only a stipple and four corner marks; side, move and rotate handles belong to the
// transform tools.
void TMarkerSet::ApplyTo(TGR32_CoreLayer& Layer) const {
  Layer.Stipple().Attach(CoreLayerStipple);
  Layer.TLCornerHandle().Attach(CoreLayerTLCornerHandle);
  Layer.TRCornerHandle().Attach(CoreLayerTRCornerHandle);
  Layer.BRCornerHandle().Attach(CoreLayerBRCornerHandle);
  Layer.BLCornerHandle().Attach(CoreLayerBLCornerHandle);
}

}  // namespace mozaro::app
