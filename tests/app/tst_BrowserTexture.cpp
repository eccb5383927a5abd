// The texture browser: what OK, Cancel and a double click hand over, pictures that cannot be read,
// the shipped texture tiles, and how the window looks and speaks.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

#include "app/dialogs/BrowserTexture.h"
#include "app/lang/LanguageStartup.h"
#include "app/view/ThumbnailLoader.h"
#include "app/view/ThumbnailView.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"
#include "storage/TManagerFolder.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Child;
using mozaro::test::WhenModal;

namespace {

constexpr int LoadTimeoutMs = 20000;

bool WritePicture(const QString& File, QColor Colour) {
  QDir().mkpath(QFileInfo(File).path());
  QImage Image(64, 64, QImage::Format_RGB32);
  Image.fill(Colour);
  return Image.save(File);
}

bool WriteBroken(const QString& File) {
  QDir().mkpath(QFileInfo(File).path());
  QFile F(File);
  return F.open(QIODevice::WriteOnly) && F.write("\xFF\xD8\xFF not a picture") > 0;
}

ThumbnailView* Gallery(QWidget* W) { return Child<ThumbnailView>(W, QStringLiteral("WGalleryImage")); }
ThumbnailView* Custom(QWidget* W) { return Child<ThumbnailView>(W, QStringLiteral("WCustomImage")); }
QTabWidget* Tabs(QWidget* W) { return Child<QTabWidget>(W, QStringLiteral("WTabs")); }
QPushButton* Ok(QWidget* W) { return Child<QPushButton>(W, QStringLiteral("WOk")); }

bool WaitLoaded(ThumbnailView* View) {
  return QTest::qWaitFor([View] { return View->PendingCount() == 0; }, LoadTimeoutMs);
}

/// Clicks the thumbnail of Row as the user does (once the view has laid it out).
bool ClickThumbnail(ThumbnailView* View, int Row, bool Double = false) {
  const QModelIndex Index = View->model()->index(Row, 0);
  if (!QTest::qWaitFor([&] { return View->visualRect(Index).isValid(); }, LoadTimeoutMs)) return false;
  const QPoint Centre = View->visualRect(Index).center();
  QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, Centre);
  if (Double) {
    QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, Centre);
    QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, Centre);
  }
  return true;
}

/// The most different pair of neighbouring columns (or rows) inside Image, and the pair the tile's
/// wrap-around makes (last and first), as mean grey differences.
std::pair<double, double> EdgeDifferences(const QImage& Image, bool Vertical) {
  const QImage G = Image.convertToFormat(QImage::Format_Grayscale8);
  const int Along = Vertical ? G.height() : G.width();
  const int Across = Vertical ? G.width() : G.height();
  const auto Grey = [&](int A, int B) { return Vertical ? int(G.constScanLine(A)[B]) : int(G.constScanLine(B)[A]); };
  const auto Between = [&](int A1, int A2) {
    double Sum = 0;
    for (int B = 0; B < Across; ++B) Sum += std::abs(Grey(A1, B) - Grey(A2, B));
    return Sum / Across;
  };
  double Inside = 0;
  for (int A = 0; A + 1 < Along; ++A) Inside = std::max(Inside, Between(A, A + 1));
  return {Inside, Between(Along - 1, 0)};
}

}  // namespace

class TBrowserTextureTest : public QObject {
  Q_OBJECT

  QString FUserTextures;
  QString FPictures;

  /// Runs the browser at a fixed size; Action gets the open window. A window Action leaves open is
  /// cancelled (and LeftOpen says so), so a failing check never hangs the run.
  bool Run(QString& Name, const std::function<void(TWBrowserTexture*)>& Action, bool* LeftOpen = nullptr) {
    TWBrowserTexture Browser;
    Browser.resize(720, 480);
    bool Open = false;
    const auto Watch = WhenModal(QStringLiteral("WBrowserTexture"), [&](QWidget* W) {
      Action(static_cast<TWBrowserTexture*>(W));
      Open = W->isVisible();
      if (Open) static_cast<QDialog*>(W)->reject();
    });
    Name = QStringLiteral("not touched");
    const bool Result = Browser.ExecuteShow(Name);
    if (!Watch->Handled) qWarning("the texture browser did not open");
    if (LeftOpen) *LeftOpen = Open;
    return Result;
  }

 private slots:
  void initTestCase() {
    SetupDataFolders();
    FUserTextures = ManagerFolder().AdvanceFolder().value(0) + QStringLiteral("Texture/");
    FPictures = QDir::homePath() + QStringLiteral("/Pictures");
    QVERIFY(QDir().mkpath(FPictures));
    QVERIFY(WritePicture(FPictures + QStringLiteral("/blue.png"), Qt::blue));
    QVERIFY(WritePicture(FPictures + QStringLiteral("/green.png"), Qt::green));
    QVERIFY(WritePicture(FPictures + QStringLiteral("/red.png"), Qt::red));
  }
  void init() {
    QDir(FUserTextures).removeRecursively();
    ThumbnailLoader::ClearCache();
  }
  void cleanup() { QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty()); }

  // However the window is left without OK, nothing is handed over.
  void CancelHandsOverNothing_data() {
    QTest::addColumn<int>("How");
    QTest::newRow("Отмена") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("title bar close") << 2;
  }
  void CancelHandsOverNothing() {
    QFETCH(int, How);
    QString Name;
    bool Selected = false;
    bool LeftOpen = true;
    const bool Chosen = Run(
        Name,
        [&](TWBrowserTexture* W) {
          Selected = ClickThumbnail(Gallery(W), 0) && Ok(W)->isEnabled();
          if (How == 0) mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
          if (How == 1) QTest::keyClick(W, Qt::Key_Escape);
          if (How == 2) mozaro::test::CloseWindow(W);
        },
        &LeftOpen);
    QVERIFY(Selected);
    QVERIFY(!LeftOpen);
    QVERIFY(!Chosen);
    QCOMPARE(Name, QString());
  }

  // The gallery lists the user's textures before the shipped ones; the tree starts at Pictures;
  // OK is enabled exactly when the active tab's view has a selection, and hands over that file.
  void OkFollowsTheActiveTabsSelection() {
    const QString Mine = FUserTextures + QStringLiteral("zz mine.png");
    QVERIFY(WritePicture(Mine, Qt::yellow));
    const int Shipped = int(QDir(QStringLiteral(MOZARO_DATA_DIR "/Texture")).entryList({QStringLiteral("*.jpg")}, QDir::Files).size());
    QStringList GalleryFiles;
    QString Folder;
    QList<bool> OkStates;
    QString Name;
    bool Chosen = Run(Name, [&](TWBrowserTexture* W) {
      WaitLoaded(Gallery(W));
      GalleryFiles = Gallery(W)->Files();
      Folder = W->CustomFolder();
      OkStates << Ok(W)->isEnabled();                             // nothing chosen
      ClickThumbnail(Gallery(W), 1);
      OkStates << Ok(W)->isEnabled();                             // a gallery texture
      Tabs(W)->setCurrentIndex(1);
      OkStates << Ok(W)->isEnabled();                             // the folder view has none
      ClickThumbnail(Custom(W), 2);
      OkStates << Ok(W)->isEnabled();                             // red.png
      QTest::mouseClick(Custom(W)->viewport(), Qt::LeftButton, {}, Custom(W)->viewport()->rect().bottomRight() - QPoint(5, 5));
      OkStates << Ok(W)->isEnabled();                             // a press beside the thumbnails
      ClickThumbnail(Custom(W), 1);
      Tabs(W)->setCurrentIndex(0);
      OkStates << Ok(W)->isEnabled();                             // back to the gallery's choice
      Tabs(W)->setCurrentIndex(1);
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    QCOMPARE(GalleryFiles.size(), Shipped + 1);
    QCOMPARE(GalleryFiles.value(0), Mine);
    QCOMPARE(QFileInfo(GalleryFiles.value(1)).path(), QDir(QStringLiteral(MOZARO_DATA_DIR "/Texture")).absolutePath());
    QCOMPARE(Folder, QDir::cleanPath(FPictures));
    QCOMPARE(OkStates, (QList<bool>{false, true, false, true, false, true}));
    QVERIFY(Chosen);
    QCOMPARE(Name, FPictures + QStringLiteral("/green.png"));

    Chosen = Run(Name, [&](TWBrowserTexture* W) {
      Custom(W)->setCurrentIndex(Custom(W)->model()->index(0, 0));  // the other tab's choice does not count
      ClickThumbnail(Gallery(W), 0);
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    QVERIFY(Chosen);
    QCOMPARE(Name, Mine);
  }

  // Another folder chosen in the tree shows its pictures, and a picture of it can be chosen.
  void AnotherFolderFillsTheFolderView() {
    const QString Other = QDir::homePath() + QStringLiteral("/Textures/Stone");
    QVERIFY(WritePicture(Other + QStringLiteral("/granite.png"), Qt::gray));
    QStringList Before, After;
    QString Name;
    const bool Chosen = Run(Name, [&](TWBrowserTexture* W) {
      Tabs(W)->setCurrentIndex(1);
      Before = Custom(W)->Files();
      auto* Tree = Child<QTreeView>(W, QStringLiteral("WCustomDirectory"));
      auto* Folders = qobject_cast<QFileSystemModel*>(Tree->model());
      Tree->setCurrentIndex(Folders->index(Other));
      After = Custom(W)->Files();
      ClickThumbnail(Custom(W), 0);
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    QCOMPARE(Before.size(), 3);
    QCOMPARE(After, QStringList{Other + QStringLiteral("/granite.png")});
    QVERIFY(Chosen);
    QCOMPARE(Name, Other + QStringLiteral("/granite.png"));
  }

  void DoubleClickIsOk() {
    QString Name;
    bool LeftOpen = true;
    const bool Chosen = Run(
        Name,
        [&](TWBrowserTexture* W) {
          Tabs(W)->setCurrentIndex(1);
          ClickThumbnail(Custom(W), 0, /*Double=*/true);
        },
        &LeftOpen);
    QVERIFY(!LeftOpen);
    QVERIFY(Chosen);
    QCOMPARE(Name, FPictures + QStringLiteral("/blue.png"));
  }

  // A picture that cannot be read is left out of both views, and OK on it before its thumbnail came
  // keeps the window open without it.
  void AnUnreadableFileIsNoChoice() {
    const QString BrokenMine = FUserTextures + QStringLiteral("broken.jpg");
    QVERIFY(WriteBroken(BrokenMine));
    QVERIFY(WritePicture(FUserTextures + QStringLiteral("fine.png"), Qt::cyan));
    const QString Folder = QDir::homePath() + QStringLiteral("/Mixed");
    const QString Broken = Folder + QStringLiteral("/a broken.png");
    QVERIFY(WriteBroken(Broken));
    QVERIFY(WritePicture(Folder + QStringLiteral("/b fine.png"), Qt::magenta));

    QStringList GalleryFiles, FolderFiles;
    bool StayedOpen = false, OkAfter = true, Selectable = false;
    QString Name;
    bool LeftOpen = false;
    const bool Chosen = Run(
        Name,
        [&](TWBrowserTexture* W) {
          Tabs(W)->setCurrentIndex(1);
          // Chosen at once, before the thumbnail could arrive: OK has to look at the file itself.
          W->SetCustomFolder(Folder);
          Custom(W)->setCurrentIndex(Custom(W)->model()->index(0, 0));
          Selectable = Ok(W)->isEnabled() && Custom(W)->FileAt(0) == Broken;
          mozaro::test::ClickButton(W, QStringLiteral("WOk"));
          StayedOpen = W->isVisible();
          OkAfter = Ok(W)->isEnabled();
          WaitLoaded(Custom(W));
          WaitLoaded(Gallery(W));
          FolderFiles = Custom(W)->Files();
          GalleryFiles = Gallery(W)->Files();
        },
        &LeftOpen);
    QVERIFY(Selectable);
    QVERIFY(StayedOpen);
    QVERIFY(LeftOpen);
    QVERIFY(!OkAfter);
    QVERIFY(!Chosen);
    QCOMPARE(Name, QString());
    QCOMPARE(FolderFiles, QStringList{Folder + QStringLiteral("/b fine.png")});
    QVERIFY(!GalleryFiles.contains(BrokenMine));
    QCOMPARE(GalleryFiles.value(0), FUserTextures + QStringLiteral("fine.png"));
  }

  // The shipped gallery: at least twenty tiles under spoken names, each named in the licence file,
  // small, and our own drawn ones continue across their edges.
  void ShippedTilesAreNamedLicensedAndSeamless() {
    const QDir Data(QStringLiteral(MOZARO_DATA_DIR "/Texture"));
    QFile Licence(Data.filePath(QStringLiteral("COPYING")));
    QVERIFY(Licence.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Licence.readAll());
    QVERIFY(Text.contains(QStringLiteral("License: CC0-1.0")));
    const QStringList Files = Data.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QStringList Tiles;
    qint64 Bytes = 0;
    for (const QString& File : Files) {
      if (File == QStringLiteral("COPYING")) continue;
      Tiles << File;
      Bytes += QFileInfo(Data.filePath(File)).size();
      QVERIFY2(Text.contains(QFileInfo(File).completeBaseName()), qPrintable(File + QStringLiteral(" is not in COPYING")));
      QVERIFY2(!File.contains(u'_') && File.at(0).isUpper(), qPrintable(File));
      const QImage Tile(Data.filePath(File));
      QVERIFY2(!Tile.isNull(), qPrintable(File));
      QVERIFY2(std::max(Tile.width(), Tile.height()) <= 512, qPrintable(File));
    }
    QVERIFY2(Tiles.size() >= 20, qPrintable(Tiles.join(u", ")));
    QVERIFY2(Bytes < 1024 * 1024, qPrintable(QString::number(Bytes)));

    // Where a tile does not wrap, its last and first columns (rows) differ more than any two
    // neighbours inside it.
    const QStringList Ours{QStringLiteral("Wood"),    QStringLiteral("Linen"), QStringLiteral("Marble"),
                           QStringLiteral("Brick"),   QStringLiteral("Sand"),  QStringLiteral("Leather"),
                           QStringLiteral("Denim"),   QStringLiteral("Sky")};
    for (const QString& Title : Ours) {
      const QImage Tile(Data.filePath(Title + QStringLiteral(".jpg")));
      QVERIFY2(!Tile.isNull(), qPrintable(Title));
      for (const bool Vertical : {false, true}) {
        const auto [Inside, Seam] = EdgeDifferences(Tile, Vertical);
        QVERIFY2(Seam <= Inside * 1.1 + 1,
                 qPrintable(QStringLiteral("%1 %2: seam %3, inside at most %4")
                                .arg(Title, Vertical ? QStringLiteral("top/bottom") : QStringLiteral("left/right"))
                                .arg(Seam)
                                .arg(Inside)));
      }
      // The check itself tells a tile cut out of the middle of a smooth one from a whole one.
      if (Title == QStringLiteral("Sky")) {
        const QImage Cut = Tile.copy(Tile.width() / 5, Tile.height() / 5, Tile.width() * 3 / 5, Tile.height() * 3 / 5);
        const auto [Inside, Seam] = EdgeDifferences(Cut, false);
        QVERIFY(Seam > Inside * 1.1 + 1);
      }
    }
  }

  void LooksAsItDid() {
    mozaro::test::UsePlainLook();
    QVERIFY(WritePicture(FUserTextures + QStringLiteral("mine.png"), QColor(240, 200, 40)));
    QString Name, Report;
    bool Matches = false;
    QStringList Unnamed;
    Run(Name, [&](TWBrowserTexture* W) {
      WaitLoaded(Gallery(W));
      ClickThumbnail(Gallery(W), 0);
      Matches = mozaro::test::MatchesGolden(mozaro::test::GrabWindow(W), QStringLiteral("BrowserTexture"), &Report);
      mozaro::test::SaveScreenshot(W, QStringLiteral("BrowserTexture"));
      Unnamed = mozaro::test::ControlsWithoutAccessibleName(W);
      Tabs(W)->setCurrentIndex(1);
      WaitLoaded(Custom(W));
      Unnamed += mozaro::test::ControlsWithoutAccessibleName(W);
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY2(Matches, qPrintable(Report));
    QCOMPARE(Unnamed.join(u", "), QString());
  }

  void SpeaksEnglish() {
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    QStringList Russian;
    QString Name;
    Run(Name, [&](TWBrowserTexture* W) {
      WaitLoaded(Gallery(W));
      Russian = mozaro::test::CyrillicTexts(W);
      mozaro::test::SaveScreenshot(W, QStringLiteral("BrowserTexture-english"));
      Tabs(W)->setCurrentIndex(1);
      WaitLoaded(Custom(W));
      ClickThumbnail(Custom(W), 1);
      mozaro::test::SaveScreenshot(W, QStringLiteral("BrowserTexture-english-folders"));
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QCOMPARE(Russian.join(u"\n"), QString());
  }
};

MOZARO_APP_TEST_MAIN(TBrowserTextureTest)
#include "tst_BrowserTexture.moc"
