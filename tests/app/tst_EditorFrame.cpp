// The frame editor: the panels of the two kinds, the window's fields linked both ways with the
// rectangle and never crossed, a transparent picture becoming the inner mask, what OK writes and
// what Cancel or a failed write leave behind, and the look of the window in both languages.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include "app/dialogs/EditorFrame.h"
#include "app/lang/LanguageStartup.h"
#include "app/main/MarkerSet.h"
#include "app/view/ProjectView.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_ImageLayer.h"
#include "engine/TGR32_PictureLayer.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"
#include "raster/TBitmap32.h"
#include "storage/SonFile.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Child;
using mozaro::test::WhenModal;

namespace {

const char* const FieldNames[4] = {"WRectFullLeftValue", "WRectFullTopValue", "WRectFullRightValue",
                                   "WRectFullBottomValue"};

QDoubleSpinBox* Field(QWidget* D, int Side) { return Child<QDoubleSpinBox>(D, QString::fromLatin1(FieldNames[Side])); }

/// Types Text into a region field and commits it with Enter, as a user does.
void TypeInto(QDoubleSpinBox* Spin, const QString& Text) {
  Spin->setFocus();
  Spin->selectAll();
  QTest::keyClicks(Spin, Text);
  QTest::keyClick(Spin, Qt::Key_Return);
}

/// A 256 × 256 frame picture: an opaque blue border around a fully transparent window from 64 to 192.
QImage FramePicture() {
  QImage Image(256, 256, QImage::Format_ARGB32);
  Image.fill(qRgba(0, 0, 255, 255));
  for (int Y = 64; Y < 192; ++Y)
    for (int X = 64; X < 192; ++X) Image.setPixel(X, Y, qRgba(0, 0, 0, 0));
  return Image;
}

/// Where a point of the page (in 256ths of its sides) is in the view, in widget coordinates.
QPoint ViewPoint(ProjectView& View, TFloatPoint PagePoint) {
  TGR32_CoreProject& P = View.Project();
  const TRect R = P.GetPageRect(-1);
  const TPoint Size = P.ActivePage()->GetSize();
  const double Sx = double(R.Right - R.Left) / Size.X, Sy = double(R.Bottom - R.Top) / Size.Y;
  const double Dpr = View.devicePixelRatioF();
  const double X = PagePoint.X * Size.X / 256, Y = PagePoint.Y * Size.Y / 256;
  return QPoint(int(std::lround((R.Left + X * Sx) / Dpr)), int(std::lround((R.Top + Y * Sy) / Dpr)));
}

/// A left-button drag in the view from one widget point to another, in a few steps.
void Drag(ProjectView& View, QPoint From, QPoint To) {
  View.Project().Wait();
  QApplication::processEvents();
  QTest::mouseMove(&View, From);
  QTest::mousePress(&View, Qt::LeftButton, {}, From);
  for (int Step = 1; Step <= 4; ++Step) {
    const QPoint At = From + (To - From) * Step / 4;
    QMouseEvent Move(QEvent::MouseMove, At, View.mapToGlobal(At), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&View, &Move);
  }
  QTest::mouseRelease(&View, Qt::LeftButton, {}, To);
  View.Project().Wait();
  QApplication::processEvents();
}

QStringList FilesIn(const QString& Folder) { return QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

}  // namespace

class TEditorFrameTest : public QObject {
  Q_OBJECT
  QString Work;        // pictures the user picks from anywhere
  QString UserFrames;  // a frame folder of the user's data folder
  int Runs = 0;

  QString NewTarget() { return UserFrames + QStringLiteral("Run%1/").arg(++Runs); }

  QString Put(const QString& Name, const QImage& Image) {
    const QString Path = Work + Name;
    if (!Image.save(Path)) return QString();
    return Path;
  }

  /// The window shown without a run, at its minimum size, rendered.
  static void ShowAndRender(TWEditorFrame& D) {
    D.resize(800, 600);
    D.show();
    QVERIFY(QTest::qWaitForWindowExposed(&D));
    D.View().Project().Wait();
    QApplication::processEvents();
  }

 private slots:
  void initTestCase() {
    SetupDataFolders();
    Work = QDir::tempPath() + QStringLiteral("/frame-pictures/");
    QVERIFY(QDir().mkpath(Work));
    QVERIFY(!ManagerFolder().AdvanceFolder().isEmpty());
    UserFrames = ManagerFolder().AdvanceFolder().first() + QStringLiteral("Frame/Mine/");
  }

  // A new editor: a full frame with the whole page as its window, the rectangle shown and chosen,
  // and OK waiting for a frame picture with a hint that says so.
  void StartsAsAFullFrameWithTheWholeWindow() {
    TWEditorFrame D;
    QCOMPARE(Child<QComboBox>(&D, "WTypesValue")->currentIndex(), 0);
    const double Expected[4] = {0, 0, 1, 1};
    for (int I = 0; I < 4; ++I) {
      QCOMPARE(Field(&D, I)->value(), Expected[I]);
      QCOMPARE(Field(&D, I)->text(), Expected[I] == 0 ? QStringLiteral("0,0000") : QStringLiteral("1,0000"));
    }
    QCOMPARE(D.Frame().Rect(), (TFloatRect{0, 0, 1, 1}));
    QVERIFY(D.Frame().Enable());
    QCOMPARE(D.View().Project().ActivePage()->PageFormat().OriginalSize(), (TPoint{256, 256}));
    // The rectangle covers the page in the view's current mode.
    const TPoint Size = D.View().Project().ActivePage()->GetSize();
    QCOMPARE(D.FrameRectLayer().Location(), (TFloatRect{0, 0, float(Size.X), float(Size.Y)}));
    QCOMPARE(D.View().Project().ActivePage()->ActiveLayer(), &D.FrameRectLayer());
    QCOMPARE(D.FrameRectLayer().MasterAlpha(), 0u);
    QVERIFY(!Child<QPushButton>(&D, "WOk")->isEnabled());
    QVERIFY(!Child<QLabel>(&D, "WOkHint")->isHidden());
    QVERIFY(!Child<QLabel>(&D, "WOkHint")->text().isEmpty());
  }

  // "Фрагментная" shows the edge panel and hides the rectangle; "Полная" brings both back.
  void TheEdgeKindShowsItsPanelAndHidesTheRectangle() {
    TWEditorFrame D;
    auto* Types = Child<QComboBox>(&D, "WTypesValue");
    Types->setCurrentIndex(1);
    QCOMPARE(D.Frame().Types(), TGR32_FrameBitmapType::fbtExt);
    QVERIFY(!Child<QWidget>(&D, "WPanelExt")->isHidden());
    QVERIFY(Child<QWidget>(&D, "WPanelFull")->isHidden());
    QVERIFY(!D.FrameRectLayer().Visible());
    QCOMPARE(D.View().Project().ActivePage()->ActiveLayer(), nullptr);
    QCOMPARE(Child<QSlider>(&D, "WFrameExtSizeValue")->value(), 5);
    Child<QSlider>(&D, "WFrameExtSizeValue")->setValue(12);
    QCOMPARE(D.Frame().Size(), 12.0f);

    Types->setCurrentIndex(0);
    QCOMPARE(D.Frame().Types(), TGR32_FrameBitmapType::fbtFull);
    QVERIFY(Child<QWidget>(&D, "WPanelExt")->isHidden());
    QVERIFY(!Child<QWidget>(&D, "WPanelFull")->isHidden());
    QVERIFY(D.FrameRectLayer().Visible());
    QCOMPARE(D.View().Project().ActivePage()->ActiveLayer(), &D.FrameRectLayer());
  }

  // Dragging the rectangle's corner changes the fields and the frame's window; typing a field
  // moves the rectangle.
  void TheFieldsAndTheRectangleFollowEachOther() {
    TWEditorFrame D;
    ShowAndRender(D);
    ProjectView& View = D.View();
    const TRect R = View.Project().GetPageRect(-1);
    const double Scale = double(R.Right - R.Left) / 256 / View.devicePixelRatioF();
    QVERIFY(Scale > 0.5);
    Drag(View, ViewPoint(View, TFloatPoint{256, 256}), ViewPoint(View, TFloatPoint{192, 160}));
    const double Tolerance = 2 / Scale / 256;  // two screen pixels
    QTRY_VERIFY2(std::fabs(Field(&D, 2)->value() - 0.75) < Tolerance, qPrintable(Field(&D, 2)->text()));
    QVERIFY2(std::fabs(Field(&D, 3)->value() - 0.625) < Tolerance, qPrintable(Field(&D, 3)->text()));
    QCOMPARE(Field(&D, 0)->value(), 0.0);
    QCOMPARE(Field(&D, 1)->value(), 0.0);
    QVERIFY(std::fabs(D.Frame().Rect().Right - Field(&D, 2)->value()) < 1e-4);
    QVERIFY(std::fabs(D.Frame().Rect().Bottom - Field(&D, 3)->value()) < 1e-4);

    TypeInto(Field(&D, 0), QStringLiteral("0,25"));
    TypeInto(Field(&D, 1), QStringLiteral("0.125"));
    QCOMPARE(D.Frame().Rect().Left, 0.25f);
    QCOMPARE(D.Frame().Rect().Top, 0.125f);
    const TFloatRect L = D.FrameRectLayer().Location();
    const TPoint Size = View.Project().ActivePage()->GetSize();
    QVERIFY2(std::fabs(L.Left - 0.25 * Size.X) < 0.01 && std::fabs(L.Top - 0.125 * Size.Y) < 0.01,
             qPrintable(QString::number(L.Left)));
    View.Project().Wait();
    QApplication::processEvents();
    QCOMPARE(Field(&D, 0)->text(), QStringLiteral("0,2500"));
  }

  // The window never crosses: a typed side past the opposite one is refused with a hint, and a
  // side dragged past the opposite one leaves an upright window.
  void TheWindowNeverCrosses_data() {
    QTest::addColumn<int>("Side");
    QTest::addColumn<QString>("Typed");
    QTest::newRow("left onto right") << 0 << QStringLiteral("1");
    QTest::newRow("top below bottom") << 1 << QStringLiteral("0,9");
    QTest::newRow("right left of left") << 2 << QStringLiteral("0,2");
    QTest::newRow("bottom onto top") << 3 << QStringLiteral("0,3");
  }
  void TheWindowNeverCrosses() {
    QFETCH(int, Side);
    QFETCH(QString, Typed);
    TWEditorFrame D;
    D.setWindowModality(Qt::NonModal);
    ShowAndRender(D);
    TypeInto(Field(&D, 0), QStringLiteral("0,3"));
    TypeInto(Field(&D, 1), QStringLiteral("0,3"));
    TypeInto(Field(&D, 2), QStringLiteral("0,6"));
    TypeInto(Field(&D, 3), QStringLiteral("0,6"));
    const TFloatRect Before = D.Frame().Rect();
    QCOMPARE(Before, (TFloatRect{0.3f, 0.3f, 0.6f, 0.6f}));
    const TFloatRect Location = D.FrameRectLayer().Location();
    const TFloatRect W = D.Frame().Rect();
    TypeInto(Field(&D, Side), Typed);
    QCOMPARE(D.Frame().Rect(), Before);
    QCOMPARE(D.FrameRectLayer().Location(), Location);
    QCOMPARE(float(Field(&D, Side)->value()), (Side == 0 ? 0.3f : Side == 1 ? 0.3f : 0.6f));
    auto* Hint = Child<QLabel>(&D, "WHint");
    QVERIFY(Hint && Hint->isVisible());
    QVERIFY(!Hint->text().isEmpty());
    TypeInto(Field(&D, Side), Side < 2 ? QStringLiteral("0,1") : QStringLiteral("0,7"));
    QVERIFY(!Hint->isVisible());
    TypeInto(Field(&D, Side), Side < 2 ? QStringLiteral("0,3") : QStringLiteral("0,6"));
    QCOMPARE(D.Frame().Rect(), Before);

    // Dragged: the same side's handle pulled far past the opposite side.
    ProjectView& View = D.View();
    const TFloatRect L{W.Left * 256, W.Top * 256, W.Right * 256, W.Bottom * 256};
    const TFloatPoint Mid{(L.Left + L.Right) / 2, (L.Top + L.Bottom) / 2};
    const TFloatPoint Handle[4] = {{L.Left, Mid.Y}, {Mid.X, L.Top}, {L.Right, Mid.Y}, {Mid.X, L.Bottom}};
    const TFloatPoint Past[4] = {{240, Mid.Y}, {Mid.X, 240}, {16, Mid.Y}, {Mid.X, 16}};
    Drag(View, ViewPoint(View, Handle[Side]), ViewPoint(View, Past[Side]));
    const TFloatRect After = D.Frame().Rect();
    QVERIFY2(After.Right > After.Left && After.Bottom > After.Top,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(After.Left).arg(After.Top).arg(After.Right).arg(After.Bottom)));
    const TFloatRect Moved = D.FrameRectLayer().Location();
    QVERIFY(Moved.Right > Moved.Left && Moved.Bottom > Moved.Top);
    QVERIFY(Field(&D, 2)->value() > Field(&D, 0)->value());
    QVERIFY(Field(&D, 3)->value() > Field(&D, 1)->value());
  }

  // A picture with transparency becomes mask A with alpha extraction; that mask follows the next
  // picture, until the user chooses a mask of their own.
  void ATransparentPictureBecomesTheInnerMask() {
    const QString Transparent = Put(QStringLiteral("window.png"), FramePicture());
    QImage OpaqueImage(64, 64, QImage::Format_RGB32);
    OpaqueImage.fill(qRgb(200, 120, 40));
    const QString Opaque = Put(QStringLiteral("opaque.png"), OpaqueImage);
    const QString OwnMask = Put(QStringLiteral("own-mask.png"), OpaqueImage);
    QVERIFY(!Transparent.isEmpty() && !Opaque.isEmpty() && !OwnMask.isEmpty());

    TWEditorFrame D;
    QString Answer;
    D.AskImage = [&Answer](const QString&) { return Answer; };
    Answer = Transparent;
    Child<QPushButton>(&D, "WFrameFullValue")->click();
    QCOMPARE(D.Frame().MaskA().Name(), Transparent);
    QVERIFY(D.Frame().MaskA().ExtractAlphaChannel());
    QVERIFY(Child<QCheckBox>(&D, "WMaskAExtractAlpha")->isChecked());
    QVERIFY(Child<QPushButton>(&D, "WOk")->isEnabled());
    QVERIFY(Child<QLabel>(&D, "WOkHint")->isHidden());
    QVERIFY(!Child<QLabel>(&D, "WAlphaHint")->isHidden());
    // The frame is shown as it will be saved: from a copy without transparency.
    QVERIFY(D.Frame().Frame().Name() != Transparent);
    const QImage Shown(D.Frame().Frame().Name());
    QVERIFY(!Shown.isNull());
    QVERIFY(!Shown.hasAlphaChannel());

    Answer = Opaque;
    Child<QPushButton>(&D, "WFrameFullValue")->click();
    QCOMPARE(D.Frame().Frame().Name(), Opaque);
    QVERIFY(D.Frame().MaskA().Name().isEmpty());
    QVERIFY(!D.Frame().MaskA().ExtractAlphaChannel());
    QVERIFY(Child<QLabel>(&D, "WAlphaHint")->isHidden());
    QVERIFY(!Child<QPushButton>(&D, "WOk")->isEnabled());  // a full frame without a mask draws nothing

    Answer = OwnMask;
    Child<QPushButton>(&D, "WMaskAFullValue")->click();
    QCOMPARE(D.Frame().MaskA().Name(), OwnMask);
    Answer = Transparent;
    Child<QPushButton>(&D, "WFrameFullValue")->click();
    QCOMPARE(D.Frame().MaskA().Name(), OwnMask);
    Child<QPushButton>(&D, "WMaskAFullClear")->click();
    QVERIFY(D.Frame().MaskA().Name().isEmpty());
  }

  // OK writes the frame file, its images and then the 256 × 256 JPEG preview of the same title
  // into the folder; the frame file reads back as made.
  void OkWritesTheFrameAndItsPreview_data() {
    QTest::addColumn<bool>("Edge");
    QTest::newRow("full") << false;
    QTest::newRow("edge") << true;
  }
  void OkWritesTheFrameAndItsPreview() {
    QFETCH(bool, Edge);
    const QString Picture = Put(QStringLiteral("frame.png"), FramePicture());
    const QString Target = NewTarget();
    TWEditorFrame D;
    D.AskImage = [Picture](const QString&) { return Picture; };
    auto Watch = WhenModal(QStringLiteral("WEditorFrame"), [Edge](QWidget* W) {
      if (Edge) {
        Child<QComboBox>(W, "WTypesValue")->setCurrentIndex(1);
        Child<QPushButton>(W, "WFrameExtValue")->click();
        Child<QSlider>(W, "WFrameExtSizeValue")->setValue(12);
      } else {
        Child<QPushButton>(W, "WFrameFullValue")->click();
        TypeInto(Field(W, 0), QStringLiteral("0,1"));
        TypeInto(Field(W, 1), QStringLiteral("0,2"));
        TypeInto(Field(W, 2), QStringLiteral("0,8"));
        TypeInto(Field(W, 3), QStringLiteral("0,9"));
      }
      QVERIFY(Child<QPushButton>(W, "WOk")->isEnabled());
      QVERIFY(mozaro::test::ClickButton(W, QStringLiteral("WOk")));
    });
    QVERIFY(D.ExecuteShow(Target));
    QVERIFY(Watch->Handled);

    const QStringList Files = FilesIn(Target);
    const QStringList Sons = Files.filter(QStringLiteral(".son"));
    QCOMPARE(Sons.size(), 1);
    QCOMPARE(D.SavedFile(), Target + Sons.first());
    const QString Title = QFileInfo(Sons.first()).completeBaseName();
    QCOMPARE(Title.size(), 17);
    const QImage Preview(Target + Title + QStringLiteral(".jpg"));
    QCOMPARE(Preview.size(), QSize(256, 256));
    // The preview shows the frame around the empty sample, not the placeholder photo: the
    // picture's blue border along the left side.
    QCOMPARE(QFileInfo(D.FrameLayer().Picture().Name()).fileName(), QStringLiteral("Empty.jpg"));
    const QColor Border = Preview.pixelColor(2, 128);
    QVERIFY2(Border.blue() > 180 && Border.red() < 80 && Border.green() < 80, qPrintable(Border.name()));
    QCOMPARE(Files.filter(QStringLiteral(".frame")).size(), 1);
    QCOMPARE(Files.filter(QStringLiteral(".mask")).size(), 1);  // mask A, from the transparency
    QCOMPARE(Files.size(), 4);

    TGR32_FrameBitmap G;
    QVERIFY(G.LoadSon(D.SavedFile()));
    QVERIFY(G.Frame().Name().startsWith(Target));
    QVERIFY(G.MaskA().Name().startsWith(Target));
    if (Edge) {
      QCOMPARE(G.Types(), TGR32_FrameBitmapType::fbtExt);
      QCOMPARE(G.Size(), 12.0f);
      QCOMPARE(G.Rect(), (TFloatRect{0, 0, 1, 1}));
    } else {
      QCOMPARE(G.Types(), TGR32_FrameBitmapType::fbtFull);
      QCOMPARE(G.Size(), 5.0f);
      QCOMPARE(G.Rect(), (TFloatRect{0.1f, 0.2f, 0.8f, 0.9f}));
    }
  }

  // A photo framed with the saved file is cut by the picture's transparency: the photo shows
  // through the window, the border covers it elsewhere.
  void TheSavedFrameCutsThePhotoByThePicturesTransparency() {
    const QString Picture = Put(QStringLiteral("window2.png"), FramePicture());
    const QString Target = NewTarget();
    TWEditorFrame D;
    D.AskImage = [Picture](const QString&) { return Picture; };
    auto Watch = WhenModal(QStringLiteral("WEditorFrame"), [](QWidget* W) {
      Child<QPushButton>(W, "WFrameFullValue")->click();
      QVERIFY(mozaro::test::ClickButton(W, QStringLiteral("WOk")));
    });
    QVERIFY(D.ExecuteShow(Target));

    TGR32_FrameBitmap G;
    QVERIFY(G.LoadSon(D.SavedFile()));
    QVERIFY(G.Enable());
    TBitmap32 Photo;
    Photo.SetSize(200, 200);
    Photo.Clear(TColor32(0xFFFF0000));  // opaque red
    G.Reload(TPoint{}, TPoint{200, 200});
    G.Draw(Photo);
    const auto Channels = [](TColor32 C) { return QColor(int((C >> 16) & 255), int((C >> 8) & 255), int(C & 255)); };
    const QColor Inside = Channels(Photo.Pixel(100, 100)), Border = Channels(Photo.Pixel(10, 100));
    QVERIFY2(Inside.red() > 200 && Inside.blue() < 60, qPrintable(Inside.name()));
    QVERIFY2(Border.blue() > 200 && Border.red() < 60, qPrintable(Border.name()));
  }

  // Cancel writes nothing, after a full setup.
  void CancelWritesNothing() {
    const QString Picture = Put(QStringLiteral("frame3.png"), FramePicture());
    const QString Target = NewTarget();
    TWEditorFrame D;
    D.AskImage = [Picture](const QString&) { return Picture; };
    auto Watch = WhenModal(QStringLiteral("WEditorFrame"), [](QWidget* W) {
      Child<QPushButton>(W, "WFrameFullValue")->click();
      QVERIFY(mozaro::test::ClickButton(W, QStringLiteral("WCancel")));
    });
    QVERIFY(!D.ExecuteShow(Target));
    QVERIFY(Watch->Handled);
    QVERIFY(FilesIn(Target).isEmpty());
    QVERIFY(D.SavedFile().isEmpty());
  }

  // A frame that cannot be written is reported, the window stays open with the work, and no part
  // of the frame is left behind: a folder that cannot be made, or a picture gone before OK (the
  // frame image is written before the mask that cannot be read, and must go again).
  void AFailedWriteIsReportedAndTheWindowStaysOpen_data() {
    QTest::addColumn<bool>("PictureGone");
    QTest::newRow("folder cannot be made") << false;
    QTest::newRow("picture gone") << true;
  }
  void AFailedWriteIsReportedAndTheWindowStaysOpen() {
    QFETCH(bool, PictureGone);
    const QString Picture = Put(QStringLiteral("frame4.png"), FramePicture());
    QString Target = NewTarget();
    if (!PictureGone) {
      // A file where the folder should be: nothing can be written below it.
      const QString Blocker = Work + QStringLiteral("blocker");
      QFile F(Blocker);
      QVERIFY(F.open(QIODevice::WriteOnly));
      Target = Blocker + QStringLiteral("/Frames/");
    }
    TWEditorFrame D;
    D.AskImage = [Picture](const QString&) { return Picture; };
    bool Reported = false, StillOpen = false;
    QString FrameName;
    auto Watch = WhenModal(QStringLiteral("WEditorFrame"), [&](QWidget* W) {
      Child<QPushButton>(W, "WFrameFullValue")->click();
      if (PictureGone) QFile::remove(Picture);
      auto Message = WhenModal(QStringLiteral("WMessage"), [&](QWidget* M) {
        Reported = true;
        static_cast<QDialog*>(M)->accept();
      });
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
      QTRY_VERIFY(Message->Handled);
      StillOpen = W->isVisible();
      FrameName = D.Frame().Frame().Name();
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY(!D.ExecuteShow(Target));
    QVERIFY(Watch->Handled);
    QVERIFY(Reported);
    QVERIFY(StillOpen);
    QVERIFY(!FrameName.isEmpty());  // the work is still there
    QCOMPARE(FilesIn(Target).join(u','), QString());
    QVERIFY(D.SavedFile().isEmpty());
    // The sample photo is back after the failed try.
    QCOMPARE(QFileInfo(D.FrameLayer().Picture().Name()).fileName(), QStringLiteral("Blank.png"));
  }

  void LooksAsItDidAndEveryControlIsNamed() {
    mozaro::test::UsePlainLook();
    const QString Picture = Put(QStringLiteral("frame5.png"), FramePicture());
    // The caller's marker set draws the rectangle's outline and handles.
    TMarkerSet Markers;
    Markers.Load(ManagerFolder().PathCollapse(QStringLiteral("Marker/Classic/"), TManagerFolderFlag{mffBase}),
                 ManagerFolder().PathCollapse(QStringLiteral("Cursor/Standart/"), TManagerFolderFlag{mffBase}));
    QCOMPARE(Markers.Missing().join(u','), QString());
    TWEditorFrame D(nullptr, [&Markers](TGR32_CoreProject& P) { Markers.ApplyTo(P); });
    D.AskImage = [Picture](const QString&) { return Picture; };
    QImage Shot;
    QString Unnamed;
    auto Watch = WhenModal(QStringLiteral("WEditorFrame"), [&](QWidget* W) {
      W->resize(800, 600);
      Child<QPushButton>(W, "WFrameFullValue")->click();
      TypeInto(Field(W, 0), QStringLiteral("0,2"));
      TypeInto(Field(W, 2), QStringLiteral("0,8"));
      // The rectangle's own edge is the last thing typed into: no caret blinks in the picture.
      Child<QPushButton>(W, "WCancel")->setFocus();
      D.View().Project().Wait();
      QApplication::processEvents();
      Shot = mozaro::test::GrabWindow(W);
      mozaro::test::SaveScreenshot(W, QStringLiteral("EditorFrame"));
      Unnamed = mozaro::test::ControlsWithoutAccessibleName(W).join(u',');
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY(!D.ExecuteShow(NewTarget()));
    QVERIFY(Watch->Handled);
    QString Report;
    QVERIFY2(mozaro::test::MatchesGolden(Shot, QStringLiteral("EditorFrame"), &Report), qPrintable(Report));
    QCOMPARE(Unnamed, QString());
  }

  // With the English file loaded nothing in the window is Russian, hidden panels and hints included.
  void TheEnglishWindowHasNoRussian() {
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    TWEditorFrame D;
    D.resize(800, 600);
    QCOMPARE(mozaro::test::CyrillicTexts(&D).join(u'\n'), QString());
    QCOMPARE(D.windowTitle(), QStringLiteral("Frame editor"));
    Child<QComboBox>(&D, "WTypesValue")->setCurrentIndex(1);
    QCOMPARE(mozaro::test::CyrillicTexts(&D).join(u'\n'), QString());
    Child<QComboBox>(&D, "WTypesValue")->setCurrentIndex(0);
    D.show();
    QVERIFY(QTest::qWaitForWindowExposed(&D));
    D.View().Project().Wait();
    QApplication::processEvents();
    mozaro::test::SaveScreenshot(&D, QStringLiteral("EditorFrame-English"));
    // The edge panel with a tile from a transparent picture: its hint says the transparency goes.
    const QString Picture = Put(QStringLiteral("tile.png"), FramePicture());
    D.AskImage = [Picture](const QString&) { return Picture; };
    Child<QComboBox>(&D, "WTypesValue")->setCurrentIndex(1);
    Child<QPushButton>(&D, "WFrameExtValue")->click();
    D.FrameLayer().Picture().SetName(ManagerFolder().PathCollapse(QStringLiteral("Image/Blank.png"), TManagerFolderFlag{mffBase}));
    QVERIFY(!Child<QLabel>(&D, "WAlphaHint")->isHidden());
    QCOMPARE(mozaro::test::CyrillicTexts(&D).join(u'\n'), QString());
    D.View().Project().Wait();
    QApplication::processEvents();
    mozaro::test::SaveScreenshot(&D, QStringLiteral("EditorFrame-English-Edge"));
  }
};

MOZARO_APP_TEST_MAIN(TEditorFrameTest)
#include "tst_EditorFrame.moc"
