// The grid-collage wizard: Ctrl+K opens it on the grid templates, the steps wait for what they need,
// the photo count follows the grid in the fields, a grid without room is refused, the preview uses the
// photos in order, effects keep the places, "Готово" fills the page as one undo step and Cancel leaves
// it alone, templates are saved (also on a fresh install) or refused whole, an unreadable template is
// reported, the window stays while a preview is built, and English throughout.
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <vector>

#include "app/dialogs/WizardGenerateCollage.h"
#include "app/lang/LanguageStartup.h"
#include "app/main/MozaroMain.h"
#include "app/view/ProjectView.h"
#include "app/view/ThumbnailView.h"
#include "app/toolkit/ProgressBar.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "engine/THeadlessHost.h"
#include "history/THistoryDisableScope.h"
#include "generate/CollageGridFile.h"
#include "harness/AppHarness.h"
#include "harness/FormFields.h"
#include "harness/LanguageCheck.h"
#include "harness/ProjectFixture.h"
#include "storage/TManagerFolder.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Get;
using mozaro::test::WhenModal;

namespace {

// Fetches the push button Get finds under D for Name. The Latin-1 name is turned into a QString,
// so callers can pass plain literals such as "WNext".
QPushButton* Button(QWidget* D, const char* Name) { return Get<QPushButton>(D, QString::fromLatin1(Name)); }
// The static_cast assumes D is the wizard itself. WhenModal is registered for
// "WWizardGenerateCollage", so the widget it hands over is taken to be that wizard.
int Page(QWidget* D) { return static_cast<TWWizardGenerateCollage*>(D)->PageIndex(); }
TWWizardGenerateCollage* Wizard(QWidget* D) { return static_cast<TWWizardGenerateCollage*>(D); }

// Items whose dynamic_cast fails or that report Deleted are skipped. The counts in the cases
// therefore compare only layers still on the page, in collection order.
std::vector<TGR32_CoreLayer*> LiveLayers(TGR32_CorePage& Page) {
  std::vector<TGR32_CoreLayer*> Result;
  for (int I = 0; I < Page.Layers().Count(); ++I)
    if (auto* L = dynamic_cast<TGR32_CoreLayer*>(Page.Layers().Items(I)); L && !L->Deleted()) Result.push_back(L);
  return Result;
}

/// N small photos of distinct colours in Folder.
QStringList MakePhotos(const QString& Folder, int N) {
  // mkpath creates the folder and any missing parents, and does nothing if they already exist, so
  // repeated cases can reuse a folder.
  QDir().mkpath(Folder);
  QStringList Files;
  // Names are zero-padded to two digits (photo00 … photo19), so sorting by name keeps creation
  // order. Each photo is 64×48 with its own colour: red 20+10·I, green 200−8·I, blue 90. For
  // example, I=3 gives (50,176,90) and I=19 gives (210,48,90).
  for (int I = 0; I < N; ++I)
    Files << mozaro::test::WritePhoto(Folder + QStringLiteral("/photo%1.png").arg(I, 2, 10, QLatin1Char('0')), 64, 48,
                                      qRgb(20 + I * 10, 200 - I * 8, 90));
  return Files;
}

/// The row of the shipped template with a Columns × Rows grid and no centre photo.
int TemplateRow(QWidget* D, int Columns, int Rows) {
  // Each thumbnail is paired with the settings file that shares its folder and complete base name:
  // /t/x.jpg is read as /t/x.son.
  auto* View = Get<ThumbnailView>(D, QStringLiteral("WTemplateImages"));
  for (int R = 0; R < View->Count(); ++R) {
    const QFileInfo Thumb(View->FileAt(R));
    TGR32_CollageGridGenerate Grid;
    // A row whose settings file does not load is passed over rather than failing the search.
    if (!CollageGridLoadFromFile(Grid, Thumb.absolutePath() + u'/' + Thumb.completeBaseName() + QStringLiteral(".son")))
      continue;
    // A template matches only if its grid is exactly Columns × Rows and its centre photo is off.
    if (Grid.Layer.Count == TPoint{Columns, Rows} && !Grid.Layer.Center.Enable) return R;
  }
  // The -1 result is caught by the QVERIFY in ToSetup.
  return -1;
}

void SelectTemplate(QWidget* D, int Row) {
  auto* View = Get<ThumbnailView>(D, QStringLiteral("WTemplateImages"));
  // Selection goes through the view's current index at column 0, the same way a click would. In
  // the cases this is what enables "WNext" on the template step.
  View->setCurrentIndex(View->model()->index(Row, 0));
}

/// From the template step: the 4 × 4 template, then the setup step.
void ToSetup(QWidget* D) {
  // QVERIFY and QCOMPARE fail by returning from the function they are in. In these void helpers, a
  // failure leaves the helper, marks the case failed and hands control back to the action.
  const int Row = TemplateRow(D, 4, 4);
  QVERIFY(Row >= 0);
  SelectTemplate(D, Row);
  // "WNext" must be enabled before the click; otherwise the click would be ignored and the page
  // check below would report a misleading step.
  QVERIFY(Button(D, "WNext")->isEnabled());
  Button(D, "WNext")->click();
  QCOMPARE(Page(D), int(TWWizardGenerateCollage::PageSetup));
}

/// From the template step to a built preview of Photos.
void ToPreview(QWidget* D, const QStringList& Photos) {
  // The setup step is left with its default 4 × 4 grid, so the preview is built from Photos
  // against 16 cells.
  ToSetup(D);
  Button(D, "WNext")->click();
  QCOMPARE(Page(D), int(TWWizardGenerateCollage::PageFiles));
  Wizard(D)->AddPhotos(Photos);
  Button(D, "WNext")->click();
  QCOMPARE(Page(D), int(TWWizardGenerateCollage::PagePreview));
  // Finish is checked right after entering the preview, before any waiting. This proves it stays
  // off while the preview is built, rather than being on from the start.
  QVERIFY(!Button(D, "WFinish")->isEnabled());
  // QTRY keeps the event loop running, so the build can finish; it allows up to 20000 ms.
  QTRY_VERIFY_WITH_TIMEOUT(Button(D, "WFinish")->isEnabled(), 20000);
}

// Positions come in LiveLayers order. Comparing two results therefore checks each layer's place
// index by index.
std::vector<TFloatRect> Locations(TGR32_CorePage& Page) {
  std::vector<TFloatRect> Result;
  for (TGR32_CoreLayer* L : LiveLayers(Page)) Result.push_back(L->Location());
  return Result;
}

/// A layer whose copy fails half-way through Assign.
class TThrowingLayer : public TGR32_CoreLayer {
 public:
  // This name is returned by ClassName and registered with RegisterLayerClass in
  // FailedFillTakesEverythingBack, so the engine can create and copy this layer type.
  static constexpr std::string_view StaticClassName = "TThrowingLayer";
  using TGR32_CoreLayer::TGR32_CoreLayer;
  std::string_view ClassName() const override { return StaticClassName; }

 protected:
  // The base values are copied first, then the exception is thrown. The copy is therefore partly
  // done when it fails, which is the case the rollback must undo.
  void AssignValues(const TGR32_CoreLayer& Source) override {
    TGR32_CoreLayer::AssignValues(Source);
    throw std::runtime_error("copy failed");
  }
};

/// A wizard whose template thumbnails cannot be written.
class TThumbnailFails : public TWWizardGenerateCollage {
 protected:
  // Reports every thumbnail write as failed, so saving a template meets an error before anything
  // is known to be on disk.
  bool WriteThumbnail(const QImage&, const QString&) override { return false; }
};

}  // namespace

// Each case runs against a fresh project view made in init and released in cleanup. Work is the
// temporary folder root under which each case makes its own photo folder.
class TestWizardGenerateCollage : public QObject {
  Q_OBJECT

  THeadlessHost Host{TPoint{800, 600}, TPoint{1920, 1200}};
  // The page the wizard fills. Cases compare its layers and history before and after a run.
  std::unique_ptr<TGR32_QvoProjectView> User;
  QString Work;

  /// Runs Wizard on the user's project with Action inside; cancels when the action leaves it open.
  bool Run(TWWizardGenerateCollage& W, const std::function<void(QWidget*)>& Action) {
    // The handler must be registered before ExecuteShow, because the wizard is modal and blocks
    // until it closes. After the action runs, a still-visible wizard is cancelled, so ExecuteShow
    // always gets to return.
    const auto Result = WhenModal(QStringLiteral("WWizardGenerateCollage"), [Action](QWidget* D) {
      Action(D);
      if (D->isVisible()) Button(D, "WCancel")->click();
    });
    const bool Made = W.ExecuteShow(*User);
    // The immediately invoked lambda gives QVERIFY a void function to return from on failure. Run
    // itself returns bool, which a bare QVERIFY could not return from.
    [&] { QVERIFY(Result->Handled); }();
    // In the cases, this is true after "Готово" has filled the page and false after Cancel or a
    // failed fill.
    return Made;
  }
  // The trailing slash lets file names be appended directly, as the save and broken-template cases
  // do.
  QString UserGridFolder() const { return TManagerFolder::DefaultAdvanceFolder() + QStringLiteral("Collage/Grid/"); }

 private slots:
  void initTestCase() {
    SetupDataFolders();
    mozaro::test::UsePlainLook();
    // Each case adds its own subfolder under this root, so photo sets from different cases do not
    // mix.
    Work = QDir::tempPath() + QStringLiteral("/collage");
  }
  void init() {
    // The project view is rebuilt for every case, so no layers, history or active page carry over
    // between cases.
    User = std::make_unique<TGR32_QvoProjectView>(&Host);
    User->History().SetEnable(true);
    TGR32_CorePage& P = User->Pages().CreatePage();
    // The page is 800×600 in pixel units.
    P.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuPx);
    P.PageFormat().SetWidth(800);
    P.PageFormat().SetHeight(600);
    User->SetActivePage(&P);
    // The history is cleared after the page is set up. Each case then starts with undo disabled,
    // which the UndoEnable checks depend on.
    User->History().Clear();
  }
  // Releases the project view, so the next init starts from nothing.
  void cleanup() { User.reset(); }

  // The main window's Ctrl+K: the wizard on the grid templates, the page filled, one undo step back.
  void CtrlKFillsThePageAsOneUndoStep() {
    // The program loads its shipped English file on start; the built-in texts come back afterwards.
    const mozaro::test::TEnglishLanguage English;
    // Sixteen photos, one for each cell of the 4 × 4 template that ToPreview picks.
    const QStringList Files = MakePhotos(Work + QStringLiteral("/main"), 16);
    auto Main = std::make_unique<TWMozaroMain>();
    Main->DoStartup();
    Main->resize(1280, 800);
    Main->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main.get()));
    // The fixture project "two.cpf" opens with two live layers on its active page, as checked
    // next.
    QVERIFY(Main->DoOpenProject(mozaro::test::MakeProject(Work + QStringLiteral("/mainproject"), QStringLiteral("two.cpf"))));
    TGR32_CoreProject& P = Main->Project();
    QCOMPARE(LiveLayers(*P.ActivePage()).size(), size_t(2));
    QAction* Add = Main->Action(QStringLiteral("WMenuAddCollage"));
    QVERIFY(Add && Add->isEnabled());
    // Undo must be off before the wizard runs. The single undo step later is then known to come
    // from the fill.
    QVERIFY(!Main->Action(QStringLiteral("WMenuEditUndo"))->isEnabled());
    // Registered before the key press, because Ctrl+K opens the wizard modally and the key click
    // does not return until the handler has pressed Finish.
    const auto Result = WhenModal(QStringLiteral("WWizardGenerateCollage"), [&](QWidget* D) {
      QCOMPARE(Page(D), int(TWWizardGenerateCollage::PageTemplate));
      // The wizard opens straight on the template step, and the 8 shipped grid templates are
      // listed there.
      QCOMPARE(Get<ThumbnailView>(D, QStringLiteral("WTemplateImages"))->Count(), 8);
      ToPreview(D, Files);
      // Clearing is ticked, so the fill replaces the fixture's two layers and the count becomes
      // exactly 16.
      Get<QCheckBox>(D, QStringLiteral("WClearLayers"))->setChecked(true);
      Button(D, "WFinish")->click();
    });
    // The main window must be active and its view focused; otherwise the synthetic Ctrl+K would
    // not reach the view's shortcut.
    Main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Main.get()));
    Main->View().setFocus();
    QTRY_VERIFY(Main->View().hasFocus());
    QTest::keyClick(&Main->View(), Qt::Key_K, Qt::ControlModifier);
    QVERIFY(Result->Handled);
    QCOMPARE(LiveLayers(*P.ActivePage()).size(), size_t(16));
    QVERIFY(Main->Action(QStringLiteral("WMenuEditUndo"))->isEnabled());
    // One undo brings back the two layers and disables Undo again. That proves clearing plus
    // adding sixteen photos was recorded as a single step.
    Main->Action(QStringLiteral("WMenuEditUndo"))->trigger();
    QCOMPARE(LiveLayers(*P.ActivePage()).size(), size_t(2));
    QVERIFY(!Main->Action(QStringLiteral("WMenuEditUndo"))->isEnabled());
    Main->Action(QStringLiteral("WMenuEditRedo"))->trigger();
    QCOMPARE(LiveLayers(*P.ActivePage()).size(), size_t(16));
    // Marks the project saved before Main is destroyed at the end of the case.
    P.SetSaved(true);
  }

  // A view with no page created has no active page. No WhenModal handler is registered, so the
  // case relies on ExecuteShow returning false without opening the wizard.
  void RefusesProjectWithoutActivePage() {
    TWWizardGenerateCollage W;
    TGR32_QvoProjectView Empty(&Host);
    QVERIFY(!W.ExecuteShow(Empty));
    QVERIFY(!W.isVisible());
  }

  // The steps: templates first, back to the kinds, "Далее" only with a selection, only the grid offered.
  void OpensOnGridTemplatesAndWaitsForSelection() {
    TWWizardGenerateCollage W;
    Run(W, [](QWidget* D) {
      // Without the English language loaded, the title is the built-in Russian one.
      QCOMPARE(D->windowTitle(), QStringLiteral("Коллаж сеткой"));
      QCOMPARE(Page(D), int(TWWizardGenerateCollage::PageTemplate));
      auto* View = Get<ThumbnailView>(D, QStringLiteral("WTemplateImages"));
      // Eight shipped templates are listed, shown as 150×150 thumbnails with no captions.
      QCOMPARE(View->Count(), 8);
      QCOMPARE(View->ThumbSize(), QSize(150, 150));
      QCOMPARE(View->Caption(), TThumbnailCaption::tcNone);
      QVERIFY(!Button(D, "WNext")->isEnabled());
      // Back leads to the kind-of-collage step, where the grid is the only kind that can be
      // chosen.
      Button(D, "WBack")->click();
      QCOMPARE(Page(D), int(TWWizardGenerateCollage::PageType));
      QVERIFY(Button(D, "WTypeGrid")->isEnabled());
      QVERIFY(!Button(D, "WTypePicture")->isEnabled());
      QVERIFY(!Button(D, "WTypeSpiral")->isEnabled());
      Button(D, "WTypeGrid")->click();
      QCOMPARE(Page(D), int(TWWizardGenerateCollage::PageTemplate));
      // Returning to the templates keeps "WNext" off, because no template has been selected yet.
      QVERIFY(!Button(D, "WNext")->isEnabled());
      SelectTemplate(D, 0);
      QVERIFY(Button(D, "WNext")->isEnabled());
    });
  }

  // The status of the photo step against a 4 × 4 grid.
  void StatusCountsAgainstTheGrid_data() {
    // The rows are checked against the 16 cells of the 4 × 4 template. Zero photos gives 16
    // recommended and five gives 16−5=11. Sixteen gives the optimal message, and twenty gives
    // 20−16=4 to remove.
    QTest::addColumn<int>("Photos");
    QTest::addColumn<QString>("Status");
    QTest::newRow("none") << 0 << QStringLiteral("Рекомендуется добавить 16 фотографий.");
    QTest::newRow("five") << 5 << QStringLiteral("Рекомендуется добавить 11 фотографий.");
    QTest::newRow("sixteen") << 16 << QStringLiteral("Вы добавили оптимальние количество фотографий.");
    QTest::newRow("twenty") << 20 << QStringLiteral("Вы добавили слишком много фотографий, удалите 4.");
  }
  void StatusCountsAgainstTheGrid() {
    QFETCH(int, Photos);
    QFETCH(QString, Status);
    const QStringList Files = MakePhotos(Work + QStringLiteral("/status"), Photos);
    TWWizardGenerateCollage W;
    Run(W, [&](QWidget* D) {
      ToSetup(D);
      // The offset field displays one decimal with a comma separator.
      QCOMPARE(Get<QDoubleSpinBox>(D, QStringLiteral("WOffsetX"))->text(), QStringLiteral("1,0"));
      Button(D, "WNext")->click();
      W.AddPhotos(Files);
      QCOMPARE(Get<QLabel>(D, QStringLiteral("WFileStatus"))->text(), Status);
      // Both "WNext" and "WClearPhotos" follow the photo count: they are on with at least one
      // photo and off with none.
      QCOMPARE(Button(D, "WNext")->isEnabled(), Photos > 0);
      QCOMPARE(Button(D, "WClearPhotos")->isEnabled(), Photos > 0);
    });
  }

  // Leaving the setup step before its timer has built anything still counts the grid in the fields.
  void CountChangedAndLeftBeforeTheTick() {
    TWWizardGenerateCollage W;
    Run(W, [](QWidget* D) {
      ToSetup(D);
      // With 5 columns and 4 rows the grid has 5×4=20 cells. Next is pressed at once, before the
      // setup timer builds a preview, yet the status already asks for 20.
      Get<QSpinBox>(D, QStringLiteral("WCountX"))->setValue(5);
      Button(D, "WNext")->click();
      QCOMPARE(Get<QLabel>(D, QStringLiteral("WFileStatus"))->text(),
               QStringLiteral("Рекомендуется добавить 20 фотографий."));
    });
  }

  void MarginsWithoutRoomRefuseNext() {
    TWWizardGenerateCollage W;
    Run(W, [](QWidget* D) {
      ToSetup(D);
      QVERIFY(Button(D, "WNext")->isEnabled());
      // With both side margins at 50 the grid has no room, so "WNext" goes off and WGridStatus
      // shows a message.
      Get<QDoubleSpinBox>(D, QStringLiteral("WMarginLeft"))->setValue(50);
      Get<QDoubleSpinBox>(D, QStringLiteral("WMarginRight"))->setValue(50);
      QVERIFY(!Button(D, "WNext")->isEnabled());
      QVERIFY(!Get<QLabel>(D, QStringLiteral("WGridStatus"))->text().isEmpty());
      // Lowering one margin to 10 gives room again. Next comes back and the status empties, so the
      // message is shown only while Next is refused.
      Get<QDoubleSpinBox>(D, QStringLiteral("WMarginRight"))->setValue(10);
      QVERIFY(Button(D, "WNext")->isEnabled());
      QVERIFY(Get<QLabel>(D, QStringLiteral("WGridStatus"))->text().isEmpty());
    });
  }

  // A folder gives only the images the program reads; Delete, the pop-up and "Очистить список" take them out.
  void FolderPhotosAndRemoval() {
    const QString Folder = Work + QStringLiteral("/folder");
    const QStringList Photos = MakePhotos(Folder, 3);
    // Each decoy is a one-byte file with an extension the program does not read as an image.
    // AddFolder must skip all three.
    for (const char* Other : {"clip.avi", "scan.psd", "notes.txt"}) {
      QFile F(Folder + u'/' + QString::fromLatin1(Other));
      QVERIFY(F.open(QIODevice::WriteOnly) && F.write("x") == 1);
    }
    TWWizardGenerateCollage W;
    Run(W, [&](QWidget* D) {
      ToSetup(D);
      Button(D, "WNext")->click();
      auto* View = Get<ThumbnailView>(D, QStringLiteral("WFileImages"));
      QCOMPARE(View->Caption(), TThumbnailCaption::tcFullName);
      W.AddFolder(Folder);
      // The folder's photos arrive in the same order MakePhotos made them, because the zero-padded
      // names sort in creation order.
      QCOMPARE(View->Files(), Photos);
      // Removing needs a selected photo, so "WRemovePhoto" stays off until a row is current.
      QVERIFY(!Button(D, "WRemovePhoto")->isEnabled());
      View->setCurrentIndex(View->model()->index(1, 0));
      QVERIFY(Button(D, "WRemovePhoto")->isEnabled());
      QVERIFY(Get<QAction>(D, QStringLiteral("WFilePopupReplace"))->isEnabled());
      View->setFocus();
      // The Delete key acts on the focused view's current row. Removing row 1 leaves photos 0 and
      // 2, and the status asks for 16−2=14.
      QTest::keyClick(View, Qt::Key_Delete);
      QCOMPARE(View->Files(), (QStringList{Photos[0], Photos[2]}));
      QCOMPARE(Get<QLabel>(D, QStringLiteral("WFileStatus"))->text(), QStringLiteral("Рекомендуется добавить 14 фотографий."));
      View->setCurrentIndex(View->model()->index(0, 0));
      // The pop-up's delete takes out the current row 0, leaving only Photos[2].
      Get<QAction>(D, QStringLiteral("WFilePopupDelete"))->trigger();
      QCOMPARE(View->Files(), QStringList{Photos[2]});
      Button(D, "WClearPhotos")->click();
      QCOMPARE(View->Count(), 0);
      // After clearing, no photos remain, so "WNext" is refused again.
      QVERIFY(!Button(D, "WNext")->isEnabled());
    });
  }

  // Twenty photos on sixteen cells: the first sixteen, in list order.
  void PreviewUsesTheFirstPhotos() {
    // Twenty photos against 16 cells: ImageCount stays at 16 and four are left unused.
    const QStringList Files = MakePhotos(Work + QStringLiteral("/twenty"), 20);
    TWWizardGenerateCollage W;
    Run(W, [&](QWidget* D) {
      ToPreview(D, Files);
      QCOMPARE(W.ImageCount(), 16);
      QStringList Used;
      // The static_cast assumes every live preview layer is a picture layer. The file names are
      // read in layer order and compared with the first sixteen names of Files.
      for (TGR32_CoreLayer* L : LiveLayers(*W.Preview().Project().ActivePage()))
        Used << QFileInfo(static_cast<TGR32_PictureLayer*>(L)->Picture().Name()).fileName();
      QStringList Want;
      for (int I = 0; I < 16; ++I) Want << QFileInfo(Files[I]).fileName();
      QCOMPARE(Used, Want);
    });
  }

  // An effect change restyles the photos where they are: a shuffle survives it.
  void EffectChangeKeepsPlacesAndShuffle() {
    const QStringList Files = MakePhotos(Work + QStringLiteral("/effect"), 16);
    TWWizardGenerateCollage W;
    Run(W, [&](QWidget* D) {
      ToPreview(D, Files);
      TGR32_CorePage& Preview = *W.Preview().Project().ActivePage();
      // The places are recorded once after the build and again after the shuffle. The inequality
      // proves the shuffle really moved the photos.
      const auto Built = Locations(Preview);
      Button(D, "WShuffle")->click();
      const auto Shuffled = Locations(Preview);
      QVERIFY(Shuffled != Built);
      Get<QCheckBox>(D, QStringLiteral("WShadowEnable"))->setChecked(true);
      Get<QSlider>(D, QStringLiteral("WShadowAngle"))->setValue(30);
      // Changing the shadow turns Finish off while the preview is restyled, and the case waits for
      // it to come back.
      QVERIFY(!Button(D, "WFinish")->isEnabled());
      QTRY_VERIFY_WITH_TIMEOUT(Button(D, "WFinish")->isEnabled(), 20000);
      QCOMPARE(W.Effect().Shadow.Angle, 30.0f);
      // After the restyle, every layer is still where the shuffle put it, and every layer now has
      // its shadow on.
      QCOMPARE(Locations(Preview), Shuffled);
      for (TGR32_CoreLayer* L : LiveLayers(Preview)) QVERIFY(L->Shadow().Enable());
    });
  }

  // "Готово" with clearing: the page's three layers give way to sixteen photos, in one undo step.
  void FinishWithClearingIsOneUndoStep() {
    const QStringList Files = MakePhotos(Work + QStringLiteral("/finish"), 16);
    TGR32_CorePage& Target = *User->ActivePage();
    {
      // History is disabled while the three layers are added, so they are not an undo step. Any
      // undo later must belong to the fill.
      const THistoryDisableScope NoHistory(&User->History());
      for (int I = 0; I < 3; ++I) Target.Layers().Add<TGR32_PictureLayer>().SetLocation(TFloatRect{10, 10, 60, 60});
      // Clearing takes locked layers too, as deleting a layer does.
      LiveLayers(Target)[1]->SetLock(true);
    }
    QVERIFY(!User->History().UndoEnable());
    TWWizardGenerateCollage W;
    QVERIFY(Run(W, [&](QWidget* D) {
      ToPreview(D, Files);
      // Clearing is off by default and is ticked by hand.
      QVERIFY(!Get<QCheckBox>(D, QStringLiteral("WClearLayers"))->isChecked());
      Get<QCheckBox>(D, QStringLiteral("WClearLayers"))->setChecked(true);
      Button(D, "WFinish")->click();
    }));
    QCOMPARE(LiveLayers(Target).size(), size_t(16));
    // The previews give their layers back once the page has them.
    QCOMPARE(LiveLayers(*W.Preview().Project().ActivePage()).size(), size_t(0));
    QVERIFY(User->History().UndoEnable());
    User->History().Undo();
    QCOMPARE(LiveLayers(Target).size(), size_t(3));
    // After undo, the same three layers are back in their order, with the middle one still locked.
    QVERIFY(LiveLayers(Target)[1]->Lock());
    // Undo being disabled after a single undo shows the clear and the sixteen additions formed one
    // step.
    QVERIFY(!User->History().UndoEnable());
    User->History().Redo();
    QCOMPARE(LiveLayers(Target).size(), size_t(16));
  }

  // A copy that fails part-way takes the whole change back, says so and leaves the program usable.
  void FailedFillTakesEverythingBack() {
    // The throwing type must be registered before the copy, so the engine can handle it among the
    // layers it copies.
    TGR32_ClassRegister::RegisterLayerClass<TThrowingLayer>();
    const QStringList Files = MakePhotos(Work + QStringLiteral("/fail"), 4);
    TGR32_CorePage& Target = *User->ActivePage();
    {
      const THistoryDisableScope NoHistory(&User->History());
      Target.Layers().Add<TGR32_PictureLayer>().SetLocation(TFloatRect{10, 10, 60, 60});
    }
    TWWizardGenerateCollage W;
    QString Said;
    // Registered outside the wizard's action, because the error box is expected after Finish has
    // been pressed.
    const auto Box = WhenModal(QStringLiteral("WMessage"), [&](QWidget* M) {
      Said = static_cast<QMessageBox*>(M)->text();
      static_cast<QMessageBox*>(M)->accept();
    });
    QVERIFY(!Run(W, [&](QWidget* D) {
      ToPreview(D, Files);
      // The extra layer is added to the preview itself. The fill then meets it while copying
      // layers onto the page, and Assign throws part-way through.
      W.Preview().Project().ActivePage()->Layers().Add<TThrowingLayer>().SetLocation(TFloatRect{1, 1, 50, 50});
      Get<QCheckBox>(D, QStringLiteral("WClearLayers"))->setChecked(true);
      Button(D, "WFinish")->click();
    }));
    QVERIFY(Box->Handled);
    QVERIFY(Said.startsWith(QStringLiteral("Коллаж не может быть создан")));
    // Even with clearing ticked, the page keeps its one original layer and gains no undo step.
    // UpdateCount is back to zero, rendering is on again and the program reports it is not busy.
    QCOMPARE(LiveLayers(Target).size(), size_t(1));
    QVERIFY(!User->History().UndoEnable());
    QCOMPARE(User->UpdateCount(), 0);
    QVERIFY(User->RenderedEnable());
    QVERIFY(!IsBusy());
  }

  void CancelLeavesThePage() {
    const QStringList Files = MakePhotos(Work + QStringLiteral("/cancel"), 4);
    TGR32_CorePage& Target = *User->ActivePage();
    {
      const THistoryDisableScope NoHistory(&User->History());
      Target.Layers().Add<TGR32_PictureLayer>().SetLocation(TFloatRect{10, 10, 60, 60});
    }
    TWWizardGenerateCollage W;
    // Clearing is ticked and then the wizard is cancelled. Run returns false and the page must be
    // exactly as before.
    QVERIFY(!Run(W, [&](QWidget* D) {
      ToPreview(D, Files);
      Get<QCheckBox>(D, QStringLiteral("WClearLayers"))->setChecked(true);
      Button(D, "WCancel")->click();
    }));
    QCOMPARE(LiveLayers(Target).size(), size_t(1));
    QCOMPARE(LiveLayers(Target)[0]->Location(), (TFloatRect{10, 10, 60, 60}));
    QVERIFY(!User->History().UndoEnable());
  }

  // The first save on a fresh install makes the user's template folder.
  void SaveTemplateOnFreshUserFolder() {
    // Removing the whole Collage folder reproduces a fresh install with no user templates folder.
    QDir(TManagerFolder::DefaultAdvanceFolder() + QStringLiteral("Collage")).removeRecursively();
    const QStringList Files = MakePhotos(Work + QStringLiteral("/save"), 4);
    TWWizardGenerateCollage W;
    Run(W, [&](QWidget* D) {
      const int Before = Get<ThumbnailView>(D, QStringLiteral("WTemplateImages"))->Count();
      ToPreview(D, Files);
      Button(D, "WSaveTemplate")->click();
      const QStringList Saved = QDir(UserGridFolder()).entryList(QDir::Files, QDir::Name);
      // Saving writes exactly two files, listed by name. The thumbnail (.jpg) sorts before the
      // settings (.son), since they share a base name and 'j' < 's'.
      QCOMPARE(Saved.size(), 2);
      QVERIFY(Saved[0].endsWith(QStringLiteral(".jpg")) && Saved[1].endsWith(QStringLiteral(".son")));
      QFile Son(UserGridFolder() + Saved[1]);
      QVERIFY(Son.open(QIODevice::ReadOnly));
      // The settings file is recognised by its n="CollageGridGenerate" attribute. The thumbnail
      // must load as a real image.
      QVERIFY(Son.readAll().contains("n=\"CollageGridGenerate\""));
      QVERIFY(!QImage(UserGridFolder() + Saved[0]).isNull());
      // The newly saved template appears in the template list at once, one more than before.
      QCOMPARE(Get<ThumbnailView>(D, QStringLiteral("WTemplateImages"))->Count(), Before + 1);
    });
    // The folder is removed again, so later cases see only the 8 shipped templates.
    QDir(TManagerFolder::DefaultAdvanceFolder() + QStringLiteral("Collage")).removeRecursively();
  }

  void ThumbnailNotWrittenLeavesNoSettings() {
    QDir(TManagerFolder::DefaultAdvanceFolder() + QStringLiteral("Collage")).removeRecursively();
    const QStringList Files = MakePhotos(Work + QStringLiteral("/savebad"), 4);
    TThumbnailFails W;
    QString Said;
    Run(W, [&](QWidget* D) {
      ToPreview(D, Files);
      // Registered inside the action, because the error box opens over the wizard when
      // "WSaveTemplate" is clicked.
      const auto Box = WhenModal(QStringLiteral("WMessage"), [&](QWidget* M) {
        Said = static_cast<QMessageBox*>(M)->text();
        static_cast<QMessageBox*>(M)->accept();
      });
      Button(D, "WSaveTemplate")->click();
      QVERIFY(Box->Handled);
    });
    QCOMPARE(Said, QStringLiteral("Шаблон не может быть сохранен"));
    // After the failed thumbnail write, the user folder holds no files at all. In particular, no
    // settings file is left without its thumbnail.
    QCOMPARE(QDir(UserGridFolder()).entryList(QDir::Files).size(), 0);
  }

  void UnreadableTemplateIsReported() {
    // A thumbnail that loads is paired with a settings file holding plain text. The template is
    // listed, but its settings cannot be read.
    QDir().mkpath(UserGridFolder());
    QImage Thumb(20, 20, QImage::Format_RGB32);
    Thumb.fill(Qt::green);
    QVERIFY(Thumb.save(UserGridFolder() + QStringLiteral("broken.jpg")));
    QFile Son(UserGridFolder() + QStringLiteral("broken.son"));
    QVERIFY(Son.open(QIODevice::WriteOnly) && Son.write("not a template") > 0);
    Son.close();
    TWWizardGenerateCollage W;
    QString Said;
    Run(W, [&](QWidget* D) {
      auto* View = Get<ThumbnailView>(D, QStringLiteral("WTemplateImages"));
      // The list holds the 8 shipped templates plus the broken one, so 9.
      QCOMPARE(View->Count(), 9);
      const int Row = int(View->Files().indexOf(UserGridFolder() + QStringLiteral("broken.jpg")));
      QVERIFY(Row >= 0);
      SelectTemplate(D, Row);
      const auto Box = WhenModal(QStringLiteral("WMessage"), [&](QWidget* M) {
        Said = static_cast<QMessageBox*>(M)->text();
        static_cast<QMessageBox*>(M)->accept();
      });
      // Next on the broken template shows "Шаблон не может быть прочитан" and keeps the wizard on
      // the template step.
      Button(D, "WNext")->click();
      QVERIFY(Box->Handled);
      QCOMPARE(Page(D), int(TWWizardGenerateCollage::PageTemplate));
    });
    QCOMPARE(Said, QStringLiteral("Шаблон не может быть прочитан"));
    QDir(TManagerFolder::DefaultAdvanceFolder() + QStringLiteral("Collage")).removeRecursively();
  }

  // A close that comes while the preview is built (a window manager's, not input) is refused.
  void CloseRefusedDuringGeneration() {
    const QStringList Files = MakePhotos(Work + QStringLiteral("/close"), 16);
    TWWizardGenerateCollage W;
    int Refused = 0;
    QTimer Closer;
    // A zero interval fires on every pass of the event loop. The build runs while the modal wizard
    // keeps that loop turning, so ticks arrive during generation.
    Closer.setInterval(0);
    connect(&Closer, &QTimer::timeout, this, [&] {
      if (!W.Generating()) return;
      // A freshly constructed QCloseEvent starts out accepted. It is counted as refused only if
      // the wizard ignores it while Generating is true.
      QCloseEvent Close;
      QApplication::sendEvent(&W, &Close);
      if (!Close.isAccepted()) ++Refused;
      // The timer stops once the wizard is gone, so closes are never sent to a hidden wizard.
      if (!W.isVisible()) Closer.stop();
    });
    Run(W, [&](QWidget* D) {
      // Started inside the action, so the first ticks come after the wizard is shown.
      Closer.start();
      ToPreview(D, Files);
      Closer.stop();
      QVERIFY(D->isVisible());
    });
    // At least one close arrived during generation and was refused, and the wizard stayed visible
    // through it.
    QVERIFY(Refused > 0);
  }

  // The wizard is kept: a second run opens on the templates again with no photos, the grid kept.
  void ReusedRunStartsOverAndKeepsTheGrid() {
    const QStringList Files = MakePhotos(Work + QStringLiteral("/reuse"), 3);
    TWWizardGenerateCollage W;
    // The first run sets 3 rows, builds a preview from three photos, and is then cancelled by Run.
    Run(W, [&](QWidget* D) {
      ToSetup(D);
      Get<QSpinBox>(D, QStringLiteral("WCountY"))->setValue(3);
      Button(D, "WNext")->click();
      W.AddPhotos(Files);
      Button(D, "WNext")->click();
      QTRY_VERIFY_WITH_TIMEOUT(Button(D, "WFinish")->isEnabled(), 20000);
    });
    Run(W, [&](QWidget* D) {
      // The kept wizard reopens on the template step with an empty photo list. Both the field and
      // GridProp still hold 3 rows.
      QCOMPARE(Page(D), int(TWWizardGenerateCollage::PageTemplate));
      QCOMPARE(Get<ThumbnailView>(D, QStringLiteral("WFileImages"))->Count(), 0);
      QCOMPARE(Get<QSpinBox>(D, QStringLiteral("WCountY"))->value(), 3);
      QCOMPARE(W.GridProp().Layer.Count.Y, 3);
    });
  }

  void Screenshots() {
    // The main window's case applied a skin; the goldens are taken in Qt's own look.
    mozaro::test::UsePlainLook();
    const QStringList Files = MakePhotos(Work + QStringLiteral("/shots"), 16);
    TWWizardGenerateCollage W;
    Run(W, [&](QWidget* D) {
      D->resize(900, 620);
      auto* Templates = Get<ThumbnailView>(D, QStringLiteral("WTemplateImages"));
      // The golden image is taken only after every template thumbnail has loaded; otherwise
      // placeholders would be captured.
      QTRY_VERIFY_WITH_TIMEOUT(Templates->PendingCount() == 0, 20000);
      QString Report;
      QVERIFY2(mozaro::test::MatchesGolden(mozaro::test::GrabWindow(D), QStringLiteral("WizardGenerateCollage-templates"),
                                           &Report),
               qPrintable(Report));
      // An empty join means every control on the step has an accessible name.
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
      Button(D, "WBack")->click();
      mozaro::test::SaveScreenshot(D, QStringLiteral("WizardGenerateCollage-type"));
      Button(D, "WTypeGrid")->click();
      ToSetup(D);
      // The setup preview is awaited until it shows the 4 × 4 grid's 16 layers before it is
      // compared with its golden.
      QTRY_VERIFY_WITH_TIMEOUT(LiveLayers(*W.SetupPreview().Project().ActivePage()).size() == 16, 20000);
      QVERIFY2(mozaro::test::MatchesGolden(mozaro::test::GrabWindow(D), QStringLiteral("WizardGenerateCollage-setup"),
                                           &Report),
               qPrintable(Report));
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
      Button(D, "WNext")->click();
      W.AddPhotos(Files);
      QTRY_VERIFY_WITH_TIMEOUT(Get<ThumbnailView>(D, QStringLiteral("WFileImages"))->PendingCount() == 0, 20000);
      mozaro::test::SaveScreenshot(D, QStringLiteral("WizardGenerateCollage-files"));
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
      Button(D, "WNext")->click();
      QTRY_VERIFY_WITH_TIMEOUT(Button(D, "WFinish")->isEnabled(), 20000);
      // Shadow and contour are both turned on, and Finish is awaited again, so the golden shows
      // the restyled preview.
      Get<QCheckBox>(D, QStringLiteral("WShadowEnable"))->setChecked(true);
      Get<QCheckBox>(D, QStringLiteral("WContureEnable"))->setChecked(true);
      QTRY_VERIFY_WITH_TIMEOUT(Button(D, "WFinish")->isEnabled(), 20000);
      QVERIFY2(mozaro::test::MatchesGolden(mozaro::test::GrabWindow(D), QStringLiteral("WizardGenerateCollage-preview"),
                                           &Report),
               qPrintable(Report));
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
    });
  }

  void EnglishThroughout() {
    const mozaro::test::TEnglishLanguage English;
    // The English file must load; otherwise the Cyrillic checks would fail only on the built-in
    // Russian texts.
    QVERIFY(English.Loaded());
    const QStringList Files = MakePhotos(Work + QStringLiteral("/english"), 2);
    TWWizardGenerateCollage W;
    Run(W, [&](QWidget* D) {
      QCOMPARE(mozaro::test::CyrillicTexts(D).join(u'\n'), QString());
      QCOMPARE(D->windowTitle(), QStringLiteral("Grid collage"));
      ToSetup(D);
      Button(D, "WNext")->click();
      W.AddPhotos(Files);
      // Two photos on the 4 × 4 grid leave 16−2=14 to recommend, and that number must appear in
      // the English status.
      QVERIFY(Get<QLabel>(D, QStringLiteral("WFileStatus"))->text().contains(QStringLiteral("14")));
      Button(D, "WNext")->click();
      QTRY_VERIFY_WITH_TIMEOUT(Button(D, "WFinish")->isEnabled(), 20000);
      // The preview step is checked for Cyrillic text as well, since its controls differ from
      // those of the first step.
      QCOMPARE(mozaro::test::CyrillicTexts(D).join(u'\n'), QString());
      QCOMPARE(W.Preview().accessibleName(), QStringLiteral("Collage preview"));
      mozaro::test::SaveScreenshot(D, QStringLiteral("WizardGenerateCollage-english"));
    });
  }
};

// MOZARO_APP_TEST_MAIN supplies the main() that runs the cases of TestWizardGenerateCollage.
MOZARO_APP_TEST_MAIN(TestWizardGenerateCollage)
#include "tst_WizardGenerateCollage.moc"
