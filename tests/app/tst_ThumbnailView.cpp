// The thumbnail list: layout, decoding off the UI thread, cancellation, cache, selection and drags.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QtTest>

#include "../components/TestImages.h"
#include "app/view/GalleryPayload.h"
#include "app/view/ThumbGridLayout.h"
#include "app/view/ThumbnailLoader.h"
#include "app/view/ThumbnailModel.h"
#include "app/view/ThumbnailView.h"
#include "components/TGR32_Bitmap.h"
#include "harness/AppHarness.h"
#include "startup/MozaroStartup.h"

using namespace mozaro;
using namespace mozaro::app;

namespace {

/// A view whose drags are recorded instead of run (a real QDrag waits for a real mouse).
class TRecordingView : public ThumbnailView {
 public:
  // One entry per drag, in the order they were run. When GalleryPayloadOf cannot read a payload
  // from the MIME data, a default TGalleryPayload is recorded instead, so a bad drag still shows
  // up in the count.
  QList<TGalleryPayload> Drags;

 protected:
  // Replaces the real drag so the test sees it at once, with no mouse and no nested event loop.
  // The unique_ptr takes ownership of Data and deletes it after the payload is read. The pixmap is
  // ignored.
  void ExecDrag(QMimeData* Data, const QPixmap&) override {
    const std::unique_ptr<QMimeData> Owned(Data);
    Drags.append(GalleryPayloadOf(*Data).value_or(TGalleryPayload{}));
  }
};

/// Writes Count pictures Prefix000.png … of one colour into Folder; returns their paths.
QStringList WritePictures(const QString& Folder, const QString& Prefix, int Count, QColor Colour) {
  // mkpath lets the folder be new or already there. Names are Prefix plus a three-digit,
  // zero-padded index: Prefix "p" and I = 7 give p007.png. Name order is therefore creation order
  // for up to 1000 files.
  QDir().mkpath(Folder);
  QStringList Files;
  for (int I = 0; I < Count; ++I) {
    QImage Image(240, 160, QImage::Format_RGB32);
    Image.fill(Colour);
    // A black 24 × 16 patch in the top-left corner. Tests sample the colour away from that corner,
    // e.g. (60, 40) of a 100 × 66 thumbnail.
    QPainter(&Image).fillRect(0, 0, 24, 16, Qt::black);
    const QString File = QDir(Folder).filePath(QStringLiteral("%1%2.png").arg(Prefix).arg(I, 3, 10, QChar(u'0')));
    // Any failed save returns an empty list, even if earlier files were written. Callers that
    // compare against the list then fail.
    if (!Image.save(File)) return {};
    Files.append(File);
  }
  return Files;
}

// Sends one synthetic mouse event synchronously to W, with both local and global positions. A move
// with the button held can then be sent on its own. Buttons is the state after the event: a press
// passes LeftButton twice, a release passes NoButton.
void SendMouse(QWidget& W, QEvent::Type Type, QPoint P, Qt::MouseButton Button, Qt::MouseButtons Buttons,
               Qt::KeyboardModifiers Modifiers = {}) {
  QMouseEvent E(Type, QPointF(P), W.mapToGlobal(QPointF(P)), Button, Buttons, Modifiers);
  QCoreApplication::sendEvent(&W, &E);
}

// Centre of a row's cell in viewport coordinates. It is only meaningful once the view has laid
// that row out; the tests wait for a valid visualRect first.
QPoint Centre(const ThumbnailView& View, int Row) { return View.visualRect(View.model()->index(Row, 0)).center(); }

// True for an empty view. Otherwise false as soon as any row is not yet loaded.
bool AllLoaded(const ThumbnailView& View) {
  for (int Row = 0; Row < View.Count(); ++Row)
    if (!View.IsLoaded(Row)) return false;
  return true;
}

}  // namespace

// Every test writes into its own subfolder of the one temporary directory. Files stay until the
// whole run ends, so folder names must not be reused between tests.
class TThumbnailViewTest : public QObject {
  Q_OBJECT
  QTemporaryDir FTemp;
  QString Folder(const QString& Name) const { return FTemp.filePath(Name); }

 private slots:
  // Runs once, before any test slot and before any view is made.
  void initTestCase() {
    MozaroStartup();
    QVERIFY(FTemp.isValid());
  }
  // Empties the thumbnail cache before each test. A folder decoded in an earlier test then cannot
  // come back from the cache and hide a decode.
  void init() { ThumbnailLoader::ClearCache(); }

  void GridFollowsTheDesignedLayout_data() {
    QTest::addColumn<int>("Thumb");
    QTest::addColumn<int>("View");
    QTest::addColumn<int>("ScrollBar");
    QTest::addColumn<int>("Columns");
    QTest::addColumn<int>("Horizontal");
    QTest::addColumn<int>("Vertical");
    // g = 10, a = 320, b = 110: two a row, border 100 div 3 + 5.
    QTest::newRow("gallery") << 100 << 336 << 16 << 0 << 38 << 10;
    // A view exactly one 110-pixel cell wide, with no scroll bar.
    QTest::newRow("exactly one") << 100 << 110 << 0 << 0 << 5 << 10;
    QTest::newRow("none fits") << 100 << 100 << 16 << 1 << 10 << 10;
    QTest::newRow("wizard 150") << 150 << 800 << 0 << 0 << 35 << 15;
    // g = round(2.5) = 2 (halves to even), b = 27: seven a row, border 11 div 8 + 1.
    QTest::newRow("round half even") << 25 << 200 << 0 << 0 << 2 << 2;
  }
  // TThumbGrid is compared whole, so columns and both spacings must all match the row.
  void GridFollowsTheDesignedLayout() {
    QFETCH(int, Thumb);
    QFETCH(int, View);
    QFETCH(int, ScrollBar);
    QFETCH(int, Columns);
    QFETCH(int, Horizontal);
    QFETCH(int, Vertical);
    QCOMPARE(ThumbGridLayout(Thumb, View, ScrollBar), (TThumbGrid{Columns, Horizontal, Vertical}));
  }

  // Thirty good PNGs, one file with a JPEG name but no picture, and one text file. 31 rows are
  // expected, with the broken one ending up failed.
  void ThumbnailsOfAFolderAppearAndReadsNeverFeedTheMissingFiles() {
    const QString Dir = Folder(QStringLiteral("photos"));
    const QStringList Pictures = WritePictures(Dir, QStringLiteral("p"), 30, QColor(30, 160, 60));
    QVERIFY(test::WriteBytes(QDir(Dir).filePath(QStringLiteral("broken.jpg")), QByteArray("\xFF\xD8\xFF no jpeg")));
    QVERIFY(test::WriteBytes(QDir(Dir).filePath(QStringLiteral("notes.txt")), QByteArray("text")));
    // Starts from an empty missing-file list with reporting off. The check at the end then proves
    // that reading the broken file added nothing.
    ClearMissingFileList();
    SetMissingFileReport(false);

    ThumbnailView View;
    View.resize(360, 420);
    QImage Wallpaper(64, 64, QImage::Format_RGB32);
    // Draws a vertical gradient into column 0 only. The next line stretches that one-pixel column
    // over the whole 64 × 64 image, giving horizontal bands.
    for (int Y = 0; Y < 64; ++Y) Wallpaper.setPixel(0, Y, qRgb(40, 40, 60 + 2 * Y));
    QPainter(&Wallpaper).drawImage(QRect(0, 0, 64, 64), Wallpaper.copy(0, 0, 1, 64));
    const QString WallpaperFile = Folder(QStringLiteral("Background.jpg"));
    QVERIFY(Wallpaper.save(WallpaperFile));
    // A wallpaper file that does not exist is refused before the real one is accepted.
    QVERIFY(!View.SetWallpaper(Folder(QStringLiteral("none.jpg"))));
    QVERIFY(View.SetWallpaper(WallpaperFile));
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    // The spy is created before FillFromFolder, so a ThumbnailsLoaded sent during the fill is
    // counted too.
    QSignalSpy Done(&View, &ThumbnailView::ThumbnailsLoaded);
    QCOMPARE(View.FillFromFolder(Dir), 31);  // not the text file
    // broken.jpg sorts before p000.png ('b' before 'p'), so it is row 0 and the good pictures
    // start at row 1.
    QCOMPARE(View.FileAt(0), QDir(Dir).filePath(QStringLiteral("broken.jpg")));
    // Decoding runs off the UI thread; QTRY keeps spinning the event loop for up to 20 s until
    // every row is loaded.
    QTRY_VERIFY_WITH_TIMEOUT(AllLoaded(View), 20000);
    QCOMPARE(View.PendingCount(), 0);
    QVERIFY(Done.count() >= 1);
    QCOMPARE(View.Model().State(0), ThumbnailModel::TThumbState::tsFailed);
    const QImage Thumb = View.Model().Thumbnail(1);
    QCOMPARE(Thumb.size(), QSize(100, 66));  // 240 × 160 fitted into 100 × 100
    // Sampled at (60, 40), well away from the black corner, which shrinks to about 10 × 6 in the
    // thumbnail. A tolerance of 8 allows for scaling.
    QVERIFY(test::Near(Thumb.pixel(60, 40), qRgb(30, 160, 60), 8));
    QVERIFY(MissingFileList().isEmpty());
    QVERIFY(!MissingFileReport());

    // The screenshot is written with row 2 selected, only so it can be looked at. Nothing compares
    // it.
    QDir().mkpath(QStringLiteral(MOZARO_SCREENSHOT_DIR));
    View.selectionModel()->select(View.model()->index(2, 0), QItemSelectionModel::Select);
    QVERIFY(View.grab().save(QStringLiteral(MOZARO_SCREENSHOT_DIR "/ThumbnailView.png")));
  }

  // Asked to, the list leaves out files it cannot read; the rows behind each one move up and still
  // get their own thumbnails, and a choice of an unreadable file is not passed on to a neighbour.
  void UnreadableFilesLeaveTheListWhenAsked() {
    // Twelve files f00 … f11. Those with an index divisible by 3 (0, 3, 6, 9) are broken JPEGs;
    // the other eight are PNGs of colour (I·20, 255 − I·20, 100).
    const QString Dir = Folder(QStringLiteral("mixed"));
    QDir().mkpath(Dir);
    QStringList Readable;
    QList<QColor> Colours;
    for (int I = 0; I < 12; ++I) {
      const QString Base = QDir(Dir).filePath(QStringLiteral("f%1").arg(I, 2, 10, QChar(u'0')));
      if (I % 3 == 0) {
        QVERIFY(test::WriteBytes(Base + QStringLiteral(".jpg"), QByteArray("\xFF\xD8\xFF no jpeg")));
        continue;
      }
      const QColor Colour(I * 20, 255 - I * 20, 100);
      QImage Image(60, 40, QImage::Format_RGB32);
      Image.fill(Colour);
      QVERIFY(Image.save(Base + QStringLiteral(".png")));
      Readable.append(Base + QStringLiteral(".png"));
      Colours.append(Colour);
    }
    ThumbnailView View;
    // Failed decodes now remove their rows. With single selection, at most one file can be chosen.
    View.SetSkipUnreadable(true);
    View.SetMultiSelect(false);
    View.resize(300, 300);
    View.show();
    // All twelve rows exist right after the fill, because nothing has been decoded yet.
    QCOMPARE(View.FillFromFolder(Dir), 12);
    // Chosen before its decode fails: the choice leaves with it and moves to no neighbour.
    View.setCurrentIndex(View.model()->index(0, 0));
    QVERIFY(View.selectionModel()->hasSelection());
    // PendingCount reaching 0 means every decode has arrived and every failed row has been
    // removed.
    QTRY_COMPARE_WITH_TIMEOUT(View.PendingCount(), 0, 20000);
    QCOMPARE(View.Files(), Readable);
    QVERIFY(!View.selectionModel()->hasSelection());
    QVERIFY(AllLoaded(View));
    // Once the four broken rows are gone, row r must show Colours[r]. Row 0, for example, is
    // f01.png in (20, 235, 100), not the colour of whatever sat there before.
    for (int Row = 0; Row < View.Count(); ++Row) {
      QCOMPARE(View.Model().State(Row), ThumbnailModel::TThumbState::tsReady);
      QVERIFY2(test::Near(View.Model().Thumbnail(Row).pixel(10, 10), Colours[Row].rgb(), 8), qPrintable(View.FileAt(Row)));
    }
  }

  void ChangingTheFolderCancelsWhatWasQueued() {
    // 80 red pictures make a queue long enough to still be running when the folder changes.
    const QStringList Red = WritePictures(Folder(QStringLiteral("red")), QStringLiteral("r"), 80, Qt::red);
    const QStringList Blue = WritePictures(Folder(QStringLiteral("blue")), QStringLiteral("b"), 3, Qt::blue);
    ThumbnailView View;
    View.resize(300, 300);
    View.show();
    QStringList Arrived;
    connect(&View, &ThumbnailView::ThumbnailLoaded, this, [&](int, const QString& File) { Arrived.append(File); });
    View.FillFromFolder(Folder(QStringLiteral("red")));
    // Every file of the folder is queued at once by the fill.
    QCOMPARE(View.PendingCount(), 80);
    // Clear empties the queue synchronously; decodes already running are dropped later, when they
    // arrive.
    View.Clear();
    QCOMPARE(View.PendingCount(), 0);
    View.FillFromFolder(Folder(QStringLiteral("blue")));
    QCOMPARE(View.PendingCount(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(AllLoaded(View), 20000);
    // Whatever red decode was still running when the folder changed is dropped on arrival.
    QTRY_COMPARE_WITH_TIMEOUT(View.PendingCount(), 0, 20000);
    QCOMPARE(View.Files(), Blue);
    // Every ThumbnailLoaded that arrived carried a blue file. No red result was passed on to a
    // row.
    for (const QString& File : Arrived) QVERIFY2(Blue.contains(File), qPrintable(File));
    // (50, 40) lies inside a 100 × 66 thumbnail and outside the shrunken black corner.
    for (int Row = 0; Row < 3; ++Row) QVERIFY(test::Near(View.Model().Thumbnail(Row).pixel(50, 40), qRgb(0, 0, 255), 8));
  }

  void ARevisitedFolderComesFromTheCacheUnlessAFileChanged() {
    const QString Dir = Folder(QStringLiteral("cached"));
    const QStringList Files = WritePictures(Dir, QStringLiteral("c"), 5, Qt::yellow);
    ThumbnailView View;
    View.FillFromFolder(Dir);
    QTRY_VERIFY_WITH_TIMEOUT(AllLoaded(View), 20000);
    View.Clear();
    QSignalSpy Done(&View, &ThumbnailView::ThumbnailsLoaded);
    View.FillFromFolder(Dir);
    // The second fill of the unchanged folder is complete synchronously, and ThumbnailsLoaded is
    // sent exactly once.
    QVERIFY(AllLoaded(View));  // at once, no decode
    QCOMPARE(View.PendingCount(), 0);
    QCOMPARE(Done.count(), 1);

    QImage Other(50, 50, QImage::Format_RGB32);
    Other.fill(Qt::cyan);
    // The third file is overwritten with a 50 × 50 cyan square, and its modification time is moved
    // a minute ahead. The change is then seen even when the rewrite lands in the same second as
    // the first decode.
    QVERIFY(Other.save(Files[2]));
    QFile(Files[2]).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    View.Clear();
    View.FillFromFolder(Dir);
    // The other rows come from the cache; only row 2 is queued again.
    QVERIFY(!View.IsLoaded(2));
    QTRY_VERIFY_WITH_TIMEOUT(View.IsLoaded(2), 20000);
    // The new square picture fills the full 100 × 100 box, which proves the result comes from the
    // new file and not from the cache.
    QCOMPARE(View.Model().Thumbnail(2).size(), QSize(100, 100));
  }

  void ExifOrientationIsApplied() {
    const QString Dir = Folder(QStringLiteral("exif"));
    QDir().mkpath(Dir);
    // 160 × 80 with the left half red. Orientation 6 turns it into 80 × 160, which fits into 100 ×
    // 100 as 50 × 100. Red must be at the top (25, 20) and blue at the bottom (25, 80).
    QImage Landscape(160, 80, QImage::Format_RGB32);
    Landscape.fill(Qt::blue);
    QPainter(&Landscape).fillRect(0, 0, 80, 80, Qt::red);  // left half red
    // Orientation 6: shown turned a quarter clockwise, so the left half comes out on top.
    QVERIFY(test::WriteBytes(QDir(Dir).filePath(QStringLiteral("turned.jpg")),
                             test::WithExifOrientation(test::Jpeg(Landscape), 6)));
    ThumbnailView View;
    View.FillFromFolder(Dir);
    QTRY_VERIFY_WITH_TIMEOUT(AllLoaded(View), 20000);
    const QImage Thumb = View.Model().Thumbnail(0);
    QCOMPARE(Thumb.size(), QSize(50, 100));
    QVERIFY(test::Near(Thumb.pixel(25, 20), qRgb(255, 0, 0)));
    QVERIFY(test::Near(Thumb.pixel(25, 80), qRgb(0, 0, 255)));
  }

  void SingleAndExtendedSelection() {
    const QString Dir = Folder(QStringLiteral("select"));
    WritePictures(Dir, QStringLiteral("s"), 6, Qt::gray);
    ThumbnailView View;
    View.resize(400, 400);
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    View.FillFromFolder(Dir);
    // Waits until the sixth row has a cell, i.e. all six are laid out and can be clicked.
    QTRY_VERIFY(View.visualRect(View.model()->index(5, 0)).isValid());
    QWidget* Port = View.viewport();
    // In single selection, a Control click replaces the selection instead of adding to it.
    View.SetMultiSelect(false);
    QTest::mouseClick(Port, Qt::LeftButton, {}, Centre(View, 0));
    QTest::mouseClick(Port, Qt::LeftButton, Qt::ControlModifier, Centre(View, 2));
    QCOMPARE(View.SelectedFiles(), QStringList{View.FileAt(2)});

    View.SetMultiSelect(true);
    QTest::mouseClick(Port, Qt::LeftButton, {}, Centre(View, 0));
    QTest::mouseClick(Port, Qt::LeftButton, Qt::ControlModifier, Centre(View, 2));
    QCOMPARE(View.SelectedFiles(), (QStringList{View.FileAt(0), View.FileAt(2)}));
    // A Shift click from the anchor at row 2 to row 4 takes in rows 3 and 4.
    QTest::mouseClick(Port, Qt::LeftButton, Qt::ShiftModifier, Centre(View, 4));
    QVERIFY(View.SelectedFiles().contains(View.FileAt(3)) && View.SelectedFiles().contains(View.FileAt(4)));
    // A plain click drops every other selected row.
    QTest::mouseClick(Port, Qt::LeftButton, {}, Centre(View, 3));
    QCOMPARE(View.SelectedFiles(), QStringList{View.FileAt(3)});
    // A press on no thumbnail clears the selection.
    QTest::mouseClick(Port, Qt::LeftButton, {}, QPoint(395, 395));
    QVERIFY(View.SelectedFiles().isEmpty());
  }

  void ADragStartsBeyondThreePixelsAndCarriesTheSelection() {
    const QString Dir = Folder(QStringLiteral("drag"));
    WritePictures(Dir, QStringLiteral("d"), 4, Qt::darkGreen);
    TRecordingView View;
    View.resize(400, 400);
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    View.FillFromFolder(Dir);
    QTRY_VERIFY(View.visualRect(View.model()->index(3, 0)).isValid());
    QWidget* Port = View.viewport();
    // Cases of one press, move and release starting from row 1's centre. (3, 3) and (−3, 0) start
    // no drag, while (4, 0) and (0, −4) do. The limit is more than 3 pixels on one axis, not the
    // combined distance: (3, 3) moves 6 in total and still does not drag.
    struct TCase {
      QPoint Move;
      bool Drags;
    };
    for (const TCase& C : {TCase{{3, 3}, false}, TCase{{-3, 0}, false}, TCase{{4, 0}, true}, TCase{{0, -4}, true}}) {
      View.Drags.clear();
      const QPoint From = Centre(View, 1);
      SendMouse(*Port, QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
      // A move carries Qt::NoButton as its own button, with the left button held in the button
      // state.
      SendMouse(*Port, QEvent::MouseMove, From + C.Move, Qt::NoButton, Qt::LeftButton);
      SendMouse(*Port, QEvent::MouseButtonRelease, From + C.Move, Qt::LeftButton, Qt::NoButton);
      QCOMPARE(View.Drags.size(), C.Drags ? 1 : 0);
      if (C.Drags)
        QCOMPARE(View.Drags.first(), (TGalleryPayload{GalleryKind::Photo.toString(), {View.FileAt(1)}}));
    }
    // Two selected photos: pressing one of them keeps both for the drag.
    View.Drags.clear();
    // The payload takes whatever gallery kind is set at the time of the drag.
    View.SetGalleryKind(GalleryKind::ClipArt.toString());
    QTest::mouseClick(Port, Qt::LeftButton, {}, Centre(View, 0));
    QTest::mouseClick(Port, Qt::LeftButton, Qt::ControlModifier, Centre(View, 2));
    // Pressing row 2, which is already selected, keeps row 0 selected too. The 10-pixel move then
    // starts one drag carrying both, in row order.
    SendMouse(*Port, QEvent::MouseButtonPress, Centre(View, 2), Qt::LeftButton, Qt::LeftButton);
    SendMouse(*Port, QEvent::MouseMove, Centre(View, 2) + QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(View.Drags.size(), 1);
    QCOMPARE(View.Drags.first(), (TGalleryPayload{GalleryKind::ClipArt.toString(), {View.FileAt(0), View.FileAt(2)}}));
  }

  void CaptionsLoseTheirLeftPartAndScreenReadersHearFileNames() {
    const QFontMetrics Metrics(QApplication::font());
    const QString Long = QStringLiteral("/photos/a_very_long_holiday_file_name_from_the_camera_0001.jpg");
    // At 100 pixels the long name loses its left part: it starts with U+2026 and keeps its end.
    // tcNone gives an empty caption. A short name fits unchanged, and tcFullName ends with the
    // folder and file name.
    const QString Caption = ThumbnailCaption(Long, TThumbnailCaption::tcFileName, Metrics, 100);
    QVERIFY2(Caption.startsWith(QChar(0x2026)) && Caption.endsWith(QStringLiteral("0001.jpg")), qPrintable(Caption));
    QCOMPARE(ThumbnailCaption(Long, TThumbnailCaption::tcNone, Metrics, 100), QString());
    QCOMPARE(ThumbnailCaption(QStringLiteral("/p/a.jpg"), TThumbnailCaption::tcFileName, Metrics, 100), QStringLiteral("a.jpg"));
    QVERIFY(ThumbnailCaption(QStringLiteral("/p/a.jpg"), TThumbnailCaption::tcFullName, Metrics, 400).endsWith(QStringLiteral("p/a.jpg")));

    const QString Dir = Folder(QStringLiteral("names"));
    const QStringList Files = WritePictures(Dir, QStringLiteral("n"), 3, Qt::white);
    ThumbnailView View;
    View.resize(400, 300);
    View.show();
    View.FillFromFolder(Dir);
    // The list itself must offer a non-empty accessible name.
    QAccessibleInterface* List = QAccessible::queryAccessibleInterface(&View);
    QVERIFY(List);
    QVERIFY(!List->text(QAccessible::Name).isEmpty());
    QStringList Names;
    // Recurses through the whole accessible tree and takes the names of children with the ListItem
    // or Cell role. The names must be the bare file names, in row order.
    std::function<void(QAccessibleInterface*)> Walk = [&](QAccessibleInterface* I) {
      for (int C = 0; C < I->childCount(); ++C) {
        QAccessibleInterface* Child = I->child(C);
        if (!Child) continue;
        if (Child->role() == QAccessible::ListItem || Child->role() == QAccessible::Cell)
          Names.append(Child->text(QAccessible::Name));
        Walk(Child);
      }
    };
    Walk(List);
    QCOMPARE(Names, (QStringList{QStringLiteral("n000.png"), QStringLiteral("n001.png"), QStringLiteral("n002.png")}));
  }
};

int main(int argc, char** argv) {
  mozaro::test::TAppSandbox Sandbox;
  QApplication App(argc, argv);
  TThumbnailViewTest Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_ThumbnailView.moc"
