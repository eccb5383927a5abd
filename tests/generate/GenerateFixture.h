// A project whose active page is square, for the generator tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_PictureLayer.h"
#include "raster/TResampler.h"
#include "startup/MozaroStartup.h"

namespace mozaro::test {

/// One square page, active, in a project without a host; history enabled and empty.
class GenerateFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MozaroStartup();
  }

  void SetUp() override {
    Page = &Project.Pages().CreatePage();
    Page->PageFormat().SetWidth(1000);
    Page->PageFormat().SetHeight(1000);
    Project.SetActivePage(Page);
    ASSERT_GT(Page->Width(), 0);
    ASSERT_EQ(Page->Width(), Page->Height());
    Project.History().Clear();
    Project.History().SetEnable(true);
  }

  TGR32_History& History() { return Project.History(); }

  /// The page's live picture layers, bottom first.
  std::vector<TGR32_PictureLayer*> Photos() const {
    std::vector<TGR32_PictureLayer*> Result;
    for (TCustomLayer* L : Page->Layers())
      if (auto* P = dynamic_cast<TGR32_PictureLayer*>(L); P && !P->Deleted()) Result.push_back(P);
    return Result;
  }

  /// Deletes every live layer (undoably, as the editor does).
  void ClearPage() {
    for (TGR32_PictureLayer* L : Photos()) L->Delete();
  }

  TGR32_QvoProjectView Project;
  TGR32_CorePage* Page = nullptr;
};

}  // namespace mozaro::test
