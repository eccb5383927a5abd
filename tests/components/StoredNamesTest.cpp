/*
 * Checks how a bitmap's file name becomes the name written into a saved tree and the list of files
 * packed with it, and how a stored name is resolved back to a file. The fixture builds base, user
 * and temporary data folders inside a scratch folder, writes the same small JPEG into several of
 * them, and installs them in the folder manager so each test sees only these files. The previous
 * folder lists are restored after each test. Each test sets a name on a TGR32_Bitmap and compares
 * GetUsesFile, SaveSonTags, LoadSonTags and the saved-name accessors with the folder the file lies
 * in.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestImages.h"
#include "components/TGR32_Bitmap.h"
#include "raster/TResampler.h"
#include "storage/Archive.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

namespace mozaro {
namespace {

using namespace test;

/// Base, user and temporary data folders in a scratch folder, installed in the program's
/// folder manager for the test and restored afterwards.
class StoredNamesTest : public ::testing::Test {
 protected:
  // The missing-file list and report flag are program-wide, so they are reset here; later tests
  // assert the list's exact size and that the flag turned true. The folder lists are saved before
  // they are replaced so TearDown can put them back.
  void SetUp() override {
    RegisterRasterClasses();
    ClearMissingFileList();
    SetMissingFileReport(false);
    TManagerFolder& M = ManagerFolder();
    SavedBase = M.BaseFolder();
    SavedAdvance = M.AdvanceFolder();
    SavedTemp = M.TempFolder();
    // Each folder path ends in a slash, so expected names below are built by plain concatenation,
    // e.g. Base + "Frame/a.jpg".
    Base = Folder(QStringLiteral("Data/"));
    Advance = Folder(QStringLiteral("User/"));
    Temp = Folder(QStringLiteral("Temp/"));
    M.BaseFolder() = QStringList{Base};
    M.AdvanceFolder() = QStringList{Advance};
    M.TempFolder() = QStringList{Temp};
    // All files hold the same JPEG bytes. "shared.jpg" exists in both the base and temporary
    // folders so the lookup order can be seen, and "outside/photo.jpg" lies in the scratch folder
    // but in none of the data folders.
    Picture = Jpeg(Quadrants(8, 8));
    Put(Base + QStringLiteral("Frame/a.jpg"));
    Put(Base + QStringLiteral("Image/Blank.png"));
    Put(Base + QStringLiteral("shared.jpg"));
    Put(Temp + QStringLiteral("shared.jpg"));
    Put(Advance + QStringLiteral("Mask/m.jpg"));
    Put(Root.filePath(QStringLiteral("outside/photo.jpg")));
  }
  // Only the folder lists need restoring; the scratch files go away with Root when the fixture is
  // destroyed.
  void TearDown() override {
    TManagerFolder& M = ManagerFolder();
    M.BaseFolder() = SavedBase;
    M.AdvanceFolder() = SavedAdvance;
    M.TempFolder() = SavedTemp;
  }
  // Creates Name under the scratch folder and returns its absolute path with a trailing slash.
  QString Folder(const QString& Name) {
    QDir().mkpath(Root.filePath(Name));
    return QDir(Root.filePath(Name)).absolutePath() + u'/';
  }
  // Parent folders are created first because WriteBytes gets a full path. A failed ASSERT here
  // returns only from this helper, not from the calling test.
  void Put(const QString& Path) {
    QDir().mkpath(QFileInfo(Path).absolutePath());
    ASSERT_TRUE(WriteBytes(Path, Picture));
  }
  /// A bitmap after reading a tree whose "Name" is Value.
  static QString Loaded(TGR32_Bitmap& B, const QString& Value) {
    // Builds a one-item tree shaped like a saved picture and reads it into B, so the caller sees
    // the name the load resolved.
    TSonTag Tag(QStringLiteral("Picture"));
    Tag.Add(QStringLiteral("Name"), Value);
    B.LoadSonTags(Tag);
    return B.Name();
  }

  QTemporaryDir Root;
  QString Base, Advance, Temp;
  QByteArray Picture;
  QStringList SavedBase, SavedAdvance, SavedTemp;
};

// A base-folder file yields no packed files and no old saved name, and the tree holds one item
// with the name relative to the base folder. Loading that tree resolves it back to the absolute
// path.
TEST_F(StoredNamesTest, LibraryFilesAreNotPackedAndKeepTheirRelativeName) {
  TGR32_Bitmap B;
  B.SetName(Base + QStringLiteral("Frame/a.jpg"));
  QStringList Uses;
  B.GetUsesFile(Uses);
  EXPECT_TRUE(Uses.isEmpty());
  EXPECT_EQ(B.GetOldSavedName(), QString());
  TSonTag Tag(QStringLiteral("Picture"));
  B.SaveSonTags(Tag);
  ASSERT_EQ(Tag.Count(), 1);
  EXPECT_EQ(Tag.Items(0).Name(), QStringLiteral("Name"));
  EXPECT_EQ(Tag.Items(0).Value(), QStringLiteral("Frame/a.jpg"));

  // Read back, the relative name finds the file again.
  TGR32_Bitmap C;
  C.LoadSonTags(Tag);
  EXPECT_EQ(C.Name(), Base + QStringLiteral("Frame/a.jpg"));

  // A file of the user's data folder keeps its name relative to that folder in the tree.
  TGR32_Bitmap U;
  U.SetName(Advance + QStringLiteral("Mask/m.jpg"));
  EXPECT_EQ(U.GetNewSavedName(), QStringLiteral("Mask/m.jpg"));
}

// A file outside all data folders is listed twice: first its own path, then the generated stored
// name plus the source's extension, which is its name in the archive. SaveSonTags puts the given
// prefix in front of that archive name.
TEST_F(StoredNamesTest, UserFilesArePackedUnderAGeneratedName) {
  TGR32_Bitmap B;
  const QString Photo = Root.filePath(QStringLiteral("outside/photo.jpg"));
  B.SetName(Photo);
  QStringList Uses;
  B.GetUsesFile(Uses);
  ASSERT_EQ(Uses.size(), 2);
  EXPECT_EQ(Uses[0], Photo);
  EXPECT_EQ(Uses[1], B.StoredName() + QStringLiteral(".jpg"));
  TSonTag Tag(QStringLiteral("Picture"));
  B.SaveSonTags(Tag, QStringLiteral("prefix/"));
  EXPECT_EQ(Tag.Items(0).Value(), QStringLiteral("prefix/") + B.StoredName() + QStringLiteral(".jpg"));
}

TEST_F(StoredNamesTest, StoredNamesAreValidArchiveNamesWhateverTheFileIsCalled) {
  // PNG bytes made in memory, so several cases hold PNG data under names that do not say so.
  const QByteArray Png = [] {
    QImage I(4, 3, QImage::Format_ARGB32);
    I.fill(0x80FF0000u);
    QByteArray B;
    QBuffer Buffer(&B);
    Buffer.open(QIODevice::WriteOnly);
    I.save(&Buffer, "PNG");
    return B;
  }();
  struct TCase {
    QString File;       // below the scratch folder
    QByteArray Bytes;
    QString Extension;  // of the stored name
  };
  // A 200-character stem, used as a long file name and, cut to 40 characters, as a long extension.
  const QString Long = QString(200, u'x');
  // Going by the expected extensions, a recognised image extension is kept with its case (".JPG").
  // A missing or unusual one is replaced by one matching the data, e.g. "wine v1.2 final" holding
  // JPEG gives ".jpg" and "закат.джпег" holding PNG gives ".png". Bytes that are not an image get
  // no extension at all.
  const std::vector<TCase> Cases = {
      {QStringLiteral("outside/life.jpg"), Picture, QStringLiteral(".jpg")},
      {QStringLiteral("outside/IMG_0001.JPG"), Picture, QStringLiteral(".JPG")},
      {QStringLiteral("outside/wine v1.2 final"), Picture, QStringLiteral(".jpg")},
      {QStringLiteral("outside/закат.JPEG~"), Picture, QStringLiteral(".jpg")},
      {QStringLiteral("outside/закат.джпег"), Png, QStringLiteral(".png")},
      {QStringLiteral("outside/no extension"), Png, QStringLiteral(".png")},
      {QStringLiteral("outside/noextension"), Png, QStringLiteral(".png")},
      {QStringLiteral("outside/dots...jpg.."), Picture, QStringLiteral(".jpg")},
      {QStringLiteral("outside/") + Long + QStringLiteral(".jpg"), Picture, QStringLiteral(".jpg")},
      {QStringLiteral("outside/photo.") + Long.left(40), Picture, QStringLiteral(".jpg")},
      {QStringLiteral("outside/text.doc x"), QByteArray("not an image"), QString()},
      // The user's data folder: relative names that cannot be archive names get a generated one.
      {QStringLiteral("User/Clipart/Моё/mine.jpg"), Picture, QStringLiteral(".jpg")},
      {QStringLiteral("User/Clipart/Mine/my photo.jpg"), Picture, QStringLiteral(".jpg")},
  };
  // Generated names must all differ, compared without case, because all cases are packed in the
  // same run.
  QStringList Seen;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File.toStdString());
    const QString Path = Root.filePath(C.File);
    QDir().mkpath(QFileInfo(Path).absolutePath());
    ASSERT_TRUE(WriteBytes(Path, C.Bytes));
    TGR32_Bitmap B;
    B.SetName(Path);
    QStringList Uses;
    B.GetUsesFile(Uses);
    ASSERT_EQ(Uses.size(), 2);
    EXPECT_EQ(Uses[0], Path);
    EXPECT_TRUE(IsValidArchivePath(Uses[1])) << Uses[1].toStdString();
    EXPECT_EQ(Uses[1], B.StoredName() + C.Extension);
    EXPECT_FALSE(Seen.contains(Uses[1], Qt::CaseInsensitive));
    Seen.append(Uses[1]);
  }
}

// A user-folder file is packed under its path relative to that folder instead of a generated name,
// while a base-folder file still yields nothing to pack.
TEST_F(StoredNamesTest, UserDataFolderFilesArePackedUnderTheirRelativeName) {
  TGR32_Bitmap U;
  U.SetName(Advance + QStringLiteral("Mask/m.jpg"));
  QStringList Uses;
  U.GetUsesFile(Uses);
  EXPECT_EQ(Uses, QStringList({Advance + QStringLiteral("Mask/m.jpg"), QStringLiteral("Mask/m.jpg")}));
  // A shipped file of the same relative name is still never packed.
  Uses.clear();
  TGR32_Bitmap L;
  L.SetName(Base + QStringLiteral("Frame/a.jpg"));
  L.GetUsesFile(Uses);
  EXPECT_TRUE(Uses.isEmpty());
}

// With bfReplacedToBlank set, the bitmap's own name no longer counts. There is no old saved name,
// the new saved name is the blank picture relative to the base folder, and nothing is packed.
TEST_F(StoredNamesTest, BlankPlaceholder) {
  TGR32_Bitmap B;
  B.SetName(Root.filePath(QStringLiteral("outside/photo.jpg")));
  B.SetFlags(TGR32_BitmapFlags{TGR32_BitmapFlag::bfReplacedToBlank});
  EXPECT_EQ(B.GetOldSavedName(), QString());
  EXPECT_EQ(B.GetNewSavedName(), QStringLiteral("Image/Blank.png"));
  EXPECT_EQ(B.GetNormalizeName(), Base + QStringLiteral("Image/Blank.png"));
  QStringList Uses;
  B.GetUsesFile(Uses);
  EXPECT_TRUE(Uses.isEmpty());
}

// The "$DataFolder$" prefix is matched in any case and with back-slashes and stands for the base
// folder. A plain relative name present in both the temporary and base folders resolves to the
// temporary copy. One present only in the user folder resolves there. The resolved file loads and
// nothing is recorded as missing.
TEST_F(StoredNamesTest, NamesResolveInsideTheDataFoldersTemporaryFirst) {
  TGR32_Bitmap B;
  EXPECT_EQ(Loaded(B, QStringLiteral("$DataFolder$Frame/a.jpg")), Base + QStringLiteral("Frame/a.jpg"));
  EXPECT_EQ(Loaded(B, QStringLiteral("$datafolder$\\Frame\\a.jpg")), Base + QStringLiteral("Frame/a.jpg"));
  EXPECT_EQ(Loaded(B, QStringLiteral("shared.jpg")), Temp + QStringLiteral("shared.jpg"));  // RF-04
  EXPECT_EQ(Loaded(B, QStringLiteral("Mask/m.jpg")), Advance + QStringLiteral("Mask/m.jpg"));
  EXPECT_TRUE(B.LoadImageEn(B.Name()));
  EXPECT_TRUE(MissingFileList().isEmpty());
}

// Each name that leaves the data folders, or points at something that is not a regular file, is
// recorded once as missing and sets the report flag. It cannot be loaded or measured, is not
// packed, and is written back into the tree as the bitmap's name.
TEST_F(StoredNamesTest, RF_NamesLeavingTheDataFoldersAreMissingAndNeverPacked) {
  const QString Outside = Root.filePath(QStringLiteral("outside/photo.jpg"));
  // The link in the base folder points at the outside photo, and the FIFO is a special file; both
  // carry image names, so only what they are tells them apart.
  ASSERT_EQ(::symlink(QFile::encodeName(Outside).constData(), QFile::encodeName(Base + QStringLiteral("link.jpg")).constData()), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(Base + QStringLiteral("fifo.jpg")).constData(), 0600), 0);
  const struct {
    const char* Id;
    QString Value;
  } Cases[] = {
      {"RF-01", Outside},                                        // absolute path to a readable file
      {"RF-01", QStringLiteral("/etc/passwd")},
      {"RF-02", QStringLiteral("Frame/../../outside/photo.jpg")},  // ".." out of the data folder
      {"RF-02", QStringLiteral("$DataFolder$/../outside/photo.jpg")},
      {"RF-03", QStringLiteral("link.jpg")},                     // a link leading out
      {"RF-03", QStringLiteral("fifo.jpg")},                     // not a regular file
      {"RF-03", QStringLiteral("Frame")},                        // a folder
  };
  // Cleared per case so the size-one check counts only this case's name.
  for (const auto& C : Cases) {
    ClearMissingFileList();
    TGR32_Bitmap B;
    Loaded(B, C.Value);
    EXPECT_EQ(MissingFileList().size(), 1) << C.Id << " " << C.Value.toStdString();
    EXPECT_TRUE(MissingFileReport());
    // Never opened: loading the name fails even when the file is readable.
    EXPECT_FALSE(B.LoadImageEn(B.Name())) << C.Id;
    EXPECT_EQ(B.LoadImageEnSize(B.Name()), (TPoint{0, 0})) << C.Id;
    // Never packed, and the tree keeps the text it had.
    QStringList Uses;
    B.GetUsesFile(Uses);
    EXPECT_TRUE(Uses.isEmpty()) << C.Id;
    TSonTag Tag(QStringLiteral("Picture"));
    B.SaveSonTags(Tag);
    EXPECT_EQ(Tag.Items(0).Value(), B.Name()) << C.Id;
  }
}

// A blank picture placed in the temporary folder is ignored: the placeholder resolves against the
// base folder even though ordinary names look in the temporary folder first.
TEST_F(StoredNamesTest, RF05_BlankPlaceholderResolvesAgainstTheBaseFolder) {
  Put(Temp + QStringLiteral("Image/Blank.png"));  // a project's own file of that name does not count
  TGR32_Bitmap B;
  B.SetFlags(TGR32_BitmapFlags{TGR32_BitmapFlag::bfReplacedToBlank});
  EXPECT_EQ(B.GetNormalizeName(), Base + QStringLiteral("Image/Blank.png"));
}

}  // namespace
}  // namespace mozaro
