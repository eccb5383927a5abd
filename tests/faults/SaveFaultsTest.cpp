// Saves under failing disks: full file systems at every fill level, file-size limits, read-only mounts,
// immutable files, sync and rename errors injected into a saving process. Each case ends in a new file
// that reads back completely, or a refusal with a reason and the old file byte-identical; either way
// nothing else appears in the folder.
#include <csignal>
#include <memory>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FaultProject.h"
#include "FaultSupport.h"
#include "components/ImageFile.h"
#include "components/TGR32_Bitmap.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"
#include "startup/MozaroStartup.h"

namespace mozaro {
namespace {

using faults::DocumentFingerprint;
using faults::ReadBytes;
using faults::Snapshot;
using faults::TFaultProject;
using faults::TScopedMount;
using faults::TSnapshot;

constexpr int64_t Page = 4096;
int64_t PageRound(int64_t N) { return (N + Page - 1) / Page * Page; }

/// Three photos, the old version of the document (one photo) and a reference save of the new one
/// (three photos), made once for the suite.
class SaveFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MozaroStartup();
    Shared = std::make_unique<QTemporaryDir>();
    for (int I = 1; I <= 3; ++I) {
      // Noise hardly compresses: each photo is about 100 KB, so that the fill levels are many pages apart.
      QImage Photo(200, 150, QImage::Format_ARGB32);
      uint32_t Seed = 12345u * uint32_t(I);
      for (int Y = 0; Y < 150; ++Y)
        for (int X = 0; X < 200; ++X) {
          Seed = Seed * 1664525u + 1013904223u;
          Photo.setPixel(X, Y, 0xFF000000u | (Seed >> 8));
        }
      const QString P = Shared->filePath(QStringLiteral("photo%1.jpg").arg(I));
      TGR32_ImageEnSaveProp Prop;
      Prop.JPEG.Compress = 95;
      ASSERT_TRUE(WriteImageFile(P, Photo, {false, false, &Prop}));
      Photos << P;
    }
    {
      TFaultProject Old;
      Old.Build(Photos.mid(0, 1));
      ASSERT_TRUE(Old.Project.Save(Shared->filePath("old.cpf"), true));
      OldBytes = ReadBytes(Shared->filePath("old.cpf"));
    }
    {
      TFaultProject New;
      New.Build(Photos);
      ASSERT_TRUE(New.Project.Save(Shared->filePath("new.cpf"), true));
      NewContent = DocumentFingerprint(Shared->filePath("new.cpf"));
      NewSize = QFileInfo(Shared->filePath("new.cpf")).size();
    }
    ASSERT_FALSE(OldBytes.isEmpty());
    ASSERT_EQ(NewContent.size(), 4);  // Project.son and three photos
  }
  static void TearDownTestSuite() { Shared.reset(); }

  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    ClearMissingFileList();
  }

  /// A folder holding the old version as "album.cpf".
  QString FolderWithOld(const QString& Name) {
    const QString F = Dir.filePath(Name);
    EXPECT_TRUE(QDir().mkpath(F));
    EXPECT_TRUE(faults::WriteBytes(F + QStringLiteral("/album.cpf"), OldBytes));
    return F;
  }

  /// After a save into Folder: either the new document complete and nothing else new, or the folder
  /// exactly as Before (the old file byte-identical, no transient left).
  static void ExpectNewOrKept(bool Saved, const QString& Folder, const TSnapshot& Before, const std::string& Case) {
    const QString Target = Folder + QStringLiteral("/album.cpf");
    if (Saved) {
      EXPECT_EQ(DocumentFingerprint(Target), NewContent) << Case;
      TSnapshot After = Snapshot(Folder), Expected = Before;
      Expected.erase(QStringLiteral("album.cpf"));
      After.erase(QStringLiteral("album.cpf"));
      EXPECT_EQ(After, Expected) << Case << ": left " << faults::Names(After);
    } else {
      EXPECT_EQ(ReadBytes(Target), OldBytes) << Case;
      const TSnapshot After = Snapshot(Folder);
      EXPECT_EQ(After, Before) << Case << ": folder now " << faults::Names(After);
    }
  }

  QTemporaryDir Dir;
  static inline std::unique_ptr<QTemporaryDir> Shared;
  static inline QStringList Photos;
  static inline QByteArray OldBytes;
  static inline QStringList NewContent;
  static inline int64_t NewSize = 0;
};

// ---------------------------------------------------------------- SV-01

TEST_F(SaveFaults, SV01_DiskFullAtEveryFillLevel) {
  int Succeeded = 0;
  for (int Level = 0; Level <= 100; Level += 10) {
    const std::string Case = "project save at " + std::to_string(Level) + " %";
    const QString Folder = Dir.filePath(QStringLiteral("level%1").arg(Level));
    ASSERT_TRUE(QDir().mkpath(Folder));
    TScopedMount Mount;
    QString Why;
    // Room for the old file plus Level % of the new one.
    if (!Mount.Tmpfs(Folder, PageRound(OldBytes.size()) + PageRound(NewSize * Level / 100), &Why))
      GTEST_SKIP() << "SV-01 needs a size-limited tmpfs: " << Why.toStdString();
    ASSERT_TRUE(faults::WriteBytes(Folder + QStringLiteral("/album.cpf"), OldBytes));
    const TSnapshot Before = Snapshot(Folder);
    TFaultProject F;
    F.Build(Photos);
    const bool Saved = F.Project.Save(Folder + QStringLiteral("/album.cpf"), true);
    if (!Saved) {
      EXPECT_FALSE(F.Project.LastError().isEmpty()) << Case;
      EXPECT_EQ(F.Project.Path(), QString()) << Case;  // a failed save does not take the name
    }
    ExpectNewOrKept(Saved, Folder, Before, Case);
    Succeeded += Saved;
    // Below the full size a save cannot succeed; at 100 % it must.
    EXPECT_EQ(Saved, Level == 100) << Case << ": " << F.Project.LastError().toStdString();
  }
  std::printf("SV-01: 11 fill levels, %d saved, %d refused with the old file kept\n", Succeeded, 11 - Succeeded);
}

TEST_F(SaveFaults, SV01_SettingsFileOnAFullDisk) {
  TSonTag Root(QStringLiteral("TGR32_QvoProjectView"));
  for (int I = 0; I < 3000; ++I) Root.Add(QStringLiteral("Key%1").arg(I), QStringLiteral("value %1").arg(I));
  const QString Probe = Dir.filePath("probe.son");
  ASSERT_TRUE(SaveSonFile(Probe, Root));
  const int64_t Size = QFileInfo(Probe).size();
  const QByteArray Old("<t n=\"TGR32_QvoProjectView\" v=\"\"/>\n");
  for (int Level = 0; Level <= 100; Level += 10) {
    const std::string Case = "settings at " + std::to_string(Level) + " %";
    const QString Folder = Dir.filePath(QStringLiteral("son%1").arg(Level));
    ASSERT_TRUE(QDir().mkpath(Folder));
    TScopedMount Mount;
    QString Why;
    if (!Mount.Tmpfs(Folder, Page + PageRound(Size * Level / 100), &Why))
      GTEST_SKIP() << "SV-01 needs a size-limited tmpfs: " << Why.toStdString();
    const QString Target = Folder + QStringLiteral("/Env.son");
    ASSERT_TRUE(faults::WriteBytes(Target, Old));
    const TSnapshot Before = Snapshot(Folder);
    QString Error;
    const bool Saved = SaveSonFile(Target, Root, &Error);
    EXPECT_EQ(Saved, Level == 100) << Case << ": " << Error.toStdString();
    if (Saved) {
      EXPECT_EQ(ReadBytes(Target), ReadBytes(Probe)) << Case;
      EXPECT_EQ(QDir(Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"Env.son"});
    } else {
      EXPECT_FALSE(Error.isEmpty()) << Case;
      EXPECT_EQ(Snapshot(Folder), Before) << Case;
    }
  }
}

// ---------------------------------------------------------------- SV-02

TEST_F(SaveFaults, SV02_FileSizeLimitInTheSavingProcess) {
  const int64_t Limits[] = {0, 2000, NewSize / 2, NewSize - 1, NewSize + Page};
  for (const int64_t Limit : Limits) {
    const std::string Case = "RLIMIT_FSIZE " + std::to_string(Limit);
    const QString Folder = FolderWithOld(QStringLiteral("fsize%1").arg(Limit));
    const TSnapshot Before = Snapshot(Folder);
    const faults::TChildResult R = faults::RunInChild(
        [&] {
          TFaultProject F;
          F.Build(Photos);
          return F.Project.Save(Folder + QStringLiteral("/album.cpf"), true) ? 0 : 1;
        },
        [&] {
          // Its default action would kill the saver: the write must fail with EFBIG instead.
          std::signal(SIGXFSZ, SIG_IGN);
          struct rlimit L {};
          ::getrlimit(RLIMIT_FSIZE, &L);
          L.rlim_cur = rlim_t(Limit);
          ::setrlimit(RLIMIT_FSIZE, &L);
        });
    ASSERT_TRUE(R.Exited) << Case << ": signal " << R.Signal;
    const bool Saved = R.ExitCode == 0;
    EXPECT_EQ(Saved, Limit > NewSize) << Case;
    ExpectNewOrKept(Saved, Folder, Before, Case);
  }
}

// ---------------------------------------------------------------- SV-03

TEST_F(SaveFaults, SV03_ReadOnlyFileSystem) {
  const QString Source = FolderWithOld(QStringLiteral("rw"));
  const QString Folder = Dir.filePath("ro");
  ASSERT_TRUE(QDir().mkpath(Folder));
  TScopedMount Mount;
  QString Why;
  if (!Mount.ReadOnlyBind(Source, Folder, &Why))
    GTEST_SKIP() << "SV-03 needs a read-only bind mount: " << Why.toStdString();
  const TSnapshot Before = Snapshot(Source);
  TFaultProject F;
  F.Build(Photos);
  EXPECT_FALSE(F.Project.Save(Folder + QStringLiteral("/album.cpf"), true));
  EXPECT_TRUE(F.Project.LastError().contains(QStringLiteral("Read-only file system")))
      << F.Project.LastError().toStdString();
  QString Error;
  EXPECT_FALSE(SaveSonFile(Folder + QStringLiteral("/Env.son"), TSonTag(QStringLiteral("X")), &Error));
  EXPECT_FALSE(Error.isEmpty());
  EXPECT_EQ(Snapshot(Source), Before);
}

// ---------------------------------------------------------------- SV-06

TEST_F(SaveFaults, SV06_ImmutableTargetOrFolder) {
  for (const bool WholeFolder : {false, true}) {
    const std::string Case = WholeFolder ? "immutable folder" : "immutable target";
    const QString Folder = FolderWithOld(WholeFolder ? QStringLiteral("ifolder") : QStringLiteral("ifile"));
    const QString Locked = WholeFolder ? Folder : Folder + QStringLiteral("/album.cpf");
    QString Why;
    if (!faults::SetImmutable(Locked, true, &Why)) GTEST_SKIP() << "SV-06 needs chattr +i: " << Why.toStdString();
    const TSnapshot Before = Snapshot(Folder);
    TFaultProject F;
    F.Build(Photos);
    const bool Saved = F.Project.Save(Folder + QStringLiteral("/album.cpf"), true);
    const bool SonSaved = SaveSonFile(Folder + QStringLiteral("/album.cpf"), TSonTag(QStringLiteral("X")));
    const TSnapshot After = Snapshot(Folder);
    ASSERT_TRUE(faults::SetImmutable(Locked, false));
    EXPECT_FALSE(Saved) << Case;
    EXPECT_FALSE(F.Project.LastError().isEmpty()) << Case;
    EXPECT_FALSE(SonSaved) << Case;
    EXPECT_EQ(After, Before) << Case << ": folder now " << faults::Names(After);
  }
}

// ---------------------------------------------------------------- SV-08, SV-09

struct TInjection {
  const char* Id;
  const char* Inject;  // strace's inject= expression
};

class InjectedSaveFaults : public SaveFaults {
 protected:
  /// Runs the helper's save under strace with each error injection; the save refuses (or, for a write
  /// that may hit the diagnostics instead, succeeds) and the folder holds the old or the new document.
  void Run(const std::vector<TInjection>& Cases) {
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) MOZARO_SKIP_WITHOUT_TOOL("strace not installed");
    const QStringList Args =
        QStringList{QStringLiteral(MOZARO_FAULT_HELPER), QStringLiteral("save"), QStringLiteral("album.cpf")} + Photos;
    int Index = 0;
    for (const auto& C : Cases) {
      const std::string Case = std::string(C.Id) + " " + C.Inject;
      const QString Folder = FolderWithOld(QStringLiteral("inject%1").arg(Index++));
      const TSnapshot Before = Snapshot(Folder);
      const QString Sys = QString::fromLatin1(C.Inject).section(u':', 0, 0);
      QProcess P;
      P.setWorkingDirectory(Folder);
      P.start(QStringLiteral("strace"), QStringList{"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + Sys, "-e",
                                                    QStringLiteral("inject=") + QLatin1String(C.Inject)} +
                                            Args);
      ASSERT_TRUE(P.waitForFinished(20000)) << Case;
      if (P.exitCode() == 1 && P.readAllStandardError().contains("ptrace")) GTEST_SKIP() << "ptrace not permitted";
      const bool Saved = P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0;
      EXPECT_TRUE(P.exitStatus() == QProcess::NormalExit && (P.exitCode() == 0 || P.exitCode() == 1)) << Case;
      // A single failing write may hit the diagnostics on stderr instead of the save; sync and rename
      // failures always hit the save.
      if (C.Id != std::string("SV-01")) {
        EXPECT_FALSE(Saved) << Case;
      }
      ExpectNewOrKept(Saved, Folder, Before, Case);
    }
  }
};

// The save makes three renames (Project.son in the view's folder, libzip's file onto the transient, the
// transient onto the target) and two data syncs (Project.son, the archive).

TEST_F(InjectedSaveFaults, SV08_SyncErrorRefusesTheSave) {
  Run({{"SV-08", "fdatasync:error=EIO:when=1"}, {"SV-08", "fdatasync:error=EIO:when=2"}});
}

TEST_F(InjectedSaveFaults, SV09_RenameErrorRefusesTheSave) {
  Run({{"SV-09", "rename:error=EACCES:when=1"},
       {"SV-09", "rename:error=EACCES:when=2"},
       {"SV-09", "rename:error=EACCES:when=3"},
       {"SV-09", "rename:error=EXDEV:when=3"}});
}

TEST_F(InjectedSaveFaults, SV01_WriteErrorsAtChosenCalls) {
  Run({{"SV-01", "write:error=ENOSPC:when=3"},
       {"SV-01", "write:error=ENOSPC:when=12"},
       {"SV-01", "write:error=ENOSPC:when=5+"}});
}

// ---------------------------------------------------------------- SV-12

TEST_F(SaveFaults, SV12_SaveOntoTheOpenDocumentAndIntoTheViewsFolder) {
  TFaultProject F;
  F.Build(Photos);
  const QString Target = Dir.filePath("doc.cpf");
  ASSERT_TRUE(F.Project.Save(Target, true)) << F.Project.LastError().toStdString();
  // Saving again onto the open document is an ordinary save.
  ASSERT_TRUE(F.Project.Save(F.Project.Path(), true)) << F.Project.LastError().toStdString();
  EXPECT_EQ(DocumentFingerprint(Target), NewContent);
  EXPECT_EQ(F.Project.Path(), Target);

  // The view's folder goes away with the view: nothing saved there would survive, and the names
  // there are the document's own files.
  const QString Temp = F.Project.TempFolder();
  ASSERT_FALSE(Temp.isEmpty());
  ASSERT_TRUE(QDir().mkpath(Temp + QStringLiteral("sub")));
  const TSnapshot Before = Snapshot(Temp);
  for (const QString& Name : {QStringLiteral("copy.cpf"), QStringLiteral("Project.son"), QStringLiteral("sub/x.cpf"),
                              QStringLiteral("sub/../y.cpf")}) {
    EXPECT_FALSE(F.Project.Save(Temp + Name, true)) << Name.toStdString();
    EXPECT_FALSE(F.Project.LastError().isEmpty());
    EXPECT_EQ(F.Project.Path(), Target) << Name.toStdString();
  }
  // Also through a link that leads into it.
  const QString Link = Dir.filePath("into-temp");
  ASSERT_EQ(::symlink(QFile::encodeName(Temp).constData(), QFile::encodeName(Link).constData()), 0);
  EXPECT_FALSE(F.Project.Save(Link + QStringLiteral("/z.cpf"), true));
  TSnapshot After = Snapshot(Temp);
  After.erase(QStringLiteral("Project.son"));  // the save rewrote the tree it packs
  TSnapshot Expected = Before;
  Expected.erase(QStringLiteral("Project.son"));
  EXPECT_EQ(After, Expected) << faults::Names(After);
  EXPECT_EQ(DocumentFingerprint(Target), NewContent);
}

// ---------------------------------------------------------------- SV-13

TEST_F(SaveFaults, SV13_MissingSourcePhotoIsLeftOutAndReported) {
  const QString Gone = Dir.filePath("gone.jpg");
  ASSERT_TRUE(QFile::copy(Photos[1], Gone));
  TFaultProject F;
  F.Build(QStringList{Photos[0], Gone, Photos[2]});
  QStringList Uses;
  F.Project.GetUsesFile(Uses);
  const qsizetype At = Uses.indexOf(Gone);
  ASSERT_GT(At, 0);
  const QString Stored = Uses[At + 1];
  ASSERT_TRUE(QFile::remove(Gone));

  const QString Target = Dir.filePath("album.cpf");
  ASSERT_TRUE(F.Project.Save(Target, true)) << F.Project.LastError().toStdString();
  const QStringList Content = DocumentFingerprint(Target);
  ASSERT_EQ(Content.size(), 3);  // Project.son and the two photos still there
  EXPECT_FALSE(faults::ArchiveContent(Target).join(u'\n').contains(Stored));
  // Reported as missing, and the reference stays in the tree.
  EXPECT_TRUE(MissingFileList().contains(Gone)) << MissingFileList().join(u',').toStdString();
  EXPECT_TRUE(MissingFileReport());
  QByteArray Son;
  {
    TSonTag Root;
    ASSERT_TRUE(LoadSonFile(F.Project.TempFolder() + QStringLiteral("Project.son"), Root));
    Son = ReadBytes(F.Project.TempFolder() + QStringLiteral("Project.son"));
  }
  EXPECT_TRUE(Son.contains(Stored.toUtf8())) << Stored.toStdString();
}

TEST_F(SaveFaults, SV13_UnreadableSourcePhotoIsLeftOutAndReported) {
  if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) MOZARO_SKIP_WITHOUT_TOOL("setpriv not installed");
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run the saver as nobody";
  // Root reads every file: the saver runs as nobody, for whom one photo is unreadable.
  ASSERT_EQ(::chmod(QFile::encodeName(Dir.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(Shared->path()).constData(), 0755), 0);
  const QString Locked = Dir.filePath("locked.jpg");
  ASSERT_TRUE(QFile::copy(Photos[1], Locked));
  ASSERT_EQ(::chmod(QFile::encodeName(Locked).constData(), 0000), 0);
  const QString Out = Dir.filePath("out");
  ASSERT_TRUE(QDir().mkpath(Out));
  ASSERT_EQ(::chmod(QFile::encodeName(Out).constData(), 0777), 0);
  const QString Target = Out + QStringLiteral("/album.cpf");
  const faults::TRun R = faults::RunProgram(
      QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", MOZARO_FAULT_HELPER,
                                             "save", Target, Photos[0], Locked, Photos[2]});
  ASSERT_EQ(R.Code, 0) << R.Err.toStdString();
  EXPECT_TRUE(R.Out.contains(QStringLiteral("missing ") + Locked)) << R.Out.toStdString();
  EXPECT_EQ(faults::ArchiveContent(Target).size(), 3);
  EXPECT_EQ(QDir(Out).entryList(QDir::Files | QDir::Hidden), QStringList{"album.cpf"});
}

// ---------------------------------------------------------------- SV-15

TEST_F(SaveFaults, SV15_FullTemporaryFolder) {
  const QString Folder = FolderWithOld(QStringLiteral("target"));
  const TSnapshot Before = Snapshot(Folder);
  TFaultProject F;
  F.Build(Photos);
  const QString Temp = F.Project.TempFolder();
  ASSERT_FALSE(Temp.isEmpty());
  TScopedMount Mount;
  QString Why;
  if (!Mount.Tmpfs(Temp, Page, &Why)) GTEST_SKIP() << "SV-15 needs a size-limited tmpfs: " << Why.toStdString();
  // Fill it completely.
  {
    QFile Filler(Temp + QStringLiteral("filler"));
    ASSERT_TRUE(Filler.open(QIODevice::WriteOnly));
    const QByteArray Block(Page, 'x');
    while (Filler.write(Block) == Block.size() && Filler.flush()) {
    }
  }
  EXPECT_FALSE(F.Project.Save(Folder + QStringLiteral("/album.cpf"), true));
  EXPECT_FALSE(F.Project.LastError().isEmpty());
  EXPECT_EQ(Snapshot(Folder), Before);
  EXPECT_EQ(QDir(Temp).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
}

}  // namespace
}  // namespace mozaro
