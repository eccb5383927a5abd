// Frames with the outside world: reloading images, history, frame files and their images,
// names confined to the data folders, and the shipped frames.
#include <functional>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestImages.h"
#include "components/TGR32_FrameBitmap.h"
#include "raster/TResampler.h"
#include "storage/SonFile.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

namespace mozaro {
namespace {

using namespace test;

/// Base, user and temporary data folders in a scratch folder, installed in the program's
/// folder manager for the test and restored afterwards.
class FrameFileTest : public ::testing::Test {
 protected:
  // SetUp empties the missing-file list that tests later check, then saves the folder manager's
  // three lists before replacing them with scratch folders. Outside is created but put in no list,
  // so files there lie outside every data folder.
  void SetUp() override {
    RegisterRasterClasses();
    ClearMissingFileList();
    SetMissingFileReport(false);
    TManagerFolder& M = ManagerFolder();
    SavedBase = M.BaseFolder();
    SavedAdvance = M.AdvanceFolder();
    SavedTemp = M.TempFolder();
    Base = Folder(QStringLiteral("Data/"));
    Advance = Folder(QStringLiteral("User/"));
    Temp = Folder(QStringLiteral("Temp/"));
    Outside = Folder(QStringLiteral("Outside/"));
    M.BaseFolder() = QStringList{Base};
    M.AdvanceFolder() = QStringList{Advance};
    M.TempFolder() = QStringList{Temp};
    // History records only when enabled; the tests that count History entries depend on this.
    History.SetEnable(true);
  }
  // Restores the saved folder lists so later tests do not resolve names against scratch folders
  // that vanish with Root.
  void TearDown() override {
    TManagerFolder& M = ManagerFolder();
    M.BaseFolder() = SavedBase;
    M.AdvanceFolder() = SavedAdvance;
    M.TempFolder() = SavedTemp;
  }
  // Returns an absolute path with a trailing slash, so callers can append relative names directly,
  // as in Base + "Frame/a.frame".
  QString Folder(const QString& Name) {
    QDir().mkpath(Root.filePath(Name));
    return QDir(Root.filePath(Name)).absolutePath() + u'/';
  }
  // Creates the parent folders first. The ASSERT_TRUE ends only this helper on failure, not the
  // calling test.
  static void Put(const QString& Path, const QByteArray& Bytes) {
    QDir().mkpath(QFileInfo(Path).absolutePath());
    ASSERT_TRUE(WriteBytes(Path, Bytes));
  }
  // Encodes into memory as PNG, which keeps the alpha channel. The transparent window in the save
  // test needs it, and JPEG bytes would drop it.
  static QByteArray Png(const QImage& I) {
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    I.save(&Buffer, "PNG");
    return Bytes;
  }
  /// A frame file holding the given tags under its root.
  static void PutFrameFile(const QString& Path, const std::function<void(TSonTag&)>& Fill) {
    // The root carries the name LoadSon accepts. A file whose root is TGR32_Shape is refused in
    // LoadRefusesOtherFilesButKeepsTheName.
    TSonTag Root(QStringLiteral("TGR32_FrameBitmap"));
    Fill(Root);
    QDir().mkpath(QFileInfo(Path).absolutePath());
    ASSERT_TRUE(SaveSonFile(Path, Root));
  }
  // Writes an image entry the same way a saved frame does: a child tag holding a Name sub-tag.
  static void AddImage(TSonTag& Root, const QString& Tag, const QString& Name) {
    Root.CreateTag(Tag).Add(QStringLiteral("Name"), Name);
  }

  // The scratch folder and everything under it is removed when the fixture is destroyed.
  QTemporaryDir Root;
  QString Base, Advance, Temp, Outside;
  QStringList SavedBase, SavedAdvance, SavedTemp;
  // Shared undo history. Only frames constructed with &History record into it.
  TGR32_History History;
};

// ---------------------------------------------------------------- reloading

TEST_F(FrameFileTest, ReloadReadsNothingWhenTheFrameAlreadyHasTheSize) {
  // The file holds JPEG bytes under a .frame name, 40×30 pixels, which the reload stretches to
  // 20×10.
  const QString Image = Base + QStringLiteral("Frame/a.frame");
  Put(Image, Jpeg(Gradient(40, 30)));
  TGR32_FrameBitmap F;
  F.SetEnable(true);
  F.Frame().SetName(Image);
  // In these calls the second point sets the size the frame is brought to.
  F.Reload(TPoint{}, TPoint{20, 10});
  ASSERT_EQ(F.Frame().Width(), 20);
  ASSERT_EQ(F.Frame().Height(), 10);

  // With the file gone, a reload at the same size must not notice: it reads nothing.
  ASSERT_TRUE(QFile::remove(Image));
  // The frame already has the requested size, so nothing is read and the deleted file goes
  // unnoticed: the width stays 20 and no missing name is recorded.
  F.Reload(TPoint{}, TPoint{20, 10});
  EXPECT_EQ(F.Frame().Width(), 20);
  EXPECT_TRUE(MissingFileList().isEmpty());

  // Another size reads again, and now the file is missing.
  F.Reload(TPoint{}, TPoint{30, 10});
  // A different size forces a read. The missing file leaves the frame empty and its path appears
  // exactly once in the list.
  EXPECT_TRUE(F.Frame().Empty());
  EXPECT_EQ(MissingFileList(), QStringList{Image});
}

// The frame stays disabled until SetEnable, and a disabled frame loads nothing.
TEST_F(FrameFileTest, ReloadByKind) {
  const QString Tile = Base + QStringLiteral("Frame/tile.frame");
  const QString Mask = Base + QStringLiteral("Mask/m.mask");
  Put(Tile, Jpeg(Gradient(16, 16)));
  Put(Mask, Jpeg(Gradient(16, 16)));
  TGR32_FrameBitmap F;
  F.Frame().SetName(Tile);
  F.MaskA().SetName(Mask);

  F.Reload(TPoint{}, TPoint{50, 40});  // disabled: nothing
  EXPECT_TRUE(F.Frame().Empty());

  F.SetEnable(true);
  F.Reload(TPoint{}, TPoint{50, 40});  // full frame: every named image stretched to the size
  EXPECT_EQ(F.Frame().Width(), 50);
  EXPECT_EQ(F.MaskA().Height(), 40);
  // MaskB has no name, so there is nothing to load for it.
  EXPECT_TRUE(F.MaskB().Empty());

  // FreeResource drops pixels but keeps names, so a later Reload can read the same files again.
  F.FreeResource();
  EXPECT_TRUE(F.Frame().Empty());
  EXPECT_TRUE(F.MaskA().Empty());
  EXPECT_EQ(F.Frame().Name(), Tile);  // names stay

  // The edge kind loads only the tile and keeps its own 16×16 size. MaskA is named but ignored.
  F.SetTypes(TGR32_FrameBitmapType::fbtExt);
  F.Reload(TPoint{}, TPoint{50, 40});  // edge frame: the tile alone, at its own size
  EXPECT_EQ(F.Frame().Width(), 16);
  EXPECT_TRUE(F.MaskA().Empty());
}

// ---------------------------------------------------------------- history

TEST_F(FrameFileTest, SettersAreUndoneAndRedone) {
  // OnRebuild counts notifications, so each setter can be checked for exactly one notification per
  // real change.
  TGR32_FrameBitmap F(&History);
  int Notified = 0;
  F.OnRebuild = [&](TGR32_FrameBitmap&) { ++Notified; };
  // Each case pairs a setter that applies a non-default value with a check for that value. Undo
  // must make the check false again.
  struct {
    const char* Name;
    std::function<void()> Set;
    std::function<bool()> IsNew;
  } Cases[] = {
      {"Types", [&] { F.SetTypes(TGR32_FrameBitmapType::fbtExt); },
       [&] { return F.Types() == TGR32_FrameBitmapType::fbtExt; }},
      {"Enable", [&] { F.SetEnable(true); }, [&] { return F.Enable(); }},
      {"Rect",
       [&] {
         F.SetRect(TFloatRect{0.1f, 0.2f, 0.7f, 0.9f});
       },
       [&] {
         return F.Rect() == TFloatRect{0.1f, 0.2f, 0.7f, 0.9f};
       }},
      {"Size", [&] { F.SetSize(12.5f); }, [&] { return F.Size() == 12.5f; }},
  };
  // Entries accumulate across cases in the shared History, so the count is read afresh before each
  // case. Notified is reset, so the change, the repeated value and the Undo give 1, 1 and 2.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const int Entries = History.Count();
    Notified = 0;
    C.Set();
    EXPECT_TRUE(C.IsNew());
    EXPECT_EQ(History.Count(), Entries + 1);  // one entry, the four sides of Rect included
    EXPECT_EQ(Notified, 1);
    C.Set();  // the same value again records and notifies nothing
    EXPECT_EQ(History.Count(), Entries + 1);
    EXPECT_EQ(Notified, 1);
    History.Undo();
    EXPECT_FALSE(C.IsNew());
    EXPECT_EQ(Notified, 2);
    History.Redo();
    EXPECT_TRUE(C.IsNew());
  }
  // Undoing everything gives the defaults back.
  while (History.UndoEnable()) History.Undo();
  EXPECT_EQ(F.Types(), TGR32_FrameBitmapType::fbtFull);
  EXPECT_FALSE(F.Enable());
  EXPECT_EQ(F.Rect(), (TFloatRect{0, 0, 1, 1}));
  EXPECT_EQ(F.Size(), 5.0f);
}

// Source has no history, so its own setters record nothing. The single entry counted afterwards
// comes from F.Assign alone.
TEST_F(FrameFileTest, AssignIsOneChange) {
  TGR32_FrameBitmap Source, F(&History);
  Source.SetTypes(TGR32_FrameBitmapType::fbtExt);
  Source.SetEnable(true);
  Source.SetRect(TFloatRect{0.25f, 0.25f, 0.5f, 0.5f});
  Source.SetSize(9);
  Source.Frame().SetName(Base + QStringLiteral("Frame/t.frame"));
  Source.MaskB().SetName(Base + QStringLiteral("Mask/b.mask"));
  Source.MaskB().SetExtractAlphaChannel(true);
  F.Assign(Source);
  EXPECT_EQ(History.Count(), 1);
  EXPECT_EQ(F.Types(), TGR32_FrameBitmapType::fbtExt);
  EXPECT_EQ(F.Rect(), Source.Rect());
  EXPECT_EQ(F.Size(), 9.0f);
  EXPECT_EQ(F.Frame().Name(), Source.Frame().Name());
  EXPECT_EQ(F.MaskB().Name(), Source.MaskB().Name());
  EXPECT_TRUE(F.MaskB().ExtractAlphaChannel());
  // One Undo reverts every field Assign copied, names and the alpha flag included.
  History.Undo();
  EXPECT_EQ(F.Types(), TGR32_FrameBitmapType::fbtFull);
  EXPECT_FALSE(F.Enable());
  EXPECT_EQ(F.Size(), 5.0f);
  EXPECT_TRUE(F.Frame().Name().isEmpty());
  EXPECT_TRUE(F.MaskB().Name().isEmpty());
}

// ---------------------------------------------------------------- frame files

TEST_F(FrameFileTest, SaveThenLoadGivesTheSameFrameWithItsImages) {
  // A frame image with a transparent window whose shape mask A takes from its alpha channel,
  // and a grey mask B; the sources lie anywhere the user picked them.
  QImage FrameImage = Gradient(60, 40);
  // Clears a 30×20 block, columns 15–44 and rows 10–29, to fully transparent. This is the window
  // mask A extracts.
  for (int Y = 10; Y < 30; ++Y)
    for (int X = 15; X < 45; ++X) FrameImage.setPixel(X, Y, qRgba(0, 0, 0, 0));
  const QString FramePath = Outside + QStringLiteral("frame.png");
  const QString MaskPath = Outside + QStringLiteral("round.jpg");
  Put(FramePath, Png(FrameImage));
  // White except the top five rows, which are black. After the round trip mask B must show that
  // dark band.
  QImage MaskImage(60, 40, QImage::Format_ARGB32);
  MaskImage.fill(qRgb(255, 255, 255));
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 60; ++X) MaskImage.setPixel(X, Y, qRgb(0, 0, 0));
  Put(MaskPath, Jpeg(MaskImage));

  TGR32_FrameBitmap F;
  F.SetEnable(true);
  F.SetRect(TFloatRect{0.25f, 0.25f, 0.75f, 0.75f});
  F.SetSize(6.5f);
  F.Frame().SetName(FramePath);
  // MaskA reads the same file as Frame but takes its alpha channel, so the saved copy must carry
  // the window as grey levels.
  F.MaskA().SetName(FramePath);
  F.MaskA().SetExtractAlphaChannel(true);
  F.MaskB().SetName(MaskPath);
  // The target sits in the user folder under a subfolder. The image copies are expected beside it
  // in Frame/Mine.
  const QString File = Advance + QStringLiteral("Frame/Mine/20260101000000000.son");
  ASSERT_TRUE(F.SaveSon(File));
  EXPECT_TRUE(F.Frame().Empty());  // pixels released after saving
  // Names still point at the original sources outside the data folders; only the pixels were
  // dropped.
  EXPECT_EQ(F.Frame().Name(), FramePath);

  // The images sit beside the frame file, named by the tree with bare names.
  TSonTag Tree;
  ASSERT_TRUE(LoadSonFile(File, Tree));
  EXPECT_EQ(Tree.Name(), QStringLiteral("TGR32_FrameBitmap"));
  // Tags are expected in this fixed order and no others, so the count and every position are
  // checked.
  const QStringList Order{"Types", "Enable", "Frame", "MaskA", "MaskB", "Rect", "Size"};
  ASSERT_EQ(Tree.Count(), Order.size());
  for (int I = 0; I < Tree.Count(); ++I) EXPECT_EQ(Tree.Items(I).Name(), Order[I]);
  // Each image name is bare (no slash), and a file of that name exists in the frame file's folder.
  for (const char* Tag : {"Frame", "MaskA", "MaskB"}) {
    const QString Bare = Tree.FindTag(QString::fromLatin1(Tag))->FindTag(u"Name")->Value();
    EXPECT_FALSE(Bare.contains(u'/')) << Tag;
    EXPECT_TRUE(QFileInfo(QFileInfo(File).absolutePath() + u'/' + Bare).isFile()) << Tag;
  }

  // G records into History, and the whole load must add exactly one entry.
  TGR32_FrameBitmap G(&History);
  ASSERT_TRUE(G.LoadSon(File));
  EXPECT_EQ(History.Count(), 1);  // the whole load is one step
  EXPECT_EQ(G.Name(), File);
  EXPECT_TRUE(G.Enable());
  EXPECT_EQ(G.Types(), TGR32_FrameBitmapType::fbtFull);
  EXPECT_EQ(G.Rect(), F.Rect());
  EXPECT_EQ(G.Size(), 6.5f);
  // Bare names are resolved against the frame file's folder. The copies carry .frame for the frame
  // image and .mask for both masks.
  for (const TGR32_Bitmap* B : {&G.Frame(), &G.MaskA(), &G.MaskB()}) {
    EXPECT_TRUE(B->Name().startsWith(Advance + QStringLiteral("Frame/Mine/")));
    EXPECT_TRUE(B->Name().endsWith(B == &G.Frame() ? QStringLiteral(".frame") : QStringLiteral(".mask")));
  }
  // Reloading at 60×40, the sources' own size, lets pixels be compared at the same coordinates as
  // the source images.
  G.Reload(TPoint{}, TPoint{60, 40});
  EXPECT_TRUE(MissingFileList().isEmpty());
  // Mask A now carries the window as grey levels; mask B the dark top band.
  EXPECT_LT(Intensity(G.MaskA().Pixel(30, 20)), 20);
  EXPECT_GT(Intensity(G.MaskA().Pixel(5, 20)), 235);
  // Row 1 is inside mask B's black band of rows 0–4, and row 20 is in the white part.
  EXPECT_LT(Intensity(G.MaskB().Pixel(30, 1)), 20);
  EXPECT_GT(Intensity(G.MaskB().Pixel(30, 20)), 235);
  // The frame pixel only needs to be within 12 of the source through Near, not exact.
  EXPECT_TRUE(Near(G.Frame().Pixel(5, 35), FrameImage.pixel(5, 35), 12));

  // Saving the loaded frame again gives the same tree apart from the new image names.
  const QString Again = Advance + QStringLiteral("Frame/Mine/again.son");
  // The second save writes fresh copies under new names. Blanking the three Name values in both
  // trees below lets SameTree compare everything else.
  ASSERT_TRUE(G.SaveSon(Again));
  TSonTag Tree2;
  ASSERT_TRUE(LoadSonFile(Again, Tree2));
  for (TSonTag* T : {&Tree, &Tree2})
    for (const char* Tag : {"Frame", "MaskA", "MaskB"})
      T->FindTag(QString::fromLatin1(Tag))->FindTag(u"Name")->SetValue({});
  EXPECT_TRUE(Tree.SameTree(Tree2));
}

TEST_F(FrameFileTest, SaveWritesIntoAFolderThatDoesNotExistYet) {
  // With and without an image: the image goes beside the tree, into the new folder too.
  for (const bool WithImage : {false, true}) {
    TGR32_FrameBitmap F;
    F.SetSize(7.0f);
    if (WithImage) {
      const QString Source = Outside + QStringLiteral("tile.png");
      Put(Source, Png(Gradient(12, 12)));
      F.Frame().SetName(Source);
    }
    const QString File = Advance + QStringLiteral("Frame/New%1/Deeper/f.son").arg(int(WithImage));
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(File).absolutePath()));
    ASSERT_TRUE(F.SaveSon(File)) << WithImage;
    TGR32_FrameBitmap G;
    ASSERT_TRUE(G.LoadSon(File));
    EXPECT_EQ(G.Size(), 7.0f);
    // The new folder holds only the tree when there is no image, and the tree plus one image copy
    // when there is.
    EXPECT_EQ(QDir(QFileInfo(File).absolutePath()).entryList(QDir::Files).size(), WithImage ? 2 : 1);
  }
}

TEST_F(FrameFileTest, SaveFailsWholeWhenAnImageCannotBeRead) {
  TGR32_FrameBitmap F;
  const QString Good = Outside + QStringLiteral("good.jpg");
  Put(Good, Jpeg(Gradient(10, 10)));
  F.Frame().SetName(Good);
  // The frame source exists but MaskA's does not, so the save has one readable and one unreadable
  // image.
  F.MaskA().SetName(Outside + QStringLiteral("gone.jpg"));
  const QString File = Advance + QStringLiteral("Frame/x/f.son");
  EXPECT_FALSE(F.SaveSon(File));
  // Neither the tree nor the copy of the readable image may remain after the failed save.
  EXPECT_FALSE(QFileInfo::exists(File));
  // No image is left behind either.
  EXPECT_TRUE(QDir(Advance + QStringLiteral("Frame/x")).entryList(QDir::Files).isEmpty());
}

// The root is TGR32_Shape, not the frame root name. The load fails, yet F.Name takes the path and
// Types keeps its default.
TEST_F(FrameFileTest, LoadRefusesOtherFilesButKeepsTheName) {
  const QString Other = Base + QStringLiteral("Frame/other.son");
  TSonTag Root(QStringLiteral("TGR32_Shape"));
  Root.AddInt(QStringLiteral("Types"), 1);
  QDir().mkpath(Base + QStringLiteral("Frame"));
  ASSERT_TRUE(SaveSonFile(Other, Root));
  TGR32_FrameBitmap F;
  EXPECT_FALSE(F.LoadSon(Other));
  EXPECT_EQ(F.Name(), Other);
  EXPECT_EQ(F.Types(), TGR32_FrameBitmapType::fbtFull);
  // A file that does not exist is refused as well.
  EXPECT_FALSE(F.LoadSon(Base + QStringLiteral("Frame/none.son")));

  const QString Bad = Base + QStringLiteral("Frame/bad.son");
  // Enable comes before a Size that is not a number, so the load fails part way through.
  PutFrameFile(Bad, [](TSonTag& R) {
    R.AddBool(QStringLiteral("Enable"), true);
    R.Add(QStringLiteral("Size"), QStringLiteral("lots"));
  });
  TGR32_FrameBitmap G;
  int Notified = 0;
  G.OnRebuild = [&](TGR32_FrameBitmap&) { ++Notified; };
  EXPECT_FALSE(G.LoadSon(Bad));
  // Nothing is rolled back here: Enable, read before the bad value, stays set, and OnRebuild still
  // fires once.
  EXPECT_TRUE(G.Enable());  // what came before the malformed value stays
  EXPECT_EQ(Notified, 1);
}

// MaskA is written before Frame and Types after it, so the tag order decides what survives the
// load.
TEST_F(FrameFileTest, FrameTagClearsMaskNamesReadBeforeIt) {
  Put(Base + QStringLiteral("Frame/F/img.frame"), Jpeg(Gradient(8, 8)));
  Put(Base + QStringLiteral("Frame/F/a.mask"), Jpeg(Gradient(8, 8)));
  const QString File = Base + QStringLiteral("Frame/F/f.son");
  PutFrameFile(File, [](TSonTag& R) {
    AddImage(R, QStringLiteral("MaskA"), QStringLiteral("a.mask"));
    AddImage(R, QStringLiteral("Frame"), QStringLiteral("img.frame"));
    R.AddInt(QStringLiteral("Types"), 1);
  });
  TGR32_FrameBitmap F;
  // A mask name set before loading must not survive a load that brings a Frame tag.
  F.MaskB().SetName(Base + QStringLiteral("Frame/F/a.mask"));  // a stale mask of an earlier frame
  int Notified = 0;
  F.OnRebuild = [&](TGR32_FrameBitmap&) { ++Notified; };
  ASSERT_TRUE(F.LoadSon(File));
  EXPECT_EQ(F.Frame().Name(), Base + QStringLiteral("Frame/F/img.frame"));
  // The Frame tag clears MaskA's name read before it, as well as the stale MaskB. Types, read
  // after Frame, still applies.
  EXPECT_TRUE(F.MaskA().Name().isEmpty());
  EXPECT_TRUE(F.MaskB().Name().isEmpty());
  EXPECT_EQ(F.Types(), TGR32_FrameBitmapType::fbtExt);
  EXPECT_EQ(Notified, 1);  // once, at the end
}

// The three entries use the three name forms: relative to a data folder, bare beside the file, and
// $DataFolder$ with backslashes.
TEST_F(FrameFileTest, ImageNamesResolveBesideTheFileThenInTheDataFolders) {
  Put(Base + QStringLiteral("Frame/Lib/shared.frame"), Jpeg(Gradient(8, 8)));
  Put(Advance + QStringLiteral("Frame/Mine/own.mask"), Jpeg(Gradient(8, 8)));
  const QString File = Advance + QStringLiteral("Frame/Mine/f.son");
  PutFrameFile(File, [](TSonTag& R) {
    AddImage(R, QStringLiteral("Frame"), QStringLiteral("Frame/Lib/shared.frame"));  // relative to a data folder
    AddImage(R, QStringLiteral("MaskA"), QStringLiteral("own.mask"));                // beside the file
    AddImage(R, QStringLiteral("MaskB"), QStringLiteral("$DataFolder$\\Frame\\Lib\\shared.frame"));
  });
  TGR32_FrameBitmap F;
  ASSERT_TRUE(F.LoadSon(File));
  EXPECT_EQ(F.Frame().Name(), Base + QStringLiteral("Frame/Lib/shared.frame"));
  EXPECT_EQ(F.MaskA().Name(), Advance + QStringLiteral("Frame/Mine/own.mask"));
  // The $DataFolder$ form with backslash separators resolves to the same file in Base as the
  // relative form.
  EXPECT_EQ(F.MaskB().Name(), Base + QStringLiteral("Frame/Lib/shared.frame"));
  EXPECT_TRUE(MissingFileList().isEmpty());
}

// Every case loads successfully as a tree, but its image must count as missing on reload and must
// be left out of GetUsesFile.
TEST_F(FrameFileTest, RF_ImageNamesOutsideTheDataFoldersAreMissing) {
  const QString Secret = Outside + QStringLiteral("secret.jpg");
  Put(Secret, Jpeg(Gradient(8, 8)));
  const struct {
    const char* Id;
    QString FileFolder;  // where the frame file lies
    QString Name;
  } Cases[] = {
      {"absolute path", Base + QStringLiteral("Frame/A/"), Secret},
      {"dot-dot out of the roots", Base + QStringLiteral("Frame/A/"), QStringLiteral("../../../Outside/secret.jpg")},
      {"$DataFolder$ then dot-dot", Base + QStringLiteral("Frame/A/"),
       QStringLiteral("$DataFolder$/../Outside/secret.jpg")},
      {"frame file outside the roots", Outside, QStringLiteral("secret.jpg")},
  };
  // The first three cases share Base/Frame/A/f.son, which each pass overwrites. Clearing the
  // missing list per pass keeps the cases apart.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Id);
    ClearMissingFileList();
    const QString File = C.FileFolder + QStringLiteral("f.son");
    PutFrameFile(File, [&](TSonTag& R) {
      R.AddBool(QStringLiteral("Enable"), true);
      AddImage(R, QStringLiteral("Frame"), C.Name);
    });
    TGR32_FrameBitmap F;
    ASSERT_TRUE(F.LoadSon(File));
    F.Reload(TPoint{}, TPoint{8, 8});
    EXPECT_TRUE(F.Frame().Empty());
    EXPECT_FALSE(MissingFileList().isEmpty());
    QStringList Uses;
    F.GetUsesFile(Uses);
    EXPECT_TRUE(Uses.isEmpty());  // never packed into a project
  }
}

// SaveSonTags writes into a tag the caller owns, as it would inside a project tree, rather than
// into a file.
TEST_F(FrameFileTest, SubTreeRoundTripsThroughAProjectTree) {
  TGR32_FrameBitmap F;
  F.SetTypes(TGR32_FrameBitmapType::fbtExt);
  F.SetEnable(true);
  F.SetRect(TFloatRect{0.1f, 0.1f, 0.9f, 0.9f});
  F.SetSize(3.25f);
  F.Frame().SetName(Base + QStringLiteral("Frame/Lib/shared.frame"));
  Put(F.Frame().Name(), Jpeg(Gradient(8, 8)));
  TSonTag Page(QStringLiteral("Frame"));
  F.SaveSonTags(Page);
  // A name inside a data folder is stored relative to it, without the folder prefix.
  EXPECT_EQ(Page.FindTag(u"Frame")->FindTag(u"Name")->Value(), QStringLiteral("Frame/Lib/shared.frame"));
  // The float 0.1f widened to double is 0.1000000014901161…. It is written with fifteen
  // significant digits and a comma as the decimal separator.
  EXPECT_EQ(Page.FindTag(u"Rect")->FindTag(u"Left")->Value(), QStringLiteral("0,100000001490116"));

  TGR32_FrameBitmap G;
  // A fresh frame loads the sub-tree and saves it again; the result must equal the first tree tag
  // for tag.
  G.LoadSonTags(Page);
  TSonTag Again(QStringLiteral("Frame"));
  G.SaveSonTags(Again);
  EXPECT_TRUE(Page.SameTree(Again));
  EXPECT_EQ(G.Frame().Name(), F.Frame().Name());
}

// ---------------------------------------------------------------- shipped frames and masks

TEST_F(FrameFileTest, ShippedFramesLoadAndDraw) {
  // Points the base folder at the shipped data so relative image names resolve there. TearDown
  // restores it.
  ManagerFolder().BaseFolder() = QStringList{QDir(QStringLiteral(MOZARO_DATA_DIR)).absolutePath() + u'/'};
  int Full = 0, Edge = 0;
  QDirIterator It(QStringLiteral(MOZARO_DATA_DIR "/Frame"), {QStringLiteral("*.son")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString File = It.next();
    SCOPED_TRACE(File.toStdString());
    // Each frame has its thumbnail beside it.
    EXPECT_TRUE(QFileInfo::exists(File.chopped(4) + QStringLiteral(".jpg")));
    TGR32_FrameBitmap F;
    ASSERT_TRUE(F.LoadSon(File));
    // Enabled regardless of what the file says, so every shipped frame is drawn.
    F.SetEnable(true);
    (F.Types() == TGR32_FrameBitmapType::fbtFull ? Full : Edge) += 1;
    TGR32_Bitmap Picture;
    // A uniform grey picture, so any pixel the frame draws differs from 0xFF808080.
    Picture.SetSize(300, 200);
    Picture.Clear(0xFF808080);
    F.ApplyResampler(Picture);
    F.Reload(TPoint{300, 200}, TPoint{300, 200});
    F.Draw(Picture);
    F.FreeResource();
    EXPECT_TRUE(MissingFileList().isEmpty());
    // The corner must change and the centre must keep the grey, whichever kind the file holds.
    EXPECT_NE(Picture.Pixel(1, 1), 0xFF808080u);      // a border was drawn
    EXPECT_EQ(Picture.Pixel(150, 100), 0xFF808080u);  // the picture shows in the middle
  }
  // At least two shipped frames of each kind must exist.
  EXPECT_GE(Full, 2);
  EXPECT_GE(Edge, 2);

  int Masks = 0;
  // Every file under Mask, in any subfolder, must load as an image; at least three are expected.
  QDirIterator MaskIt(QStringLiteral(MOZARO_DATA_DIR "/Mask"), QDir::Files, QDirIterator::Subdirectories);
  while (MaskIt.hasNext()) {
    TGR32_Bitmap M;
    EXPECT_TRUE(M.LoadImageEn(MaskIt.next()));
    ++Masks;
  }
  EXPECT_GE(Masks, 3);
}

}  // namespace
}  // namespace mozaro
