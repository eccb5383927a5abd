/*
 * Image helpers for tests, built on TBitmap32 and Qt's QImage: PNG save and load, a per-channel
 * difference, and a checker that records a gtest failure and writes images into a folder named
 * after the running test. ExpectMatchesGolden either rewrites a golden PNG or loads it and hands
 * the comparison to ExpectImagesMatch. ExpectImagesMatch and MaxChannelDifference both measure
 * pixels with ChannelDiff.
 */
#include "ImageCompare.h"

#include "components/BitmapImage.h"
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace mozaro::test {

namespace {

// Returns the largest absolute difference over the four 8-bit channels of two packed colours. For
// example, 0xFF102030 and 0xFF10202A differ only in the low byte, by 6.
int ChannelDiff(TColor32 A, TColor32 B) {
  int M = 0;
  for (int Shift = 0; Shift < 32; Shift += 8) M = std::max(M, std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)));
  return M;
}

// Builds "<suite>.<test>" under OutputFolder. Any "/" in the name becomes "_", so the name stays a
// single path component. Outside a running test the folder is named "unknown".
std::filesystem::path CaseFolder() {
  std::string Case = "unknown";
  if (const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info())
    Case = std::string(Info->test_suite_name()) + "." + Info->name();
  std::replace(Case.begin(), Case.end(), '/', '_');
  return std::filesystem::path(OutputFolder()) / Case;
}

}  // namespace

std::string OutputFolder() {
  // An empty variable counts as unset and falls through to the temporary folder.
  if (const char* E = std::getenv("MOZARO_TEST_OUTPUT"); E && *E) return E;
  return (std::filesystem::temp_directory_path() / "mozaro-test-output").string();
}

bool SavePng(const TBitmap32& B, const std::string& FileName) {
  // An empty bitmap is not written, and the call reports false.
  if (B.Empty()) return false;
  return ConstBitmapImage(B).save(QString::fromStdString(FileName), "PNG");
}

bool LoadPng(TBitmap32& B, const std::string& FileName) {
  QImage Img(QString::fromStdString(FileName));
  if (Img.isNull()) return false;
  // Converting to ARGB32 gives the packed 32-bit pixel layout that the rows are then copied in,
  // byte for byte.
  Img = Img.convertToFormat(QImage::Format_ARGB32);
  B.SetSize(Img.width(), Img.height());
  for (int32_t Y = 0; Y < B.Height(); ++Y)
    std::memcpy(B.ScanLine(Y), Img.constScanLine(Y), size_t(B.Width()) * sizeof(TColor32));
  return true;
}

int MaxChannelDifference(const TBitmap32& A, const TBitmap32& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return -1;
  int M = 0;
  for (int32_t Y = 0; Y < A.Height(); ++Y)
    for (int32_t X = 0; X < A.Width(); ++X) M = std::max(M, ChannelDiff(A.Pixel(X, Y), B.Pixel(X, Y)));
  return M;
}

bool ExpectImagesMatch(const TBitmap32& Actual, const TBitmap32& Expected, int Tolerance, std::string_view Name) {
  const std::filesystem::path Folder = CaseFolder();
  const std::string Base = (Folder / std::string(Name)).string();
  auto WriteBoth = [&] {
    std::error_code Ec;
    std::filesystem::create_directories(Folder, Ec);
    SavePng(Actual, Base + "-actual.png");
    SavePng(Expected, Base + "-expected.png");
  };
  // With different sizes no pixels can be paired, so both images are written but no difference
  // image is made.
  if (Actual.Width() != Expected.Width() || Actual.Height() != Expected.Height()) {
    WriteBoth();
    ADD_FAILURE() << Name << ": size " << Actual.Width() << "x" << Actual.Height() << " differs from expected "
                  << Expected.Width() << "x" << Expected.Height() << "; images in " << Folder.string();
    return false;
  }
  int Worst = 0, WX = 0, WY = 0;
  for (int32_t Y = 0; Y < Actual.Height(); ++Y)
    for (int32_t X = 0; X < Actual.Width(); ++X) {
      const int D = ChannelDiff(Actual.Pixel(X, Y), Expected.Pixel(X, Y));
      // The strict ">" keeps the first pixel in row-by-row order among equally bad ones, which is
      // the pixel the message names.
      if (D > Worst) {
        Worst = D;
        WX = X;
        WY = Y;
      }
    }
  // With Tolerance 0 every channel must match exactly. A passing comparison writes no files.
  if (Worst <= Tolerance) return true;
  WriteBoth();
  TBitmap32 Diff(Actual.Width(), Actual.Height());
  for (int32_t Y = 0; Y < Actual.Height(); ++Y)
    for (int32_t X = 0; X < Actual.Width(); ++X) {
      // The difference is scaled by 8 and capped, so 20 shows as grey 160 and anything from 32
      // upward as white 255.
      const int D = std::min(255, ChannelDiff(Actual.Pixel(X, Y), Expected.Pixel(X, Y)) * 8);
      Diff.SetPixel(X, Y, Color32(uint8_t(D), uint8_t(D), uint8_t(D)));
    }
  SavePng(Diff, Base + "-diff.png");
  char Buf[160];
  // snprintf truncates rather than overruns if the message is longer than the buffer.
  std::snprintf(Buf, sizeof Buf, "largest difference %d > tolerance %d at (%d, %d): actual %08X, expected %08X", Worst,
                Tolerance, WX, WY, Actual.Pixel(WX, WY), Expected.Pixel(WX, WY));
  ADD_FAILURE() << Name << ": " << Buf << "; images in " << Folder.string();
  return false;
}

bool ExpectMatchesGolden(const TBitmap32& Actual, const std::string& GoldenDir, const std::string& RelativePath,
                         int Tolerance) {
  const std::filesystem::path Golden = std::filesystem::path(GoldenDir) / RelativePath;
  // Only the exact value "1" switches to update mode. Any other value compares as usual.
  if (const char* U = std::getenv("MOZARO_UPDATE_GOLDENS"); U && std::string(U) == "1") {
    std::error_code Ec;
    // Folder-creation errors are ignored here. If the folder is missing, the save below fails and
    // EXPECT_TRUE reports it.
    std::filesystem::create_directories(Golden.parent_path(), Ec);
    const bool Ok = SavePng(Actual, Golden.string());
    EXPECT_TRUE(Ok) << "cannot write golden " << Golden.string();
    return Ok;
  }
  TBitmap32 Expected;
  if (!LoadPng(Expected, Golden.string())) {
    ADD_FAILURE() << "missing golden " << Golden.string() << " (MOZARO_UPDATE_GOLDENS=1 writes it)";
    return false;
  }
  // The golden's file name, without its extension, names the written actual, expected and diff
  // images.
  return ExpectImagesMatch(Actual, Expected, Tolerance, Golden.stem().string());
}

}  // namespace mozaro::test
