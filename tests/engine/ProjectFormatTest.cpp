// The project document format: generated projects survive save → open → save unchanged, tags are
// written in their fixed order, and deleted content leaves neither tags nor files behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QMap>

#include <memory>
#include <random>

#include "EngineProjectFixture.h"
#include "engine/TGR32_ClipartLayer.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CropLayer.h"
#include "engine/TGR32_ImageLayer.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "storage/Archive.h"
#include "storage/FileUtils.h"
#include "storage/SonFile.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

namespace mozaro::test {
namespace {

/// The names of Tag's children, in order.
QStringList ChildNames(const TSonTag& Tag) {
  QStringList Names;
  for (const TSonTag& T : Tag) Names.append(T.Name());
  return Names;
}

/// Stored names of the project's own files are new on every save ("yyyymmddhhnnsszzz.png"); the
/// tree is compared with each flat "Name" value replaced by the order of its first appearance, so
/// that one file used twice must still be one file.
void NormaliseStoredNames(TSonTag& Tag, QMap<QString, QString>& Seen) {
  // Only non-empty "Name" values without a '/' are renumbered; empty names and names that contain
  // a slash are compared literally. Example: values "x", "y", "x" become "#1", "#2", "#1".
  if (Tag.Name() == u"Name" && !Tag.Value().isEmpty() && !Tag.Value().contains(u'/')) {
    // The number is taken from Seen.size() + 1 before the insert, so numbering starts at "#1".
    if (!Seen.contains(Tag.Value())) Seen.insert(Tag.Value(), QStringLiteral("#%1").arg(Seen.size() + 1));
    Tag.SetValue(Seen.value(Tag.Value()));
  }
  // The walk is depth-first in child order, so the numbers match between two trees only if their
  // tags come in the same order.
  for (TSonTag& Child : Tag) NormaliseStoredNames(Child, Seen);
}

class ProjectFormat : public EngineProjectFixture {
 protected:
  void SetUp() override {
    EngineProjectFixture::SetUp();
    // The fixture's project is taken out of design mode, so pages keep the size the tests give
    // them. Open() defaults to the same mode, which keeps the round-trip trees comparable.
    Project.SetDesigned(false);
  }

  // Each call uses a fresh Seen map, so every tree numbers its stored names from "#1" on its own.
  // This is why two saves with different stored file names still compare equal.
  static TSonTag Tree(TGR32_CoreProject& P) {
    TSonTag Root("TGR32_QvoProjectView");
    P.SaveSonTags(Root);
    QMap<QString, QString> Seen;
    NormaliseStoredNames(Root, Seen);
    return Root;
  }

  // Loads File into a second view on the same Host. EXPECT is used instead of ASSERT because
  // gtest's ASSERT macros can only appear in functions returning void, so a failed load still
  // returns the view and the caller's checks report the damage.
  std::unique_ptr<TGR32_QvoProjectView> Open(const QString& File, bool NewPath = true, bool Designed = false) {
    auto P = std::make_unique<TGR32_QvoProjectView>(&Host);
    P->SetCompanyName("Tessaly");
    P->SetProgramName("Mozaro.Test");
    P->Loaded();
    // The design flag is set before Load, because opening in design mode gives the pages their
    // screen size (see LocationFractionsFollowThePageSize).
    P->SetDesigned(Designed);
    EXPECT_TRUE(P->Load(File, NewPath)) << P->LastError().toStdString();
    return P;
  }

  /// Archive entry names of File.
  QStringList Entries(const QString& File) {
    // Each archive is unpacked into its own folder named after its base name, e.g. "gen-3.cpf"
    // into "unpacked-gen-3". Names keep the archive's order, and the callers compare that order.
    const QString Folder = Temp.filePath("unpacked-" + QFileInfo(File).baseName());
    EXPECT_TRUE(QDir().mkpath(Folder));
    const TArchiveResult R = ExtractArchive(File, Folder);
    EXPECT_TRUE(R.Ok()) << R.Reason.toStdString();
    return R.Names;
  }
};

// ---------------------------------------------------------------- generated projects

/// Random documents over everything the format stores for pages, picture and clip-art layers.
class Generator {
 public:
  // A fixed seed makes every document reproducible. Changing the order or number of random draws
  // anywhere changes the documents for all later draws of that seed.
  Generator(uint32_t Seed, QStringList Photos) : FRandom(Seed), FPhotos(std::move(Photos)) {}

  void Fill(TGR32_CoreProject& P) {
    // There are one to three pages.
    const int Pages = Int(1, 3);
    for (int I = 0; I < Pages; ++I) Page(P.Pages().CreatePage());
    // An active page is set four times in five (Int(0, 4) > 0). The deletion below may then remove
    // the active page, a case the round-trip test allows for.
    if (Int(0, 4) > 0) P.SetActivePage(P.Pages().Items(Int(0, Pages - 1)));
    // Now and then a page goes, with its layers and files.
    if (Pages > 1 && Int(0, 3) == 0) P.Pages().Items(Int(0, Pages - 1))->Delete();
  }

 private:
  // std::uniform_int_distribution includes both ends, so Int(0, 3) yields 0, 1, 2 or 3. Real's
  // upper bound is excluded.
  int Int(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(FRandom); }
  float Real(float Lo, float Hi) { return std::uniform_real_distribution<float>(Lo, Hi)(FRandom); }
  bool Coin() { return Int(0, 1) == 1; }
  TColor32 Color() {
    // Edge colours are common in real files: white, black, fully transparent.
    static const TColor32 Special[] = {0xFFFFFFFFu, 0xFF000000u, 0x00000000u, 0x00FFFFFFu};
    // One draw in four takes an edge colour (Int(0, 3) == 0), picked from all four entries. The
    // others take any 32-bit value.
    return Int(0, 3) == 0 ? Special[Int(0, 3)] : TColor32(std::uniform_int_distribution<uint32_t>()(FRandom));
  }
  QString Caption() {
    // The words cover non-Latin letters, accents, a tab, a leading blank, the empty string and
    // markup characters. Half the captions get a number from 0 to 99 appended.
    static const QStringList Words{"Cover", "Страница", " leading blank", "tab\there", "Ünïcödé", "", "<&\">", "Twin"};
    return Words[Int(0, int(Words.size()) - 1)] + (Coin() ? QString::number(Int(0, 99)) : QString());
  }
  // FPhotos must not be empty. The same photo can be named by several pages and layers, which the
  // name normalisation then numbers only once.
  QString Photo() { return FPhotos[Int(0, int(FPhotos.size()) - 1)]; }
  // Each side is drawn on its own, from 0 to 20.
  TRect Sides() { return TRect{Int(0, 20), Int(0, 20), Int(0, 20), Int(0, 20)}; }

  void Page(TGR32_CorePage& Page) {
    using enum TGR32_PageFormatUnits;
    TGR32_PageFormat& F = Page.PageFormat();
    // The cast covers the first four unit values. Scale is chosen from these units on the next
    // lines.
    const TGR32_PageFormatUnits Units = TGR32_PageFormatUnits(Int(0, 3));
    F.SetUnits(Units);
    static const float Dpi[] = {72, 96, 150, 300};
    F.SetQuality(Dpi[Int(0, 3)]);
    // Non-pixel sizes are drawn from 40–2000 and scaled. For millimetres (0.25) that gives 10–500.
    // Pixel sizes are whole numbers from 50 to 2000.
    const float Scale = Units == pfuPx ? 1 : Units == pfuMm ? 0.25f : Units == pfuCm ? 0.025f : 0.01f;
    F.SetWidth(Units == pfuPx ? float(Int(50, 2000)) : Real(40, 2000) * Scale);
    F.SetHeight(Units == pfuPx ? float(Int(50, 2000)) : Real(40, 2000) * Scale);
    F.SetOrientation(TGR32_PageFormatOrientation(Int(0, 1)));
    Page.SetCaption(Caption());
    // Like the other enum casts here, this relies on the enumerators starting at 0 with no gaps up
    // to the drawn maximum.
    Page.SetFillType(TGR32_PageFillType(Int(0, 3)));
    Page.SetFillSolidColor(Color());
    Page.SetFillTextureScale(Int(1, 100));
    // Texture and picture names are each set only half the time, so pages both with and without
    // fill files are written.
    if (Coin()) Page.FillTexture().SetName(Photo());
    if (Coin()) Page.FillPicture().SetName(Photo());
    Page.SetFillPictureType(TGR32_PageFillPictureType(Int(0, 2)));
    Page.SetContureEnable(Coin());
    Page.SetContureSize(Sides());
    Page.SetContureColor(Color());
    // There are zero to five layers. When there is at least one, a random layer is deleted one
    // time in three, which must leave neither its tags nor its files.
    const int Layers = Int(0, 5);
    for (int I = 0; I < Layers; ++I) Layer(Page);
    if (Layers > 0 && Int(0, 2) == 0)
      if (auto* L = dynamic_cast<TGR32_CoreLayer*>(Page.Layers().Items(Int(0, Layers - 1)))) L->Delete();
  }

  void Base(TGR32_CorePage& Page, TGR32_CoreLayer& L) {
    L.SetCaption(Caption());
    L.SetVisible(Int(0, 4) > 0);
    L.SetAngle(Int(0, 2) == 0 ? 0.0f : Real(-360, 360));
    // The page size is read here, so layers must be generated after Page() has set the format.
    // Otherwise locations would be drawn against the old size.
    const float W = float(Page.Width()), H = float(Page.Height());
    // Anywhere on or around the page, mirrored now and then (Left > Right).
    L.SetLocation(TFloatRect{Real(-0.2f, 1.2f) * W, Real(-0.2f, 1.2f) * H, Real(-0.2f, 1.2f) * W, Real(-0.2f, 1.2f) * H});
    // The whole 0–255 alpha range is covered, including fully transparent.
    L.SetMasterAlpha(uint32_t(Int(0, 255)));
    TGR32_SoftShadow& S = L.Shadow();
    S.SetEnable(Coin());
    S.SetAngle(Real(-180, 180));
    S.SetLength(Real(0, 5));
    S.SetSmooth(Real(0, 10));
    S.SetColor(Color());
  }

  void Layer(TGR32_CorePage& Page) {
    // Values 3 and 4 both fall to the picture layer, so picture layers are twice as likely as each
    // other kind (2 in 5).
    switch (Int(0, 4)) {
      case 0: Base(Page, Page.Layers().Add<TGR32_CoreLayer>()); break;
      case 1: {
        auto& L = Page.Layers().Add<TGR32_ImageLayer>();
        Base(Page, L);
        L.SetFlipX(Coin());
        L.SetFlipY(Coin());
        break;
      }
      case 2: {
        auto& L = Page.Layers().Add<TGR32_ClipartLayer>();
        Base(Page, L);
        L.SetFlipX(Coin());
        if (Coin()) L.Picture().SetName(Photo());
        L.SetMaskEnable(Coin());
        if (Coin()) L.Mask().SetName(Photo());
        break;
      }
      default: {
        auto& L = Page.Layers().Add<TGR32_PictureLayer>();
        Base(Page, L);
        L.SetFlipY(Coin());
        L.SetOrder(TGR32_PictureLayerOrder(Int(0, 1)));
        L.SetAutoCrop(Coin());
        const float X = Real(0, 0.5f), Y = Real(0, 0.5f);
        // X and Y lie in [0, 0.5) and each extent in [0.1, 0.5). Right and Bottom therefore stay
        // below 1, e.g. 0.4 + 0.5 = 0.9.
        L.SetCropRect(TFloatRect{X, Y, X + Real(0.1f, 0.5f), Y + Real(0.1f, 0.5f)});
        // A picture layer always names a photo, unlike the optional clip-art picture and masks.
        L.Picture().SetName(Photo());
        L.SetMaskEnable(Coin());
        if (Coin()) L.Mask().SetName(Photo());
        L.SetContureEnable(Coin());
        L.SetContureSize(Sides());
        L.SetContureColor(Color());
        break;
      }
    }
  }

  // FRandom is declared before FPhotos, matching the constructor's initialiser order.
  std::mt19937 FRandom;
  QStringList FPhotos;
};

TEST_F(ProjectFormat, GeneratedProjectsSaveOpenSaveToTheSameTree) {
  // The images cover two formats, and c.png has half-transparent pixels.
  const QStringList Photos{
      WriteImage("a.png", 12, 8, [](int X, int) { return X < 6 ? 0xFFFF0000u : 0xFF0000FFu; }),
      WriteImage("b.jpg", 8, 12, [](int, int Y) { return Y < 6 ? 0xFF00FF00u : 0xFFFFFF00u; }),
      WriteImage("c.png", 5, 5, [](int X, int Y) { return (X + Y) % 2 ? 0x80000000u : 0xFFFFFFFFu; })};
  for (uint32_t Seed = 1; Seed <= 24; ++Seed) {
    SCOPED_TRACE(testing::Message() << "seed " << Seed);
    // The project is cleared for each seed, so pages from earlier seeds do not pile up.
    Project.Clear(true);
    Generator(Seed, Photos).Fill(Project);
    // The tree is taken before Save. Saving renames the stored files, but normalisation makes both
    // trees use the same "#n" names.
    const TSonTag First = Tree(Project);
    const QString File = Temp.filePath(QStringLiteral("gen-%1.cpf").arg(Seed));
    ASSERT_TRUE(Project.Save(File, true)) << Project.LastError().toStdString();

    auto Opened = Open(File);
    const TSonTag Second = Tree(*Opened);
    // If a generated page or layer was deleted, the first tree must already omit it, or the opened
    // copy would differ.
    EXPECT_TRUE(First.SameTree(Second));
    // A deleted active page is not written as active (see
    // DeletedActivePageIsNotWrittenAsTheActivePage), so the caption is only compared for a live
    // one.
    if (Project.ActivePage() && !Project.ActivePage()->Deleted()) {
      ASSERT_NE(Opened->ActivePage(), nullptr);
      EXPECT_EQ(Opened->ActivePage()->Caption(), Project.ActivePage()->Caption());
    }
    // And once more from the opened copy: the archive it writes opens to the same tree again.
    const QString Again = Temp.filePath(QStringLiteral("gen-%1-again.cpf").arg(Seed));
    ASSERT_TRUE(Opened->Save(Again, true)) << Opened->LastError().toStdString();
    // The temporary view from Open lives only for this expression. Comparing with First rather
    // than Second checks that no drift accumulates over two saves.
    EXPECT_TRUE(Tree(*Open(Again)).SameTree(First));
    // The archive holds "Project.son" and exactly the distinct files the live content names.
    QStringList Uses;
    // GetUsesFile fills Uses in pairs, and the odd positions hold the stored names. Repeated names
    // are collected once each, in order of first use.
    Project.GetUsesFile(Uses);
    QStringList Stored;
    for (qsizetype I = 1; I < Uses.size(); I += 2)
      if (!Stored.contains(Uses[I])) Stored.append(Uses[I]);
    // QStringList equality also checks order, so the archive must list its entries in that
    // first-use order.
    EXPECT_EQ(Entries(File), Stored);
  }
}

// ---------------------------------------------------------------- tag order

TEST_F(ProjectFormat, TagsAreWrittenInTheirFixedOrder) {
  TGR32_CorePage& Page = AddPage();
  Page.Layers().Add<TGR32_CoreLayer>();
  Page.Layers().Add<TGR32_CropLayer>();
  Page.Layers().Add<TGR32_ImageLayer>();
  Page.Layers().Add<TGR32_ClipartLayer>();
  // Auto-crop is switched off because only then is "CropRect" written, which the check at the end
  // of this test needs.
  Page.Layers().Add<TGR32_PictureLayer>().SetAutoCrop(false);
  const TSonTag T = Tree(Project);
  // The root holds exactly these two children. Anything extra or out of order fails here.
  EXPECT_EQ(ChildNames(T), (QStringList{"ActivePage", "Pages"}));
  const TSonTag& P = T.FindTag(u"Pages")->Items(0);
  EXPECT_EQ(P.Name(), "TGR32_CorePage");
  EXPECT_EQ(ChildNames(P), (QStringList{"Caption", "PageFormat", "FillType", "FillSolidColor", "FillGradient",
                                        "FillTexture", "FillTextureScale", "FillPicture", "FillPictureType", "Frame",
                                        "ContureEnable", "ContureSize", "ContureColor", "Layers"}));
  EXPECT_EQ(ChildNames(*P.FindTag(u"PageFormat")), (QStringList{"Width", "Height", "Units", "Quality", "Orientation"}));
  const QStringList Sides{"Left", "Top", "Right", "Bottom"};
  EXPECT_EQ(ChildNames(*P.FindTag(u"ContureSize")), Sides);

  const QStringList Base{"Visible", "Caption", "Angle", "Location", "Bitmap", "MasterAlpha", "Shadow", "Filters"};
  // QStringList(Base) copies the list, so Base keeps its eight names for the two layers that use
  // it unchanged.
  const QStringList Image = QStringList(Base) << "FlipX" << "FlipY";
  // Each row pairs a layer class with its expected children, in the same order as the layers added
  // above.
  const struct {
    const char* Class;
    QStringList Tags;
  } Layers[] = {
      {"TGR32_CoreLayer", Base},
      {"TGR32_CropLayer", Base},
      {"TGR32_ImageLayer", Image},
      {"TGR32_ClipartLayer", QStringList(Image) << "Picture" << "MaskEnable" << "Mask"},
      {"TGR32_PictureLayer", QStringList(Image) << "Order" << "AutoCrop" << "CropRect" << "Picture" << "MaskEnable"
                                                << "Mask" << "Frame" << "ContureEnable" << "ContureSize"
                                                << "ContureColor"},
  };
  const TSonTag& L = *P.FindTag(u"Layers");
  // With five layers guaranteed here, Items(I) below stays in range.
  ASSERT_EQ(L.Count(), 5);
  for (int I = 0; I < 5; ++I) {
    SCOPED_TRACE(Layers[I].Class);
    EXPECT_EQ(L.Items(I).Name(), Layers[I].Class);
    EXPECT_EQ(ChildNames(L.Items(I)), Layers[I].Tags);
    EXPECT_EQ(ChildNames(*L.Items(I).FindTag(u"Location")), Sides);
    EXPECT_EQ(ChildNames(*L.Items(I).FindTag(u"Shadow")),
              (QStringList{"Enable", "Angle", "Length", "Smooth", "Color"}));
  }
  // Only the picture layer, the last item, carries "CropRect" and "ContureSize".
  EXPECT_EQ(ChildNames(*L.Items(4).FindTag(u"CropRect")), Sides);
  EXPECT_EQ(ChildNames(*L.Items(4).FindTag(u"ContureSize")), Sides);
}

TEST_F(ProjectFormat, DefaultsAreWhatAFreshPageAndLayerWrite) {
  TGR32_CorePage& Page = AddPage();
  auto& Picture = Page.Layers().Add<TGR32_PictureLayer>();
  // Auto-crop is turned off so that "CropRect/Right" is written and can be checked.
  Picture.SetAutoCrop(false);
  auto& Clipart = Page.Layers().Add<TGR32_ClipartLayer>();
  (void)Clipart;
  const TSonTag T = Tree(Project);
  const TSonTag& P = T.FindTag(u"Pages")->Items(0);
  // V walks a slash-separated path and returns "<missing>" when any step is absent, so a missing
  // tag fails as a readable mismatch instead of a null dereference.
  const auto V = [](const TSonTag& Tag, QStringView Path) {
    const TSonTag* Cur = &Tag;
    for (const QString& Part : Path.toString().split(u'/')) {
      Cur = Cur->FindTag(Part);
      if (!Cur) return QStringLiteral("<missing>");
    }
    return Cur->Value();
  };
  const struct {
    const char* Path;
    const char* Value;
  } PageCases[] = {{"PageFormat/Width", "800"},     {"PageFormat/Height", "600"},  {"PageFormat/Units", "0"},
                   {"PageFormat/Quality", "96"},    {"PageFormat/Orientation", "0"}, {"FillType", "0"},
                   {"FillSolidColor", "$FFFFFFFF"}, {"FillTextureScale", "15"},    {"FillPictureType", "0"},
                   {"ContureEnable", "0"},          {"ContureSize/Left", "2"},     {"ContureSize/Bottom", "2"},
                   {"ContureColor", "$FFFFFFFF"}};
  for (const auto& C : PageCases) EXPECT_EQ(V(P, QString::fromLatin1(C.Path)), C.Value) << C.Path;
  const TSonTag& Pic = P.FindTag(u"Layers")->Items(0);
  const struct {
    const char* Path;
    const char* Value;
  } PictureCases[] = {{"Visible", "1"},         {"Angle", "0"},           {"MasterAlpha", "255"},
                      {"Shadow/Enable", "0"},   {"Shadow/Angle", "-45"},  {"Shadow/Length", "0,5"},
                      {"Shadow/Smooth", "2"},   {"Shadow/Color", "$FF000000"}, {"FlipX", "0"},
                      {"Order", "0"},           {"AutoCrop", "0"},        {"CropRect/Right", "1"},
                      {"MaskEnable", "0"},      {"ContureEnable", "0"},   {"ContureSize/Top", "3"},
                      {"ContureColor", "$FFFFFFFF"}};
  for (const auto& C : PictureCases) EXPECT_EQ(V(Pic, QString::fromLatin1(C.Path)), C.Value) << C.Path;
  // A fresh clip-art layer writes "MaskEnable" as "1", while the picture layer above writes "0".
  EXPECT_EQ(V(P.FindTag(u"Layers")->Items(1), u"MaskEnable"), "1");
}

// ---------------------------------------------------------------- edge cases

TEST_F(ProjectFormat, DeletedLayersAndPagesLeaveNeitherTagsNorFiles) {
  const QString Kept = WriteImage("kept.png", 4, 4, [](int, int) { return 0xFF102030u; });
  const QString GoneWithLayer = WriteImage("layer-gone.png", 4, 4, [](int, int) { return 0xFF405060u; });
  const QString GoneWithPage = WriteImage("page-gone.png", 4, 4, [](int, int) { return 0xFF708090u; });
  // The dropped page names the same file twice, once for its texture and once for a layer picture.
  // Deleting the page must drop both uses.
  TGR32_CorePage& Dropped = AddPage(false);
  Dropped.FillTexture().SetName(GoneWithPage);
  Dropped.Layers().Add<TGR32_PictureLayer>().Picture().SetName(GoneWithPage);
  TGR32_CorePage& Page = AddPage();
  auto& Live = Page.Layers().Add<TGR32_PictureLayer>();
  Live.Picture().SetName(Kept);
  Live.SetCaption("live");
  auto& Deleted = Page.Layers().Add<TGR32_PictureLayer>();
  Deleted.Picture().SetName(GoneWithLayer);
  // Both deletions happen before the save, so neither file may reach the archive.
  Deleted.Delete();
  Dropped.Delete();

  const TSonTag T = Tree(Project);
  // Only the live page is written.
  ASSERT_EQ(T.FindTag(u"Pages")->Count(), 1);
  const TSonTag& Layers = *T.FindTag(u"Pages")->Items(0).FindTag(u"Layers");
  ASSERT_EQ(Layers.Count(), 1);
  // The surviving layer is recognised by the caption set earlier.
  EXPECT_EQ(Layers.Items(0).FindTag(u"Caption")->Value(), "live");

  const QString File = Temp.filePath("deleted.cpf");
  ASSERT_TRUE(Project.Save(File, true));
  const QStringList Names = Entries(File);
  ASSERT_EQ(Names.size(), 2);  // "Project.son" and the one live photo
  EXPECT_EQ(Names[0], "Project.son");
  QStringList LiveFiles;
  // A picture's uses come as one pair, with the stored name at index 1. The archive's second entry
  // must be that name.
  Live.Picture().GetUsesFile(LiveFiles);
  ASSERT_EQ(LiveFiles.size(), 2);
  EXPECT_EQ(Names[1], LiveFiles[1]);
}

TEST_F(ProjectFormat, DeletedActivePageIsNotWrittenAsTheActivePage) {
  // The page is deleted but still active (the window picks another one later); a live page
  // shares its caption and must not become active on opening because of it.
  TGR32_CorePage& Other = AddPage(false);
  Other.SetCaption("Same");
  TGR32_CorePage& Gone = AddPage();
  Gone.SetCaption("Same");
  Gone.Delete();
  // Deleting a page does not change the active page, which is what makes this case possible.
  ASSERT_EQ(Project.ActivePage(), &Gone);
  // An empty value keeps the live page that shares the caption "Same" from being picked as active
  // when the file is opened.
  EXPECT_EQ(Tree(Project).FindTag(u"ActivePage")->Value(), "");
}

TEST_F(ProjectFormat, LocationFractionsFollowThePageSize) {
  TGR32_CorePage& Page = AddPage();
  ASSERT_EQ(Page.Width(), 800);
  auto& L = Page.Layers().Add<TGR32_CoreLayer>();
  // Location is stored as fractions of the page: 200/800 and 150/600 give 0.25, while 600/800 and
  // 450/600 give 0.75.
  L.SetLocation(TFloatRect{200, 150, 600, 450});
  const QString File = Temp.filePath("fractions.cpf");
  ASSERT_TRUE(Project.Save(File, true));
  const TSonTag& Loc = *Tree(Project).FindTag(u"Pages")->Items(0).FindTag(u"Layers")->Items(0).FindTag(u"Location");
  for (const TSonTag& Side : Loc) EXPECT_EQ(Side.Value(), Side.Name() == u"Left" || Side.Name() == u"Top" ? "0,25" : "0,75");

  // Read by a view in design mode, where the page has its screen size: the layer keeps its place.
  auto Opened = Open(File, true, true);
  TGR32_CorePage& Again = *Opened->Pages().Items(0);
  ASSERT_GT(Again.Width(), 0);
  // The size must differ from 800, or the fractions could not be told from absolute coordinates.
  ASSERT_NE(Again.Width(), 800);
  auto* Moved = dynamic_cast<TGR32_CoreLayer*>(Again.Layers().Items(0));
  ASSERT_NE(Moved, nullptr);
  const float W = float(Again.Width()), H = float(Again.Height());
  // The stored fractions are multiplied by the new page size: Left is 0.25 W and Bottom is 0.75 H.
  EXPECT_FLOAT_EQ(Moved->Location().Left, 0.25f * W);
  EXPECT_FLOAT_EQ(Moved->Location().Bottom, 0.75f * H);
}

TEST_F(ProjectFormat, ColoursAndAutoCropAsStored) {
  TGR32_CorePage& Page = AddPage();
  // A zero colour is written in a shorter form than white, as the two checks below show.
  Page.SetFillSolidColor(0x00000000u);
  Page.SetContureColor(0xFFFFFFFFu);
  auto& Pic = Page.Layers().Add<TGR32_PictureLayer>();
  Pic.SetAutoCrop(true);
  const TSonTag T = Tree(Project);
  const TSonTag& P = T.FindTag(u"Pages")->Items(0);
  EXPECT_EQ(P.FindTag(u"FillSolidColor")->Value(), "$0000");
  EXPECT_EQ(P.FindTag(u"ContureColor")->Value(), "$FFFFFFFF");
  const TSonTag& L = P.FindTag(u"Layers")->Items(0);
  EXPECT_EQ(L.FindTag(u"AutoCrop")->Value(), "1");
  // With auto-crop on, no "CropRect" tag is written at all.
  EXPECT_EQ(L.FindTag(u"CropRect"), nullptr);
  // Without "CropRect" the layer reads back with the whole photo as its crop.
  const QString File = Temp.filePath("autocrop.cpf");
  ASSERT_TRUE(Project.Save(File, true));
  auto Opened = Open(File);
  auto* Back = dynamic_cast<TGR32_PictureLayer*>(Opened->Pages().Items(0)->Layers().Items(0));
  ASSERT_NE(Back, nullptr);
  EXPECT_TRUE(Back->AutoCrop());
  // The missing tag reads back as the whole unit rectangle 0, 0, 1, 1.
  EXPECT_EQ(Back->CropRect(), (TFloatRect{0, 0, 1, 1}));
  EXPECT_EQ(Opened->Pages().Items(0)->FillSolidColor(), 0x00000000u);
}

TEST_F(ProjectFormat, TemplatesStoreTheBlankPictureInsteadOfThePhotos) {
  const QStringList SavedBase = ManagerFolder().BaseFolder();
  // Base folders are pointed at the test data so that "Image/Blank.png" can be found. The saved
  // list is put back at the end.
  ManagerFolder().BaseFolder() = QStringList{FolderNormalize(MOZARO_DATA_DIR)};
  const QString Photo = WriteImage("photo.png", 6, 4, [](int, int) { return 0xFFAA0000u; });
  TGR32_CorePage& Page = AddPage();
  Page.Layers().Add<TGR32_PictureLayer>().Picture().SetName(Photo);
  // This flag makes the template keep the blank picture in place of the photo.
  Page.SetPaintToFlag({TGR32_PagePaintToFlagItem::pptfBlankImage});
  const QString File = Temp.filePath("grid.ctf");
  // The second argument is false here, unlike the project saves above. The resulting archive holds
  // only "Project.son".
  ASSERT_TRUE(Project.Save(File, false));
  EXPECT_EQ(Entries(File), QStringList{"Project.son"});  // the photo is not stored

  auto Opened = Open(File, false);
  // A template does not become the opened project's path. The view keeps the default project name.
  EXPECT_EQ(Opened->Path(), TGR32_CoreProject::DefaultProjectName());
  auto* Back = dynamic_cast<TGR32_PictureLayer*>(Opened->Pages().Items(0)->Layers().Items(0));
  ASSERT_NE(Back, nullptr);
  EXPECT_TRUE(Back->Picture().Name().endsWith("Image/Blank.png")) << Back->Picture().Name().toStdString();
  ManagerFolder().BaseFolder() = SavedBase;
}

TEST_F(ProjectFormat, UnknownLayerClassesAreSkippedWithTheirWholeSubTree) {
  TSonTag Root("TGR32_QvoProjectView");
  TSonTag& Page = Root.CreateTag("Pages").CreateTag("TGR32_CorePage");
  Page.Add("Caption", "Only");
  TSonTag& Layers = Page.CreateTag("Layers");
  TSonTag& Alien = Layers.CreateTag("TGR32_HologramLayer");
  Alien.Add("Caption", "alien");
  // The unknown class is given a non-numeric value that would fail if read.
  Alien.CreateTag("Location").Add("Left", "not a number");  // never read: the class is unknown
  Layers.CreateTag("TGR32_CoreLayer").Add("Caption", "known");
  // An unknown tag at page level is ignored without failing the load.
  Page.Add("FutureTag", "ignored");
  // The file is written and loaded as a plain son file, not as an archive.
  ASSERT_TRUE(SaveSonFile(Temp.filePath("Project.son"), Root));
  ASSERT_TRUE(Project.LoadSon(Temp.filePath("Project.son")));
  ASSERT_EQ(Project.Pages().Count(), 1);
  // Only the known layer is created, and the unknown class's whole subtree is dropped.
  ASSERT_EQ(Project.Pages().Items(0)->Layers().Count(), 1);
  auto* Known = dynamic_cast<TGR32_CoreLayer*>(Project.Pages().Items(0)->Layers().Items(0));
  ASSERT_NE(Known, nullptr);
  EXPECT_EQ(Known->Caption(), "known");
  EXPECT_EQ(Project.ActivePage(), nullptr);  // "ActivePage" absent: none is made active
}

TEST_F(ProjectFormat, SettingsTagsInTheirFixedOrderAndBack) {
  TSonTag Root("TGR32_QvoProjectView");
  // A non-default size (17) shows that the written value comes from the project and not from a
  // default.
  Project.SetLayerAlphaHitSize(17);
  Project.SaveEnvSonTags(Root);
  EXPECT_EQ(ChildNames(Root),
            (QStringList{"TGR32_TransformSelect", "TGR32_TransformLayer", "TGR32_TransformGroupLayer",
                         "TGR32_TransformShape", "TGR32_History", "SelectedLayer", "DesignQuality",
                         "DesignedResampler", "DesignedPixelAccess", "DesignedKernel", "ReleaseResampler",
                         "ReleasePixelAccess", "ReleaseKernel", "LayerAlphaHit", "LayerAlphaHitSize",
                         "LayerPictureAutoCrop"}));
  EXPECT_EQ(ChildNames(*Root.FindTag(u"TGR32_History")), (QStringList{"Enable", "Depth"}));
  const struct {
    const char* Tag;
    const char* Value;
  } Defaults[] = {{"SelectedLayer", "1"},          {"DesignQuality", "60"},
                  {"DesignedResampler", "TNearestResampler"}, {"DesignedPixelAccess", "3"},
                  {"DesignedKernel", "TBoxKernel"}, {"ReleaseResampler", "TKernelResampler"},
                  {"ReleasePixelAccess", "3"},     {"ReleaseKernel", "TCubicKernel"},
                  {"LayerAlphaHit", "1"},          {"LayerAlphaHitSize", "17"},
                  {"LayerPictureAutoCrop", "1"}};
  // FindTag is dereferenced without a check. A missing tag means the order check above has already
  // failed.
  for (const auto& D : Defaults) EXPECT_EQ(Root.FindTag(QString::fromLatin1(D.Tag))->Value(), D.Value) << D.Tag;

  // Written, read by another view and written again: the same tree.
  const QString File = Temp.filePath("Env.son");
  ASSERT_TRUE(Project.SaveEnvSon(File));
  // The second view is built without a Host, so the round trip depends only on the settings file.
  TGR32_QvoProjectView Other;
  ASSERT_TRUE(Other.LoadEnvSon(File));
  TSonTag Again("TGR32_QvoProjectView");
  Other.SaveEnvSonTags(Again);
  // Reading and writing again must reproduce the tree, including the value 17.
  EXPECT_TRUE(Root.SameTree(Again));
}

}  // namespace
}  // namespace mozaro::test
