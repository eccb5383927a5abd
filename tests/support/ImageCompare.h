// Image comparison for tests: the check fails the running test itself and leaves
// actual, expected and difference images behind for a look.
#pragma once

#include <string>
#include <string_view>

#include "raster/TBitmap32.h"

namespace mozaro::test {

/// Largest difference of any channel between A and B; -1 when their sizes differ.
int MaxChannelDifference(const TBitmap32& A, const TBitmap32& B);

/// True when both have the same size and no channel differs by more than Tolerance.
/// Otherwise records a test failure (naming the first worst pixel) and writes
/// <Name>-actual.png, <Name>-expected.png and <Name>-diff.png (difference ×8, alpha 255) into
/// OutputFolder() / <suite>.<test>.
bool ExpectImagesMatch(const TBitmap32& Actual, const TBitmap32& Expected, int Tolerance,
                       std::string_view Name = "image");

/// Compares with the PNG GoldenDir/RelativePath. A missing golden fails. With the environment
/// variable MOZARO_UPDATE_GOLDENS=1 the golden is (re)written from Actual instead.
bool ExpectMatchesGolden(const TBitmap32& Actual, const std::string& GoldenDir, const std::string& RelativePath,
                         int Tolerance);

/// $MOZARO_TEST_OUTPUT, else <temp>/mozaro-test-output.
std::string OutputFolder();

/// PNG I/O through Qt (ARGB32 layout, no conversion).
bool SavePng(const TBitmap32& B, const std::string& FileName);
bool LoadPng(TBitmap32& B, const std::string& FileName);

}  // namespace mozaro::test
