// The document the save-fault tests and the kill script write: one page holding one picture layer per
// photo, so that a save packs "Project.son" and every photo. Shared by fault_tests and the helper.
#pragma once

#include <memory>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QStringList>

#include <zip.h>

#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/THeadlessHost.h"
#include "raster/TResampler.h"

namespace mozaro::faults {

/// A headless project view with its own private temporary folder.
class TFaultProject {
 public:
  TFaultProject() {
    Project.SetCompanyName(QStringLiteral("Tessaly"));
    Project.SetProgramName(QStringLiteral("Mozaro.Faults"));
    Project.Loaded();
  }
  /// One page with a picture layer per photo, placed in a row.
  void Build(const QStringList& Photos) {
    TGR32_CorePage& Page = Project.Pages().CreatePage();
    Project.SetActivePage(&Page);
    const auto N = float(std::max<qsizetype>(1, Photos.size()));
    for (qsizetype I = 0; I < Photos.size(); ++I) {
      auto& Layer = Page.Layers().Add<TGR32_PictureLayer>();
      Layer.Picture().SetName(Photos[I]);
      const float W = float(Page.Width()) / N;
      Layer.SetLocation(TFloatRect{W * float(I), 0, W * float(I + 1), float(Page.Height())});
    }
  }

  THeadlessHost Host{TPoint{440, 340}, TPoint{1920, 1200}};
  TGR32_QvoProjectView Project{&Host};
};

/// Entry names and a digest of every entry's bytes, in archive order; empty when the file is no archive.
inline QStringList ArchiveContent(const QString& Path) {
  QStringList Out;
  int Error = 0;
  zip_t* Zip = zip_open(QFile::encodeName(Path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &Error);
  if (!Zip) return Out;
  const zip_int64_t Count = zip_get_num_entries(Zip, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    zip_file_t* F = zip_fopen_index(Zip, zip_uint64_t(I), 0);
    if (!F) {
      Out.clear();
      break;
    }
    QCryptographicHash Hash(QCryptographicHash::Sha256);
    char Buffer[65536];
    zip_int64_t N = 0;
    while ((N = zip_fread(F, Buffer, sizeof Buffer)) > 0) Hash.addData(QByteArrayView(Buffer, qsizetype(N)));
    const bool Ok = N == 0 && zip_fclose(F) == 0;
    if (!Ok) {
      Out.clear();
      break;
    }
    Out << QString::fromUtf8(zip_get_name(Zip, zip_uint64_t(I), 0)) + u' ' + QString::fromLatin1(Hash.result().toHex());
  }
  zip_discard(Zip);
  return Out;
}

/// What two saves of the same document share across processes: "Project.son" first, then the digests of the
/// photo entries, sorted (the tree itself names the photos by the time of the save). Empty when the file
/// does not read back completely.
inline QStringList DocumentFingerprint(const QString& Path) {
  const QStringList Content = ArchiveContent(Path);
  if (Content.isEmpty() || !Content[0].startsWith(QStringLiteral("Project.son "))) return {};
  QStringList Digests;
  for (qsizetype I = 1; I < Content.size(); ++I) Digests << Content[I].section(u' ', 1);
  Digests.sort();
  return QStringList{QStringLiteral("Project.son")} + Digests;
}

}  // namespace mozaro::faults
