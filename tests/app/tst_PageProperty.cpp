// The page property dialog on a real project and a sandboxed user folder: the contour and frame
// controls, the one history change of a run, choosing frames (the width kept, a broken file refused)
// and deleting the user's frames only when nothing the document or its history holds uses them.
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <functional>

#include "app/dialogs/FrameDeletion.h"
#include "app/dialogs/PageProperty.h"
#include "app/lang/LanguageStartup.h"
#include "app/toolkit/DelayedApply.h"
#include "app/toolkit/Messages.h"
#include "app/view/ThumbnailView.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/THeadlessHost.h"
#include "harness/AppHarness.h"
#include "harness/FormFields.h"
#include "harness/LanguageCheck.h"
#include "harness/Screenshot.h"
#include "storage/FileUtils.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Get;
using mozaro::test::WhenModal;

namespace {

using TDialog = TWPageProperty;

// The first entry of the advance-folder list, normalized, serves as the user's data folder.
// `value(0)` yields an empty string when the list is empty, which `initTestCase` rejects.
QString UserFolder() { return FolderNormalize(ManagerFolder().AdvanceFolder().value(0)); }
QString BaseFolder() { return FolderNormalize(ManagerFolder().BaseFolder().value(0)); }
QString UserFragments() { return UserFolder() + QStringLiteral("FramePages/Fragments/"); }
QString UserFull() { return UserFolder() + QStringLiteral("FramePages/Full/"); }

// Lists bare file names sorted by name, without subfolders. The tests take a listing before and
// after a run and compare them to see exactly which files a deletion removed.
QStringList FilesOf(const QString& Folder) { return QDir(Folder).entryList(QDir::Files, QDir::Name); }

// Creates any missing parent folders first, so a path deep inside a gallery can be written in one
// call.
void WriteImage(const QString& Path, QRgb Color, const char* Format = "PNG") {
  QDir().mkpath(QFileInfo(Path).path());
  QImage I(32, 32, QImage::Format_RGB32);
  I.fill(Color);
  // On a failed save, `QVERIFY2` records the failure and returns from this helper only, so the
  // caller carries on with the file absent.
  QVERIFY2(I.save(Path, Format), qPrintable(Path));
}

/// A frame of the gallery: Folder/Title.jpg (preview), Folder/Title.son naming Image (and MaskA),
/// and the images themselves when they are bare names in Folder. Extra goes inside the root.
QString WriteFrame(const QString& Folder, const QString& Title, int Types, const QString& Image,
                   const QString& MaskA = {}, const QString& Extra = {}) {
  // The preview gets a colour different from the frame images, so a preview can be told apart from
  // a frame or mask image.
  WriteImage(Folder + Title + QStringLiteral(".jpg"), qRgb(120, 90, 60), "JPG");
  // Only bare names are written beside the `.son`. A name containing '/' (such as "gone/b.frame"
  // or "Frame/Other/shared.frame") is left alone, so the frame file can point at an image that is
  // missing or lives elsewhere. An empty mask name is skipped.
  for (const QString& Name : {Image, MaskA})
    if (!Name.isEmpty() && !Name.contains(u'/')) WriteImage(Folder + Name, qRgb(200, 150, 100));
  QFile F(Folder + Title + QStringLiteral(".son"));
  // Without its `.son` the frame would simply vanish from the gallery, so a write failure aborts
  // the whole run instead of letting the test pass on a wrong fixture.
  if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("fixture");
  // `%1` is the `Types` value, and `%2`, `%3` and `%4` are filled together by the multi-argument
  // `arg`. `Extra` lands inside the root just before `Size`, which lets a test add a second,
  // malformed `Types` tag.
  const QString Text = QStringLiteral(
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t n=\"TGR32_FrameBitmap\">\n"
                           " <t n=\"Types\" v=\"%1\"/>\n <t n=\"Enable\" v=\"1\"/>\n"
                           " <t n=\"Frame\">\n  <t n=\"Name\" v=\"%2\"/>\n </t>\n"
                           " <t n=\"MaskA\">\n  <t n=\"Name\" v=\"%3\"/>\n </t>\n"
                           " <t n=\"MaskB\">\n  <t n=\"Name\"/>\n </t>\n%4 <t n=\"Size\" v=\"3\"/>\n</t>\n")
                           .arg(Types)
                           .arg(Image, MaskA, Extra);
  F.write(Text.toUtf8());
  // Returns the preview path, because that is what the gallery lists and what `FrameFileOf` maps
  // back to the `.son`.
  return Folder + Title + QStringLiteral(".jpg");
}

/// The page's saved tree as "path=value" lines (stored names are relative to their data folder here,
/// so they compare as they are).
void Flatten(const TSonTag& Tag, const QString& Path, QStringList& Out) {
  // Walks depth first, appending each child before its own children. A root holding Frame, which
  // holds Name "a", gives "/Frame=" then "/Frame/Name=a", so equal lists mean the same tree in the
  // same order.
  for (int I = 0; I < Tag.Count(); ++I) {
    const TSonTag& C = Tag.Items(I);
    const QString P = Path + u'/' + C.Name();
    Out.append(P + u'=' + C.Value());
    Flatten(C, P, Out);
  }
}
// Saves into a fresh root and flattens only its children, so the root's own name never enters the
// comparison.
QStringList TreeOf(TGR32_CorePage& Page) {
  TSonTag Root(QStringLiteral("Page"));
  Page.SaveSonTags(Root);
  QStringList Out;
  Flatten(Root, {}, Out);
  return Out;
}

QSlider* Slider(QWidget* D, const char* Name) { return Get<QSlider>(D, QString::fromLatin1(Name)); }
QCheckBox* Check(QWidget* D, const char* Name) { return Get<QCheckBox>(D, QString::fromLatin1(Name)); }
QPushButton* Button(QWidget* D, const char* Name) { return Get<QPushButton>(D, QString::fromLatin1(Name)); }
ThumbnailView* Thumbs(QWidget* D) { return Get<ThumbnailView>(D, QStringLiteral("WFrameThumb")); }
// Uses `findChild` rather than `Get`, so a missing action gives a null pointer.
QAction* Drop(QWidget* D) { return D->findChild<QAction*>(QStringLiteral("WFrameDropPopup")); }

/// Presses the thumbnail of File, as a user does.
void PressThumbnail(QWidget* D, const QString& File) {
  ThumbnailView* V = Thumbs(D);
  // The index in `Files()` is the model row; a file that is not listed fails the check below with
  // the whole list in the message.
  const int R = int(V->Files().indexOf(File));
  QVERIFY2(R >= 0, qPrintable(File + QStringLiteral(" not in ") + V->Files().join(u',')));
  const QModelIndex I = V->model()->index(R, 0);
  // Scrolling first keeps `visualRect` inside the viewport, so the click lands on the item even
  // far down the gallery.
  V->scrollTo(I);
  // The click goes to the viewport, as it would from the mouse, so the view's own press handling
  // picks the item.
  QTest::mouseClick(V->viewport(), Qt::LeftButton, {}, V->visualRect(I).center());
}

/// Lets the pending delayed change reach the page.
void Apply(QWidget* D) {
  auto* Dialog = static_cast<TDialog*>(D);
  // `QTRY` keeps processing events while it polls, which lets the delayed apply fire; after 5000
  // ms the test fails instead of hanging.
  QTRY_VERIFY_WITH_TIMEOUT(!Dialog->Delayed().Pending(), 5000);
}

/// A project with one page, history on, saved and unmodified.
struct TProject {
  THeadlessHost Host{TPoint{800, 600}, TPoint{1920, 1200}};
  TGR32_QvoProjectView Project{&Host};
  TGR32_CorePage* Page = nullptr;
  // History is enabled before the page is created, then cleared, so neither the creation nor the
  // activation remains as an undo step for the tests to count.
  TProject() {
    Project.SetCompanyName(QStringLiteral("Tessaly"));
    Project.SetProgramName(QStringLiteral("Mozaro.Test"));
    Project.Loaded();
    Project.History().SetEnable(true);
    Page = &Project.Pages().CreatePage();
    Project.SetActivePage(Page);
    Project.History().Clear();
  }
  /// The page takes the frame of Preview now (outside any dialog), as one undo step.
  void SetFrame(const QString& Preview) {
    TGR32_FrameBitmap Loaded;
    // `LoadSon` reads the `.son` that belongs to the preview; a fixture that cannot be loaded
    // aborts the run.
    if (!Loaded.LoadSon(FrameFileOf(Preview))) qFatal("fixture frame");
    // No history clear follows here. `Settled` does that, and the undo-step case relies on keeping
    // the step of a later `SetFrame`.
    Page->Frame().Assign(Loaded);
  }
  // Puts the project into the state the tests compare against: empty history, saved and
  // unmodified.
  void Settled() {
    Project.History().Clear();
    Project.SetSaved(true);
    Project.SetModifed(false);
  }
};

}  // namespace

class TestPageProperty : public QObject {
  Q_OBJECT

 private:
  /// Runs the window on Page with Action inside it; cancelled afterwards unless Action closed it.
  bool Run(TGR32_CorePage* Page, const std::function<void(TDialog*)>& Action) {
    TDialog Dialog;
    // The handler is registered before `ExecuteShow` blocks, and runs once the window named
    // `WPageProperty` appears. Rejecting a window the action left open makes `ExecuteShow` return,
    // so a failed check cannot stall the run.
    const auto Result = WhenModal(QStringLiteral("WPageProperty"), [Action](QWidget* D) {
      Action(static_cast<TDialog*>(D));
      if (D->isVisible()) static_cast<QDialog*>(D)->reject();
    });
    const bool Accepted = Dialog.ExecuteShow(Page);
    if (!Result->Handled) qWarning("the window never opened");
    // True only when the dialog was accepted and the handler actually ran, so a window that never
    // opened counts as a failure.
    return Accepted && Result->Handled;
  }

 private slots:
  void initTestCase() {
    SetupDataFolders();
    QVERIFY(!UserFolder().isEmpty());
    // The user folder must sit outside the base folder, so that `init` and the deletion tests can
    // never remove shipped frames.
    QVERIFY(!UserFolder().startsWith(BaseFolder()));
  }
  void init() {
    // Each test starts with no user gallery and no link, so frames written by one test never
    // appear in the next one's gallery or deletion checks.
    QVERIFY(DeleteFolder(UserFolder() + QStringLiteral("FramePages")));
    QVERIFY(DeleteFile(UserFolder() + QStringLiteral("FramesLink")));
  }

  // ---- running

  void NoPageGivesFalseWithoutAWindow() {
    TDialog Dialog;
    bool Opened = false;
    // The watch gives up after 300 ms; waiting on `Handled` or `TimedOut` afterwards proves no
    // window opened within that time.
    const auto Watch = WhenModal(
        QStringLiteral("WPageProperty"),
        [&Opened](QWidget* D) {
          Opened = true;
          static_cast<QDialog*>(D)->reject();
        },
        300);
    QVERIFY(!Dialog.ExecuteShow(nullptr));
    QTRY_VERIFY(Watch->Handled || Watch->TimedOut);
    QVERIFY(!Opened);
  }

  void ContureSliderShowsTheMeanAndSetsAllFourSides() {
    TProject P;
    P.Page->SetContureEnable(true);
    P.Page->SetContureSize(TRect{1, 2, 3, 4});
    P.Settled();
    const bool Accepted = Run(P.Page, [](TDialog* D) {
      // The sides 1, 2, 3 and 4 average 2.5, and the slider shows 2, so the fraction is dropped.
      QCOMPARE(Slider(D, "WContureLengthValue")->value(), 2);
      QVERIFY(Slider(D, "WContureLengthValue")->isEnabled());
      Slider(D, "WContureLengthValue")->setValue(5);
      Button(D, "WOk")->click();
    });
    QVERIFY(Accepted);
    // One slider value is written to all four sides, which replaces the uneven 1, 2, 3, 4.
    QCOMPARE(P.Page->ContureSize(), (TRect{5, 5, 5, 5}));
    QCOMPARE(P.Project.History().Count(), 1);
    QVERIFY(P.Project.Modifed());
    P.Project.History().Undo();
    // The undo brings back the uneven sides, so the single step holds the old sizes per side.
    QCOMPARE(P.Page->ContureSize(), (TRect{1, 2, 3, 4}));
  }

  void ContureSwitchEnablesItsControls() {
    TProject P;
    P.Settled();
    Run(P.Page, [](TDialog* D) {
      QVERIFY(!Button(D, "WContureColorValue")->isEnabled());
      QVERIFY(!Slider(D, "WContureLengthValue")->isEnabled());
      Check(D, "WContureEnable")->click();
      Apply(D);
      QVERIFY(Button(D, "WContureColorValue")->isEnabled());
      QVERIFY(Slider(D, "WContureLengthValue")->isEnabled());
      // Thumbnails stay disabled while the frame is off, whatever the contour switch says.
      QVERIFY(!Thumbs(D)->isEnabled());
      Check(D, "WFrameEnable")->click();
      Apply(D);
      QVERIFY(Thumbs(D)->isEnabled());
      // Switching the frame on leaves the first group button checked.
      QVERIFY(Button(D, "WFrameGroup1")->isChecked());
    });
  }

  // ---- frames

  void GalleryListsUserFramesFirstAndOnlyPreviewsWithAFrameFile() {
    const QString Mine = WriteFrame(UserFragments(), QStringLiteral("20250101000000001"), 1, QStringLiteral("a.frame"));
    WriteImage(UserFragments() + QStringLiteral("lonely.jpg"), qRgb(1, 2, 3), "JPG");
    TProject P;
    P.Page->Frame().SetEnable(true);
    P.Settled();
    Run(P.Page, [&Mine](TDialog* D) {
      const QStringList Files = Thumbs(D)->Files();
      QVERIFY(!Files.isEmpty());
      // Digit-named user frames come before the base frames.
      QCOMPARE(Files.first(), Mine);
      for (const QString& F : Files) QVERIFY2(QFileInfo::exists(FrameFileOf(F)), qPrintable(F));
      // A preview without a `.son` beside it is not offered.
      QVERIFY(!Files.contains(UserFragments() + QStringLiteral("lonely.jpg")));
      QVERIFY(Files.contains(BaseFolder() + QStringLiteral("FramePages/Fragments/Wood.jpg")));
      // "Обновить" lists a frame that arrived meanwhile; a press beside every thumbnail chooses none.
      const QString Later =
          WriteFrame(UserFragments(), QStringLiteral("20250101000000009"), 1, QStringLiteral("l.frame"));
      D->findChild<QAction*>(QStringLiteral("WFrameRefreshPopup"))->trigger();
      QVERIFY(Thumbs(D)->Files().contains(Later));
      PressThumbnail(D, Mine);
      // A press selects exactly the pressed frame, and the drop action becomes available.
      QCOMPARE(Thumbs(D)->SelectedFiles(), QStringList{Mine});
      QVERIFY(Drop(D)->isEnabled());
      QTest::mouseClick(Thumbs(D)->viewport(), Qt::LeftButton, {},
                        Thumbs(D)->viewport()->rect().bottomLeft() + QPoint(5, -5));
      QVERIFY(Thumbs(D)->SelectedFiles().isEmpty());
      QVERIFY(!Drop(D)->isEnabled());
      Button(D, "WFrameGroup2")->click();
      // The second group switches the gallery to the full-frame folder, where the user's fragment
      // frames are not listed.
      QCOMPARE(D->FrameFolder(), QStringLiteral("FramePages/Full"));
      QVERIFY(Thumbs(D)->Files().contains(BaseFolder() + QStringLiteral("FramePages/Full/Vignette.jpg")));
      QVERIFY(!Thumbs(D)->Files().contains(Mine));
    });
  }

  void AChosenFrameKeepsTheWidthTheUserSet() {
    const QString A = WriteFrame(UserFragments(), QStringLiteral("20250101000000001"), 1, QStringLiteral("a.frame"));
    const QString B = WriteFrame(UserFragments(), QStringLiteral("20250101000000002"), 1, QStringLiteral("b.frame"));
    TProject P;
    P.SetFrame(A);
    P.Settled();
    QVERIFY(Run(P.Page, [&B](TDialog* D) {
      QVERIFY(Slider(D, "WFrameSizeValue")->isEnabled());
      // The width is set and applied before choosing B, whose own `.son` carries `Size` 3. The
      // slider still reads 10 afterwards, so choosing a frame does not reset the width.
      Slider(D, "WFrameSizeValue")->setValue(10);
      Apply(D);
      PressThumbnail(D, B);
      Apply(D);
      QCOMPARE(Slider(D, "WFrameSizeValue")->value(), 10);
      Button(D, "WOk")->click();
    }));
    QCOMPARE(P.Page->Frame().Size(), 10.0f);
    QCOMPARE(QFileInfo(P.Page->Frame().Frame().Name()).fileName(), QStringLiteral("b.frame"));
    // The width change and the frame choice together make one history step.
    QCOMPARE(P.Project.History().Count(), 1);
  }

  void AFullFrameHasNoWidth() {
    // `Types` 0 marks this as a full frame, unlike the fragment frames written with 1.
    const QString Full = WriteFrame(UserFull(), QStringLiteral("20250101000000003"), 0, QStringLiteral("f.frame"));
    TProject P;
    P.Page->Frame().SetEnable(true);
    P.Page->Frame().SetTypes(TGR32_FrameBitmapType::fbtExt);
    P.Settled();
    Run(P.Page, [&Full](TDialog* D) {
      QVERIFY(Slider(D, "WFrameSizeValue")->isEnabled());
      Button(D, "WFrameGroup2")->click();
      PressThumbnail(D, Full);
      Apply(D);
      // After choosing the full frame the width slider is disabled, while the frame itself stays
      // on.
      QVERIFY(!Slider(D, "WFrameSizeValue")->isEnabled());
      QVERIFY(Check(D, "WFrameEnable")->isChecked());
    });
  }

  void CancelLeavesThePageTheHistoryAndTheFlagsAsTheyWere_data() {
    QTest::addColumn<bool>("Modified");
    QTest::newRow("unmodified") << false;
    QTest::newRow("modified") << true;
  }
  void CancelLeavesThePageTheHistoryAndTheFlagsAsTheyWere() {
    QFETCH(bool, Modified);
    const QString A = WriteFrame(UserFragments(), QStringLiteral("20250101000000001"), 1, QStringLiteral("a.frame"));
    const QString B = WriteFrame(UserFragments(), QStringLiteral("20250101000000002"), 1, QStringLiteral("b.frame"));
    TProject P;
    P.SetFrame(A);
    P.Settled();
    // The two rows start with opposite flags, so cancelling is shown to restore the flags as they
    // were, not to clear them.
    P.Project.SetModifed(Modified);
    P.Project.SetSaved(!Modified);
    const QStringList Before = TreeOf(*P.Page);
    QVERIFY(!Run(P.Page, [&B, &P](TDialog* D) {
      Check(D, "WContureEnable")->click();
      Apply(D);
      // The colour dialog is modal, so its handler is registered before the button that opens it
      // is clicked.
      WhenModal(QStringLiteral("WColorDialog"), [](QWidget* W) {
        auto* C = qobject_cast<QColorDialog*>(W);
        C->setCurrentColor(QColor(10, 20, 30));
        C->accept();
      });
      Button(D, "WContureColorValue")->click();
      Slider(D, "WContureLengthValue")->setValue(7);
      Apply(D);
      PressThumbnail(D, B);
      Apply(D);
      Slider(D, "WFrameSizeValue")->setValue(12);
      Apply(D);
      // Changes reach the page live while the window is open, which makes the restore on cancel
      // meaningful.
      QVERIFY(P.Page->ContureEnable());  // live on the page while the window is open
      QCOMPARE(QFileInfo(P.Page->Frame().Frame().Name()).fileName(), QStringLiteral("b.frame"));
      Button(D, "WCancel")->click();
    }));
    // The flattened tree must match exactly, covering the contour, the colour, the frame and its
    // width.
    QCOMPARE(TreeOf(*P.Page), Before);
    QCOMPARE(P.Project.History().Count(), 0);
    QCOMPARE(P.Project.Modifed(), Modified);
    QCOMPARE(P.Project.Saved(), !Modified);
  }

  void OkMakesOneUndoStep() {
    TProject P;
    P.Settled();
    const QStringList Before = TreeOf(*P.Page);
    QVERIFY(Run(P.Page, [](TDialog* D) {
      Check(D, "WContureEnable")->click();
      Apply(D);
      Check(D, "WFrameEnable")->click();
      // The frame switch and this slider value are not waited for; OK must still bring them into
      // the single step.
      Slider(D, "WContureLengthValue")->setValue(9);  // still pending: OK applies it
      Button(D, "WOk")->click();
    }));
    QCOMPARE(P.Project.History().Count(), 1);
    QCOMPARE(P.Page->ContureSize(), (TRect{9, 9, 9, 9}));
    QVERIFY(P.Page->Frame().Enable());
    P.Project.History().Undo();
    // One undo restores the whole tree, so every change of the run sits in that one step.
    QCOMPARE(TreeOf(*P.Page), Before);
  }

  void ABrokenFrameIsReportedAndThePageKeepsItsFrame_data() {
    QTest::addColumn<QString>("Image");
    QTest::addColumn<QString>("Extra");
    // The extra `Types` tag carries a non-numeric value. The missing-image row names an image in a
    // subfolder that is never written.
    QTest::newRow("malformed value") << QStringLiteral("b.frame") << QStringLiteral(" <t n=\"Types\" v=\"x\"/>\n");
    QTest::newRow("image missing") << QStringLiteral("gone/b.frame") << QString();
  }
  void ABrokenFrameIsReportedAndThePageKeepsItsFrame() {
    QFETCH(QString, Image);
    QFETCH(QString, Extra);
    const QString A = WriteFrame(UserFragments(), QStringLiteral("20250101000000001"), 1, QStringLiteral("a.frame"));
    const QString B = WriteFrame(UserFragments(), QStringLiteral("20250101000000002"), 1, Image, {}, Extra);
    TProject P;
    P.SetFrame(A);
    P.Settled();
    const QStringList Before = TreeOf(*P.Page);
    QVERIFY(Run(P.Page, [&B](TDialog* D) {
      // The report is rejected as soon as it appears, and the next line requires that it did
      // appear.
      const auto Report = WhenModal(QStringLiteral("WMessage"), [](QWidget* W) { static_cast<QDialog*>(W)->reject(); });
      PressThumbnail(D, B);
      QVERIFY(Report->Handled);
      // Nothing is queued after the refusal, so the page keeps frame A.
      QVERIFY(!D->Delayed().Pending());
      Button(D, "WOk")->click();
    }));
    QCOMPARE(TreeOf(*P.Page), Before);
    // Accepting a run that changed nothing adds no history step.
    QCOMPARE(P.Project.History().Count(), 0);
  }

  // ---- deleting frames

  void DeletionTable_data() {
    QTest::addColumn<QString>("Case");
    for (const char* C :
         {"base frame", "used by the document", "used by the document, spelt otherwise",
          "used only by the frame at opening", "used only by an undo step", "image named outside its folder", "unused"})
      QTest::newRow(C) << QString::fromLatin1(C);
  }
  void DeletionTable() {
    QFETCH(QString, Case);
    // A: the frame to delete (frame image and mask A in its folder); B: another user frame.
    QString OutsideImage = UserFolder() + QStringLiteral("Frame/Other/shared.frame");
    const bool Outside = Case == QLatin1String("image named outside its folder");
    // The image lies outside the gallery folder, and `WriteFrame` skips names containing '/', so
    // it is written here instead.
    if (Outside) WriteImage(OutsideImage, qRgb(9, 9, 9));
    const QString A = WriteFrame(UserFragments(), QStringLiteral("20250101000000001"), 1,
                                 Outside ? QStringLiteral("Frame/Other/shared.frame") : QStringLiteral("a.frame"),
                                 QStringLiteral("a.mask"));
    const QString B = WriteFrame(UserFragments(), QStringLiteral("20250101000000002"), 1, QStringLiteral("b.frame"));
    const QString Base = BaseFolder() + QStringLiteral("FramePages/Fragments/Wood.jpg");
    TProject P;
    if (Case == QLatin1String("used by the document")) P.SetFrame(A);
    if (Case == QLatin1String("used only by the frame at opening")) P.SetFrame(A);
    if (Case == QLatin1String("used by the document, spelt otherwise")) {
      // The page's frame was read through a link to the gallery folder and a "." step.
      QVERIFY(QFile::link(UserFragments(), UserFolder() + QStringLiteral("FramesLink")));
      P.SetFrame(UserFolder() + QStringLiteral("FramesLink/./20250101000000001.jpg"));
      QVERIFY(!P.Page->Frame().Frame().Name().startsWith(UserFragments()));
    }
    // After the clear, only the switch to B stays in history: the page shows B, and A is held only
    // by that step's undo.
    if (Case == QLatin1String("used only by an undo step")) {
      P.SetFrame(A);
      P.Project.History().Clear();
      P.SetFrame(B);  // A comes back with undo
    } else {
      P.Settled();
    }
    const QStringList BaseBefore = FilesOf(QFileInfo(Base).path());
    const QStringList UserBefore = FilesOf(UserFragments());

    // Every case not matched below expects a refusal. The base frame expects the drop action to
    // stay disabled, and the unused frame and the outside image expect deletion.
    enum { Refused, Deleted, Off } Expected = Refused;
    if (Case == QLatin1String("base frame")) Expected = Off;
    if (Case == QLatin1String("unused") || Outside) Expected = Deleted;

    Run(P.Page, [&](TDialog* D) {
      if (Case == QLatin1String("used only by the frame at opening")) {
        // Reached only in the opening-frame case: the choice is applied while the window is open,
        // yet deleting A must still be refused.
        PressThumbnail(D, B);  // the page now shows B; A only the open change remembers
        Apply(D);
      }
      const QString Target = Expected == Off ? Base : A;
      Thumbs(D)->clearSelection();
      const int R = int(Thumbs(D)->Files().indexOf(Target));
      QVERIFY(R >= 0);
      // Selecting through the selection model, rather than clicking, reaches the target wherever
      // it sits in the list.
      Thumbs(D)->selectionModel()->select(Thumbs(D)->model()->index(R, 0), QItemSelectionModel::ClearAndSelect);
      // Base frames cannot be dropped, so the check ends with the action disabled and the window
      // is cancelled by `Run`.
      if (Expected == Off) {
        QVERIFY(!Drop(D)->isEnabled());
        return;
      }
      QVERIFY(Drop(D)->isEnabled());
      std::shared_ptr<const mozaro::test::TModalResult> Box;
      // A refusal shows a warning; a permitted deletion first asks for confirmation, and Yes
      // confirms it. Either handler is registered before the trigger opens its window.
      if (Expected == Refused) {
        Box = WhenModal(QStringLiteral("WMessage"), [](QWidget* W) {
          QCOMPARE(W->windowTitle(), Msg(u"LANG_WARNING"));
          static_cast<QDialog*>(W)->accept();
        });
      } else {
        Box = WhenModal(QStringLiteral("WMessageBox"),
                        [](QWidget* W) { Get<QPushButton>(W, QStringLiteral("WYes"))->click(); });
      }
      Drop(D)->trigger();
      QVERIFY(Box->Handled);
      // A refused frame stays in the gallery; a deleted one disappears from the list.
      QCOMPARE(Thumbs(D)->Files().contains(A), Expected != Deleted);
      // Cancelling leaves the files as the deletion left them; only the page is restored.
      Button(D, "WCancel")->click();
    });
    // No case touches the base folder.
    QCOMPARE(FilesOf(QFileInfo(Base).path()), BaseBefore);
    if (Expected != Deleted) {
      QCOMPARE(FilesOf(UserFragments()), UserBefore);
      return;
    }
    // A deletion removes the preview, the `.son`, mask A and the frame image only when that image
    // lies in the gallery folder. The image outside is kept.
    QStringList Left = UserBefore;
    Left.removeAll(QStringLiteral("20250101000000001.jpg"));
    Left.removeAll(QStringLiteral("20250101000000001.son"));
    Left.removeAll(QStringLiteral("a.mask"));
    if (!Outside) Left.removeAll(QStringLiteral("a.frame"));
    QCOMPARE(FilesOf(UserFragments()), Left);
    if (Outside) QVERIFY(QFileInfo::exists(OutsideImage));
  }

  void DeclinedDeletionKeepsEverything() {
    const QString A = WriteFrame(UserFragments(), QStringLiteral("20250101000000001"), 1, QStringLiteral("a.frame"));
    const QStringList Before = FilesOf(UserFragments());
    TProject P;
    QWidget Parent;
    const auto Box = WhenModal(QStringLiteral("WMessageBox"),
                               [](QWidget* W) { Get<QPushButton>(W, QStringLiteral("WNo"))->click(); });
    // `DeleteFrame` is called directly, without the dialog; answering No gives `fdDeclined` and
    // removes nothing.
    QCOMPARE(DeleteFrame(&Parent, A, P.Project), TFrameDeletion::fdDeclined);
    QVERIFY(Box->Handled);
    QCOMPARE(FilesOf(UserFragments()), Before);
  }

  // ---- texts, names and look

  void EnglishThroughout() {
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    TProject P;
    P.Page->SetContureEnable(true);
    P.Page->Frame().SetEnable(true);
    P.Page->Frame().SetTypes(TGR32_FrameBitmapType::fbtExt);
    P.Settled();
    Run(P.Page, [](TDialog* D) {
      // Thumbnails load in the background, so the checks wait up to 20 s until none is pending.
      QTRY_COMPARE_WITH_TIMEOUT(Thumbs(D)->PendingCount(), 0, 20000);
      QCOMPARE(mozaro::test::CyrillicTexts(D).join(u'\n'), QString());
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
      // Each control needs an accessible name, and the width slider must carry the English one.
      QCOMPARE(Slider(D, "WFrameSizeValue")->accessibleName(), QStringLiteral("Frame width"));
      mozaro::test::SaveScreenshot(D, QStringLiteral("PageProperty-english"));
    });
  }

  void LooksAsItDid() {
    mozaro::test::UsePlainLook();
    TProject P;
    P.Page->SetContureEnable(true);
    P.Page->SetContureColor(Color32(174, 192, 156));
    P.Page->Frame().SetEnable(true);
    P.Page->Frame().SetTypes(TGR32_FrameBitmapType::fbtExt);
    P.Settled();
    Run(P.Page, [](TDialog* D) {
      QTRY_COMPARE_WITH_TIMEOUT(Thumbs(D)->PendingCount(), 0, 20000);
      // Events left after loading are flushed so the size and the grab reflect the final layout.
      QCoreApplication::processEvents();
      QCOMPARE(D->size(), QSize(434, 557));
      QString Report;
      // On a mismatch the report from the golden comparison becomes the failure message.
      QVERIFY2(mozaro::test::MatchesGolden(mozaro::test::GrabWindow(D), QStringLiteral("PageProperty"), &Report),
               qPrintable(Report));
      mozaro::test::SaveScreenshot(D, QStringLiteral("PageProperty"));
    });
  }
};

MOZARO_APP_TEST_MAIN(TestPageProperty)
#include "tst_PageProperty.moc"
