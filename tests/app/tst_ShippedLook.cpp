// The shipped look: every designed icon, marker, stipple and cursor file is there under its exact
// name and reads back; both skins have their sheet and background, and the sheet styles a sample
// window without a parse error (the grabs land in the screenshot folder, to look at).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>
#include <QtTest>

#include "app/main/SkinPalette.h"

#include "engine/TGR32_BitmapStripple.h"
#include "harness/AppHarness.h"

#if __has_include("app/view/CursorFile.h")
#include "app/view/CursorFile.h"
#define MOZARO_HAVE_CURSOR_FILE 1
#endif

namespace {

// Every path below is built by appending to this root, which already ends in "/", so the appended
// pieces never start with one.
const QString Data = QStringLiteral(MOZARO_DATA_DIR "/");
// The designed default folders of the settings, with "/" for "\".
const QString IconSet = Data + QStringLiteral("Icon/Standart/");
const QString CursorSet = Data + QStringLiteral("Cursor/Standart/");
// Both sets are walked in MarkerSetsLoad and MarkerAndCursorSheet, and DefaultsOfTheSettingsExist
// expects exactly two sub-folders under "Marker", one for each entry here.
const QStringList MarkerSets = {QStringLiteral("Marker/Classic/"), QStringLiteral("Marker/Round/")};
// The trailing "/" matters: "Background.jpg" and "Skin.qss" are appended directly, and the
// screenshot name drops it with chopped(1), so "Skin/Office 2007 Black/" gives "skin-Office 2007
// Black.png".
const QStringList Skins = {QStringLiteral("Skin/Office 2007 Black/"), QStringLiteral("Skin/Office 2007 Silver/")};

// The icon lists of the main window, in their designed order (the index is the image index).
const QStringList CommonIcons = {
    "Common/Create.png", "Common/Open.png", "Common/Save.png", "Common/SaveAs.png", "Common/Mail.png",
    "Common/Desktop.png", "Common/Print.png", "Common/Exit.png", "Common/Undo.png", "Common/Redo.png",
    "Common/Cut.png", "Common/Copy.png", "Common/Paste.png", "Common/Help.png", "Common/Hint.png",
    "Common/Info.png", "Common/Favorites.png", "Common/refresh.png", "Common/Wizard.png", "Common/Ok.png",
    "Common/Cancel.png", "Common/Add.png", "Common/Sub.png", "Common/Shop.png", "Common/Delete.png",
    "Gallery/Background.png", "Gallery/Picture.png", "Gallery/Filter.png", "Gallery/Decor.png",
    "Gallery/Art.png", "Common/Settings.png", "Layer/Up.png", "Layer/Down.png", "Layer/ToFront.png",
    "Layer/ToBack.png", "Layer/Lock.png", "Layer/UnLock.png", "Layer/CenterVertical.png",
    "Layer/CenterHorizontal.png", "Layer/CenterAbsolute.png", "Layer/AlignLeft.png", "Layer/AlignTop.png",
    "Layer/AlignRight.png", "Layer/AlignBottom.png", "Layer/AlignMinWidth.png", "Layer/AlignMaxWidth.png",
    "Layer/AlignMinHeight.png", "Layer/AlignMaxHeight.png", "Layer/RotateAntiClockwise.png",
    "Layer/RotateClockwise.png", "Layer/FlipX.png", "Layer/FlipY.png", "Layer/Delete.png", "Layer/Crop.png",
    "Layer/Property.png", "Common/Web.png", "Common/Back.png", "Common/Next.png", "Common/Support.png",
    "Common/Edit.png"};
// SampleWindow indexes this list by section number, so it needs at least as many entries as the
// five gallery sections there.
const QStringList GalleryIcons = {"Gallery/Background.png", "Gallery/Picture.png", "Gallery/Filter.png",
                                  "Gallery/Decor.png", "Gallery/Art.png"};
const QStringList TextIcons = {"Text/ENG/StyleBold.png", "Text/ENG/StyleItalic.png", "Text/AlignHLeft.png",
                               "Text/AlignHCenter.png", "Text/AlignHRight.png"};
const QStringList PageIcons = {"Page/Settings.png"};

// Each name is looked up under both "Enabled/" and "Disabled/" of every marker set; the 18 entries
// also fix the contact sheet width at 18 * 20 * 3 = 1080 pixels.
const QStringList MarkerImages = {
    "TransformLayerRotate.png",        "TransformLayerCornerTL.png",      "TransformLayerCornerTR.png",
    "TransformLayerCornerBR.png",      "TransformLayerCornerBL.png",      "TransformLayerSideT.png",
    "TransformLayerSideR.png",         "TransformLayerSideB.png",         "TransformLayerSideL.png",
    "TransformGroupLayerCornerTL.png", "TransformGroupLayerCornerTR.png", "TransformGroupLayerCornerBR.png",
    "TransformGroupLayerCornerBL.png", "TransformShapePoint.png",         "CoreLayerCornerTL.png",
    "CoreLayerCornerTR.png",           "CoreLayerCornerBR.png",           "CoreLayerCornerBL.png"};
// These files sit directly in the set folder, not in its Enabled or Disabled sub-folders.
const QStringList Stipples = {"TransformLayerStipple.son", "TransformGroupLayerStipple.son",
                              "TransformShapeStipple.son", "CoreLayerStipple.son"};

bool HasInk(const QImage& Image) {
  // Converting first makes qAlpha meaningful for any source format; a picture without an alpha
  // channel converts to fully opaque, so it always counts as having ink, which is why callers
  // check hasAlphaChannel separately.
  const QImage A = Image.convertToFormat(QImage::Format_ARGB32);
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X)
      if (qAlpha(A.pixel(X, Y)) > 0) return true;
  // Also reached for a null image, since neither loop runs.
  return false;
}

/// The hot spot stored in a ".cur" file's first directory entry; (-1, -1) when the header is not
/// that of a cursor.
QPoint StoredHotSpot(const QByteArray& File) {
  // 22 bytes is the 6-byte file header plus the first 16-byte directory entry, the least needed to
  // reach the hot spot fields.
  if (File.size() < 22) return {-1, -1};
  const auto* B = reinterpret_cast<const uchar*>(File.constData());
  // The header's reserved word must be 0 and its type word 2, the cursor type; an icon file has
  // type 1 and is rejected here.
  if (qFromLittleEndian<quint16>(B) != 0 || qFromLittleEndian<quint16>(B + 2) != 2) return {-1, -1};
  // The hot spot x and y are the little-endian words at offsets 4 and 6 of the first entry, that
  // is file offsets 10 and 12; bytes 0F 00 there give x = 15.
  return {qFromLittleEndian<quint16>(B + 10), qFromLittleEndian<quint16>(B + 12)};
}

/// The palette a skin names in its sheet's opening comment ("Role: #rrggbb" lines).

QStringList StyleWarnings;

// While installed this receives every message type and keeps only those mentioning "style" (any
// case) or "parse"; all others are dropped, not passed on to the previous handler.
void CatchStyleWarnings(QtMsgType, const QMessageLogContext&, const QString& Text) {
  if (Text.contains(QStringLiteral("style"), Qt::CaseInsensitive) || Text.contains(QStringLiteral("parse")))
    StyleWarnings << Text;
}

/// A small window with the kinds of controls the editor has, showing the skin's background.
std::unique_ptr<QMainWindow> SampleWindow(const QString& Background) {
  // The window owns every widget added below through the parent chain, so the caller only has to
  // keep the returned pointer alive while showing and grabbing.
  auto Window = std::make_unique<QMainWindow>();
  Window->resize(900, 600);
  QMenu* File = Window->menuBar()->addMenu(QStringLiteral("Файл"));
  File->addAction(QIcon(IconSet + "Common/Create.png"), QStringLiteral("Создать"));
  Window->menuBar()->addMenu(QStringLiteral("Правка"));
  Window->menuBar()->addMenu(QStringLiteral("Слой"));
  QToolBar* Bar = Window->addToolBar(QStringLiteral("Tools"));
  Bar->setIconSize(QSize(32, 32));
  for (const char* Name : {"Create", "Open", "Save", "Undo", "Redo", "Print"})
    Bar->addAction(QIcon(IconSet + "Common/" + Name + ".png"), QString::fromLatin1(Name));
  // Index 4 is "Redo" in the list above, so the grab contains one disabled tool button for the
  // sheet to style.
  Bar->actions().at(4)->setEnabled(false);

  auto* Split = new QSplitter;
  auto* Gallery = new QToolBox;
  const QStringList Sections = {"Шаблоны", "Фотографии", "Фон", "Эффекты и рамки", "Текст и украшения"};
  for (int I = 0; I < Sections.size(); ++I) {
    QWidget* Page = new QWidget;
    // Only the second section gets controls; the other pages stay empty, and setCurrentIndex(1)
    // below opens this one for the grab.
    if (I == 1) {
      auto* Box = new QVBoxLayout(Page);
      auto* Tabs = new QTabWidget;
      auto* List = new QListWidget;
      for (int N = 0; N < 40; ++N) List->addItem(QStringLiteral("IMG_%1.jpg").arg(1000 + N));
      List->setCurrentRow(2);
      Tabs->addTab(List, QStringLiteral("Рамки"));
      Tabs->addTab(new QWidget, QStringLiteral("Маски"));
      Tabs->addTab(new QWidget, QStringLiteral("Фильтры"));
      Box->addWidget(Tabs);
      auto* Name = new QLineEdit(QStringLiteral("Отпуск 2023"));
      Box->addWidget(Name);
      auto* Size = new QSpinBox;
      Size->setValue(42);
      Box->addWidget(Size);
      auto* Kind = new QComboBox;
      Kind->addItems({QStringLiteral("Оформление"), QStringLiteral("Расположение")});
      Box->addWidget(Kind);
      auto* Check = new QCheckBox(QStringLiteral("Сохранять пропорции"));
      Check->setChecked(true);
      Box->addWidget(Check);
      auto* Radio = new QRadioButton(QStringLiteral("Книжная"));
      Radio->setChecked(true);
      Box->addWidget(Radio);
      auto* Ok = new QPushButton(QStringLiteral("Установить"));
      Ok->setDefault(true);
      Box->addWidget(Ok);
      auto* Off = new QPushButton(QStringLiteral("Отмена"));
      Off->setEnabled(false);
      Box->addWidget(Off);
    }
    Gallery->addItem(Page, QIcon(IconSet + GalleryIcons[I]), Sections[I]);
  }
  Gallery->setCurrentIndex(1);
  Split->addWidget(Gallery);
  auto* View = new QLabel;
  // A 1920x1080 background keeps its 16:9 shape and scales to exactly 640x360; a missing file
  // gives a null image and an empty label.
  View->setPixmap(QPixmap::fromImage(QImage(Background).scaled(640, 360, Qt::KeepAspectRatioByExpanding)));
  View->setAlignment(Qt::AlignCenter);
  Split->addWidget(View);
  Split->setSizes({300, 600});
  Window->setCentralWidget(Split);
  // The literals are UTF-8 Cyrillic bytes, so they must go through fromUtf8 rather than a Latin-1
  // conversion.
  for (const char* Text : {"Проект: Отпуск.cpf", "Размер: 2480x3508", "Слоев: 4", "F1 - справка"})
    Window->statusBar()->addWidget(new QLabel(QString::fromUtf8(Text)));
  return Window;
}

}  // namespace

class TShippedLookTest : public QObject {
  Q_OBJECT
 private slots:
  void IconListsLoadInFull() {
    // Every list of the design, each file a 32-px picture with something on it that also serves
    // the 24-px lists.
    for (const QStringList* List : {&CommonIcons, &GalleryIcons, &TextIcons, &PageIcons}) {
      for (const QString& Name : *List) {
        const QImage Image(IconSet + Name);
        QVERIFY2(!Image.isNull(), qPrintable(Name));
        QCOMPARE(Image.size(), QSize(32, 32));
        QVERIFY2(Image.hasAlphaChannel() && HasInk(Image), qPrintable(Name));
        // Each icon must also give a usable 24x24 copy when scaled with smoothing.
        QVERIFY(!Image.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).isNull());
      }
    }
    // The list index is the image index, so the count and the two lock positions pin the order,
    // not just the contents.
    QCOMPARE(CommonIcons.size(), 60);
    QCOMPARE(CommonIcons.indexOf("Layer/Lock.png"), 35);
    QCOMPARE(CommonIcons.indexOf("Layer/UnLock.png"), 36);
    // Names are exact on a case-sensitive file system: the refresh icon is lower case.
    QVERIFY(QFile::exists(IconSet + "Common/refresh.png"));
    QVERIFY(!QFile::exists(IconSet + "Common/Refresh.png"));
    // The icon folder must carry its COPYING file next to the pictures.
    QVERIFY(QFile::exists(IconSet + "COPYING"));
  }

  void ApplicationAndDocumentIcons() {
    QCOMPARE(QImage(Data + "Icon/Mozaro.png").size(), QSize(256, 256));
    // For every size, the application icon and both document icons must be exactly that many
    // pixels square.
    for (int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      const QString Folder = Data + QStringLiteral("Icon/hicolor/%1x%1/").arg(Size);
      for (const char* Name : {"apps/mozaro.png", "mimetypes/application-x-mozaro-project.png",
                               "mimetypes/application-x-mozaro-template.png"}) {
        const QImage Image(Folder + QString::fromLatin1(Name));
        // QVERIFY2 is used instead of QCOMPARE so that a failure names the file rather than just
        // the sizes.
        QVERIFY2(Image.size() == QSize(Size, Size), qPrintable(Folder + Name));
      }
    }
  }

  void MarkerSetsLoad_data() {
    QTest::addColumn<QString>("Set");
    // Each data row is labelled with its set path, so a failure names the marker set.
    for (const QString& Set : MarkerSets) QTest::newRow(qPrintable(Set)) << Set;
  }
  void MarkerSetsLoad() {
    QFETCH(QString, Set);
    for (const QString& Name : MarkerImages) {
      const QImage Enabled(Data + Set + "Enabled/" + Name);
      const QImage Disabled(Data + Set + "Disabled/" + Name);
      QVERIFY2(!Enabled.isNull() && HasInk(Enabled), qPrintable(Set + "Enabled/" + Name));
      QVERIFY2(!Disabled.isNull() && HasInk(Disabled), qPrintable(Set + "Disabled/" + Name));
      QCOMPARE(Disabled.size(), Enabled.size());
      // Small enough to grab precisely: the engine's hit area is twice the larger side.
      QVERIFY(Enabled.width() <= 16 && Enabled.height() <= 16);
      // The disabled picture is the greyed one.
      QVERIFY2(Disabled != Enabled, qPrintable(Name));
      const QImage Grey = Disabled.convertToFormat(QImage::Format_ARGB32);
      for (int Y = 0; Y < Grey.height(); ++Y)
        for (int X = 0; X < Grey.width(); ++X) {
          const QRgb P = Grey.pixel(X, Y);
          // Every pixel, transparent ones included, must have red, green and blue within 2 of each
          // other: (120, 121, 122) passes, (120, 124, 122) fails.
          QVERIFY2(qAbs(qRed(P) - qGreen(P)) <= 2 && qAbs(qGreen(P) - qBlue(P)) <= 2, qPrintable(Name));
        }
    }
    for (const QString& Name : Stipples) {
      mozaro::TGR32_BitmapStripple Stipple;
      // LoadSon reports failure through its return value, so a missing or unreadable file fails
      // here with the path in the message.
      QVERIFY2(Stipple.LoadSon(Data + Set + Name), qPrintable(Set + Name));
      QVERIFY(Stipple.Pattern().size() >= 2);
      QVERIFY(Stipple.Step() > 0);
    }
  }

  void CursorsReadBackWithTheirHotSpots_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QPoint>("HotSpot");
    for (const char* Name : {"TransformMove.cur", "TransformRotate.cur", "TransformCornerNWSE.cur",
                             "TransformCornerNESW.cur", "TransformSideNS.cur", "TransformSideEW.cur"})
      QTest::newRow(Name) << QString::fromLatin1(Name) << QPoint(15, 15);
    // The group-move cursor alone has its hot spot at (1, 1).
    QTest::newRow("TransformGroupMove.cur") << QStringLiteral("TransformGroupMove.cur") << QPoint(1, 1);
  }
  void CursorsReadBackWithTheirHotSpots() {
    QFETCH(QString, Name);
    QFETCH(QPoint, HotSpot);
    QFile File(CursorSet + Name);
    QVERIFY2(File.open(QIODevice::ReadOnly), qPrintable(Name));
    const QByteArray Bytes = File.readAll();
    // The raw header is read because QImageReader returns only the picture, not the stored hot
    // spot.
    QCOMPARE(StoredHotSpot(Bytes), HotSpot);
    // The "cur" format is forced rather than guessed from the contents.
    QImageReader Reader(CursorSet + Name, "cur");
    const QImage Image = Reader.read();
    QVERIFY2(!Image.isNull(), qPrintable(Reader.errorString()));
    QCOMPARE(Image.size(), QSize(32, 32));
    QVERIFY(Image.hasAlphaChannel());
    // The hot spot lies on the drawing, not on a transparent pixel beside it.
    QVERIFY(qAlpha(Image.pixel(HotSpot)) > 0);
    // The top-right corner (31, 0) must be transparent, so the picture keeps its alpha rather than
    // being filled in.
    QCOMPARE(qAlpha(Image.pixel(31, 0)), 0);
#ifdef MOZARO_HAVE_CURSOR_FILE
    // This runs only when CursorFile.h is present; the program's own reader must then agree with
    // the header on the hot spot.
    const auto Cursor = mozaro::app::ReadCursorFile(CursorSet + Name);
    QVERIFY(Cursor.has_value());
    QCOMPARE(Cursor->hotSpot(), HotSpot);
#endif
  }

  void SkinsStyleASampleWindow_data() {
    QTest::addColumn<QString>("Skin");
    for (const QString& Skin : Skins) QTest::newRow(qPrintable(Skin)) << Skin;
  }
  void SkinsStyleASampleWindow() {
    QFETCH(QString, Skin);
    const QImage Background(Data + Skin + "Background.jpg");
    QCOMPARE(Background.size(), QSize(1920, 1080));
    QFile File(Data + Skin + "Skin.qss");
    QVERIFY(File.open(QIODevice::ReadOnly));
    const QString Sheet = QString::fromUtf8(File.readAll());
    QVERIFY(!Sheet.contains(u'@'));  // every colour name of the template was filled in

    StyleWarnings.clear();
    // The handler is installed before the style, palette and sheet are set and before the window
    // is shown and grabbed, so warnings raised while widgets are polished are caught too; it is
    // restored right after the grab.
    const QtMessageHandler Previous = qInstallMessageHandler(CatchStyleWarnings);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(mozaro::app::SkinPalette(Sheet));
    qApp->setStyleSheet(Sheet);
    auto Window = SampleWindow(Data + Skin + "Background.jpg");
    Window->show();
    // Waiting for exposure ensures the grab shows polished, painted widgets rather than a blank
    // surface.
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    const QImage Grab = Window->grab().toImage();
    qInstallMessageHandler(Previous);
    // The application-wide sheet is cleared so the next skin row starts without this one.
    qApp->setStyleSheet(QString());
    QVERIFY2(StyleWarnings.isEmpty(), qPrintable(StyleWarnings.join(u'\n')));
    // The sheet took: the status bar is painted in the skin's colour for it.
    static const QRegularExpression StatusColor(QStringLiteral("QStatusBar \\{[^}]*background-color: (#[0-9a-f]{6})"));
    const auto Match = StatusColor.match(Sheet);
    QVERIFY(Match.hasMatch());
    // For a 900x600 grab this is (675, 592), inside the status bar strip along the bottom edge.
    const QPoint InStatusBar(Grab.width() * 3 / 4, Grab.height() - 8);
    // QColor::name() gives lower-case "#rrggbb", the same form the pattern captures.
    QCOMPARE(Grab.pixelColor(InStatusBar).name(), Match.captured(1));
    QDir().mkpath(MOZARO_SCREENSHOT_DIR);
    const QString Out = QStringLiteral(MOZARO_SCREENSHOT_DIR "/skin-%1.png").arg(QFileInfo(Skin.chopped(1)).fileName());
    QVERIFY(Grab.save(Out));
  }

  void MarkerAndCursorSheet() {
    // Every handle of both sets (enabled row, disabled row) and every cursor, magnified three
    // times on a light and a dark ground: a picture to look at, in the screenshot folder.
    const QStringList Cursors = QDir(CursorSet).entryList({"*.cur"}, QDir::Files, QDir::Name);
    // Width is 18 cells of 20 px times the scale of 3; height is (2 sets * 2 rows * 20 + 34 for
    // the cursor row) * 3 * 2 grounds = 684.
    QImage Sheet(MarkerImages.size() * 20 * 3, (MarkerSets.size() * 2 * 20 + 34) * 3 * 2, QImage::Format_ARGB32);
    Sheet.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter P(&Sheet);
    // The lower half becomes the dark ground; the upper half keeps the light fill.
    P.fillRect(0, Sheet.height() / 2, Sheet.width(), Sheet.height() / 2, QColor(0x30, 0x30, 0x30));
    P.scale(3, 3);
    // After the scale, coordinates are unscaled, so the dark half starts at 684 / 6 = 114, half of
    // the unscaled height of 228.
    for (int Ground : {0, Sheet.height() / 6}) {
      int Y = Ground + 2;
      for (const QString& Set : MarkerSets)
        for (const char* State : {"Enabled/", "Disabled/"}) {
          for (int I = 0; I < MarkerImages.size(); ++I)
            P.drawImage(I * 20 + 2, Y, QImage(Data + Set + State + MarkerImages[I]));
          // Each enabled or disabled row takes 20 units, leaving room for markers of at most 16
          // px.
          Y += 20;
        }
      for (int I = 0; I < Cursors.size(); ++I) {
        QImageReader Reader(CursorSet + Cursors[I], "cur");
        // Cursors sit 36 units apart, a 32-px picture plus a gap; their row starts after the four
        // marker rows within the 34 units reserved.
        P.drawImage(I * 36 + 2, Y, Reader.read());
      }
    }
    // The painter must end before the image is saved.
    P.end();
    QDir().mkpath(MOZARO_SCREENSHOT_DIR);
    QVERIFY(Sheet.save(QStringLiteral(MOZARO_SCREENSHOT_DIR "/markers-and-cursors.png")));
  }

  void DefaultsOfTheSettingsExist() {
    // "Skin/Office 2007 Black", "Icon\Standart", "Marker\Classic", "Cursor\Standart".
    for (const char* Folder : {"Skin/Office 2007 Black", "Icon/Standart", "Marker/Classic", "Cursor/Standart"})
      QVERIFY2(QFileInfo(Data + QString::fromLatin1(Folder)).isDir(), Folder);
    // The skin and marker menus list sub-folders: each holds more than one choice.
    QCOMPARE(QDir(Data + "Skin").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    // Exactly two sub-folders are expected, matching the two entries of MarkerSets (and, for
    // skins, of Skins).
    QCOMPARE(QDir(Data + "Marker").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
  }

  void HelpPagesLinkOnlyToPagesThatExist() {
    // The empty string is the default-language help folder; "ru/" is its sub-folder.
    for (const char* Language : {"", "ru/"}) {
      const QDir Folder(Data + "Help/" + QString::fromLatin1(Language));
      QVERIFY2(QFile::exists(Folder.filePath("index.html")), Language);
      const QStringList Pages = Folder.entryList({"*.html"}, QDir::Files);
      QVERIFY(Pages.size() >= 7);
      // A value containing ":" does not match at all, so links such as "http:" or "mailto:" are
      // skipped, and a bare "#anchor" has nothing before "#" and is skipped too; any "#fragment"
      // is left out of the capture.
      static const QRegularExpression Link(QStringLiteral("(?:href|src)=\"([^\"#:]+)(?:#[^\"]*)?\""));
      for (const QString& Page : Pages) {
        QFile File(Folder.filePath(Page));
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QString Html = QString::fromUtf8(File.readAll());
        QVERIFY2(Html.contains(QStringLiteral("<meta charset=\"utf-8\">")), qPrintable(Page));
        for (auto It = Link.globalMatch(Html); It.hasNext();) {
          const QString Target = It.next().captured(1);
          // Targets are resolved against the folder of the page that links them.
          QVERIFY2(QFile::exists(QFileInfo(Folder.filePath(Page)).dir().filePath(Target)),
                   qPrintable(Page + " -> " + Target));
        }
      }
    }
  }
};

int main(int argc, char** argv) {
  // The sandbox is built before the QApplication and, as locals are destroyed in reverse order,
  // outlives it.
  mozaro::test::TAppSandbox Sandbox;
  QApplication App(argc, argv);
  TShippedLookTest Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_ShippedLook.moc"
