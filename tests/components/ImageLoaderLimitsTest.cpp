// Every read path of the image loader (decode, header-only size query, memory estimate) stays within
// the memory limit on hostile files, and the size query and the decoder agree on every corpus file.
#include "components/ImageFile.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "TestImages.h"
#include "components/TGR32_Bitmap.h"

namespace mozaro {
namespace {

using namespace test;

const QString Corpus = QStringLiteral(MOZARO_TEST_DATA "/../fuzz/corpus/ImageLoadFuzz/");

/// Memory one read may take at most (reliability limit of every bad-input case).
constexpr int64_t MemoryLimitKiB = int64_t(1) << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

/// A "VmSize" or "VmPeak" line of /proc/self/status in KiB; -1 when absent.
int64_t StatusKiB(const char* Key) {
  FILE* F = std::fopen("/proc/self/status", "r");
  if (!F) return -1;
  char Line[256];
  int64_t Value = -1;
  const size_t KeyLength = std::strlen(Key);
  while (std::fgets(Line, sizeof Line, F)) {
    if (std::strncmp(Line, Key, KeyLength) == 0 && Line[KeyLength] == ':') {
      Value = std::atoll(Line + KeyLength + 1);
      break;
    }
  }
  std::fclose(F);
  return Value;
}

/// Runs Read in a child process and returns how far its address space grew above where it stood when
/// Read began (KiB), from the kernel's high-water mark; -1 when the child did not finish. A hard cap
/// (RLIMIT_AS, 4 GiB above the start) guards the machine: nothing a test reads may take it down,
/// whatever the loader does.
int64_t AddressSpaceGrowthKiB(const std::function<void()>& Read) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) return -1;
  const pid_t Child = ::fork();
  if (Child < 0) return -1;
  if (Child == 0) {
    ::close(Pipe[0]);
    const int64_t Start = StatusKiB("VmSize");
    if (!AddressSanitizer) {
      const rlim_t Cap = rlim_t(Start + (int64_t(4) << 20)) * 1024;
      const rlimit Limit{Cap, Cap};
      ::setrlimit(RLIMIT_AS, &Limit);
    }
    Read();
    const int64_t Growth = StatusKiB("VmPeak") - Start;
    (void)!::write(Pipe[1], &Growth, sizeof Growth);
    ::_exit(0);
  }
  ::close(Pipe[1]);
  int64_t Growth = -1;
  if (::read(Pipe[0], &Growth, sizeof Growth) != sizeof Growth) Growth = -1;
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? Growth : -1;
}

class ImageLoaderLimits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Load Qt's image plugins before any child is made, so that a child's growth is the read itself.
    QTemporaryDir Dir;
    const QString P = Dir.filePath(QStringLiteral("warm.png"));
    QImage I(4, 4, QImage::Format_ARGB32);
    I.fill(0xFF102030u);
    ASSERT_TRUE(I.save(P));
    ASSERT_TRUE(ReadImageFile(P));
    ASSERT_TRUE(ReadImageFileSize(P).isValid());
  }
};

// png-chunk-length.png: a text chunk claims 1.7 GB in a 116-byte file; libpng, left without limits
// by Qt, allocates and clears that much as soon as the header is read, for the size query too.
// mozaro-cli grid peaked at 1.75 GB on it. Every read path now refuses it within the limit.
TEST_F(ImageLoaderLimits, EveryReadPathOfAHostilePngStaysWithinTheMemoryLimit) {
  const QString File = Corpus + QStringLiteral("png-chunk-length.png");
  ASSERT_TRUE(QFile::exists(File));
  const struct {
    const char* Path;
    std::function<void()> Read;
  } Paths[] = {
      {"size query", [&] { (void)ReadImageFileSize(File); }},
      {"decode", [&] { (void)ReadImageFile(File); }},
      {"decode into a target", [&] { (void)ReadImageFile(File, TImageReadOptions{QSize(40, 30)}); }},
      {"memory estimate", [&] { (void)EstimateImageReadBytes(File); }},
      {"bitmap size query", [&] { (void)TGR32_Bitmap().LoadImageEnSize(File); }},
      {"bitmap load", [&] { (void)TGR32_Bitmap().LoadImageEn(File); }},
  };
  for (const auto& P : Paths) {
    SCOPED_TRACE(P.Path);
    const int64_t Growth = AddressSpaceGrowthKiB(P.Read);
    ASSERT_GE(Growth, 0) << "the reading child failed";
    EXPECT_LT(Growth, MemoryLimitKiB) << Growth / 1024 << " MiB";
  }
  EXPECT_FALSE(ReadImageFileSize(File).isValid());
  EXPECT_FALSE(ReadImageFile(File));
}

// image-size-query-gif.gif: its header's screen is 16391 x 0; Qt's reader reported the first frame
// (7 x 5) and decoded 16391 x 5. The query and the decoder now agree on it, and on every corpus file:
// a picture that loads has the size the query gave.
TEST_F(ImageLoaderLimits, SizeQueryAndDecoderAgreeOnEveryCorpusFile) {
  const QStringList Files = QDir(Corpus).entryList(QDir::Files, QDir::Name);
  ASSERT_TRUE(Files.contains(QStringLiteral("image-size-query-gif.gif")));
  ASSERT_TRUE(Files.contains(QStringLiteral("png-chunk-length.png")));
  for (const QString& Name : Files) {
    SCOPED_TRACE(Name.toStdString());
    const QString File = Corpus + Name;
    const QSize Query = ReadImageFileSize(File);
    // Declared sizes far beyond what a few bytes hold are refused quickly, not decoded here.
    if (Query.isValid() && int64_t(Query.width()) * Query.height() > 4'000'000) continue;
    const TImageReadResult Read = ReadImageFile(File);
    if (!Read) continue;
    EXPECT_EQ(Read.Image.size(), Query);
    EXPECT_EQ(Read.SourceSize, Query);
  }
  EXPECT_EQ(ReadImageFileSize(Corpus + QStringLiteral("image-size-query-gif.gif")), QSize(16391, 5));
}

// Qt sizes a GIF whose screen has a zero side by its first frame's far edge; the query says the same,
// and refuses a GIF whose first frame cannot be found.
TEST_F(ImageLoaderLimits, GifScreensWithAZeroSideAreSizedByTheirFirstFrame) {
  QTemporaryDir Dir;
  const auto Gif = [](int W, int H, int Left, int Top, int FW, int FH, bool Frame) {
    QByteArray B("GIF89a");
    const auto Le16 = [&](int V) { B.append(char(V & 0xFF)).append(char(V >> 8)); };
    Le16(W);
    Le16(H);
    B.append(char(0x80)).append(char(0)).append(char(0));  // a 2-colour global table
    B.append(QByteArray("\0\0\0\xFF\xFF\xFF", 6));
    B.append(QByteArray("\x21\xFE\x03"
                        "abc\x00",
                        7));  // a comment first
    if (!Frame) return B.append(char(0x3B));
    B.append(char(0x2C));
    Le16(Left);
    Le16(Top);
    Le16(FW);
    Le16(FH);
    B.append(char(0)).append(char(2));
    B.append(QByteArray("\x02\x44\x01\x00\x3B", 5));  // a tiny LZW stream, then the trailer
    return B;
  };
  const struct {
    QByteArray Bytes;
    QSize Expected;
  } Cases[] = {
      {Gif(10, 0, 2, 3, 4, 5, true), QSize(10, 8)},
      {Gif(0, 9, 2, 3, 4, 5, true), QSize(6, 9)},
      {Gif(0, 0, 2, 3, 4, 5, true), QSize(6, 8)},
      {Gif(0, 0, 0, 0, 0, 0, false), QSize()},
  };
  for (const auto& C : Cases) {
    const QString P = Dir.filePath(QStringLiteral("s.gif"));
    ASSERT_TRUE(WriteBytes(P, C.Bytes));
    const QSize Query = ReadImageFileSize(P);
    EXPECT_EQ(Query, C.Expected);
    const TImageReadResult Read = ReadImageFile(P);
    if (Read) {
      EXPECT_EQ(Read.Image.size(), Query);
    }
  }
}

}  // namespace
}  // namespace mozaro
