// A project with one page on a headless host, and small helpers to read back what the exporters wrote.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/THeadlessHost.h"
#include "raster/TResampler.h"
#include "startup/MozaroStartup.h"

namespace mozaro::test {

// Colours hold alpha in the top byte, then red, green and blue, the same layout as the QRgb values
// the export tests read back.
inline constexpr TColor32 Red = 0xFFFF0000u;
inline constexpr TColor32 White = 0xFFFFFFFFu;
inline constexpr TColor32 Black = 0xFF000000u;

class ExportFixture : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so program start-up is not repeated for every test.
  static void SetUpTestSuite() {
    MozaroStartup();
  }

  void SetUp() override {
    ASSERT_TRUE(Temp.isValid());
    Project.SetCompanyName("Tessaly");
    Project.SetProgramName("Mozaro.Test");
    Project.Loaded();
    Page = &Project.Pages().CreatePage();
    Project.SetActivePage(Page);
    Page->SetFillSolidColor(Red);
    // Each test starts from a red 100 × 80 pixel page at 72 dpi; the overwrite and wallpaper tests
    // expect exactly that size in the written file.
    SetPageFormat(100, 80, TGR32_PageFormatUnits::pfuPx, 72);
  }

  // With the default landscape orientation the width and height stay as given (210 × 297 mm at 300
  // dpi prints 2480 × 3508), while portrait swaps them.
  void SetPageFormat(float W, float H, TGR32_PageFormatUnits Units, float Dpi,
                     TGR32_PageFormatOrientation O = TGR32_PageFormatOrientation::pfoLandscape) {
    TGR32_PageFormat& F = Page->PageFormat();
    F.SetUnits(Units);
    F.SetWidth(W);
    F.SetHeight(H);
    F.SetQuality(Dpi);
    F.SetOrientation(O);
  }

  QString Path(const QString& Name) const { return Temp.filePath(Name); }

  static QByteArray ReadAll(const QString& P) {
    QFile F(P);
    // A file that cannot be opened reads as an empty array, so a missing file never matches the
    // expected bytes.
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }
  static bool WriteAll(const QString& P, const QByteArray& Data) {
    QFile F(P);
    // True only when the file opened and every byte of Data was written.
    return F.open(QIODevice::WriteOnly) && F.write(Data) == Data.size();
  }
  /// Names in the temporary folder: what a failed write must not leave behind.
  QStringList Files() const { return QDir(Temp.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir Temp;
  THeadlessHost Host{TPoint{440, 340}, TPoint{1920, 1200}};
  // Declared after Host because it is built with the host's address, and members are constructed
  // in declaration order.
  TGR32_QvoProjectView Project{&Host};
  TGR32_CorePage* Page = nullptr;
};

}  // namespace mozaro::test
