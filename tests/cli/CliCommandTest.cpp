// mozaro-cli run as a program: exit codes, its one-line errors, outputs it refuses to replace, and the
// grid → project → info → render round trip.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "storage/Archive.h"

namespace mozaro::test {
namespace {

// Code stays -1 when the process did not exit normally, so a crash or timeout never looks like a
// real exit code.
struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
  /// Non-empty lines on stderr.
  int ErrLines() const { return int(Err.split(u'\n', Qt::SkipEmptyParts).size()); }
};

// Each test gets a fresh temporary directory holding the inputs. The CLI runs inside that
// directory, so bare names such as "red.png" resolve there.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    // Three small "photos" of distinct colours, and one file that is not an image.
    Red = Photo("red.png", 60, 40, qRgb(220, 30, 30));
    Green = Photo("green.png", 40, 60, qRgb(30, 200, 40));
    Blue = Photo("blue.jpg", 50, 50, qRgb(20, 40, 210));
    // Text is a non-image file, used wherever an unreadable input is needed.
    Text = Path("notes.txt");
    QFile F(Text);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("not an image\n");
  }

  QString Path(const QString& Name) const { return Dir.filePath(Name); }

  // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions
  // returning void.
  QString Photo(const QString& Name, int W, int H, QRgb Color) {
    QImage I(W, H, QImage::Format_RGB32);
    I.fill(Color);
    EXPECT_TRUE(I.save(Path(Name)));
    return Path(Name);
  }

  // The call waits up to 120 s. exitCode is read only after a normal exit, since Qt gives no
  // meaningful code after a crash.
  TRun Run(const QStringList& Args) {
    QProcess P;
    P.setWorkingDirectory(Dir.path());
    P.start(QStringLiteral(MOZARO_CLI), Args);
    EXPECT_TRUE(P.waitForFinished(120000)) << Args.join(' ').toStdString();
    TRun R;
    R.Code = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
  }

  // Returns an empty array when the file cannot be opened, so a missing file hashes as empty.
  static QByteArray Hash(const QString& File) {
    QFile F(File);
    if (!F.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(F.readAll(), QCryptographicHash::Sha256);
  }

  // QTemporaryDir removes the directory and everything in it when the fixture is destroyed.
  QTemporaryDir Dir;
  QString Red, Green, Blue, Text;
};

// Usage errors exit with 2, which keeps them apart from the 1 used for bad inputs. The phrase must
// be on the first stderr line, while "usage:" may be anywhere.
TEST_F(Cli, UsageErrorsExitWithTwoAndShowTheUsage) {
  const struct {
    QStringList Args;
    const char* Says;  // a part of the first line
  } Cases[] = {
      {{}, "usage"},
      {{"frobnicate"}, "unknown command"},
      {{"info"}, "expected one project file"},
      {{"info", "a.cpf", "b.cpf"}, "expected one project file"},
      {{"info", "a.cpf", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"render", "a.cpf"}, "-o OUT"},
      {{"render", "a.cpf", "-o"}, "needs a value"},
      {{"render", "a.cpf", "-o", "x.png", "--quality", "101"}, "--quality"},
      {{"render", "a.cpf", "-o", "x.png", "--dpi", "three"}, "not a number"},
      {{"render", "a.cpf", "-o", "x.png", "--page", "0"}, "--page"},
      {{"grid", "-o", "x.cpf"}, "at least one photo"},
      {{"grid", "red.png", "-o", "x.pdf"}, ".cpf, .ctf or an image"},
      {{"grid", "red.png", "-o", "x.cpf", "--cols", "0"}, "--cols"},
      {{"grid", "red.png", "-o", "x.cpf", "--rows", "2.5"}, "whole number"},
      {{"grid", "red.png", "-o", "x.cpf", "--margin", "1,5x"}, "not a number"},
      {{"grid", "red.png", "-o", "x.cpf", "--background", "#12345"}, "not a colour"},
      {{"grid", "red.png", "-o", "x.cpf", "--paper", "Tabloid-ish"}, "--paper"},
      {{"grid", "red.png", "-o", "x.cpf", "--portrait", "--landscape"}, "exclude each other"},
      {{"grid", "red.png", "-o", "x.cpf", "--center", "0x20"}, "--center"},
      {{"grid", "red.png", "-o", "x.cpf", "--shadow-angle", "10"}, "need --shadow"},
      {{"grid", "red.png", "-o", "x.cpf", "--shuffle", "-1"}, "--shuffle"},
      {{"filter", "red.png", "-o", "out.png"}, "--apply"},
      {{"filter", "red.png", "-o", "out.png", "--apply", "TGR32_NoSuchFilter"}, "unknown filter"},
      {{"filter", "red.png", "-o", "out.png", "--apply", "Gamma:Brightness=2"}, "no parameter 'Brightness'"},
      {{"filter", "red.png", "-o", "out.png", "--apply", "Gamma:Gamma=high"}, "not a number"},
      {{"filter", "red.png", "-o", "out.cpf", "--apply", "Negative"}, "image extension"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args.join(' ').toStdString());
    const TRun R = Run(C.Args);
    EXPECT_EQ(R.Code, 2);
    EXPECT_TRUE(R.Err.section(u'\n', 0, 0).contains(QString::fromUtf8(C.Says))) << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains("usage:")) << R.Err.toStdString();
  }
  // No usage error may leave a project behind, even though several cases named x.cpf as the
  // output.
  EXPECT_FALSE(QFile::exists(Path("x.cpf")));
}

// Help goes to stdout and starts with the command's own usage line, and nothing is written to
// stderr.
TEST_F(Cli, HelpForEveryCommandExitsWithZero) {
  for (const char* Command : {"info", "render", "grid", "filter"}) {
    SCOPED_TRACE(Command);
    const TRun R = Run({Command, "--help"});
    EXPECT_EQ(R.Code, 0);
    EXPECT_TRUE(R.Out.startsWith(QStringLiteral("usage: mozaro-cli %1").arg(Command))) << R.Out.toStdString();
    EXPECT_TRUE(R.Err.isEmpty()) << R.Err.toStdString();
  }
}

TEST_F(Cli, BadInputsFailWithOneLine) {
  // This one-page project is the input for the render cases, including the "has 1 page" refusal of
  // page 2.
  ASSERT_EQ(Run({"grid", Red, "-o", Path("one.cpf"), "--cols", "1", "--rows", "1"}).Code, 0);
  const struct {
    QStringList Args;
    const char* Says;
  } Cases[] = {
      {{"info", "missing.cpf"}, "no such file"},
      {{"info", "red.png"}, "cannot open"},
      {{"info", "."}, "not a regular file"},
      {{"render", "one.cpf", "-o", "p.png", "--page", "2"}, "has 1 page"},
      {{"render", "one.cpf", "-o", "p.xyz"}, "unknown image format"},
      {{"render", "one.cpf", "-o", "no-such-folder/p.png"}, "folder does not exist"},
      {{"grid", "red.png", "missing.jpg", "-o", "g.cpf"}, "missing.jpg: no such file"},
      {{"grid", "red.png", "notes.txt", "-o", "g.cpf"}, "notes.txt: not a readable image"},
      {{"grid", "red.png", "-o", "g.cpf", "--template", "notes.txt"}, "not a grid template"},
      {{"grid", "red.png", "-o", "g.cpf", "--margin", "45", "--gap", "45"}, "no room"},
      {{"filter", "missing.png", "-o", "f.png", "--apply", "Negative"}, "no such file"},
      {{"filter", "notes.txt", "-o", "f.png", "--apply", "Negative"}, "not a readable image"},
  };
  // Input failures exit 1 with exactly one non-empty stderr line and nothing on stdout.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Args.join(' ').toStdString());
    const TRun R = Run(C.Args);
    EXPECT_EQ(R.Code, 1);
    EXPECT_EQ(R.ErrLines(), 1) << R.Err.toStdString();
    EXPECT_TRUE(R.Err.contains(QString::fromUtf8(C.Says))) << R.Err.toStdString();
    EXPECT_TRUE(R.Out.isEmpty());
  }
  // None of the failed runs may leave a partial output file.
  for (const char* Name : {"p.png", "p.xyz", "g.cpf", "f.png"}) EXPECT_FALSE(QFile::exists(Path(Name))) << Name;
}

TEST_F(Cli, ExistingOutputsAreReplacedOnlyWithForce) {
  const QString Project = Path("album.cpf");
  ASSERT_EQ(Run({"grid", Red, Green, "-o", Project, "--cols", "2", "--rows", "1"}).Code, 0);
  // The hash taken here shows that the refused run below leaves the project byte for byte
  // unchanged.
  const QByteArray Before = Hash(Project);
  const TRun Again = Run({"grid", Blue, "-o", Project, "--cols", "1", "--rows", "1"});
  EXPECT_EQ(Again.Code, 1);
  EXPECT_EQ(Again.ErrLines(), 1);
  EXPECT_TRUE(Again.Err.contains("--force")) << Again.Err.toStdString();
  EXPECT_EQ(Hash(Project), Before);

  const QString Image = Path("page.png");
  ASSERT_EQ(Run({"render", Project, "-o", Image, "--dpi", "10"}).Code, 0);
  const QByteArray Rendered = Hash(Image);
  // A different dpi would produce a different image, so an unchanged hash shows that the refusal
  // happened before anything was written.
  EXPECT_EQ(Run({"render", Project, "-o", Image, "--dpi", "12"}).Code, 1);
  EXPECT_EQ(Hash(Image), Rendered);
  // The refusal applies to filter outputs as well, even when another command wrote the file.
  EXPECT_EQ(Run({"filter", Red, "-o", Image, "--apply", "Negative"}).Code, 1);
  EXPECT_EQ(Hash(Image), Rendered);

  // With --force both outputs are replaced, which the changed hashes confirm.
  EXPECT_EQ(Run({"grid", Blue, "-o", Project, "--cols", "1", "--rows", "1", "--force"}).Code, 0);
  EXPECT_NE(Hash(Project), Before);
  EXPECT_EQ(Run({"render", Project, "-o", Image, "--dpi", "12", "--force"}).Code, 0);
  EXPECT_NE(Hash(Image), Rendered);
}

// A project whose photo is gone from its archive, or packed but undecodable, is still rendered (with
// the placeholder) but each such photo is named on stderr by the name it had; --strict exits 1.
TEST_F(Cli, MissingAndUnreadablePhotosAreNamed) {
  const QString Project = Path("two.cpf");
  ASSERT_EQ(Run({"grid", Red, Green, "-o", Project, "--cols", "2", "--rows", "1"}).Code, 0);
  const QString Unpacked = Path("unpacked");
  ASSERT_TRUE(QDir().mkpath(Unpacked));
  // The project is unpacked so one photo can be removed or replaced and the archive rebuilt from
  // the remaining entries.
  const TArchiveResult Read = ExtractArchive(Project, Unpacked);
  ASSERT_TRUE(Read.Ok()) << Read.Reason.toStdString();
  // Which stored photo is red.png: the tree names it beside its "Source".
  QFile Tree(Unpacked + "/Project.son");
  ASSERT_TRUE(Tree.open(QIODevice::ReadOnly));
  const QString Son = QString::fromUtf8(Tree.readAll());
  // The stored name is found by locating red.png's source value and then searching back for the
  // nearest Name attribute before it. This relies on Name preceding Source in the tree.
  const qsizetype Source = Son.indexOf(QStringLiteral("v=\"red.png\""));
  ASSERT_GT(Source, 0) << Son.toStdString();
  const QString NameTag = QStringLiteral("n=\"Name\" v=\"");
  const qsizetype NameAt = Son.lastIndexOf(NameTag, Source);
  ASSERT_GT(NameAt, 0);
  const qsizetype From = NameAt + NameTag.size();
  const QString Stored = Son.mid(From, Son.indexOf(u'"', From) - From);
  // The recovered name must be a real archive entry, or the damage below would hit nothing.
  ASSERT_TRUE(Read.Names.contains(Stored)) << Stored.toStdString();

  struct TCase {
    const char* Name;
    bool Gone;
  };
  // "gone" leaves the photo's entry out of the rebuilt archive. "garbage" packs notes.txt under
  // the stored name instead.
  for (const TCase C : {TCase{"gone", true}, TCase{"garbage", false}}) {
    SCOPED_TRACE(C.Name);
    std::vector<TArchiveEntry> Entries;
    for (const QString& Name : Read.Names) {
      QString File = Unpacked + "/" + Name;
      if (Name == Stored) {
        if (C.Gone) continue;
        File = Text;  // "not an image"
      }
      // Each entry pairs a file on disk with the name it gets inside the archive.
      Entries.push_back(TArchiveEntry{File, Name});
    }
    const QString Bad = Path(QStringLiteral("%1.cpf").arg(QLatin1String(C.Name)));
    ASSERT_TRUE(WriteArchive(Bad, Entries).Ok());
    // The photo is reported by its original file name, not by the name it is stored under. Only
    // the prefix differs between the two cases.
    const QString Line = QStringLiteral("%1 file: red.png").arg(C.Gone ? "missing" : "unreadable");

    const TRun Render = Run({"render", Bad, "-o", Path(QStringLiteral("%1.png").arg(QLatin1String(C.Name))), "--dpi", "10"});
    // Without --strict, rendering still succeeds. Only the damaged photo is named, never the
    // intact green one.
    EXPECT_EQ(Render.Code, 0) << Render.Err.toStdString();
    EXPECT_TRUE(Render.Err.contains(Line)) << Render.Err.toStdString();
    EXPECT_FALSE(Render.Err.contains("green.png")) << Render.Err.toStdString();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("%1.png").arg(QLatin1String(C.Name)))));
    // --strict turns the same report into exit 1. The sheet command applies the same rule.
    const TRun Strict = Run({"render", Bad, "-o", Path(QStringLiteral("%1-strict.png").arg(QLatin1String(C.Name))),
                             "--dpi", "10", "--strict"});
    EXPECT_EQ(Strict.Code, 1);
    EXPECT_TRUE(Strict.Err.contains(Line)) << Strict.Err.toStdString();
    const TRun Sheet = Run({"sheet", Bad, "-o", Path(QStringLiteral("%1.pdf").arg(QLatin1String(C.Name))), "--dpi",
                            "72", "--strict"});
    EXPECT_EQ(Sheet.Code, 1);
    EXPECT_TRUE(Sheet.Err.contains(Line)) << Sheet.Err.toStdString();
  }
  // Info reads no photo: it names the ones the project lacks.
  const TRun Info = Run({"info", Path("gone.cpf"), "--strict"});
  EXPECT_EQ(Info.Code, 1);
  EXPECT_TRUE(Info.Err.contains("missing file: red.png")) << Info.Err.toStdString();
  // Without --strict, info exits 0 despite the gap, and an intact project passes even with
  // --strict.
  EXPECT_EQ(Run({"info", Path("gone.cpf")}).Code, 0);
  EXPECT_EQ(Run({"info", Project, "--strict"}).Code, 0);
}

TEST_F(Cli, GridProjectInfoRenderRoundTrip) {
  const QString Project = Path("grid.cpf");
  // Decimal commas and points both; a blue page background shows between the photos.
  const TRun Grid = Run({"grid", Red, Green, Blue, "-o", Project, "--cols", "2", "--rows", "2", "--margin", "2,5",
                         "--gap", "2.5", "--background", "#0000FF", "--dpi", "300,0"});
  ASSERT_EQ(Grid.Code, 0) << Grid.Err.toStdString();
  EXPECT_TRUE(Grid.Err.isEmpty()) << Grid.Err.toStdString();

  const TRun Info = Run({"info", Project, "--json"});
  ASSERT_EQ(Info.Code, 0) << Info.Err.toStdString();
  const QJsonObject Doc = QJsonDocument::fromJson(Info.Out.toUtf8()).object();
  ASSERT_FALSE(Doc.isEmpty()) << Info.Out.toStdString();
  EXPECT_EQ(Doc["activePage"].toInt(), 1);
  const QJsonArray Pages = Doc["pages"].toArray();
  ASSERT_EQ(Pages.size(), 1);
  const QJsonObject Page = Pages[0].toObject(), Format = Page["format"].toObject();
  // A4 portrait at 300 dpi: 210 × 297 mm → 2480 × 3508 pixels.
  EXPECT_EQ(Format["units"].toString(), "mm");
  EXPECT_EQ(Format["orientation"].toString(), "portrait");
  EXPECT_EQ(Format["dpi"].toDouble(), 300);
  EXPECT_EQ(Format["pixels"].toArray(), (QJsonArray{2480, 3508}));
  // Qt writes colours with alpha as #AARRGGBB, so "#FF0000FF" is the opaque blue "#0000FF" passed
  // in.
  EXPECT_EQ(Page["fill"].toObject()["color"].toString(), "#FF0000FF");
  const QJsonArray Layers = Page["layers"].toArray();
  // Two columns by two rows give four cells for three photos, so the list wraps and red.png fills
  // the fourth cell.
  ASSERT_EQ(Layers.size(), 4);  // three photos, the first reused for the fourth cell
  QStringList Files;
  for (const QJsonValue& L : Layers) {
    EXPECT_EQ(L.toObject()["class"].toString(), "TGR32_PictureLayer");
    const QJsonArray F = L.toObject()["files"].toArray();
    ASSERT_EQ(F.size(), 1);
    Files.append(F[0].toString());
  }
  EXPECT_EQ(Files[3].section(u'.', -1), "png");  // the red photo again
  // The first cell starts at the margin plus the gap: 5 % of the page width.
  const QJsonObject First = Layers[0].toObject()["location"].toObject();
  EXPECT_NEAR(First["left"].toDouble(), 0.05 * 2480, 1.0);
  EXPECT_NEAR(First["top"].toDouble(), 0.05 * 3508, 1.0);

  const TRun Text = Run({"info", Project});
  ASSERT_EQ(Text.Code, 0);
  EXPECT_TRUE(Text.Out.contains("active page: 1")) << Text.Out.toStdString();
  EXPECT_TRUE(Text.Out.contains("(2480 x 3508 px)")) << Text.Out.toStdString();

  // Rendered at 25,4 dpi a millimetre is a pixel: 210 × 297.
  const QString Png = Path("grid.png");
  // At 25.4 dpi one millimetre is one pixel, so A4 renders as 210 × 297. The margin is then 2.5 %
  // of 210, about 5 px, so pixel (2, 2) lies inside it.
  const TRun Render = Run({"render", Project, "-o", Png, "--dpi", "25,4"});
  ASSERT_EQ(Render.Code, 0) << Render.Err.toStdString();
  const QImage I(Png);
  ASSERT_EQ(I.size(), QSize(210, 297));
  EXPECT_EQ(I.pixelColor(2, 2), QColor(0, 0, 255));                      // page background in the margin
  const QColor TopLeftCell = I.pixelColor(int(0.25 * 210), int(0.25 * 297));  // the red photo, cropped to fill
  EXPECT_GT(TopLeftCell.red(), 180);
  EXPECT_LT(TopLeftCell.blue(), 80);
  const QColor BottomRight = I.pixelColor(int(0.75 * 210), int(0.75 * 297));  // red again, the list reused
  EXPECT_GT(BottomRight.red(), 180);

  // The same grid rendered straight from the photos gives the same picture.
  const QString Direct = Path("direct.png");
  // Both images are converted to RGB32 so the comparison looks only at pixels, not at how each PNG
  // was stored.
  ASSERT_EQ(Run({"grid", Red, Green, Blue, "-o", Direct, "--cols", "2", "--rows", "2", "--margin", "2,5", "--gap",
                 "2.5", "--background", "#0000FF", "--dpi", "25.4"})
                .Code,
            0);
  EXPECT_EQ(QImage(Direct).convertToFormat(QImage::Format_RGB32), I.convertToFormat(QImage::Format_RGB32));
}

// Traced: 10 cm is 3.937 in, × 100 dpi = 393.7 → 394, and 15 cm gives 590.6 → 591. A5 landscape at
// 50 dpi is 210 mm → 413.4 → 413 by 148 mm → 291.3 → 291. Pixel papers ignore the dpi, and
// --portrait swaps 800 × 600 to 600 × 800.
TEST_F(Cli, GridPapersOrientationsAndTemplates) {
  const struct {
    QStringList Options;
    int Width, Height;
  } Cases[] = {
      {{"--paper", "10x15cm", "--dpi", "100"}, 394, 591},   // 3,937 × 5,906 in
      {{"--paper", "15x10cm", "--dpi", "100"}, 591, 394},   // as typed: landscape
      {{"--paper", "A5", "--landscape", "--dpi", "50"}, 413, 291},
      {{"--paper", "800x600px", "--portrait", "--dpi", "72"}, 600, 800},
      {{"--paper", "4x6in", "--dpi", "10"}, 40, 60},
  };
  int N = 0;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Options.join(' ').toStdString());
    // Each case writes to its own numbered file, so no run is refused for replacing an existing
    // output.
    const QString Out = Path(QStringLiteral("paper%1.png").arg(++N));
    const TRun R = Run(QStringList{"grid", Red, "-o", Out, "--cols", "1", "--rows", "1"} + C.Options);
    ASSERT_EQ(R.Code, 0) << R.Err.toStdString();
    EXPECT_EQ(QImage(Out).size(), QSize(C.Width, C.Height));
  }

  // A template stores the blank placeholder instead of the photos.
  const QString Template = Path("grid.ctf");
  ASSERT_EQ(Run({"grid", Red, Green, "-o", Template, "--cols", "2", "--rows", "1", "--center"}).Code, 0);
  const TRun Info = Run({"info", Template, "--json"});
  ASSERT_EQ(Info.Code, 0);
  const QJsonArray Layers =
      QJsonDocument::fromJson(Info.Out.toUtf8()).object()["pages"].toArray()[0].toObject()["layers"].toArray();
  // Each layer's files array is empty because a template stores placeholders instead of photos.
  ASSERT_EQ(Layers.size(), 2);  // 2 × 1 has no room for a centre photo
  for (const QJsonValue& L : Layers) EXPECT_EQ(L.toObject()["files"].toArray().size(), 0);
}

TEST_F(Cli, FilterChainsOnOneImage) {
  const QString Grey = Photo("grey.png", 8, 8, qRgb(10, 20, 30));
  const QString Out = Path("negative.png");
  const TRun R = Run({"filter", Grey, "-o", Out, "--apply", "TGR32_NegativeFilter"});
  ASSERT_EQ(R.Code, 0) << R.Err.toStdString();
  // The negative of (10, 20, 30) is 255 minus each channel: (245, 235, 225).
  EXPECT_EQ(QImage(Out).pixelColor(3, 3), QColor(245, 235, 225));
  // Twice inverted is the original; parameters with a decimal comma are read.
  const QString Twice = Path("twice.png");
  // The short names "Negative" and "Gamma" resolve like full class names. Two negatives cancel
  // out, and gamma 1,0 is read with a decimal comma as 1.0.
  ASSERT_EQ(Run({"filter", Grey, "-o", Twice, "--apply", "Negative", "--apply", "Negative", "--apply",
                 "Gamma:Gamma=1,0"})
                .Code,
            0);
  EXPECT_EQ(QImage(Twice).pixelColor(3, 3), QColor(10, 20, 30));
  const TRun List = Run({"filter", "--list"});
  EXPECT_EQ(List.Code, 0);
  // --list prints each filter with its parameters in the same Name:Param= form that --apply
  // accepts.
  EXPECT_TRUE(List.Out.contains("TGR32_GammaFilter:Gamma=")) << List.Out.toStdString();
}

// Photos named in any way at all are all packed: with names like these the archive used to hold one
// photo of three, and the project opened with two empty cells.
TEST_F(Cli, GridPacksEveryPhotoWhateverItIsCalled) {
  // The copies have names with spaces and dots, with a non-Latin name and a trailing tilde, and
  // with a plain extension.
  ASSERT_TRUE(QFile::copy(Red, Path("wine v1.2 final")));
  ASSERT_TRUE(QFile::copy(Green, Path("закат.JPEG~")));
  ASSERT_TRUE(QFile::copy(Blue, Path("life.jpg")));
  const QString Project = Path("odd.cpf");
  const TRun Grid = Run({"grid", "wine v1.2 final", "закат.JPEG~", "life.jpg", "-o", Project, "--cols", "3", "--rows",
                         "1", "--background", "#000000"});
  ASSERT_EQ(Grid.Code, 0) << Grid.Err.toStdString();
  // The photos are gone on the machine that opens the project: only the archive shows them.
  for (const char* Name : {"wine v1.2 final", "закат.JPEG~", "life.jpg", "red.png", "green.png", "blue.jpg"})
    ASSERT_TRUE(QFile::remove(Path(QString::fromUtf8(Name))));
  const QString Png = Path("odd.png");
  const TRun Render = Run({"render", Project, "-o", Png, "--dpi", "25,4"});
  ASSERT_EQ(Render.Code, 0) << Render.Err.toStdString();
  const QImage I(Png);
  ASSERT_FALSE(I.isNull());
  const QRgb Expected[] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(20, 40, 210)};
  for (int Cell = 0; Cell < 3; ++Cell) {
    SCOPED_TRACE(Cell);
    // Samples the middle of each of the three cells on the centre row. The tolerance of 12 allows
    // for the JPEG blue and for resampling.
    const QColor C = I.pixelColor(int((Cell + 0.5) / 3 * I.width()), I.height() / 2);
    EXPECT_NEAR(C.red(), qRed(Expected[Cell]), 12);
    EXPECT_NEAR(C.green(), qGreen(Expected[Cell]), 12);
    EXPECT_NEAR(C.blue(), qBlue(Expected[Cell]), 12);
  }
}

}  // namespace
}  // namespace mozaro::test
