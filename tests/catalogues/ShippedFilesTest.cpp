// The catalogue and settings files shipped in the data folder, and finding papers by name in them.
#include "catalogues/CatalogueFiles.h"
#include "catalogues/PaperSize.h"
#include "catalogues/TManagerPreset.h"
#include "catalogues/TManagerProject.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CoreProject.h"
#include "raster/TResampler.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"
#include "startup/MozaroStartup.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

namespace mozaro {
namespace {

using enum TGR32_PageFormatUnits;
using enum TGR32_PageFormatOrientation;

const QString DataDir = QStringLiteral(MOZARO_DATA_DIR) + u'/';

QString Shipped(QStringView Relative) { return DataDir + Relative.toString(); }

// Serialises the catalogue under a fresh root named "ManagerPreset", the same root name that
// LoadSonFile is asked for below, so SameTree compares two trees built the same way.
TSonTag Tree(const TManagerPreset& M) {
  TSonTag Root("ManagerPreset");
  M.SaveSonTags(Root);
  return Root;
}

// Runs once for each catalogue file name passed in by INSTANTIATE_TEST_SUITE_P below.
class ShippedPresets : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedPresets, LoadCompletelyAndEveryFormatResolves) {
  const QString Path = Shipped(LanguageFileName(QString::fromUtf8(GetParam())));
  TSonTag Raw;
  // Raw is the file as parsed directly, without the catalogue, and serves as the reference for the
  // round trip below.
  ASSERT_TRUE(LoadSonFile(Path, "ManagerPreset", Raw, nullptr, SettingsSonLimits()));
  TManagerPreset M;
  // LoadSon reports failure only through LastError, so the emptiness check on the next line is the
  // load's success test.
  M.LoadSon(Path);
  ASSERT_TRUE(M.LastError().isEmpty()) << M.LastError().toStdString();
  // Nothing was skipped: the catalogue writes back exactly what the file holds.
  EXPECT_TRUE(Tree(M).SameTree(Raw));

  ASSERT_EQ(M.Units().Count(), 4);
  for (int I = 0; I < 4; ++I) EXPECT_EQ(int(M.Units().Items(I).Value()), I);
  // The quality entries are collected in file order, so the expected list checks both the dpi
  // values and their order.
  std::vector<float> Dpi;
  for (const TManagerQualityPreset& Q : M.Quality()) Dpi.push_back(Q.Value());
  EXPECT_EQ(Dpi, (std::vector<float>{72, 96, 150, 300, 600}));
  ASSERT_EQ(M.Orientation().Count(), 2);
  // Landscape is listed first and portrait second.
  EXPECT_EQ(M.Orientation().Items(0).Value(), pfoLandscape);
  EXPECT_EQ(M.Orientation().Items(1).Value(), pfoPortrait);

  // Every caption a format names exists, and every format makes a page a new project can take.
  for (const TManagerPagePreset& P : M.Page()) {
    const std::string Name = P.Caption().toStdString();
    // Each Find call looks up the caption the format stores. A null result means the format names
    // a units, quality or orientation entry that the catalogue lacks.
    EXPECT_NE(M.FindUnits(P.Units()), nullptr) << Name;
    EXPECT_NE(M.FindQuality(P.Quality()), nullptr) << Name;
    EXPECT_NE(M.FindOrientation(P.Orientation()), nullptr) << Name;
    TGR32_PageFormat F;
    // ReadPageFormat must succeed before the size is read. The bounds then require the short side
    // to be at least 100 and the long side at most 10000, in whatever units OriginalSize reports
    // with no argument.
    ASSERT_TRUE(P.ReadPageFormat(F)) << Name;
    const TPoint Size = F.OriginalSize();
    EXPECT_GE(std::min(Size.X, Size.Y), 100) << Name;
    EXPECT_LE(std::max(Size.X, Size.Y), 10000) << Name;
    // Paper stands upright, screens lie; the long side is the stored width either way.
    if (F.Units() == pfuPx)
      EXPECT_GT(Size.X, Size.Y) << Name;
    else
      EXPECT_LT(Size.X, Size.Y) << Name;
  }
}

// gtest test names may not contain a dot, so the name generator keeps the text before the first
// one: "Preset.son" becomes "Preset" and "PrintPreset.son" becomes "PrintPreset".
INSTANTIATE_TEST_SUITE_P(Catalogues, ShippedPresets, ::testing::Values("Preset.son", "PrintPreset.son"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                           const std::string Name = Info.param;
                           return Name.substr(0, Name.find('.'));
                         });

TEST(ShippedFiles, PageAndPrintPresetsHoldTheExpectedFormats) {
  TManagerPreset Page;
  Page.LoadSon(Shipped(LanguageFileName(PresetFileName)));
  TManagerPreset Print;
  Print.LoadSon(Shipped(LanguageFileName(PrintPresetFileName)));
  // These paper names must be found in both catalogues, while the screen sizes in the next loop
  // must appear only in the page catalogue.
  const char* Papers[] = {"A0", "A1", "A2",     "A3",    "A4",    "A5",    "A6",    "B4",
                          "B5", "B6", "Letter", "Legal", "10x15", "13x18", "15x21", "20x30"};
  for (const char* Name : Papers) {
    EXPECT_NE(FindPagePreset(Page, QString(Name)), nullptr) << Name;
    EXPECT_NE(FindPagePreset(Print, QString(Name)), nullptr) << Name;
  }
  for (const char* Screen : {"1920x1080", "1280x720", "1024x768", "800x600"}) {
    EXPECT_NE(FindPagePreset(Page, QString(Screen)), nullptr) << Screen;
    EXPECT_EQ(FindPagePreset(Print, QString(Screen)), nullptr) << Screen << " is no paper";
  }
}

TEST(ShippedFiles, PrintSheetExampleSizes) {
  // A4 at 300 dpi is 2480 × 3508 pixels; a 10 × 15 cm page is a 1181 × 1772 cell.
  TManagerPreset Print;
  Print.LoadSon(Shipped(LanguageFileName(PrintPresetFileName)));
  // Traced at 300 dpi: 210 mm / 25.4 × 300 = 2480.3 → 2480, and 297 mm gives 3507.9 → 3508. The 10
  // × 15 cm page gives 1181.1 → 1181 and 1771.7 → 1772, so OriginalSize(300) rounds to the nearest
  // pixel.
  const std::pair<const char*, TPoint> Cases[] = {{"A4", {2480, 3508}}, {"10x15", {1181, 1772}}};
  for (const auto& [Name, Pixels] : Cases) {
    const TManagerPagePreset* P = FindPagePreset(Print, QString(Name));
    ASSERT_NE(P, nullptr) << Name;
    TGR32_PageFormat F;
    ASSERT_TRUE(P->ReadPageFormat(F));
    EXPECT_EQ(F.OriginalSize(300), Pixels) << Name;
  }
}

TEST(ShippedFiles, PaperSizeByName) {
  TManagerPreset Page;
  Page.LoadSon(Shipped(LanguageFileName(PresetFileName)));
  struct TCase {
    const char* Name;
    TGR32_PageFormatUnits Units;
    float Dpi;
    std::optional<TPaperSize> Size;
  };
  // The cases show that lookup ignores case and surrounding spaces and accepts x, X, × or *
  // between the numbers, with an optional unit suffix. Two examples: A4 at 72 dpi is 595.3 → 595
  // by 841.9 → 842, and 1920 × 1080 px at 96 dpi is 20 × 11.25 inches. A7, "10x1", a bare unit, an
  // empty name and a dpi of 0 all yield no size.
  const TCase Cases[] = {
      {"A4", pfuMm, 300, TPaperSize{210, 297}},
      {"a4", pfuMm, 300, TPaperSize{210, 297}},
      {" A4 ", pfuMm, 300, TPaperSize{210, 297}},
      {"A4", pfuPx, 300, TPaperSize{2480, 3508}},
      {"A4", pfuPx, 72, TPaperSize{595, 842}},  // the PDF point size of A4
      {"A5", pfuMm, 300, TPaperSize{148, 210}},
      {"B5", pfuCm, 300, TPaperSize{17.6f, 25}},
      {"Letter", pfuInch, 300, TPaperSize{8.5f, 11}},
      {"LEGAL", pfuPx, 100, TPaperSize{850, 1400}},
      {"10x15", pfuCm, 300, TPaperSize{10, 15}},
      {"10X15CM", pfuCm, 300, TPaperSize{10, 15}},
      {"10 × 15 cm", pfuMm, 300, TPaperSize{100, 150}},
      {"20*30", pfuCm, 300, TPaperSize{20, 30}},
      {"1920x1080", pfuPx, 300, TPaperSize{1920, 1080}},
      {"1920x1080px", pfuInch, 96, TPaperSize{20, 11.25f}},
      {"A7", pfuMm, 300, std::nullopt},
      {"10x1", pfuCm, 300, std::nullopt},
      {"cm", pfuCm, 300, std::nullopt},
      {"", pfuMm, 300, std::nullopt},
      {"A4", pfuMm, 0, std::nullopt},
  };
  for (const TCase& C : Cases) {
    // fromUtf8 is needed because one case name holds the non-ASCII "×".
    const std::optional<TPaperSize> Size = FindPaperSize(Page, QString::fromUtf8(C.Name), C.Units, C.Dpi);
    ASSERT_EQ(Size.has_value(), C.Size.has_value()) << C.Name;
    if (!Size) continue;
    // The comparison uses a tolerance because sizes such as 17.6f cm or 11.25f inches are floats
    // converted between units.
    EXPECT_NEAR(Size->Width, C.Size->Width, 1e-3) << C.Name;
    EXPECT_NEAR(Size->Height, C.Size->Height, 1e-3) << C.Name;
  }
}

TEST(ShippedFiles, PaperSizeNeedsAKnownUnitsCaption) {
  TManagerPreset M;
  // The catalogue is built by hand with one units entry mapping the caption "mm" to pfuMm, and the
  // page refers to that entry by its caption.
  TManagerUnitsPreset& U = TManagerUnitsPreset::Create(&M);
  U.SetCaption("mm");
  U.SetValue(pfuMm);
  TManagerPagePreset& P = TManagerPagePreset::Create(&M);
  P.SetCaption("Odd");
  P.SetWidth("100");
  P.SetHeight("50");
  P.SetUnits("mm");
  // No orientation entry: the size stays as stored.
  EXPECT_EQ(PagePresetSize(P, pfuCm, 300), (TPaperSize{10, 5}));
  // A units caption that no catalogue entry carries makes the size unresolvable.
  P.SetUnits("furlongs");
  EXPECT_FALSE(PagePresetSize(P, pfuCm, 300).has_value());
}

TEST(ShippedFiles, RecentProjectsStartEmptyWithTheDefaultDepth) {
  TSonTag Raw;
  // The raw load only checks that the shipped file parses with the root "ManagerProject".
  ASSERT_TRUE(LoadSonFile(Shipped(ProjectsFileName), "ManagerProject", Raw));
  TManagerProject M;
  // Depth is set to 9 before loading, so a result of 5 shows that loading the file replaced it.
  M.SetDepth(9);
  M.LoadSon(Shipped(ProjectsFileName));
  EXPECT_TRUE(M.LastError().isEmpty());
  EXPECT_EQ(M.Depth(), 5);
  EXPECT_EQ(M.Count(), 0);
}

TEST(ShippedFiles, EnvHoldsTheEditorDefaults) {
  // Runs before any view is constructed.
  MozaroStartup();
  // Every setting the file holds equals what a new view has, apart from the history, which the file
  // switches on at a depth of 100, and the rubber-band selector, which it switches on for ordinary
  // editing.
  TGR32_QvoProjectView Fresh;
  TGR32_QvoProjectView Loaded;
  // Non-default values are set before loading, so the checks for 60 and 10 below show that the
  // file overwrote them.
  Loaded.SetDesignQuality(33);
  Loaded.SetLayerAlphaHitSize(3);
  // This precondition makes sure the file, not the default, is what switches the selector on.
  ASSERT_FALSE(Fresh.TransformSelect().Enable());
  ASSERT_TRUE(Loaded.LoadEnvSon(Shipped(EnvFileName)));
  EXPECT_TRUE(Loaded.History().Enable());
  EXPECT_EQ(Loaded.History().Depth(), 100);
  EXPECT_TRUE(Loaded.TransformSelect().Enable());
  // Turning the selector on in Fresh leaves the history as the only expected difference between
  // the two trees.
  Fresh.TransformSelect().SetEnable(true);

  TSonTag A("TGR32_QvoProjectView");
  TSonTag B("TGR32_QvoProjectView");
  Fresh.SaveEnvSonTags(A);
  Loaded.SaveEnvSonTags(B);
  // The history subtree is removed from both trees, because the file sets it differently from a
  // new view.
  A.DeleteTag(A.FindTag(u"TGR32_History"));
  B.DeleteTag(B.FindTag(u"TGR32_History"));
  EXPECT_TRUE(A.SameTree(B));
  EXPECT_EQ(Loaded.DesignQuality(), 60);
  EXPECT_EQ(Loaded.LayerAlphaHitSize(), 10);

  // And the file holds every scalar setting, so none stays at whatever a view had before.
  TSonTag Raw;
  ASSERT_TRUE(LoadSonFile(Shipped(EnvFileName), "TGR32_QvoProjectView", Raw));
  // A has already lost its history tag, so this loop checks every other top-level tag a new view
  // writes. Each must also appear in the shipped file.
  for (const TSonTag& Tag : A) EXPECT_NE(Raw.FindTag(Tag.Name()), nullptr) << Tag.Name().toStdString();
}

}  // namespace
}  // namespace mozaro
