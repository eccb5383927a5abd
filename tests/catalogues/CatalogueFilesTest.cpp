// Locating catalogue files in the data folders: the user's copy, the shipped default, empty copies.
#include "catalogues/CatalogueFiles.h"

#include "catalogues/TManagerProject.h"
#include "storage/TManagerFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace mozaro {
namespace {

/// Points the program-wide folder manager at a base and a user folder of its own, and back afterwards.
class CatalogueFilesTest : public ::testing::Test {
 protected:
  // Gives the program-wide folder manager one base and one user folder inside a temporary folder,
  // so lookups can only find files the test wrote. Base and User end in a slash, so Base +
  // "Config" names a subfolder.
  void SetUp() override {
    ASSERT_TRUE(Temp.isValid());
    Base = Temp.filePath("base/");
    User = Temp.filePath("user/");
    ASSERT_TRUE(QDir().mkpath(Base + "Config"));
    ASSERT_TRUE(QDir().mkpath(User));
    // ManagerFolder() hands out references to lists that every test shares. The three lists are
    // kept here in the order base, advance, temp, and TearDown writes them back in that order.
    Saved[0] = ManagerFolder().BaseFolder();
    Saved[1] = ManagerFolder().AdvanceFolder();
    Saved[2] = ManagerFolder().TempFolder();
    ManagerFolder().BaseFolder() = QStringList{Base};
    ManagerFolder().AdvanceFolder() = QStringList{User};
    ManagerFolder().TempFolder().clear();
    // The shipped default that the tests find. Its Depth of 3 lets the projects test tell that a
    // copy of this file was read.
    Put(Base + "Config/Projects.son", "<t n=\"ManagerProject\"><t n=\"Depth\" v=\"3\"/></t>");
  }
  void TearDown() override {
    ManagerFolder().BaseFolder() = Saved[0];
    ManagerFolder().AdvanceFolder() = Saved[1];
    ManagerFolder().TempFolder() = Saved[2];
  }
  // Makes the parent folders, then writes Bytes over any old content. A failed ASSERT here returns
  // from Put only, not from the test.
  static void Put(const QString& Path, const QByteArray& Bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Path).path()));
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
  }
  // A missing or unreadable file reads as empty bytes.
  static QByteArray Get(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }

  QTemporaryDir Temp;
  QString Base;
  QString User;
  QStringList Saved[3];
};

// With no folder given, the English language folder is used. A folder written with backslashes
// comes out with forward slashes.
TEST_F(CatalogueFilesTest, LanguageFileNames) {
  EXPECT_EQ(LanguageFileName(PresetFileName), "Language/Eng/Preset.son");
  EXPECT_EQ(LanguageFileName(PrintPresetFileName, u"Language\\Rus\\"), "Language/Rus/PrintPreset.son");
}

// The first call copies the base default into the user folder and returns the copy's path. After
// an edit is saved there, a second call returns the same path and leaves the edited bytes in
// place.
TEST_F(CatalogueFilesTest, TheUserCopyIsMadeOnceAndThenKept) {
  const QString Path = UserCatalogueFile(ProjectsFileName.toString());
  EXPECT_EQ(Path, User + "Config/Projects.son");
  EXPECT_EQ(Get(Path), Get(Base + "Config/Projects.son"));

  TManagerProject M;
  M.LoadSon(Path);
  EXPECT_EQ(M.Depth(), 3);
  M.AddProject("/mine.cpf");
  ASSERT_TRUE(M.SaveSon());
  const QByteArray Mine = Get(Path);
  EXPECT_EQ(UserCatalogueFile(ProjectsFileName.toString()), Path);
  EXPECT_EQ(Get(Path), Mine) << "an existing user copy is never overwritten";
}

// FindCatalogueFile passes over a zero-byte user copy, and UserCatalogueFile replaces it with the
// default. After that, the user copy is the one found.
TEST_F(CatalogueFilesTest, AnEmptyUserCopyCountsAsMissing) {
  Put(User + "Config/Projects.son", {});
  EXPECT_EQ(FindCatalogueFile(ProjectsFileName.toString()), Base + "Config/Projects.son");
  const QString Path = UserCatalogueFile(ProjectsFileName.toString());
  EXPECT_EQ(Get(Path), Get(Base + "Config/Projects.son"));
  EXPECT_EQ(FindCatalogueFile(ProjectsFileName.toString()), Path);
}

// FindCatalogueFile only looks: it returns the base file without copying it. A name found in
// neither folder gives an empty string.
TEST_F(CatalogueFilesTest, FindingReadsNothingIntoTheUserFolder) {
  EXPECT_EQ(FindCatalogueFile(ProjectsFileName.toString()), Base + "Config/Projects.son");
  EXPECT_FALSE(QFileInfo::exists(User + "Config/Projects.son"));
  EXPECT_TRUE(FindCatalogueFile(LanguageFileName(PresetFileName)).isEmpty());
}

}  // namespace
}  // namespace mozaro
