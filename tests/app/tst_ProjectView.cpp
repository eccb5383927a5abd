// The project view drives a real project: input, painting, the deferred rebuild, cursors, drops.
#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QtEndian>
#include <QtTest>

#include "app/view/CursorFile.h"
#include "app/view/GalleryPayload.h"
#include "app/view/InputMapping.h"
#include "app/view/ProjectView.h"
#include "components/BitmapImage.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_BitmapHandle.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "harness/AppHarness.h"
#include "startup/MozaroStartup.h"

using namespace mozaro;
using namespace mozaro::app;

namespace {

void SendMouse(QWidget& W, QEvent::Type Type, QPoint P, Qt::MouseButton Button, Qt::MouseButtons Buttons,
               Qt::KeyboardModifiers Modifiers = {}) {
  QMouseEvent E(Type, QPointF(P), W.mapToGlobal(QPointF(P)), Button, Buttons, Modifiers);
  QCoreApplication::sendEvent(&W, &E);
}

/// Press at From, move to To in Steps, release, as a user drags with the left button.
void Drag(QWidget& W, QPoint From, QPoint To, int Steps = 4) {
  SendMouse(W, QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
  // Moves report no changed button while the left one stays held. The offset is scaled by I /
  // Steps, so the last move lands exactly on To. For example, (320, 270) to (357, 251) in 4 steps
  // first moves to about (329, 265).
  for (int I = 1; I <= Steps; ++I)
    SendMouse(W, QEvent::MouseMove, From + (To - From) * I / Steps, Qt::NoButton, Qt::LeftButton);
  SendMouse(W, QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
}

/// Sends a drag-enter (or move, or drop) of Data at P; returns whether the view accepted it.
bool SendDrag(QWidget& W, QEvent::Type Type, const QMimeData& Data, QPoint P) {
  // A drop needs a QDropEvent. Enter and move both fit a QDragMoveEvent reference, because
  // QDragEnterEvent derives from it.
  if (Type == QEvent::Drop) {
    QDropEvent E(QPointF(P), Qt::CopyAction, &Data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&W, &E);
    return E.isAccepted();
  }
  QDragMoveEvent Move(P, Qt::CopyAction, &Data, Qt::LeftButton, {});
  QDragEnterEvent Enter(P, Qt::CopyAction, &Data, Qt::LeftButton, {});
  // Both events are built but only the one picked here is sent. Its accepted flag is read back
  // after the view has handled it.
  QDragMoveEvent& E = Type == QEvent::DragEnter ? Enter : Move;
  QCoreApplication::sendEvent(&W, &E);
  return E.isAccepted();
}

/// A 32 × 32 ".cur" file (one 32-bit image) with the given hot spot.
QByteArray CursorFileBytes(int HotX, int HotY) {
  // Fields are written little-endian, two or four bytes at a time, through the U16 and U32
  // helpers.
  QByteArray D;
  auto U16 = [&](int V) { D.append(char(V & 0xFF)).append(char((V >> 8) & 0xFF)); };
  auto U32 = [&](quint32 V) { U16(int(V & 0xFFFF)), U16(int(V >> 16)); };
  const int S = 32;
  // The bitmap header (40) is followed by 32 × 32 four-byte pixels and a one-bit mask of 32 rows
  // of 4 bytes, so the image takes 40 + 4096 + 128 bytes.
  const quint32 Bytes = 40 + S * S * 4 + S * 4;
  // File header: a reserved zero, the type 2 that marks a cursor, then one image.
  // BadCursorFilesAreRefused patches byte 2 (the type) and byte 4 (the count).
  U16(0), U16(2), U16(1);
  D.append(char(S)).append(char(S)).append(char(0)).append(char(0));
  // The directory entry holds the hot spot where an icon would keep planes and bit depth. The
  // image starts at offset 22: the 6-byte header plus this 16-byte entry.
  U16(HotX), U16(HotY), U32(Bytes), U32(22);
  // The height is doubled because the bitmap stacks the colour image and its mask.
  U32(40), U32(S), U32(S * 2), U16(1), U16(32), U32(0), U32(S * S * 4), U32(0), U32(0), U32(0), U32(0);
  for (int I = 0; I < S * S; ++I) U32(0xFF0000FFu);
  D.append(QByteArray(S * 4, '\0'));
  return D;
}

}  // namespace

// Each slot builds its own scene, so no view, page or history is carried from one test to the
// next.
class TProjectViewTest : public QObject {
  Q_OBJECT

  /// A shown view of 840 × 640 showing an 800 × 600 page 1:1 at (20, 20), one layer at
  /// (200, 200, 400, 300), the history recording.
  struct TScene {
    ProjectView View;
    TGR32_CorePage* Page = nullptr;
    TGR32_CoreLayer* Layer = nullptr;
    // The page and layer are added only after the view is exposed. The history is then cleared and
    // enabled, so every slot starts counting undo steps from zero with the scene's own setup
    // excluded.
    explicit TScene(QSize Size = {840, 640}) {
      TGR32_CoreProject& P = View.Project();
      P.SetCompanyName(QString::fromLatin1(CompanyName));
      P.SetProgramName(QStringLiteral("Mozaro.ViewTest"));
      P.Loaded();
      P.SetDesigned(false);
      P.SetLayerAlphaHit(false);
      View.resize(Size);
      View.show();
      QVERIFY(QTest::qWaitForWindowExposed(&View));
      Page = &P.Pages().CreatePage();
      P.SetActivePage(Page);
      Layer = &Page->Layers().Add<TGR32_CoreLayer>();
      Layer->SetLocation(TFloatRect{200, 200, 400, 300});
      P.History().Clear();
      P.History().SetEnable(true);
      View.repaint();
    }
  };

 private slots:
  // Runs once before any slot, ahead of the first ProjectView that a scene creates.
  void initTestCase() { MozaroStartup(); }

  void ClientSizeIsInDevicePixels() {
    TScene S({300, 200});
    // The logical size is multiplied by the device pixel ratio, so a 300 × 200 view at ratio 2
    // reports 600 × 200 × 2 = 600 × 400. The project's width follows the same value.
    QCOMPARE(S.View.ClientSize().X, qRound(300 * S.View.devicePixelRatioF()));
    QCOMPARE(S.View.ClientSize().Y, qRound(200 * S.View.devicePixelRatioF()));
    QCOMPARE(S.View.Project().Width(), S.View.ClientSize().X);
    QCOMPARE(S.View.objectName(), QStringLiteral("WProject"));
    QVERIFY(!S.View.accessibleName().isEmpty());
  }

  void ClickSelectsDragMovesByTheDraggedPagePixelsAndOneUndoRestores() {
    TScene S;
    TGR32_CoreProject& P = S.View.Project();
    QCOMPARE(P.Scale().X, 1.0f);
    QVERIFY(S.Page->ActiveLayer() == nullptr);
    // At scale 1 the page starts at (20, 20), so (320, 270) is page point (300, 250), the centre
    // of the layer.
    SendMouse(S.View, QEvent::MouseButtonPress, {320, 270}, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(S.View.MouseCaptured());
    QVERIFY(S.View.hasFocus() || !S.View.isActiveWindow());
    SendMouse(S.View, QEvent::MouseButtonRelease, {320, 270}, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!S.View.MouseCaptured());
    QCOMPARE(S.Page->ActiveLayer(), S.Layer);
    // Selecting alone records no history step.
    QCOMPARE(P.History().Count(), 0);
    S.View.repaint();  // the user sees the frame before grabbing it

    Drag(S.View, {320, 270}, {357, 251});
    // The drag moves by (37, −19) screen pixels, which equal page pixels at scale 1. So (200, 200,
    // 400, 300) becomes (237, 181, 437, 281), recorded as a single step.
    QCOMPARE(S.Layer->Location(), (TFloatRect{237, 181, 437, 281}));
    QCOMPARE(P.History().Count(), 1);
    P.History().Undo();
    QCOMPARE(S.Layer->Location(), (TFloatRect{200, 200, 400, 300}));
  }

  void DragOnAHalfScaledPageMovesByTwiceTheScreenDistance() {
    TScene S({440, 340});
    TGR32_CoreProject& P = S.View.Project();
    // The 440 × 340 view less its 20-pixel margins leaves 400 × 300, which holds the 800 × 600
    // page at half size.
    QCOMPARE(P.Scale().X, 0.5f);
    // Layer centre (300, 250) on the page is (170, 145) on the control.
    SendMouse(S.View, QEvent::MouseButtonPress, {170, 145}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(S.View, QEvent::MouseButtonRelease, {170, 145}, Qt::LeftButton, Qt::NoButton);
    S.View.repaint();
    Drag(S.View, {170, 145}, {190, 135});
    // A screen drag of (20, −10) is (40, −20) on the page at scale 0.5, giving (240, 180, 440,
    // 280).
    QCOMPARE(S.Layer->Location(), (TFloatRect{240, 180, 440, 280}));
  }

  void ShiftClickAddsToTheGroupAndADoubleClickSelectsNothing() {
    TScene S;
    auto& Second = S.Page->Layers().Add<TGR32_CoreLayer>();
    Second.SetLocation(TFloatRect{500, 100, 600, 200});
    QSignalSpy Double(&S.View, &ProjectView::DoubleClicked);
    SendMouse(S.View, QEvent::MouseButtonDblClick, {320, 270}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(S.View, QEvent::MouseButtonRelease, {320, 270}, Qt::LeftButton, Qt::NoButton);
    // The double click reaches the signal but selects nothing.
    QCOMPARE(Double.count(), 1);
    QVERIFY(S.Page->ActiveLayer() == nullptr);
    SendMouse(S.View, QEvent::MouseButtonPress, {320, 270}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(S.View, QEvent::MouseButtonRelease, {320, 270}, Qt::LeftButton, Qt::NoButton);
    // (570, 170) is page point (550, 150), inside the second layer. Shift adds it to the group,
    // and with two layers selected there is no single active layer.
    SendMouse(S.View, QEvent::MouseButtonPress, {570, 170}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(S.View, QEvent::MouseButtonRelease, {570, 170}, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    QVERIFY(S.View.Project().IsSelectLayer(S.Layer));
    QVERIFY(S.View.Project().IsSelectLayer(&Second));
    QVERIFY(S.Page->ActiveLayer() == nullptr);
  }

  void ThePaintedWidgetEqualsTheEngineBuffer() {
    TScene S;
    QTemporaryDir Folder;
    QImage Picture(160, 120, QImage::Format_RGB32);
    Picture.fill(QColor(200, 40, 30));
    QPainter(&Picture).fillRect(0, 0, 80, 60, QColor(30, 60, 220));
    QVERIFY(Picture.save(Folder.filePath(QStringLiteral("p.png"))));
    auto& Photo = S.Page->Layers().Add<TGR32_PictureLayer>();
    Photo.SetLocation(TFloatRect{420, 150, 740, 390});
    Photo.Picture().SetName(Folder.filePath(QStringLiteral("p.png")));
    S.View.Project().SelectLayer(S.Layer, false);
    // Waits until the project's update counter settles at −1 before the widget is compared with
    // the buffer.
    QTRY_COMPARE(S.View.Project().UpdateCount(), -1);
    // A buffer pixel in the photo keeps its colour (channel order) on screen.
    QCOMPARE(QColor(S.View.grab().toImage().pixel(20 + 700, 20 + 350)), QColor(200, 40, 30));
    // The photo covers 320 × 240 page pixels for a 160 × 120 picture. Page point (700, 350) is
    // picture point (140, 100), outside the blue 80 × 60 corner, so the red fill is expected.
    const QImage Shown = S.View.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage Buffer = ConstBitmapImage(S.View.Project().Buffer()).convertToFormat(QImage::Format_RGB32);
    // The buffer is in device pixels and the grab is in logical pixels, so their sizes differ by
    // the ratio.
    QCOMPARE(Shown.size(), Buffer.size() / S.View.devicePixelRatioF());
    QVERIFY(Shown == Buffer);
    QDir().mkpath(QStringLiteral(MOZARO_SCREENSHOT_DIR));
    QVERIFY(S.View.grab().save(QStringLiteral(MOZARO_SCREENSHOT_DIR "/ProjectView.png")));
  }

  void ResizeRebuildsOnceThroughTheTimer() {
    TScene S;
    QTRY_VERIFY(!S.View.DeferredPending());  // the first layout's rebuild
    const int Frames = S.View.Project().RenderedFrame();
    S.View.resize(600, 500);
    // A resize only schedules the rebuild. The second resize lands while it is still pending,
    // before the timer has run.
    QVERIFY(S.View.DeferredPending());
    S.View.resize(620, 500);
    QTRY_VERIFY_WITH_TIMEOUT(!S.View.DeferredPending(), 5000);
    QTRY_VERIFY(S.View.Project().RenderedFrame() > Frames);
    QCOMPARE(S.View.Project().Buffer().Width(), S.View.ClientSize().X);
    // The page is centred horizontally in the width left after the two 20-pixel margins, at its
    // scaled width.
    QCOMPARE(S.View.Project().GetPageRect(-1).Left, 20 + (620 - 40 - Round(800 * S.View.Project().Scale().X)) / 2);
  }

  void KeysOfARenderAreHandedOnAfterThePaint() {
    TScene S;
    bool FromPaint = true;
    QStringList Keys;
    connect(&S.View, &ProjectView::Refresh, this, [&](const QStringList& K) {
      // Records whether the signal came from inside a paint, which the test requires it not to.
      FromPaint = S.View.InPaint();
      Keys = K;
    });
    S.Layer->SetAngle(30);
    S.View.repaint();
    QVERIFY(Keys.isEmpty());  // not from inside the paint
    QTRY_VERIFY(!Keys.isEmpty());
    QVERIFY(!FromPaint);
    QVERIFY2(Keys.contains(QStringLiteral("Layer.Angle")), qPrintable(Keys.join(u',')));
  }

  void ALongRenderReachesTheScreenThroughTheEventHook() {
    TScene S;
    // Together with the scene's layer, this makes six layers on the page.
    for (int I = 0; I < 5; ++I) S.Page->Layers().Add<TGR32_CoreLayer>().SetLocation(TFloatRect{10.f * I, 10, 100, 100});
    int Paints = 0;
    struct TCounter : QObject {
      int& N;
      explicit TCounter(int& Count) : N(Count) {}
      bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Paint) ++N;
        return false;
      }
    } Counter(Paints);
    S.View.installEventFilter(&Counter);
    TGR32_CoreProject& P = S.View.Project();
    int Hooks = 0;
    int RefreshesDuringRender = 0, Refreshes = 0;
    connect(&S.View, &ProjectView::Refresh, this, [&] {
      ++Refreshes;
      // Counts any Refresh emitted while the project reports the rendering state.
      if (P.UpdateCount() == TGR32_CoreProject::RenderingCount) ++RefreshesDuringRender;
    });
    // The hook processes pending events during the render, which is how paints reach the screen
    // before EndUpdate returns.
    P.RenderedProgress = [&](TGR32_CoreProject& Sender) {
      ++Hooks;
      Sender.Host()->ProcessEvents();
    };
    P.BeginUpdate();
    S.Layer->SetAngle(10);
    P.EndUpdate(false);  // renders now, calling the hook before the page and each layer
    P.RenderedProgress = nullptr;
    // One call for the page and one for each of the six layers gives at least 7.
    QVERIFY(Hooks >= 7);
    QVERIFY2(Paints >= Hooks, qPrintable(QStringLiteral("%1 paints for %2 hooks").arg(Paints).arg(Hooks)));
    // The keys of that render wait until the render is over.
    QCOMPARE(RefreshesDuringRender, 0);
    QTRY_VERIFY(Refreshes > 0);
  }

  void CursorsComeFromTheCursorSetWithTheirHotSpotElseFromQt() {
    QTemporaryDir Folder;
    QFile File(Folder.filePath(QStringLiteral("TransformMove.cur")));
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(CursorFileBytes(5, 7));
    File.close();
    // The file is read on its own first, to check the hot spot and the 32 × 32 size independently
    // of the view.
    const auto Read = ReadCursorFile(File.fileName());
    QVERIFY(Read);
    QCOMPARE(Read->hotSpot(), QPoint(5, 7));
    QCOMPARE(Read->pixmap().size(), QSize(32, 32));

    TScene S;
    TGR32_BitmapHandle Move, Corner;
    Move.SetCursorName(QStringLiteral("TransformMove.cur"));
    Corner.SetCursorName(QStringLiteral("TransformCornerNWSE.cur"));
    // The view looks up cursor file names in this folder. Only TransformMove.cur exists there.
    S.View.SetCursorFolder(Folder.path());
    S.View.SetCursor(Move.Cursor());
    QCOMPARE(S.View.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(S.View.cursor().hotSpot(), QPoint(5, 7));
    S.View.SetCursor(Corner.Cursor());  // no such file in the set
    QCOMPARE(S.View.cursor().shape(), Qt::SizeFDiagCursor);
    S.View.SetCursor(crDefault);
    QCOMPARE(S.View.cursor().shape(), Qt::ArrowCursor);
  }

  void BadCursorFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("Bytes");
    QTest::newRow("empty") << QByteArray();
    // Byte 2 is the file type: 1 marks an icon instead of a cursor.
    QTest::newRow("icon, not cursor") << CursorFileBytes(1, 1).replace(2, 1, "\x01");
    // Byte 4 is the low byte of the image count, so the file now announces zero images.
    QTest::newRow("no images") << CursorFileBytes(1, 1).replace(4, 1, QByteArray(1, 0));
    // Thirty bytes end inside the bitmap header, which begins at offset 22.
    QTest::newRow("truncated") << CursorFileBytes(1, 1).left(30);
  }
  void BadCursorFilesAreRefused() {
    QFETCH(QByteArray, Bytes);
    QTemporaryDir Folder;
    QFile File(Folder.filePath(QStringLiteral("a.cur")));
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    File.close();
    QVERIFY(!ReadCursorFile(File.fileName()));
  }

  void HintsAreToolTipsAndTheWheelIsReported() {
    TScene S;
    S.View.SetHint(QStringLiteral("Слой заблокирован"));
    QCOMPARE(S.View.toolTip(), QStringLiteral("Слой заблокирован"));
    SendMouse(S.View, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    QVERIFY(S.View.toolTip().isEmpty());  // every move clears it
    QSignalSpy Wheel(&S.View, &ProjectView::WheelTurned);
    // Ctrl with an angle delta of −120 (one notch toward the user). The signal reports the raw
    // delta.
    QWheelEvent E(QPointF(50, 60), S.View.mapToGlobal(QPointF(50, 60)), {}, QPoint(0, -120), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&S.View, &E);
    QCOMPARE(Wheel.count(), 1);
    QCOMPARE(Wheel.at(0).at(0).toInt(), -120);
  }

  void InputMapsToTheEngineTerms() {
    using enum TShiftStateItem;
    // Letters and digits map to their upper-case ASCII codes.
    QCOMPARE(VirtualKeyOf(Qt::Key_A), 0x41);
    QCOMPARE(VirtualKeyOf(Qt::Key_7), 0x37);
    QCOMPARE(VirtualKeyOf(Qt::Key_Delete), 0x2E);
    QCOMPARE(VirtualKeyOf(Qt::Key_F1), 0x70);
    QCOMPARE(VirtualKeyOf(Qt::Key_Left), 0x25);
    QVERIFY(ShiftStateOf(Qt::ControlModifier | Qt::ShiftModifier, Qt::LeftButton) ==
            (TShiftState{ssCtrl, ssShift, ssLeft}));
    // The Ctrl key counts as held on its own press and as released on its own release.
    QVERIFY(KeyShiftStateOf(Qt::Key_Control, {}, true) == TShiftState{ssCtrl});
    QVERIFY(KeyShiftStateOf(Qt::Key_Control, Qt::ControlModifier, false).Empty());
  }

  void CtrlSwapsTheFrameDragModeWhileHeld() {
    TScene S;
    TGR32_TransformLayer& Frame = S.View.Project().TransformLayer();
    const auto Primary = Frame.DragMode();
    // The swap lasts only while Ctrl is held; the release puts back the mode read before the
    // press.
    QTest::keyPress(&S.View, Qt::Key_Control);
    QVERIFY(Frame.DragMode() != Primary);
    QTest::keyRelease(&S.View, Qt::Key_Control);
    QCOMPARE(Frame.DragMode(), Primary);
  }

  void DropsAreRefusedWhileBusyOrWithoutAPage() {
    TScene S({440, 340});
    bool Busy = true;
    // The predicate is read on each drag event, so flipping Busy takes effect without resetting
    // the view.
    S.View.SetBusyPredicate([&] { return Busy; });
    QMimeData Data;
    SetGalleryPayload(Data, {GalleryKind::Photo.toString(), {QStringLiteral("/p/a.jpg")}});
    QSignalSpy Dropped(&S.View, &ProjectView::GalleryDropped);
    QVERIFY(!SendDrag(S.View, QEvent::DragEnter, Data, {120, 70}));
    QVERIFY(!SendDrag(S.View, QEvent::Drop, Data, {120, 70}));
    QCOMPARE(Dropped.count(), 0);
    Busy = false;
    QVERIFY(SendDrag(S.View, QEvent::DragEnter, Data, {120, 70}));
    QVERIFY(SendDrag(S.View, QEvent::Drop, Data, {120, 70}));
    QCOMPARE(Dropped.count(), 1);
    // The page is shown at half size from (20, 20): (120, 70) is page pixel (200, 100).
    QCOMPARE(Dropped.at(0).at(0).value<TGalleryPayload>().Files, QStringList{QStringLiteral("/p/a.jpg")});
    QCOMPARE(Dropped.at(0).at(1).toPoint(), QPoint(200, 100));

    QMimeData Text;
    Text.setText(QStringLiteral("hello"));
    // Plain text carries neither a gallery payload nor file URLs, so it is refused even when the
    // view is idle.
    QVERIFY(!SendDrag(S.View, QEvent::DragEnter, Text, {120, 70}));
    // Without an active page a gallery payload is refused too.
    S.View.Project().SetActivePage(nullptr);
    QVERIFY(!SendDrag(S.View, QEvent::DragEnter, Data, {120, 70}));
  }

  void TheDropTargetIsHitTestedOnEveryMove() {
    TScene S;
    auto& Photo = S.Page->Layers().Add<TGR32_PictureLayer>();
    Photo.SetLocation(TFloatRect{500, 100, 700, 300});
    auto& Locked = S.Page->Layers().Add<TGR32_PictureLayer>();
    Locked.SetLocation(TFloatRect{100, 400, 300, 550});
    Locked.SetLock(true);
    S.View.repaint();
    const int Steps = S.View.Project().History().Count();
    QMimeData One, Two;
    SetGalleryPayload(One, {GalleryKind::Photo.toString(), {QStringLiteral("/p/a.jpg")}});
    SetGalleryPayload(Two, {GalleryKind::Photo.toString(), {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}});
    using enum TGR32_CoreLayerHandle;
    const TGR32_CoreLayerHandles Corners{clhTLCorner, clhTRCorner, clhBLCorner, clhBRCorner};
    // (620, 220) is page point (600, 200), inside the photo, so the photo becomes the target and
    // shows its four corner handles.
    QVERIFY(SendDrag(S.View, QEvent::DragEnter, One, {620, 220}));
    QCOMPARE(S.View.DropTarget(), &Photo);
    QVERIFY(Photo.Handles() == Corners);
    QVERIFY(SendDrag(S.View, QEvent::DragMove, One, {320, 270}));  // a plain layer: no target
    QVERIFY(S.View.DropTarget() == nullptr);
    QVERIFY(Photo.Handles().Empty());
    // Page point (200, 480) lies inside the locked photo, which is never a target.
    QVERIFY(SendDrag(S.View, QEvent::DragMove, One, {220, 500}));  // locked
    QVERIFY(S.View.DropTarget() == nullptr);
    QVERIFY(SendDrag(S.View, QEvent::DragMove, Two, {620, 220}));  // two photos never replace
    QVERIFY(S.View.DropTarget() == nullptr);
    QVERIFY(SendDrag(S.View, QEvent::DragMove, One, {620, 220}));
    QSignalSpy Dropped(&S.View, &ProjectView::GalleryDropped);
    QVERIFY(SendDrag(S.View, QEvent::Drop, One, {620, 220}));
    // The drop reports the target as its third argument and the page point as its second, then
    // clears the target and its handles.
    QCOMPARE(Dropped.at(0).at(2).value<TGR32_CoreLayer*>(), static_cast<TGR32_CoreLayer*>(&Photo));
    QCOMPARE(Dropped.at(0).at(1).toPoint(), QPoint(600, 200));
    QVERIFY(Photo.Handles().Empty());
    QVERIFY(S.View.DropTarget() == nullptr);
    QCOMPARE(S.View.Project().History().Count(), Steps);  // marking a target is no document change
  }

  void FileUrlsAreAcceptedAsFiles() {
    TScene S;
    QMimeData Data;
    // Of the two URLs, only the local file is passed on; the remote one is left out of the
    // payload.
    Data.setUrls({QUrl::fromLocalFile(QStringLiteral("/p/x.png")), QUrl(QStringLiteral("https://example.org/y.png"))});
    QSignalSpy Dropped(&S.View, &ProjectView::GalleryDropped);
    QVERIFY(SendDrag(S.View, QEvent::DragEnter, Data, {100, 100}));
    QVERIFY(SendDrag(S.View, QEvent::Drop, Data, {100, 100}));
    const auto Payload = Dropped.at(0).at(0).value<TGalleryPayload>();
    QCOMPARE(Payload.Kind, GalleryKind::Files.toString());
    QCOMPARE(Payload.Files, QStringList{QStringLiteral("/p/x.png")});
  }

  void GalleryPayloadsRoundTripAndBadOnesAreRefused() {
    const TGalleryPayload P{GalleryKind::ClipArt.toString(), {QStringLiteral("/a b/ä.png"), QStringLiteral("/c.png")}};
    QCOMPARE(DecodeGalleryPayload(EncodeGalleryPayload(P)), std::optional(P));
    // Refused in turn: no data, an array, format 2, an empty kind, a non-string file, no files
    // list, and cut-off JSON.
    for (const char* Bad : {"", "[]", "{\"format\":2,\"kind\":\"Photo\",\"files\":[]}",
                            "{\"format\":1,\"kind\":\"\",\"files\":[]}", "{\"format\":1,\"kind\":\"Photo\",\"files\":[1]}",
                            "{\"format\":1,\"kind\":\"Photo\"}", "{\"format\":1,\"kind\":\"Photo\",\"files\":[\"a\""})
      QVERIFY2(!DecodeGalleryPayload(QByteArray(Bad)), Bad);
  }
};

int main(int argc, char** argv) {
  // The sandbox is created before QApplication, so as a local it is destroyed after it.
  mozaro::test::TAppSandbox Sandbox;
  QApplication App(argc, argv);
  TProjectViewTest Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_ProjectView.moc"
