// Recent projects and the tag list: the lists, their files, damaged files.
#include "catalogues/TManagerProject.h"
#include "catalogues/TManagerTag.h"

#include "storage/SonFile.h"
#include "storage/TSonTag.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace mozaro {
namespace {

class ManagerProjectTest : public ::testing::Test {
 protected:
  QString Write(const QString& Name, const TSonTag& Root) {
    const QString Path = Temp.filePath(Name);
    EXPECT_TRUE(SaveSonFile(Path, Root));
    return Path;
  }
  QString WriteBytes(const QString& Name, const QByteArray& Bytes) {
    const QString Path = Temp.filePath(Name);
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
    return Path;
  }
  // Builds a projects file with an optional Depth tag, left out when Depth is null, and Project
  // tags in the given order, oldest first.
  static TSonTag ProjectsFile(const char* Depth, const QStringList& Oldest) {
    TSonTag Root("ManagerProject");
    if (Depth) Root.Add("Depth", Depth);
    for (const QString& P : Oldest) Root.Add("Project", P);
    return Root;
  }

  QTemporaryDir Temp;
};

// AddProject puts the new name on top and removes an earlier entry equal to it ignoring letter
// case. It drops the oldest entries beyond the depth (5 here, so /1 goes when /6 arrives). Names
// that are blank after trimming are ignored; other names are stored as given.
TEST_F(ManagerProjectTest, AddingKeepsTheMostRecentFirstUniqueAndBounded) {
  struct TCase {
    const char* What;
    QStringList Adds;
    QStringList Expected;
  };
  const TCase Cases[] = {
      {"five then a sixth", {"/1", "/2", "/3", "/4", "/5", "/6"}, {"/6", "/5", "/4", "/3", "/2"}},
      {"third moves to the top", {"/a", "/b", "/c", "/d", "/b"}, {"/b", "/d", "/c", "/a"}},
      {"other letter case replaces the spelling", {"/x/P.cpf", "/y", "/X/p.CPF"}, {"/X/p.CPF", "/y"}},
      {"blank names add nothing", {"/a", "", "   ", "\t"}, {"/a"}},
      {"kept untrimmed", {" /a "}, {" /a "}},
  };
  for (const TCase& C : Cases) {
    TManagerProject M;
    for (const QString& A : C.Adds) M.AddProject(A);
    EXPECT_EQ(M.List(), C.Expected) << C.What;
  }
}

// A new depth trims nothing until the next AddProject. At 0 or below, that addition empties the
// list, the new name included.
TEST_F(ManagerProjectTest, DepthZeroOrBelowEmptiesTheListAtTheNextAddition) {
  for (const int Depth : {0, -3}) {
    TManagerProject M;
    M.AddProject("/a");
    M.SetDepth(Depth);
    EXPECT_EQ(M.Count(), 1);
    M.AddProject("/b");
    EXPECT_EQ(M.Count(), 0) << Depth;
  }
}

// The list is newest first, while the file holds Depth 5 and the projects oldest first. SaveSon to
// a path leaves Name empty, but LoadSon sets it.
TEST_F(ManagerProjectTest, SavesOldestFirstAndReadsBackInTheSameOrder) {
  TManagerProject M;
  for (const char* P : {"C", "B", "A"}) M.AddProject(P);
  ASSERT_EQ(M.List(), (QStringList{"A", "B", "C"}));
  const QString Path = Temp.filePath("Projects.son");
  ASSERT_TRUE(M.SaveSon(Path));
  EXPECT_TRUE(M.Name().isEmpty()) << "saving does not adopt the name";

  TSonTag OnDisk;
  ASSERT_TRUE(LoadSonFile(Path, OnDisk));
  EXPECT_TRUE(OnDisk.SameTree(ProjectsFile("5", {"C", "B", "A"})));

  TManagerProject Read;
  EXPECT_TRUE(Read.LoadSon(Path));
  EXPECT_EQ(Read.Name(), Path);
  EXPECT_EQ(Read.List(), (QStringList{"A", "B", "C"}));
  // A second read re-adds each project. Matches move to the top instead of doubling, so the list
  // is unchanged.
  Read.LoadSon(Path);
  EXPECT_EQ(Read.List(), (QStringList{"A", "B", "C"})) << "reading twice changes nothing";

  // A read into a list that holds other entries puts the file's entries on top.
  TManagerProject Mixed;
  Mixed.AddProject("Z");
  Mixed.AddProject("b");
  // The file's C, B and A are added in that order on top of Z and b. B replaces b, which gives A,
  // B, C, Z.
  Mixed.LoadSon(Path);
  EXPECT_EQ(Mixed.List(), (QStringList{"A", "B", "C", "Z"}));
}

// The file's depth applies before its projects are added, so of 1 to 4 only the newest two stay.
TEST_F(ManagerProjectTest, TheDepthOfTheFileLimitsWhatIsRead) {
  TManagerProject M;
  M.LoadSon(Write("d2.son", ProjectsFile("2", {"1", "2", "3", "4"})));
  EXPECT_EQ(M.Depth(), 2);
  EXPECT_EQ(M.List(), (QStringList{"4", "3"}));
}

// SaveSon with no path fails before any read, and after a read it writes to that file.
TEST_F(ManagerProjectTest, SaveWithoutNameWritesTheFileLastRead) {
  const QString Path = Write("p.son", ProjectsFile("5", {"/old"}));
  TManagerProject M;
  EXPECT_FALSE(M.SaveSon()) << "no name yet";
  M.LoadSon(Path);
  M.AddProject("/new");
  ASSERT_TRUE(M.SaveSon());
  TManagerProject Read;
  Read.LoadSon(Path);
  EXPECT_EQ(Read.List(), (QStringList{"/new", "/old"}));
}

// The foreign file carries Depth and Project tags that would change the list if its root name were
// accepted.
TEST_F(ManagerProjectTest, DamagedFilesChangeNothing) {
  TSonTag Foreign("ManagerPreset");
  Foreign.Add("Depth", "2");
  Foreign.Add("Project", "/intruder");
  const std::pair<const char*, QString> Cases[] = {
      {"wrong root", Write("foreign.son", Foreign)},
      {"empty", WriteBytes("empty.son", {})},
      {"blank", WriteBytes("blank.son", "  \n")},
      {"malformed", WriteBytes("bad.son", "<t n=\"ManagerProject\"><t n=\"Depth\" v=\"2\">")},
      {"missing", Temp.filePath("none.son")},
  };
  // Each damaged file answers true yet keeps the depth, the list and the empty name, and sets
  // LastError.
  for (const auto& [What, Path] : Cases) {
    TManagerProject M;
    M.SetDepth(7);
    M.AddProject("/kept");
    EXPECT_TRUE(M.LoadSon(Path)) << What;
    EXPECT_EQ(M.Depth(), 7) << What;
    EXPECT_EQ(M.List(), QStringList{"/kept"}) << What;
    EXPECT_TRUE(M.Name().isEmpty()) << What;
    EXPECT_FALSE(M.LastError().isEmpty()) << What;
  }
}

// Depths that are not integers or that overflow keep the default 5. -1 is raised to 0, and
// 1000000000 is lowered to 100.
TEST_F(ManagerProjectTest, BadValuesAreSkippedOneByOne) {
  struct TCase {
    const char* Depth;
    int ExpectedDepth;
  };
  // A depth that is not an integer keeps the current one; extreme depths are bounded.
  const TCase Cases[] = {{"abc", 5}, {"", 5}, {"2.5", 5}, {"-1", 0}, {"1000000000", 100}, {"99999999999999999999", 5},
                         {"3", 3}};
  for (const TCase& C : Cases) {
    TManagerProject M;
    M.LoadSon(Write("depth.son", ProjectsFile(C.Depth, {"/a"})));
    EXPECT_EQ(M.Depth(), C.ExpectedDepth) << C.Depth;
    // With depth 0, the one project is dropped as it is added.
    EXPECT_EQ(M.Count(), C.ExpectedDepth > 0 ? 1 : 0) << C.Depth;
  }

  // Entries with a line break, a control character, more than MaxPathLength characters, or no text
  // are dropped one at a time. The two valid ones load oldest first, so /ok2 ends on top.
  const QString Long(TManagerProject::MaxPathLength + 1, u'a');
  TManagerProject M;
  M.LoadSon(Write("entries.son", ProjectsFile("5", {"/ok1", "/bad\nline", Long, "", "/bell\x07", "/ok2"})));
  EXPECT_EQ(M.List(), (QStringList{"/ok2", "/ok1"}));
}

// A save into a path below a regular file fails and sets LastError. It leaves both the list in
// memory and the bytes of the file read earlier unchanged.
TEST_F(ManagerProjectTest, ASaveThatFailsKeepsTheListAndTheOldFile) {
  const QString Path = Write("keep.son", ProjectsFile("5", {"/a"}));
  QFile Before(Path);
  ASSERT_TRUE(Before.open(QIODevice::ReadOnly));
  const QByteArray Old = Before.readAll();
  Before.close();

  TManagerProject M;
  M.LoadSon(Path);
  M.AddProject("/b");
  const QString Blocker = WriteBytes("blocker", "x");
  EXPECT_FALSE(M.SaveSon(Blocker + "/Projects.son"));
  EXPECT_FALSE(M.LastError().isEmpty());
  EXPECT_EQ(M.List(), (QStringList{"/b", "/a"}));
  QFile After(Path);
  ASSERT_TRUE(After.open(QIODevice::ReadOnly));
  EXPECT_EQ(After.readAll(), Old);
}

// ---------------------------------------------------------------- tag list

TEST_F(ManagerProjectTest, TagListRoundTripKeepsOrderDuplicatesAndAnyText) {
  // The tag list keeps name–value pairs in the order they were added, including duplicate names
  // and any characters.
  TManagerTag M;
  M.Add("Width", "10");
  M.Add("Width", "20");
  M.Add("name with blanks", " value with blanks ");
  M.Add("Empty", "");
  M.Add("Lines", "one\ntwo\t<&\"'>");
  const QString Path = Temp.filePath("Tags.son");
  ASSERT_TRUE(M.SaveSon(Path));

  TSonTag OnDisk;
  // This overload also checks the root name. Item 1 being Width = 20 shows that both duplicates
  // were saved in order.
  ASSERT_TRUE(LoadSonFile(Path, "ManagerTag", OnDisk));
  ASSERT_EQ(OnDisk.Count(), 5);
  EXPECT_EQ(OnDisk.Items(1).Name(), "Width");
  EXPECT_EQ(OnDisk.Items(1).Value(), "20");

  TManagerTag Read;
  Read.Add("First", "kept");
  // LoadSon appends after the entries already held, giving 1 + 5.
  EXPECT_TRUE(Read.LoadSon(Path));
  ASSERT_EQ(Read.Count(), 6) << "reading appends";
  EXPECT_EQ(Read.Items(0).Name(), "First");
  for (int I = 0; I < M.Count(); ++I) {
    EXPECT_EQ(Read.Items(I + 1).Name(), M.Items(I).Name());
    EXPECT_EQ(Read.Items(I + 1).Value(), M.Items(I).Value());
  }
  Read.Clear();
  EXPECT_EQ(Read.Count(), 0);
}

// Files with another root or no content read as success but add nothing. Saving under an empty
// name fails.
TEST_F(ManagerProjectTest, TagListIgnoresOtherFiles) {
  TSonTag Foreign("ManagerProject");
  Foreign.Add("Depth", "5");
  TManagerTag M;
  EXPECT_TRUE(M.LoadSon(Write("foreign.son", Foreign)));
  EXPECT_TRUE(M.LoadSon(WriteBytes("empty.son", {})));
  EXPECT_EQ(M.Count(), 0);
  EXPECT_FALSE(M.SaveSon({}));
}

}  // namespace
}  // namespace mozaro
