// The filter framework: creation and captions, deletion kept for undo, history, painting
// order, the class register, tag sub-trees and preset files. Uses a probe filter class of
// its own, so the framework is tested apart from the real filters.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FilterCollection.h"
#include "components/TGR32_FilterRegister.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro {
namespace {

/// The layer as the collection sees it; records what it is asked.
class TStandInLayer : public TGR32_FilterOwner {
 public:
  // Keeps the history pointer it was given without owning it. It counts Changing, Changed and
  // progress calls and collects every rebuild key, so tests can check what the collection reports
  // to its layer.
  explicit TStandInLayer(TGR32_History* History) : FHistory(History) {}
  TGR32_History* History() const override { return FHistory; }
  void Changing() override { ++ChangingCount; }
  void Changed() override { ++ChangedCount; }
  void RebuildFilters(QStringView Key) override { Keys << Key.toString(); }
  void RenderedProgress() override { ++ProgressCount; }
  bool PaintToMode() const override { return false; }

  int ChangingCount = 0, ChangedCount = 0, ProgressCount = 0;
  QStringList Keys;

 private:
  TGR32_History* FHistory;
};

/// Appends its Mark to pixel (0, 0) as a decimal digit, so the painting order shows.
class TProbeFilter : public TGR32_CoreFilter {
 public:
  // This name is what SetUp registers. Tags written under it are read back as probe filters, as
  // the tree built by hand in MalformedValueSkipsOnlyThatTag shows.
  static constexpr std::string_view StaticClassName = "TProbeFilter";
  // Key under which the mark is stored in history notes.
  static constexpr QStringView MarkValue = u".Mark";
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TProbeFilter>(); }
  // Starting from 0, marks 1 then 4 give 1 · 10 + 4 = 14. The digits read as the painting order
  // only while every mark is a single digit.
  void DoPaint(TGR32_Bitmap& Buffer) override { Buffer.SetPixel(0, 0, Buffer.Pixel(0, 0) * 10 + uint32_t(FMark)); }
  void Assign(const TGR32_CoreFilter& Source) override {
    // For a source of another class, only the base fields are copied.
    if (Source.ClassName() != ClassName()) return TGR32_CoreFilter::Assign(Source);
    // The base fields and the mark are copied between creating this TChange and its Commit, so
    // they are grouped as one change.
    TChange Change(*this);
    TGR32_CoreFilter::Assign(Source);
    SetMark(static_cast<const TProbeFilter&>(Source).Mark());
    Change.Commit();
  }
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override {
    // On undo or redo the mark is taken from the note first, and then the base class handles its
    // own fields.
    ReadParameter(Note, MarkValue, FMark);
    TGR32_CoreFilter::HistoryApply(Note, Mode);
  }
  int32_t Mark() const { return FMark; }
  void SetMark(int32_t Value) {
    // Only a real change reaches ChangeParameter, so setting the current value records nothing.
    if (Value != FMark) ChangeParameter(MarkValue, FMark, Value);
  }

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override {
    // Receives the tags the base class does not know; only "Mark" is read, and any other is
    // ignored.
    if (Tag.Name() == u"Mark") SetMark(Tag.ValueInt());
  }
  void SaveSonTagsUnknown(TSonTag& Parent) const override { Parent.AddInt(QStringLiteral("Mark"), FMark); }

 private:
  // The default of 1 is why undoing SetMark(5) gives back 1, and why Add(1) records no mark entry.
  int32_t FMark = 1;
};

class FilterCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before every test. Registering the same name again changes nothing, as
    // FilterRegisterTest checks.
    RegisterFilterClass(
        {TProbeFilter::StaticClassName, [] { return std::unique_ptr<TGR32_CoreFilter>(new TProbeFilter); }});
    // The undo tests need recording switched on.
    History.SetEnable(true);
  }
  TProbeFilter& Add(int32_t Mark) {
    auto& F = Filters.Create<TProbeFilter>();
    F.SetMark(Mark);
    return F;
  }
  /// The marks pixel (0, 0) collects when the collection paints a fresh bitmap.
  uint32_t Painted() {
    // A fresh 1 × 1 bitmap whose pixel starts at 0, as the empty collection in
    // PaintsEnabledFiltersInOrderWithProgressForEach shows.
    TGR32_Bitmap B;
    B.SetSize(1, 1);
    Filters.DoPaint(B);
    return B.Pixel(0, 0);
  }

  TGR32_History History;
  TStandInLayer Layer{&History};
  // Declared after History and Layer, so it is destroyed first, while the layer and the history it
  // uses still exist.
  TGR32_FilterCollection Filters{&Layer};
};

TEST_F(FilterCollectionTest, CaptionsCountEveryFilterOfTheRun) {
  // The caption counter is shared by every filter, including ones outside any collection.
  const int32_t Before = TGR32_CoreFilter::CaptionCounter();
  auto& A = Filters.Create<TProbeFilter>();
  TProbeFilter FreeStanding;  // thumbnail labels raise the counter too
  auto& B = Filters.Create<TProbeFilter>();
  // Numbers follow creation order across both kinds: Before + 1, Before + 2, Before + 3.
  EXPECT_EQ(A.Caption(), QStringLiteral("Еффект №%1").arg(Before + 1));
  EXPECT_EQ(FreeStanding.Caption(), QStringLiteral("Еффект №%1").arg(Before + 2));
  EXPECT_EQ(B.Caption(), QStringLiteral("Еффект №%1").arg(Before + 3));
  EXPECT_EQ(FreeStanding.Index(), -1);
  // A filter outside a collection reports -1 for index and count, and has no history.
  EXPECT_EQ(FreeStanding.FiltersCount(), -1);
  EXPECT_EQ(FreeStanding.History(), nullptr);
  EXPECT_EQ(B.Index(), 1);
  EXPECT_EQ(B.FiltersCount(), 2);
  EXPECT_FALSE(A.HistoryName().isEmpty());
  EXPECT_NE(A.HistoryName(), B.HistoryName());
}

TEST_F(FilterCollectionTest, AddingNotifiesTheLayer) {
  Layer.Keys.clear();
  auto& F = Filters.Create<TProbeFilter>();
  // Creation reports "FilterCollection.Add" first. A later parameter change reports exactly one
  // "FilterCollection.FilterRebuild", with Changing and Changed calls balanced.
  EXPECT_EQ(Layer.Keys.value(0), u"FilterCollection.Add");
  Layer.Keys.clear();
  F.SetMark(7);
  EXPECT_EQ(Layer.Keys, QStringList{QStringLiteral("FilterCollection.FilterRebuild")});
  EXPECT_GT(Layer.ChangingCount, 0);
  EXPECT_EQ(Layer.ChangingCount, Layer.ChangedCount);

  // A filter that brings its own listener keeps it.
  auto Own = std::make_unique<TProbeFilter>();
  int Calls = 0;
  Own->OnRebuild = [&](TGR32_CoreFilter&) { ++Calls; };
  // The filter's own OnRebuild survives Create, and the layer then receives no key for its
  // changes.
  auto& G = Filters.Create(std::move(Own));
  Layer.Keys.clear();
  G.SetCaption(QStringLiteral("x"));
  EXPECT_GE(Calls, 1);
  EXPECT_TRUE(Layer.Keys.isEmpty());
}

TEST_F(FilterCollectionTest, PaintsEnabledFiltersInOrderWithProgressForEach) {
  Add(1);
  Add(2).SetEnable(false);
  Add(3).Delete();
  Add(4);
  Layer.ProgressCount = 0;
  EXPECT_EQ(Painted(), 14u);  // 1 then 4
  // Progress is reported once per filter, 4 in all, even for the disabled and the deleted filter
  // that are not painted.
  EXPECT_EQ(Layer.ProgressCount, 4);
  TGR32_FilterCollection Empty;
  TGR32_Bitmap B;
  B.SetSize(1, 1);
  Empty.DoPaint(B);
  EXPECT_EQ(B.Pixel(0, 0), 0u);
}

// An undone creation hides the filter like a deletion: the file written after the undo is the one written
// before the filter was added (not one holding a disabled filter); redo brings it back switched on.
TEST_F(FilterCollectionTest, UndoOfCreationHidesAndRedoShows) {
  auto& F = Add(5);
  // Creation and the mark are two entries; undo both.
  History.Undo();
  // The first Undo reverts SetMark(5) to the default 1. The second reverts the creation, which
  // keeps the filter in the collection but deleted, disabled and not saved.
  EXPECT_EQ(F.Mark(), 1);
  History.Undo();
  ASSERT_EQ(Filters.Count(), 1);
  EXPECT_FALSE(F.Enable());
  EXPECT_TRUE(F.Deleted());
  TSonTag Tree(QStringLiteral("Filters"));
  Filters.SaveSonTags(Tree);
  EXPECT_EQ(Tree.Count(), 0);
  History.Redo();
  EXPECT_TRUE(F.Enable());
  EXPECT_FALSE(F.Deleted());
  History.Redo();
  EXPECT_EQ(F.Mark(), 5);
}

TEST_F(FilterCollectionTest, DeletedFilterIsKeptCountedButNeitherPaintedNorWritten) {
  Add(1);
  auto& F = Add(2);
  F.Delete();
  EXPECT_TRUE(F.Deleted());
  EXPECT_FALSE(F.Enable());
  // A deleted filter keeps its place in the count and its index.
  EXPECT_EQ(Filters.Count(), 2);
  EXPECT_EQ(Filters.IndexOf(&F), 1);
  EXPECT_EQ(Painted(), 1u);
  TSonTag Tree(QStringLiteral("Filters"));
  Filters.SaveSonTags(Tree);
  EXPECT_EQ(Tree.Count(), 1);

  History.Undo();
  EXPECT_FALSE(F.Deleted());
  EXPECT_TRUE(F.Enable());
  // After the undo both filters paint again: 1 · 10 + 2 = 12.
  EXPECT_EQ(Painted(), 12u);
  History.Redo();
  EXPECT_TRUE(F.Deleted());
}

TEST_F(FilterCollectionTest, DeletionFreesTheFilterWhenItsEntryFallsOff) {
  // Only two entries are kept. Add(1) records one entry (its mark equals the default), and
  // creating and deleting F record one each, which leaves [create F, delete F].
  History.SetDepth(2);
  Add(1);
  auto& F = Filters.Create<TProbeFilter>();
  F.Delete();  // entries: create, delete
  ASSERT_EQ(Filters.Count(), 2);
  auto& C = Filters.Create<TProbeFilter>();  // the creation of F falls off
  EXPECT_EQ(Filters.Count(), 3);
  // The entries become [create C, caption], so the deletion of F falls off and F is freed. C moves
  // from index 2 to index 1.
  Filters.Items(0).SetCaption(QStringLiteral("push"));  // now its deletion: F goes
  ASSERT_EQ(Filters.Count(), 2);
  EXPECT_EQ(&Filters.Items(1), &C);
  while (History.UndoEnable()) History.Undo();  // no note names the freed filter any more
}

TEST_F(FilterCollectionTest, DiscardedCreationFreesTheFilter) {
  Add(1);
  Filters.Create<TProbeFilter>();
  // Undoes the creation; the filter stays in the collection until the redo entry is discarded.
  History.Undo();  // the second creation
  ASSERT_EQ(Filters.Count(), 2);
  // A new change discards the redo entry, and with it the filter whose creation was undone.
  Filters.Items(0).SetCaption(QStringLiteral("new change"));
  EXPECT_EQ(Filters.Count(), 1);
}

TEST_F(FilterCollectionTest, CaptionAndEnableAreUndone) {
  auto& F = Add(1);
  const QString Old = F.Caption();
  F.SetCaption(QStringLiteral("Мой эффект"));
  F.SetEnable(false);
  const int Entries = History.Count();
  // Setting values that are already current adds no entries.
  F.SetEnable(false);  // unchanged: nothing recorded
  F.SetCaption(QStringLiteral("Мой эффект"));
  EXPECT_EQ(History.Count(), Entries);
  History.Undo();
  EXPECT_TRUE(F.Enable());
  History.Undo();
  EXPECT_EQ(F.Caption(), Old);
  History.Redo();
  EXPECT_EQ(F.Caption(), u"Мой эффект");
}

TEST_F(FilterCollectionTest, IndexMovesAndUndoPutsBack) {
  auto& A = Add(1);
  Add(2);
  auto& C = Add(3);
  C.SetIndex(-5);  // clamped to 0
  EXPECT_EQ(C.Index(), 0);
  // C now paints first, giving the order 3, 1, 2. Moving A to the end then gives 3, 2, 1, and two
  // undos restore 1, 2, 3.
  EXPECT_EQ(Painted(), 312u);
  A.SetIndex(99);  // clamped to the end
  EXPECT_EQ(Painted(), 321u);
  History.Undo();
  EXPECT_EQ(Painted(), 312u);
  History.Undo();
  EXPECT_EQ(Painted(), 123u);
  History.Redo();
  EXPECT_EQ(Painted(), 312u);
}

TEST_F(FilterCollectionTest, AssignCopiesClassesAndValuesAsOneEntry) {
  TGR32_FilterCollection Source;
  auto& S1 = Source.Create<TProbeFilter>();
  S1.SetMark(4);
  S1.SetCaption(QStringLiteral("first"));
  auto& S2 = Source.Create<TProbeFilter>();
  S2.SetMark(6);
  S2.Delete();
  Add(9);
  const int Entries = History.Count();
  // The probe with mark 9 is replaced by copies of the source's two filters, and the whole Assign
  // is one history entry.
  Filters.Assign(Source);
  EXPECT_EQ(History.Count(), Entries + 1);
  ASSERT_EQ(Filters.Count(), 2);
  EXPECT_EQ(Filters.Items(0).Caption(), u"first");
  EXPECT_EQ(static_cast<TProbeFilter&>(Filters.Items(0)).Mark(), 4);
  EXPECT_EQ(static_cast<TProbeFilter&>(Filters.Items(1)).Mark(), 6);
  // The source's deleted filter arrives disabled but not deleted, so only mark 4 is painted.
  EXPECT_FALSE(Filters.Items(1).Enable());
  EXPECT_FALSE(Filters.Items(1).Deleted());  // an ordinary disabled filter
  EXPECT_EQ(Painted(), 4u);
}

TEST_F(FilterCollectionTest, ReadingTheSameTreeTwiceAppends) {
  Add(1);
  Add(2).SetEnable(false);
  TSonTag Tree(QStringLiteral("Filters"));
  Filters.SaveSonTags(Tree);
  // Neither this unknown class nor the lowercase name below is found, so both are skipped. Each
  // load appends the two known filters, giving 4 filters that alternate.
  Tree.CreateTag(QStringLiteral("TUnknownFilter")).CreateTag(QStringLiteral("Caption"), QStringLiteral("x"));
  Tree.CreateTag(QStringLiteral("tprobefilter"));  // case counts: unknown
  TGR32_FilterCollection Copy;
  Copy.LoadSonTags(Tree);
  Copy.LoadSonTags(Tree);
  ASSERT_EQ(Copy.Count(), 4);
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(Copy.Items(I).Caption(), Filters.Items(I % 2).Caption());
    EXPECT_EQ(Copy.Items(I).Enable(), I % 2 == 0);
    EXPECT_EQ(static_cast<TProbeFilter&>(Copy.Items(I)).Mark(), I % 2 + 1);
  }
}

TEST_F(FilterCollectionTest, MalformedValueSkipsOnlyThatTag) {
  TSonTag Tree(QStringLiteral("Filters"));
  TSonTag& F = Tree.CreateTag(QStringLiteral("TProbeFilter"));
  // "yes" is not a valid Enable value, so that tag is skipped and the default enabled state stays,
  // while Mark is still read.
  F.CreateTag(QStringLiteral("Enable"), QStringLiteral("yes"));
  F.CreateTag(QStringLiteral("Mark"), QStringLiteral("8"));
  Filters.LoadSonTags(Tree);
  ASSERT_EQ(Filters.Count(), 1);
  EXPECT_TRUE(Filters.Items(0).Enable());
  EXPECT_EQ(static_cast<TProbeFilter&>(Filters.Items(0)).Mark(), 8);
}

TEST_F(FilterCollectionTest, PresetFilesRoundTripAndRefuseOtherRoots) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  Add(3).SetCaption(QStringLiteral("Пресет"));
  const QString Name = Dir.filePath(QStringLiteral("TProbeFilter.son"));
  ASSERT_TRUE(Filters.SaveSon(Name));
  TSonTag Root;
  ASSERT_TRUE(LoadSonFile(Name, Root));
  EXPECT_EQ(Root.Name(), u"TGR32_FilterCollection");

  TGR32_FilterCollection Other;
  // The second argument true replaces the filters and false appends them, so two loads give two
  // filters.
  EXPECT_TRUE(Other.LoadSon(Name, true));
  EXPECT_TRUE(Other.LoadSon(Name, false));  // appends
  ASSERT_EQ(Other.Count(), 2);
  EXPECT_EQ(Other.Items(1).Caption(), u"Пресет");

  TSonTag Gradient(QStringLiteral("Gradient"));
  const QString GradientName = Dir.filePath(QStringLiteral("g.son"));
  ASSERT_TRUE(SaveSonFile(GradientName, Gradient));
  // The load is refused because the root is not a filter collection. Since replace was asked, the
  // collection is already empty afterwards.
  EXPECT_FALSE(Other.LoadSon(GradientName, true));
  EXPECT_EQ(Other.Count(), 0);
  EXPECT_FALSE(Other.LoadSon(Dir.filePath(QStringLiteral("missing.son")), false));
}

TEST_F(FilterCollectionTest, PresetFileIsWrittenIntoAFolderThatDoesNotExistYet) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  Add(5);
  // Folders along the path that do not exist yet are created on save.
  const QString Name = Dir.filePath(QStringLiteral("Filter/Mine/Deeper/TProbeFilter.son"));
  QString Error;
  ASSERT_TRUE(Filters.SaveSon(Name, &Error)) << Error.toStdString();
  TGR32_FilterCollection Other;
  ASSERT_TRUE(Other.LoadSon(Name, true));
  EXPECT_EQ(Other.Count(), 1);

  // A file standing where the folder would be: refused with a reason, nothing written.
  QFile Block(Dir.filePath(QStringLiteral("Blocked")));
  // An empty plain file named Blocked takes the place of the folder the path needs.
  ASSERT_TRUE(Block.open(QIODevice::WriteOnly));
  Block.close();
  const QString Blocked = Dir.filePath(QStringLiteral("Blocked/Sub/TProbeFilter.son"));
  EXPECT_FALSE(Filters.SaveSon(Blocked, &Error));
  // The error message names the blocking file.
  EXPECT_TRUE(Error.contains(QStringLiteral("Blocked"))) << Error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Blocked));
}

TEST_F(FilterCollectionTest, DestructionFreesQuietlyAndTheHistoryForgetsTheFilters) {
  TStandInLayer Short(&History);
  // Short outlives C here, and both share the fixture's history.
  auto C = std::make_unique<TGR32_FilterCollection>(&Short);
  C->Create<TProbeFilter>().SetMark(5);
  Short.Keys.clear();
  Short.ChangingCount = Short.ChangedCount = 0;
  C.reset();  // a layer destroys its collection while it is itself going away
  // Freeing the collection tells the layer nothing: no rebuild keys and no Changing calls.
  EXPECT_TRUE(Short.Keys.isEmpty());
  EXPECT_EQ(Short.ChangingCount, 0);
  // The notes of the freed filter no longer name it: undoing them touches nothing freed.
  while (History.UndoEnable()) History.Undo();
  while (History.RedoEnable()) History.Redo();
}

TEST(FilterRegisterTest, LookupIsByExactNameAndRegisteringTwiceChangesNothing) {
  // The first factory builds a probe filter and the second returns null. Create being non-null
  // below shows the first registration is the one kept.
  RegisterFilterClass({"TRegisterProbe", [] { return std::unique_ptr<TGR32_CoreFilter>(new TProbeFilter); }});
  const size_t Count = FilterClasses().size();
  RegisterFilterClass({"TRegisterProbe", [] { return std::unique_ptr<TGR32_CoreFilter>(); }});
  EXPECT_EQ(FilterClasses().size(), Count);
  ASSERT_NE(FindFilterClass(u"TRegisterProbe"), nullptr);
  EXPECT_NE(FindFilterClass(u"TRegisterProbe")->Create(), nullptr);
  // Lookup is exact, so a different case or a trailing space finds nothing.
  EXPECT_EQ(FindFilterClass(u"tregisterprobe"), nullptr);
  EXPECT_EQ(FindFilterClass(u"TRegisterProbe "), nullptr);
}

}  // namespace
}  // namespace mozaro
