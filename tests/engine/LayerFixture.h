// A project with one page for the layer tests, and small generated image files.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "raster/TResampler.h"
#include "startup/MozaroStartup.h"

namespace mozaro::test {

/// One 800 × 600 page in a project without a host, history enabled. The page is not the active
/// page, so its layers map to the target 1:1 (no project zoom).
class LayerFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MozaroStartup();
  }

  void SetUp() override {
    ASSERT_TRUE(Temp.isValid());
    Page = &Project.Pages().CreatePage();
    Project.History().Clear();
    Project.History().SetEnable(true);
  }

  TGR32_History& History() { return Project.History(); }

  template <typename T>
  T& AddLayer() {
    return Page->Layers().Add<T>();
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
  QString WriteSolid(const QString& Name, int W, int H, uint32_t Color) {
    return WriteImage(Name, W, H, [&](int, int) { return Color; });
  }

  QTemporaryDir Temp;
  TGR32_QvoProjectView Project;
  TGR32_CorePage* Page = nullptr;
};

}  // namespace mozaro::test
