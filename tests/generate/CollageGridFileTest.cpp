// Grid template files: round trip, the file form, refused files, the shipped templates.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "generate/CollageGridFile.h"
#include "generate/CollageType.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro::test {
namespace {

// Every group holds values that differ from one another, so a field read into the wrong place
// would show up in the comparisons.
TGR32_CollageGridGenerate Sample() {
  TGR32_CollageGridGenerate G;
  G.Page.Margin = {0.01f, 0.025f, 0.1f, 0.0f};
  G.Layer.Center = {true, {0.475f, 0.3f}};
  G.Layer.Count = {5, 3};
  G.Layer.Offset = {0.012f, 0.2f};
  return G;
}

// An unopenable file reads as empty, so comparing with an earlier content still works.
QByteArray ReadAll(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void WriteAll(const QString& Path, const QByteArray& Bytes) {
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(F.write(Bytes), Bytes.size());
}

class CollageGridFile : public ::testing::Test {
 protected:
  QString Path(const QString& Name) const { return Temp.filePath(Name); }
  // Each test gets its own temporary folder, so file names can repeat across tests.
  QTemporaryDir Temp;
};

TEST_F(CollageGridFile, RoundTripInTagOrderWithDecimalCommas) {
  const QString File = Path("grid.son");
  ASSERT_TRUE(CollageGridSaveToFile(Sample(), File));
  TGR32_CollageGridGenerate Back;
  ASSERT_TRUE(CollageGridLoadFromFile(Back, File));
  EXPECT_EQ(Back, Sample());

  TSonTag Root;
  ASSERT_TRUE(LoadSonFile(File, Root));
  QStringList Paths;
  // The generic lambda gets itself as Self in order to recurse; each leaf adds "path=value", and
  // each inner tag adds its name to the prefix.
  auto Walk = [&](auto&& Self, const TSonTag& Tag, const QString& Prefix) -> void {
    for (const TSonTag& Child : Tag) {
      const QString P = Prefix + Child.Name();
      if (Child.Count() == 0) Paths << P + "=" + Child.Value();
      Self(Self, Child, P + "/");
    }
  };
  EXPECT_EQ(Root.Name(), "CollageGridGenerate");
  Walk(Walk, Root, "");
  // Single-precision digits, 15 significant, with a comma.
  EXPECT_EQ(Paths, QStringList({"Page/Margin/Left=0,00999999977648258", "Page/Margin/Top=0,025000000372529",
                                "Page/Margin/Right=0,100000001490116", "Page/Margin/Bottom=0", "Layer/Center/Enable=1",
                                "Layer/Center/Size/X=0,474999994039536", "Layer/Center/Size/Y=0,300000011920929",
                                "Layer/Count/X=5", "Layer/Count/Y=3", "Layer/Offset/X=0,0120000001043081",
                                "Layer/Offset/Y=0,200000002980232"}));
  // The printed form uses a comma, for example 0.01f stored as 0,00999999977648258, its float
  // value given to 15 significant digits.
  EXPECT_FALSE(ReadAll(File).contains("0."));
}

// Tags in another order, unknown tags, points and missing values are read; what is missing keeps
// its value.
TEST_F(CollageGridFile, ReadsAnyOrderAndKeepsMissingFields) {
  // The tree mixes a point decimal ("0.25") with a comma decimal ("0,5"), puts an unknown tag in,
  // and writes Count's Y before its X.
  TSonTag Root(QStringLiteral("CollageGridGenerate"));
  TSonTag& Layer = Root.CreateTag("Layer");
  Layer.CreateTag("Offset").Add("Y", "0.25");
  Layer.CreateTag("Unknown", "x");
  TSonTag& Count = Layer.CreateTag("Count");
  Count.Add("Y", "7");
  Count.Add("X", "2");
  Root.CreateTag("Page").CreateTag("Margin").Add("Right", "0,5");
  // G starts from Sample, so every field the tree does not name must keep its Sample value.
  TGR32_CollageGridGenerate G = Sample();
  ASSERT_TRUE(CollageGridLoadFromTag(G, Root));
  TGR32_CollageGridGenerate Expected = Sample();
  Expected.Layer.Offset.Y = 0.25f;
  Expected.Layer.Count = {2, 7};
  Expected.Page.Margin.Right = 0.5f;
  EXPECT_EQ(G, Expected);
}

// Every refused file leaves the settings exactly as they were, also when good values came
// before the bad one.
TEST_F(CollageGridFile, BadFilesAreRefusedWithoutChangingAnything) {
  // Doc wraps a body in a root tag named Root, giving the smallest file of the tag form.
  const QByteArray Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  auto Doc = [&](const QByteArray& Root, const QByteArray& Body) {
    return Head + "<t n=\"" + Root + "\">" + Body + "</t>\n";
  };
  // The valid margin comes before each bad value, so a refusal must also undo Left = 0,3 already
  // read.
  const QByteArray GoodMargin = "<t n=\"Page\"><t n=\"Margin\"><t n=\"Left\" v=\"0,3\"/></t></t>";
  struct Case {
    const char* Name;
    QByteArray Bytes;
  };
  const Case Cases[] = {
      {"wrong root", Doc("ManagerPreset", GoodMargin)},
      {"not a number",
       Doc("CollageGridGenerate", GoodMargin + "<t n=\"Layer\"><t n=\"Count\"><t n=\"X\" v=\"four\"/></t></t>")},
      {"fraction count",
       Doc("CollageGridGenerate", GoodMargin + "<t n=\"Layer\"><t n=\"Count\"><t n=\"X\" v=\"4,5\"/></t></t>")},
      {"zero columns",
       Doc("CollageGridGenerate", GoodMargin + "<t n=\"Layer\"><t n=\"Count\"><t n=\"Y\" v=\"0\"/></t></t>")},
      {"huge count",
       Doc("CollageGridGenerate", GoodMargin + "<t n=\"Layer\"><t n=\"Count\"><t n=\"X\" v=\"100000\"/></t></t>")},
      {"negative margin",
       Doc("CollageGridGenerate", GoodMargin + "<t n=\"Page\"><t n=\"Margin\"><t n=\"Top\" v=\"-0,1\"/></t></t>")},
      {"gap above the page",
       Doc("CollageGridGenerate", GoodMargin + "<t n=\"Layer\"><t n=\"Offset\"><t n=\"X\" v=\"2\"/></t></t>")},
      {"nothing known", Doc("CollageGridGenerate", "<t n=\"Other\" v=\"1\"/>")},
      {"empty file", QByteArray()},
      {"not a tag file", "CollageGridGenerate\nLeft=0,3\n"},
      {"truncated", Doc("CollageGridGenerate", GoodMargin).left(60)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString File = Path("bad.son");
    // Each case overwrites the same file, with the Truncate mode the helper opens it with.
    WriteAll(File, C.Bytes);
    TGR32_CollageGridGenerate G = Sample();
    QString Error;
    EXPECT_FALSE(CollageGridLoadFromFile(G, File, &Error));
    // Each refusal also gives a non-empty error text.
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_EQ(G, Sample());
  }
  TGR32_CollageGridGenerate G = Sample();
  // The error pointer is optional; a missing file is refused without it and leaves the settings
  // alone.
  EXPECT_FALSE(CollageGridLoadFromFile(G, Path("missing.son")));
  EXPECT_EQ(G, Sample());
}

TEST_F(CollageGridFile, SaveRefusesGridsItCouldNotReadBackAndKeepsTheOldFile) {
  const QString File = Path("grid.son");
  ASSERT_TRUE(CollageGridSaveToFile(Sample(), File));
  const QByteArray Before = ReadAll(File);
  TGR32_CollageGridGenerate Bad = Sample();
  Bad.Layer.Count.X = 0;
  // A grid with zero columns is refused before anything is written, so the earlier file keeps its
  // bytes.
  EXPECT_FALSE(CollageGridSaveToFile(Bad, File));
  EXPECT_EQ(ReadAll(File), Before);
  // A folder that does not exist cannot take the file.
  EXPECT_FALSE(CollageGridSaveToFile(Sample(), Path("no/such/folder/grid.son")));
}

// The templates shipped in the data folder load, and each has its thumbnail beside it.
TEST(CollageGridTemplates, ShippedTemplatesLoadAndHaveThumbnails) {
  // The templates sit in a per-type folder under the data folder given at build time.
  const QDir Folder(QStringLiteral(MOZARO_DATA_DIR) + "/" + CollageTemplateFolder(TGR32_CollageType::ctGrid));
  const QStringList Names = Folder.entryList({"*.son"}, QDir::Files, QDir::Name);
  ASSERT_GE(Names.size(), 4);
  bool AnyCentre = false;
  for (const QString& Name : Names) {
    SCOPED_TRACE(Name.toStdString());
    TGR32_CollageGridGenerate G;
    // Counts start at 0, so the checks of at least one below pass only when each file set both
    // counts.
    G.Layer.Count = {0, 0};
    ASSERT_TRUE(CollageGridLoadFromFile(G, Folder.filePath(Name)));
    EXPECT_GE(G.Layer.Count.X, 1);
    EXPECT_GE(G.Layer.Count.Y, 1);
    EXPECT_FALSE(CollageGridLayout(TPoint{1000, 1000}, G).empty());
    // At least one template must have an active centre.
    AnyCentre = AnyCentre || CollageGridCenterActive(G);
    const QImage Thumb(Folder.filePath(QFileInfo(Name).completeBaseName() + ".jpg"));
    // Each template has a 256 × 256 JPEG thumbnail with the same base name beside it.
    EXPECT_EQ(Thumb.size(), QSize(256, 256));
  }
  EXPECT_TRUE(AnyCentre);
}

}  // namespace
}  // namespace mozaro::test
