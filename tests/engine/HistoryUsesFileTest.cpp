// The files the history can bring back into a document: what a deletion must leave alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "EngineProjectFixture.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_PictureLayer.h"

namespace mozaro::test {
namespace {

using HistoryUsesFile = EngineProjectFixture;

QStringList HistoryFiles(TGR32_CoreProject& Project) {
  QStringList List;
  Project.GetHistoryUsesFile(List);
  return List;
}

TEST_F(HistoryUsesFile, ADeletedLayerKeptForUndoStillCounts) {
  TGR32_CorePage& Page = AddPage();
  const QString Photo = WriteImage("kept.png", 8, 8, [](int, int) { return 0xFF336699u; });
  auto& Layer = Page.Layers().Add<TGR32_PictureLayer>();
  Layer.Picture().SetName(Photo);
  Project.History().Clear();
  EXPECT_FALSE(HistoryFiles(Project).contains(Photo));  // the live document lists it, not the history
  Layer.Delete();
  QStringList Live;
  Project.GetUsesFile(Live);
  EXPECT_FALSE(Live.contains(Photo));
  EXPECT_TRUE(HistoryFiles(Project).contains(Photo));
  Project.History().Undo();  // live again: the document lists it
  Live.clear();
  Project.GetUsesFile(Live);
  EXPECT_TRUE(Live.contains(Photo));
  Project.History().Redo();  // deleted again, still kept for undo
  EXPECT_TRUE(HistoryFiles(Project).contains(Photo));
}

TEST_F(HistoryUsesFile, PictureNamesOnEitherSideAndInTheOpenChangeCount) {
  TGR32_CorePage& Page = AddPage();
  const QString A = WriteImage("a.png", 8, 8, [](int, int) { return 0xFF000000u; });
  const QString B = WriteImage("b.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
  const QString C = WriteImage("c.png", 8, 8, [](int, int) { return 0xFF808080u; });
  auto& Layer = Page.Layers().Add<TGR32_PictureLayer>();
  Layer.Picture().SetName(A);
  Project.History().Clear();
  Layer.Picture().SetName(B);  // A only undo can bring back
  Project.History().Undo();    // B only redo can bring back
  QStringList Files = HistoryFiles(Project);
  EXPECT_TRUE(Files.contains(A));
  EXPECT_TRUE(Files.contains(B));
  // A change still open (a dialog's run): the frame image it replaced counts until the change closes.
  Page.Frame().Frame().SetName(C);
  Project.History().Clear();
  ASSERT_TRUE(Project.History().BeginChange());
  Page.Frame().Frame().SetName(QString());
  EXPECT_TRUE(HistoryFiles(Project).contains(C));
  Project.History().EndChange(false);  // back on the page: the document holds it, the history not
  EXPECT_FALSE(HistoryFiles(Project).contains(C));
  EXPECT_EQ(Page.Frame().Frame().Name(), C);
}

}  // namespace
}  // namespace mozaro::test
