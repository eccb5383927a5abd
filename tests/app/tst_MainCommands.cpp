// The main window's commands as a user meets them, through the menus, the view's pop-up, the layer
// panel and their keys: the clipboard, deletion, selection, rotation, flips, order, background,
// drag modes, photos, the gallery and help items, and the busy guard.
#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolBox>
#include <QToolButton>
#include <QtTest>

#include "app/main/MozaroMain.h"
#include "app/toolkit/Global.h"
#include "app/toolkit/ProgressBar.h"
#include "app/view/ProjectView.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_CoreFilter.h"
#include "components/TGR32_FilterCollection.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "harness/AppHarness.h"
#include "storage/TManagerFolder.h"

using namespace mozaro;
using namespace mozaro::app;

namespace {

constexpr int PageW = 800, PageH = 600;

/// A 100 × 100 photo, red in its top-left quarter and blue elsewhere: its turns and flips show.
QString WriteQuarterPhoto(const QString& Path) {
  // The image has no alpha channel, and the two colours sit well inside the IsRed and IsBlue
  // thresholds. Red is (230, 20, 20): its red channel is over 180 and its blue under 90. Blue is
  // (30, 30, 220): the reverse. The red square covers pixels 0–49 on both axes.
  QImage Image(100, 100, QImage::Format_RGB32);
  Image.fill(qRgb(30, 30, 220));
  for (int Y = 0; Y < 50; ++Y)
    for (int X = 0; X < 50; ++X) Image.setPixel(X, Y, qRgb(230, 20, 20));
  // QImage picks the file format from the path's suffix, so the ".png" names the callers pass
  // decide the encoding. The path is returned so a caller can write the photo and use its name in
  // one expression.
  Image.save(Path);
  return Path;
}

/// A project file with one 800 × 600 px page and three square photo layers in a row.
QString MakeProject(const QString& Folder) {
  // Each test case passes its own Work folder, so mkpath creates a fresh, possibly nested,
  // directory for every case.
  QDir().mkpath(Folder);
  TGR32_QvoProjectView P;
  P.SetCompanyName(QStringLiteral("Tessaly"));
  P.SetProgramName(QStringLiteral("Mozaro.Test"));
  P.Loaded();
  // History is switched off while the project is built in memory, before the page and its layers
  // are added.
  P.History().SetEnable(false);
  TGR32_CorePage& Page = P.Pages().CreatePage();
  // Pixel units make the layers' coordinates, the page's Width and Height and the designed
  // thumbnail used by the rotation test all share one scale.
  Page.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuPx);
  Page.PageFormat().SetWidth(PageW);
  Page.PageFormat().SetHeight(PageH);
  // The new page is made active so the three layers below, and every test's Page(), work on it.
  P.SetActivePage(&Page);
  const QString Photo = WriteQuarterPhoto(Folder + QStringLiteral("/quarter.png"));
  for (int I = 0; I < 3; ++I) {
    auto& L = Page.Layers().Add<TGR32_PictureLayer>();
    L.Picture().SetName(Photo);
    L.SetLocation(TFloatRect{float(50 + 250 * I), 100, float(250 + 250 * I), 300});
  }
  const QString File = Folder + QStringLiteral("/three.cpf");
  // A project that cannot be written stops the whole run with the project's error text, since no
  // test could run without it.
  if (!P.Save(File, true)) qFatal("fixture: %s", qPrintable(P.LastError()));
  return File;
}

// Returns the active page's layers in list order, keeping only core layers whose Deleted flag is
// clear. Deleted layers stay in the list, so index 0 is the bottom of the stack and back() is the
// top.
std::vector<TGR32_CoreLayer*> LiveLayers(TGR32_CoreProject& P) {
  std::vector<TGR32_CoreLayer*> Result;
  for (TCustomLayer* L : P.ActivePage()->Layers())
    if (auto* C = dynamic_cast<TGR32_CoreLayer*>(L); C && !C->Deleted()) Result.push_back(C);
  return Result;
}

/// The view's widget point (logical pixels) of a point in the page's design pixels (the layers' units).
QPoint ViewPoint(ProjectView& View, TFloatPoint PagePoint) {
  TGR32_CoreProject& P = View.Project();
  // The page rectangle is taken in device pixels, as the result is divided by the device-pixel
  // ratio at the end.
  const TRect R = P.GetPageRect(-1);
  const TGR32_CorePage& Page = *P.ActivePage();
  // Sx and Sy convert design pixels to device pixels. For example, a page rect 1600 device pixels
  // wide showing the 800 px page gives Sx = 2.
  const double Sx = double(R.Right - R.Left) / Page.Width(), Sy = double(R.Bottom - R.Top) / Page.Height();
  const double Dpr = View.devicePixelRatioF();
  // For example, with R.Left = 100, Sx = 2 and Dpr = 2, page x 150 maps to (100 + 300) / 2 = 200
  // logical pixels.
  return QPoint(int((R.Left + PagePoint.X * Sx) / Dpr), int((R.Top + PagePoint.Y * Sy) / Dpr));
}

/// QObject::isSignalConnected, protected there, reached as a member pointer.
struct TConnections : QObject {
  // Naming the protected member through a class derived from QObject makes its address legal to
  // take. Calling it through that member pointer then works on any QObject, so the struct is never
  // instantiated.
  static bool Has(const QObject* Object, const QMetaMethod& Signal) {
    return (Object->*(&TConnections::isSignalConnected))(Signal);
  }
};

// Reads TColor32 with red in bits 16–23 and blue in the low byte. The wide margins accept colours
// blended near an edge of the red quarter.
bool IsRed(TColor32 C) { return ((C >> 16) & 0xFF) > 180 && (C & 0xFF) < 90; }
bool IsBlue(TColor32 C) { return (C & 0xFF) > 180 && ((C >> 16) & 0xFF) < 90; }

/// Collects the URLs the desktop services are asked to open.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Holds URLs in arrival order. A test checks that exactly one was asked for.
  QList<QUrl> Opened;
 public slots:
  // QDesktopServices::setUrlHandler calls this by the name "Open" with the QUrl, so it must stay a
  // slot with that exact signature.
  void Open(const QUrl& Url) { Opened.append(Url); }
};

}  // namespace

// Each test function, and each row of a data-driven one, gets a new main window with the
// three-photo project open (built in init, torn down in cleanup).
class TMainCommandsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TWMozaroMain> Main;
  // The per-case folder holding that case's project file and any photos it writes.
  QString Work;

  TGR32_CoreProject& P() { return Main->Project(); }
  // Dereferences the active page without a check. init's open leaves the page from MakeProject
  // active.
  TGR32_CorePage& Page() { return *Main->Project().ActivePage(); }

  /// Runs the command of that object name as a click would: a menu item or a panel button.
  bool Run(const char* Name) {
    // Actions are looked up before widget controls. A disabled command is not run and returns
    // false, so QVERIFY(Run(...)) also asserts the command is offered.
    if (QAction* A = Main->Action(QString::fromLatin1(Name))) {
      if (!A->isEnabled()) return false;
      A->trigger();
      return true;
    }
    // qobject_cast yields null when the control of that name is not a button, which Run then
    // reports as false.
    auto* B = qobject_cast<QAbstractButton*>(Main->Control(QString::fromLatin1(Name)));
    if (!B || !B->isEnabled()) return false;
    B->click();
    return true;
  }
  bool Enabled(const char* Name) {
    // Uses the same lookup order as Run. A name that matches nothing counts as disabled.
    if (QAction* A = Main->Action(QString::fromLatin1(Name))) return A->isEnabled();
    QWidget* W = Main->Control(QString::fromLatin1(Name));
    return W && W->isEnabled();
  }
  /// Makes L the active layer, as a click on it does.
  void Select(TGR32_CoreLayer* L) {
    Page().SetActiveLayer(L);
    // The refresh brings the enabled and checked states of menus and panels up to date with the
    // new active layer. Enabled() checks made right after Select depend on it.
    Main->DoRefresh();
  }

 private slots:
  void init() {
    // The counter outlives each case, so every test and data row gets a new folder and never
    // reopens an earlier case's files.
    static int Case = 0;
    Work = QDir::tempPath() + QStringLiteral("/commands%1").arg(++Case);
    Main = std::make_unique<TWMozaroMain>();
    Main->DoStartup();
    Main->resize(1280, 800);
    Main->show();
    // Waiting for the window to be exposed before opening the project gives painting, focus and
    // mouse tests a visible view to work on.
    QVERIFY(QTest::qWaitForWindowExposed(Main.get()));
    QVERIFY(Main->DoOpenProject(MakeProject(Work)));
    // Every test assumes the three live layers; a failure here points at setup rather than at the
    // command being tested.
    QCOMPARE(LiveLayers(P()).size(), size_t(3));
  }
  void cleanup() {
    // The project is marked saved before the window is destroyed, so teardown works on an
    // unmodified project.
    Main->Project().SetSaved(true);
    // Destroying the window here frees it before the next init builds another one.
    Main.reset();
  }

  void CopyAndPasteTwiceGivesTwoOffsetCopiesAndTwoUndoSteps() {
    TGR32_CoreLayer* Source = LiveLayers(P())[0];
    Select(Source);
    // A fresh window starts with an empty clipboard, so paste is off until something is copied.
    QVERIFY(!Enabled("WMenuEditPaste"));
    QVERIFY(Run("WMenuEditCopy"));
    QVERIFY(Main->ClipboardLayer());
    QVERIFY(Enabled("WMenuEditPaste") && Enabled("WPopupLayerPaste"));
    QVERIFY(Run("WMenuEditPaste"));
    QVERIFY(Run("WPopupLayerPaste"));
    const auto Layers = LiveLayers(P());
    QCOMPARE(Layers.size(), size_t(5));
    // Locations are in the page's pixels as the view shows it.
    const float DX = Page().Width() / 20.0f, DY = Page().Height() / 20.0f;
    // With the 800 × 600 page, DX = 40 and DY = 30. Source 0 at (50, 100, 250, 300) is expected at
    // (90, 130, 290, 330) after either paste.
    const TFloatRect S = Source->Location();
    const TFloatRect Want{S.Left + DX, S.Top + DY, S.Right + DX, S.Bottom + DY};
    // Both pastes land at the same offset from the clipboard layer, not from the previous paste.
    // They are appended at indices 3 and 4, on top of the stack.
    for (size_t I : {size_t(3), size_t(4)}) {
      QVERIFY(dynamic_cast<TGR32_PictureLayer*>(Layers[I]));
      QCOMPARE(Layers[I]->Location(), Want);
    }
    // The last paste becomes the active layer, and the source keeps its place.
    QCOMPARE(Page().ActiveLayer(), Layers[4]);
    QCOMPARE(Source->Location(), S);

    // Each paste is its own undo step: two undos return to three layers. The clipboard survives
    // undo, so paste stays enabled.
    QVERIFY(Run("WMenuEditUndo"));
    QCOMPARE(LiveLayers(P()).size(), size_t(4));
    QVERIFY(Run("WMenuEditUndo"));
    QCOMPARE(LiveLayers(P()).size(), size_t(3));
    QVERIFY(Enabled("WMenuEditPaste"));
  }

  // The clipboard keeps the whole layer, and a locked layer's copy moves aside like any other.
  void CutAndPasteKeepFlipsFiltersAndLock() {
    // Uses the middle layer. After the two filters are created, deleting item 1 (the negative)
    // leaves only the grayscale filter, which the pasted copy must also carry.
    auto* Source = static_cast<TGR32_PictureLayer*>(LiveLayers(P())[1]);
    Source->SetFlipX(true);
    QVERIFY(Source->Filters().Create(QStringLiteral("TGR32_GrayScaleFilter")));
    QVERIFY(Source->Filters().Create(QStringLiteral("TGR32_NegativeFilter")));
    Source->Filters().Items(1).Delete();
    // The lock is set last, after the flip and filter edits are made.
    Source->SetLock(true);
    const TFloatRect Was = Source->Location();
    const QString Photo = Source->Picture().Name();
    Select(Source);
    QVERIFY(Run("WPopupLayerCut"));
    QCOMPARE(LiveLayers(P()).size(), size_t(2));
    // A cut leaves no layer active.
    QVERIFY(!Page().ActiveLayer());
    QVERIFY(Run("WMenuEditPaste"));
    auto* Copy = dynamic_cast<TGR32_PictureLayer*>(Page().ActiveLayer());
    QVERIFY(Copy && Copy != Source);
    QVERIFY(Copy->FlipX());
    QVERIFY(!Copy->FlipY());
    QVERIFY(Copy->Lock());
    QCOMPARE(Copy->Picture().Name(), Photo);
    QCOMPARE(Copy->Filters().Count(), 1);
    QVERIFY(Copy->Filters().Items(0).ClassName() == std::string_view("TGR32_GrayScaleFilter"));
    const float DX = Page().Width() / 20.0f, DY = Page().Height() / 20.0f;
    // The middle layer was at (300, 100, 500, 300), so the copy is expected at (340, 130, 540,
    // 330). The cut source no longer counts, yet the offset is still taken from its place.
    QCOMPARE(Copy->Location(), (TFloatRect{Was.Left + DX, Was.Top + DY, Was.Right + DX, Was.Bottom + DY}));
    // The pasted copy is appended on top of the stack.
    QCOMPARE(LiveLayers(P()).back(), static_cast<TGR32_CoreLayer*>(Copy));
  }

  void CutThenUndoPutsTheLayerBackAndKeepsTheClipboard() {
    TGR32_CoreLayer* Middle = LiveLayers(P())[1];
    Select(Middle);
    QVERIFY(Run("WMenuEditCut"));
    QCOMPARE(LiveLayers(P()).size(), size_t(2));
    // The toolbar's undo restores the same layer object at its old index 1, not a new copy, and
    // the clipboard is left as it was.
    QVERIFY(Run("WToolBarUndo"));
    QCOMPARE(LiveLayers(P()).size(), size_t(3));
    QCOMPARE(LiveLayers(P())[1], Middle);
    QVERIFY(Main->ClipboardLayer());
    QVERIFY(Enabled("WMenuEditPaste"));
  }

  void NewAndOpenEmptyTheClipboard() {
    Select(LiveLayers(P())[0]);
    QVERIFY(Run("WMenuEditCopy"));
    QVERIFY(Enabled("WMenuEditPaste"));
    // Reopening the same project file empties the clipboard, and both paste commands go off.
    QVERIFY(Main->DoOpenProject(P().Path()));
    QVERIFY(!Main->ClipboardLayer());
    QVERIFY(!Enabled("WMenuEditPaste") && !Enabled("WPopupLayerPaste"));

    Select(LiveLayers(P())[0]);
    QVERIFY(Run("WMenuEditCopy"));
    // The project is marked saved before DoCreateProject is called.
    P().SetSaved(true);
    // Replacing the wizard with one that reports cancel shows that the clipboard is emptied before
    // the wizard's answer matters.
    Main->NewProjectWizard = [] { return false; };  // the wizard cancelled: the clipboard is freed all the same
    Main->DoCreateProject();
    QVERIFY(!Main->ClipboardLayer());
    QVERIFY(!Enabled("WMenuEditPaste"));
  }

  // Cut and copy without a layer leave the clipboard as it was.
  void CopyWithoutALayerKeepsTheClipboard() {
    Select(LiveLayers(P())[2]);
    QVERIFY(Run("WMenuEditCopy"));
    const TGR32_CoreLayer* Held = Main->ClipboardLayer();
    // With no active layer, the direct DoCopy and DoCut calls below bypass the disabled menu items
    // and must leave the same clipboard object in place.
    Select(nullptr);
    Main->DoCopy();
    Main->DoCut();
    QCOMPARE(Main->ClipboardLayer(), Held);
  }

  void SelectAllTakesVisibleLayersLockedOnesToo() {
    // The group must take layer 0 and the locked layer 1 in stacking order. It must leave out the
    // hidden layer 2 and the extra layer that is added and then deleted.
    const auto Layers = LiveLayers(P());
    Layers[1]->SetLock(true);
    Layers[2]->SetVisible(false);
    auto& Gone = Page().Layers().Add<TGR32_PictureLayer>();
    // The deleted layer stays in the page's list with its Deleted flag set, which Select All must
    // skip.
    Gone.Delete();
    Select(Layers[0]);
    QVERIFY(Run("WMenuEditSelectAll"));
    TGR32_TransformGroupLayer& G = P().TransformGroupLayer();
    QCOMPARE(G.LayerCount(), 2);
    QCOMPARE(G.Layers(0), Layers[0]);
    QCOMPARE(G.Layers(1), Layers[1]);
    // A group selection clears the active layer. The group panel replaces the active-layer panel,
    // and alignment commands become available.
    QVERIFY(!Page().ActiveLayer());
    QVERIFY(Main->Control(QStringLiteral("WGroupLayerPanel"))->isVisible());
    QVERIFY(!Main->Control(QStringLiteral("WActiveLayerPanel"))->isVisible());
    QVERIFY(Enabled("WMenuObjectAlignedLeft"));
  }

  // Each row deletes the group through a different route: the menu, the view's pop-up and the
  // group panel.
  void DeleteOfAGroupIsOneUndoStep_data() {
    QTest::addColumn<QString>("Command");
    QTest::newRow("menu") << QStringLiteral("WMenuObjectDelete");
    QTest::newRow("pop-up") << QStringLiteral("WPopupLayerDelete");
    QTest::newRow("group panel") << QStringLiteral("WGroupLayerDelete");
  }
  void DeleteOfAGroupIsOneUndoStep() {
    QFETCH(QString, Command);
    QVERIFY(Run("WMenuEditSelectAll"));
    QCOMPARE(P().TransformGroupLayer().LayerCount(), 3);
    // The history index before the delete. All three layers must go in exactly one step, so a
    // single undo brings them all back.
    const int Steps = P().History().Index();
    QVERIFY(Run(Command.toLatin1().constData()));
    QCOMPARE(LiveLayers(P()).size(), size_t(0));
    QCOMPARE(P().History().Index(), Steps + 1);
    QVERIFY(Run("WMenuEditUndo"));
    QCOMPARE(LiveLayers(P()).size(), size_t(3));
  }

  void RotateTurnsTheRightWay_data() {
    QTest::addColumn<QString>("Command");
    QTest::addColumn<float>("Angle");
    // The red quarter's centre starts at (0.25, 0.25). A clockwise quarter turn takes it to (0.75,
    // 0.25), an anticlockwise one to (0.25, 0.75), and a half turn to (0.75, 0.75). The stored
    // angle is 270 for clockwise and 90 for anticlockwise.
    QTest::addColumn<QPointF>("RedAt");  // where the red quarter is afterwards, as fractions of the layer
    QTest::newRow("clockwise, panel") << QStringLiteral("WActiveLayerInc90") << 270.0f << QPointF(0.75, 0.25);
    QTest::newRow("clockwise, menu") << QStringLiteral("WMenuObjectRotateInc90") << 270.0f << QPointF(0.75, 0.25);
    QTest::newRow("anticlockwise, pop-up") << QStringLiteral("WPopupLayerRotateDec90") << 90.0f << QPointF(0.25, 0.75);
    QTest::newRow("half, menu") << QStringLiteral("WMenuObjectRotateDec180") << 180.0f << QPointF(0.75, 0.75);
  }
  void RotateTurnsTheRightWay() {
    QFETCH(QString, Command);
    QFETCH(float, Angle);
    QFETCH(QPointF, RedAt);
    // Because the layer is square, its location rectangle is the same before and after a turn, so
    // the fractions can be read from L->Location().
    TGR32_CoreLayer* L = LiveLayers(P())[0];  // a square: the red quarter starts at its top left
    Select(L);
    // Remove-rotation is off at angle 0 and comes on once the layer is turned.
    QVERIFY(!Enabled("WMenuObjectRotateEmpty"));
    QVERIFY(Run(Command.toLatin1().constData()));
    QCOMPARE(L->Angle(), Angle);
    QVERIFY(Enabled("WMenuObjectRotateEmpty"));
    TBitmap32 Image;
    // The designed thumbnail is rendered at the page's own size, so one image pixel equals one
    // design pixel of the layer's location.
    Page().GetThumbnail(Image, {Page().Width(), Page().Height()},
                        TGR32_PagePaintToFlag{TGR32_PagePaintToFlagItem::pptDesigned});
    QCOMPARE(Image.Width(), Page().Width());
    const TFloatRect R = L->Location();
    // For layer 0 at (50, 100, 250, 300), RedAt (0.75, 0.25) reads pixel (200, 150), and the old
    // red place (0.25, 0.25) reads pixel (100, 150).
    auto At = [&](QPointF F) { return Image.Pixel(int(R.Left + F.x() * R.Width()), int(R.Top + F.y() * R.Height())); };
    QVERIFY2(IsRed(At(RedAt)), "the red quarter turned where it should");
    QVERIFY2(IsBlue(At(QPointF(0.25, 0.25))), "the old place of the red quarter is blue");
    QVERIFY(Run("WMenuEditUndo"));
    QCOMPARE(L->Angle(), 0.0f);
  }

  // A full turn counts as none.
  void FullTurnDisablesRemoveRotation() {
    TGR32_CoreLayer* L = LiveLayers(P())[0];
    Select(L);
    QVERIFY(Run("WActiveLayerInc90"));
    QVERIFY(Run("WActiveLayerDec90"));
    // A turn and its reverse may leave either 0 or 360. Either counts as no rotation, and both
    // remove-rotation items must then be off.
    QVERIFY(L->Angle() == 0.0f || L->Angle() == 360.0f);
    QVERIFY(!Enabled("WMenuObjectRotateEmpty") && !Enabled("WPopupLayerRotateEmpty"));
    // The extra anticlockwise turn leaves the layer at 90 degrees, so the pop-up's remove-rotation
    // is enabled and resets the angle to 0.
    QVERIFY(Run("WActiveLayerDec90"));
    QVERIFY(Run("WPopupLayerRotateEmpty"));
    QCOMPARE(L->Angle(), 0.0f);
  }

  void FlipTogglesAndUndoes() {
    auto* L = static_cast<TGR32_PictureLayer*>(LiveLayers(P())[0]);
    Select(L);
    // Each flip is its own undo step. The panel's FlipX toggles back the menu's flip, and the two
    // undos reverse first FlipY and then the panel's toggle, leaving FlipX set.
    QVERIFY(Run("WMenuObjectFlipX"));
    QVERIFY(L->FlipX());
    QVERIFY(Run("WActiveLayerFlipX"));
    QVERIFY(!L->FlipX());
    QVERIFY(Run("WPopupLayerFlipY"));
    QVERIFY(L->FlipY());
    QVERIFY(Run("WMenuEditUndo"));
    QVERIFY(!L->FlipY());
    QVERIFY(Run("WMenuEditUndo"));
    QVERIFY(L->FlipX());
  }

  // A locked layer keeps its look and geometry; order, lock, copy and delete stay.
  void LockedLayerRefusesLookChanges() {
    TGR32_CoreLayer* L = LiveLayers(P())[0];
    Select(L);
    QVERIFY(Run("WActiveLayerLock"));
    QVERIFY(L->Lock());
    // With the layer locked, rotation, flips, centring, effects, replacing and the
    // keep-proportions toggle must all be off.
    for (const char* Off : {"WActiveLayerInc90", "WMenuObjectRotateDec180", "WMenuObjectFlipX", "WActiveLayerFlipY",
                            "WLayerCenteredHV", "WMenuObjectUsesShadow", "WMenuObjectUsesConture",
                            "WMenuObjectUsesFrame", "WMenuObjectUsesMask", "WMenuObjectReplace", "WPopupLayerProp"})
      QVERIFY2(!Enabled(Off), Off);
    // Clipboard, deletion, stacking order, unlocking and the background command stay on for a
    // locked layer.
    for (const char* On : {"WMenuEditCut", "WMenuEditCopy", "WMenuObjectDelete", "WActiveLayerDelete",
                           "WActiveLayerUp", "WActiveLayerLock", "WPMenuObjectBackground"})
      QVERIFY2(Enabled(On), On);
    // Called all the same (a key, a later button), the commands leave the layer as it is.
    Main->findChild<QToolButton*>(QStringLiteral("WActiveLayerInc90"))->setEnabled(true);
    Main->findChild<QToolButton*>(QStringLiteral("WActiveLayerInc90"))->click();
    QCOMPARE(L->Angle(), 0.0f);
    // The same lock command toggles the lock off, which turns rotation back on.
    QVERIFY(Run("WActiveLayerLock"));
    QVERIFY(!L->Lock());
    QVERIFY(Enabled("WActiveLayerInc90"));
  }

  void MakeBackgroundIsOneUndoStep() {
    auto* L = static_cast<TGR32_PictureLayer*>(LiveLayers(P())[0]);
    Select(L);
    const TGR32_PageFillType Before = Page().FillType();
    // The fixture's page does not start with a picture fill, so the change to pftPicture is
    // visible.
    QVERIFY(Before != TGR32_PageFillType::pftPicture);
    QVERIFY(Run("WPopupLayerBackground"));
    // The page fill takes the layer's photo name, and the layer stays on the page: three live
    // layers remain.
    QCOMPARE(Page().FillType(), TGR32_PageFillType::pftPicture);
    QCOMPARE(Page().FillPicture().Name(), L->Picture().Name());
    QCOMPARE(LiveLayers(P()).size(), size_t(3));
    // Undo restores the old fill type and clears the fill picture's name in one step. Redo puts
    // the picture fill back.
    QVERIFY(Run("WMenuEditUndo"));
    QCOMPARE(Page().FillType(), Before);
    QVERIFY(Page().FillPicture().Name().isEmpty());
    QVERIFY(Run("WMenuEditRedo"));
    QCOMPARE(Page().FillType(), TGR32_PageFillType::pftPicture);
  }

  void KeepProportionsTwiceRestoresTheDragModes() {
    Select(LiveLayers(P())[0]);
    TGR32_TransformLayer& T = P().TransformLayer();
    const auto Primary = T.PrimaryDragMode(), Secondary = T.SecondaryDragMode();
    // The two modes must differ, or swapping them could not be seen.
    QVERIFY(Primary != Secondary);
    QAction* Prop = Main->Action(QStringLiteral("WPopupLayerProp"));
    const bool Checked = Prop->isChecked();
    // The keep-proportions toggle swaps the primary and secondary drag modes and flips its own
    // check mark. A second toggle swaps them back.
    QVERIFY(Run("WPopupLayerProp"));
    QCOMPARE(T.PrimaryDragMode(), Secondary);
    QCOMPARE(T.SecondaryDragMode(), Primary);
    QCOMPARE(Prop->isChecked(), !Checked);
    QVERIFY(Run("WPopupLayerProp"));
    QCOMPARE(T.PrimaryDragMode(), Primary);
    QCOMPARE(T.SecondaryDragMode(), Secondary);
    QCOMPARE(Prop->isChecked(), Checked);
  }

  void ToFrontDisablesTheUpItems() {
    TGR32_CoreLayer* Bottom = LiveLayers(P())[0];
    Select(Bottom);
    // Layer 0 is the bottom of the stack, so it can go up but not down.
    QVERIFY(Enabled("WMenuObjectUp") && !Enabled("WMenuObjectDown"));
    QVERIFY(Run("WActiveLayerBringToFront"));
    QCOMPARE(LiveLayers(P()).back(), Bottom);
    // Once the layer is on top, every up and bring-to-front item is off in the menu, the pop-up
    // and the panel.
    for (const char* Off : {"WMenuObjectUp", "WPopupLayerUp", "WActiveLayerUp", "WMenuObjectBringToFront",
                            "WPopupLayerBringToFront", "WActiveLayerBringToFront"})
      QVERIFY2(!Enabled(Off), Off);
    QVERIFY(Enabled("WMenuObjectDown") && Enabled("WActiveLayerSendToBack"));
    // One step down moves the top layer to index 1. Send-to-back then moves it to 0, and a single
    // undo returns it to index 1.
    QVERIFY(Run("WPopupLayerDown"));
    QCOMPARE(LiveLayers(P())[1], Bottom);
    QVERIFY(Run("WMenuObjectSendToBack"));
    QCOMPARE(LiveLayers(P())[0], Bottom);
    QVERIFY(Run("WMenuEditUndo"));
    QCOMPARE(LiveLayers(P())[1], Bottom);
  }

  void CentringAndAlignment() {
    TGR32_CoreLayer* L = LiveLayers(P())[0];
    Select(L);
    // A 200 × 200 layer centred on the 800 × 600 page ends at (300, 200, 500, 400), with its
    // centre at (400, 300).
    QVERIFY(Run("WLayerCenteredHV"));
    const TFloatRect R = L->Location();
    QCOMPARE((R.Left + R.Right) / 2, Page().Width() / 2.0f);
    QCOMPARE((R.Top + R.Bottom) / 2, Page().Height() / 2.0f);

    auto Lefts = [&] {
      QList<float> Result;
      for (TGR32_CoreLayer* M : LiveLayers(P())) Result.append(M->Location().Left);
      return Result;
    };
    QVERIFY(Run("WMenuEditSelectAll"));
    // Before alignment the lefts are 300 for the centred layer 0, then 300 and 550. After aligning
    // the group left, all three lefts must be equal.
    const QList<float> Before = Lefts();
    QVERIFY(Run("WGroupLayerAlignedLeft"));
    const QList<float> After = Lefts();
    QCOMPARE(After[0], After[1]);
    QCOMPARE(After[1], After[2]);
    // One undo restores every layer's left edge, so alignment is a single step.
    QVERIFY(Run("WMenuEditUndo"));
    QCOMPARE(Lefts(), Before);
    // This check uses the horizontal bounds: the midpoint of the group's combined BoundSize must
    // lie within 1 px of the page's horizontal centre, 400.
    QVERIFY(Run("WPopupLayerCenteredV"));
    float Min = 1e9f, Max = -1e9f;
    for (TGR32_CoreLayer* M : LiveLayers(P())) {
      Min = std::min(Min, M->BoundSize().Left);
      Max = std::max(Max, M->BoundSize().Right);
    }
    QVERIFY(qAbs((Min + Max) / 2 - Page().Width() / 2.0f) < 1.0f);
  }

  void NothingHappensWhileBusy() {
    TGR32_CoreLayer* L = LiveLayers(P())[0];
    Select(L);
    QVERIFY(Run("WMenuEditCopy"));
    const TGR32_CoreLayer* Held = Main->ClipboardLayer();
    const int Undo = P().History().Index();
    // Showing the progress bar makes Busy() true until ExecuteHide. Every command below runs while
    // it is shown.
    Main->Progress().ExecuteShow(nullptr, QStringLiteral("busy"), QString());
    QVERIFY(TWMozaroMain::Busy());
    int Opened = 0;
    // A counting picture dialog shows that the add and replace commands never reach it while busy.
    Main->AskOpenImage = [&](const QString&, const QString&, const QString&) {
      ++Opened;
      return QString();
    };
    // Run's result is ignored: some of these may be disabled anyway. Only the unchanged state
    // checked below matters.
    for (const char* N : {"WMenuEditPaste", "WMenuEditCut", "WMenuEditCopy", "WMenuObjectDelete", "WActiveLayerInc90",
                          "WMenuObjectFlipX", "WActiveLayerLock", "WMenuEditSelectAll", "WPopupLayerProp",
                          "WPMenuObjectBackground", "WActiveLayerBringToFront", "WMenuAddPicture",
                          "WMenuObjectReplace", "WGroupLayerDelete"})
      Run(N);
    // The progress bar is hidden before the checks, and every part of the state must match what it
    // was before the busy period.
    Main->Progress().ExecuteHide();
    QCOMPARE(LiveLayers(P()).size(), size_t(3));
    QCOMPARE(Main->ClipboardLayer(), Held);
    QCOMPARE(P().History().Index(), Undo);
    QCOMPARE(Page().ActiveLayer(), L);
    QCOMPARE(L->Angle(), 0.0f);
    QVERIFY(!L->Lock());
    QCOMPARE(Opened, 0);
  }

  void PhotosComeFromTheLastPhotoFolder() {
    const QString Photos = Work + QStringLiteral("/photos");
    QDir().mkpath(Photos);
    const QString First = WriteQuarterPhoto(Photos + QStringLiteral("/first.png"));
    const QString Second = WriteQuarterPhoto(Photos + QStringLiteral("/second.png"));
    QStringList Folders, Filters;
    QString Answer;
    // The stub records the folder and filter each dialog starts with and returns Answer. An empty
    // answer stands for a cancelled dialog.
    Main->AskOpenImage = [&](const QString&, const QString& Filter, const QString& Folder) {
      Folders.append(Folder);
      Filters.append(Filter);
      return Answer;
    };
    // Cancelled: nothing added.
    QVERIFY(Run("WMenuAddPicture"));
    QCOMPARE(LiveLayers(P()).size(), size_t(3));
    Answer = First;
    // A chosen photo is added on top of the stack and becomes the active layer, with the chosen
    // path as its picture name.
    QVERIFY(Run("WMenuAddPicture"));
    QCOMPARE(LiveLayers(P()).size(), size_t(4));
    auto* Added = dynamic_cast<TGR32_PictureLayer*>(Page().ActiveLayer());
    QVERIFY(Added);
    QCOMPARE(Added->Picture().Name(), First);
    QCOMPARE(LiveLayers(P()).back(), static_cast<TGR32_CoreLayer*>(Added));
    // The filter offers webp files and an All Files entry but not psd.
    QVERIFY(Filters.last().contains(QStringLiteral("*.webp")) && Filters.last().contains(QStringLiteral("All Files (*)")));
    QVERIFY(!Filters.last().contains(QStringLiteral("*.psd")));

    // Replacing a photo of the opened project starts where photos came from, not in the
    // project's own unpacked folder.
    auto* Own = static_cast<TGR32_PictureLayer*>(LiveLayers(P())[0]);
    Select(Own);
    Answer = Second;
    // The fixture's photos live outside Photos, so the folder offered below can only come from the
    // last photo added.
    QVERIFY(QFileInfo(Own->Picture().Name()).absolutePath() != Photos);
    QVERIFY(Run("WPopupLayerReplace"));
    // Replacing starts in the folder of the photo added last. The new name is set, and undo puts
    // the old picture back.
    QCOMPARE(Folders.last(), Photos);
    QCOMPARE(Own->Picture().Name(), Second);
    QVERIFY(Run("WMenuEditUndo"));
    QVERIFY(Own->Picture().Name() != Second);
  }

  void PropertiesOfAnEmptyPhotoFrameAskForAPhoto() {
    auto* L = static_cast<TGR32_PictureLayer*>(LiveLayers(P())[0]);
    Select(L);
    int Asked = 0;
    const QString Photo = WriteQuarterPhoto(Work + QStringLiteral("/chosen.png"));
    Main->AskOpenImage = [&](const QString&, const QString&, const QString&) {
      ++Asked;
      return Photo;
    };
    // A photo's own properties come with their dialog: until then the command is off for it.
    QVERIFY(!Enabled("WMenuObjectSetup"));
    QCOMPARE(Asked, 0);
    // Giving the layer the blank image's name, in the collapsed form relative to mffBase, makes it
    // an empty frame. DoRefresh then turns its setup command on.
    L->Picture().SetName(ManagerFolder().PathCollapse(TGR32_Bitmap::BlankImageName.toString(), TManagerFolderFlag{mffBase}));
    Main->DoRefresh();
    // Setup on an empty frame asks for a photo exactly once and stores the chosen path. The
    // project's update count is back to 0 afterwards.
    QVERIFY(Run("WActiveLayerSetup"));
    QCOMPARE(Asked, 1);
    QCOMPARE(L->Picture().Name(), Photo);
    QCOMPARE(P().UpdateCount(), 0);
  }

  // A locked empty frame keeps its picture whichever way it is asked: "Свойства", its button, the
  // double click, as "Заменить фото" does.
  void LockedEmptyFrameTakesNoPhoto() {
    auto* L = static_cast<TGR32_PictureLayer*>(LiveLayers(P())[0]);
    Select(L);
    // This is the same collapsed blank name as in the test above. The picture's normalized name is
    // compared with it at the end.
    const QString Blank = ManagerFolder().PathCollapse(TGR32_Bitmap::BlankImageName.toString(), TManagerFolderFlag{mffBase});
    L->Picture().SetName(Blank);
    L->SetLock(true);
    Main->DoRefresh();
    int Asked = 0;
    Main->AskOpenImage = [&](const QString&, const QString&, const QString&) {
      ++Asked;
      return WriteQuarterPhoto(Work + QStringLiteral("/never.png"));
    };
    // All four ways to choose a photo for the locked empty frame are off.
    for (const char* Name : {"WMenuObjectSetup", "WPopupLayerSetup", "WActiveLayerSetup", "WMenuObjectReplace"})
      QVERIFY2(!Enabled(Name), Name);
    // Calling the handlers directly, and emitting the view's double-click signal, bypasses the
    // disabled items. Each route must check the lock itself.
    Main->DoProperty();
    emit Main->View().DoubleClicked(QPoint(10, 10));
    Main->DoReplacePicture();
    QCOMPARE(Asked, 0);
    QCOMPARE(L->Picture().GetNormalizeName(), Blank);
  }

  // Arrow keys on the page move the selected photo; a run of presses is one undo step, and a locked
  // photo stays where it is.
  void ArrowKeysNudgeTheSelectionAsOneUndoStep() {
    TGR32_CoreLayer* L = LiveLayers(P())[0];
    Select(L);
    ProjectView& View = Main->View();
    View.setFocus();
    // Key clicks go to the focused widget, so the view must own the focus before the arrows are
    // pressed.
    QTRY_VERIFY(View.hasFocus());
    const TFloatRect Before = L->Location();
    // Count, not Index, measures the history's length. The whole run of presses must add exactly
    // one entry.
    const int Steps = P().History().Count();
    // Three plain presses move the layer right by 3s, and one Shift press moves it down by 10s,
    // for some plain step s.
    for (int I = 0; I < 3; ++I) QTest::keyClick(&View, Qt::Key_Right);
    QTest::keyClick(&View, Qt::Key_Down, Qt::ShiftModifier);
    const TFloatRect After = L->Location();
    QVERIFY(After.Left > Before.Left && After.Top > Before.Top);
    // Shift moves ten times as far as a plain press.
    QVERIFY(qAbs((After.Top - Before.Top) - 10.0f / 3.0f * (After.Left - Before.Left)) < 0.01f);
    // Nudging moves the layer without resizing it.
    QCOMPARE(After.Right - After.Left, Before.Right - Before.Left);
    QCOMPARE(P().History().Count(), Steps + 1);
    // The window follows once the page is painted: undo is offered.
    QTRY_VERIFY(Enabled("WMenuEditUndo"));
    QVERIFY(Run("WMenuEditUndo"));
    QCOMPARE(L->Location(), Before);
    L->SetLock(true);
    // Once locked, the layer ignores an arrow key and stays at Before.
    QTest::keyClick(&View, Qt::Key_Left);
    QCOMPARE(L->Location(), Before);
  }

  // A help page or address that no program opens is named in a message instead of nothing.
  void HelpWithoutAViewerSaysWhereTheFileIs() {
    QString Said;
    // Catches the modal widget named WMessage, records its text and accepts it, so the run is not
    // blocked on the dialog.
    auto Seen = mozaro::test::WhenModal(QStringLiteral("WMessage"), [&](QWidget* W) {
      Said = static_cast<QMessageBox*>(W)->text();
      static_cast<QDialog*>(W)->accept();
    });
    // The offscreen platform has no desktop services: nothing can open the page.
    QVERIFY(Run("WMenuSupportHelp"));
    // The message may appear after Run returns, so the handled flag is polled.
    QTRY_VERIFY(Seen->Handled);
    // The text must name the help page and include a path separator, showing a file location
    // rather than a bare name.
    QVERIFY2(Said.contains(QStringLiteral("index.html")) && Said.contains(QLatin1Char('/')), qPrintable(Said));
  }

  void MaskAndFrameWithoutAFileOpenTheGallery() {
    auto* L = static_cast<TGR32_PictureLayer*>(LiveLayers(P())[0]);
    Select(L);
    auto* Gallery = Main->findChild<QToolBox*>(QStringLiteral("WGallery"));
    // Section 0 is set first, so the switch to section 3 is visible.
    Gallery->setCurrentIndex(0);
    QVERIFY(Run("WMenuObjectUsesFrame"));
    QCOMPARE(Gallery->currentIndex(), 3);
    // Without a frame file, the frame command only opens the gallery: its action stays unchecked.
    // The mask route behaves the same and leaves the mask off.
    QVERIFY(!Main->Action(QStringLiteral("WMenuObjectUsesFrame"))->isChecked());
    Gallery->setCurrentIndex(0);
    QVERIFY(Run("WPopupLayerUsesMask"));
    QCOMPARE(Gallery->currentIndex(), 3);
    QVERIFY(!L->MaskEnable());
    // The shadow toggles and undoes.
    const bool Shadow = L->Shadow().Enable();
    QVERIFY(Run("WMenuObjectUsesShadow"));
    QCOMPARE(L->Shadow().Enable(), !Shadow);
    QCOMPARE(Main->Action(QStringLiteral("WPopupLayerUsesShadow"))->isChecked(), !Shadow);
    QVERIFY(Run("WMenuEditUndo"));
    QCOMPARE(L->Shadow().Enable(), Shadow);
  }

  void AddItemsOpenTheirGallerySection_data() {
    QTest::addColumn<QString>("Command");
    QTest::addColumn<int>("Section");
    // Frame and mask open gallery section 3; text, clip-art and shape open section 4.
    QTest::newRow("frame") << QStringLiteral("WMenuAddFrame") << 3;
    QTest::newRow("mask") << QStringLiteral("WMenuAddMask") << 3;
    QTest::newRow("text") << QStringLiteral("WMenuAddText") << 4;
    QTest::newRow("clip-art") << QStringLiteral("WMenuAddClipArt") << 4;
    QTest::newRow("shape") << QStringLiteral("WMenuAddShape") << 4;
  }
  void AddItemsOpenTheirGallerySection() {
    QFETCH(QString, Command);
    QFETCH(int, Section);
    auto* Gallery = Main->findChild<QToolBox*>(QStringLiteral("WGallery"));
    // Starting at section 0 makes any switch to the expected section observable.
    Gallery->setCurrentIndex(0);
    QVERIFY(Run(Command.toLatin1().constData()));
    QCOMPARE(Gallery->currentIndex(), Section);
  }

  void HelpItemsOpenOneAddressEach_data() {
    QTest::addColumn<QString>("Command");
    QTest::addColumn<QString>("Address");
    // Help is checked by its relative path as a suffix of a local file; the web items by their
    // exact address strings.
    QTest::newRow("site") << QStringLiteral("WMenuSupportSite") << QString::fromLatin1(SiteAddress);
    QTest::newRow("tutorial") << QStringLiteral("WMenuSupportTutorial") << QString::fromLatin1(TutorialAddress);
    QTest::newRow("samples") << QStringLiteral("WMenuSupportExample") << QString::fromLatin1(ExampleAddress);
    QTest::newRow("help") << QStringLiteral("WMenuSupportHelp") << QStringLiteral("Help/index.html");
  }
  void HelpItemsOpenOneAddressEach() {
    QFETCH(QString, Command);
    QFETCH(QString, Address);
    TUrlCatcher Catcher;
    // Routing the three schemes to the catcher records each URL the command asks to open instead
    // of handing it to the platform.
    for (const char* Scheme : {"https", "http", "file"}) QDesktopServices::setUrlHandler(QString::fromLatin1(Scheme), &Catcher, "Open");
    QVERIFY(Run(Command.toLatin1().constData()));
    // The handlers are removed right after the command, so no later test sends URLs to this
    // catcher, which lives on the stack.
    for (const char* Scheme : {"https", "http", "file"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(Scheme));
    QCOMPARE(Catcher.Opened.size(), 1);
    const QUrl Url = Catcher.Opened[0];
    // A local file must end in the expected relative path and exist on disk. Any other URL must
    // equal the address exactly.
    if (Url.isLocalFile()) {
      QVERIFY2(Url.toLocalFile().endsWith(Address), qPrintable(Url.toString()));
      QVERIFY(QFileInfo(Url.toLocalFile()).isFile());
    } else {
      QCOMPARE(Url.toString(), Address);
    }
  }

  // The view's keys act only while the view has the focus: a text field keeps its own.
  void KeysBelongToTheFocusedControl() {
    // The line edit is parented to the gallery's image control, so it is destroyed with the
    // window.
    auto* Edit = new QLineEdit(QStringLiteral("some text"), Main->Control(QStringLiteral("WGalleryImage")));
    Edit->show();
    Main->findChild<QToolBox*>(QStringLiteral("WGallery"))->setCurrentIndex(1);
    Main->activateWindow();
    // The window must be active for setFocus to take effect and for key clicks to reach the
    // focused widget.
    QVERIFY(QTest::qWaitForWindowActive(Main.get()));
    TGR32_CoreLayer* L = LiveLayers(P())[0];
    Select(L);
    Edit->setFocus();
    QTRY_VERIFY(Edit->hasFocus());
    // With the text field focused, Ctrl+A selects its text instead of the layers. Ctrl+C and
    // Delete must leave the clipboard empty and the layers intact.
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Edit->selectedText(), QStringLiteral("some text"));
    QCOMPARE(P().TransformGroupLayer().LayerCount(), 0);
    QCOMPARE(Page().ActiveLayer(), L);
    QTest::keyClick(Edit, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(!Main->ClipboardLayer());
    QTest::keyClick(Edit, Qt::Key_Delete);
    QCOMPARE(LiveLayers(P()).size(), size_t(3));

    Main->View().setFocus();
    QTRY_VERIFY(Main->View().hasFocus());
    // With the view focused, the same keys act on the page. Ctrl+C copies the active layer and
    // Ctrl+V adds a fourth layer, which becomes active.
    QTest::keyClick(&Main->View(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(Main->ClipboardLayer());
    QTest::keyClick(&Main->View(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(LiveLayers(P()).size(), size_t(4));
    // Delete removes the active layer, here the pasted copy, leaving three. Ctrl+A then groups all
    // three.
    QTest::keyClick(&Main->View(), Qt::Key_Delete);
    QCOMPARE(LiveLayers(P()).size(), size_t(3));
    QTest::keyClick(&Main->View(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(P().TransformGroupLayer().LayerCount(), 3);
  }

  // Every command a user can reach does something: no enabled item or button is left unwired.
  void EveryEnabledCommandIsWired() {
    Select(LiveLayers(P())[0]);
    // The signal's meta method is what isSignalConnected needs to ask whether anything listens to
    // triggered or clicked.
    const QMetaMethod Triggered = QMetaMethod::fromSignal(&QAction::triggered);
    const QMetaMethod Clicked = QMetaMethod::fromSignal(&QAbstractButton::clicked);
    QStringList Unwired;
    for (QAction* A : Main->findChildren<QAction*>()) {
      const QString Name = A->objectName();
      // Only enabled, W-named actions that do not open a submenu are checked. The skin, marker and
      // recent-file families are left out.
      if (!Name.startsWith(u'W') || A->menu() || !A->isEnabled() || Name.startsWith(QStringLiteral("WMenuSettingSkin_")) ||
          Name.startsWith(QStringLiteral("WMenuSettingMarker_")) || Name.startsWith(QStringLiteral("WMenuFileOpenLast_")))
        continue;
      if (!TConnections::Has(A, Triggered)) Unwired.append(Name);
    }
    for (QAbstractButton* B : Main->findChildren<QAbstractButton*>())
      if (B->objectName().startsWith(u'W') && B->isEnabled() && !TConnections::Has(B, Clicked)) Unwired.append(B->objectName());
    // The failure message lists every unwired name at once.
    QVERIFY2(Unwired.isEmpty(), qPrintable(Unwired.join(u' ')));
  }

  // A key pressed while a layer is being dragged acts on the recorded document: undo puts the
  // layer back where it was before the drag.
  void DeleteDuringADragUndoesToTheRecordedPlace() {
    TGR32_CoreLayer* L = LiveLayers(P())[0];
    const TFloatRect Before = L->Location();
    ProjectView& View = Main->View();
    P().Wait();
    // Waiting on the project and running pending events comes before ViewPoint reads the page
    // rect, so the click lands on the layer's centre.
    QApplication::processEvents();
    // Layer 0's centre is page point (150, 200).
    const QPoint Centre = ViewPoint(View, TFloatPoint{(Before.Left + Before.Right) / 2, (Before.Top + Before.Bottom) / 2});
    QTest::mouseClick(&View, Qt::LeftButton, {}, Centre);
    QCOMPARE(Page().ActiveLayer(), L);
    // The cut item turns on once the window has caught up with the click's selection.
    QTRY_VERIFY(Main->Action(QStringLiteral("WMenuEditCut"))->isEnabled());
    P().Wait();
    QApplication::processEvents();
    View.setFocus();
    // Far enough from the click not to make a double click.
    const QPoint Grip = Centre + QPoint(20, 20);
    QTest::mousePress(&View, Qt::LeftButton, {}, Grip);
    // Each move is built by hand, so it carries the held left button. The four steps reach Grip +
    // (40, 20), the same point the release uses.
    for (int Step = 1; Step <= 4; ++Step) {
      const QPoint At = Grip + QPoint(10 * Step, 5 * Step);
      QMouseEvent Move(QEvent::MouseMove, At, View.mapToGlobal(At), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&View, &Move);
    }
    // The drag must already have moved the layer before the delete arrives in the middle of it.
    QVERIFY(L->Location() != Before);
    Main->DoDelete();
    QTest::mouseRelease(&View, Qt::LeftButton, {}, Grip + QPoint(40, 20));
    QVERIFY(L->Deleted());
    QVERIFY(Run("WMenuEditUndo"));
    QVERIFY(!L->Deleted());
    // Undo both restores the layer and puts it at its place before the drag, not where the drag
    // had taken it.
    QCOMPARE(L->Location(), Before);
  }

  void SkinAndMarkerMenusShowTheCurrentChoice() {
    for (const char* Name : {"WMenuSettingSkin", "WMenuSettingMarker"}) {
      auto* Menu = Main->findChild<QMenu*>(QString::fromLatin1(Name));
      // Each menu must exist and list at least one choice.
      QVERIFY2(Menu && !Menu->actions().isEmpty(), Name);
      int Checked = 0;
      for (QAction* A : Menu->actions()) Checked += A->isChecked() ? 1 : 0;
      // Exactly one choice is checked in each menu.
      QCOMPARE(Checked, 1);
      // Choosing the current one again changes nothing, and it stays checked.
      QAction* Current = nullptr;
      for (QAction* A : Menu->actions())
        if (A->isChecked()) Current = A;
      // Triggering the checked choice again keeps it checked and leaves the project's layers
      // untouched.
      Current->trigger();
      QVERIFY2(Current->isChecked(), Name);
      QCOMPARE(LiveLayers(P()).size(), size_t(3));
    }
  }
};

MOZARO_APP_TEST_MAIN(TMainCommandsTest)

#include "tst_MainCommands.moc"
