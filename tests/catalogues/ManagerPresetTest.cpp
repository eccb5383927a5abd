// The page-preset catalogue: its file, forgiving loading, filling page formats.
#include "catalogues/TManagerPreset.h"

#include "catalogues/CatalogueFiles.h"
#include "raster/EGR32_QvoException.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace mozaro {
namespace {

using enum TGR32_PageFormatUnits;
using enum TGR32_PageFormatOrientation;

/// A small catalogue file: two page formats, the four units, two resolutions, two orientations.
TSonTag SampleTree() {
  // Page entries name their units, resolution and orientation by caption ("mm", "300 dpi",
  // "Portrait"), and these captions are resolved through the other three sections. The section
  // sizes 2, 4, 2 and 2 are the totals a later test checks.
  TSonTag Root("ManagerPreset");
  TSonTag& Pages = Root.CreateTag("PagePreset");
  // Takes the seven page tags in the order the catalogue saves them.
  auto AddPage = [&](const char* Group, const char* Caption, const char* W, const char* H, const char* U, const char* Q,
                     const char* O) {
    TSonTag& P = Pages.CreateTag("Page");
    P.Add("Group", Group);
    P.Add("Caption", Caption);
    P.Add("Width", W);
    P.Add("Height", H);
    P.Add("Units", U);
    P.Add("Quality", Q);
    P.Add("Orientation", O);
  };
  AddPage("0", "A4", "297", "210", "mm", "300 dpi", "Portrait");
  AddPage("7", "Wide", "1920", "1080", "px", "96 dpi", "Landscape");
  TSonTag& Units = Root.CreateTag("UnitsPreset");
  const char* UnitCaptions[] = {"px", "mm", "cm", "in"};
  // Each units entry gets its index in UnitCaptions as its Value.
  for (int I = 0; I < 4; ++I) {
    TSonTag& U = Units.CreateTag("Units");
    U.Add("Caption", UnitCaptions[I]);
    U.AddInt("Value", I);
  }
  TSonTag& Qualities = Root.CreateTag("QualityPreset");
  for (const char* Dpi : {"96", "300"}) {
    TSonTag& Q = Qualities.CreateTag("Quality");
    Q.Add("Caption", QString(Dpi) + " dpi");
    // A resolution's Value is the bare number, and its caption is the number followed by " dpi".
    Q.Add("Value", Dpi);
  }
  TSonTag& Orientations = Root.CreateTag("OrientationPreset");
  const char* OrientationCaptions[] = {"Landscape", "Portrait"};
  for (int I = 0; I < 2; ++I) {
    TSonTag& O = Orientations.CreateTag("Orientation");
    O.Add("Caption", OrientationCaptions[I]);
    O.AddInt("Value", I);
  }
  return Root;
}

class ManagerPresetTest : public ::testing::Test {
 protected:
  // A failed save is recorded, but the path is still returned, so the test goes on and fails at
  // the read.
  QString Write(const QString& Name, const TSonTag& Root) {
    const QString Path = Temp.filePath(Name);
    EXPECT_TRUE(SaveSonFile(Path, Root));
    return Path;
  }
  // Writes raw bytes, for files that are not a valid tree.
  QString WriteBytes(const QString& Name, const QByteArray& Bytes) {
    const QString Path = Temp.filePath(Name);
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
    return Path;
  }
  // Makes a symbolic link, used here to point a catalogue name at a device.
  QString LinkTo(const QString& Target, const QString& Name) {
    const QString Path = Temp.filePath(Name);
    EXPECT_TRUE(QFile::link(Target, Path));
    return Path;
  }
  // Turns a catalogue into an in-memory tree, so trees can be compared without touching the disk.
  static TSonTag Tree(const TManagerPreset& M) {
    TSonTag Root("ManagerPreset");
    M.SaveSonTags(Root);
    return Root;
  }

  QTemporaryDir Temp;
};

// Each entry type refuses a null catalogue by throwing EGR32_QvoException, whose text names the
// class and method in quotes.
TEST_F(ManagerPresetTest, EntriesWithoutCatalogueRaiseTheDesignedText) {
  const std::pair<std::function<void()>, const char*> Cases[] = {
      {[] { TManagerPagePreset::Create(nullptr); }, "Bad constructor from \"TManagerPagePreset.Create\""},
      {[] { TManagerUnitsPreset::Create(nullptr); }, "Bad constructor from \"TManagerUnitsPreset.Create\""},
      {[] { TManagerQualityPreset::Create(nullptr); }, "Bad constructor from \"TManagerQualityPreset.Create\""},
      {[] { TManagerOrientationPreset::Create(nullptr); }, "Bad constructor from \"TManagerOrientationPreset.Create\""},
  };
  for (const auto& [Make, Text] : Cases) {
    try {
      Make();
      // Reached only when Make returned normally. Any other exception type leaves the try block
      // and fails the test.
      ADD_FAILURE() << "no exception for " << Text;
    } catch (const EGR32_QvoException& E) {
      EXPECT_STREQ(E.what(), Text);
    }
  }
}

// Create appends to the given catalogue's page list and records that catalogue as Manager. Delete
// answers false for an entry already removed or owned by another catalogue, and Clear empties the
// list.
TEST_F(ManagerPresetTest, EntriesJoinTheirListAndLeaveItWhenDeleted) {
  TManagerPreset M;
  TManagerPagePreset& A = TManagerPagePreset::Create(&M);
  TManagerPagePreset& B = TManagerPagePreset::Create(&M);
  A.SetCaption("A");
  B.SetCaption("B");
  EXPECT_EQ(A.Manager(), &M);
  ASSERT_EQ(M.Page().Count(), 2);
  EXPECT_TRUE(M.Delete(&A));
  ASSERT_EQ(M.Page().Count(), 1);
  EXPECT_EQ(M.Page().Items(0).Caption(), "B");
  EXPECT_FALSE(M.Delete(&A));
  TManagerPreset Other;
  EXPECT_FALSE(Other.Delete(&B));
  M.Clear();
  EXPECT_EQ(M.Page().Count(), 0);
}

TEST_F(ManagerPresetTest, LoadsSectionsAndTagsInAnyOrderAndSavesInTableOrder) {
  // Orientation section first, a page with its tags reversed, unknown tags inside sections and entries.
  TSonTag Root("ManagerPreset");
  TSonTag& O = Root.CreateTag("OrientationPreset");
  TSonTag& OE = O.CreateTag("Orientation");
  OE.Add("Value", "1");
  OE.Add("Caption", "Portrait");
  O.Add("Stray", "x");
  TSonTag& P = Root.CreateTag("PagePreset").CreateTag("Page");
  P.Add("Orientation", "Portrait");
  P.Add("Unknown", "?");
  P.Add("Height", "210");
  P.Add("Width", "297");
  P.Add("Caption", "A4");
  P.Add("Group", "3");
  const QString Path = Write("any-order.son", Root);

  TManagerPreset M;
  // LoadSon matches sections and tags by name, so their order does not matter, and it drops
  // unknown tags. A successful read adopts the path as Name.
  EXPECT_TRUE(M.LoadSon(Path));
  EXPECT_EQ(M.Name(), Path);
  ASSERT_EQ(M.Page().Count(), 1);
  ASSERT_EQ(M.Orientation().Count(), 1);
  const TManagerPagePreset& Page = M.Page().Items(0);
  EXPECT_EQ(Page.Group(), 3);
  EXPECT_EQ(Page.Caption(), "A4");
  EXPECT_EQ(Page.Width(), "297");
  EXPECT_EQ(Page.Height(), "210");
  EXPECT_EQ(Page.Orientation(), "Portrait");
  EXPECT_EQ(M.Orientation().Items(0).Value(), pfoPortrait);

  // Saving writes the four sections in a fixed order and all seven page tags in a fixed order,
  // including Units and Quality, which the file lacked. The count of 7 also shows that the unknown
  // tag was not kept.
  const TSonTag Saved = Tree(M);
  ASSERT_EQ(Saved.Count(), 4);
  const char* Sections[] = {"PagePreset", "UnitsPreset", "QualityPreset", "OrientationPreset"};
  for (int I = 0; I < 4; ++I) EXPECT_EQ(Saved.Items(I).Name(), Sections[I]);
  const TSonTag& SavedPage = Saved.Items(0).Items(0);
  const char* PageTags[] = {"Group", "Caption", "Width", "Height", "Units", "Quality", "Orientation"};
  ASSERT_EQ(SavedPage.Count(), 7);
  for (int I = 0; I < 7; ++I) EXPECT_EQ(SavedPage.Items(I).Name(), PageTags[I]);
}

// Each damaged file is read after a good one, so the test can see the catalogue emptied. LoadSon
// still answers true, sets LastError and keeps the name of the good file.
TEST_F(ManagerPresetTest, UnreadableFilesLeaveTheCatalogueEmptyAndStillSucceed) {
  const QString Good = Write("good.son", SampleTree());
  TSonTag Foreign("ManagerProject");
  Foreign.Add("Depth", "5");
  // The cap case puts 16 MiB of text in one value, so the file as a whole is over the limit. The
  // link case points at a device that yields bytes without end.
  const std::pair<const char*, QString> Cases[] = {
      {"wrong root", Write("foreign.son", Foreign)},
      {"empty", WriteBytes("empty.son", {})},
      {"malformed", WriteBytes("bad.son", "<t n=\"ManagerPreset\"><t n=\"PagePreset\">")},
      {"garbage", WriteBytes("garbage.son", QByteArray("\x00\xff\x13garbage", 10))},
      {"missing", Temp.filePath("nothing-here.son")},
      {"a folder", Temp.path()},
      {"over the 16 MiB settings cap",
       WriteBytes("huge.son", "<t n=\"ManagerPreset\" v=\"" + QByteArray(16 * 1024 * 1024, 'a') + "\"/>")},
      {"a link to a device", LinkTo("/dev/zero", "zero.son")},
  };
  for (const auto& [What, Path] : Cases) {
    TManagerPreset M;
    ASSERT_TRUE(M.LoadSon(Good));
    ASSERT_GT(M.Page().Count(), 0);
    EXPECT_TRUE(M.LoadSon(Path)) << What;
    EXPECT_EQ(M.Page().Count() + M.Units().Count() + M.Quality().Count() + M.Orientation().Count(), 0) << What;
    EXPECT_FALSE(M.LastError().isEmpty()) << What;
    EXPECT_EQ(M.Name(), Good) << What << ": the name changes only with a read";
  }
}

// Each case copies the section's first entry, sets one tag to a bad value and puts the copy
// second. The loaded count must equal the section's size before the copy was added, so only the
// bad entry is dropped. For example, PagePreset holds 2, the file holds 3 pages, and 2 load.
TEST_F(ManagerPresetTest, AnEntryWithABadValueIsSkippedAndTheRestLoads) {
  struct TCase {
    const char* Section;
    const char* Entry;
    const char* Tag;
    const char* Value;
  };
  const TCase Cases[] = {
      {"PagePreset", "Page", "Group", "x"},
      {"PagePreset", "Page", "Group", "99999999999"},
      {"PagePreset", "Page", "Width", "abc"},
      {"PagePreset", "Page", "Width", "0"},
      {"PagePreset", "Page", "Height", "-5"},
      {"PagePreset", "Page", "Height", "NAN"},
      {"PagePreset", "Page", "Width", "1e39"},
      {"UnitsPreset", "Units", "Value", "9"},
      {"UnitsPreset", "Units", "Value", "-1"},
      {"UnitsPreset", "Units", "Value", "mm"},
      {"QualityPreset", "Quality", "Value", "0"},
      {"QualityPreset", "Quality", "Value", "-300"},
      {"QualityPreset", "Quality", "Value", "1000000"},
      {"QualityPreset", "Quality", "Value", "INF"},
      {"QualityPreset", "Quality", "Value", "300 dpi"},
      {"OrientationPreset", "Orientation", "Value", "5"},
      {"OrientationPreset", "Orientation", "Value", ""},
  };
  for (const TCase& C : Cases) {
    TSonTag Root = SampleTree();
    TSonTag* Section = Root.FindTag(QString(C.Section));
    ASSERT_NE(Section, nullptr);
    const int Before = Section->Count();
    // The bad entry goes second: a copy of the first with the one bad value.
    TSonTag Rebuilt(C.Section);
    // Inserting the bad entry when I == 1 gives the order first, bad, second, rest. Every section
    // of SampleTree has at least two entries, so the bad one is written for each case.
    for (int I = 0; I < Section->Count(); ++I) {
      if (I == 1) {
        TSonTag& Bad = Rebuilt.CreateTag(C.Entry);
        // Copies every tag of the first entry and replaces only the named tag's value.
        for (const TSonTag& T : Section->Items(0)) Bad.Add(T.Name(), T.Name() == C.Tag ? QString(C.Value) : T.Value());
      }
      TSonTag& Copy = Rebuilt.CreateTag(Section->Items(I).Name());
      for (const TSonTag& T : Section->Items(I)) Copy.Add(T.Name(), T.Value());
    }
    *Section = std::move(Rebuilt);
    const QString Path = Write("bad-entry.son", Root);

    TManagerPreset M;
    EXPECT_TRUE(M.LoadSon(Path));
    // Picks the list of the section under test.
    const int Loaded = QString(C.Section) == "PagePreset"      ? M.Page().Count()
                       : QString(C.Section) == "UnitsPreset"   ? M.Units().Count()
                       : QString(C.Section) == "QualityPreset" ? M.Quality().Count()
                                                               : M.Orientation().Count();
    EXPECT_EQ(Loaded, Before) << C.Section << "/" << C.Tag << " = \"" << C.Value << "\"";
    // The other sections load in full.
    EXPECT_EQ(M.Page().Count() + M.Units().Count() + M.Quality().Count() + M.Orientation().Count(), 2 + 4 + 2 + 2)
        << C.Tag << " = " << C.Value;
  }
}

// A resolution entry with a caption but no Value tag is dropped, which leaves SampleTree's two.
TEST_F(ManagerPresetTest, AResolutionEntryWithoutValueIsSkipped) {
  TSonTag Root = SampleTree();
  Root.FindTag(u"QualityPreset")->CreateTag("Quality").Add("Caption", "no value");
  TManagerPreset M;
  M.LoadSon(Write("no-value.son", Root));
  EXPECT_EQ(M.Quality().Count(), 2);
}

// SaveSon with no path writes back to the file that LoadSon read. The reread shows the edit at the
// same position and matches the edited catalogue, not the tree taken before the edit.
TEST_F(ManagerPresetTest, SavingWithoutNameWritesTheLoadedFileAndKeepsAllOrders) {
  const QString Path = Write("round.son", SampleTree());
  TManagerPreset M;
  M.LoadSon(Path);
  const TSonTag First = Tree(M);
  M.Page().Items(1).SetCaption("Changed");
  ASSERT_TRUE(M.SaveSon());

  TManagerPreset Again;
  Again.LoadSon(Path);
  ASSERT_EQ(Again.Page().Count(), 2);
  EXPECT_EQ(Again.Page().Items(0).Caption(), "A4");
  EXPECT_EQ(Again.Page().Items(1).Caption(), "Changed");
  EXPECT_TRUE(Tree(Again).SameTree(Tree(M)));
  EXPECT_FALSE(Tree(Again).SameTree(First));
  // The file as written is the tree as saved: load → save → load is stable.
  ASSERT_TRUE(Again.SaveSon(Temp.filePath("second.son")));
  TSonTag OnDisk;
  // Read as a raw tree, the file equals what SaveSonTags produces, so nothing is added or
  // reordered on the way to disk.
  ASSERT_TRUE(LoadSonFile(Temp.filePath("second.son"), OnDisk));
  EXPECT_TRUE(OnDisk.SameTree(Tree(M)));
}

// A fresh catalogue has no name to save under, and a path below a regular file cannot be created.
// Both saves answer false and set LastError.
TEST_F(ManagerPresetTest, SaveWithoutAnyNameOrIntoAFileFails) {
  TManagerPreset M;
  EXPECT_FALSE(M.SaveSon());
  EXPECT_FALSE(M.LastError().isEmpty());
  // The parent "folder" is a file: nothing can be written there.
  const QString Blocker = WriteBytes("blocker", "x");
  EXPECT_FALSE(M.SaveSon(Blocker + "/Preset.son"));
  EXPECT_FALSE(M.LastError().isEmpty());
}

// SaveSon creates the missing User/Language/Eng folders before writing.
TEST_F(ManagerPresetTest, SaveMakesTheMissingFolders) {
  TManagerPreset M;
  M.LoadSon(Write("s.son", SampleTree()));
  const QString Target = Temp.filePath("User/Language/Eng/Preset.son");
  ASSERT_TRUE(M.SaveSon(Target));
  TManagerPreset Again;
  Again.LoadSon(Target);
  EXPECT_TRUE(Tree(Again).SameTree(Tree(M)));
}

TEST_F(ManagerPresetTest, UnknownSectionsReachTheHook) {
  // Records the names of sections the loader does not know, and adds one tag at save time.
  struct TRecording : TManagerPreset {
    QStringList Seen;
    void LoadSonTagsUnknown(const TSonTag& Tag) override { Seen.append(Tag.Name()); }
    void SaveSonTagsUnknown(TSonTag& Root) const override { Root.Add("Extra", "1"); }
  };
  TSonTag Root = SampleTree();
  Root.Add("Future", "x");
  TRecording M;
  M.LoadSon(Write("future.son", Root));
  // Only the unknown "Future" section reaches the hook; the four known sections do not.
  EXPECT_EQ(M.Seen, QStringList{"Future"});
  TSonTag Saved("ManagerPreset");
  M.SaveSonTags(Saved);
  // The save hook runs after the four known sections, so its tag is fifth.
  ASSERT_EQ(Saved.Count(), 5);
  EXPECT_EQ(Saved.Items(4).Name(), "Extra");
}

// ---------------------------------------------------------------- filling a page format

TEST_F(ManagerPresetTest, ReadPageFormatTakesSizesAndTheValuesOfTheNamedEntries) {
  // Width and height are parsed from text. Units, resolution and orientation are found by matching
  // the page's captions against the entries of the other sections.
  TManagerPreset M;
  M.LoadSon(Write("s.son", SampleTree()));
  TGR32_PageFormat F;
  int Notified = 0;
  F.OnRebuild = [&](TGR32_PageFormat&) { ++Notified; };
  ASSERT_TRUE(M.Page().Items(0).ReadPageFormat(F));
  EXPECT_EQ(F.Width(), 297);
  EXPECT_EQ(F.Height(), 210);
  EXPECT_EQ(F.Units(), pfuMm);
  EXPECT_EQ(F.Quality(), 300);
  EXPECT_EQ(F.Orientation(), pfoPortrait);
  // 210 mm at 300 dpi is 210 / 25.4 × 300 ≈ 2480 pixels, and 297 mm is ≈ 3508, so the portrait
  // page has the shorter side as its width.
  EXPECT_EQ(F.OriginalSize(), (TPoint{2480, 3508}));
  // Filling the format fires no OnRebuild call and leaves notifications switched on afterwards.
  EXPECT_EQ(Notified, 0);
  EXPECT_TRUE(F.RebuildEnable());
}

// A false result leaves the target unchanged (width 800, px). On success, a caption with no
// matching entry keeps the target's old value for that field only, while the other fields still
// change.
TEST_F(ManagerPresetTest, ReadPageFormatEdgeCases) {
  struct TCase {
    const char* What;
    std::function<void(TManagerPreset&, TManagerPagePreset&)> Arrange;
    bool Result;
    float Width;
    TGR32_PageFormatUnits Units;
    float Quality;
    TGR32_PageFormatOrientation Orientation;
  };
  // The target format starts at 800 × 600 px, 96 dpi, landscape.
  const TCase Cases[] = {
      {"units caption matching no entry keeps the units",
       [](TManagerPreset&, TManagerPagePreset& P) { P.SetUnits("furlongs"); }, true, 297, pfuPx, 300, pfoPortrait},
      {"two units entries with one caption: the later wins",
       [](TManagerPreset& M, TManagerPagePreset&) {
         // This entry is created after loading, so it comes after the loaded "mm" entry in the
         // units list, and the lookup takes the later one.
         TManagerUnitsPreset& U = TManagerUnitsPreset::Create(&M);
         U.SetCaption("mm");
         U.SetValue(pfuCm);
       },
       true, 297, pfuCm, 300, pfoPortrait},
      {"unknown quality and orientation keep theirs",
       [](TManagerPreset&, TManagerPagePreset& P) {
         P.SetQuality("1 dpi?");
         P.SetOrientation("");
       },
       true, 297, pfuMm, 96, pfoLandscape},
      {"width not a number", [](TManagerPreset&, TManagerPagePreset& P) { P.SetWidth("wide"); }, false, 800, pfuPx, 96,
       pfoLandscape},
      {"height zero", [](TManagerPreset&, TManagerPagePreset& P) { P.SetHeight("0"); }, false, 800, pfuPx, 96,
       pfoLandscape},
      {"decimal point and blanks accepted", [](TManagerPreset&, TManagerPagePreset& P) { P.SetWidth(" 297.5 "); }, true,
       297.5f, pfuMm, 300, pfoPortrait},
      {"decimal comma", [](TManagerPreset&, TManagerPagePreset& P) { P.SetWidth("297,5"); }, true, 297.5f, pfuMm, 300,
       pfoPortrait},
  };
  for (const TCase& C : Cases) {
    TManagerPreset M;
    M.LoadSon(Write("s.son", SampleTree()));
    TManagerPagePreset& P = M.Page().Items(0);
    C.Arrange(M, P);
    TGR32_PageFormat F;
    EXPECT_EQ(P.ReadPageFormat(F), C.Result) << C.What;
    EXPECT_EQ(F.Width(), C.Width) << C.What;
    EXPECT_EQ(F.Units(), C.Units) << C.What;
    EXPECT_EQ(F.Quality(), C.Quality) << C.What;
    EXPECT_EQ(F.Orientation(), C.Orientation) << C.What;
    // Notifications end switched on whether the read succeeded or not.
    EXPECT_TRUE(F.RebuildEnable()) << C.What;
  }
}

// Notifications switched off before the call stay off after it. The landscape pixel page keeps its
// 1920 × 1080 size with no conversion.
TEST_F(ManagerPresetTest, ReadPageFormatKeepsSwitchedOffNotificationsOff) {
  TManagerPreset M;
  M.LoadSon(Write("s.son", SampleTree()));
  TGR32_PageFormat F;
  F.SetRebuildEnable(false);
  ASSERT_TRUE(M.Page().Items(1).ReadPageFormat(F));
  EXPECT_FALSE(F.RebuildEnable());
  EXPECT_EQ(F.OriginalSize(), (TPoint{1920, 1080}));
}

// Assign copies the name and every entry, and each copied entry points at the copy. Clearing the
// source afterwards does not stop the copy's page from resolving "mm" through the copy's own units
// list.
TEST_F(ManagerPresetTest, AssignCopiesEveryEntryIntoTheNewCatalogue) {
  TManagerPreset M;
  M.LoadSon(Write("s.son", SampleTree()));
  TManagerPreset Copy;
  Copy.Assign(M);
  EXPECT_EQ(Copy.Name(), M.Name());
  EXPECT_TRUE(Tree(Copy).SameTree(Tree(M)));
  for (const TManagerPagePreset& P : Copy.Page()) EXPECT_EQ(P.Manager(), &Copy);
  M.Clear();
  TGR32_PageFormat F;
  EXPECT_TRUE(Copy.Page().Items(0).ReadPageFormat(F));
  EXPECT_EQ(F.Units(), pfuMm);
}

}  // namespace
}  // namespace mozaro
