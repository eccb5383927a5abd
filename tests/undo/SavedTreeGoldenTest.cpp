// The trees the program writes, byte for byte: a project that sets every stored property of every
// layer kind and component to a value of its own, and every shipped template and layout as they
// open and save again, against the trees committed under tests/golden/engine. A change of a tag's
// name, order or value format shows here as a diff. MOZARO_UPDATE_GOLDEN=1 rewrites the files.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "UndoSequence.h"
#include "components/TGR32_FrameBitmap.h"
#include "components/TGR32_Gradient.h"
#include "engine/TGR32_CropLayer.h"
#include "engine/THeadlessHost.h"
#include "startup/MozaroStartup.h"

namespace mozaro::test {
namespace {

// MOZARO_GOLDEN_DIR is a string macro given at build time. The engine goldens sit in its "engine"
// subfolder.
QString GoldenPath(const QString& Name) {
  return QDir(QStringLiteral(MOZARO_GOLDEN_DIR)).filePath(QStringLiteral("engine/") + Name);
}

/// Compares Actual with the golden file Name (or writes it when MOZARO_UPDATE_GOLDEN=1).
void ExpectGolden(const QString& Name, const QByteArray& Actual) {
  const QString Path = GoldenPath(Name);
  // Only the exact value "1" writes the file. That run makes no comparison and passes unless the
  // open fails.
  if (qEnvironmentVariable("MOZARO_UPDATE_GOLDEN") == u"1") {
    QFile Out(Path);
    // An ASSERT inside a void helper only returns from the helper. The calling test goes on, with
    // the failure recorded.
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
    Out.write(Actual);
    return;
  }
  QFile In(Path);
  ASSERT_TRUE(In.open(QIODevice::ReadOnly)) << Path.toStdString() << " (MOZARO_UPDATE_GOLDEN=1 writes it)";
  const QByteArray Expected = In.readAll();
  // The bytes are identical, so there is nothing to report.
  if (Expected == Actual) return;
  // The first differing line says which tag moved or changed.
  const QList<QByteArray> E = Expected.split('\n'), A = Actual.split('\n');
  qsizetype Line = 0;
  while (Line < E.size() && Line < A.size() && E[Line] == A[Line]) ++Line;
  ADD_FAILURE() << Name.toStdString() << " differs at line " << Line + 1 << ":\n  golden: "
                << (Line < E.size() ? E[Line].toStdString() : "(end)")
                << "\n  now:    " << (Line < A.size() ? A[Line].toStdString() : "(end)");
}

class SavedTreeGolden : public ::testing::Test {
 protected:
  // MozaroStartup runs once for the suite, before any case.
  static void SetUpTestSuite() { MozaroStartup(); }

  void SetUp() override {
    ASSERT_TRUE(Temp.isValid());
    // Each case writes its own photo into a fresh temporary folder. An empty path means writing
    // failed, and the case stops.
    Image = WriteSequencePhoto(Temp.path());
    ASSERT_FALSE(Image.isEmpty());
  }

  // Every gradient property gets a value of its own, so each one appears in the saved tree.
  static void Gradient(TGR32_Gradient& G) {
    G.SetColors({0xFF102030u, 0x80405060u, 0xFFA0B0C0u});
    G.SetStyle(TGR32_GradientStyle(3));
    G.SetShift(0.25f);
    G.SetAngle(33.5f);
    G.SetReverse(true);
  }

  // The properties every layer shares, its shadow included, get distinct values, so a change of
  // format in any of their tags changes the output.
  static void Base(TGR32_CoreLayer& L, const QString& Caption, float Angle) {
    L.SetCaption(Caption);
    L.SetLocation(TFloatRect{40, 30, 260, 190});
    L.SetAngle(Angle);
    L.SetMasterAlpha(200);
    TGR32_SoftShadow& S = L.Shadow();
    S.SetEnable(true);
    S.SetAngle(12.5f);
    S.SetLength(1.75f);
    S.SetSmooth(3.5f);
    S.SetColor(0xC0112233u);
  }

  QTemporaryDir Temp;
  QString Image;
  THeadlessHost Host{TPoint{440, 340}, TPoint{1920, 1200}};
};

TEST_F(SavedTreeGolden, EveryPropertyOfEveryKind) {
  TGR32_QvoProjectView Project(&Host);
  TGR32_CorePage& Page = Project.Pages().CreatePage();
  Project.SetActivePage(&Page);
  Page.SetCaption(QStringLiteral("Every property"));

  Base(Page.Layers().Add<TGR32_CoreLayer>(), QStringLiteral("Core"), 10);
  Base(Page.Layers().Add<TGR32_CropLayer>(), QStringLiteral("Crop"), 0);

  auto& Clip = Page.Layers().Add<TGR32_ClipartLayer>();
  Base(Clip, QStringLiteral("Clip-art"), 350);
  Clip.SetFlipX(true);
  Clip.Picture().SetName(Image);
  Clip.SetMaskEnable(true);
  Clip.Mask().SetName(Image);

  auto& Photo = Page.Layers().Add<TGR32_PictureLayer>();
  Base(Photo, QStringLiteral("Photo"), -20);
  Photo.SetFlipY(true);
  Photo.SetOrder(TGR32_PictureLayerOrder(1));
  Photo.SetAutoCrop(false);
  Photo.SetCropRect(TFloatRect{0.125f, 0.25f, 0.75f, 0.875f});
  Photo.Picture().SetName(Image);
  Photo.SetContureEnable(true);
  Photo.SetContureSize(TRect{1, 2, 3, 4});
  Photo.SetContureColor(0xFF445566u);
  TGR32_FrameBitmap& Frame = Photo.Frame();
  Frame.SetTypes(TGR32_FrameBitmapType::fbtExt);
  Frame.SetEnable(true);
  Frame.SetRect(TFloatRect{0.1f, 0.2f, 0.3f, 0.4f});
  Frame.SetSize(0.15f);

  auto& Text = Page.Layers().Add<TGR32_TextLayer>();
  Base(Text, QStringLiteral("Text"), 5);
  Text.SetStretch(false);
  TGR32_Text& T = Text.Text();
  T.SetText(QStringLiteral("Two\nlines"));
  T.SetFontName(QStringLiteral("DejaVu Serif"));
  T.SetFontHeight(41.5f);
  T.SetFontStyle(TFontStyles{TFontStyle::fsBold, TFontStyle::fsUnderline});
  T.SetFontScale(TFloatPoint{1.25f, 0.75f});
  T.SetFontSkew(TFloatPoint{0.125f, 0});
  T.SetCoreAngle(7.5f);
  T.SetCoreLineOffset(0.375f);
  T.SetCoreHAlign(TGR32_TextHAlign::tahRight);
  T.SetCoreVAlign(TGR32_TextVAlign::tavBottom);
  T.SetFillMode(TGR32_TextFillMode::tfmGradient);
  T.SetFillSolid(0xFF778899u);
  T.SetFillTextureScale(55);
  T.SetContureEnable(true);
  T.SetContureLength(2.5f);
  T.SetContureColor(0xFFAA0011u);
  Gradient(T.FillGradient());

  // Two shape layers: a star with a gradient fill and an oval with a solid fill, so both builders
  // and both fill modes are written.
  for (int Mode = 0; Mode < 2; ++Mode) {
    auto& Shape = Page.Layers().Add<TGR32_ShapeLayer>();
    Base(Shape, QStringLiteral("Shape %1").arg(Mode), 45);
    TGR32_Shape& S = Shape.Shape();
    if (Mode == 0)
      S.CreateBuilder<TGR32_StarShape>();
    else
      S.CreateBuilder<TGR32_OvalShape>();
    S.SetCoreAngle(15);
    S.SetFillMode(Mode == 0 ? TGR32_ShapeFillMode::sfmGradient : TGR32_ShapeFillMode::sfmSolid);
    S.SetFillSolid(0xFF00AA55u);
    S.SetFillTextureScale(80);
    S.SetContureEnable(true);
    S.SetContureType(TGR32_ShapeContureType::sctDashed);
    S.SetContureLength(4.25f);
    S.SetContureColor(0xFF5500AAu);
    Gradient(S.FillGradient());
  }

  auto& Curve = Page.Layers().Add<TGR32_CurveLayer>();
  Base(Curve, QStringLiteral("Curve"), 0);
  Curve.Curve().SetPoints(TArrayOfFloatPoint{{0, 0}, {120, 40}, {60, 100}}, true);

  // ProjectSnapshot gives the project's saved tree as bytes, which are compared with the golden
  // file.
  ExpectGolden(QStringLiteral("every-property.son"), ProjectSnapshot(Project));
}

TEST_F(SavedTreeGolden, ShippedTemplatesOpenAndSaveAgainUnchanged) {
  const QDir Data(QStringLiteral(MOZARO_DATA_DIR));
  QStringList Archives;
  // Searches the data folder and its subfolders for .ctf and .cpf archives.
  QDirIterator It(Data.path(), {QStringLiteral("*.ctf"), QStringLiteral("*.cpf")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) Archives.append(Data.relativeFilePath(It.next()));
  // Sorting makes the concatenated output independent of the order in which the directory iterator
  // returns files.
  Archives.sort();
  // Without archives the output would be empty and could match an empty golden, so an empty list
  // fails the test.
  ASSERT_FALSE(Archives.isEmpty());
  QByteArray All;
  for (const QString& Name : Archives) {
    // SCOPED_TRACE adds the archive name to any failure inside this loop pass.
    SCOPED_TRACE(Name.toStdString());
    TGR32_QvoProjectView Project(&Host);
    // An archive that fails to load stops the test and reports the project's LastError.
    ASSERT_TRUE(Project.Load(Data.filePath(Name), true)) << Project.LastError().toStdString();
    // Each tree is preceded by a "# name" line, so a reported differing line can be traced back to
    // its archive.
    All += "# " + Name.toUtf8() + '\n' + ProjectSnapshot(Project) + '\n';
  }
  ExpectGolden(QStringLiteral("shipped-templates.son"), All);
}

}  // namespace
}  // namespace mozaro::test
