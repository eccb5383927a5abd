// Saving and opening whole projects, the tag trees of project and pages, and the settings tree.
#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include "EngineProjectFixture.h"
#include "components/TGR32_Gradient.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_ToolLayer.h"
#include "storage/Archive.h"
#include "storage/SonFile.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

namespace mozaro::test {
namespace {

// Helpers shared by the tests below: BuildDocument fills Project with a two-page document, Tree
// turns any project into a tag tree that SameTree can compare, and Archive only builds a path
// inside the temporary folder without writing anything.
class ProjectFile : public EngineProjectFixture {
 protected:
  /// Two pages with distinct settings; the second is active and holds one layer.
  void BuildDocument() {
    // The first page is added with false and the second with the default argument; the tests then
    // expect the second page, "Inside", to be the active one.
    TGR32_CorePage& A = AddPage(false);
    A.SetCaption("Cover");
    A.SetFillType(TGR32_PageFillType::pftGradient);
    A.FillGradient().SetColors({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
    A.SetContureEnable(true);
    A.SetContureSize(TRect{1, 2, 3, 4});
    // A millimetre format at quality 300. After a save and open, the first page's OriginalSize is
    // expected to be 2480 × 3508, that is 210 / 25.4 × 300 ≈ 2480.3 and 297 / 25.4 × 300 ≈ 3507.9,
    // rounded.
    A.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuMm);
    A.PageFormat().SetWidth(210);
    A.PageFormat().SetHeight(297);
    A.PageFormat().SetQuality(300);
    TGR32_CorePage& B = AddPage();
    B.SetCaption("Inside");
    B.SetFillSolidColor(0x00000000u);
    B.SetFillTextureScale(0);
    // An 8 × 8 checkerboard written to disk, so the page has a user file that saving must pack
    // into the archive and opening must unpack again.
    const QString Texture =
        WriteImage("texture.png", 8, 8, [](int X, int Y) { return (X + Y) % 2 ? 0xFF000000u : 0xFFFFFFFFu; });
    B.FillTexture().SetName(Texture);
    B.SetFillType(TGR32_PageFillType::pftTexture);
    auto& Layer = B.Layers().Add<TGR32_CoreLayer>();
    // The layer covers the middle half of the page in page pixels, from a quarter to three
    // quarters of each side.
    Layer.SetLocation(TFloatRect{0.25f * B.Width(), 0.25f * B.Height(), 0.75f * B.Width(), 0.75f * B.Height()});
    Layer.SetAngle(30);
    Layer.SetCaption("Photo");
  }

  // Both sides of every comparison use the same root name, so SameTree compares only what
  // SaveSonTags wrote beneath it.
  TSonTag Tree(TGR32_CoreProject& P) {
    TSonTag Root("Project");
    P.SaveSonTags(Root);
    return Root;
  }

  QString Archive(const QString& Name) { return Temp.filePath(Name); }
};

TEST_F(ProjectFile, SaveThenLoadGivesTheSameDocument) {
  BuildDocument();
  const QString File = Archive("album.cpf");
  // The second argument true saves a project; the template tests pass false. A successful project
  // save sets the path, marks the document saved and counts one save.
  ASSERT_TRUE(Project.Save(File, true)) << Project.LastError().toStdString();
  EXPECT_EQ(Project.Path(), File);
  EXPECT_TRUE(Project.Saved());
  EXPECT_FALSE(Project.Modifed());
  EXPECT_EQ(Project.SaveCount(), 1);
  EXPECT_TRUE(Project.RefreshEvent().IsKey(u"Project.Save"));

  // A second host and view, so the open cannot lean on Project's state or its private temporary
  // folder.
  THeadlessHost OtherHost;
  TGR32_QvoProjectView Other(&OtherHost);
  // Both names are set before Loaded because a view without them gets no temporary folder, and the
  // unpacked texture must land in one.
  Other.SetCompanyName("Tessaly");
  Other.SetProgramName("Mozaro.Test");
  Other.Loaded();
  // History is switched on before the open to show that reading a file records no undo steps.
  Other.History().SetEnable(true);
  ASSERT_TRUE(Other.Load(File, true)) << Other.LastError().toStdString();
  EXPECT_EQ(Other.Path(), File);
  EXPECT_TRUE(Other.Saved());
  EXPECT_FALSE(Other.Modifed());
  EXPECT_EQ(Other.History().Count(), 0);  // nothing read is recorded
  EXPECT_TRUE(Other.History().Enable());
  ASSERT_EQ(Other.Pages().Count(), 2);
  ASSERT_NE(Other.ActivePage(), nullptr);
  EXPECT_EQ(Other.ActivePage()->Caption(), "Inside");
  EXPECT_EQ(Other.Pages().Items(0)->PageFormat().OriginalSize(), (TPoint{2480, 3508}));
  ASSERT_EQ(Other.ActivePage()->Layers().Count(), 1);
  // The texture was packed and now resolves into the other view's own folder.
  const QString Texture = Other.ActivePage()->FillTexture().Name();
  EXPECT_TRUE(Texture.startsWith(Other.TempFolder())) << Texture.toStdString();
  EXPECT_TRUE(QFileInfo::exists(Texture));
  // Saving the loaded document gives the same tree (stored file names aside, which are new).
  TSonTag Before = Tree(Project), After = Tree(Other);
  for (TSonTag* T : {&Before, &After}) {
    TSonTag* Page = T->FindTag(u"Pages")->Items(1).FindTag(u"FillTexture");
    Page->ClearTags();
  }
  EXPECT_TRUE(Before.SameTree(After));
}

TEST_F(ProjectFile, ArchiveListsProjectSonFirstThenPageFiles) {
  BuildDocument();
  QStringList Uses;
  Project.GetUsesFile(Uses);
  // At least two pairs: the project tree and the one texture.
  ASSERT_GE(Uses.size(), 4);
  EXPECT_EQ(Uses[0], Project.TempFolder() + "Project.son");
  EXPECT_EQ(Uses[1], "Project.son");
  EXPECT_TRUE(Uses[2].endsWith("texture.png"));
  EXPECT_TRUE(Uses[3].endsWith(".png"));
  ASSERT_TRUE(Project.Save(Archive("list.cpf"), true));
  const QString Folder = Temp.filePath("unpacked");
  ASSERT_TRUE(QDir().mkpath(Folder));
  // The archive holds exactly the stored names from the list, in the same order: Project.son, then
  // the texture's stored name.
  const TArchiveResult R = ExtractArchive(Archive("list.cpf"), Folder);
  ASSERT_TRUE(R.Ok()) << R.Reason.toStdString();
  ASSERT_EQ(R.Names.size(), 2);
  EXPECT_EQ(R.Names[0], "Project.son");
  EXPECT_EQ(R.Names[1], Uses[3]);
}

// A photo shown by several layers (a grid of three photos over sixteen cells) is packed once, and
// every layer shows it again after opening, a mask of the same file included.
TEST_F(ProjectFile, APhotoOnManyLayersIsPackedOnce) {
  TGR32_CorePage& Page = AddPage();
  const QString A = WriteImage("a.png", 6, 4, [](int, int) { return 0xFFFF0000u; });
  const QString B = WriteImage("b.png", 6, 4, [](int, int) { return 0xFF0000FFu; });
  // Layers 0 to 3 show a.png and layer 4 shows b.png.
  for (int I = 0; I < 5; ++I) Page.Layers().Add<TGR32_PictureLayer>().Picture().SetName(I == 4 ? B : A);
  auto& Masked = Page.Layers().Add<TGR32_PictureLayer>();
  Masked.Picture().SetName(A);
  Masked.Mask().SetName(A);
  // A layer whose file changed through undo still carries its old stored name: it must not clash.
  auto& Undone = Page.Layers().Add<TGR32_PictureLayer>();
  Undone.Picture().SetName(B);
  Undone.Picture().SetName(A);
  Project.History().Undo();
  ASSERT_EQ(Undone.Picture().Name(), B);

  // Cleared before the save, so the emptiness check after extracting covers only this save.
  ClearMissingFileList();
  const QString File = Archive("shared.cpf");
  ASSERT_TRUE(Project.Save(File, true)) << Project.LastError().toStdString();
  const QString Folder = Temp.filePath("shared");
  ASSERT_TRUE(QDir().mkpath(Folder));
  const TArchiveResult R = ExtractArchive(File, Folder);
  ASSERT_TRUE(R.Ok()) << R.Reason.toStdString();
  // Eight references to two files (seven pictures and one mask) pack to one copy each, plus the
  // project tree.
  EXPECT_EQ(R.Names.size(), 3) << R.Names.join(u' ').toStdString();  // Project.son, a, b
  EXPECT_TRUE(MissingFileList().isEmpty()) << MissingFileList().join(u' ').toStdString();

  THeadlessHost OtherHost;
  TGR32_QvoProjectView Other(&OtherHost);
  ASSERT_TRUE(Other.Load(File, true)) << Other.LastError().toStdString();
  TLayerCollection& Layers = Other.ActivePage()->Layers();
  ASSERT_EQ(Layers.Count(), 7);
  QStringList Names;
  for (int I = 0; I < Layers.Count(); ++I) {
    auto* P = dynamic_cast<TGR32_PictureLayer*>(Layers.Items(I));
    ASSERT_NE(P, nullptr);
    EXPECT_TRUE(QFileInfo::exists(P->Picture().Name())) << P->Picture().Name().toStdString();
    Names.append(QFileInfo(P->Picture().Name()).fileName());
  }
  // Layers 0 to 3 and 5 resolve to a.png's unpacked copy, and layers 4 and 6 to b.png's.
  for (int I : {1, 2, 3, 5}) EXPECT_EQ(Names[I], Names[0]);
  EXPECT_EQ(Names[6], Names[4]);
  EXPECT_NE(Names[4], Names[0]);
  auto* Mask = dynamic_cast<TGR32_PictureLayer*>(Layers.Items(5));
  // The mask of layer 5 shares the same unpacked copy as the pictures of a.png, not a second one.
  EXPECT_EQ(QFileInfo(Mask->Mask().Name()).fileName(), Names[0]);
}

// A packed photo keeps the name the user knows it by across saves and opens; a photo replaced after
// the open goes by its own name.
TEST_F(ProjectFile, PackedPhotosKeepTheirSourceNames) {
  TGR32_CorePage& Page = AddPage();
  const QString Photo = WriteImage("IMG_2041.png", 6, 4, [](int, int) { return 0xFFFF0000u; });
  Page.Layers().Add<TGR32_PictureLayer>().Picture().SetName(Photo);
  const QString First = Archive("source.cpf");
  ASSERT_TRUE(Project.Save(First, true)) << Project.LastError().toStdString();

  THeadlessHost OtherHost;
  TGR32_QvoProjectView Other(&OtherHost);
  ASSERT_TRUE(Other.Load(First, true)) << Other.LastError().toStdString();
  auto* Layer = dynamic_cast<TGR32_PictureLayer*>(Other.ActivePage()->Layers().Items(0));
  ASSERT_NE(Layer, nullptr);
  // After opening, Name points at the unpacked copy under a new file name, while SourceName still
  // gives the file name the photo had when it was added.
  EXPECT_NE(QFileInfo(Layer->Picture().Name()).fileName(), QStringLiteral("IMG_2041.png"));
  EXPECT_EQ(Layer->Picture().SourceName(), QStringLiteral("IMG_2041.png"));

  // Saved again from the unpacked copy: still the user's name.
  const QString Second = Archive("source2.cpf");
  // This save starts from the unpacked copy, so the source name has to be carried through the tree
  // rather than taken from Name.
  ASSERT_TRUE(Other.Save(Second, true)) << Other.LastError().toStdString();
  THeadlessHost ThirdHost;
  TGR32_QvoProjectView Third(&ThirdHost);
  ASSERT_TRUE(Third.Load(Second, true)) << Third.LastError().toStdString();
  auto* Again = dynamic_cast<TGR32_PictureLayer*>(Third.ActivePage()->Layers().Items(0));
  ASSERT_NE(Again, nullptr);
  EXPECT_EQ(Again->Picture().SourceName(), QStringLiteral("IMG_2041.png"));

  // Another photo: its own name; undone: the user's name of the first again.
  const QString Other2 = WriteImage("beach.png", 6, 4, [](int, int) { return 0xFF0000FFu; });
  // History is switched on first, so the SetName below records a step and Undo has something to
  // revert.
  Third.History().SetEnable(true);
  Again->Picture().SetName(Other2);
  EXPECT_EQ(Again->Picture().SourceName(), QStringLiteral("beach.png"));
  Third.History().Undo();
  EXPECT_EQ(Again->Picture().SourceName(), QStringLiteral("IMG_2041.png"));
}

// A photo missing from the archive is reported by the name the user knows.
TEST_F(ProjectFile, APhotoMissingFromTheArchiveIsReportedByItsSourceName) {
  TGR32_CorePage& Page = AddPage();
  const QString Photo = WriteImage("holiday.png", 6, 4, [](int, int) { return 0xFFFF0000u; });
  Page.Layers().Add<TGR32_PictureLayer>().Picture().SetName(Photo);
  // The photo is deleted before saving, and the save must still succeed.
  ASSERT_TRUE(QFile::remove(Photo));
  const QString File = Archive("gone.cpf");
  ASSERT_TRUE(Project.Save(File, true)) << Project.LastError().toStdString();
  // Cleared after the save, so what is left afterwards comes from opening and painting.
  ClearMissingFileList();

  THeadlessHost OtherHost;
  TGR32_QvoProjectView Other(&OtherHost);
  ASSERT_TRUE(Other.Load(File, true)) << Other.LastError().toStdString();
  Other.Wait();
  TBitmap32 Target;
  Target.SetSize(60, 40);
  // Painting makes the page try to read its photo, and that failed read is what fills the missing
  // file list.
  Other.ActivePage()->PaintTo(Target, Target.BoundsRect());
  ASSERT_FALSE(MissingFileList().isEmpty());
  EXPECT_EQ(MissingFileSourceNames(), QStringList{QStringLiteral("holiday.png")});
  ClearMissingFileList();
}

// A deleted page must be left out of the tree, and the active page is written as its caption.
TEST_F(ProjectFile, DeletedPagesAreNotSavedAndActivePageIsWrittenByCaption) {
  TGR32_CorePage& Gone = AddPage(false);
  TGR32_CorePage& Kept = AddPage();
  Gone.Delete();
  const TSonTag T = Tree(Project);
  ASSERT_NE(T.FindTag(u"ActivePage"), nullptr);
  EXPECT_EQ(T.FindTag(u"ActivePage")->Value(), Kept.Caption());
  const TSonTag* Pages = T.FindTag(u"Pages");
  ASSERT_NE(Pages, nullptr);
  ASSERT_EQ(Pages->Count(), 1);
  EXPECT_EQ(Pages->Items(0).Name(), "TGR32_CorePage");
  EXPECT_EQ(Pages->Items(0).FindTag(u"Caption")->Value(), Kept.Caption());
  // A page that was never given a fill colour writes the default as "$FFFFFFFF", in hex with a
  // leading $.
  EXPECT_EQ(Pages->Items(0).FindTag(u"FillSolidColor")->Value(), "$FFFFFFFF");
  EXPECT_EQ(Pages->Items(0).FindTag(u"Layers")->Count(), 0);
}

TEST_F(ProjectFile, BadFilesLeaveTheCurrentDocumentUntouched) {
  BuildDocument();
  ASSERT_TRUE(Project.Save(Archive("good.cpf"), true));
  // An edited, unsaved document with its undo steps: all of it must survive a failed open.
  Project.Pages().Items(0)->SetCaption("Cover edited");
  ASSERT_FALSE(Project.Saved());
  const int Steps = Project.History().Count();
  ASSERT_GT(Steps, 0);
  const TSonTag Before = Tree(Project);
  const QString TempBefore = Project.TempFolder();
  const TGR32_CorePage* ActiveBefore = Project.ActivePage();
  // The registered temporary folders. Each failed open must leave this list as it was, so a folder
  // made for a failed open must not stay registered.
  const QStringList TempsBefore = ManagerFolder().TempFolder();

  // Not an archive at all.
  QFile Text(Archive("text.cpf"));
  ASSERT_TRUE(Text.open(QIODevice::WriteOnly));
  Text.write("this is not a zip file");
  Text.close();
  // A well-formed archive whose tree names another writer.
  TSonTag Foreign("TGR32_SomeOtherProject");
  Foreign.CreateTag("Pages");
  const QString ForeignSon = Temp.filePath("Project.son");
  ASSERT_TRUE(SaveSonFile(ForeignSon, Foreign));
  ASSERT_TRUE(WriteArchive(Archive("foreign.cpf"), {TArchiveEntry{ForeignSon, "Project.son"}}).Ok());
  // An archive whose tree is not well-formed.
  QFile Broken(Temp.filePath("broken.son"));
  ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
  // Opening tags that are never closed, so the tree cannot be parsed.
  Broken.write("<t n=\"TGR32_QvoProjectView\"><t n=\"Pages\">");
  Broken.close();
  ASSERT_TRUE(WriteArchive(Archive("broken.cpf"), {TArchiveEntry{Broken.fileName(), "Project.son"}}).Ok());
  // A well-formed tree with a malformed number on its second page: the first page was read.
  TSonTag BadNumber("TGR32_QvoProjectView");
  TSonTag& Pages = BadNumber.CreateTag("Pages");
  Pages.CreateTag("TGR32_CorePage").Add("Caption", "First");
  // "two" in a numeric field. The first page parses, but the load must still fail as a whole.
  Pages.CreateTag("TGR32_CorePage").Add("FillType", "two");
  const QString BadSon = Temp.filePath("bad.son");
  ASSERT_TRUE(SaveSonFile(BadSon, BadNumber));
  ASSERT_TRUE(WriteArchive(Archive("bad-number.cpf"), {TArchiveEntry{BadSon, "Project.son"}}).Ok());

  // Each case gives the file to open, the expected project error and the expected archive error;
  // aeNone marks files that open as archives and fail only in their tree.
  struct TCase {
    const char* Name;
    TProjectLoadError Error;
    TArchiveError Archive;
  };
  // missing.cpf is never written, so the open fails before any archive is read.
  for (const TCase& C : {TCase{"missing.cpf", TProjectLoadError::pleArchive, TArchiveError::aeCannotOpen},
                         TCase{"text.cpf", TProjectLoadError::pleArchive, TArchiveError::aeNotZip},
                         TCase{"foreign.cpf", TProjectLoadError::pleTreeWrongRoot, TArchiveError::aeNone},
                         TCase{"broken.cpf", TProjectLoadError::pleTreeUnreadable, TArchiveError::aeNone},
                         TCase{"bad-number.cpf", TProjectLoadError::pleBadValue, TArchiveError::aeNone}}) {
    SCOPED_TRACE(C.Name);
    // Reset before each case, so the key checked after Load belongs to that load.
    Project.RefreshEvent().DoRebuild();
    EXPECT_FALSE(Project.Load(Archive(C.Name), true));
    EXPECT_EQ(Project.LoadError(), C.Error);
    EXPECT_EQ(Project.LoadArchiveError(), C.Archive);
    EXPECT_FALSE(Project.LastError().isEmpty());
    EXPECT_TRUE(Project.RefreshEvent().IsKey(u"Project.Load"));
    // The path of the last good save, the unsaved state, the history, the pages, the active page
    // and the temporary folder all stay exactly as they were before the failed open.
    EXPECT_EQ(Project.Path(), Archive("good.cpf"));
    EXPECT_FALSE(Project.Saved());
    EXPECT_TRUE(Project.Modifed());
    EXPECT_EQ(Project.History().Count(), Steps);
    EXPECT_EQ(Project.History().ChangeLevel(), 0);
    EXPECT_EQ(Project.Pages().Count(), 2);
    EXPECT_EQ(Project.ActivePage(), ActiveBefore);
    EXPECT_EQ(Project.TempFolder(), TempBefore);
    EXPECT_TRUE(QFileInfo::exists(Project.ActivePage()->FillTexture().Name()));
    EXPECT_TRUE(Tree(Project).SameTree(Before));
    EXPECT_TRUE(Project.RenderedEnable());
    EXPECT_EQ(ManagerFolder().TempFolder(), TempsBefore) << "the new folder is unregistered";
  }
  // A good open afterwards clears both the error code and the message left by the last failure.
  ASSERT_TRUE(Project.Load(Archive("good.cpf"), true));
  EXPECT_EQ(Project.LoadError(), TProjectLoadError::pleNone);
  EXPECT_TRUE(Project.LastError().isEmpty());
}

TEST_F(ProjectFile, SavingATemplateLeavesTheDocumentUnsaved) {
  BuildDocument();
  ASSERT_TRUE(Project.Save(Archive("album.cpf"), true));
  Project.History().SetEnable(true);
  Project.ActivePage()->SetCaption("edited");
  ASSERT_FALSE(Project.Saved());
  ASSERT_TRUE(Project.Modifed());
  // False saves a template. The document keeps its edits unsaved and its path goes back to the
  // default name, so a later save must ask for a name.
  ASSERT_TRUE(Project.Save(Archive("layout.ctf"), false));
  // The next save asks for a name, and closing still asks to save the edits.
  EXPECT_EQ(Project.Path(), TGR32_CoreProject::DefaultProjectName());
  EXPECT_FALSE(Project.Saved());
  EXPECT_TRUE(Project.Modifed());
  ASSERT_TRUE(Project.Save(Archive("album.cpf"), true));
  EXPECT_TRUE(Project.Saved());
  EXPECT_FALSE(Project.Modifed());
}

TEST_F(ProjectFile, TemplateOpensUnderTheDefaultName) {
  BuildDocument();
  ASSERT_TRUE(Project.Save(Archive("layout.ctf"), false));
  EXPECT_EQ(Project.Path(), TGR32_CoreProject::DefaultProjectName());
  // Opening a template also leaves the default name. The document counts as saved, but with no
  // save counted.
  ASSERT_TRUE(Project.Load(Archive("layout.ctf"), false));
  EXPECT_EQ(Project.Path(), TGR32_CoreProject::DefaultProjectName());
  EXPECT_TRUE(Project.Saved());
  EXPECT_EQ(Project.SaveCount(), 0);
}

TEST_F(ProjectFile, FailedSaveChangesNothing) {
  BuildDocument();
  Project.SetSaved(false);
  Project.SetModifed(true);
  // The folder does not exist, so the save fails. The path stays empty because nothing was saved
  // before, yet the refresh key is still set.
  EXPECT_FALSE(Project.Save(Temp.filePath("no/such/folder/x.cpf"), true));
  EXPECT_TRUE(Project.Path().isEmpty());
  EXPECT_FALSE(Project.Saved());
  EXPECT_TRUE(Project.Modifed());
  EXPECT_EQ(Project.SaveCount(), 0);
  EXPECT_TRUE(Project.RefreshEvent().IsKey(u"Project.Save"));
}

TEST_F(ProjectFile, TreeReadingRules) {
  // Layers before the format, an unknown page class, an unknown tag, two pages of one caption
  // and an active page named by that caption.
  TSonTag Root("TGR32_QvoProjectView");
  // The caption "Twin" is given to two pages; the first of them must become active.
  Root.Add("ActivePage", "Twin");
  Root.Add("Unknown", "x");
  TSonTag& Pages = Root.CreateTag("Pages");
  // An unknown page class is dropped, so three page tags give two pages.
  Pages.CreateTag("TGR32_NoSuchPage").Add("Caption", "Ghost");
  TSonTag& P1 = Pages.CreateTag("TGR32_CorePage");
  P1.Add("Caption", "Twin");
  TSonTag& Layers = P1.CreateTag("Layers");
  TSonTag& L = Layers.CreateTag("TGR32_CoreLayer");
  TSonTag& Loc = L.CreateTag("Location");
  // These are fractions of the page, not pixels.
  Loc.AddFloat("Left", 0.25f);
  Loc.AddFloat("Top", 0.25f);
  Loc.AddFloat("Right", 0.75f);
  Loc.AddFloat("Bottom", 0.75f);
  // A page class is not a layer, so this tag is skipped and the page keeps one layer.
  Layers.CreateTag("TGR32_CorePage");  // a page class inside "Layers" is skipped
  TSonTag& Format = P1.CreateTag("PageFormat");
  // The format comes after the layers in the tree, yet the layer is placed against it.
  Format.AddFloat("Width", 1600);
  Format.AddFloat("Height", 1200);
  Pages.CreateTag("TGR32_CorePage").Add("Caption", "Twin");
  const QString File = Temp.filePath("rules.son");
  ASSERT_TRUE(SaveSonFile(File, Root));

  Project.SetDesigned(false);
  // LoadSon reads a bare tree file rather than an archive, and it appends pages to the project.
  ASSERT_TRUE(Project.LoadSon(File));
  ASSERT_EQ(Project.Pages().Count(), 2);
  EXPECT_EQ(Project.ActivePage(), Project.Pages().Items(0));
  TGR32_CorePage& Page = *Project.Pages().Items(0);
  EXPECT_EQ(Page.Width(), 1600);
  ASSERT_EQ(Page.Layers().Count(), 1);
  auto* Layer = dynamic_cast<TGR32_CoreLayer*>(Page.Layers().Items(0));
  ASSERT_NE(Layer, nullptr);
  // Relative to the format read after it: (400, 300, 1200, 900) on 1600 × 1200.
  EXPECT_EQ(Layer->Location(), (TFloatRect{400, 300, 1200, 900}));
}

TEST_F(ProjectFile, MalformedNumberOpensNothingAndPutsTheSwitchesBack) {
  TSonTag Root("TGR32_QvoProjectView");
  Root.Add("ActivePage", "Third");
  TSonTag& Pages = Root.CreateTag("Pages");
  Pages.CreateTag("TGR32_CorePage").Add("Caption", "First");
  // A malformed number on the middle page. The whole load fails, so neither the first nor the
  // third page is kept.
  Pages.CreateTag("TGR32_CorePage").Add("FillType", "two");
  Pages.CreateTag("TGR32_CorePage").Add("Caption", "Third");
  const QString Son = Temp.filePath("Project.son");
  ASSERT_TRUE(SaveSonFile(Son, Root));
  ASSERT_TRUE(WriteArchive(Archive("bad-number.cpf"), {TArchiveEntry{Son, "Project.son"}}).Ok());
  EXPECT_FALSE(Project.Load(Archive("bad-number.cpf"), true));
  EXPECT_EQ(Project.LoadError(), TProjectLoadError::pleBadValue);
  // The message quotes the offending value.
  EXPECT_TRUE(Project.LastError().contains("two")) << Project.LastError().toStdString();
  EXPECT_EQ(Project.Pages().Count(), 0);  // nothing of the file
  EXPECT_EQ(Project.ActivePage(), nullptr);
  EXPECT_TRUE(Project.Path().isEmpty());
  EXPECT_TRUE(Project.History().Enable());
  EXPECT_TRUE(Project.RenderedEnable());
  // Every switch turned off for the load is turned back on: history, rendering and a zero update
  // count.
  EXPECT_EQ(Project.UpdateCount(), 0);
  EXPECT_EQ(Project.History().ChangeLevel(), 0);

  // LoadSon appends pages, all or nothing as well.
  AddPage().SetCaption("Mine");
  // An appending load that fails leaves the existing page alone and active.
  EXPECT_FALSE(Project.LoadSon(Son));
  EXPECT_EQ(Project.LoadError(), TProjectLoadError::pleBadValue);
  ASSERT_EQ(Project.Pages().Count(), 1);
  EXPECT_EQ(Project.ActivePage()->Caption(), "Mine");
  // With a valid number in place, the same tree appends all three pages: 1 + 3 = 4. The active
  // page becomes "Third" by its caption.
  Pages.Items(1).FindTag(u"FillType")->SetValue("1");
  ASSERT_TRUE(SaveSonFile(Son, Root));
  ASSERT_TRUE(Project.LoadSon(Son));
  EXPECT_EQ(Project.LoadError(), TProjectLoadError::pleNone);
  ASSERT_EQ(Project.Pages().Count(), 4);
  EXPECT_EQ(Project.ActivePage()->Caption(), "Third");
  // Each appended page must point back at this project's collection.
  for (const auto& Page : Project.Pages()) EXPECT_EQ(Page->PageCollection(), &Project.Pages());
}

TEST_F(ProjectFile, ClearEmptiesPagesAndHistory) {
  BuildDocument();
  Project.SetPath("x.cpf");
  Project.ActivePage()->SetCaption("recorded");
  // Clear removes the pages, the history and the path but keeps a temporary folder that exists on
  // disk.
  Project.Clear(true);
  EXPECT_EQ(Project.Pages().Count(), 0);
  EXPECT_EQ(Project.ActivePage(), nullptr);
  EXPECT_EQ(Project.History().Count(), 0);
  EXPECT_TRUE(Project.History().Enable());
  EXPECT_TRUE(Project.Path().isEmpty());
  EXPECT_FALSE(Project.TempFolder().isEmpty());
  EXPECT_TRUE(QFileInfo(Project.TempFolder()).isDir());
}

TEST_F(ProjectFile, SettingsTreeRoundTrip) {
  Project.SetSelectedLayer(false);
  Project.SetDesignQuality(75);
  Project.SetDesignedResampler(TResamplerClass::Of<TLinearResampler>());
  Project.SetReleaseResamplerKernel(TKernelClass{"TLanczosKernel"});
  Project.SetReleaseResamplerPixelAccess(TPixelAccessMode::pamWrap);
  Project.SetLayerAlphaHit(false);
  Project.SetLayerAlphaHitSize(4);
  Project.SetLayerPictureAutoCrop(false);
  Project.History().SetDepth(30);
  const QString File = Temp.filePath("Env.son");
  // The settings go to their own tree, separate from the document.
  ASSERT_TRUE(Project.SaveEnvSon(File));

  // A view with no host and no names reads them back.
  TGR32_QvoProjectView Other;
  ASSERT_TRUE(Other.LoadEnvSon(File));
  EXPECT_FALSE(Other.SelectedLayer());
  EXPECT_EQ(Other.DesignQuality(), 75);
  EXPECT_EQ(Other.DesignedResampler().Name, "TLinearResampler");
  EXPECT_EQ(Other.ReleaseResamplerKernel().Name, "TLanczosKernel");
  EXPECT_EQ(Other.ReleaseResamplerPixelAccess(), TPixelAccessMode::pamWrap);
  EXPECT_FALSE(Other.LayerAlphaHit());
  EXPECT_EQ(Other.LayerAlphaHitSize(), 4);
  EXPECT_FALSE(Other.LayerPictureAutoCrop());
  EXPECT_EQ(Other.History().Depth(), 30);

  // Unknown class names keep the previous setting; another root is refused.
  TSonTag Root("TGR32_QvoProjectView");
  // Neither an unknown resampler name nor an empty kernel name replaces the values read before.
  Root.Add("DesignedResampler", "TNoSuchResampler");
  Root.Add("ReleaseKernel", "");
  ASSERT_TRUE(SaveSonFile(File, Root));
  ASSERT_TRUE(Other.LoadEnvSon(File));
  EXPECT_EQ(Other.DesignedResampler().Name, "TLinearResampler");
  EXPECT_EQ(Other.ReleaseResamplerKernel().Name, "TLanczosKernel");
  // A tree with another root is refused as a whole.
  TSonTag Foreign("Stripple");
  ASSERT_TRUE(SaveSonFile(File, Foreign));
  EXPECT_FALSE(Other.LoadEnvSon(File));
}

TEST_F(ProjectFile, AssignCopiesPagesAndTheActivePageAsOneStep) {
  BuildDocument();
  TGR32_QvoProjectView Copy;
  Copy.History().SetEnable(true);
  // The copy's history is switched on before Assign.
  Copy.Assign(Project);
  ASSERT_EQ(Copy.Pages().Count(), 2);
  ASSERT_NE(Copy.ActivePage(), nullptr);
  EXPECT_EQ(Copy.ActivePage()->Caption(), "Inside");
  EXPECT_EQ(Copy.ActivePage()->Layers().Count(), 1);
  // Contour and frame are not copied.
  EXPECT_FALSE(Copy.Pages().Items(0)->ContureEnable());
  Copy.Pages().Items(0)->SetContureEnable(true);
  Copy.Pages().Items(0)->SetContureSize(Project.Pages().Items(0)->ContureSize());
  // Otherwise equal trees, apart from the stored names of user files (each bitmap names its
  // own copy). The copy has no host, so its design page size differs (1920 × 1080 screen):
  // the layer keeps its place relative to the page.
  TSonTag Original = Tree(Project), Copied = Tree(Copy);
  // The textured page's stored file names differ per view and are cleared on both sides.
  for (TSonTag* T : {&Original, &Copied}) T->FindTag(u"Pages")->Items(1).FindTag(u"FillTexture")->ClearTags();
  EXPECT_TRUE(Copied.SameTree(Original));
}

TEST_F(ProjectFile, EveryViewHasAPrivateFolderOfItsOwn) {
  TGR32_QvoProjectView Second;
  Second.SetCompanyName(Project.CompanyName());
  Second.SetProgramName(Project.ProgramName());
  Second.Loaded();
  ASSERT_FALSE(Second.TempFolder().isEmpty());
  EXPECT_NE(Second.TempFolder(), Project.TempFolder());
  const QString Old = Second.TempFolder();
  // ClearTemp deletes only this view's folder; Project's folder must still exist.
  Second.ClearTemp();
  EXPECT_FALSE(QFileInfo::exists(Old));
  EXPECT_TRUE(QFileInfo(Project.TempFolder()).isDir());
  // A view without the two names has no folder.
  TGR32_QvoProjectView Unnamed;
  // Without company and program names, Loaded makes no folder.
  Unnamed.Loaded();
  EXPECT_TRUE(Unnamed.TempFolder().isEmpty());
}

}  // namespace
}  // namespace mozaro::test
