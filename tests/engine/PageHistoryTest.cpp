// Page setters as undo steps, logical deletion, freeing by the history, copies and indexes.
#include <gtest/gtest.h>

#include <functional>

#include "EngineProjectFixture.h"
#include "engine/TGR32_CoreLayer.h"
#include "storage/TSonTag.h"

namespace mozaro::test {
namespace {

using PageHistory = EngineProjectFixture;

// For each setter: one change gives one entry, clears Saved, sets Modifed and, where a key is
// given, fires it; the same value again adds nothing; undo brings the default back and redo the
// change.
TEST_F(PageHistory, EverySetterIsOneUndoStepThatRestoresTheValue) {
  struct TCase {
    const char* Name;
    const char* Key;  // empty: no key
    std::function<void(TGR32_CorePage&)> Change;
    std::function<bool(const TGR32_CorePage&)> IsDefault;
  };
  // The IsDefault checks also give a new page's defaults: solid white fill, texture scale 15,
  // stretch, contour off with 2 on each side and white, and a caption built on the prefix.
  const TCase Cases[] = {
      {"Caption", "", [](auto& P) { P.SetCaption("Cover"); },
       [](const auto& P) { return P.Caption().startsWith(TGR32_CorePage::CaptionPrefix()); }},
      {"FillType", "Page.FillType", [](auto& P) { P.SetFillType(TGR32_PageFillType::pftGradient); },
       [](const auto& P) { return P.FillType() == TGR32_PageFillType::pftSolid; }},
      {"FillSolidColor", "Page.FillSolidColor", [](auto& P) { P.SetFillSolidColor(0x80102030u); },
       [](const auto& P) { return P.FillSolidColor() == 0xFFFFFFFFu; }},
      {"FillTextureScale", "Page.FillTextureScale", [](auto& P) { P.SetFillTextureScale(0); },
       [](const auto& P) { return P.FillTextureScale() == 15; }},
      {"FillPictureType", "Page.FillPictureType",
       [](auto& P) { P.SetFillPictureType(TGR32_PageFillPictureType::pfptFit); },
       [](const auto& P) { return P.FillPictureType() == TGR32_PageFillPictureType::pfptStretch; }},
      {"ContureEnable", "Page.ContureEnable", [](auto& P) { P.SetContureEnable(true); },
       [](const auto& P) { return !P.ContureEnable(); }},
      {"ContureSize", "Page.ContureSize",
       [](auto& P) {
         P.SetContureSize(TRect{1, 5, 7, 9});
       },
       [](const auto& P) {
         return P.ContureSize() == TRect{2, 2, 2, 2};
       }},
      {"ContureColor", "Page.ContureColor", [](auto& P) { P.SetContureColor(0xFF000000u); },
       [](const auto& P) { return P.ContureColor() == 0xFFFFFFFFu; }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A fresh page each case means IsDefault holds before the change.
    Project.Pages().Clear();
    TGR32_CorePage& Page = AddPage();
    Project.Paint();
    // Saved and unmodified here, so the checks after the change show the setter itself changed
    // both.
    Project.SetSaved(true);
    Project.SetModifed(false);
    C.Change(Page);
    EXPECT_FALSE(C.IsDefault(Page));
    EXPECT_EQ(Project.History().Count(), 1);
    EXPECT_FALSE(Project.Saved());
    EXPECT_TRUE(Project.Modifed());
    if (*C.Key) {
      EXPECT_TRUE(Project.RefreshEvent().IsKey(QString::fromUtf8(C.Key)));
    }
    // The same value again changes nothing.
    C.Change(Page);
    EXPECT_EQ(Project.History().Count(), 1);
    Project.History().Undo();
    EXPECT_TRUE(C.IsDefault(Page));
    Project.History().Redo();
    EXPECT_FALSE(C.IsDefault(Page));
  }
}

// The fill colour needs the background redrawn and the caption does not; undoing a fill change
// marks it again and fires Page.History.
TEST_F(PageHistory, BackgroundChangesMarkTheBitmapForRenderingButCaptionDoesNot) {
  Project.SetDesigned(false);
  TGR32_CorePage& Page = AddPage();
  // Rendered first so the flag starts cleared.
  Page.RebuildBitmap();
  EXPECT_FALSE(Page.NeedsRebuild());
  Page.SetCaption("Cover");
  EXPECT_FALSE(Page.NeedsRebuild());
  Page.SetFillSolidColor(0xFF000000u);
  EXPECT_TRUE(Page.NeedsRebuild());
  // Rendered again to clear the flag, so the undo's own marking can be seen.
  Page.RebuildBitmap();
  Project.History().Undo();
  EXPECT_TRUE(Page.NeedsRebuild());
  EXPECT_TRUE(Project.RefreshEvent().IsKey(u"Page.History"));
}

// The number after the prefix keeps counting across Clear: A takes N, B N + 1, so C, made after
// clearing, takes N + 2.
TEST_F(PageHistory, CaptionsNumberPagesOverTheWholeRun) {
  TGR32_CorePage& A = Project.Pages().CreatePage();
  const int N = A.Caption().mid(TGR32_CorePage::CaptionPrefix().size()).toInt();
  ASSERT_GT(N, 0);
  TGR32_CorePage& B = Project.Pages().CreatePage();
  Project.Pages().Clear();
  TGR32_CorePage& C = Project.Pages().CreatePage();
  (void)B;
  EXPECT_EQ(C.Caption(), TGR32_CorePage::CaptionPrefix() + QString::number(N + 2));
}

// Create is one entry; Delete only sets Deleted, so the page stays in the collection, and a second
// Delete adds no entry.
TEST_F(PageHistory, CreateAndDeleteAreLogicalAndUndoable) {
  TGR32_CorePage& Page = Project.Pages().CreatePage();
  ASSERT_EQ(Project.History().Count(), 1);  // ".Create"
  Page.Delete();
  EXPECT_TRUE(Page.Deleted());
  EXPECT_EQ(Project.Pages().Count(), 1);
  EXPECT_EQ(Project.History().Count(), 2);
  Page.Delete();  // only once
  EXPECT_EQ(Project.History().Count(), 2);
  // A deleted page is not saved.
  TSonTag Tree("Pages");
  Project.Pages().SaveSonTags(Tree);
  // Deleted pages are left out when saving, so the tree gets no child.
  EXPECT_EQ(Tree.Count(), 0);
  Project.History().Undo();
  EXPECT_FALSE(Page.Deleted());
  Project.History().Undo();  // undo the creation: deleted again, still there for redo
  EXPECT_TRUE(Page.Deleted());
  EXPECT_EQ(Project.Pages().Count(), 1);
  Project.History().Redo();
  EXPECT_FALSE(Page.Deleted());
}

// With depth 2, the two creations push the deletion and caption entries off the old end; this
// frees the deleted page and leaves only the two new pages, all live.
TEST_F(PageHistory, PagesGoWhenTheHistoryDropsTheirEntries) {
  // A deletion that falls off the old end frees the page.
  Project.History().SetDepth(2);
  TGR32_CorePage& Deleted = AddPage();
  Deleted.Delete();
  Deleted.SetCaption("second entry");
  EXPECT_EQ(Project.Pages().Count(), 1);
  Project.Pages().CreatePage();
  Project.Pages().CreatePage();
  EXPECT_EQ(Project.Pages().Count(), 2);
  for (const auto& P : Project.Pages()) EXPECT_FALSE(P->Deleted());

  // A creation discarded from the redo end frees the page too.
  TGR32_CorePage& Undone = Project.Pages().CreatePage();
  const int Count = Project.Pages().Count();
  Project.History().Undo();
  EXPECT_TRUE(Undone.Deleted());
  // A new change discards the undone creation from the redo end, and with it the page, which
  // IndexOf no longer finds.
  Project.Pages().Items(0)->SetCaption("new change");
  EXPECT_EQ(Project.Pages().Count(), Count - 1);
  EXPECT_EQ(Project.Pages().IndexOf(&Undone), -1);
}

// Pages start as A, B, C. Index 99 is clamped to the last, 2, giving B, C, A; −5 is clamped to 0,
// giving C, B, A. Two undos restore the start.
TEST_F(PageHistory, IndexIsClampedAndUndoable) {
  TGR32_CorePage& A = AddPage();
  TGR32_CorePage& B = AddPage(false);
  TGR32_CorePage& C = AddPage(false);
  A.SetIndex(99);
  EXPECT_EQ(A.Index(), 2);
  EXPECT_EQ(Project.Pages().Items(0), &B);
  C.SetIndex(-5);
  EXPECT_EQ(C.Index(), 0);
  EXPECT_TRUE(Project.RefreshEvent().IsKey(u"Page.Index"));
  Project.History().Undo();
  Project.History().Undo();
  EXPECT_EQ(A.Index(), 0);
  EXPECT_EQ(B.Index(), 1);
  EXPECT_EQ(C.Index(), 2);
}

// Doubling the 800 × 600 page to 1600 × 1200 doubles the layer from {100, 100, 200, 200} to {200,
// 200, 400, 400}. Undoing the two format entries shrinks both back, though the rescale has no
// entry of its own.
TEST_F(PageHistory, FormatChangeRescalesLayersInReleaseMode) {
  Project.SetDesigned(false);
  TGR32_CorePage& Page = AddPage();
  auto& Layer = Page.Layers().Add<TGR32_CoreLayer>();
  Layer.SetLocation(TFloatRect{100, 100, 200, 200});
  Project.History().Clear();
  Page.PageFormat().SetWidth(1600);
  Page.PageFormat().SetHeight(1200);
  EXPECT_EQ(Page.Width(), 1600);
  EXPECT_EQ(Page.Height(), 1200);
  EXPECT_EQ(Layer.Location(), (TFloatRect{200, 200, 400, 400}));
  // Only the two format values are recorded, the rescale is not.
  EXPECT_EQ(Project.History().Count(), 2);
  Project.History().Undo();
  Project.History().Undo();
  EXPECT_EQ(Page.Width(), 800);
  EXPECT_EQ(Layer.Location(), (TFloatRect{100, 100, 200, 200}));
}

// Caption, fills, format and layers are copied in one entry; the contour is not copied, and undo
// puts the caption and format back.
TEST_F(PageHistory, AssignCopiesCaptionFillsFormatAndLayersAsOneStep) {
  TGR32_CorePage& Source = AddPage();
  Source.SetCaption("Source");
  Source.SetFillType(TGR32_PageFillType::pftGradient);
  Source.SetFillSolidColor(0xFF123456u);
  Source.PageFormat().SetWidth(1000);
  Source.SetContureEnable(true);
  Source.Layers().Add<TGR32_CoreLayer>().SetLocation(TFloatRect{1, 2, 30, 40});
  TGR32_CorePage& Copy = AddPage(false);
  Project.History().Clear();
  Copy.Assign(Source);
  EXPECT_EQ(Project.History().Count(), 1);
  EXPECT_EQ(Copy.Caption(), "Source");
  EXPECT_EQ(Copy.FillType(), TGR32_PageFillType::pftGradient);
  EXPECT_EQ(Copy.FillSolidColor(), 0xFF123456u);
  EXPECT_EQ(Copy.PageFormat().Width(), 1000);
  EXPECT_FALSE(Copy.ContureEnable());  // contour and frame stay
  ASSERT_EQ(Copy.Layers().Count(), 1);
  Project.History().Undo();
  EXPECT_NE(Copy.Caption(), "Source");
  EXPECT_EQ(Copy.PageFormat().Width(), 800);
}

}  // namespace
}  // namespace mozaro::test
