// Shared ground of the bad-input catalogue: a sandboxed project view with the classes registered,
// the raw ZIP writer of tests/support (lies included), and helpers that turn a tag tree
// into a project archive and open it through the engine's own Load.
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include "RawZip.h"
#include "Sandbox.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_ShapeBuilder.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/THeadlessHost.h"
#include "filters/FilterClasses.h"
#include "raster/TResampler.h"
#include "storage/Archive.h"
#include "storage/SonFile.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"
#include "startup/MozaroStartup.h"

namespace mozaro::test {


// ---------------------------------------------------------------- the sandboxed project

/// A case that takes longer than this is taken for a hang. It is a guard, not a speed check: the
/// catalogue's 2 s goal is measured by benchmarks and reported, never asserted in a test that runs
/// on a shared machine.
inline constexpr qint64 HangGuardMs = 120000;  // a hang guard, not a speed goal: loaded CI machines are slow

/// Every case runs in its own sandbox (HOME, XDG folders and TMPDIR redirected) with a fresh project
/// view whose temporary folder lies in the sandbox's tmp/. The shipped data folder is the base
/// folder and is watched as well; the user data folder is the sandbox's.
class ReliabilityTest : public SandboxTest {
 protected:
  static void SetUpTestSuite() {
    MozaroStartup();
  }

  void SetUp() override {
    SandboxTest::SetUp();
    if (HasFatalFailure()) return;
    TManagerFolder& Folders = ManagerFolder();
    Folders.BaseFolder() = QStringList{QStringLiteral(MOZARO_DATA_DIR "/")};
    Folders.AdvanceFolder() = QStringList{Box->Data() + QStringLiteral("/Tessaly/Mozaro/")};
    Folders.TempFolder().clear();
    Box->Watch(QStringLiteral(MOZARO_DATA_DIR));
    ClearMissingFileList();
    SetMissingFileReport(false);
    Project = std::make_unique<TGR32_QvoProjectView>(&Host);
    Project->SetCompanyName(QStringLiteral("Tessaly"));
    Project->SetProgramName(QStringLiteral("Mozaro.Test"));
    Project->Loaded();
    Project->History().SetEnable(true);
    ASSERT_TRUE(Project->TempFolder().startsWith(QFileInfo(Box->Temp()).canonicalFilePath()))
        << Project->TempFolder().toStdString();
  }

  void TearDown() override {
    Project.reset();
    ManagerFolder().TempFolder().clear();
    SandboxTest::TearDown();
  }

  /// A file of the case's own inputs.
  QString Work(const QString& Name) const { return Box->Work() + u'/' + Name; }

  QString Put(const QString& Name, const QByteArray& Bytes) const {
    QFile F(Work(Name));
    EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
    return F.fileName();
  }

  /// A small PNG of one colour, as bytes.
  static QByteArray PngBytes(int W = 16, int H = 12, QRgb Color = qRgb(200, 40, 30)) {
    QImage I(W, H, QImage::Format_RGB32);
    I.fill(Color);
    QByteArray B;
    QBuffer Buffer(&B);
    Buffer.open(QIODevice::WriteOnly);
    I.save(&Buffer, "PNG");
    return B;
  }

  /// Serialized tree as the writer makes it.
  QByteArray SonBytes(const TSonTag& Root) const {
    const QString Path = Work(QStringLiteral(".son-scratch"));
    EXPECT_TRUE(SaveSonFile(Path, Root));
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray B = F.readAll();
    F.remove();
    return B;
  }

  /// A project archive holding Root as "Project.son" plus Extra entries.
  QString PackTree(const QString& Name, const TSonTag& Root, std::vector<TRawEntry> Extra = {}) {
    TRawZip Zip;
    Zip.Entries.push_back({"Project.son", SonBytes(Root), 8});
    for (TRawEntry& E : Extra) Zip.Entries.push_back(std::move(E));
    return Put(Name, BuildZip(Zip));
  }

  /// The empty project tree of the view class.
  static TSonTag EmptyTree() {
    TSonTag Root(QStringLiteral("TGR32_QvoProjectView"));
    Root.CreateTag(QStringLiteral("Pages"));
    return Root;
  }

  /// Opens Path with Load inside a snapshot; expects that nothing changed outside the view's
  /// temporary folders (the one before and the one after) and that it did not hang. A load that
  /// fails anywhere, halfway through the tree included, keeps the view's document and folder.
  bool LoadChecked(const QString& Path) {
    const TSandboxSnapshot Before = Box->Snapshot();
    const QString OldTemp = Project->TempFolder();
    QElapsedTimer Clock;
    Clock.start();
    const bool Ok = Project->Load(Path, true);
    EXPECT_LT(Clock.elapsed(), HangGuardMs) << "load of " << Path.toStdString();
    ExpectNoChanges(Before, {OldTemp, Project->TempFolder()});
    return Ok;
  }

  /// Refusal as the engine reports it: false, a short reason (never a raw library text spanning lines),
  /// the empty view still empty and without a path.
  void ExpectRefused(const QString& Path, const char* Id) {
    SCOPED_TRACE(Id);
    const QString OldTemp = Project->TempFolder();
    EXPECT_FALSE(LoadChecked(Path));
    EXPECT_EQ(Project->TempFolder(), OldTemp) << "a refused open keeps the view's folder";
    EXPECT_FALSE(Project->LastError().isEmpty());
    EXPECT_FALSE(Project->LastError().contains(u'\n'));
    EXPECT_EQ(Project->Pages().Count(), 0);
    EXPECT_TRUE(Project->Path().isEmpty());
  }

  /// Files in the view's temporary folder, sorted.
  QStringList TempFiles() const {
    return QDir(Project->TempFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }

  THeadlessHost Host{TPoint{440, 340}, TPoint{1920, 1200}};
  std::unique_ptr<TGR32_QvoProjectView> Project;
};

}  // namespace mozaro::test
