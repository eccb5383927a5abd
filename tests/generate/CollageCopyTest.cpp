// Copying a preview page's layers into the user's page: scaled places, clearing, one undo step, and
// a copy that fails part-way taking everything back.
#include <gtest/gtest.h>

#include <stdexcept>

#include "GenerateFixture.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_TextLayer.h"
#include "generate/CollageGenerate.h"
#include "storage/TSonTag.h"

namespace mozaro::test {
namespace {

/// A layer whose copy fails half-way through Assign.
class TThrowingLayer : public TGR32_CoreLayer {
 public:
  // Both the registered class name and ClassName() come from this constant.
  static constexpr std::string_view StaticClassName = "TThrowingLayer";
  using TGR32_CoreLayer::TGR32_CoreLayer;
  std::string_view ClassName() const override { return StaticClassName; }

 protected:
  // The base values are assigned first, so the copy is partly filled when the throw happens.
  void AssignValues(const TGR32_CoreLayer& Source) override {
    TGR32_CoreLayer::AssignValues(Source);
    throw std::runtime_error("copy failed");
  }
};

class CollageCopy : public GenerateFixture {
 protected:
  /// A preview project whose page is Size pixels and holds a photo, a locked text and a curve-less
  /// plain layer at known places.
  void MakePreview(TPoint Size) {
    // The preview's history is switched off, so building it records no undo steps.
    Preview.History().SetEnable(false);
    Source = &Preview.Pages().CreatePage();
    Source->PageFormat().SetWidth(Size.X);
    Source->PageFormat().SetHeight(Size.Y);
    Preview.SetActivePage(Source);
    auto& Photo = Source->Layers().Add<TGR32_PictureLayer>();
    // Width() and Height() are read after the format is set, so the places follow the page's
    // actual size.
    const float W = float(Source->Width()), H = float(Source->Height());
    Photo.SetLocation(TFloatRect{0, 0, W / 2, H / 2});
    Photo.SetAngle(15);
    auto& Text = Source->Layers().Add<TGR32_TextLayer>();
    Text.SetLocation(TFloatRect{W / 4, H / 4, W * 0.75f, H * 0.75f});
    Text.SetLock(true);
  }

  // The user's page is saved as a tag tree, so whole states can be compared with SameTree.
  TSonTag PageTree() {
    TSonTag Tree("Page");
    Page->SaveSonTags(Tree);
    return Tree;
  }

  // Cleared layers stay in the collection, marked deleted, so only the ones not deleted count as
  // live.
  std::vector<TGR32_CoreLayer*> Live() {
    std::vector<TGR32_CoreLayer*> Result;
    for (TCustomLayer* L : Page->Layers())
      if (auto* C = dynamic_cast<TGR32_CoreLayer*>(L); C && !C->Deleted()) Result.push_back(C);
    return Result;
  }

  TGR32_QvoProjectView Preview;
  TGR32_CorePage* Source = nullptr;
};

struct TSizes {
  const char* Name;
  TPoint From, To;
};

class CollageCopyScaling : public CollageCopy, public ::testing::WithParamInterface<TSizes> {};

TEST_P(CollageCopyScaling, PlacesFollowThePageSizes) {
  const TSizes Sizes = GetParam();
  Page->PageFormat().SetWidth(Sizes.To.X);
  Page->PageFormat().SetHeight(Sizes.To.Y);
  MakePreview(Sizes.From);
  // Pages lay out at their design size in pixels: the formats give the proportions.
  const TPoint From{Source->Width(), Source->Height()}, To{Page->Width(), Page->Height()};
  ASSERT_TRUE(From.X > 0 && From.Y > 0 && To.X > 0 && To.Y > 0);
  ASSERT_EQ(CollageCopyLayers(Project, *Source), 2);
  const auto Copies = Live();
  ASSERT_EQ(Copies.size(), 2u);
  // Each axis scales on its own, so in the portrait-onto-landscape case a rectangle changes its
  // proportions along with the page.
  const float Sx = float(To.X) / From.X, Sy = float(To.Y) / From.Y;
  EXPECT_EQ(Copies[0]->ClassName(), TGR32_PictureLayer::StaticClassName);
  EXPECT_EQ(Copies[0]->Location(), (TFloatRect{0, 0, From.X / 2.0f * Sx, From.Y / 2.0f * Sy}));
  EXPECT_EQ(Copies[0]->Angle(), 15.0f);
  EXPECT_EQ(Copies[1]->ClassName(), TGR32_TextLayer::StaticClassName);
  // A locked original's copy is placed too, and locked.
  EXPECT_TRUE(Copies[1]->Lock());
  EXPECT_EQ(Copies[1]->Location(),
            (TFloatRect{From.X / 4.0f * Sx, From.Y / 4.0f * Sy, From.X * 0.75f * Sx, From.Y * 0.75f * Sy}));
  // The preview keeps its layers.
  EXPECT_EQ(Source->Layers().Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CollageCopyScaling,
                         ::testing::Values(TSizes{"Equal", {1000, 1000}, {1000, 1000}},
                                           TSizes{"Double", {500, 400}, {1000, 800}},
                                           TSizes{"PortraitOntoLandscape", {600, 800}, {1600, 1000}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// When either size has a zero side, the rectangle comes back unchanged; otherwise 100 × 100 onto
// 200 × 300 scales x by 2 and y by 3, so {10, 20, 30, 40} becomes {20, 60, 60, 120}.
TEST(CollageScaleLocation, UnscaledWhenEitherPageHasNoArea) {
  const TFloatRect R{10, 20, 30, 40};
  EXPECT_EQ(CollageScaleLocation(R, TPoint{0, 100}, TPoint{200, 200}), R);
  EXPECT_EQ(CollageScaleLocation(R, TPoint{100, 100}, TPoint{200, 0}), R);
  EXPECT_EQ(CollageScaleLocation(R, TPoint{100, 100}, TPoint{200, 300}), (TFloatRect{20, 60, 60, 120}));
}

TEST_F(CollageCopy, ClearingIsOneUndoStepWithTheCopies) {
  for (int I = 0; I < 3; ++I) Page->Layers().Add<TGR32_PictureLayer>().SetLocation(TFloatRect{1.0f * I, 2, 30, 40});
  // Clearing the history makes the counts below start at zero.
  History().Clear();
  const TSonTag Before = PageTree();
  MakePreview(TPoint{1000, 1000});

  // Without clearing the copies go on top of what is there.
  ASSERT_EQ(CollageCopyLayers(Project, *Source), 2);
  // Three existing layers plus two copies are live, and the copy took one history entry.
  EXPECT_EQ(Live().size(), 5u);
  EXPECT_EQ(History().Count(), 1);
  History().Undo();
  EXPECT_TRUE(PageTree().SameTree(Before));

  TCollageCopyOptions Options;
  Options.ClearPage = true;
  int Reports = 0;
  // Total is 5 here, matching the three layers cleared plus the two copies, and Done counts up by
  // one per report.
  Options.Progress = [&](int32_t Done, int32_t Total) {
    ++Reports;
    EXPECT_EQ(Total, 5);
    EXPECT_EQ(Done, Reports);
  };
  ASSERT_EQ(CollageCopyLayers(Project, *Source, Options), 2);
  EXPECT_EQ(Reports, 5);
  const auto Copies = Live();
  ASSERT_EQ(Copies.size(), 2u);
  std::vector<TFloatRect> Places;
  for (auto* L : Copies) Places.push_back(L->Location());
  // Clearing and copying share a single history entry.
  EXPECT_EQ(History().Count(), 1);

  History().Undo();
  EXPECT_EQ(Live().size(), 3u);
  EXPECT_TRUE(PageTree().SameTree(Before));
  History().Redo();
  const auto Again = Live();
  ASSERT_EQ(Again.size(), 2u);
  // Redo puts each copy back at the place it had before undo.
  for (size_t I = 0; I < Again.size(); ++I) EXPECT_EQ(Again[I]->Location(), Places[I]) << I;
}

TEST_F(CollageCopy, AFailedCopyTakesEverythingBack) {
  TGR32_ClassRegister::RegisterLayerClass<TThrowingLayer>();
  Page->Layers().Add<TGR32_PictureLayer>().SetLocation(TFloatRect{5, 6, 70, 80});
  History().Clear();
  const TSonTag Before = PageTree();
  MakePreview(TPoint{500, 500});
  // The throwing layer comes third in the preview, after the photo and the text, so clearing and
  // two copies are already done when it fails.
  Source->Layers().Add<TThrowingLayer>().SetLocation(TFloatRect{1, 1, 50, 50});
  TCollageCopyOptions Options;
  Options.ClearPage = true;
  EXPECT_THROW(CollageCopyLayers(Project, *Source, Options), std::runtime_error);
  // After the throw the page tree is as before, its one layer is live, and no history entry or
  // undo step remains.
  EXPECT_TRUE(PageTree().SameTree(Before));
  EXPECT_EQ(Live().size(), 1u);
  EXPECT_EQ(History().Count(), 0);
  EXPECT_FALSE(History().UndoEnable());
}

TEST_F(CollageCopy, NoActivePageCopiesNothing) {
  MakePreview(TPoint{500, 500});
  Project.SetActivePage(nullptr);
  EXPECT_EQ(CollageCopyLayers(Project, *Source), 0);
  // Without an active page nothing is copied and no history entry is made.
  EXPECT_EQ(History().Count(), 0);
}

}  // namespace
}  // namespace mozaro::test
