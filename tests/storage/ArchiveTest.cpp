// Archives: hostile and damaged inputs refused before anything is written, round trips, atomic writes.
#include "storage/Archive.h"

#include "storage/FileUtils.h"
#include "RawZip.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mozaro {
namespace {

using enum TArchiveError;

// ---- a ZIP writer that writes whatever it is told, lies included ----

using TZipItem = test::TRawEntry;
using test::Crc32Of;

// Copies the items into a raw archive description and builds the bytes from it, so each test can
// make archives with exactly the headers, sizes, CRCs and modes it sets, including ones that
// disagree with the data.
QByteArray MakeZip(const std::vector<TZipItem>& Items) {
  test::TRawZip Zip;
  Zip.Entries = Items;
  return test::BuildZip(Zip);
}

// Smallest project tag tree used here: a root tag with an empty Pages tag; many cases need a valid
// Project.son so that only the entry under test can cause a refusal.
const QByteArray Son = "<t n=\"TGR32_QvoProjectView\"><t n=\"Pages\"/></t>\n";
TZipItem ProjectSon() { return {"Project.son", Son, 8}; }
TZipItem Folder(QByteArray Name) {
  TZipItem Item{std::move(Name), {}};
  // The upper 16 bits of a ZIP entry's external attributes carry the Unix mode; setting the
  // directory type bit marks the entry as a folder.
  Item.External = uint32_t(S_IFDIR | 0755) << 16;
  return Item;
}
TZipItem Image(QByteArray Name, int Size = 300) {
  QByteArray Data(Size, Qt::Uninitialized);
  // The content depends only on Size, so two images of the same size have identical bytes; the
  // nested-name test relies on this when it compares an unpacked file with Image("x").Data.
  for (int I = 0; I < Size; ++I) Data[I] = char(I * 7 + 3);
  return {std::move(Name), Data};
}

bool WriteBytes(const QString& Path, const QByteArray& Data) {
  QFile F(Path);
  // Succeeds only when the file opens and every byte is written; a short write counts as failure.
  return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Data) == Data.size();
}
QByteArray ReadBytes(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}
/// Every path below Root, relative, sorted.
QStringList Tree(const QString& Root) {
  QStringList All;
  // Hidden and System entries are included so dot files, FIFOs and symlinks (even dangling ones)
  // all show up; a link or stray file left behind therefore makes the comparison fail.
  QDirIterator It(Root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) All.append(QDir(Root).relativeFilePath(It.next()));
  // Sorted so that tests compare against a fixed list whatever order the iterator returns.
  All.sort();
  return All;
}

/// A size-limited tmpfs for disk-full cases; mounting needs root, so a test without it skips visibly.
class TTmpfs {
 public:
  // A failed mount keeps FMounted false and records the errno text, which the tests print when
  // they skip.
  TTmpfs(const QString& Dir, const char* Size) : FDir(QFile::encodeName(Dir)) {
    const QByteArray Options = QByteArray("size=") + Size;
    FMounted = ::mount("tmpfs", FDir.constData(), "tmpfs", 0, Options.constData()) == 0;
    if (!FMounted) FError = std::strerror(errno);
  }
  ~TTmpfs() {
    // MNT_DETACH lets the unmount succeed even while the mount is still busy.
    if (FMounted) ::umount2(FDir.constData(), MNT_DETACH);
  }
  bool Mounted() const { return FMounted; }
  const char* Error() const { return FError; }

 private:
  QByteArray FDir;
  bool FMounted = false;
  const char* FError = "";
};

class ArchiveTest : public ::testing::Test {
 protected:
  // View is the extraction target; Outside is a sibling that any escape from View would reach, so
  // tests check that it stays empty.
  void SetUp() override {
    ASSERT_TRUE(Root.isValid());
    View = Root.filePath("view");
    Outside = Root.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(View));
    ASSERT_TRUE(QDir().mkpath(Outside));
  }
  // Archives are written into Root, not View, so the archive file itself never appears in
  // Tree(View).
  QString Put(const QString& Name, const QByteArray& Data) {
    const QString Path = Root.filePath(Name);
    EXPECT_TRUE(WriteBytes(Path, Data));
    return Path;
  }
  QTemporaryDir Root;
  QString View, Outside;
};

// ---- refusals, keyed by catalogue ID ----

struct TRefusal {
  const char* Id;
  std::function<std::vector<TZipItem>()> Items;
  TArchiveError Expected;  // aeNone here means "any refusal"
};

// Every case must fail to extract with a reason and leave both View and Outside empty.
// Verification from the path and from the bytes in memory must refuse it as well.
TEST_F(ArchiveTest, HostileArchivesAreRefusedBeforeAnythingIsWritten) {
  // A 300-byte entry name, used for the overlong-name case.
  const QByteArray Long(300, 'a');
  auto WithProject = [](const TZipItem& Item) { return std::vector<TZipItem>{ProjectSon(), Item}; };
  // Named returns a factory: each case builds its two-entry list only when the loop calls it.
  auto Named = [&](QByteArray Name) { return [=] { return WithProject(Image(Name)); }; };
  TZipItem Link = Image("photo.jpg");
  // The symlink mode in the upper attribute bits, with the link target stored as the entry data.
  Link.External = uint32_t(S_IFLNK | 0777) << 16;
  Link.Data = "/etc/passwd";
  TZipItem Device = Image("photo.jpg");
  Device.External = uint32_t(S_IFCHR | 0666) << 16;
  TZipItem Fifo = Image("photo.jpg");
  Fifo.External = uint32_t(S_IFIFO | 0666) << 16;
  TZipItem Encrypted = Image("photo.jpg");
  // Bit 0 of the ZIP general-purpose flags marks an encrypted entry.
  Encrypted.Flags = 1;
  TZipItem Bzip2 = Image("photo.jpg");
  // Compression method 12 is bzip2 in the ZIP format.
  Bzip2.Method = 12;
  TZipItem StoredLie = Image("photo.jpg");
  // The declared size (10) disagrees with the 300 stored bytes.
  StoredLie.Size = 10;
  TZipItem DeflateLie{"photo.jpg", QByteArray(4096, 'x'), 8};
  DeflateLie.Size = 100 << 20;  // a tiny stream claiming 100 MiB: no DEFLATE stream expands that far
  // 4096 bytes deflated but declared as 100, with the CRC of the first 100 bytes. A reader that
  // stops at the declared size would find a matching CRC, so only the surplus data gives the lie
  // away; any refusal is accepted.
  TZipItem Longer{"Project.son", QByteArray(4096, '<'), 8};
  Longer.Size = 100;
  Longer.Crc = Crc32Of(QByteArray(100, '<'));
  TZipItem Mismatch = Image("photo.jpg");
  // The local header carries a different name from the central directory entry.
  Mismatch.LocalName = QByteArray("other.jpg");
  // A Project.son that exists but holds zero bytes.
  TZipItem EmptySon{"Project.son", {}, 0};

  const std::vector<TRefusal> Cases = {
      {"AR-07 local and central names differ", [=] { return WithProject(Mismatch); }, aeInconsistent},
      {"AR-09 stored sizes disagree", [=] { return WithProject(StoredLie); }, aeSizeMismatch},
      {"AR-09 declared size impossible", [=] { return WithProject(DeflateLie); }, aeSizeMismatch},
      {"AR-09 data longer than declared", [=] { return std::vector<TZipItem>{Longer}; }, aeNone},
      {"AR-10 ../x", Named("../x"), aeBadName},
      {"AR-10 a/../../x", Named("a/../../x"), aeBadName},
      {"AR-10 /abs", Named("/etc/x"), aeBadName},
      {"AR-10 C:/x", Named("C:/x"), aeBadName},
      {"AR-10 backslashes", Named("a\\..\\..\\x"), aeBadName},
      {"AR-10 .", Named("."), aeBadName},
      {"AR-10 ..", Named(".."), aeBadName},
      {"AR-10 newline", Named("a\nb.jpg"), aeBadName},
      {"AR-10 control character", Named("a\x01.jpg"), aeBadName},
      {"AR-10 300-byte name", Named(Long), aeBadName},
      {"AR-10 leading dot", Named(".bashrc"), aeBadName},
      {"AR-10 device name", Named("CON"), aeBadName},
      {"AR-10 device name with extension", Named("nul.txt"), aeBadName},
      {"AR-10 non-ASCII", Named("ph\xc3\xb6to.jpg"), aeBadName},
      {"AR-10 absolute nested name", Named("/Clipart/a.jpg"), aeBadName},
      {"AR-11 nested .. segment", Named("Clipart/../../x.jpg"), aeBadName},
      {"AR-11 nested . segment", Named("Clipart/./x.jpg"), aeBadName},
      {"AR-11 empty segment", Named("Clipart//x.jpg"), aeBadName},
      {"AR-11 nested leading dot", Named("Clipart/.hidden/x.jpg"), aeBadName},
      {"AR-11 nested device name", Named("Clipart/CON/x.jpg"), aeBadName},
      {"AR-11 nested non-ASCII", Named("Clipart/\xc3\xb6/x.jpg"), aeBadName},
      {"AR-11 nested backslash", Named("Clipart\\x.jpg"), aeBadName},
      {"AR-11 17 levels", Named(QByteArray("a/").repeated(16) + "x.jpg"), aeBadName},
      {"AR-11 256 characters", Named("a/" + QByteArray(250, 'b') + ".jpg"), aeBadName},
      {"AR-11 a file inside a file",
       [=] {
         // "Clipart" is both a file and the folder of "Clipart/x.jpg".
         return std::vector<TZipItem>{ProjectSon(), Image("Clipart"), Image("Clipart/x.jpg")};
       },
       aeBadName},
      {"AR-11 a file inside a file, other case",
       [=] {
         // The file "Clipart/MINE" collides, ignoring case, with the folder "clipart/Mine" that
         // the first entry needs.
         return std::vector<TZipItem>{ProjectSon(), Image("clipart/Mine/x.jpg"), Image("Clipart/MINE")};
       },
       aeBadName},
      {"AR-11 nested folder entry with ..", [=] { return WithProject(Folder("a/../")); }, aeBadName},
      {"AR-12 nested symlink entry",
       [=] {
         TZipItem L = Link;
         L.Name = "Clipart/link.jpg";
         return WithProject(L);
       },
       aeNotRegularEntry},
      {"AR-15 nested case duplicate",
       [=] {
         // Nested names that differ only in case count as duplicates.
         return std::vector<TZipItem>{ProjectSon(), Image("Clipart/a.jpg"), Image("CLIPART/A.JPG")};
       },
       aeDuplicateName},
      {"AR-12 symlink entry", [=] { return WithProject(Link); }, aeNotRegularEntry},
      {"AR-13 device entry", [=] { return WithProject(Device); }, aeNotRegularEntry},
      {"AR-13 FIFO entry", [=] { return WithProject(Fifo); }, aeNotRegularEntry},
      {"AR-14 exact duplicate", [=] { return WithProject(ProjectSon()); }, aeNone},
      {"AR-15 case duplicate",
       [=] {
         // "project.SON" matches Project.son ignoring case, so the pair is a duplicate.
         return WithProject(TZipItem{"project.SON", Son, 8});
       },
       aeDuplicateName},
      {"AR-16 Project.son missing", [=] { return std::vector<TZipItem>{Image("photo.jpg")}; }, aeMissingRequired},
      {"AR-16 Project.son empty",
       [=] {
         // An empty Project.son counts as missing even when other entries are present.
         return std::vector<TZipItem>{EmptySon, Image("a.jpg")};
       },
       aeMissingRequired},
      {"AR-16 Project.son a folder", [=] { return std::vector<TZipItem>{Folder("Project.son/")}; }, aeMissingRequired},
      {"AR-21 encrypted entry", [=] { return WithProject(Encrypted); }, aeEncrypted},
      {"AR-22 bzip2 entry", [=] { return WithProject(Bzip2); }, aeUnsupportedMethod},
  };
  for (const TRefusal& C : Cases) {
    SCOPED_TRACE(C.Id);
    // The same case.cpf is overwritten for each case, so Root ends with only that file beside the
    // two folders.
    const QString Path = Put("case.cpf", MakeZip(C.Items()));
    const TArchiveResult R = ExtractArchive(Path, View);
    EXPECT_FALSE(R.Ok());
    if (C.Expected != aeNone) {
      EXPECT_EQ(R.Error, C.Expected) << R.Reason.toStdString();
    }
    EXPECT_FALSE(R.Reason.isEmpty());
    EXPECT_EQ(Tree(View), QStringList()) << "written into the view folder";
    EXPECT_EQ(Tree(Outside), QStringList()) << "written outside";
    // Extraction and both verification paths must agree that the archive is refused.
    EXPECT_FALSE(VerifyArchive(Path).Ok());
    const QByteArray Bytes = ReadBytes(Path);
    EXPECT_FALSE(VerifyArchiveData(Bytes.constData(), size_t(Bytes.size())).Ok());
  }
  // No helper or work file may remain in Root after all the cases.
  EXPECT_EQ(Tree(Root.path()), QStringList({"case.cpf", "outside", "view"}));
}

TEST_F(ArchiveTest, EncryptedArchivesGiveTheirOwnReason) {
  TZipItem Encrypted = Image("photo.jpg");
  Encrypted.Flags = 1;
  const TArchiveResult R = ExtractArchive(Put("e.cpf", MakeZip({ProjectSon(), Encrypted})), View);
  // The exact reason text is pinned, so an encrypted archive is reported differently from other
  // refusals.
  EXPECT_EQ(R.Reason, QStringLiteral("encrypted archives are not supported"));
}

TEST_F(ArchiveTest, FilesThatAreNoArchivesAreRefused) {
  // A valid two-entry archive that the truncated and padded cases are cut from or wrapped around.
  const QByteArray Valid = MakeZip({ProjectSon(), Image("a.jpg", 2000)});
  struct TCase {
    const char* Id;
    QByteArray Data;
  };
  const std::vector<TCase> Cases = {
      {"AR-01 text", "This is not a ZIP archive, just some text that is long enough.\n"},
      {"AR-01 PNG renamed", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\0')},
      {"AR-02 empty", {}},
      {"AR-02 one byte", "P"},
      {"AR-05 cut at 10 %", Valid.left(Valid.size() / 10)},
      {"AR-05 cut at 50 %", Valid.left(Valid.size() / 2)},
      {"AR-05 cut at 90 %", Valid.left(Valid.size() * 9 / 10)},
      {"AR-05 end record missing", Valid.left(Valid.size() - 22)},
      {"AR-06 trailing junk", Valid + QByteArray(64, 'J')},
      {"AR-06 prefix stub", QByteArray(64, 'P') + Valid},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Id);
    const TArchiveResult R = ExtractArchive(Put("bad.cpf", C.Data), View);
    EXPECT_FALSE(R.Ok());
    EXPECT_NE(R.Error, aeNone);
    EXPECT_EQ(Tree(View), QStringList());
  }
}

TEST_F(ArchiveTest, PathsThatAreNoRegularFilesAreRefusedWithoutBlocking) {
  const QString Fifo = Root.filePath("fifo.cpf");
  // Opening a FIFO for reading blocks until a writer appears, so this case also shows the check
  // runs before any read.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const QString ZeroLink = Root.filePath("zero.cpf");
  // A link to an endless device; it must be refused by its file type, not read.
  ASSERT_TRUE(QFile::link("/dev/zero", ZeroLink));
  const QString Sparse = Root.filePath("sparse.cpf");
  ASSERT_TRUE(WriteBytes(Sparse, {}));
  // A sparse file of 3 GiB (3 << 30 bytes) takes almost no disk space but has a size over the
  // archive cap.
  ASSERT_EQ(::truncate(QFile::encodeName(Sparse).constData(), off_t(3) << 30), 0);

  struct TCase {
    const char* Id;
    QString Path;
    TArchiveError Expected;
  };
  for (const TCase& C : {TCase{"AR-03 folder", Outside, aeNotRegularFile}, TCase{"AR-03 FIFO", Fifo, aeNotRegularFile},
                         TCase{"AR-03 link to /dev/zero", ZeroLink, aeNotRegularFile},
                         TCase{"AR-04 sparse 3 GiB", Sparse, aeArchiveTooLarge},
                         TCase{"missing file", Root.filePath("none.cpf"), aeCannotOpen}}) {
    SCOPED_TRACE(C.Id);
    // A missing file gives aeCannotOpen, which differs from the type and size refusals.
    EXPECT_EQ(ExtractArchive(C.Path, View).Error, C.Expected);
    EXPECT_EQ(Tree(View), QStringList());
  }
}

TEST_F(ArchiveTest, DamagedImageEntriesCountAsMissingAndDamagedProjectSonRefuses) {
  TZipItem BadCrc = Image("b.jpg");
  // Flipping the lowest CRC bit makes b.jpg fail its check while its data stays intact.
  BadCrc.Crc = Crc32Of(BadCrc.Data) ^ 1;
  TZipItem Short{"c.png", QByteArray(5000, 'c'), 8};
  Short.Size = 6000;  // the stream ends early
  // The CRC matches the full 6000 bytes, so only the early end of the 5000-byte stream shows the
  // damage.
  Short.Crc = Crc32Of(QByteArray(6000, 'c'));
  const TArchiveResult R = ExtractArchive(Put("m.cpf", MakeZip({ProjectSon(), Image("a.jpg"), BadCrc, Short})), View);
  // Damaged images do not fail the extraction: they are listed in R.Damaged and are not written to
  // the folder.
  ASSERT_TRUE(R.Ok()) << R.Reason.toStdString();
  EXPECT_EQ(R.Names, QStringList({"Project.son", "a.jpg"}));
  EXPECT_EQ(R.Damaged, QStringList({"b.jpg", "c.png"}));
  EXPECT_EQ(Tree(View), QStringList({"Project.son", "a.jpg"}));

  TZipItem BadSon = ProjectSon();
  BadSon.Crc = Crc32Of(Son) ^ 0x100;
  QTemporaryDir Second;
  // Project.son comes after a.jpg here, so a.jpg is already written when the damage is found.
  const TArchiveResult S = ExtractArchive(Put("s.cpf", MakeZip({Image("a.jpg"), BadSon})), Second.path());
  EXPECT_EQ(S.Error, aeDamaged);
  EXPECT_EQ(S.Entry, QStringLiteral("Project.son"));
  // Damage to Project.son refuses the whole archive, names that entry and removes what was written
  // before it.
  EXPECT_EQ(Tree(Second.path()), QStringList()) << "a.jpg, written before, is removed again";
}

TEST_F(ArchiveTest, FolderEntriesAreIgnoredAndExtraEntriesKeptFlatWithPrivateModes) {
  TZipItem Setuid = Image("run.sh");
  // The entry asks for setuid and mode 0777; the check below expects only owner read and write.
  Setuid.External = uint32_t(S_IFREG | S_ISUID | 0777) << 16;
  const TArchiveResult R =
      ExtractArchive(Put("d.cpf", MakeZip({ProjectSon(), Folder("a/"), Setuid, Image("inner.zip")})), View);
  ASSERT_TRUE(R.Ok()) << R.Reason.toStdString();
  // The folder entry "a/" creates nothing, and a ZIP inside the archive is kept as a plain file.
  EXPECT_EQ(Tree(View), QStringList({"Project.son", "inner.zip", "run.sh"}));
  struct stat St {};
  ASSERT_EQ(::stat(QFile::encodeName(View + "/run.sh").constData(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0600u);
}

TEST_F(ArchiveTest, AR11_ConfinedNestedNamesUnpackIntoPrivateFolders) {
  // The user's own data-folder files travel under their name relative to that folder.
  const TArchiveResult R = ExtractArchive(
      Put("n.cpf", MakeZip({ProjectSon(), Folder("Clipart/"), Image("Clipart/Mine/mine.jpg"),
                            Image("Clipart/Mine/other.png"), Image("Frame/a.frame"), Image("flat.jpg")})),
      View);
  // Nested names are allowed under folders and unpack with their relative paths.
  ASSERT_TRUE(R.Ok()) << R.Reason.toStdString();
  EXPECT_EQ(R.Names, QStringList({"Project.son", "Clipart/Mine/mine.jpg", "Clipart/Mine/other.png", "Frame/a.frame",
                                  "flat.jpg"}));
  EXPECT_EQ(Tree(View), QStringList({"Clipart", "Clipart/Mine", "Clipart/Mine/mine.jpg", "Clipart/Mine/other.png",
                                     "Frame", "Frame/a.frame", "Project.son", "flat.jpg"}));
  EXPECT_EQ(ReadBytes(View + "/Clipart/Mine/mine.jpg"), Image("x").Data);
  struct stat St {};
  ASSERT_EQ(::stat(QFile::encodeName(View + "/Clipart/Mine").constData(), &St), 0);
  // Folders made for nested names get mode 0700 and files 0600.
  EXPECT_EQ(St.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(QFile::encodeName(View + "/Clipart/Mine/mine.jpg").constData(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0600u);
  // An archive with such confined nested names passes verification too.
  EXPECT_TRUE(VerifyArchive(Root.filePath("n.cpf")).Ok());
}

TEST_F(ArchiveTest, AR11_NestedNamesNeverFollowALinkAndARefusalRemovesTheFoldersItMade) {
  // A link planted where a folder of a nested name goes is never entered …
  ASSERT_TRUE(QFile::link(Outside, View + "/Clipart"));
  TArchiveResult R = ExtractArchive(Put("l.cpf", MakeZip({ProjectSon(), Image("Clipart/x.jpg")})), View);
  // The link is not entered: extraction fails with aeCannotWrite, nothing reaches Outside and the
  // planted link stays as it was.
  EXPECT_EQ(R.Error, aeCannotWrite);
  EXPECT_EQ(Tree(Outside), QStringList());
  EXPECT_EQ(Tree(View), QStringList({"Clipart"}));
  ASSERT_TRUE(QFile::remove(View + "/Clipart"));
  // … and a failure after some folders were made takes them away again.
  ASSERT_TRUE(QDir().mkpath(View + "/Frame"));
  // A dangling link at the path of the second entry; it shows up in Tree because of QDir::System.
  ASSERT_TRUE(QFile::link(Outside + "/t.png", View + "/Frame/b.png"));
  R = ExtractArchive(Put("m.cpf", MakeZip({ProjectSon(), Image("Clipart/Mine/x.jpg"), Image("Frame/b.png")})), View);
  EXPECT_EQ(R.Error, aeCannotWrite);
  // "Clipart/Mine", made for the first entry, is removed after the second entry fails; "Frame"
  // existed before and stays.
  EXPECT_EQ(Tree(View), QStringList({"Frame", "Frame/b.png"}));
  EXPECT_EQ(Tree(Outside), QStringList());
}

TEST_F(ArchiveTest, ExtractionNeverReplacesAFileOrFollowsALinkInTheFolder) {
  // A link occupying the name of an archive entry must not be replaced or written through.
  ASSERT_TRUE(QFile::link(Outside + "/target.jpg", View + "/a.jpg"));
  const TArchiveResult R = ExtractArchive(Put("l.cpf", MakeZip({ProjectSon(), Image("a.jpg")})), View);
  EXPECT_EQ(R.Error, aeCannotWrite);
  EXPECT_EQ(Tree(Outside), QStringList());
  // Only the planted link remains.
  EXPECT_EQ(Tree(View), QStringList({"a.jpg"})) << "Project.son, created first, is removed again";
}

TEST_F(ArchiveTest, CountAndSizeLimitsHoldAtTheLimitAndRefuseOneAbove) {
  struct TCase {
    const char* Id;
    std::function<void(TArchiveLimits&)> Limit;
    std::vector<TZipItem> AtLimit, Above;
    TArchiveError Expected;
  };
  // One MiB of zero bytes, which deflates to a tiny stream; the total-size case uses it to act as
  // a deflate bomb.
  const QByteArray MiB(1 << 20, '\0');
  const std::vector<TCase> Cases = {
      {"AR-20 entries",
       [](TArchiveLimits& L) { L.MaxEntries = 3; },
       {ProjectSon(), Image("a.jpg"), Image("b.jpg")},
       {ProjectSon(), Image("a.jpg"), Image("b.jpg"), Image("c.jpg")},
       aeTooManyEntries},
      {"entry size",
       [](TArchiveLimits& L) { L.MaxEntrySize = 1000; },
       {ProjectSon(), Image("a.jpg", 1000)},
       {ProjectSon(), Image("a.jpg", 1001)},
       aeEntryTooLarge},
      {"tag file size",
       [](TArchiveLimits& L) { L.MaxTagFileSize = int64_t(Son.size()); },
       {ProjectSon()},
       {TZipItem{"Project.son", Son + " ", 8}},
       aeEntryTooLarge},
      {"AR-17 total size (deflate bomb)",
       [](TArchiveLimits& L) { L.MaxTotalSize = (1 << 20) + int64_t(Son.size()); },
       {ProjectSon(), TZipItem{"a.png", MiB, 8}},
       {ProjectSon(), TZipItem{"a.png", MiB + "z", 8}},
       aeTotalTooLarge},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Id);
    TArchiveLimits Limits;
    // With no free-space reserve only the limit under test can refuse.
    Limits.FreeSpaceReserve = 0;
    C.Limit(Limits);
    // Separate folders, so the refused run's folder can be checked for emptiness on its own.
    QTemporaryDir A, B;
    const TArchiveResult Ok = ExtractArchive(Put("at.cpf", MakeZip(C.AtLimit)), A.path(), Limits);
    EXPECT_TRUE(Ok.Ok()) << Ok.Reason.toStdString();
    const TArchiveResult Refused = ExtractArchive(Put("above.cpf", MakeZip(C.Above)), B.path(), Limits);
    EXPECT_EQ(Refused.Error, C.Expected) << Refused.Reason.toStdString();
    EXPECT_EQ(Tree(B.path()), QStringList());
  }
}

TEST_F(ArchiveTest, DefaultEntryLimitRefuses10001Entries) {
  std::vector<TZipItem> Items = {ProjectSon()};
  // Project.son plus 10000 one-byte entries gives 10001 entries, which the default limit refuses.
  for (int I = 0; I < 10000; ++I) Items.push_back(TZipItem{"f" + QByteArray::number(I), "x"});
  const TArchiveResult R = ExtractArchive(Put("many.cpf", MakeZip(Items)), View);
  EXPECT_EQ(R.Error, aeTooManyEntries);
  EXPECT_EQ(Tree(View), QStringList());
}

TEST_F(ArchiveTest, AR24_AFullTempFolderRefusesAndLeavesItEmpty) {
  const QString Small = Root.filePath("small");
  ASSERT_TRUE(QDir().mkpath(Small));
  // A 64 KiB filesystem, so the 200 KiB image cannot fit.
  TTmpfs Fs(Small, "64k");
  // Mounting needs privileges; without them the test is reported as skipped.
  if (!Fs.Mounted()) GTEST_SKIP() << "tmpfs mount refused: " << Fs.Error();
  TArchiveLimits Limits;
  Limits.FreeSpaceReserve = 0;
  const TArchiveResult R =
      ExtractArchive(Put("big.cpf", MakeZip({ProjectSon(), Image("a.jpg", 200 * 1024)})), Small, Limits);
  EXPECT_FALSE(R.Ok());
  // A refusal caused by lack of space leaves the folder empty.
  EXPECT_EQ(Tree(Small), QStringList());
}

// ---- writing ----

class ArchiveWriteTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    Files = Root.filePath("files");
    ASSERT_TRUE(QDir().mkpath(Files));
    // Each entry pairs a source file with its name in the archive; Project.son is deliberately
    // listed second.
    Entries = {{Files + "/a.jpg", "20240102030405006.jpg"},
               {Files + "/Project.son", "Project.son"},
               {Files + "/b.png", "20240102030405007.png"}};
    QByteArray Photo(70000, Qt::Uninitialized);
    // Random bytes do not compress, so a.jpg stays about 70000 bytes inside the archive.
    for (char& C : Photo) C = char(QRandomGenerator::global()->generate());
    ASSERT_TRUE(WriteBytes(Entries[0].Path, Photo));
    // Fifty copies of Son: text that deflates well.
    ASSERT_TRUE(WriteBytes(Entries[1].Path, Son.repeated(50)));
    ASSERT_TRUE(WriteBytes(Entries[2].Path, Photo.left(1000)));
  }
  QString Files;
  std::vector<TArchiveEntry> Entries;
};

TEST_F(ArchiveWriteTest, RoundTripPutsProjectSonFirstDeflatedAndStoresImages) {
  const QString Target = Root.filePath("out.cpf");
  const TArchiveResult W = WriteArchive(Target, Entries);
  ASSERT_TRUE(W.Ok()) << W.Reason.toStdString();
  // Project.son is written first whatever its position in Entries, and the other names keep their
  // order.
  EXPECT_EQ(W.Names, QStringList({"Project.son", "20240102030405006.jpg", "20240102030405007.png"}));

  int Error = 0;
  // libzip opened with a consistency check reads the archive independently of the code under test.
  zip_t* Z = zip_open(QFile::encodeName(Target).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &Error);
  ASSERT_NE(Z, nullptr);
  ASSERT_EQ(zip_get_num_entries(Z, 0), 3);
  // Project.son is deflated and the images are stored uncompressed.
  const std::vector<std::pair<const char*, int>> Expected = {{"Project.son", ZIP_CM_DEFLATE},
                                                             {"20240102030405006.jpg", ZIP_CM_STORE},
                                                             {"20240102030405007.png", ZIP_CM_STORE}};
  for (zip_uint64_t I = 0; I < 3; ++I) {
    zip_stat_t St;
    ASSERT_EQ(zip_stat_index(Z, I, 0, &St), 0);
    EXPECT_STREQ(St.name, Expected[I].first);
    EXPECT_EQ(St.comp_method, Expected[I].second);
  }
  zip_close(Z);

  const TArchiveResult X = ExtractArchive(Target, View);
  ASSERT_TRUE(X.Ok()) << X.Reason.toStdString();
  for (const TArchiveEntry& E : Entries)
    EXPECT_EQ(ReadBytes(View + "/" + E.Name), ReadBytes(E.Path)) << E.Name.toStdString();

  // … and once more from the unpacked folder: the same contents again.
  std::vector<TArchiveEntry> Again;
  for (const TArchiveEntry& E : Entries) Again.push_back({View + "/" + E.Name, E.Name});
  const QString Second = Root.filePath("again.cpf");
  // Writing again from the unpacked files must reproduce the same contents.
  ASSERT_TRUE(WriteArchive(Second, Again).Ok());
  QTemporaryDir Unpacked;
  ASSERT_TRUE(ExtractArchive(Second, Unpacked.path()).Ok());
  for (const TArchiveEntry& E : Entries)
    EXPECT_EQ(ReadBytes(Unpacked.filePath(E.Name)), ReadBytes(E.Path)) << E.Name.toStdString();
  // No path under Root containing "archive-" may remain after the writes.
  EXPECT_EQ(Tree(Root.path()).filter("archive-"), QStringList()) << "work folder left behind";
}

TEST_F(ArchiveWriteTest, MissingSourceImagesAreLeftOutAndListed) {
  ASSERT_TRUE(QFile::remove(Entries[2].Path));
  const QString Target = Root.filePath("out.cpf");
  const TArchiveResult W = WriteArchive(Target, Entries);
  // A missing image does not fail the write; it is reported in W.Missing and left out of the
  // archive.
  ASSERT_TRUE(W.Ok()) << W.Reason.toStdString();
  EXPECT_EQ(W.Missing, QStringList({"20240102030405007.png"}));
  const TArchiveResult X = ExtractArchive(Target, View);
  ASSERT_TRUE(X.Ok());
  EXPECT_EQ(X.Names, QStringList({"Project.son", "20240102030405006.jpg"}));
}

TEST_F(ArchiveWriteTest, FilesThatCannotBePackedAreLeftOutAndListedNeverFailingTheWrite) {
  const QString Unreadable = Files + "/locked.jpg";
  ASSERT_TRUE(WriteBytes(Unreadable, "locked"));
  // Mode 0 makes the file unreadable to any user except root.
  ASSERT_EQ(::chmod(QFile::encodeName(Unreadable).constData(), 0), 0);
  const QString Other = Files + "/other.png";
  ASSERT_TRUE(WriteBytes(Other, "other"));
  // Root reads the file anyway, so that case expects it to be packed when running as root.
  const bool RootReadsAnything = ::access(QFile::encodeName(Unreadable).constData(), R_OK) == 0;
  struct TCase {
    const char* Id;
    TArchiveEntry Entry;
    bool Packed;
  };
  const std::vector<TCase> Cases = {
      {"unusable name", {Entries[2].Path, "../x.png"}, false},
      {"name with a space", {Entries[2].Path, "a b.png"}, false},
      {"name taken by another file, other case", {Entries[2].Path, "PHOTO.PNG"}, false},
      {"the same file under the same name again", Entries[2], true},
      {"source gone", {Files + "/gone.jpg", "20240102030405009.jpg"}, false},
      {"source is a folder", {Files, "20240102030405010.jpg"}, false},
      {"source unreadable", {Unreadable, "20240102030405011.jpg"}, RootReadsAnything},
      {"over the entry size cap", {Entries[0].Path, "20240102030405012.jpg"}, false},
      {"nested user data-folder name", {Entries[2].Path, "Clipart/Mine/b.png"}, true},
  };
  TArchiveLimits Limits;
  // MaxEntrySize is lowered so that a.jpg no longer fits.
  Limits.MaxEntrySize = 60000;  // a.jpg (70000 bytes) no longer fits
  std::vector<TArchiveEntry> Safe = {Entries[1], Entries[2]};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Id);
    const QString Target = Root.filePath("out.cpf");
    std::vector<TArchiveEntry> E = Safe;
    E.push_back(C.Entry);
    // The "other case" entry is put first so the clash is with a name already taken.
    if (QString(C.Id).contains("other case")) E.insert(E.begin(), {Other, "Photo.png"});
    const TArchiveResult W = WriteArchive(Target, E, Limits);
    ASSERT_TRUE(W.Ok()) << W.Reason.toStdString();
    // An entry is listed in Missing exactly when it was not packed, and MissingPaths mirrors it
    // path for path.
    EXPECT_EQ(W.Missing.contains(C.Entry.Name), !C.Packed) << W.Missing.join(", ").toStdString();
    EXPECT_EQ(W.MissingPaths.contains(C.Entry.Path), !C.Packed);
    EXPECT_EQ(W.Missing.size(), W.MissingPaths.size());
    EXPECT_TRUE(W.Names.contains("Project.son"));
    EXPECT_TRUE(W.Names.contains(Entries[2].Name));
    // Whatever was left out, the written archive must verify.
    EXPECT_TRUE(VerifyArchive(Target).Ok());
  }
}

TEST_F(ArchiveWriteTest, SV16_AFailedWriteKeepsTheOldTargetByteIdentical) {
  struct TCase {
    const char* Id;
    std::function<void(std::vector<TArchiveEntry>&)> Break;
    TArchiveError Expected;
  };
  const std::vector<TCase> Cases = {
      {"Project.son gone", [&](auto& E) { QFile::remove(E[1].Path); }, aeMissingRequired},
      {"unusable name for Project.son", [](auto& E) { E[1].Name = "/Project.son"; }, aeMissingRequired},
      {"Project.son over the size cap", [](auto& E) { E[1].Path = E[1].Path; }, aeEntryTooLarge},
  };
  const QString Target = Root.filePath("old.cpf");
  const QByteArray Old = "old project bytes";
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Id);
    ASSERT_TRUE(WriteBytes(Target, Old));
    std::vector<TArchiveEntry> E = Entries;
    C.Break(E);
    TArchiveLimits Limits;
    // Ten bytes is far below fifty copies of Son, so Project.son exceeds the tag-file cap.
    if (C.Expected == aeEntryTooLarge) Limits.MaxTagFileSize = 10;
    EXPECT_EQ(WriteArchive(Target, E, Limits).Error, C.Expected);
    EXPECT_EQ(ReadBytes(Target), Old);
    // Restores the Project.son source, which the first case deletes, before the next case runs.
    ASSERT_TRUE(WriteBytes(Entries[1].Path, Son));
  }
  // No temporary file may be left beside the target.
  EXPECT_EQ(QDir(Root.path()).entryList(QDir::Files), QStringList({"old.cpf"})) << "stray transient";
}

// SV-17 at small limits: a project whose photos alone exceed the cap is refused from their sizes,
// before anything is written (here on a disk too small for them: writing first would end in "no
// space" instead), and the old file stays; one that fits up to the cap is written.
TEST_F(ArchiveWriteTest, SV17_AProjectPastTheCapIsRefusedBeforeWriting) {
  const QString Small = Root.filePath("small");
  ASSERT_TRUE(QDir().mkpath(Small));
  // A 48 KiB filesystem is smaller than the 71000 bytes of the two photos, so writing first would
  // run out of space.
  TTmpfs Fs(Small, "48k");
  if (!Fs.Mounted()) GTEST_SKIP() << "tmpfs mount refused: " << Fs.Error();
  const QString Target = Small + "/big.cpf";
  const QByteArray Old = "old project bytes";
  ASSERT_TRUE(WriteBytes(Target, Old));
  TArchiveLimits Limits;
  // One byte below the photos' combined 71000 bytes.
  Limits.MaxArchiveSize = 70000 + 1000 - 1;  // the two photos' bytes less one
  const TArchiveResult Past = WriteArchive(Target, Entries, Limits);
  EXPECT_EQ(Past.Error, aeArchiveTooLarge) << Past.Reason.toStdString();
  EXPECT_EQ(ReadBytes(Target), Old);
  // The refusal comes from the sizes before anything is written, so the old file stays and no
  // transient file appears.
  EXPECT_EQ(Tree(Small), QStringList({"big.cpf"})) << "stray transient";

  const QString Roomy = Root.filePath("fits.cpf");
  // With an 80000-byte cap the same entries fit; this archive is written outside the small
  // filesystem.
  Limits.MaxArchiveSize = 80000;
  const TArchiveResult Fits = WriteArchive(Roomy, Entries, Limits);
  EXPECT_TRUE(Fits.Ok()) << Fits.Reason.toStdString();
  EXPECT_LE(QFileInfo(Roomy).size(), Limits.MaxArchiveSize);
}

TEST_F(ArchiveWriteTest, TargetsThatCannotBeWrittenAreReported) {
  const QString AFile = Root.filePath("plain");
  ASSERT_TRUE(WriteBytes(AFile, "x"));
  // Three targets that cannot be written: a path below a regular file, a path inside folders that
  // do not exist, and an existing folder.
  for (const QString& Target : {AFile + "/out.cpf", Root.filePath("no/such/folder/out.cpf"), Outside}) {
    SCOPED_TRACE(Target.toStdString());
    const TArchiveResult W = WriteArchive(Target, Entries);
    EXPECT_EQ(W.Error, aeCannotWrite);
    EXPECT_FALSE(W.Reason.isEmpty());
  }
  // The regular file below which the first target lies is left unchanged.
  EXPECT_EQ(ReadBytes(AFile), QByteArray("x"));
  EXPECT_EQ(Tree(Outside), QStringList());
}

TEST_F(ArchiveWriteTest, SV01_DiskFullKeepsTheOldTargetAndLeavesNoStrayFile) {
  const QString Small = Root.filePath("small");
  ASSERT_TRUE(QDir().mkpath(Small));
  TTmpfs Fs(Small, "48k");
  if (!Fs.Mounted()) GTEST_SKIP() << "tmpfs mount refused: " << Fs.Error();
  const QString Target = Small + "/project.cpf";
  // The 20000-byte old file fits on the 48 KiB filesystem, but the new archive does not.
  const QByteArray Old(20000, 'o');
  ASSERT_TRUE(WriteBytes(Target, Old));
  const TArchiveResult W = WriteArchive(Target, Entries);  // about 72 KB: does not fit
  EXPECT_EQ(W.Error, aeCannotWrite);
  // The reason carries the system's text for a full disk.
  EXPECT_TRUE(W.Reason.contains("No space left")) << W.Reason.toStdString();
  EXPECT_EQ(ReadBytes(Target), Old);
  // Only the old target remains; the partial new archive is removed.
  EXPECT_EQ(Tree(Small), QStringList({"project.cpf"}));
}

TEST_F(ArchiveWriteTest, ALinkedTargetIsWrittenThroughAndTheLinkKept) {
  const QString Real = Outside + "/real.cpf";
  const QString Link = Root.filePath("link.cpf");
  ASSERT_TRUE(WriteBytes(Real, "old"));
  ASSERT_TRUE(QFile::link(Real, Link));
  // Writing to a symlinked target replaces the file the link points to.
  ASSERT_TRUE(WriteArchive(Link, Entries).Ok());
  // The link itself is kept, and the real file now holds a valid archive.
  EXPECT_TRUE(QFileInfo(Link).isSymLink());
  EXPECT_TRUE(VerifyArchive(Real).Ok());
}

}  // namespace
}  // namespace mozaro
