// Saving never loses a photo silently (SV-13, AR-11): whatever the used files are called and wherever
// they live, every one of them goes into the archive, or is named in the missing-files report; the
// saved project opens and renders the same on a machine that has none of them.
#include "ReliabilityFixture.h"

#include <QTemporaryDir>

#include "engine/TGR32_PictureLayer.h"
#include "raster/TBitmap32.h"

namespace mozaro::test {
namespace {

class SaveRows : public ReliabilityTest {
 protected:
  QString UserData() const { return ManagerFolder().AdvanceFolder().first(); }

  /// An image of one colour with a darker square in a corner, so that mix-ups of pictures, turns
  /// and crops all show, as JPEG or PNG bytes.
  static QByteArray Photo(QRgb Color, const char* Format) {
    QImage I(48, 36, QImage::Format_RGB32);
    I.fill(Color);
    for (int Y = 0; Y < 12; ++Y)
      for (int X = 0; X < 12; ++X) I.setPixel(X, Y, qRgb(qRed(Color) / 3, qGreen(Color) / 3, qBlue(Color) / 3));
    QByteArray B;
    QBuffer Buffer(&B);
    Buffer.open(QIODevice::WriteOnly);
    I.save(&Buffer, Format, 100);
    return B;
  }

  static QString Write(const QString& Path, const QByteArray& Bytes) {
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
    F.write(Bytes);
    return Path;
  }

  /// One page with one picture layer per file, side by side.
  void Build(const QStringList& Files) {
    TGR32_CorePage& Page = Project->Pages().CreatePage();
    Project->SetActivePage(&Page);
    const float W = float(Page.Width()) / float(Files.size());
    for (qsizetype I = 0; I < Files.size(); ++I) {
      auto& L = Page.Layers().Add<TGR32_PictureLayer>();
      L.Picture().SetName(Files[I]);
      L.SetLocation(TFloatRect{W * float(I), 0, W * float(I + 1), float(Page.Height())});
    }
  }

  /// The active page drawn at 1/4 size.
  QImage Render() {
    TGR32_CorePage* Page = Project->ActivePage();
    EXPECT_NE(Page, nullptr);
    if (!Page) return {};
    TBitmap32 Out(Page->Width() / 4, Page->Height() / 4);
    Out.Clear(0);
    Page->PaintTo(Out, Out.BoundsRect());
    return QImage(reinterpret_cast<const uchar*>(Out.Bits()), Out.Width(), Out.Height(), QImage::Format_ARGB32).copy();
  }

  /// The contents of every file in an archive, unpacked into a scratch folder.
  static QList<QByteArray> Contents(const QString& Archive, QStringList* Names = nullptr) {
    QTemporaryDir Scratch;
    const TArchiveResult R = ExtractArchive(Archive, Scratch.path());
    EXPECT_TRUE(R.Ok()) << R.Reason.toStdString();
    QList<QByteArray> All;
    for (const QString& Name : R.Names) {
      QFile F(Scratch.filePath(Name));
      EXPECT_TRUE(F.open(QIODevice::ReadOnly));
      All.append(F.readAll());
    }
    if (Names) *Names = R.Names;
    return All;
  }
};

// Every used file goes in whatever it is called, the user's own data-folder files under their name
// relative to that folder (when that name can be an archive name), and the project renders the same
// once the sources and the user's data folder are gone.
TEST_F(SaveRows, SV13_AwkwardNamesAreAllPackedAndRenderTheSameOnACleanDataFolder) {
  struct TSource {
    QString Path;
    const char* Format;
    QString StoredAs;  // expected archive name; empty: a generated one
  };
  const QString Long = QString(180, u'n');
  const std::vector<TSource> Sources = {
      {Work(QStringLiteral("wine v1.2 final")), "JPEG", {}},
      {Work(QStringLiteral("закат.JPEG~")), "JPEG", {}},
      {Work(QStringLiteral("life.jpg")), "JPEG", {}},
      {Work(QStringLiteral("UPPER.PNG")), "PNG", {}},
      {Work(QStringLiteral("no extension")), "PNG", {}},
      {Work(QStringLiteral("many.dots.in...name.")), "PNG", {}},
      {Work(Long + QStringLiteral(".") + Long.left(30)), "PNG", {}},
      {Work(QStringLiteral("tilde~")), "JPEG", {}},
      {UserData() + QStringLiteral("Clipart/Mine/mine.jpg"), "JPEG", QStringLiteral("Clipart/Mine/mine.jpg")},
      {UserData() + QStringLiteral("Clipart/Моё/фото 1.png"), "PNG", {}},
  };
  QStringList Files;
  QList<QByteArray> Bytes;
  for (qsizetype I = 0; I < qsizetype(Sources.size()); ++I) {
    const QRgb Color = qRgb(int(40 + 20 * I), int(200 - 15 * I), int(60 + 17 * I));
    Bytes.append(Photo(Color, Sources[size_t(I)].Format));
    Files.append(Write(Sources[size_t(I)].Path, Bytes.last()));
  }
  Build(Files);
  const QImage Reference = Render();
  ASSERT_TRUE(MissingFileList().isEmpty()) << MissingFileList().join(u'\n').toStdString();

  const QString Saved = Work(QStringLiteral("odd.cpf"));
  ASSERT_TRUE(Project->Save(Saved, true)) << Project->LastError().toStdString();
  EXPECT_TRUE(MissingFileList().isEmpty()) << MissingFileList().join(u'\n').toStdString();
  QStringList Names;
  const QList<QByteArray> Packed = Contents(Saved, &Names);
  ASSERT_EQ(Packed.size(), qsizetype(Sources.size()) + 1) << Names.join(u' ').toStdString();
  for (qsizetype I = 0; I < qsizetype(Sources.size()); ++I) {
    SCOPED_TRACE(Sources[size_t(I)].Path.toStdString());
    EXPECT_TRUE(Packed.contains(Bytes[I]));
    if (!Sources[size_t(I)].StoredAs.isEmpty()) {
      EXPECT_TRUE(Names.contains(Sources[size_t(I)].StoredAs)) << Names.join(u' ').toStdString();
    }
  }

  // Another machine: none of the sources, an empty user data folder, a fresh view.
  for (const QString& F : Files) ASSERT_TRUE(QFile::remove(F));
  ASSERT_TRUE(QDir(UserData()).removeRecursively());
  Project = std::make_unique<TGR32_QvoProjectView>(&Host);
  Project->Loaded();
  ClearMissingFileList();
  ASSERT_TRUE(LoadChecked(Saved)) << Project->LastError().toStdString();
  EXPECT_EQ(Render(), Reference);
  EXPECT_TRUE(MissingFileList().isEmpty()) << MissingFileList().join(u'\n').toStdString();
}

// Rule d: a used file that cannot be packed never fails the save; the missing-files report names it
// and its reference stays in the tree.
TEST_F(SaveRows, SV13_FilesThatCannotBePackedAreReportedAndTheSaveSucceeds) {
  const QString Kept = Write(Work(QStringLiteral("kept photo.jpg")), Photo(qRgb(10, 120, 240), "JPEG"));
  const QString Gone = Write(Work(QStringLiteral("gone.jpg")), Photo(qRgb(240, 120, 10), "JPEG"));
  const QString Folder = Write(Work(QStringLiteral("now a folder.png")), Photo(qRgb(20, 220, 20), "PNG"));
  Build({Kept, Gone, Folder});
  ASSERT_TRUE(QFile::remove(Gone));
  ASSERT_TRUE(QFile::remove(Folder));
  ASSERT_TRUE(QDir().mkpath(Folder));
  ClearMissingFileList();

  const QString Saved = Work(QStringLiteral("rest.cpf"));
  ASSERT_TRUE(Project->Save(Saved, true)) << Project->LastError().toStdString();
  EXPECT_TRUE(Project->Saved());
  const QStringList Missing = MissingFileList();
  EXPECT_TRUE(Missing.contains(Gone)) << Missing.join(u'\n').toStdString();
  EXPECT_TRUE(Missing.contains(Folder)) << Missing.join(u'\n').toStdString();
  EXPECT_TRUE(MissingFileReport());
  QStringList Names;
  const QList<QByteArray> Packed = Contents(Saved, &Names);
  ASSERT_EQ(Packed.size(), 2) << Names.join(u' ').toStdString();
  QFile K(Kept);
  ASSERT_TRUE(K.open(QIODevice::ReadOnly));
  EXPECT_TRUE(Packed.contains(K.readAll()));
  // Three layers still name three pictures.
  QTemporaryDir Scratch;
  ASSERT_TRUE(ExtractArchive(Saved, Scratch.path()).Ok());
  QFile Son(Scratch.filePath(QStringLiteral("Project.son")));
  ASSERT_TRUE(Son.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(Son.readAll()).count(QStringLiteral("TGR32_PictureLayer")), 3);
}

// AR-11: a packed user data-folder file opens from the project's own folder, which name resolution
// visits first, even when this machine's user data folder has another file of that name; nothing is
// written outside the view's folder.
TEST_F(SaveRows, AR11_NestedEntriesResolveInsideTheViewFolderFirst) {
  TSonTag Root(QStringLiteral("TGR32_QvoProjectView"));
  Root.Add(QStringLiteral("ActivePage"), QStringLiteral("Page"));
  TSonTag& Page = Root.CreateTag(QStringLiteral("Pages")).CreateTag(QStringLiteral("TGR32_CorePage"));
  Page.Add(QStringLiteral("Caption"), QStringLiteral("Page"));
  TSonTag& Layer = Page.CreateTag(QStringLiteral("Layers")).CreateTag(QStringLiteral("TGR32_PictureLayer"));
  Layer.CreateTag(QStringLiteral("Picture")).Add(QStringLiteral("Name"), QStringLiteral("Clipart/Mine/mine.png"));
  Write(UserData() + QStringLiteral("Clipart/Mine/mine.png"), PngBytes(8, 8, qRgb(0, 0, 255)));
  const QString File =
      PackTree(QStringLiteral("nested.cpf"), Root, {{"Clipart/Mine/mine.png", PngBytes(16, 12, qRgb(255, 0, 0))}});
  ASSERT_TRUE(LoadChecked(File)) << Project->LastError().toStdString();
  ASSERT_NE(Project->ActivePage(), nullptr);
  auto* L = dynamic_cast<TGR32_PictureLayer*>(Project->ActivePage()->Layers().Items(0));
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->Picture().Name(), Project->TempFolder() + QStringLiteral("Clipart/Mine/mine.png"));
  EXPECT_EQ(L->Picture().LoadImageEnSize(L->Picture().Name()), (TPoint{16, 12}));
  EXPECT_TRUE(MissingFileList().isEmpty());
}

}  // namespace
}  // namespace mozaro::test
