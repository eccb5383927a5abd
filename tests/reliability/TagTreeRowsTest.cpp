// Project trees that are well-formed but unusual or wrong (TT-10 … TT-15), opened through Load.
#include "ReliabilityFixture.h"

#include "engine/TGR32_CoreLayer.h"

namespace mozaro::test {
namespace {

class TagTreeRows : public ReliabilityTest {
 protected:
  static void AddLocation(TSonTag& Layer, float L, float T, float R, float B) {
    TSonTag& Location = Layer.CreateTag(QStringLiteral("Location"));
    Location.AddFloat(QStringLiteral("Left"), L);
    Location.AddFloat(QStringLiteral("Top"), T);
    Location.AddFloat(QStringLiteral("Right"), R);
    Location.AddFloat(QStringLiteral("Bottom"), B);
  }
  static TSonTag& AddPage(TSonTag& Pages, const QString& Caption) {
    TSonTag& Page = Pages.CreateTag(QStringLiteral("TGR32_CorePage"));
    Page.Add(QStringLiteral("Caption"), Caption);
    return Page;
  }
  bool Open(const TSonTag& Root) { return LoadChecked(PackTree(QStringLiteral("tree.cpf"), Root)); }
  TGR32_CoreLayer* Layer(int Page, int Index) {
    return dynamic_cast<TGR32_CoreLayer*>(Project->Pages().Items(Page)->Layers().Items(Index));
  }
};

// TT-10: layer locations are fractions of the page's pixel size, so the format applies first wherever
// it stands; without one the default 800 × 600 holds.
TEST_F(TagTreeRows, TT10_LayersBeforePageFormat) {
  struct TCase {
    const char* Id;
    bool WithFormat;
    TFloatRect Expected;
  };
  for (const TCase& C : {TCase{"TT-10 layers first, format after", true, TFloatRect{400, 300, 1200, 900}},
                         TCase{"TT-10 no format at all", false, TFloatRect{200, 150, 600, 450}}}) {
    SCOPED_TRACE(C.Id);
    TSonTag Root = EmptyTree();
    TSonTag& Page = AddPage(*Root.FindTag(u"Pages"), QStringLiteral("P"));
    AddLocation(Page.CreateTag(QStringLiteral("Layers")).CreateTag(QStringLiteral("TGR32_CoreLayer")), 0.25f, 0.25f,
                0.75f, 0.75f);
    if (C.WithFormat) {
      TSonTag& Format = Page.CreateTag(QStringLiteral("PageFormat"));
      Format.AddFloat(QStringLiteral("Width"), 1600);
      Format.AddFloat(QStringLiteral("Height"), 1200);
    }
    Project->SetDesigned(false);
    ASSERT_TRUE(Open(Root)) << Project->LastError().toStdString();
    ASSERT_EQ(Project->Pages().Count(), 1);
    const TGR32_CoreLayer* L = Layer(0, 0);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->Location(), C.Expected);
    Project->Clear(true);
  }
}

// TT-11 and TT-12: unknown tags are ignored, unknown layer classes are skipped with their subtree,
// unknown page classes are ignored, and a known class in the wrong register is skipped.
TEST_F(TagTreeRows, TT11_TT12_UnknownTagsAndClasses) {
  TSonTag Root = EmptyTree();
  Root.Add(QStringLiteral("NoSuchProjectTag"), QStringLiteral("x")).CreateTag(QStringLiteral("Child"));
  TSonTag& Pages = *Root.FindTag(u"Pages");
  Pages.CreateTag(QStringLiteral("TGR32_NoSuchPage")).Add(QStringLiteral("Caption"), QStringLiteral("Ghost"));
  AddLocation(Pages.CreateTag(QStringLiteral("TGR32_CoreLayer")), 0, 0, 1, 1);  // TT-12: a layer among pages
  Pages.CreateTag(QStringLiteral("NoSuchTag"), QStringLiteral("1"));
  TSonTag& Page = AddPage(Pages, QStringLiteral("Real"));
  Page.Add(QStringLiteral("NoSuchPageTag"), QStringLiteral("not a number"));
  TSonTag& Layers = Page.CreateTag(QStringLiteral("Layers"));
  TSonTag& Unknown = Layers.CreateTag(QStringLiteral("TGR32_NoSuchLayer"));
  // Its subtree holds what would be a layer: skipped along with it.
  AddLocation(Unknown.CreateTag(QStringLiteral("Layers")).CreateTag(QStringLiteral("TGR32_CoreLayer")), 0, 0, 1, 1);
  Unknown.Add(QStringLiteral("Angle"), QStringLiteral("not a number either"));
  Layers.CreateTag(QStringLiteral("TGR32_CorePage")).Add(QStringLiteral("Caption"), QStringLiteral("Inner"));  // TT-12
  Layers.CreateTag(QStringLiteral("TGR32_QvoProjectView"));                                                    // TT-12
  TSonTag& Known = Layers.CreateTag(QStringLiteral("TGR32_CoreLayer"));
  AddLocation(Known, 0.1f, 0.1f, 0.5f, 0.5f);
  Known.Add(QStringLiteral("NoSuchLayerTag"), QStringLiteral("x"));
  Known.CreateTag(QStringLiteral("Location")).Add(QStringLiteral("NoSuchCorner"), QStringLiteral("y"));

  ASSERT_TRUE(Open(Root)) << Project->LastError().toStdString();
  ASSERT_EQ(Project->Pages().Count(), 1);
  EXPECT_EQ(Project->Pages().Items(0)->Caption(), QStringLiteral("Real"));
  ASSERT_EQ(Project->Pages().Items(0)->Layers().Count(), 1);
  EXPECT_NE(Layer(0, 0), nullptr);
  Project->Paint();
}

// TT-13: a root alone, or pages without children, is an empty project: it opens, shows nothing and
// has no page to work on.
TEST_F(TagTreeRows, TT13_EmptyProjects) {
  TSonTag RootOnly(QStringLiteral("TGR32_QvoProjectView"));
  TSonTag NoPages = EmptyTree();
  TSonTag ActiveOnly(QStringLiteral("TGR32_QvoProjectView"));
  ActiveOnly.Add(QStringLiteral("ActivePage"), QStringLiteral("Nothing"));
  for (const auto& [Id, Tree] : {std::pair<const char*, const TSonTag*>{"TT-13 root only", &RootOnly},
                                 {"TT-13 Pages without children", &NoPages},
                                 {"TT-13 active page without pages", &ActiveOnly}}) {
    SCOPED_TRACE(Id);
    const QString Path = PackTree(QStringLiteral("empty.cpf"), *Tree);
    ASSERT_TRUE(LoadChecked(Path)) << Project->LastError().toStdString();
    EXPECT_EQ(Project->Pages().Count(), 0);
    EXPECT_EQ(Project->ActivePage(), nullptr);
    EXPECT_EQ(Project->Path(), Path);
    EXPECT_EQ(Project->GetPageRect(-1), (TRect{0, 0, 0, 0}));
    Project->Paint();
    Project->Clear(true);
  }
}

// TT-14: an active-page caption naming no page leaves none active; with duplicate captions the first
// page of that caption becomes active.
TEST_F(TagTreeRows, TT14_ActivePageByCaption) {
  struct TCase {
    const char* Id;
    QString Active;
    int Expected;  // index of the active page, -1 none
  };
  for (const TCase& C : {TCase{"TT-14 no such caption", QStringLiteral("Missing"), -1},
                         TCase{"TT-14 empty caption", QString(), -1},
                         TCase{"TT-14 duplicate captions", QStringLiteral("Twin"), 1}}) {
    SCOPED_TRACE(C.Id);
    TSonTag Root(QStringLiteral("TGR32_QvoProjectView"));
    Root.Add(QStringLiteral("ActivePage"), C.Active);
    TSonTag& Pages = Root.CreateTag(QStringLiteral("Pages"));
    AddPage(Pages, QStringLiteral("Cover"));
    AddPage(Pages, QStringLiteral("Twin"));
    AddPage(Pages, QStringLiteral("Twin"));
    ASSERT_TRUE(Open(Root)) << Project->LastError().toStdString();
    ASSERT_EQ(Project->Pages().Count(), 3);
    EXPECT_EQ(Project->ActivePage(), C.Expected < 0 ? nullptr : Project->Pages().Items(C.Expected));
    Project->Paint();
    Project->Clear(true);
  }
}

// TT-15: a malformed number in layer 3 of 5 fails the open as a whole: the document on screen is kept
// exactly (a partial one could be saved over the user's file), the history and render switches are
// restored, no change bracket stays open, and the failure is reported with its kind.
TEST_F(TagTreeRows, TT15_ConversionErrorMidLoad) {
  struct TCase {
    const char* Id;
    const char* Tag;
    QString Value;
  };
  TSonTag Current = EmptyTree();
  Current.Add(QStringLiteral("ActivePage"), QStringLiteral("Mine"));
  AddLocation(AddPage(*Current.FindTag(u"Pages"), QStringLiteral("Mine"))
                  .CreateTag(QStringLiteral("Layers"))
                  .CreateTag(QStringLiteral("TGR32_CoreLayer")),
              0.1f, 0.1f, 0.6f, 0.6f);
  const QString Mine = PackTree(QStringLiteral("mine.cpf"), Current);
  for (const TCase& C : {TCase{"TT-15 integer", "MasterAlpha", QStringLiteral("12abc")},
                         TCase{"TT-15 float", "Angle", QStringLiteral("1,2,3")},
                         TCase{"TT-15 boolean", "Visible", QStringLiteral("true")},
                         TCase{"TT-15 non-finite", "Angle", QStringLiteral("INF")}}) {
    SCOPED_TRACE(C.Id);
    ASSERT_TRUE(Project->Load(Mine, true)) << Project->LastError().toStdString();
    Project->ActivePage()->SetCaption(QStringLiteral("Mine, edited"));  // recorded: unsaved
    const int Steps = Project->History().Count();
    const TGR32_CorePage* Shown = Project->ActivePage();
    const TGR32_CoreLayer* ShownLayer = Layer(0, 0);
    const QString Folder = Project->TempFolder();

    TSonTag Root = EmptyTree();
    Root.Add(QStringLiteral("ActivePage"), QStringLiteral("P"));
    TSonTag& Page = AddPage(*Root.FindTag(u"Pages"), QStringLiteral("P"));
    TSonTag& Layers = Page.CreateTag(QStringLiteral("Layers"));
    for (int I = 0; I < 5; ++I) {
      TSonTag& L = Layers.CreateTag(QStringLiteral("TGR32_CoreLayer"));
      AddLocation(L, 0.1f * I, 0.1f, 0.1f * I + 0.2f, 0.5f);
      if (I == 2) L.Add(QString::fromLatin1(C.Tag), C.Value);
    }
    AddPage(*Root.FindTag(u"Pages"), QStringLiteral("Never read"));
    Project->SetRenderedEnable(true);
    EXPECT_FALSE(Open(Root));
    EXPECT_EQ(Project->LoadError(), TProjectLoadError::pleBadValue);
    EXPECT_TRUE(Project->LastError().contains(C.Value)) << Project->LastError().toStdString();
    EXPECT_EQ(Project->Path(), Mine);
    EXPECT_FALSE(Project->Saved());
    EXPECT_TRUE(Project->Modifed());
    EXPECT_EQ(Project->TempFolder(), Folder);
    ASSERT_EQ(Project->Pages().Count(), 1) << "nothing of the file is shown";
    EXPECT_EQ(Project->ActivePage(), Shown);
    EXPECT_EQ(Project->ActivePage()->Caption(), QStringLiteral("Mine, edited"));
    ASSERT_EQ(Project->ActivePage()->Layers().Count(), 1);
    EXPECT_EQ(Layer(0, 0), ShownLayer);
    EXPECT_TRUE(Project->History().Enable());
    EXPECT_EQ(Project->History().ChangeLevel(), 0);
    EXPECT_EQ(Project->History().Count(), Steps);
    EXPECT_TRUE(Project->RenderedEnable());
    EXPECT_EQ(Project->UpdateCount(), 0);
    Project->Paint();
    Project->Clear(true);
  }
}

}  // namespace
}  // namespace mozaro::test
