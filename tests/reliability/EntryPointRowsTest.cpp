// mozaro-cli as the entry point (MI-01, and TT-13 for a project without pages): each case runs the
// program as a child with HOME, the XDG folders and TMPDIR in a fresh sandbox, and must end without
// hanging, with one clear line and a non-zero status, having written nothing outside its temporary folder.
#include "ReliabilityFixture.h"

#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace mozaro::test {
namespace {

struct TCliRun {
  int Code = -1;
  bool Finished = false;
  qint64 Ms = 0;
  QString Err;
};

class EntryPointRows : public ReliabilityTest {
 protected:
  /// Runs Program with Args in the sandbox (a hang is killed and reported).
  TCliRun Run(const QString& Program, const QStringList& Args) {
    QProcess P;
    P.setProcessEnvironment(Box->Environment());
    P.setWorkingDirectory(Box->Work());
    QElapsedTimer Clock;
    Clock.start();
    P.start(Program, Args);
    TCliRun R;
    R.Finished = P.waitForFinished(int(HangGuardMs));
    if (!R.Finished) {
      P.kill();
      P.waitForFinished();
    }
    R.Ms = Clock.elapsed();
    R.Code = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
  }

  void ExpectCleanFailure(const TCliRun& R) {
    EXPECT_TRUE(R.Finished) << "hung";
    EXPECT_LT(R.Ms, HangGuardMs);
    EXPECT_EQ(R.Code, 1) << R.Err.toStdString();
    const QStringList Lines = R.Err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 1) << R.Err.toStdString();
    EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("mozaro-cli "))) << R.Err.toStdString();
    EXPECT_LE(Lines[0].size(), 400) << "a 64 KB path is not echoed whole";
  }
};

TEST_F(EntryPointRows, MI01_CommandLineArguments) {
  const QString Fifo = Work(QStringLiteral("fifo.cpf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const QString ZeroLink = Work(QStringLiteral("zero.cpf"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), ZeroLink));
  struct TCase {
    const char* Id;
    QString Arg;
  };
  const std::vector<TCase> Cases = {
      {"MI-01 missing file", Work(QStringLiteral("missing.cpf"))},
      {"MI-01 directory", Box->Work()},
      {"MI-01 FIFO", Fifo},
      {"MI-01 device", QStringLiteral("/dev/zero")},
      {"MI-01 link to a device", ZeroLink},
      {"MI-01 64 KB path", QStringLiteral("/") + QString(65536, u'a') + QStringLiteral(".cpf")},
      {"MI-01 64 KB of path segments", QString(QStringLiteral("a/")).repeated(32768) + QStringLiteral("x.cpf")},
      {"MI-01 empty argument", QString()},
  };
  for (const char* Command : {"info", "render"}) {
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(Command) + " " + C.Id);
      const TSandboxSnapshot Before = Box->Snapshot();
      QStringList Args{QString::fromLatin1(Command), C.Arg};
      if (std::string_view(Command) == "render") Args << QStringLiteral("-o") << Work(QStringLiteral("out.png"));
      ExpectCleanFailure(Run(QStringLiteral(MOZARO_CLI), Args));
      ExpectNoChanges(Before);
    }
  }
}

// Non-UTF-8 bytes reach the program as they are only through a shell: a name that does not decode,
// and an existing project whose name does not decode.
TEST_F(EntryPointRows, MI01_NonUtf8Arguments) {
  const QByteArray Raw = QFile::encodeName(Box->Work()) + "/\xff\xfe\x80" "album.cpf";
  TRawZip Zip;
  Zip.Entries.push_back({"Project.son", SonBytes(EmptyTree()), 8});
  {
    const QByteArray Bytes = BuildZip(Zip);
    FILE* F = std::fopen(Raw.constData(), "wb");
    ASSERT_NE(F, nullptr);
    std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), F);
    std::fclose(F);
  }
  for (const QByteArray& Arg : {Raw, QFile::encodeName(Box->Work()) + "/\xc3\x28" "missing.cpf"}) {
    SCOPED_TRACE(Arg.toHex().toStdString());
    const TSandboxSnapshot Before = Box->Snapshot();
    // printf turns the octal escapes back into the raw bytes.
    QString Escaped;
    for (const char Ch : Arg) Escaped += QStringLiteral("\\%1").arg(uint(uint8_t(Ch)), 3, 8, QLatin1Char('0'));
    const TCliRun R = Run(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("exec \"$0\" info \"$(printf '%1')\"").arg(Escaped),
                           QStringLiteral(MOZARO_CLI)});
    EXPECT_TRUE(R.Finished);
    EXPECT_LT(R.Ms, HangGuardMs);
    // The existing file may open (its name decodes to itself) or be reported; either way one line
    // or a normal listing, never a crash.
    EXPECT_TRUE(R.Code == 0 || R.Code == 1) << R.Code << " " << R.Err.toStdString();
    if (R.Code != 0) {
      EXPECT_EQ(R.Err.split(u'\n', Qt::SkipEmptyParts).size(), 1) << R.Err.toStdString();
    }
    ExpectNoChanges(Before);
  }
}

// TT-13: a project without pages opens (info lists nothing); every command that needs a page refuses
// with one line.
TEST_F(EntryPointRows, TT13_ProjectWithoutPagesInTheCli) {
  TRawZip Zip;
  Zip.Entries.push_back({"Project.son", SonBytes(TSonTag(QStringLiteral("TGR32_QvoProjectView"))), 8});
  const QString Path = Put(QStringLiteral("empty.cpf"), BuildZip(Zip));
  const TSandboxSnapshot Before = Box->Snapshot();
  const TCliRun Info = Run(QStringLiteral(MOZARO_CLI), {QStringLiteral("info"), Path});
  EXPECT_EQ(Info.Code, 0) << Info.Err.toStdString();
  ExpectNoChanges(Before);
  const TCliRun Render =
      Run(QStringLiteral(MOZARO_CLI), {QStringLiteral("render"), Path, QStringLiteral("-o"), Work(QStringLiteral("o.png"))});
  ExpectCleanFailure(Render);
  const TCliRun Sheet =
      Run(QStringLiteral(MOZARO_CLI), {QStringLiteral("sheet"), Path, QStringLiteral("-o"), Work(QStringLiteral("o.pdf"))});
  ExpectCleanFailure(Sheet);
  ExpectNoChanges(Before);
}

}  // namespace
}  // namespace mozaro::test
