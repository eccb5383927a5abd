// Undo properties of the whole document: random operation sequences undo to the initial project and
// redo to the final one, the history's bounds hold after every step, and the edge cases of freeing,
// nesting, cancelling and trimming keep nothing dangling (UH-01 … UH-08).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <memory>
#include <stdexcept>

#include "UndoSequence.h"
#include "components/TGR32_ShapeBuilder.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/THeadlessHost.h"
#include "filters/FilterClasses.h"
#include "raster/TResampler.h"
#include "startup/MozaroStartup.h"

namespace mozaro::test {
namespace {

int EnvInt(const char* Name, int Default) {
  const char* V = std::getenv(Name);
  return V && *V ? std::atoi(V) : Default;
}

class UndoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MozaroStartup();
  }

  void SetUp() override {
    ASSERT_TRUE(Temp.isValid());
    Image = WriteSequencePhoto(Temp.path());
    ASSERT_FALSE(Image.isEmpty());
    Project = NewProject();
  }

  /// A project with one active page holding two layers; the history records and is empty.
  std::unique_ptr<TGR32_QvoProjectView> NewProject() {
    auto P = std::make_unique<TGR32_QvoProjectView>(&Host);
    P->SetCompanyName("Tessaly");
    P->SetProgramName("Mozaro.Test");
    P->Loaded();
    P->History().SetEnable(true);
    TGR32_CorePage& Page = P->Pages().CreatePage();
    P->SetActivePage(&Page);
    Page.Layers().Add<TGR32_CoreLayer>().LocationDefault();
    auto& Photo = Page.Layers().Add<TGR32_PictureLayer>();
    Photo.Picture().SetName(Image);
    Photo.SetLocation(TFloatRect{100, 80, 300, 230});
    P->History().Clear();
    return P;
  }

  TGR32_CorePage& Page() { return *Project->ActivePage(); }
  /// The first live layer of the active page (the fixture's project has two).
  TGR32_CoreLayer* FirstLayer() {
    const std::vector<TGR32_CoreLayer*> Layers = TUndoOperations::LiveLayers(Page());
    if (Layers.empty()) throw std::logic_error("the active page has no live layer");
    return Layers[0];
  }
  TGR32_History& History() { return Project->History(); }
  /// The fixture's picture layer (a 16 × 12 photo at 200 × 150).
  TGR32_PictureLayer& Photo() {
    for (TGR32_CoreLayer* L : TUndoOperations::LiveLayers(Page()))
      if (auto* P = dynamic_cast<TGR32_PictureLayer*>(L)) return *P;
    throw std::logic_error("the active page has no picture layer");
  }
  TGR32_CoreLayer& AddLayer(TFloatRect R) {
    auto& L = Page().Layers().Add<TGR32_CoreLayer>();
    L.SetLocation(R);
    return L;
  }
  /// A recorded change that touches nothing of interest.
  void Filler(int N) {
    for (int I = 0; I < N; ++I) Page().SetCaption(QStringLiteral("Filler %1").arg(History().Count() * 100 + I));
  }
  void Drag(TPoint From, TPoint To) {
    Project->Paint();
    Project->MouseDown(TMouseButton::mbLeft, {}, From.X, From.Y);
    Project->MouseMove({}, (From.X + To.X) / 2, (From.Y + To.Y) / 2);
    Project->MouseMove({}, To.X, To.Y);
    Project->MouseUp(TMouseButton::mbLeft, {}, To.X, To.Y);
  }

  QTemporaryDir Temp;
  QString Image;
  THeadlessHost Host{TPoint{440, 340}, TPoint{1920, 1200}};
  std::unique_ptr<TGR32_QvoProjectView> Project;
};

// ---------------------------------------------------------------- UH-01, UH-02: random sequences

// UNDO_SEEDS (default 50, which CI runs; UNDO_SEEDS=1000 is the full check, some minutes) sequences
// of UNDO_STEPS (default 100) steps; seeds start at UNDO_SEED0; UNDO_REORDER=0 leaves reordering
// out. Every seed runs; the failing ones are listed. Text draws real glyphs (GuiEnvironment.cpp),
// and the trees are compared without the font that stretched text refits at every render.
TEST_F(UndoTest, UH01_UH02_RandomSequencesUndoToTheInitialAndRedoToTheFinalProject) {
  ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr) << "text would draw no glyphs";
  const int Seeds = EnvInt("UNDO_SEEDS", 50), Steps = EnvInt("UNDO_STEPS", 100), First = EnvInt("UNDO_SEED0", 1);
  const bool Reorder = EnvInt("UNDO_REORDER", 1) != 0;
  std::vector<int> Failed;
  std::string FirstFailure;
  for (int Seed = First; Seed < First + Seeds; ++Seed) {
    auto P = NewProject();
    TSeededChoices Choices{uint32_t(Seed)};
    TUndoChecker Checker(*P, Choices, Image);
    Checker.Operations().SetReorder(Reorder);
    std::string Failure = Checker.Run(Steps);
    if (Failure.empty() && Checker.Trimmed()) Failure = "the sequence outgrew the depth";
    if (Failure.empty() && P->History().Index() != P->History().Count()) Failure = "redo-all stopped early";
    if (!Failure.empty()) {
      if (Failed.empty()) FirstFailure = "seed " + std::to_string(Seed) + ": " + Failure;
      Failed.push_back(Seed);
    }
  }
  std::string List;
  for (int Seed : Failed) List += " " + std::to_string(Seed);
  std::printf("undo sequences: %d/%d passed (%d steps each, seeds %d…%d, reordering %s)%s%s\n",
              Seeds - int(Failed.size()), Seeds, Steps, First, First + Seeds - 1, Reorder ? "on" : "off",
              Failed.empty() ? "" : "; failed:", List.c_str());
  EXPECT_TRUE(Failed.empty()) << FirstFailure;
}

// The same with a small depth, so entries fall off the old end while layers and pages they
// deleted or created are freed.
TEST_F(UndoTest, UH03_RandomSequencesAtASmallDepthFreeTrimmedEntriesCleanly) {
  int TrimmedRuns = 0;
  for (uint32_t Seed = 1; Seed <= 20; ++Seed) {
    auto P = NewProject();
    P->History().SetDepth(int(Seed % 5) + 1);
    TSeededChoices Choices(Seed * 7919u);
    TUndoChecker Checker(*P, Choices, Image);
    const std::string Failure = Checker.Run(60);
    ASSERT_TRUE(Failure.empty()) << "seed " << Seed << ": " << Failure;
    TrimmedRuns += Checker.Trimmed();
  }
  EXPECT_GT(TrimmedRuns, 10);
}

// A format change moves the page's layers to the new pixel size without recording their
// locations; undo moves them back by the inverse scale. Pinned: the locations come back within
// float rounding, not always bit for bit (so the random sequences change formats only on pages
// without layers). Exact restoring needs the format change to record the layers' locations.
TEST_F(UndoTest, UH01_FormatChangeUndoRestoresLayerLocationsWithinRounding) {
  Project->Paint();
  float Worst = 0;
  for (int Width : {333, 517, 999, 1234, 77}) {
    TGR32_CoreLayer& L = AddLayer(TFloatRect{13.3f, 27.7f, 211.1f, 190.9f});
    const TFloatRect Before = L.Location();
    Page().PageFormat().SetWidth(float(Width));
    History().Undo();
    const TFloatRect After = L.Location();
    for (auto [A, B] : {std::pair{Before.Left, After.Left}, {Before.Top, After.Top}, {Before.Right, After.Right},
                        {Before.Bottom, After.Bottom}})
      Worst = std::max(Worst, std::abs(A - B) / std::max(1.0f, std::abs(A)));
    History().Redo();
    History().Undo();
  }
  std::printf("format change + undo: largest relative location error %g\n", double(Worst));
  EXPECT_LE(Worst, 1e-6f);
}

// ---------------------------------------------------------------- faults the sequences found

// Undoing the addition of a filter used to leave it in the layer, switched off, and saved so.
TEST_F(UndoTest, UndoneFilterCreationIsNeitherSavedNorKept) {
  TGR32_CoreLayer& L = *FirstLayer();
  const QByteArray Before = ProjectSnapshot(*Project);
  TGR32_CoreFilter* F = L.Filters().Create(u"TGR32_GrayScaleFilter");
  ASSERT_NE(F, nullptr);
  const QByteArray With = ProjectSnapshot(*Project);
  History().Undo();
  EXPECT_TRUE(F->Deleted());
  EXPECT_EQ(ProjectSnapshot(*Project), Before) << TreeDifference(Before, ProjectSnapshot(*Project));
  History().Redo();
  EXPECT_FALSE(F->Deleted());
  EXPECT_TRUE(F->Enable());
  EXPECT_EQ(ProjectSnapshot(*Project), With);
  History().Undo();
  Page().SetCaption("New change");  // the creation can no longer be redone: the filter goes
  EXPECT_EQ(L.Filters().Count(), 0);
}

// Undoing the deletion of a filter that was switched off used to bring it back switched on.
TEST_F(UndoTest, UndoneFilterDeletionKeepsTheSwitchItHad) {
  TGR32_CoreLayer& L = *FirstLayer();
  TGR32_CoreFilter& On = *L.Filters().Create(u"TGR32_NegativeFilter");
  TGR32_CoreFilter& Off = *L.Filters().Create(u"TGR32_GrayScaleFilter");
  Off.SetEnable(false);
  const QByteArray Before = ProjectSnapshot(*Project);
  On.Delete();
  Off.Delete();
  EXPECT_FALSE(On.Enable());
  EXPECT_FALSE(Off.Enable());
  History().Undo();
  History().Undo();
  EXPECT_TRUE(On.Enable());
  EXPECT_FALSE(Off.Enable());
  EXPECT_EQ(ProjectSnapshot(*Project), Before) << TreeDifference(Before, ProjectSnapshot(*Project));
  History().Redo();
  EXPECT_TRUE(On.Deleted());
  EXPECT_FALSE(On.Enable());
}

// Painting a crop layer used to set its stored MasterAlpha to the shade's 127, unrecorded.
TEST_F(UndoTest, PaintingACropLayerLeavesItsMasterAlpha) {
  auto* Crop = dynamic_cast<TGR32_CoreLayer*>(Page().Layers().CreateLayer(u"TGR32_CropLayer"));
  ASSERT_NE(Crop, nullptr);
  Crop->SetLocation(TFloatRect{50, 50, 250, 200});
  const uint32_t Alpha = Crop->MasterAlpha();
  const QByteArray Before = ProjectSnapshot(*Project);
  Project->Paint();
  Project->Paint();
  EXPECT_EQ(Crop->MasterAlpha(), Alpha);
  EXPECT_EQ(ProjectSnapshot(*Project), Before);
}

// A photo whose crop already fits its layer: the crop recomputed at every rebuild used to come
// out one rounding step off (Top 2.98e-8), unrecorded, so the saved crop drifted and an undone
// state did not come back exactly.
TEST_F(UndoTest, AutoCropOfAFittingPhotoKeepsItsCropExactly) {
  TGR32_PictureLayer* Photo = nullptr;
  for (TGR32_CoreLayer* L : TUndoOperations::LiveLayers(Page()))
    if (auto* P = dynamic_cast<TGR32_PictureLayer*>(L)) Photo = P;
  ASSERT_NE(Photo, nullptr);
  Photo->SetAutoCrop(true);
  Project->Paint();
  const QByteArray Cropped = ProjectSnapshot(*Project);
  EXPECT_EQ(Photo->CropRect(), (TFloatRect{0, 0, 1, 1}));
  // 4:3 like the 16 × 12 photo, with sides whose fitting rounds just below the full height.
  Photo->SetLocation(TFloatRect{0, 0, 101.85f, 101.85f * 0.75f});
  Project->Paint();
  EXPECT_EQ(Photo->CropRect(), (TFloatRect{0, 0, 1, 1}));
  History().Undo();
  Project->Paint();
  Project->Paint();
  EXPECT_EQ(ProjectSnapshot(*Project), Cropped) << TreeDifference(Cropped, ProjectSnapshot(*Project));
}

// With AutoCrop on, renders recompute the crop unrecorded. Switching it off used to record only the
// switch: the crop that then appeared in the document was whatever the last render had left, so
// redo gave another crop when renders had run between the steps (seed 2580 of the sequences).
TEST_F(UndoTest, SwitchingAutoCropOffRecordsTheCropInEffect) {
  for (const bool RenderBetween : {false, true}) {
    SCOPED_TRACE(RenderBetween ? "rendered before the switch" : "no render before the switch");
    Project = NewProject();
    TGR32_PictureLayer& P = Photo();
    P.SetAutoCrop(true);
    Project->Paint();
    History().Clear();
    // A square location shows the middle square of the 4 : 3 photo.
    P.SetLocation(TFloatRect{100, 80, 250, 230});
    if (RenderBetween) Project->Paint();
    P.SetAutoCrop(false);
    EXPECT_EQ(P.CropRect(), (TFloatRect{0.125f, 0, 0.875f, 1}));
    const QByteArray Off = ProjectSnapshot(*Project);
    History().Undo();
    History().Undo();
    Project->Paint();  // back at 4 : 3, the render crops the whole photo
    History().Redo();
    History().Redo();
    EXPECT_EQ(ProjectSnapshot(*Project), Off) << TreeDifference(Off, ProjectSnapshot(*Project));
  }
}

// The reverse: undoing the switch on gives back the crop the layer had, not the one renders
// computed while AutoCrop was on.
TEST_F(UndoTest, UndoingAutoCropOnGivesBackTheCropItHad) {
  TGR32_PictureLayer& P = Photo();
  P.SetAutoCrop(false);
  P.SetCropRect(TFloatRect{0.1f, 0.1f, 0.5f, 0.5f});
  History().Clear();
  const QByteArray Before = ProjectSnapshot(*Project);
  P.SetAutoCrop(true);
  Project->Paint();
  EXPECT_NE(P.CropRect(), (TFloatRect{0.1f, 0.1f, 0.5f, 0.5f}));
  History().Undo();
  EXPECT_EQ(P.CropRect(), (TFloatRect{0.1f, 0.1f, 0.5f, 0.5f}));
  EXPECT_EQ(ProjectSnapshot(*Project), Before) << TreeDifference(Before, ProjectSnapshot(*Project));
}

// A copy of a layer with AutoCrop off takes the source's crop, not the one the switch keeps.
TEST_F(UndoTest, AssignWithAutoCropOffCopiesTheCrop) {
  TGR32_PictureLayer& Source = Photo();
  Source.SetAutoCrop(false);
  Source.SetCropRect(TFloatRect{0.1f, 0.1f, 0.5f, 0.5f});
  auto& Copy = Page().Layers().Add<TGR32_PictureLayer>();
  Copy.Picture().SetName(Image);
  Copy.SetLocation(TFloatRect{0, 0, 100, 100});
  Copy.SetAutoCrop(true);
  Copy.Assign(Source);
  EXPECT_FALSE(Copy.AutoCrop());
  EXPECT_EQ(Copy.CropRect(), Source.CropRect());
}

// ---------------------------------------------------------------- moves among deleted objects

/// Pages, layers and filters behind one face: the three ordered lists whose moves are recorded.
struct TOrderedList {
  const char* Name;
  std::function<void*()> Add;  // recorded creation
  std::function<void(void*)> Delete;
  std::function<void(void*, int)> SetIndex;
  std::function<int(void*)> IndexOf;
  std::function<int()> Count;
};

std::vector<TOrderedList> OrderedLists(TGR32_CoreProject& P) {
  TGR32_CorePage& Page = *P.ActivePage();
  TGR32_CoreLayer& Layer = *TUndoOperations::LiveLayers(Page).at(0);
  auto Pg = [](void* O) { return static_cast<TGR32_CorePage*>(O); };
  auto Ly = [](void* O) { return static_cast<TGR32_CoreLayer*>(O); };
  auto Fl = [](void* O) { return static_cast<TGR32_CoreFilter*>(O); };
  return {
      {"pages", [&P] { return static_cast<void*>(&P.Pages().CreatePage()); }, [Pg](void* O) { Pg(O)->Delete(); },
       [Pg](void* O, int I) { Pg(O)->SetIndex(I); }, [&P, Pg](void* O) { return P.Pages().IndexOf(Pg(O)); },
       [&P] { return P.Pages().Count(); }},
      {"layers", [&Page] { return static_cast<void*>(&Page.Layers().Add<TGR32_CoreLayer>()); },
       [Ly](void* O) { Ly(O)->Delete(); }, [Ly](void* O, int I) { Ly(O)->SetIndex(I); },
       [&Page, Ly](void* O) { return int(Page.Layers().IndexOf(Ly(O))); }, [&Page] { return int(Page.Layers().Count()); }},
      {"filters", [&Layer] { return static_cast<void*>(Layer.Filters().Create(u"TGR32_NegativeFilter")); },
       [Fl](void* O) { Fl(O)->Delete(); }, [Fl](void* O, int I) { Fl(O)->SetIndex(I); },
       [&Layer, Fl](void* O) { return Layer.Filters().IndexOf(Fl(O)); }, [&Layer] { return Layer.Filters().Count(); }},
  };
}

// A recorded move must survive the freeing of a deleted object before the moved one (its entry
// trimmed at the depth), which shifts every index after it: undo and redo still give the orders
// the move left and made.
TEST_F(UndoTest, UndoAndRedoOfAMoveAfterAnEarlierDeletedObjectWasFreed) {
  for (size_t Kind = 0; Kind < 3; ++Kind) {
    Project = NewProject();
    TOrderedList List = OrderedLists(*Project)[Kind];
    SCOPED_TRACE(List.Name);
    void* A = List.Add();
    void* B = List.Add();
    void* C = List.Add();
    History().Clear();
    History().SetDepth(3);
    const int Count = List.Count();
    List.Delete(A);
    List.SetIndex(C, List.IndexOf(B));  // C before B, A (deleted) before both
    const QByteArray Moved = ProjectSnapshot(*Project);
    const QString Caption = Page().Caption();
    Page().SetCaption("Other");
    Page().SetCaption(Caption);  // the deletion falls off: A is freed
    ASSERT_EQ(List.Count(), Count - 1);
    ASSERT_EQ(ProjectSnapshot(*Project), Moved);
    for (int I = 0; I < 3; ++I) History().Undo();
    EXPECT_LT(List.IndexOf(B), List.IndexOf(C));
    for (int I = 0; I < 3; ++I) History().Redo();
    EXPECT_LT(List.IndexOf(C), List.IndexOf(B));
    EXPECT_EQ(ProjectSnapshot(*Project), Moved) << TreeDifference(Moved, ProjectSnapshot(*Project));
  }
}

// A move recorded right after undoing a creation: storing the move discards the creation and
// frees the undone object, which must neither lose the move nor shift what it recorded.
TEST_F(UndoTest, AMoveThatDiscardsAnUndoneCreationUndoesAndRedoes) {
  for (size_t Kind = 0; Kind < 3; ++Kind) {
    Project = NewProject();
    TOrderedList List = OrderedLists(*Project)[Kind];
    SCOPED_TRACE(List.Name);
    void* A = List.Add();
    void* B = List.Add();
    History().Clear();
    const QByteArray Before = ProjectSnapshot(*Project);
    List.Add();
    History().Undo();  // the new object is hidden at the end
    const int Count = List.Count();
    List.SetIndex(A, Count - 1);  // past B, onto the hidden object's place
    EXPECT_EQ(List.Count(), Count - 1);
    EXPECT_LT(List.IndexOf(B), List.IndexOf(A));
    const QByteArray Moved = ProjectSnapshot(*Project);
    History().Undo();
    EXPECT_EQ(ProjectSnapshot(*Project), Before) << TreeDifference(Before, ProjectSnapshot(*Project));
    History().Redo();
    EXPECT_EQ(ProjectSnapshot(*Project), Moved) << TreeDifference(Moved, ProjectSnapshot(*Project));
  }
}

// A deleted object comes back where it was, whatever moves of the others were undone and redone
// while it was hidden.
TEST_F(UndoTest, AnUndeletedObjectComesBackWhereItWas) {
  for (size_t Kind = 0; Kind < 3; ++Kind) {
    Project = NewProject();
    TOrderedList List = OrderedLists(*Project)[Kind];
    SCOPED_TRACE(List.Name);
    void* A = List.Add();
    void* B = List.Add();
    void* C = List.Add();
    History().Clear();
    const QByteArray Before = ProjectSnapshot(*Project);
    List.Delete(B);  // A, C live; B between them
    List.SetIndex(C, List.IndexOf(A));
    History().Undo();
    History().Redo();
    History().Undo();
    History().Undo();
    EXPECT_LT(List.IndexOf(A), List.IndexOf(B));
    EXPECT_LT(List.IndexOf(B), List.IndexOf(C));
    EXPECT_EQ(ProjectSnapshot(*Project), Before) << TreeDifference(Before, ProjectSnapshot(*Project));
  }
}

// ---------------------------------------------------------------- UH-03, UH-04: freeing

// The oldest entry deleted a layer that was selected, active and in the group frame; trimming it
// frees the layer, and nothing refers to it afterwards.
TEST_F(UndoTest, UH03_TrimmedDeleteFreesTheLayerAndLeavesNoReferenceBehind) {
  History().SetDepth(3);
  TGR32_CoreLayer& A = AddLayer(TFloatRect{40, 40, 200, 160});
  TGR32_CoreLayer& B = AddLayer(TFloatRect{220, 60, 360, 200});
  History().Clear();
  Project->SelectLayer(&A, false);
  Project->SelectLayer(&B, true);
  ASSERT_EQ(Project->TransformGroupLayer().LayerCount(), 2);
  const int Before = Page().Layers().Count();
  TGR32_CoreLayer* Gone = &A;
  A.Delete();
  EXPECT_FALSE(Project->IsSelectLayer(Gone));
  EXPECT_FALSE(Project->TransformGroupLayer().FindLayer(Gone));
  Filler(3);  // the delete entry falls off the old end
  EXPECT_EQ(Page().Layers().Count(), Before - 1);
  for (int I = 0; I < Page().Layers().Count(); ++I) EXPECT_NE(Page().Layers().Items(I), Gone);
  EXPECT_NE(Page().ActiveLayer(), Gone);
  EXPECT_NE(Project->TransformLayer().Layer(), Gone);
  EXPECT_FALSE(Project->TransformGroupLayer().FindLayer(Gone));
  // Every tool and the history walk their lists (ASan reports any freed layer touched).
  Drag(TPoint{150, 110}, TPoint{170, 130});
  while (History().UndoEnable()) History().Undo();
  while (History().RedoEnable()) History().Redo();
  Project->Paint();
}

// Undo of a creation, then a new change: the created layer (selected when it was undone) is freed.
TEST_F(UndoTest, UH04_NewChangeAfterUndoFreesTheUndoneLayer) {
  THistoryChangeScope Create(History());
  TGR32_CoreLayer& L = AddLayer(TFloatRect{40, 40, 200, 160});
  Create.Commit();
  TGR32_CoreLayer* Created = &L;
  Project->SelectLayer(Created, false);
  Project->Paint();
  const int Count = Page().Layers().Count();
  History().Undo();
  EXPECT_TRUE(Created->Deleted());
  EXPECT_FALSE(Project->IsSelectLayer(Created));
  Page().SetCaption("After");  // discards the redo entry that would re-create the layer
  EXPECT_FALSE(History().RedoEnable());
  EXPECT_EQ(Page().Layers().Count(), Count - 1);
  for (int I = 0; I < Page().Layers().Count(); ++I) EXPECT_NE(Page().Layers().Items(I), Created);
  EXPECT_NE(Page().ActiveLayer(), Created);
  EXPECT_NE(Project->TransformLayer().Layer(), Created);
  Drag(TPoint{120, 100}, TPoint{140, 120});
  Project->Paint();
}

// A page deleted by the oldest entry is freed with its layers when the entry falls off.
TEST_F(UndoTest, UH03_TrimmedPageDeleteFreesThePageAndItsLayers) {
  History().SetDepth(2);
  TGR32_CorePage& Second = Project->Pages().CreatePage();
  Second.Layers().Add<TGR32_CoreLayer>().LocationDefault();
  Project->SetActivePage(&Second);
  History().Clear();
  TGR32_CorePage* Gone = &Second;
  TGR32_CorePage& First = *Project->Pages().Items(0);
  Second.Delete();
  First.SetCaption("One");
  First.SetCaption("Two");  // the delete entry falls off
  EXPECT_EQ(Project->Pages().Count(), 1);
  EXPECT_EQ(Project->Pages().IndexOf(Gone), -1);
  // The deleted page stayed active until it was freed; then the project shows none.
  EXPECT_EQ(Project->ActivePage(), nullptr);
  Project->Paint();
  Project->SetActivePage(&First);
  Project->Paint();
}

// ---------------------------------------------------------------- UH-05: errors inside a change

TEST_F(UndoTest, UH05_ErrorInsideAChangeRevertsItAndClosesEveryLevel) {
  TGR32_CoreLayer& L = *FirstLayer();
  const QString Caption = L.Caption();
  const float Angle = L.Angle();
  const int Count = History().Count();
  try {
    THistoryChangeScope Outer(History());
    L.SetCaption("Half");
    {
      THistoryChangeScope Inner(History());
      L.SetAngle(45);
      EXPECT_EQ(History().ChangeLevel(), 2);
      throw std::runtime_error("failed half-way");
    }
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(History().ChangeLevel(), 0);
  EXPECT_EQ(History().ChangingNote(), nullptr);
  EXPECT_EQ(History().Count(), Count);
  EXPECT_EQ(L.Caption(), Caption);
  EXPECT_EQ(L.Angle(), Angle);
  // The history still records.
  L.SetCaption("Later");
  EXPECT_EQ(History().Count(), Count + 1);
}

// ---------------------------------------------------------------- UH-06: groups, index, depth

TEST_F(UndoTest, UH06_CancelledDialogRestoresAllThreeValuesAndLeavesNoEntry) {
  TGR32_CoreLayer& L = *FirstLayer();
  const QString Caption = L.Caption();
  const float Angle = L.Angle();
  const uint32_t Alpha = L.MasterAlpha();
  const QByteArray Before = ProjectSnapshot(*Project);
  {
    THistoryChangeScope Dialog(History());
    L.SetCaption("Dialog");
    L.SetAngle(30);
    L.SetMasterAlpha(17);
    Dialog.Cancel();
  }
  EXPECT_EQ(History().Count(), 0);
  EXPECT_EQ(L.Caption(), Caption);
  EXPECT_EQ(L.Angle(), Angle);
  EXPECT_EQ(L.MasterAlpha(), Alpha);
  EXPECT_EQ(ProjectSnapshot(*Project), Before);
}

TEST_F(UndoTest, UH06_SamePropertyTwiceInOneGroupUndoesToTheFirstOldValue) {
  TGR32_CoreLayer& L = *FirstLayer();
  L.SetAngle(10);
  {
    THistoryChangeScope Change(History());
    L.SetAngle(20);
    L.SetAngle(30);
    Change.Commit();
  }
  History().Undo();
  EXPECT_EQ(L.Angle(), 10.0f);
  History().Redo();
  EXPECT_EQ(L.Angle(), 30.0f);
}

TEST_F(UndoTest, UH06_IndexZeroWithFiveEntriesFreesAllWithOneReport) {
  THistoryChangeScope Create(History());
  TGR32_CoreLayer& L = AddLayer(TFloatRect{10, 10, 90, 90});
  Create.Commit();
  TGR32_CoreLayer* Created = &L;
  for (int I = 1; I <= 4; ++I) L.SetAngle(float(I * 10));
  ASSERT_EQ(History().Count(), 5);
  const int Layers = Page().Layers().Count();
  int Reports = 0;
  History().OnRebuild = [&Reports](TGR32_History&) { ++Reports; };
  History().SetIndex(0);
  EXPECT_EQ(History().Count(), 0);
  EXPECT_EQ(History().Index(), 0);
  EXPECT_EQ(Reports, 1);
  // The entries were applied: their effect stays (the layer lives on at its last angle) and no
  // entry can bring it back.
  EXPECT_EQ(Page().Layers().Count(), Layers);
  EXPECT_FALSE(Created->Deleted());
  EXPECT_EQ(Created->Angle(), 40.0f);
  EXPECT_FALSE(History().UndoEnable());
  Project->Paint();
}

TEST_F(UndoTest, UH06_LoweringTheDepthAppliesAndFreesTheOldestEntries) {
  TGR32_CoreLayer& Doomed = AddLayer(TFloatRect{10, 10, 90, 90});
  History().Clear();
  TGR32_CoreLayer* Gone = &Doomed;
  const int Layers = Page().Layers().Count();
  Doomed.Delete();  // the oldest entry
  Filler(4);
  ASSERT_EQ(History().Count(), 5);
  History().SetDepth(2);
  EXPECT_EQ(History().Count(), 2);
  EXPECT_EQ(History().Index(), 2);
  EXPECT_EQ(Page().Layers().Count(), Layers - 1);
  for (int I = 0; I < Page().Layers().Count(); ++I) EXPECT_NE(Page().Layers().Items(I), Gone);
  History().Undo();
  History().Undo();
  EXPECT_FALSE(History().UndoEnable());
  // Clamped to the range of the settings.
  History().SetDepth(0);
  EXPECT_EQ(History().Depth(), TGR32_History::MinDepth);
  History().SetDepth(5000);
  EXPECT_EQ(History().Depth(), TGR32_History::MaxDepth);
}

// ---------------------------------------------------------------- UH-07: deleted picture layers

// What a deleted picture layer keeps while its entry may still be undone: it is hidden and not
// painted, so its rendered image is not rebuilt; undo shows it again, rendered afresh.
TEST_F(UndoTest, UH07_DeletedPictureLayersKeepNoRenderedImageAndComeBackOnUndo) {
  QImage I(400, 300, QImage::Format_ARGB32);
  I.fill(0xFF884422u);
  const QString Big = Temp.filePath("big.png");
  ASSERT_TRUE(I.save(Big));
  std::vector<TGR32_PictureLayer*> Photos;
  for (int N = 0; N < 20; ++N) {
    auto& L = Page().Layers().Add<TGR32_PictureLayer>();
    L.Picture().SetName(Big);
    L.SetLocation(TFloatRect{float(N * 10), 20, float(N * 10 + 200), 170});
    Photos.push_back(&L);
  }
  Project->Paint();
  for (TGR32_PictureLayer* L : Photos) ASSERT_FALSE(L->Bitmap().Empty());
  for (TGR32_PictureLayer* L : Photos) L->Delete();
  Project->Paint();
  int64_t KeptPixels = 0;
  for (TGR32_PictureLayer* L : Photos) {
    EXPECT_FALSE(L->Visible());
    KeptPixels += int64_t(L->Bitmap().Width()) * L->Bitmap().Height() + int64_t(L->Picture().Width()) * L->Picture().Height();
  }
  // Pinned: the engine drops nothing on delete; each hidden layer keeps its rendered image (at
  // screen size) until its entry is trimmed. The source picture is not held in memory.
  std::printf("UH-07: 20 deleted picture layers keep %lld pixels (%.1f MiB)\n", (long long)KeptPixels,
              double(KeptPixels) * 4 / (1 << 20));
  for (size_t N = 0; N < Photos.size(); ++N) History().Undo();
  Project->Paint();
  for (TGR32_PictureLayer* L : Photos) {
    EXPECT_TRUE(L->Visible());
    EXPECT_FALSE(L->Bitmap().Empty());
  }
}

// ---------------------------------------------------------------- UH-08: undo at odd moments

// Undo while the transform frame drags a layer: the drag ends consistently and the history stays
// in step with the document.
TEST_F(UndoTest, UH08_UndoDuringADragLeavesAConsistentDocument) {
  TGR32_CoreLayer& L = AddLayer(TFloatRect{60, 60, 260, 200});
  L.SetAngle(15);
  Project->SelectLayer(&L, false);
  Project->Paint();
  const TRect R = Project->GetPageRect(-1);
  const TPoint C{R.Left + (R.Right - R.Left) / 3, R.Top + (R.Bottom - R.Top) / 3};
  Project->MouseDown(TMouseButton::mbLeft, {}, C.X, C.Y);
  Project->MouseMove({}, C.X + 10, C.Y + 5);
  History().Undo();
  EXPECT_EQ(History().ChangeLevel(), 0);
  Project->MouseMove({}, C.X + 20, C.Y + 10);
  Project->MouseUp(TMouseButton::mbLeft, {}, C.X + 20, C.Y + 10);
  Project->Paint();
  EXPECT_EQ(History().ChangeLevel(), 0);
  EXPECT_LE(History().Index(), History().Count());
  // Whatever the drag recorded, undo-all and redo back to this index give the same tree.
  const QByteArray Now = ProjectSnapshot(*Project);
  const int Index = History().Index();
  while (History().UndoEnable()) History().Undo();
  for (int I = 0; I < Index; ++I) History().Redo();
  EXPECT_EQ(ProjectSnapshot(*Project), Now) << TreeDifference(Now, ProjectSnapshot(*Project));
}

// Undo while a page is being painted (from the progress hook, as an event loop run by a long
// paint would): refused while the paint holds the update counter, or consistent; no crash.
TEST_F(UndoTest, UH08_UndoDuringRenderIsHarmless) {
  TGR32_CoreLayer& L = AddLayer(TFloatRect{60, 60, 260, 200});
  L.Delete();
  const QByteArray Deleted = ProjectSnapshot(*Project);
  int Calls = 0;
  Project->RenderedProgress = [&](TGR32_CoreProject&) {
    if (Calls++ == 0) History().Undo();
  };
  TBitmap32 Target;
  Target.SetSize(200, 150);
  Page().PaintTo(Target, TRect{0, 0, 200, 150});
  Project->RenderedProgress = nullptr;
  EXPECT_GT(Calls, 0);
  EXPECT_EQ(History().ChangeLevel(), 0);
  const QByteArray After = ProjectSnapshot(*Project);
  EXPECT_TRUE(After == Deleted || (!L.Deleted() && History().Index() == History().Count() - 1));
  Project->Paint();
}

// Undo and redo of entries whose page was deleted after them: the page comes back with its
// layers, and changes to its layers replay on it.
TEST_F(UndoTest, UH08_UndoAfterThePageWasDeleted) {
  TGR32_CorePage& Second = Project->Pages().CreatePage();
  Project->SetActivePage(&Second);
  History().Clear();
  const QByteArray Initial = ProjectSnapshot(*Project);
  TGR32_CoreLayer& L = Second.Layers().Add<TGR32_CoreLayer>();
  L.LocationDefault();
  L.SetAngle(40);
  Second.Delete();
  Project->Paint();
  // Undoing entries of a deleted page's layer without undoing the delete first is impossible
  // (undo is in order); undo-all goes through the delete.
  while (History().UndoEnable()) {
    History().Undo();
    Project->Paint();
  }
  EXPECT_EQ(ProjectSnapshot(*Project), Initial);
  while (History().RedoEnable()) {
    History().Redo();
    Project->Paint();
  }
  EXPECT_TRUE(Second.Deleted());
  EXPECT_TRUE(L.Deleted() || Second.Deleted());
}

// A layer of any kind resized far beyond any page (a user who keeps dragging a handle outwards, or
// a stored file with absurd coordinates) paints, hit-tests and drags without overflowing.
TEST_F(UndoTest, EnormousLayersOfEveryKindPaintAndDrag) {
  static const QStringView Classes[] = {u"TGR32_CoreLayer",    u"TGR32_ImageLayer", u"TGR32_ClipartLayer",
                                        u"TGR32_PictureLayer", u"TGR32_TextLayer",  u"TGR32_ShapeLayer",
                                        u"TGR32_CurveLayer",   u"TGR32_CropLayer"};
  for (const QStringView Class : Classes) {
    for (const float Angle : {0.0f, 30.0f, 90.0f}) {
      SCOPED_TRACE(Class.toString().toStdString() + " at " + std::to_string(Angle));
      Project = NewProject();
      auto* L = dynamic_cast<TGR32_CoreLayer*>(Page().Layers().CreateLayer(Class));
      ASSERT_NE(L, nullptr);
      L->SetLocation(TFloatRect{100, 80, 300, 230});
      if (auto* P = dynamic_cast<TGR32_PictureLayer*>(L)) P->Picture().SetName(Image);
      if (auto* A = dynamic_cast<TGR32_ClipartLayer*>(L)) A->Picture().SetName(Image);
      if (auto* T = dynamic_cast<TGR32_TextLayer*>(L)) T->Text().SetText(QStringLiteral("Huge"));
      if (auto* S = dynamic_cast<TGR32_ShapeLayer*>(L)) S->Shape().CreateBuilder<TGR32_StarShape>();
      if (auto* V = dynamic_cast<TGR32_CurveLayer*>(L))
        V->Curve().SetPoints(TArrayOfFloatPoint{{0, 0}, {200, 50}, {60, 180}}, true);
      L->SetAngle(Angle);
      for (float Scale : {3.0f, 1e3f, 1e6f, 1e9f, 1e12f, 1e30f}) {
        L->SetLocation(TFloatRect{200 - 100 * Scale, 155 - 75 * Scale, 200 + 100 * Scale, 155 + 75 * Scale});
        Project->Paint();
        // Drawn, but no larger than a few page areas (it is stretched over its bounds).
        if (auto* I = dynamic_cast<TGR32_ImageLayer*>(L)) {
          ASSERT_FALSE(I->Bitmap().Empty()) << Scale;
          EXPECT_LE(double(I->Bitmap().Width()) * I->Bitmap().Height(),
                    4.0 * Page().Width() * Page().Height() + 1e5) << Scale;
        }
        Drag(TPoint{500, 400}, TPoint{530, 420});
        Project->Paint();
      }
      while (History().UndoEnable()) History().Undo();
      Project->Paint();
    }
  }
}

}  // namespace
}  // namespace mozaro::test
