// The shape editor and its shape panels: the builder's panel, the saved shape file and preview,
// the contour style, a texture from outside the data folders, Cancel, a failed write, the look.
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>

#include "app/dialogs/EditorShape.h"
#include "app/dialogs/ShapePanels.h"
#include "app/lang/LanguageStartup.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_ShapeBuilder.h"
#include "components/TGR32_StarShape.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"
#include "raster/TBitmap32.h"
#include "storage/TManagerFolder.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Child;
using mozaro::test::ClickButton;
using mozaro::test::WhenModal;

namespace {

// The four builder panels the type-list test walks. For each row only the panel named in that row
// may be visible, and rows that name no panel (0 and 3) need all four hidden.
const QStringList PanelNames{QStringLiteral("WStarPanel"), QStringLiteral("WTrianglePanel"),
                             QStringLiteral("WRectanglePanel"), QStringLiteral("WArrowPanel")};

/// Chooses entry Index of the type list as the user does.
void ChooseType(QWidget* W, int Index) {
  auto* Types = Child<QComboBox>(W, QStringLiteral("WTypesValue"));
  Types->setCurrentIndex(Index);
  // QComboBox::setCurrentIndex does not emit activated, so that signal is emitted by hand here.
  // The editor then gets the same signal a user's pick raises.
  emit Types->activated(Index);
}

// Lists plain files only, sorted by name, so the result compares directly with a QStringList. A
// folder that is missing gives an empty list.
QStringList FilesIn(const QString& Folder) { return QDir(Folder).entryList(QDir::Files, QDir::Name); }

/// The single shape file of Folder, or empty.
QString ShapeFileIn(const QString& Folder) {
  // Only .son names count, so the preview beside the shape is ignored. With no shape file, or with
  // two or more, the empty result makes the caller's check fail. For example, a folder holding
  // a.son and a.jpg gives Folder + "/a.son".
  const QStringList Sons = QDir(Folder).entryList({QStringLiteral("*.son")}, QDir::Files);
  return Sons.size() == 1 ? Folder + QStringLiteral("/") + Sons.front() : QString();
}

/// Runs the editor on Folder; Act drives the open window, then OK is clicked.
bool RunAndOk(const QString& Folder, const std::function<void(QWidget*)>& Act) {
  // The watcher is registered before ExecuteShow, because ExecuteShow does not return until the
  // window closes. OK is clicked only after Act has finished.
  auto Check = WhenModal(QStringLiteral("WEditorShape"), [Act](QWidget* W) {
    Act(W);
    ClickButton(W, QStringLiteral("WOk"));
  });
  TWEditorShape Editor;
  const bool Ok = Editor.ExecuteShow(Folder);
  // True only when the editor reported acceptance and the watcher actually ran. A window that
  // never appeared fails the caller's QVERIFY.
  return Ok && Check->Handled;
}

}  // namespace

class TEditorShapeTest : public QObject {
  Q_OBJECT
  QString Work;

 private slots:
  void initTestCase() { SetupDataFolders(); }
  void init() {
    static int Case = 0;
    // The static counter gives every case and data row its own folder (shapes1, shapes2, ...), so
    // files written by one case do not show up in the next.
    Work = QDir::tempPath() + QStringLiteral("/shapes%1").arg(++Case);
    QDir().mkpath(Work);
  }
  // A case fails if the test application collected any exception while it ran, even when all its
  // checks passed.
  void cleanup() { QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty()); }

  // ---- geometry

  void TheTypeListShowsOnlyTheChosenBuildersPanel_data() {
    // Index is the entry chosen in the type list. Panel is the name expected to be visible, or
    // empty when none of the four should show.
    QTest::addColumn<int>("Index");
    QTest::addColumn<QString>("Panel");
    QTest::newRow("Нет") << 0 << QString();
    QTest::newRow("Звезда") << 1 << QStringLiteral("WStarPanel");
    QTest::newRow("Треугольник") << 2 << QStringLiteral("WTrianglePanel");
    QTest::newRow("Овал") << 3 << QString();
    QTest::newRow("Прямоугольник") << 4 << QStringLiteral("WRectanglePanel");
    QTest::newRow("Стрелка") << 5 << QStringLiteral("WArrowPanel");
  }
  void TheTypeListShowsOnlyTheChosenBuildersPanel() {
    QFETCH(int, Index);
    QFETCH(QString, Panel);
    TWEditorShape W;
    auto* Types = Child<QComboBox>(&W, QStringLiteral("WTypesValue"));
    // The list holds one entry per registered builder class, which lets Index address
    // ShapeBuilderClasses() directly below.
    QCOMPARE(Types->count(), int(ShapeBuilderClasses().size()));
    // The editor starts without a figure, and OK waits for one.
    QCOMPARE(Types->currentIndex(), 0);
    QVERIFY(!Child<QPushButton>(&W, QStringLiteral("WOk"))->isEnabled());
    ChooseType(&W, Index);
    for (const QString& Name : PanelNames)
      QVERIFY2(Child<QWidget>(&W, Name)->isVisibleTo(&W) == (Name == Panel), qPrintable(Name));
    // A missing builder becomes an empty view, which then has to match the registry's name at
    // Index. Both sides become QString with explicit sizes, so failures print readable names.
    const std::string_view Class = W.Shape().Builder() ? W.Shape().Builder()->ClassName() : std::string_view();
    QCOMPARE(QString::fromLatin1(Class.data(), qsizetype(Class.size())),
             QString::fromLatin1(ShapeBuilderClasses()[size_t(Index)].Name.data(),
                                 qsizetype(ShapeBuilderClasses()[size_t(Index)].Name.size())));
    // In a fresh editor, any entry but 0 enables OK.
    QCOMPARE(Child<QPushButton>(&W, QStringLiteral("WOk"))->isEnabled(), Index != 0);
  }

  void BeamCountSevenIsSavedAsASevenBeamStarWithItsPreview() {
    QVERIFY(RunAndOk(Work, [](QWidget* W) {
      ChooseType(W, 1);
      // A slider value of 70 must come out as the saved CenterSize of 30 checked below.
      Child<QSlider>(W, QStringLiteral("WStarCenterSizeValue"))->setValue(70);
      // Clicked before the pause is over: OK applies it first.
      Child<QSlider>(W, QStringLiteral("WStarBeamCountValue"))->setValue(7);
    }));
    QCOMPARE(FilesIn(Work).size(), 2);
    const QString Son = ShapeFileIn(Work);
    QVERIFY(!Son.isEmpty());
    // chopped(4) drops ".son", so "x/a.son" gives the preview path "x/a.jpg".
    const QString Jpg = Son.chopped(4) + QStringLiteral(".jpg");
    const QImage Preview(Jpg);
    QCOMPARE(Preview.size(), QSize(256, 256));
    TGR32_Shape Loaded;
    QVERIFY(Loaded.LoadSon(Son));
    // dynamic_cast yields null when the loaded builder is not a star, and the QVERIFY then stops
    // the case before the pointer is used.
    auto* Star = dynamic_cast<TGR32_StarShape*>(Loaded.Builder());
    QVERIFY(Star);
    QCOMPARE(Star->BeamCount(), 7);
    QCOMPARE(Star->CenterSize(), 30.0f);
    // The preview shows the figure: its centre has the shape's fill, its corner does not.
    const QColor Fill = QColor::fromRgb(QRgb(TGR32_Shape::DefaultFillSolid));
    const QColor Centre = Preview.pixelColor(128, 128), Corner = Preview.pixelColor(2, 2);
    // The preview is a JPEG, so red and blue are compared within 12 levels instead of exactly.
    // Green is not compared.
    QVERIFY2(std::abs(Centre.red() - Fill.red()) < 12 && std::abs(Centre.blue() - Fill.blue()) < 12,
             qPrintable(Centre.name()));
    QVERIFY2(std::abs(Corner.red() - Fill.red()) > 12 || std::abs(Corner.blue() - Fill.blue()) > 12,
             qPrintable(Corner.name()));
  }

  // The star is chosen first so that a figure exists. Switching back to entry 0 must keep that
  // figure as a polygon instead of clearing it.
  void NoneKeepsTheFigureDrawnAsAFreePolygon() {
    QVERIFY(RunAndOk(Work, [](QWidget* W) {
      ChooseType(W, 1);
      ChooseType(W, 0);
      QVERIFY(Child<QPushButton>(W, QStringLiteral("WOk"))->isEnabled());
    }));
    TGR32_Shape Loaded;
    QVERIFY(Loaded.LoadSon(ShapeFileIn(Work)));
    QVERIFY(Loaded.Builder());
    QCOMPARE(QString::fromLatin1(Loaded.Builder()->ClassName().data()), QStringLiteral("TGR32_ShapeBuilder"));
    QCOMPARE(Loaded.Polygon().Points().size(), size_t(1));
    // The 5 outer tips plus the 5 inner corners give the 10 points.
    QCOMPARE(Loaded.Polygon().Points().front().size(), size_t(10));  // the five-beam star's corners
  }

  // ---- contour

  void TheStyleListFollowsTheContourType_data() {
    QTest::addColumn<int>("Type");
    QTest::addColumn<QString>("Text");
    QTest::newRow("solid") << 0 << QStringLiteral("Сплошная");
    QTest::newRow("double") << 1 << QStringLiteral("Двойная");
    QTest::newRow("dashed") << 2 << QStringLiteral("Пунктир");
  }
  void TheStyleListFollowsTheContourType() {
    QFETCH(int, Type);
    QFETCH(QString, Text);
    TGR32_Shape Shape;
    // Type and length are set before Attach, so the panel has to read both from the shape when it
    // is attached.
    Shape.SetContureType(TGR32_ShapeContureType(Type));
    Shape.SetContureLength(1.5f);
    TWShapeConturePanel Panel;
    Panel.Attach(&Shape, nullptr);
    QCOMPARE(Child<QComboBox>(&Panel, QStringLiteral("WContureTypeValue"))->currentText(), Text);
    // The length slider works in tenths: 1.5 shows as 15.
    QCOMPARE(Child<QSlider>(&Panel, QStringLiteral("WContureLengthValue"))->value(), 15);

    // And the other way: the style chosen in the editor is the one saved.
    QVERIFY(RunAndOk(Work, [Type](QWidget* W) {
      // Some figure must be chosen or OK stays disabled. Entry 3 has no builder panel of its own.
      ChooseType(W, 3);
      auto* Style = Child<QComboBox>(W, QStringLiteral("WContureTypeValue"));
      Style->setCurrentIndex(Type);
      // As in ChooseType, activated is emitted by hand because setCurrentIndex does not emit it.
      emit Style->activated(Type);
    }));
    TGR32_Shape Loaded;
    QVERIFY(Loaded.LoadSon(ShapeFileIn(Work)));
    QCOMPARE(int(Loaded.ContureType()), Type);
  }

  // ---- colour buttons

  void ColourButtonsActOnTheClickAfterThePendingChange_data() {
    QTest::addColumn<QString>("Button");
    QTest::newRow("fill") << QStringLiteral("WSolidColorValue");
    QTest::newRow("outline") << QStringLiteral("WContureColorValue");
  }
  void ColourButtonsActOnTheClickAfterThePendingChange() {
    QFETCH(QString, Button);
    TWEditorShape W;
    ChooseType(&W, 3);
    // In tenths, 20 is a length of 2.0. The shape receives it only after the pause, so it still
    // holds the default right after setValue.
    Child<QSlider>(&W, QStringLiteral("WContureLengthValue"))->setValue(20);
    QCOMPARE(W.Shape().ContureLength(), TGR32_Shape::DefaultContureLength);  // still waiting
    // Registered before the click, because the click opens the colour dialog modally and returns
    // only when it closes.
    auto Pick = WhenModal(QStringLiteral("WColorDialog"), [](QWidget* D) {
      auto* Dialog = qobject_cast<QColorDialog*>(D);
      // 200, 10 and 20 are C8, 0A and 14 in hex, so with full alpha the stored colour is
      // 0xFFC80A14.
      Dialog->setCurrentColor(QColor(200, 10, 20));
      Dialog->accept();
    });
    Child<QPushButton>(&W, Button)->click();
    QVERIFY(Pick->Handled);
    const TColor32 Chosen = Button == u"WSolidColorValue" ? W.Shape().FillSolid() : W.Shape().ContureColor();
    QCOMPARE(QString::number(Chosen, 16), QString::number(0xFFC80A14u, 16));
    // The click applied the waiting change first: 20 tenths became 2.0.
    QCOMPARE(W.Shape().ContureLength(), 2.0f);
  }

  // ---- fill

  void ATextureFromOutsideTheDataFoldersSurvivesItsFolder() {
    const QString Outside = Work + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(Outside));
    const QString Tile = Outside + QStringLiteral("/green.png");
    QImage Green(16, 16, QImage::Format_ARGB32);
    Green.fill(qRgb(0, 200, 0));
    QVERIFY(Green.save(Tile));
    // Out does not exist yet, so saving has to create it. It is kept apart from the tile's folder
    // so that ShapeFileIn(Out) sees only the new shape.
    const QString Out = Work + QStringLiteral("/out");

    QVERIFY(RunAndOk(Out, [Tile](QWidget* W) {
      ChooseType(W, 4);
      ClickButton(W, QStringLiteral("WTextureEnable"));
      QVERIFY(Child<QPushButton>(W, QStringLiteral("WTextureValue"))->isEnabled());
      QVERIFY(!Child<QPushButton>(W, QStringLiteral("WSolidColorValue"))->isEnabled());
      // The chooser stands in for the file dialog: it writes the tile's path into Name and returns
      // true, as an accepted dialog would.
      Child<TWShapeFillPanel>(W, QStringLiteral("WFillPanel"))->SetTextureChooser([Tile](QWidget*, QString& Name) {
        Name = Tile;
        return true;
      });
      ClickButton(W, QStringLiteral("WTextureValue"));
    }));
    // Deleting the tile's folder shows that the saved shape no longer needs it.
    QVERIFY(QDir(Outside).removeRecursively());

    TGR32_Shape Loaded;
    QVERIFY(Loaded.LoadSon(ShapeFileIn(Out)));
    QCOMPARE(Loaded.FillMode(), TGR32_ShapeFillMode::sfmTexture);
    // The saved texture must lie in the first advance data folder, which means a copy was kept
    // there.
    QVERIFY2(Loaded.FillTexture().Name().startsWith(ManagerFolder().AdvanceFolder().value(0)),
             qPrintable(Loaded.FillTexture().Name()));
    Loaded.SetContureEnable(false);
    TBitmap32 Buffer(100, 100);
    Buffer.Clear(0xFFFFFFFF);
    Loaded.Build(TFloatRect{0, 0, 100, 100});
    Loaded.Draw(Buffer, TFloatRect{0, 0, 100, 100});
    // The centre of the white buffer must now hold the tile's green (0,200,0), that is 0xFF00C800.
    QCOMPARE(QString::number(Buffer.Pixel(50, 50), 16), QString::number(0xFF00C800u, 16));
  }

  void KeptTexturesNeverReplaceAnotherFile() {
    const QString Texture = FolderNormalize(ManagerFolder().AdvanceFolder().value(0)) + QStringLiteral("Texture/");
    const auto Write = [](const QString& Path, QRgb Colour) {
      QImage Image(8, 8, QImage::Format_RGB32);
      Image.fill(Colour);
      return QDir().mkpath(QFileInfo(Path).path()) && Image.save(Path);
    };
    // Both pictures are named tile.png, so their copies would collide in the texture folder.
    const QString Red = Work + QStringLiteral("/a/tile.png"), Blue = Work + QStringLiteral("/b/tile.png");
    QVERIFY(Write(Red, qRgb(255, 0, 0)));
    QVERIFY(Write(Blue, qRgb(0, 0, 255)));

    const QString First = TWEditorShape::KeepTexture(nullptr, Red);
    QCOMPARE(First, Texture + QStringLiteral("tile.png"));
    QCOMPARE(TWEditorShape::KeepTexture(nullptr, Red), First);  // the same picture again: no second copy
    // The blue picture gets a new name rather than overwriting the red copy. The pixel checks
    // below confirm both contents.
    const QString Second = TWEditorShape::KeepTexture(nullptr, Blue);
    QVERIFY(Second.startsWith(Texture));
    QVERIFY(Second != First);
    QCOMPARE(QImage(First).pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(QImage(Second).pixel(0, 0), qRgb(0, 0, 255));
    // A picture already in a data folder is named where it is.
    QCOMPARE(TWEditorShape::KeepTexture(nullptr, Second), Second);
    // The texture folder lies outside Work, so the copies are removed here. The QVERIFYs also show
    // that both files exist.
    QVERIFY(QFile::remove(First));
    QVERIFY(QFile::remove(Second));
  }

  // ---- OK and Cancel

  void CancelWritesNothing() {
    auto Check = WhenModal(QStringLiteral("WEditorShape"), [](QWidget* W) {
      ChooseType(W, 1);
      Child<QSlider>(W, QStringLiteral("WStarBeamCountValue"))->setValue(9);
      ClickButton(W, QStringLiteral("WCancel"));
    });
    TWEditorShape Editor;
    QVERIFY(!Editor.ExecuteShow(Work));
    QVERIFY(Check->Handled);
    // Neither a shape file nor a preview was written, despite the changes made before Cancel.
    QCOMPARE(FilesIn(Work), QStringList());
  }

  void AFailedWriteIsReportedAndKeepsTheWindowOpen() {
    // The folder cannot be made: a file stands where it should be.
    QFile Blocker(Work + QStringLiteral("/file"));
    QVERIFY(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    const QString Folder = Work + QStringLiteral("/file/shapes");
    bool Reported = false, StillOpen = false;
    auto Check = WhenModal(QStringLiteral("WEditorShape"), [&](QWidget* W) {
      ChooseType(W, 2);
      // Registered before OK is clicked, because the message box appears modally during that
      // click.
      auto Message = WhenModal(QStringLiteral("WMessage"), [&](QWidget* Box) {
        auto* M = qobject_cast<QMessageBox*>(Box);
        Reported = M && M->text().contains(QStringLiteral("Не удалось сохранить фигуру"));
        M->accept();
      });
      ClickButton(W, QStringLiteral("WOk"));
      // QTRY_VERIFY keeps processing events until the message watcher has run or the timeout
      // passes.
      QTRY_VERIFY(Message->Handled);
      // A failed save must leave the editor open. Cancel then closes it, so ExecuteShow returns
      // false.
      StillOpen = W->isVisible();
      ClickButton(W, QStringLiteral("WCancel"));
    });
    TWEditorShape Editor;
    QVERIFY(!Editor.ExecuteShow(Folder));
    QVERIFY(Check->Handled);
    QVERIFY(Reported);
    QVERIFY(StillOpen);
    // Only the blocking file exists in Work, so nothing was written.
    QCOMPARE(FilesIn(Work), QStringList{QStringLiteral("file")});
  }

  // ---- look

  void TheWindowMatchesItsGolden() {
    mozaro::test::UsePlainLook();
    TWEditorShape W;
    ChooseType(&W, 1);
    W.show();
    QVERIFY(QTest::qWaitForWindowExposed(&W));
    // After the window is exposed, another 200 ms of events are processed before the grab.
    QTest::qWait(200);
    QString Report;
    QVERIFY2(mozaro::test::MatchesGolden(mozaro::test::GrabWindow(&W), QStringLiteral("EditorShape"), &Report),
             qPrintable(Report));
    mozaro::test::SaveScreenshot(&W, QStringLiteral("EditorShape"));
  }

  void TheEnglishWindowHasNoRussianAndNamesEveryControl() {
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    mozaro::test::UsePlainLook();
    TWEditorShape W;
    ChooseType(&W, 4);
    W.show();
    QVERIFY(QTest::qWaitForWindowExposed(&W));
    // The list is joined so that a failure prints every Cyrillic text found.
    QCOMPARE(mozaro::test::CyrillicTexts(&W).join(u'\n'), QString());
    QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(&W).join(u','), QString());
    for (int Tab = 1; Tab < 3; ++Tab) {
      Child<QTabWidget>(&W, QStringLiteral("WPageControl"))->setCurrentIndex(Tab);
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(&W).join(u','), QString());
      QVERIFY(!mozaro::test::SaveScreenshot(&W, QStringLiteral("EditorShape-eng-%1").arg(Tab)).isEmpty());
    }
    Child<QTabWidget>(&W, QStringLiteral("WPageControl"))->setCurrentIndex(0);
    QTest::qWait(200);
    QVERIFY(!mozaro::test::SaveScreenshot(&W, QStringLiteral("EditorShape-eng")).isEmpty());
  }
};

// The macro supplies main for the test class. The .moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp.
MOZARO_APP_TEST_MAIN(TEditorShapeTest)
#include "tst_EditorShape.moc"
