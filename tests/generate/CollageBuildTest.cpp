// Filling the active page: photos, files, effect, progress, one undo step; shuffling.
#include <gtest/gtest.h>

#include <algorithm>

#include "GenerateFixture.h"
#include "engine/TGR32_SoftShadow.h"
#include "generate/CollageGenerate.h"
#include "generate/TCollageRandom.h"

namespace mozaro::test {
namespace {

using CollageBuild = GenerateFixture;

/// 4 × 4, margins and gaps 1 %, centre on at the default size.
TGR32_CollageGridGenerate CentredGrid(TGR32_CoreProject& Project) {
  // CollageGridCenterSize only writes the centre size; it does not switch the centre on, so Enable
  // is set afterwards.
  TGR32_CollageGridGenerate G;
  CollageGridCenterSize(Project, G);
  G.Layer.Center.Enable = true;
  return G;
}

// One centre cell plus the twelve outer cells of the 4 × 4 grid gives 13 photos; the five files
// are handed out by photo index, so photos 6 to 10 and 11 to 13 take files 1 to 5 and 1 to 3
// again.
TEST_F(CollageBuild, ThirteenPhotosWithCentreFirstAndFilesReused) {
  const TGR32_CollageGridGenerate G = CentredGrid(Project);
  EXPECT_NEAR(G.Layer.Center.Size.X, 0.475, 1e-6);
  const QStringList Files{"/p/1.jpg", "/p/2.jpg", "/p/3.jpg", "/p/4.jpg", "/p/5.jpg"};
  std::vector<std::pair<int, int>> Progress;
  const int N = CollageGridBuild(Project, Files, G, TGR32_CollageEffect{},
                                 [&](int Done, int Total) { Progress.emplace_back(Done, Total); });
  // The return value is the number of photos created, and one progress report is made per photo,
  // counting up from 1 to 13.
  EXPECT_EQ(N, 13);
  const auto P = Photos();
  ASSERT_EQ(P.size(), 13u);
  const auto Rects = CollageGridLayout(TPoint{Page->Width(), Page->Height()}, G);
  ASSERT_EQ(Rects.size(), 13u);
  QStringList Used;
  for (size_t I = 0; I < P.size(); ++I) {
    // Photos are created in layout order, so the I-th photo sits in the I-th rectangle
    // CollageGridLayout gives for the same page size and grid.
    EXPECT_EQ(P[I]->Location(), Rects[I]) << I;
    // The names look like "/p/N.jpg": characters 0 to 2 are "/p/", so mid(3, 1) is the single
    // digit N.
    Used << P[I]->Picture().Name().mid(3, 1);
  }
  EXPECT_EQ(Used.join(""), "1234512345123");
  // The centre photo is the largest and takes the first file.
  EXPECT_GT(P[0]->Location().Width(), 2 * P[1]->Location().Width());
  ASSERT_EQ(Progress.size(), 13u);
  EXPECT_EQ(Progress.front(), (std::pair{1, 13}));
  EXPECT_EQ(Progress.back(), (std::pair{13, 13}));
}

TEST_F(CollageBuild, CentreCasesOnThePage) {
  struct Case {
    const char* Name;
    TPoint Count;
    float CenterSize;
    int Photos;
  };
  // At 50 % the centre meets every outer cell and leaves only itself; 3 × 3 has both counts below
  // four, so the centre is dropped and all 9 cells stay; in 3 × 5 one count of four or more keeps
  // the centre, leaving the two end rows of three beside it.
  const Case Cases[] = {{"only the centre at 50 %", {4, 4}, 0.5f, 1},
                        {"3 x 3 switches the centre off", {3, 3}, 0.5f, 9},
                        {"3 x 5 keeps it", {3, 5}, 0.5f, 7}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts from an empty page, so Photos() counts only this case's layers.
    ClearPage();
    TGR32_CollageGridGenerate G;
    G.Layer.Count = C.Count;
    G.Layer.Center = {true, {C.CenterSize, C.CenterSize}};
    // An empty file list still creates every photo, each with an empty picture name.
    EXPECT_EQ(CollageGridBuild(Project, {}, G, {}), C.Photos);
    EXPECT_EQ(int(Photos().size()), C.Photos);
    for (TGR32_PictureLayer* L : Photos()) EXPECT_TRUE(L->Picture().Name().isEmpty());
  }
}

TEST_F(CollageBuild, NoActivePageCreatesNothing) {
  Project.SetActivePage(nullptr);
  ASSERT_EQ(Project.ActivePage(), nullptr);
  // Build and fill both return 0 without an active page, and the fixture's page gets no layers.
  EXPECT_EQ(CollageGridBuild(Project, {"/p/1.jpg"}, TGR32_CollageGridGenerate{}, {}), 0);
  EXPECT_EQ(CollageGridFill(Project, {"/p/1.jpg"}, TGR32_CollageGridGenerate{}, {}), 0);
  EXPECT_EQ(Page->Layers().Count(), 0);
}

TEST_F(CollageBuild, EffectOnNewPhotosAndReapplied) {
  TGR32_CollageGridGenerate G;
  G.Layer.Count = {2, 1};
  TGR32_CollageEffect E = CollageEffectDefault();
  // The brace order is enable, size, colour for the contour and enable, angle, length, smooth,
  // colour for the shadow, as the checks below read them back.
  E.Conture = {true, TRect{1, 2, 3, 4}, 0xFF112233u};
  E.Shadow = {true, 30, 1.5f, 4, 0x80445566u};
  ASSERT_EQ(CollageGridBuild(Project, {}, G, E), 2);
  for (TGR32_PictureLayer* L : Photos()) {
    EXPECT_TRUE(L->ContureEnable());
    EXPECT_EQ(L->ContureSize(), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(L->ContureColor(), 0xFF112233u);
    EXPECT_TRUE(L->Shadow().Enable());
    EXPECT_EQ(L->Shadow().Angle(), 30);
    EXPECT_EQ(L->Shadow().Length(), 1.5f);
    EXPECT_EQ(L->Shadow().Smooth(), 4);
    EXPECT_EQ(L->Shadow().Color(), 0x80445566u);
  }

  // Disabled parts leave a new photo at the layer's defaults.
  ClearPage();
  E.Conture.Enable = false;
  E.Shadow.Enable = false;
  ASSERT_EQ(CollageGridBuild(Project, {}, G, E), 2);
  // A picture layer built outside any page gives the default values to compare with.
  TGR32_PictureLayer Fresh(nullptr);
  for (TGR32_PictureLayer* L : Photos()) {
    EXPECT_EQ(L->ContureEnable(), Fresh.ContureEnable());
    EXPECT_EQ(L->ContureSize(), Fresh.ContureSize());
    EXPECT_EQ(L->Shadow().Angle(), Fresh.Shadow().Angle());
    EXPECT_EQ(L->Shadow().Length(), Fresh.Shadow().Length());
  }

  // Re-applying sets everything, also the disabled contour (switching it off).
  Photos()[0]->SetContureEnable(true);
  // Apply writes every field of the effect to every photo, so photo 0's contour is switched off
  // again, while size and angle still come from E although both parts are disabled.
  CollageEffectApply(Project, E);
  for (TGR32_PictureLayer* L : Photos()) {
    EXPECT_FALSE(L->ContureEnable());
    EXPECT_EQ(L->ContureSize(), (TRect{1, 2, 3, 4}));
    EXPECT_FALSE(L->Shadow().Enable());
    EXPECT_EQ(L->Shadow().Angle(), 30);
  }
}

// The whole generation is one history entry: one undo takes every generated photo away and
// brings back the layers the fill cleared; redo puts it all back.
TEST_F(CollageBuild, FillIsOneUndoStep) {
  // Old is the layer the fill must clear; the test keeps its reference afterwards, because a
  // cleared layer is only marked Deleted and undo brings it back.
  auto& Old = Page->Layers().Add<TGR32_PictureLayer>();
  Old.SetLocation(TFloatRect{1, 2, 3, 4});
  const int Before = History().Count();
  // The index equals the count, so there is no undone entry waiting to be redone before the fill.
  ASSERT_EQ(History().Index(), Before);

  TCollageFillOptions Options;
  Options.ClearPage = true;
  // With a seed the fill also shuffles the places, so the places recorded below are the shuffled
  // ones that redo must restore.
  Options.ShuffleSeed = 7;
  const int N =
      CollageGridFill(Project, {"/p/a.jpg", "/p/b.jpg"}, CentredGrid(Project), CollageEffectDefault(), Options);
  ASSERT_EQ(N, 13);
  EXPECT_EQ(History().Count(), Before + 1);
  EXPECT_TRUE(Old.Deleted());
  const auto Generated = Photos();
  ASSERT_EQ(Generated.size(), 13u);
  std::vector<TFloatRect> Places;
  for (auto* L : Generated) Places.push_back(L->Location());

  History().Undo();
  for (auto* L : Generated) EXPECT_TRUE(L->Deleted());
  EXPECT_FALSE(Old.Deleted());
  EXPECT_EQ(Old.Location(), (TFloatRect{1, 2, 3, 4}));
  // After undo only Old is live again; the thirteen generated layers are deleted, not counted by
  // Photos().
  EXPECT_EQ(Photos().size(), 1u);

  History().Redo();
  EXPECT_TRUE(Old.Deleted());
  ASSERT_EQ(Photos().size(), 13u);
  for (size_t I = 0; I < Generated.size(); ++I) {
    EXPECT_FALSE(Generated[I]->Deleted());
    EXPECT_EQ(Generated[I]->Location(), Places[I]) << I;
  }
}

// ---------------------------------------------------------------- shuffle

using CollageShuffleTest = GenerateFixture;

std::vector<TFloatRect> Places(const std::vector<TGR32_PictureLayer*>& Layers) {
  std::vector<TFloatRect> R;
  for (auto* L : Layers) R.push_back(L->Location());
  return R;
}

// A single layer has nowhere to go, whatever the seed; with two layers every shuffle swaps them,
// so the expected places swap again on each pass.
TEST_F(CollageShuffleTest, OneLayerStaysTwoLayersAlwaysSwap) {
  TGR32_CollageGridGenerate G;
  G.Layer.Count = {1, 1};
  ASSERT_EQ(CollageGridBuild(Project, {}, G, {}), 1);
  const auto One = Places(Photos());
  for (uint32_t Seed = 0; Seed < 5; ++Seed) {
    CollageShuffle(Project, Seed);
    EXPECT_EQ(Places(Photos()), One);
  }

  ClearPage();
  G.Layer.Count = {2, 1};
  ASSERT_EQ(CollageGridBuild(Project, {}, G, {}), 2);
  auto Two = Places(Photos());
  for (uint32_t Seed = 0; Seed < 5; ++Seed) {
    CollageShuffle(Project, Seed);
    std::swap(Two[0], Two[1]);
    EXPECT_EQ(Places(Photos()), Two) << Seed;
  }
}

// The default grid is 4 × 4, giving 16 photos from two alternating files; layer 3 is locked before
// shuffling.
TEST_F(CollageShuffleTest, SameSeedSamePermutationAndLockedLayersStay) {
  TGR32_CollageGridGenerate G;  // 4 × 4
  ASSERT_EQ(CollageGridBuild(Project, {"/p/1.jpg", "/p/2.jpg"}, G, {}), 16);
  const auto Layers = Photos();
  const auto Original = Places(Layers);
  Layers[3]->SetLock(true);

  CollageShuffle(Project, 42);
  const auto First = Places(Layers);
  // This check holds only because seed 42 does not give the identity permutation for these layers.
  EXPECT_NE(First, Original);
  EXPECT_EQ(First[3], Original[3]);
  // Only places move: the same rectangles, each used once.
  auto Sorted = [](std::vector<TFloatRect> V) {
    // Sorting by a fixed key order turns both lists into the same sequence exactly when they hold
    // the same rectangles, each the same number of times.
    std::sort(V.begin(), V.end(), [](const TFloatRect& A, const TFloatRect& B) {
      return std::tie(A.Top, A.Left, A.Right, A.Bottom) < std::tie(B.Top, B.Left, B.Right, B.Bottom);
    });
    return V;
  };
  EXPECT_EQ(Sorted(First), Sorted(Original));
  // The pictures stay with their layers; layer 0 got file index 0, "/p/1.jpg", and still shows it
  // after its place moved.
  EXPECT_EQ(Layers[0]->Picture().Name(), "/p/1.jpg");

  // The same seed from the same start gives the same places.
  for (size_t I = 0; I < Layers.size(); ++I)
    if (I != 3) Layers[I]->SetLocation(Original[I]);
  // The unlocked layers were put back at their original places, and layer 3 never moved, so this
  // start equals the first one.
  CollageShuffle(Project, 42);
  EXPECT_EQ(Places(Layers), First);
}

// Below(N) stays in 0 to N - 1, two generators with the same seed give the same sequence, and
// Below(1) as well as Below(0) give 0.
TEST(CollageRandom, BelowStaysInRangeAndIsReproducible) {
  TCollageRandom A(123), B(123);
  for (int I = 0; I < 1000; ++I) {
    const int32_t V = A.Below(7);
    ASSERT_GE(V, 0);
    ASSERT_LT(V, 7);
    ASSERT_EQ(V, B.Below(7));
  }
  EXPECT_EQ(A.Below(1), 0);
  EXPECT_EQ(A.Below(0), 0);
}

}  // namespace
}  // namespace mozaro::test
