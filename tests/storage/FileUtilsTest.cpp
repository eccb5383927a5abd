// File helpers: folders made and removed without following links, sorted listings, atomic writes.
#include "storage/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <grp.h>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mozaro {
namespace {

// Returns the file's bytes, or the marker text "<unreadable>" when it cannot be opened, so a
// missing file makes a content comparison fail instead of matching some expected value.
QByteArray ReadBytes(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<unreadable>");
}

// Each test gets a fresh temporary root, removed with everything in it when the fixture is
// destroyed; P joins a relative name onto that root.
class FileUtilsTest : public ::testing::Test {
 protected:
  // A failed assertion here stops the test before its body runs, so no test ever works outside a
  // valid root.
  void SetUp() override { ASSERT_TRUE(Root.isValid()); }
  QString P(const QString& Name) const { return Root.filePath(Name); }
  QTemporaryDir Root;
};

TEST_F(FileUtilsTest, CreateFileMakesItsFoldersAndKeepsAnExistingFile) {
  // The folders a and a/b do not exist yet, so CreateFile must make them on the way; the checks
  // below show that ExistFile and ExistFolder each answer false for the other kind.
  ASSERT_TRUE(CreateFile(P("a/b/c.son")));
  EXPECT_TRUE(ExistFile(P("a/b/c.son")));
  EXPECT_TRUE(ExistFolder(P("a/b")));
  EXPECT_FALSE(ExistFile(P("a/b")));
  EXPECT_FALSE(ExistFolder(P("a/b/c.son")));
  ASSERT_TRUE(WriteFileAtomic(P("a/b/c.son"), "data"));
  // Calling it on an existing file must succeed without truncating it, so the "data" written just
  // before survives.
  ASSERT_TRUE(CreateFile(P("a/b/c.son")));
  EXPECT_EQ(ReadBytes(P("a/b/c.son")), QByteArray("data"));
  EXPECT_FALSE(CreateFile(P("a/b/c.son/d")));  // parent is a file
  // An empty path is refused.
  EXPECT_FALSE(CreateFile({}));
}

// The tree holds a link to a folder deep inside the doomed tree, a link to a file, and a top-level
// link to a folder, so that any deletion reaching through a link would show up as a missing
// keep/precious.txt.
TEST_F(FileUtilsTest, DeleteFolderRemovesLinksButNeverWhatTheyPointTo) {
  ASSERT_TRUE(CreateFile(P("keep/precious.txt")));
  ASSERT_TRUE(CreateFile(P("doomed/sub/file.txt")));
  ASSERT_TRUE(QFile::link(P("keep"), P("doomed/sub/link-to-folder")));
  ASSERT_TRUE(QFile::link(P("keep/precious.txt"), P("doomed/link-to-file")));
  ASSERT_TRUE(QFile::link(P("keep"), P("folder-link")));
  EXPECT_TRUE(DeleteFolder(P("doomed")));
  EXPECT_FALSE(QFileInfo::exists(P("doomed")));
  // Given a link itself, DeleteFolder removes only the link entry.
  EXPECT_TRUE(DeleteFolder(P("folder-link")));  // the link goes, its target stays
  EXPECT_FALSE(QFileInfo(P("folder-link")).isSymLink());
  EXPECT_TRUE(ExistFile(P("keep/precious.txt")));
  // A path that never existed counts as success, while a path naming a regular file is refused.
  EXPECT_TRUE(DeleteFolder(P("never-was")));
  EXPECT_FALSE(DeleteFolder(P("keep/precious.txt")));
}

TEST_F(FileUtilsTest, DeleteFileRemovesALinkNotItsTarget) {
  ASSERT_TRUE(CreateFile(P("target.txt")));
  ASSERT_TRUE(QFile::link(P("target.txt"), P("link.txt")));
  // Removing the link must leave target.txt in place.
  EXPECT_TRUE(DeleteFile(P("link.txt")));
  EXPECT_TRUE(ExistFile(P("target.txt")));
  EXPECT_TRUE(DeleteFile(P("target.txt")));
  EXPECT_FALSE(ExistFile(P("target.txt")));
  // Deleting a file that is already gone is success, as with DeleteFolder on a missing path.
  EXPECT_TRUE(DeleteFile(P("target.txt")));
  ASSERT_TRUE(CreateFolder(P("folder")));
  // A folder is refused by DeleteFile.
  EXPECT_FALSE(DeleteFile(P("folder")));
}

TEST_F(FileUtilsTest, GetFilesListsOnlyFilesInCodePointOrder) {
  // The names mix upper and lower case, a digit order that differs from numeric order, an
  // underscore, a hidden dot file and a non-ASCII letter.
  for (const char* Name : {"b.png", "B.png", "a.jpg", "_x", ".hidden", "Ä.son", "10.jpg", "9.jpg"})
    ASSERT_TRUE(CreateFile(P(QString::fromUtf8(Name))));
  ASSERT_TRUE(CreateFolder(P("folder")));
  // Code point order puts '.' before digits, "10.jpg" before "9.jpg" because '1' < '9', 'B' before
  // '_' before 'a', and "Ä" after all ASCII; hidden files are listed, folders are not.
  EXPECT_EQ(GetFiles(Root.path()),
            QStringList({".hidden", "10.jpg", "9.jpg", "B.png", "_x", "a.jpg", "b.png", QString::fromUtf8("Ä.son")}));
  // A missing folder gives an empty list instead of an error.
  EXPECT_EQ(GetFiles(P("missing")), QStringList());
}

TEST_F(FileUtilsTest, CopyFileReplacesTheTargetOrLeavesItAsItWas) {
  ASSERT_TRUE(WriteFileAtomic(P("src"), "new contents"));
  ASSERT_TRUE(WriteFileAtomic(P("dst"), "old"));
  QString Error;
  // The target comes first and the source second; a missing source fails, fills the optional error
  // text and leaves the target untouched.
  EXPECT_FALSE(CopyFile(P("dst"), P("missing"), &Error));
  EXPECT_FALSE(Error.isEmpty());
  EXPECT_EQ(ReadBytes(P("dst")), QByteArray("old"));
  EXPECT_TRUE(CopyFile(P("dst"), P("src")));
  EXPECT_EQ(ReadBytes(P("dst")), QByteArray("new contents"));
  // Only dst and src remain, so the copy left no temporary file beside the target.
  EXPECT_EQ(QDir(Root.path()).entryList(QDir::Files), QStringList({"dst", "src"}));
}

TEST_F(FileUtilsTest, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
  ASSERT_TRUE(WriteFileAtomic(P("f"), "1"));
  // Mode 0640 is set by hand so the check after the second write shows the replacement took the
  // old file's permission bits.
  ASSERT_EQ(::chmod(QFile::encodeName(P("f")).constData(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomic(P("f"), "2"));
  struct stat St {};
  ASSERT_EQ(::stat(QFile::encodeName(P("f")).constData(), &St), 0);
  // The mask drops the file type bits and keeps only the permission bits.
  EXPECT_EQ(St.st_mode & 0777, 0640u);
}

TEST_F(FileUtilsTest, AtomicWriteRefusesTargetsItCannotReplace) {
  ASSERT_TRUE(CreateFolder(P("folder")));
  ASSERT_TRUE(WriteFileAtomic(P("file"), "x"));
  // Two links pointing at each other, so resolving either one loops.
  ASSERT_TRUE(QFile::link(P("loop1"), P("loop2")));
  ASSERT_TRUE(QFile::link(P("loop2"), P("loop1")));
  struct TCase {
    const char* Id;
    QString Target;
    int Errno;
  };
  // Each case pairs a target with the errno TAtomicFile must report; the && chain stops at the
  // first failing step, so the error may come from Open, Write or Commit.
  for (const TCase& C :
       {TCase{"SV-10 target is a folder", P("folder"), EISDIR}, TCase{"SV-10 parent missing", P("none/x"), ENOENT},
        TCase{"SV-10 parent is a file", P("file/x"), ENOTDIR}, TCase{"SV-11 link loop", P("loop1"), ELOOP},
        TCase{"a device", QStringLiteral("/dev/null"), EINVAL}}) {
    SCOPED_TRACE(C.Id);
    TAtomicFile F(C.Target);
    EXPECT_FALSE(F.Open() && F.Write("data") && F.Commit());
    EXPECT_EQ(F.Error(), C.Errno) << F.ErrorText().toStdString();
    EXPECT_FALSE(F.ErrorText().isEmpty());
  }
  // After all refusals the regular file still holds "x", and the listing, which includes the
  // dangling links through QDir::System, shows no transient was left behind.
  EXPECT_EQ(ReadBytes(P("file")), QByteArray("x"));
  EXPECT_EQ(QDir(Root.path()).entryList(QDir::Files | QDir::System), QStringList({"file", "loop1", "loop2"}));
}

TEST_F(FileUtilsTest, TransientSiblingsFindsOnlyLeftoversOfTheTarget) {
  // Found should be a six-character letters-and-digits suffix after ".mozaro-", optionally with a
  // second such part; not found are the backup, a seven- or two-character suffix, one containing
  // '-' or '_', another target's leftover and a folder of the right shape.
  for (const char* Name : {"doc.cpf", "doc.cpf.mozaro-a1B2c3", "doc.cpf.mozaro-zzzzzz.Q1w2E3", "doc.cpf.backup",
                           "doc.cpf.mozaro-toolong7", "doc.cpf.mozaro-ab", "doc.cpf.mozaro-ab-de_",
                           "other.cpf.mozaro-a1B2c3"})
    ASSERT_TRUE(WriteFileAtomic(P(Name), "x"));
  ASSERT_TRUE(CreateFolder(P("doc.cpf.mozaro-folder")));
  EXPECT_EQ(TransientSiblings(P("doc.cpf")),
            QStringList({P("doc.cpf.mozaro-a1B2c3"), P("doc.cpf.mozaro-zzzzzz.Q1w2E3")}));
}

// A killed save leaves its transient behind; the next write of the same file removes it, unless a
// write into that folder is still going on (its transient must survive), and never touches other names.
TEST_F(FileUtilsTest, NextWriteRemovesLeftoversOfKilledWritesOnly) {
  // Two leftover transients of doc.cpf and one unrelated name are planted before any write.
  for (const char* Name : {"doc.cpf.mozaro-a1B2c3", "doc.cpf.mozaro-a1B2c3.Q1w2E3", "doc.cpf.backup"})
    ASSERT_TRUE(WriteFileAtomic(P(Name), "x"));
  {
    // Busy holds an open transient of another file in the same folder for the whole block.
    TAtomicFile Busy(P("other.son"));
    ASSERT_TRUE(Busy.Open());
    ASSERT_TRUE(WriteFileAtomic(P("doc.cpf"), "first"));
    // While Busy is open, writing doc.cpf must leave both leftovers.
    EXPECT_EQ(TransientSiblings(P("doc.cpf")).size(), 2) << "removed while a write was in progress";
    EXPECT_TRUE(QFileInfo::exists(Busy.TransientPath()));
    ASSERT_TRUE(Busy.Write("y") && Busy.Commit());
  }
  // Once Busy has committed and left scope, the next write of doc.cpf clears both leftovers but
  // keeps doc.cpf.backup.
  ASSERT_TRUE(WriteFileAtomic(P("doc.cpf"), "second"));
  EXPECT_TRUE(TransientSiblings(P("doc.cpf")).isEmpty());
  EXPECT_EQ(ReadBytes(P("doc.cpf.backup")), QByteArray("x"));
  EXPECT_EQ(ReadBytes(P("doc.cpf")), QByteArray("second"));
  EXPECT_EQ(ReadBytes(P("other.son")), QByteArray("y"));
}

TEST_F(FileUtilsTest, AtomicWriteThroughADanglingLinkCreatesItsTarget) {
  // The link points at a file that does not exist yet; the write must create later.son and keep
  // link.son a link rather than replace it with a regular file.
  ASSERT_TRUE(QFile::link(P("later.son"), P("link.son")));
  ASSERT_TRUE(WriteFileAtomic(P("link.son"), "made"));
  EXPECT_TRUE(QFileInfo(P("link.son")).isSymLink());
  EXPECT_EQ(ReadBytes(P("later.son")), QByteArray("made"));
}

TEST_F(FileUtilsTest, DiscardedOrDestroyedWritersLeaveTheTargetAndNoTransient) {
  ASSERT_TRUE(WriteFileAtomic(P("f"), "old"));
  {
    // F leaves scope without Commit, which must discard the half-written transient and leave "old"
    // in place.
    TAtomicFile F(P("f"));
    ASSERT_TRUE(F.Open());
    ASSERT_TRUE(F.Write("half"));
    EXPECT_TRUE(QFileInfo::exists(F.TransientPath()));
  }
  EXPECT_EQ(ReadBytes(P("f")), QByteArray("old"));
  EXPECT_EQ(QDir(Root.path()).entryList(QDir::Files), QStringList({"f"}));
}

TEST_F(FileUtilsTest, SV01_DiskFullCapturesTheErrorAndKeepsTheOldFile) {
  ASSERT_TRUE(CreateFolder(P("small")));
  const QByteArray Dir = QFile::encodeName(P("small"));
  // Mounting needs privilege, so the test is skipped wherever the mount is refused.
  if (::mount("tmpfs", Dir.constData(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "tmpfs mount refused: " << std::strerror(errno);
  // The guard's destructor detaches the mount on every exit from the test, failed assertions
  // included.
  struct TUnmount {
    QByteArray Dir;
    ~TUnmount() { ::umount2(Dir.constData(), MNT_DETACH); }
  } Unmount{Dir};
  // 30000 bytes of old contents plus a 60000-byte transient exceed the 64 KiB filesystem, so the
  // new data cannot fit while the old file still exists.
  const QByteArray Old(30000, 'o');
  ASSERT_TRUE(WriteFileAtomic(P("small/settings.son"), Old));
  TAtomicFile F(P("small/settings.son"));
  ASSERT_TRUE(F.Open());
  EXPECT_FALSE(F.Write(QByteArray(60000, 'n')) && F.Commit());
  EXPECT_EQ(F.Error(), ENOSPC);
  EXPECT_EQ(ReadBytes(P("small/settings.son")), Old);
  // The failed transient is gone, leaving only the settings file.
  EXPECT_EQ(QDir(P("small")).entryList(QDir::Files), QStringList({"settings.son"}));
}

/// Runs Body in a child process as the unprivileged user 65534 (root passes every permission check) and
/// returns its exit code; -1 when this process cannot switch users.
int RunAsNobody(const std::function<int()>& Body) {
  // Only root can switch to another user.
  if (::geteuid() != 0) return -1;
  const pid_t Child = ::fork();
  if (Child == 0) {
    // Groups are dropped and the group id set before the user id, because after setresuid the
    // process lacks the right to change them; exit code 100 marks a failed switch.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
      ::_exit(100);
    ::_exit(Body());
  }
  int Status = 0;
  // A failed fork, a failed wait, or a child that did not exit normally also yield -1.
  if (Child < 0 || ::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status)) return -1;
  return WEXITSTATUS(Status) == 100 ? -1 : WEXITSTATUS(Status);
}

TEST_F(FileUtilsTest, SV04_SV05_PermissionRefusalsKeepTheOldFile) {
  // SV-05: a read-only target in a folder anyone may write; SV-04: a folder the user may not write.
  ASSERT_TRUE(CreateFolder(P("open")) && CreateFolder(P("closed")));
  // The root is opened to 0755 so the unprivileged user can reach open and closed.
  ASSERT_EQ(::chmod(QFile::encodeName(Root.path()).constData(), 0755), 0);
  // Only open is made writable by everyone; closed keeps the mode CreateFolder gave it under root.
  ASSERT_EQ(::chmod(QFile::encodeName(P("open")).constData(), 0777), 0);
  ASSERT_TRUE(WriteFileAtomic(P("open/ro.son"), "old") && WriteFileAtomic(P("closed/f.son"), "old"));
  // ro.son is read-only for everyone, while f.son is writable by anyone, so its refusal can only
  // come from its folder.
  ASSERT_EQ(::chmod(QFile::encodeName(P("open/ro.son")).constData(), 0444), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(P("closed/f.son")).constData(), 0666), 0);
  for (const QString& Target : {P("open/ro.son"), P("closed/f.son")}) {
    SCOPED_TRACE(Target.toStdString());
    const int Code = RunAsNobody([&] {
      TAtomicFile F(Target);
      const bool Ok = F.Open() && F.Write("new") && F.Commit();
      // Exit 0 means refused with EACCES, 1 an unexpected success, 2 a refusal with some other
      // error.
      return Ok ? 1 : (F.Error() == EACCES ? 0 : 2);
    });
    if (Code < 0) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(Code, 0);
    EXPECT_EQ(ReadBytes(Target), QByteArray("old"));
  }
  // Neither refusal left a transient in either folder.
  EXPECT_EQ(QDir(P("open")).entryList(QDir::Files), QStringList({"ro.son"}));
  EXPECT_EQ(QDir(P("closed")).entryList(QDir::Files), QStringList({"f.son"}));
}

}  // namespace
}  // namespace mozaro
