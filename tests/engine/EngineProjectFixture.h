// A project view on a headless host, with classes registered and the history recording.
#pragma once

#include <gtest/gtest.h>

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

/// A 440 × 340 control on a 1920 × 1200 screen; history enabled; the view has a temporary
/// folder of its own. Release mode is switched on where a test wants page sizes equal to the
/// format's pixels (800 × 600 by default).
class EngineProjectFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MozaroStartup();
  }

  void SetUp() override {
    ASSERT_TRUE(Temp.isValid());
    Project.SetCompanyName("Tessaly");
    Project.SetProgramName("Mozaro.Test");
    Project.Loaded();
    Project.History().SetEnable(true);
  }

  /// A page added outside any recorded change, made active.
  TGR32_CorePage& AddPage(bool Activate = true) {
    TGR32_CorePage& Page = Project.Pages().CreatePage();
    if (Activate) Project.SetActivePage(&Page);
    Project.History().Clear();
    return Page;
  }

  /// An 800 × 600 page shown 1:1 at (20, 20) in an 840 × 640 control (release sizes, hits by the
  /// layers' rectangles, not their pixels), added and made active: what the input tests drive.
  TGR32_CorePage& AddPageShownOneToOne() {
    Host.SetClientSize(TPoint{840, 640});
    Project.SetDesigned(false);
    Project.SetLayerAlphaHit(false);
    return AddPage();
  }

  /// Writes a PNG of W × H filled by Pixel(x, y) into the temporary folder; returns its path.
  template <typename F>
  QString WriteImage(const QString& Name, int W, int H, F&& Pixel) {
    QImage I(W, H, QImage::Format_ARGB32);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) I.setPixel(X, Y, Pixel(X, Y));
    const QString Path = Temp.filePath(Name);
    EXPECT_TRUE(I.save(Path));
    return Path;
  }

  QTemporaryDir Temp;
  THeadlessHost Host{TPoint{440, 340}, TPoint{1920, 1200}};
  TGR32_QvoProjectView Project{&Host};
};

}  // namespace mozaro::test
