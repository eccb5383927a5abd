// Exports and print outputs under failing disks and oversized requests: the command line and the export
// functions refuse with a reason, keep every old file byte-identical and leave nothing behind.
#include <csignal>
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FaultProject.h"
#include "FaultSupport.h"
#include "components/ImageFile.h"
#include "export/ExportImage.h"
#include "startup/MozaroStartup.h"

namespace mozaro {
namespace {

using faults::ReadBytes;
using faults::Snapshot;
using faults::TFaultProject;
using faults::TScopedMount;
using faults::TSnapshot;

// Each test gets a fresh temporary folder and a fault project whose active page is filled with one
// solid colour and sized 400 × 300 px at 96 dpi.
class ExportFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once for the suite, before any test creates a page.
    MozaroStartup();
  }
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Page = &F.Project.Pages().CreatePage();
    F.Project.SetActivePage(Page);
    Page->SetFillSolidColor(0xFF2080C0u);
    SetFormat(400, 300, TGR32_PageFormatUnits::pfuPx, 96);
  }
  void SetFormat(float W, float H, TGR32_PageFormatUnits Units, float Dpi) {
    Page->PageFormat().SetUnits(Units);
    Page->PageFormat().SetWidth(W);
    Page->PageFormat().SetHeight(H);
    Page->PageFormat().SetQuality(Dpi);
  }
  // A failed mkpath is recorded but does not stop the test; the path is returned either way.
  QString Folder(const QString& Name) {
    const QString P = Dir.filePath(Name);
    EXPECT_TRUE(QDir().mkpath(P));
    return P;
  }

  QTemporaryDir Dir;
  TFaultProject F;
  TGR32_CorePage* Page = nullptr;
};

// Known bytes, so that a rewritten or truncated old file shows up as a changed digest in the
// snapshot.
const QByteArray OldBytes("an older export that must survive");

// ---------------------------------------------------------------- EX-08 through the export function

TEST_F(ExportFaults, EX08_ReadOnlyFullOrImmutableTargetIsReported) {
  enum class TFault { ReadOnlyMount, FullDisk, Immutable, FileSizeLimit };
  const struct {
    const char* Name;
    TFault Fault;
  } Cases[] = {{"read-only mount", TFault::ReadOnlyMount},
               {"full disk", TFault::FullDisk},
               {"immutable target", TFault::Immutable},
               {"file-size limit", TFault::FileSizeLimit}};
  int Index = 0;
  for (const auto& C : Cases) {
    // Each case gets its own folder, so a mount or leftover from one case cannot touch the next.
    const QString Source = Folder(QStringLiteral("src%1").arg(Index));
    QString Out = Source;
    TScopedMount Mount;
    QString Why;
    switch (C.Fault) {
      case TFault::ReadOnlyMount:
        ASSERT_TRUE(faults::WriteBytes(Source + QStringLiteral("/page.png"), OldBytes));
        // The old file is written to Source, then Source is bind-mounted read-only at Out. The
        // export aims at Out while the snapshots read Source, which shows the same files.
        Out = Folder(QStringLiteral("ro%1").arg(Index));
        if (!Mount.ReadOnlyBind(Source, Out, &Why)) GTEST_SKIP() << C.Name << ": " << Why.toStdString();
        break;
      case TFault::FullDisk:
        // The 4096-byte tmpfs is mounted before the old file is written, so the old file sits on
        // it and leaves almost no room for the new export.
        if (!Mount.Tmpfs(Source, 4096, &Why)) GTEST_SKIP() << C.Name << ": " << Why.toStdString();
        ASSERT_TRUE(faults::WriteBytes(Source + QStringLiteral("/page.png"), OldBytes));
        break;
      case TFault::Immutable:
      case TFault::FileSizeLimit:
        ASSERT_TRUE(faults::WriteBytes(Source + QStringLiteral("/page.png"), OldBytes));
        break;
    }
    // Incremented after the switch, so the read-only folder carries the same number as its source
    // folder.
    ++Index;
    const QString Target = Out + QStringLiteral("/page.png");
    if (C.Fault == TFault::Immutable && !faults::SetImmutable(Target, true, &Why))
      GTEST_SKIP() << C.Name << ": " << Why.toStdString();
    const TSnapshot Before = Snapshot(Source);
    TExportOptions Options;
    Options.Policy = OverwriteAlways();
    bool Ok = false;
    QString Error;
    // The file-size case runs in a forked child. SIGXFSZ is ignored there, so a write past the
    // 1000-byte soft limit fails with an error instead of killing the process; only the exit code
    // comes back.
    if (C.Fault == TFault::FileSizeLimit) {
      const faults::TChildResult R = faults::RunInChild([&] { return ExportPage(*Page, Target, Options) ? 0 : 1; },
                                                        [] {
                                                          std::signal(SIGXFSZ, SIG_IGN);
                                                          struct rlimit L {};
                                                          ::getrlimit(RLIMIT_FSIZE, &L);
                                                          L.rlim_cur = 1000;
                                                          ::setrlimit(RLIMIT_FSIZE, &L);
                                                        });
      // A signal here would mean the limit killed the child rather than failing the write.
      ASSERT_TRUE(R.Exited) << C.Name << ": signal " << R.Signal;
      Ok = R.ExitCode == 0;
      Error = QStringLiteral("(in the child)");
    } else {
      Ok = ExportPage(*Page, Target, Options, &Error);
    }
    const TSnapshot After = Snapshot(Source);
    // The flag is cleared right after the snapshot, because an immutable file cannot be deleted
    // when the temporary folder is removed.
    if (C.Fault == TFault::Immutable) {
      ASSERT_TRUE(faults::SetImmutable(Target, false));
    }
    EXPECT_FALSE(Ok) << C.Name;
    EXPECT_FALSE(Error.isEmpty()) << C.Name;
    // Equal snapshots mean no file was created, changed or removed in the source folder.
    EXPECT_EQ(After, Before) << C.Name << ": folder now " << faults::Names(After);
  }
}

// ---------------------------------------------------------------- EX-03

TEST_F(ExportFaults, EX03_HugePagesAreRefusedBeforeAllocation) {
  using enum TGR32_PageFormatUnits;
  // A0 at 2400 dpi is 1189 / 25.4 × 2400 ≈ 112346 px wide, past the 32767 side limit. 20000 ×
  // 20000 stays under the side limit on each side and is refused for its total size. The last two
  // cases fall outside the accepted dpi range.
  const struct {
    const char* Name;
    float W, H;
    TGR32_PageFormatUnits Units;
    float Dpi;
    bool Allowed;
  } Cases[] = {
      {"A0 at 2400 dpi", 1189, 841, pfuMm, 2400, false},
      {"100000 px wide", 100000, 100, pfuPx, 96, false},
      {"side at the limit", 32767, 8, pfuPx, 96, true},
      {"side at limit + 1", 32768, 8, pfuPx, 96, false},
      {"20000 x 20000 px (400 Mpx)", 20000, 20000, pfuPx, 96, false},
      {"dpi 2401", 10, 10, pfuMm, 2401, false},
      {"dpi 0.5", 100, 100, pfuMm, 0.5f, false},
  };
  for (const auto& C : Cases) {
    SetFormat(C.W, C.H, C.Units, C.Dpi);
    const QString Target = Dir.filePath("huge.png");
    // Removed first, so that the existence check reflects this case alone.
    QFile::remove(Target);
    // Run in a child so that a request that does allocate cannot harm the test process and its
    // peak memory can be measured. Exit 2 marks a refusal without a reason, which fails the
    // expected 1.
    const faults::TChildResult R = faults::RunInChild([&] {
      TExportOptions Options;
      QString Error;
      const bool Ok = ExportPage(*Page, Target, Options, &Error);
      return Ok ? 0 : Error.isEmpty() ? 2 : 1;
    });
    ASSERT_TRUE(R.Exited) << C.Name << ": signal " << R.Signal;
    EXPECT_EQ(R.ExitCode, C.Allowed ? 0 : 1) << C.Name;
    EXPECT_EQ(QFile::exists(Target), C.Allowed) << C.Name;
    // A refusal comes from the size alone; an allowed strip of 32767 x 8 needs about 1 MB.
    EXPECT_LT(R.PeakGrowthKB, 64 * 1024) << C.Name;
  }
}

// ---------------------------------------------------------------- EX-06

TEST_F(ExportFaults, EX06_JpegPreviewFileLivesInTheViewsPrivateFolder) {
  // The preview must sit under the project's own temp folder, not directly in the system temp
  // folder.
  const QString Preview = JpegPreviewFileName(F.Project);
  const QString Temp = F.Project.TempFolder();
  ASSERT_FALSE(Temp.isEmpty());
  EXPECT_TRUE(Preview.startsWith(Temp)) << Preview.toStdString();
  EXPECT_NE(QFileInfo(Preview).absolutePath(), QFileInfo(QDir::tempPath()).canonicalFilePath());
  // lstat rather than stat, so a symbolic link in place of the folder fails the S_ISDIR check
  // instead of being followed.
  struct stat St {};
  ASSERT_EQ(::lstat(QFile::encodeName(Temp).constData(), &St), 0);
  EXPECT_TRUE(S_ISDIR(St.st_mode));
  EXPECT_EQ(St.st_mode & 0777, 0700u);
  EXPECT_EQ(St.st_uid, ::getuid());
  // Another view has a preview file of its own.
  TFaultProject Other;
  EXPECT_NE(JpegPreviewFileName(Other.Project), Preview);
}

// ---------------------------------------------------------------- EX-07

TEST_F(ExportFaults, EX07_WallpaperFileIsReplacedAtomically) {
  const QString Target = Folder(QStringLiteral("Wallpaper")) + QStringLiteral("/Wallpaper.bmp");
  ASSERT_TRUE(faults::WriteBytes(Target, OldBytes));
  const TSnapshot Before = Snapshot(QFileInfo(Target).absolutePath());
  // A write that fails part-way (the page needs 360 KB as BMP) keeps the previous wallpaper whole.
  const faults::TChildResult R = faults::RunInChild([&] { return ExportWallpaper(*Page, Target) ? 0 : 1; },
                                                    [] {
                                                      std::signal(SIGXFSZ, SIG_IGN);
                                                      struct rlimit L {};
                                                      ::getrlimit(RLIMIT_FSIZE, &L);
                                                      L.rlim_cur = 100000;
                                                      ::setrlimit(RLIMIT_FSIZE, &L);
                                                    });
  ASSERT_TRUE(R.Exited) << "signal " << R.Signal;
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(Snapshot(QFileInfo(Target).absolutePath()), Before);

  // A complete write replaces the file by a rename (a new inode), never in place. Telling the desktop
  // may fail here; the file is written first either way.
  struct stat Old {};
  ASSERT_EQ(::stat(QFile::encodeName(Target).constData(), &Old), 0);
  (void)ExportWallpaper(*Page, Target);
  struct stat New {};
  ASSERT_EQ(::stat(QFile::encodeName(Target).constData(), &New), 0);
  // A new inode shows the file was replaced by a rename, not rewritten in place.
  EXPECT_NE(New.st_ino, Old.st_ino);
  EXPECT_EQ(QImage(Target).size(), QSize(400, 300));
  // Hidden files are listed too, so a leftover temporary file would show up here.
  EXPECT_EQ(QDir(QFileInfo(Target).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"Wallpaper.bmp"});
}

// ---------------------------------------------------------------- EX-01, EX-04, EX-08 through mozaro-cli

#ifdef MOZARO_CLI
enum class TCliFault { None, FileSizeLimit, FullDisk, FullAfterFirst, ReadOnlyMount };

struct TCliCase {
  const char* Name;
  // An empty Message matches any error text; only the exit code and the one-line rule then apply.
  QStringList Args;  // OUT stands for the output folder, PROJECT for the project file
  QStringList Old;   // files there before
  TCliFault Fault;
  const char* Message;
};

// A4 at 96 dpi, three copies and no marks.
const QStringList SheetArgs = {"--paper", "A4", "--dpi", "96", "--copies", "3", "--marks", "none"};
// The names a three-sheet series writes for s.png.
const QStringList Series = {"s.png", "s_2.png", "s_3.png"};

class ExportCliFaults : public ExportFaults {
 protected:
  void Run(const std::vector<TCliCase>& Cases) {
    // 800 x 600 px at 96 dpi: one copy per A4 sheet, so three copies make a series of three files.
    SetFormat(800, 600, TGR32_PageFormatUnits::pfuPx, 96);
    const QString Project = Dir.filePath("p.cpf");
    // The project is saved once and shared by every CLI case.
    ASSERT_TRUE(F.Project.Save(Project, true)) << F.Project.LastError().toStdString();
    const QString Cli = QStringLiteral(MOZARO_CLI);
    int64_t Member = 0;
    int Index = 0;
    for (const auto& C : Cases) {
      // Measured once, lazily: the first FullAfterFirst case writes the series into a scratch
      // folder and takes the size of s.png.
      if (C.Fault == TCliFault::FullAfterFirst && Member == 0) {
        // Size of one sheet of the series, to fill a disk after the first member.
        const QString Scratch = Folder(QStringLiteral("scratch"));
        ASSERT_EQ(faults::RunProgram(Cli, QStringList{"sheet", Project, "-o", Scratch + "/s.png"} + SheetArgs).Code, 0);
        Member = QFileInfo(Scratch + QStringLiteral("/s.png")).size();
        ASSERT_GT(Member, 0);
      }
      const QString Source = Folder(QStringLiteral("cli%1").arg(Index++));
      QString Out = Source;
      TScopedMount Mount;
      QString Why;
      // Full: room for the old files and not a page more (or one sheet more).
      const int64_t Room = C.Fault == TCliFault::FullAfterFirst ? (Member + 4095) / 4096 * 4096 + 4096 : 0;
      // One page per old file, since each old file is only OldBytes plus its name, plus Room.
      if ((C.Fault == TCliFault::FullDisk || C.Fault == TCliFault::FullAfterFirst) &&
          !Mount.Tmpfs(Source, 4096 * C.Old.size() + Room, &Why))
        GTEST_SKIP() << C.Name << ": " << Why.toStdString();
      // Each old file's content includes its name, so two old files never share a digest.
      for (const QString& Name : C.Old) ASSERT_TRUE(faults::WriteBytes(Source + u'/' + Name, OldBytes + Name.toUtf8()));
      if (C.Fault == TCliFault::ReadOnlyMount) {
        // Index was already incremented, so this read-only folder is numbered one above its
        // source.
        Out = Folder(QStringLiteral("cli-ro%1").arg(Index));
        if (!Mount.ReadOnlyBind(Source, Out, &Why)) GTEST_SKIP() << C.Name << ": " << Why.toStdString();
      }
      QStringList Args;
      for (const QString& A : C.Args)
        Args << QString(A).replace(QStringLiteral("OUT"), Out).replace(QStringLiteral("PROJECT"), Project);
      const TSnapshot Before = Snapshot(Source);
      faults::TRun R;
      if (C.Fault == TCliFault::FileSizeLimit) {
        // The shell ignores SIGXFSZ, lowers the file-size limit and execs the CLI, which keeps
        // both. Cli fills $0 and the arguments fill $@, and exec makes the shell's exit code the
        // CLI's.
        R = faults::RunProgram(QStringLiteral("/bin/sh"),
                               QStringList{"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"", Cli} + Args);
      } else {
        R = faults::RunProgram(Cli, Args);
      }
      EXPECT_EQ(R.Code, 1) << C.Name << ": " << R.Err.toStdString();
      // The reason must be a single line: after trimming, stderr holds no newline.
      EXPECT_EQ(R.Err.trimmed().count(u'\n'), 0) << C.Name << ": " << R.Err.toStdString();
      EXPECT_TRUE(R.Err.contains(QLatin1String(C.Message))) << C.Name << ": " << R.Err.toStdString();
      const TSnapshot After = Snapshot(Source);
      EXPECT_EQ(After, Before) << C.Name << ": folder now " << faults::Names(After);
    }
  }
};

TEST_F(ExportCliFaults, EX01_EX04_ExistingOutputsAndSeriesMembersAreRefused) {
  // Without --force, an existing o.png is refused with a message naming the flag. In the sheet
  // case only the third member exists, and the refusal names it.
  Run({{"EX-01 existing output, no --force",
        {"render", "PROJECT", "-o", "OUT/o.png"},
        {"o.png"},
        TCliFault::None,
        "--force"},
       {"EX-04 third series member exists",
        QStringList{"sheet", "PROJECT", "-o", "OUT/s.png"} + SheetArgs,
        {"s_3.png"},
        TCliFault::None,
        "s_3.png exists"},
       {"EX-08 file-size limit",
        {"render", "PROJECT", "-o", "OUT/o.png", "--force"},
        {"o.png"},
        TCliFault::FileSizeLimit,
        ""},
       {"EX-08 read-only",
        {"render", "PROJECT", "-o", "OUT/o.png", "--force"},
        {"o.png"},
        TCliFault::ReadOnlyMount,
        ""}});
}

TEST_F(ExportCliFaults, EX05_EX08_OutputsOnAFullDiskKeepTheOldFiles) {
  // The first FullDisk cases leave a page per old file and nothing more. The FullAfterFirst case
  // has room for one sheet, so it fails after the first member.
  Run({{"EX-08 full disk", {"render", "PROJECT", "-o", "OUT/o.png", "--force"}, {"o.png"}, TCliFault::FullDisk, ""},
       {"EX-08 series on a full disk", QStringList{"sheet", "PROJECT", "-o", "OUT/s.png", "--force"} + SheetArgs,
        Series, TCliFault::FullDisk, ""},
       {"EX-05 series, disk full after the first sheet",
        QStringList{"sheet", "PROJECT", "-o", "OUT/s.png", "--force"} + SheetArgs, Series, TCliFault::FullAfterFirst,
        ""},
       {"EX-05 pdf on a full disk",
        QStringList{"sheet", "PROJECT", "-o", "OUT/s.pdf", "--force"} + SheetArgs,
        {"s.pdf"},
        TCliFault::FullDisk,
        ""}});
}
#endif

}  // namespace
}  // namespace mozaro
