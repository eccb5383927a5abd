// The data-folder manager: visiting order, each flag, path routines, confinement to the roots, temp folders.
#include "storage/TManagerFolder.h"

#include "storage/FileUtils.h"
#include "storage/TTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mozaro {
namespace {

TEST(PathRoutinesTest, NormalizeTurnsBackslashesAndEndsFoldersWithOneSlash) {
  struct TCase {
    const char* In;
    const char* Path;
    const char* Folder;
  };
  // Backslashes become slashes, and FolderNormalize adds a single trailing slash unless one is
  // there, even to a name like a.son; an empty input stays empty for both.
  for (const TCase& C :
       {TCase{"Frame/", "Frame/", "Frame/"}, TCase{"Frame\\", "Frame/", "Frame/"}, TCase{"Frame", "Frame", "Frame/"},
        TCase{"", "", ""}, TCase{"Collage\\Grid\\a.son", "Collage/Grid/a.son", "Collage/Grid/a.son/"},
        TCase{"/abs/x", "/abs/x", "/abs/x/"}}) {
    EXPECT_EQ(PathNormalize(C.In), QString(C.Path)) << C.In;
    EXPECT_EQ(FolderNormalize(C.In), QString(C.Folder)) << C.In;
  }
  // PathFolder keeps the folder part with its trailing slash, or gives an empty string when the
  // name has no folder.
  EXPECT_EQ(PathFolder("Image\\Blank.png"), QStringLiteral("Image/"));
  EXPECT_EQ(PathFolder("Blank.png"), QString());
  EXPECT_TRUE(TempFolderPath().endsWith(u'/'));
  EXPECT_TRUE(SpecialFolderPath(QStandardPaths::TempLocation).endsWith(u'/'));
}

TEST(PathRoutinesTest, FlagBitsAreTheStoredValues) {
  EXPECT_EQ(TManagerFolderFlag{mffBase}.Bits(), 1u);
  EXPECT_EQ(TManagerFolderFlag{mffAdvance}.Bits(), 2u);
  EXPECT_EQ(TManagerFolderFlag{mffTemp}.Bits(), 4u);
  EXPECT_EQ(TManagerFolderFlag{mffRootFolder}.Bits(), 8u);
  EXPECT_EQ(TManagerFolderFlag{mffSubFolder}.Bits(), 16u);
  EXPECT_EQ(TManagerFolderFlag{mffRecursive}.Bits(), 32u);
  EXPECT_EQ(TManagerFolderFlag{mffOverride}.Bits(), 64u);
  // Combined flags give the sum of their bits: 1 + 4 + 64 = 69.
  EXPECT_EQ((mffBase | mffTemp | mffOverride).Bits(), 69u);
}

class ManagerFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    R = FolderNormalize(Root.path());
    // The layout makes names recur across roots: x.png in temporary and base, Env.son in advance
    // and base, b.png at two depths, and one file outside every root.
    for (const char* F : {"T/Image/x.png", "B/Image/x.png", "B/Image/Blank.png", "A/Config/Env.son", "B/Config/Env.son",
                          "B/Frame/a.png", "B/Frame/sub2/deep/b.png", "B/Frame/sub1/x/c.png", "T/Frame/sub2/deep/b.png",
                          "B2/Image/y.png", "outside/secret.txt"})
      ASSERT_TRUE(CreateFolder(PathFolder(R + F)) && WriteFileAtomic(R + F, F));
    M.TempFolder() = {R + "T"};  // without the trailing slash: every routine normalises
    M.AdvanceFolder() = {R + "A/"};
    // Two base folders, searched in this order.
    M.BaseFolder() = {R + "B/", R + "B2/"};
  }
  QTemporaryDir Root;
  QString R;
  TManagerFolder M;
};

TEST_F(ManagerFolderTest, PathCollapseVisitsTemporaryAdvanceBaseAndTakesTheFirstHit) {
  struct TCase {
    const char* Name;
    TManagerFolderFlag Flag;
    QString Expected;  // relative to the test root, or absolute when it starts with "/"
  };
  // Temporary beats advance beats base, and B beats B2; a miss returns the normalised name, except
  // that mffAdvance with mffOverride yields the advance path even for a missing file; without
  // mffRecursive, c.png three folders down is not found.
  const std::vector<TCase> Cases = {
      {"Image/Blank.png", {mffBase}, "B/Image/Blank.png"},
      {"Image/None.png", {mffBase}, "=Image/None.png"},
      {"Image/x.png", mffBase | mffTemp, "T/Image/x.png"},
      {"Image/x.png", {mffBase}, "B/Image/x.png"},
      {"Image\\x.png", {mffBase}, "B/Image/x.png"},
      {"Image/y.png", {mffBase}, "B2/Image/y.png"},
      {"Config/Env.son", mffAdvance | mffOverride, "A/Config/Env.son"},
      {"Config/New.son", mffAdvance | mffOverride, "A/Config/New.son"},
      {"Config/New.son", {mffAdvance}, "=Config/New.son"},
      {"Image/", {mffBase}, "B/Image/"},
      {"b.png", mffBase | mffTemp | mffSubFolder | mffRecursive, "T/Frame/sub2/deep/b.png"},
      {"c.png", mffBase | mffSubFolder | mffRecursive, "B/Frame/sub1/x/c.png"},
      {"c.png", mffBase | mffSubFolder, "=c.png"},
      {"", {mffBase}, "="},
  };
  for (const TCase& C : Cases) {
    // A leading '=' marks an expected value taken as is; any other value is joined onto the test
    // root.
    const QString Expected = C.Expected.startsWith('=') ? C.Expected.mid(1) : R + C.Expected;
    EXPECT_EQ(M.PathCollapse(C.Name, C.Flag), Expected) << C.Name << " flags " << C.Flag.Bits();
  }
}

TEST_F(ManagerFolderTest, ConfinedCollapseTreatsNamesLeavingTheRootsAsMissing) {
  // evil.png inside a base folder links to a file outside all roots, and fifo.png is a named pipe;
  // neither may be returned.
  ASSERT_TRUE(QFile::link(R + "outside/secret.txt", R + "B/Image/evil.png"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(R + "B/Image/fifo.png").constData(), 0600), 0);
  const TManagerFolderFlag All = mffBase | mffAdvance | mffTemp;
  struct TCase {
    const char* Id;
    QString Name;
    QString Expected;
  };
  // Every rejection, a plain miss included, gives an empty string, unlike PathCollapse; absolute
  // paths are refused even inside a root, ".." passes only while the path stays within it, and
  // only regular files count.
  const std::vector<TCase> Cases = {
      {"ordinary name", "Image/Blank.png", R + "B/Image/Blank.png"},
      {"RF-04 temp copy wins", "Image/x.png", R + "T/Image/x.png"},
      {"dots that stay inside", "Image/../Image/Blank.png", R + "B/Image/Blank.png"},
      {"RF-01 absolute path", "/etc/passwd", ""},
      {"RF-01 absolute path inside a root", R + "B/Image/Blank.png", ""},
      {"RF-01 drive letter", "C:\\Windows\\win.ini", ""},
      {"RF-02 dots leaving the root", "Frame/../../outside/secret.txt", ""},
      {"RF-02 dots with backslashes", "Frame\\..\\..\\outside\\secret.txt", ""},
      {"RF-02 leading dots", "../outside/secret.txt", ""},
      {"RF-03 link leaving the roots", "Image/evil.png", ""},
      {"RF-03 FIFO", "Image/fifo.png", ""},
      {"RF-03 folder", "Image", ""},
      {"missing file", "Image/None.png", ""},
      {"empty name", "", ""},
  };
  for (const TCase& C : Cases) EXPECT_EQ(M.PathCollapseConfined(C.Name, All), C.Expected) << C.Id;
}

TEST_F(ManagerFolderTest, PathExpandRemovesOnlyTheLeadingDataFolder) {
  struct TCase {
    QString Path;
    TManagerFolderFlag Flag;
    QString Expected;
  };
  // Only the prefix of a flagged kind is stripped: with mffAdvance alone a base path stays
  // absolute, and a path under no root is only normalised.
  const std::vector<TCase> Cases = {
      {R + "B/Frame/a.png", {mffBase}, "Frame/a.png"},
      {R + "B/Frame/a.png", {mffAdvance}, R + "B/Frame/a.png"},
      {R + "T/Image/x.png", mffBase | mffTemp, "Image/x.png"},
      {R + "B2/Image/y.png", {mffBase}, "Image/y.png"},
      {"C:\\Other\\x.png", {mffBase}, "C:/Other/x.png"},
      // The root's text again further on stays: only the prefix is the data folder.
      {R + "B/Frame/" + R + "B/a.png", {mffBase}, "Frame/" + R + "B/a.png"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(M.PathExpand(C.Path, C.Flag), C.Expected) << C.Path.toStdString();
  // Expanding and then collapsing a base path gives the original path back.
  EXPECT_EQ(M.PathCollapse(M.PathExpand(R + "B/Frame/a.png", {mffBase}), {mffBase}), R + "B/Frame/a.png");
}

TEST_F(ManagerFolderTest, CheckPathLooksOnlyAtTheFlaggedKinds) {
  EXPECT_TRUE(M.CheckPath(R + "B/x", {mffBase}));
  EXPECT_TRUE(M.CheckPath(R + "T\\x", {mffTemp}));
  EXPECT_FALSE(M.CheckPath(R + "B/x", mffTemp | mffAdvance | mffRootFolder | mffOverride));
  // The match is case-sensitive and covers whole folders, so neither "b/" nor "BB/" matches "B/".
  EXPECT_FALSE(M.CheckPath(R + "b/x", {mffBase})) << "case counts";
  EXPECT_FALSE(M.CheckPath(R + "BB/x", {mffBase}));
}

TEST_F(ManagerFolderTest, EnumPathFlagsAndVisitingOrder) {
  // B2/Frame gets a sub-folder so sub-folder listings cover both base roots.
  ASSERT_TRUE(CreateFolder(R + "B2/Frame/z"));
  struct TCase {
    const char* Id;
    const char* Path;
    TManagerFolderFlag Flag;
    QStringList Expected;
  };
  // Nothing is listed without mffRootFolder or mffOverride; mffOverride also lists roots where the
  // folder is missing, such as A/Image; with mffRecursive each root is listed level by level, all
  // of B before any of B2.
  const std::vector<TCase> Cases = {
      {"roots that exist, temporary first",
       "Image",
       mffTemp | mffAdvance | mffBase | mffRootFolder,
       {"T/Image/", "B/Image/", "B2/Image/"}},
      {"override takes missing roots too",
       "Image",
       mffTemp | mffAdvance | mffBase | mffRootFolder | mffOverride,
       {"T/Image/", "A/Image/", "B/Image/", "B2/Image/"}},
      {"override without root folder",
       "Image",
       mffBase | mffAdvance | mffOverride,
       {"A/Image/", "B/Image/", "B2/Image/"}},
      {"neither root folder nor override", "Image", mffTemp | mffAdvance | mffBase, {}},
      {"kinds not flagged are skipped", "Image", mffAdvance | mffRootFolder, {}},
      {"one level of sub-folders", "Frame", mffBase | mffSubFolder, {"B/Frame/sub1/", "B/Frame/sub2/", "B2/Frame/z/"}},
      {"every depth, folder by folder",
       "Frame",
       mffBase | mffRootFolder | mffSubFolder | mffRecursive,
       {"B/Frame/", "B/Frame/sub1/", "B/Frame/sub2/", "B/Frame/sub1/x/", "B/Frame/sub2/deep/", "B2/Frame/",
        "B2/Frame/z/"}},
      {"empty path: the roots", "", mffBase | mffRootFolder, {"B/", "B2/"}},
  };
  for (const TCase& C : Cases) {
    QStringList Expected;
    for (const QString& E : C.Expected) Expected.append(R + E);
    // The list starts with a stale entry so the check shows EnumPath clears it before filling.
    QStringList List = {"stale entry"};
    M.EnumPath(List, C.Path, C.Flag);
    EXPECT_EQ(List, Expected) << C.Id;
  }
}

TEST_F(ManagerFolderTest, EnumExpandGivesUniqueSortedRelativeNames) {
  QStringList List = {R + "T/Image/", R + "B/frame/", R + "B/Image/", R + "B2/Frame/", R + "A/x/"};
  M.EnumExpand(List, mffBase | mffTemp);
  // T/Image/ and B/Image/ merge into one "Image/"; "frame/" and "Frame/" merge too, case ignored,
  // and order ignores case so "frame/" precedes "Image/"; A/x/ lies under no flagged kind and
  // stays absolute.
  EXPECT_EQ(List, QStringList({R + "A/x/", "frame/", "Image/"}));
}

TEST_F(ManagerFolderTest, FindFileSearchesEveryDepthInVisitingOrder) {
  EXPECT_EQ(M.FindFile("b.png", {mffBase}), R + "B/Frame/sub2/deep/b.png");
  // Only the file name counts, so "Other/b.png" is found as b.png, and the temporary copy wins
  // over the base one.
  EXPECT_EQ(M.FindFile("Other/b.png", mffBase | mffTemp), R + "T/Frame/sub2/deep/b.png");
  EXPECT_EQ(M.FindFile("y.png", {mffBase}), R + "B2/Image/y.png");
  EXPECT_EQ(M.FindFile("B.png", {mffBase}), QString()) << "the name must match exactly";
  EXPECT_EQ(M.FindFile("none.png", mffBase | mffTemp | mffAdvance), QString());
}

TEST_F(ManagerFolderTest, SynchronizationCopiesMissingOrEmptyDefaultsOnce) {
  const QString Target = R + "A/Preset.son";
  ASSERT_TRUE(WriteFileAtomic(R + "B/Preset.son", "default"));
  // The base default is copied into the advance folder because no target exists there yet.
  M.Synchronization("Preset.son", {mffBase}, {mffAdvance});
  EXPECT_TRUE(ExistFile(Target));
  ASSERT_TRUE(WriteFileAtomic(Target, "edited by the user"));
  // A second call keeps the user's edit.
  M.Synchronization("Preset.son", {mffBase}, {mffAdvance});
  QFile F(Target);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), QByteArray("edited by the user"));
  F.close();

  ASSERT_TRUE(WriteFileAtomic(Target, {}));  // an empty file, as an interrupted copy once left
  // An empty target counts as missing, so the default is copied over it.
  M.Synchronization("Preset.son", {mffBase}, {mffAdvance});
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), QByteArray("default"));

  // The source exists in no base folder.
  M.Synchronization("Config/Missing.son", {mffBase}, {mffAdvance});
  EXPECT_FALSE(QFileInfo::exists(R + "A/Config/Missing.son")) << "a failed copy leaves no empty target";
}

// ---- temporary folders ----

TEST(TempFolderTest, PrivateUniqueAndRemovedWithoutFollowingLinks) {
  QTemporaryDir Parent, Outside;
  ASSERT_TRUE(WriteFileAtomic(Outside.filePath("keep.txt"), "keep"));
  QString Path;
  {
    // Two folders made in the same parent get distinct paths.
    TTempFolder A(Parent.path()), B(Parent.path());
    ASSERT_TRUE(A.IsValid());
    ASSERT_TRUE(B.IsValid());
    EXPECT_NE(A.Path(), B.Path());
    Path = A.Path();
    struct stat St {};
    ASSERT_EQ(::lstat(QFile::encodeName(Path).constData(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0700u);
    // The name starts with "mozaro-", the user id and the process id, the fields CleanStale reads
    // to judge ownership and liveness.
    EXPECT_TRUE(QDir(Path).dirName().startsWith(QStringLiteral("mozaro-%1-%2-").arg(getuid()).arg(getpid())));
    // A link to another folder and a file inside show that removal on destruction deletes the link
    // without entering it.
    ASSERT_TRUE(QFile::link(Outside.path(), Path + "link"));
    ASSERT_TRUE(WriteFileAtomic(Path + "Project.son", "x"));
  }
  EXPECT_FALSE(QFileInfo::exists(Path));
  EXPECT_TRUE(ExistFile(Outside.filePath("keep.txt")));
  // The parent is left empty.
  EXPECT_EQ(QDir(Parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(TempFolderTest, CleanStaleRemovesOnlyOurFoldersOfDeadProcesses) {
  QTemporaryDir Parent, Outside;
  const QString P = FolderNormalize(Parent.path());
  // The child exits at once; once reaped, its pid belongs to no live process.
  const pid_t Child = fork();
  if (Child == 0) _exit(0);
  ASSERT_GT(Child, 0);
  ASSERT_EQ(waitpid(Child, nullptr, 0), Child);
  const QString Uid = QString::number(getuid());
  // Dead pairs our user id with the dead pid; Alive uses this process's pid, OtherUser another
  // user id, Odd a three-letter suffix, and Link is a well-formed name that is a link to another
  // folder.
  const QString Dead = QStringLiteral("mozaro-%1-%2-abcDEF").arg(Uid).arg(Child);
  const QString Alive = QStringLiteral("mozaro-%1-%2-abcDEF").arg(Uid).arg(getpid());
  const QString OtherUser = QStringLiteral("mozaro-%1-%2-abcDEF").arg(getuid() + 1).arg(Child);
  const QString Odd = QStringLiteral("mozaro-%1-%2-abc").arg(Uid).arg(Child);
  const QString Link = QStringLiteral("mozaro-%1-%2-zzzzzz").arg(Uid).arg(Child);
  for (const QString& Name : {Dead, Alive, OtherUser, Odd}) ASSERT_TRUE(CreateFolder(P + Name));
  ASSERT_TRUE(WriteFileAtomic(P + Dead + "/Project.son", "x"));
  ASSERT_TRUE(WriteFileAtomic(Outside.filePath("keep.txt"), "keep"));
  ASSERT_TRUE(QFile::link(Outside.path(), P + Link));

  // Only Dead is removed and counted; the link stays, and so does the file in its target.
  EXPECT_EQ(TTempFolder::CleanStale(P), 1);
  QStringList Left = QDir(P).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
  // Both lists are sorted so the comparison ignores the listing's order.
  Left.sort();
  QStringList Expected = {Alive, OtherUser, Odd, Link};
  Expected.sort();
  EXPECT_EQ(Left, Expected);
  EXPECT_TRUE(ExistFile(Outside.filePath("keep.txt")));
}

}  // namespace
}  // namespace mozaro
