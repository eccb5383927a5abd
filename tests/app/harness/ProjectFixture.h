// Small project files the window tests open: one page with photo layers of plain colours.
#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"

namespace mozaro::test {

inline QString WritePhoto(const QString& Path, int W, int H, QRgb Color) {
  QImage Image(W, H, QImage::Format_RGB32);
  Image.fill(Color);
  Image.save(Path);
  return Path;
}

/// What becomes of the first photo before the project is saved.
enum class TPhotoFault { None, Gone, Garbage };

/// A project file with one 800 × 600 pixel page and two photo layers side by side.
inline QString MakeProject(const QString& Folder, const QString& Name, TPhotoFault Fault = TPhotoFault::None) {
  QDir().mkpath(Folder);
  TGR32_QvoProjectView P;
  P.SetCompanyName(QStringLiteral("Tessaly"));
  P.SetProgramName(QStringLiteral("Mozaro.Test"));
  P.Loaded();
  P.History().SetEnable(false);
  TGR32_CorePage& Page = P.Pages().CreatePage();
  Page.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuPx);
  Page.PageFormat().SetWidth(800);
  Page.PageFormat().SetHeight(600);
  P.SetActivePage(&Page);
  const QRgb Colors[2] = {qRgb(200, 40, 40), qRgb(40, 40, 200)};
  for (int I = 0; I < 2; ++I) {
    auto& L = Page.Layers().Add<TGR32_PictureLayer>();
    const QString Photo = WritePhoto(Folder + QStringLiteral("/photo%1.png").arg(I), 160, 120, Colors[I]);
    L.Picture().SetName(Photo);
    L.SetLocation(TFloatRect{float(100 + 350 * I), 200, float(300 + 350 * I), 350});
  }
  const QString First = Folder + QStringLiteral("/photo0.png");
  if (Fault == TPhotoFault::Gone) QFile::remove(First);
  if (Fault == TPhotoFault::Garbage) {
    QFile Bad(First);
    if (!Bad.open(QIODevice::WriteOnly | QIODevice::Truncate) || Bad.write("no picture in here") < 0) qFatal("fixture");
  }
  const QString File = Folder + QLatin1Char('/') + Name;
  if (!P.Save(File, true)) qFatal("fixture: %s", qPrintable(P.LastError()));
  ClearMissingFileList();
  return File;
}

/// The live photo layer at Index of the active page, or null.
inline TGR32_PictureLayer* LayerAt(TGR32_CoreProject& P, int Index) {
  int Seen = 0;
  for (TCustomLayer* L : P.ActivePage()->Layers())
    if (auto* Picture = dynamic_cast<TGR32_PictureLayer*>(L); Picture && !Picture->Deleted())
      if (Seen++ == Index) return Picture;
  return nullptr;
}

/// The live photo layer at Index, which the test's fixture guarantees.
inline TGR32_PictureLayer& LayerRef(TGR32_CoreProject& P, int Index) {
  TGR32_PictureLayer* L = LayerAt(P, Index);
  if (!L) qFatal("the fixture has no photo layer %d", Index);
  return *L;
}

}  // namespace mozaro::test
