// The filter settings dialog: caption and tabs per class, the gallery of presets (the user's first,
// then the built-in ones) with previews of the layer's photo, the editing states and what they
// write, the sliders' scale, the caller's bracket that keeps or removes the new filter, and the
// look of the window in both languages.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>

#include <cmath>
#include <cstring>

#include "app/dialogs/FilterProperty.h"
#include "app/lang/LanguageStartup.h"
#include "app/toolkit/DelayedApply.h"
#include "app/view/ThumbnailModel.h"
#include "app/view/ThumbnailView.h"
#include "components/BitmapImage.h"
#include "components/ImageFile.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FilterCollection.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/THeadlessHost.h"
#include "filters/SingleParameterFilters.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"
#include "storage/SonFile.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Child;
using mozaro::test::WhenModal;

namespace {

// The gamma filter's class name, used both as the tag name in preset files and as the class
// created on the layer.
const QString GammaClass = QStringLiteral("TGR32_GammaFilter");

/// A preset file of gamma presets with the given values (written with the point the files accept).
void WriteGammaPresets(const QString& File, const QList<double>& Values) {
  QDir().mkpath(QFileInfo(File).absolutePath());
  // Writes a root tag named as filter collections are, with one child per value. Each child is
  // named after the class and holds Enable and Gamma.
  TSonTag Root(TGR32_FilterCollection::RootTag.toString());
  for (double V : Values) {
    TSonTag& F = Root.CreateTag(GammaClass);
    F.AddBool(QStringLiteral("Enable"), true);
    F.AddFloat(QStringLiteral("Gamma"), float(V));
  }
  QVERIFY(SaveSonFile(File, Root));
}

/// The gammas of a preset file, in order.
QList<double> GammasIn(const QString& File) {
  QList<double> Result;
  // Each gamma is rounded to two decimals, so a stored 2.22f, which does not read back as exactly
  // 2.22, still compares equal to 2.22.
  for (const TFilterPreset& P : LoadFilterPresets(File, TGR32_GammaFilter::StaticClassName))
    Result.append(std::round(double(static_cast<TGR32_GammaFilter&>(*P.Filter).Get()) * 100) / 100);
  return Result;
}

// Rounds the same way. F must be a gamma filter, because it is cast without a check.
double GammaOf(const TGR32_CoreFilter* F) { return std::round(double(static_cast<const TGR32_GammaFilter*>(F)->Get()) * 100) / 100; }

QPushButton* Button(QWidget* W, const char* Name) { return Child<QPushButton>(W, QString::fromLatin1(Name)); }

/// Presses the gallery's item Row with the mouse, as a user does.
void PressItem(TWFilterProperty* D, int Row) {
  ThumbnailView& G = D->Gallery();
  const QRect R = G.visualRect(G.model()->index(Row, 0));
  // The press goes to the viewport at the centre of the item's rectangle, as a real mouse press
  // would.
  QTest::mouseClick(G.viewport(), Qt::LeftButton, {}, R.center());
}

}  // namespace

class TestFilterProperty : public QObject {
  Q_OBJECT

 private:
  // Project is built on Host and declared after it, so Project is destroyed first.
  THeadlessHost Host{TPoint{800, 600}, TPoint{1920, 1200}};
  std::unique_ptr<TGR32_QvoProjectView> Project;
  // Points into the project, so cleanup clears it before the project is freed.
  TGR32_PictureLayer* Layer = nullptr;
  QString Base;        // a base folder of the tests, before the shipped one
  QString UserFile;    // the user's gamma presets
  QString BuiltIn;     // the tests' built-in gamma presets
  QString Photo;

  TGR32_GammaFilter& NewGamma() {
    // History is off while the filter is made, so creating it is no undo step. It is turned back
    // on so the dialog's changes are recorded. The reference stays owned by the layer's filters.
    Project->History().SetEnable(false);
    auto& F = static_cast<TGR32_GammaFilter&>(*Layer->Filters().Create(GammaClass));
    Project->History().SetEnable(true);
    return F;
  }

 private slots:
  void initTestCase() {
    SetupDataFolders();
    Base = QDir::tempPath() + QStringLiteral("/filter-base/");
    BuiltIn = Base + QStringLiteral("Filter/TGR32_GammaFilter.son");
    // Three built-in presets: 0.5, 1.8 and 3.0. With no user file the gallery shows these three,
    // and opening the dialog applies 0.5.
    WriteGammaPresets(BuiltIn, {0.5, 1.8, 3.0});
    // The sample picture of the tests' base folder: plain green.
    QDir().mkpath(Base + QStringLiteral("Filter/Preview"));
    QImage Green(120, 90, QImage::Format_RGB32);
    Green.fill(qRgb(0, 200, 0));
    QVERIFY(Green.save(Base + QStringLiteral("Filter/Preview/Preview.jpg")));
    // The tests' base folder alone: the counts below do not follow the shipped presets.
    ManagerFolder().BaseFolder() = QStringList{Base};
    // The QVERIFY guards first(), which needs a non-empty list.
    QVERIFY(!ManagerFolder().AdvanceFolder().isEmpty());
    UserFile = FolderNormalize(ManagerFolder().AdvanceFolder().first()) + QStringLiteral("Filter/TGR32_GammaFilter.son");
    Photo = QDir::tempPath() + QStringLiteral("/filter-photo.png");
    // The red 160 by 120 photo is 4:3, like the 100 by 75 thumbnail checked later.
    QImage Red(160, 120, QImage::Format_RGB32);
    Red.fill(qRgb(220, 30, 30));
    QVERIFY(Red.save(Photo));
  }

  void init() {
    // Removing the user's presets lets every case start with only the three built-in ones.
    QFile::remove(UserFile);
    Project = std::make_unique<TGR32_QvoProjectView>(&Host);
    Project->History().SetEnable(false);
    TGR32_CorePage& Page = Project->Pages().CreatePage();
    Project->SetActivePage(&Page);
    Layer = &Page.Layers().Add<TGR32_PictureLayer>();
    Layer->Picture().SetName(Photo);
    Layer->SetLocation(TFloatRect{100, 100, 300, 250});
    // History is turned back on and cleared, so each case counts steps from the same start.
    Project->History().SetEnable(true);
    Project->History().Clear();
  }
  void cleanup() {
    Layer = nullptr;
    Project.reset();
  }

  // ---------------------------------------------------------------- caption and tabs

  void ShowsTheClassCaptionAndTwoTabs() {
    TGR32_GammaFilter& F = NewGamma();
    TWFilterProperty D;
    QString Title;
    QStringList Visible;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      Title = W->windowTitle();
      // Tabs are collected by visibility, because hidden tabs stay in the widget and still count.
      auto* Pages = Child<QTabWidget>(W, "WPages");
      for (int I = 0; I < Pages->count(); ++I)
        if (Pages->isTabVisible(I)) Visible.append(Pages->widget(I)->objectName());
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY(!D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    QCOMPARE(Title, QStringLiteral("Настройки фильтра - <Гамма>"));
    // A gamma filter shows only the gallery and its own settings tab.
    QCOMPARE(Visible, (QStringList{"WGalleryTab", "WGammaTab"}));
    // Every class's tab is there, hidden: fourteen and the gallery.
    QCOMPARE(Child<QTabWidget>(&D, "WPages")->count(), 15);
  }

  void ClassesWithoutSettingsAnswerAtOnce_data() {
    QTest::addColumn<QString>("ClassName");
    for (const char* C : {"TGR32_NegativeFilter", "TGR32_GrayScaleFilter", "TGR32_AutoContrastFilter",
                          "TGR32_SharpenFilter", "TGR32_FishEyeFilter"})
      QTest::newRow(C) << QString::fromLatin1(C);
  }
  void ClassesWithoutSettingsAnswerAtOnce() {
    QFETCH(QString, ClassName);
    TGR32_CoreFilter* F = Layer->Filters().Create(ClassName);
    QVERIFY(F);
    TWFilterProperty D;
    bool Shown = false;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      Shown = true;
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    }, 300);
    // For these classes ExecuteShow returns true at once, without showing a window.
    QVERIFY(D.ExecuteShow(*F));
    QTRY_VERIFY(Watch->TimedOut);
    QVERIFY(!Shown);
  }

  // ---------------------------------------------------------------- the caller's bracket

  void OpeningAppliesTheFirstPresetAndCancelLeavesNothing() {
    const int Filters = Layer->Filters().Count();
    const int Steps = Project->History().Count();
    // Cleared so the final check shows that the dialog left no mark on the project.
    Project->SetModifed(false);
    double Shown = 0;
    int Items = 0;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      auto* D = static_cast<TWFilterProperty*>(W);
      Items = D->Gallery().Count();
      // The layer's last filter is the new one, and while the dialog shows it already carries the
      // first preset, 0.5.
      Shown = GammaOf(&Layer->Filters().Items(Layer->Filters().Count() - 1));
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY(!AddFilterWithDialog(nullptr, *Layer, GammaClass));
    QVERIFY(Watch->Handled);
    QCOMPARE(Items, 3);
    QCOMPARE(Shown, 0.5);
    // After Cancel the new filter is gone and no history step remains.
    QCOMPARE(Layer->Filters().Count(), Filters);
    QCOMPARE(Project->History().Count(), Steps);
    QVERIFY(!Project->Modifed());
  }

  void OkKeepsTheFilterAsOneStep() {
    const int Steps = Project->History().Count();
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"),
                           [&](QWidget* W) { mozaro::test::ClickButton(W, QStringLiteral("WOk")); });
    TGR32_CoreFilter* F = AddFilterWithDialog(nullptr, *Layer, GammaClass);
    QVERIFY(Watch->Handled);
    QVERIFY(F);
    // OK keeps the new filter as the last one on the layer.
    QCOMPARE(Layer->Filters().IndexOf(F), Layer->Filters().Count() - 1);
    QCOMPARE(GammaOf(F), 0.5);
    QCOMPARE(Project->History().Count(), Steps + 1);
    Project->History().Undo();
    // Undoing that one step leaves the filter object in place but disabled.
    QVERIFY(!F->Enable());
  }

  // ---------------------------------------------------------------- sliders

  void SlidersTakeTheirValuesInSteps_data() {
    QTest::addColumn<QString>("ClassName");
    QTest::addColumn<QString>("Control");
    QTest::addColumn<int>("Position");
    QTest::addColumn<double>("Value");
    // Slider positions are hundredths: 150 gives a gamma of 1.5, and 25 a blur radius of 0.25.
    QTest::newRow("gamma") << GammaClass << "WGammaValue" << 150 << 1.5;
    QTest::newRow("blur") << "TGR32_GausianBlurFilter" << "WGausianBlurRadiusValue" << 25 << 0.25;
  }
  void SlidersTakeTheirValuesInSteps() {
    QFETCH(QString, ClassName);
    QFETCH(QString, Control);
    QFETCH(int, Position);
    QFETCH(double, Value);
    TGR32_CoreFilter* F = Layer->Filters().Create(ClassName);
    TWFilterProperty D;
    double Got = -1;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      Child<QSlider>(W, Control)->setValue(Position);
      // Waits until the delayed apply has nothing pending, so the slider value has reached the
      // filter.
      QTRY_VERIFY(!D.Delayed().Pending());
      // For each class here, the slider drives the first parameter.
      const TFilterParameter& P = F->Parameters()[0];
      Got = FilterParameterValue(*F, P);
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    QVERIFY(D.ExecuteShow(*F));
    QVERIFY(Watch->Handled);
    QCOMPARE(std::round(Got * 100) / 100, Value);
  }

  // ---------------------------------------------------------------- presets

  void SaveFollowsTheSettingsAndANewPresetComesFirst() {
    TGR32_GammaFilter& F = NewGamma();
    TWFilterProperty D;
    bool AtOpen = true, AfterChange = false, AfterSave = true, Pending = true;
    int Items = 0;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      // Read before anything is touched: showing the first preset applies nothing through the
      // delay.
      Pending = D.Delayed().Pending();
      AtOpen = Button(W, "WGammaSave")->isEnabled();
      Button(W, "WGalleryCreate")->click();
      // After Create, 222 on the slider is a gamma of 2.22.
      Child<QSlider>(W, "WGammaValue")->setValue(222);
      QTRY_VERIFY(!D.Delayed().Pending());
      // Save becomes enabled only once the change has been applied.
      AfterChange = Button(W, "WGammaSave")->isEnabled();
      Button(W, "WGammaSave")->click();
      AfterSave = Button(W, "WGammaSave")->isEnabled();
      // The three built-in presets plus the new one.
      Items = D.Gallery().Count();
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    QVERIFY(D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    QVERIFY(!Pending);  // showing a preset's values applies nothing
    QVERIFY(!AtOpen);
    QVERIFY(AfterChange);
    QVERIFY(!AfterSave);
    QCOMPARE(GammasIn(UserFile), (QList<double>{2.22}));
    QCOMPARE(Items, 4);
    // User presets come before the built-in ones, so the new one is first.
    QVERIFY(D.Presets()[0].User);
    QCOMPARE(GammaOf(D.Presets()[0].Filter.get()), 2.22);
    QVERIFY(!D.Presets()[1].User);
  }

  void EditReplacesInPlaceAndDeleteAsksNothing() {
    // Three user presets, so gallery rows 0 to 2 are the user's and rows 3 to 5 are built-in.
    WriteGammaPresets(UserFile, {1.1, 1.2, 1.3});
    TGR32_GammaFilter& F = NewGamma();
    TWFilterProperty D;
    QList<double> AfterEdit;
    int Index = -2;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      // Row 1 is the preset 1.2; Edit records its index.
      PressItem(&D, 1);
      Button(W, "WGalleryEdit")->click();
      Index = D.Index();
      // 250 is a gamma of 2.5. Saving while editing replaces row 1's value in place.
      Child<QSlider>(W, "WGammaValue")->setValue(250);
      QTRY_VERIFY(!D.Delayed().Pending());
      Button(W, "WGammaSave")->click();
      AfterEdit = GammasIn(UserFile);
      // Row 0 is the preset 1.1, deleted next.
      PressItem(&D, 0);
      // No WMessage watcher is registered, so a question box here would block the case.
      Button(W, "WGalleryDelete")->click();  // no question comes
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    QVERIFY(D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    QCOMPARE(Index, 1);
    QCOMPARE(AfterEdit, (QList<double>{1.1, 2.5, 1.3}));
    QCOMPARE(GammasIn(UserFile), (QList<double>{2.5, 1.3}));
    // Two user presets remain, plus the three built-in ones.
    QCOMPARE(D.Gallery().Count(), 5);
  }

  // A press on another preset ends the edit: what is saved then is a new preset.
  void APressEndsAnEdit() {
    WriteGammaPresets(UserFile, {1.1, 1.2});
    TGR32_GammaFilter& F = NewGamma();
    TWFilterProperty D;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      PressItem(&D, 0);
      Button(W, "WGalleryEdit")->click();
      // Back on the gallery tab, where the next press lands.
      Child<QTabWidget>(W, "WPages")->setCurrentIndex(0);
      PressItem(&D, 1);
      // 400 is a gamma of 4.0. Because of the press, it is saved as a new preset.
      Child<QSlider>(W, "WGammaValue")->setValue(400);
      QTRY_VERIFY(!D.Delayed().Pending());
      Button(W, "WGammaSave")->click();
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    QVERIFY(D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    // The file keeps 1.1 and 1.2 unchanged and gets 4.0 at its end.
    QCOMPARE(GammasIn(UserFile), (QList<double>{1.1, 1.2, 4.0}));
  }

  // A press beside the items clears the selection; OK stays usable with the user's own settings.
  void APressBesideTheItemsKeepsOk() {
    TGR32_GammaFilter& F = NewGamma();
    TWFilterProperty D;
    bool OkOn = false, EditOn = true;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      ThumbnailView& G = D.Gallery();
      // The press aims 5 pixels inside the viewport's bottom-right corner, where the test expects
      // no item.
      QTest::mouseClick(G.viewport(), Qt::LeftButton, {}, QPoint(G.viewport()->width() - 5, G.viewport()->height() - 5));
      OkOn = Button(W, "WOk")->isEnabled();
      EditOn = Button(W, "WGalleryEdit")->isEnabled();
      mozaro::test::ClickButton(W, QStringLiteral("WOk"));
    });
    QVERIFY(D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    QVERIFY(OkOn);
    // Edit needs a selected preset.
    QVERIFY(!EditOn);
  }

  void BuiltInPresetsCannotBeEditedOrDeleted() {
    // One user preset, so row 0 is the user's and rows 1 to 3 are built-in.
    WriteGammaPresets(UserFile, {1.1});
    TGR32_GammaFilter& F = NewGamma();
    TWFilterProperty D;
    bool UserEdit = false, UserDelete = false, BuiltInEdit = true, BuiltInDelete = true;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      // Read before any press, while the user's preset from the open is current.
      UserEdit = Button(W, "WGalleryEdit")->isEnabled();
      UserDelete = Button(W, "WGalleryDelete")->isEnabled();
      PressItem(&D, 2);
      BuiltInEdit = Button(W, "WGalleryEdit")->isEnabled();
      BuiltInDelete = Button(W, "WGalleryDelete")->isEnabled();
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY(!D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    QVERIFY(UserEdit);
    QVERIFY(UserDelete);
    QVERIFY(!BuiltInEdit);
    QVERIFY(!BuiltInDelete);
  }

  void ADoubleClickIsOkWithThatPreset() {
    TGR32_GammaFilter& F = NewGamma();
    TWFilterProperty D;
    // The callback clicks no button, so the double click alone must close the dialog with OK.
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget*) {
      ThumbnailView& G = D.Gallery();
      // With no user file, row 2 is the third built-in preset, 3.0.
      const QPoint At = G.visualRect(G.model()->index(2, 0)).center();
      QTest::mouseClick(G.viewport(), Qt::LeftButton, {}, At);
      QTest::mouseDClick(G.viewport(), Qt::LeftButton, {}, At);
    });
    QVERIFY(D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    QCOMPARE(GammaOf(&F), 3.0);
  }

  // A failed write is reported; nothing counts as saved.
  void AFailedSaveIsReportedAndStaysUnsaved() {
    // mkpath creates a folder at the file's path, so the preset file cannot be written there.
    QDir().mkpath(UserFile);  // a folder where the file should go: the write cannot replace it
    TGR32_GammaFilter& F = NewGamma();
    TWFilterProperty D;
    bool Reported = false, SaveOn = false;
    int Items = 0;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      Button(W, "WGalleryCreate")->click();
      // Registered before Save is clicked, because the report box appears modally during that
      // click.
      auto Message = WhenModal(QStringLiteral("WMessage"), [&](QWidget* M) {
        Reported = true;
        mozaro::test::CloseWindow(M);
      });
      Button(W, "WGammaSave")->click();
      // Save stays enabled because nothing was saved.
      SaveOn = Button(W, "WGammaSave")->isEnabled();
      Items = D.Gallery().Count();
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY(!D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    // QFile::remove in init cannot delete a folder, so the folder is removed here before later
    // cases run.
    QDir(UserFile).removeRecursively();
    QVERIFY(Reported);
    QVERIFY(SaveOn);
    QVERIFY(!D.Saved());
    // No item was added to the three built-in ones.
    QCOMPARE(Items, 3);
  }

  void PresetFilesAreReadLikeDocuments() {
    const QString File = QDir::tempPath() + QStringLiteral("/foreign.son");
    TSonTag Root(TGR32_FilterCollection::RootTag.toString());
    // A gamma preset with no Enable entry.
    Root.CreateTag(GammaClass).AddFloat(QStringLiteral("Gamma"), 1.5f);
    // A different class in the same file.
    Root.CreateTag(QStringLiteral("TGR32_ContrastFilter")).AddInt(QStringLiteral("Amount"), 40);
    {
      TSonTag& Bad = Root.CreateTag(GammaClass);
      // The gamma given as text.
      Bad.Add(QStringLiteral("Gamma"), QStringLiteral("lots"));
    }
    {
      // A gamma preset saved as disabled.
      TSonTag& Off = Root.CreateTag(GammaClass);
      Off.AddBool(QStringLiteral("Enable"), false);
      Off.AddFloat(QStringLiteral("Gamma"), 2.5f);
    }
    // MaxPresetsPerFile + 5 more valid gammas push the total past the limit.
    for (int I = 0; I < MaxPresetsPerFile + 5; ++I) Root.CreateTag(GammaClass).AddFloat(QStringLiteral("Gamma"), 1.0f);
    QVERIFY(SaveSonFile(File, Root));
    const std::vector<TFilterPreset> Presets = LoadFilterPresets(File, TGR32_GammaFilter::StaticClassName);
    // Of the 2 + MaxPresetsPerFile + 5 valid gammas, only MaxPresetsPerFile are read.
    QCOMPARE(int(Presets.size()), MaxPresetsPerFile);
    QCOMPARE(GammaOf(Presets[0].Filter.get()), 1.5);
    QCOMPARE(GammaOf(Presets[1].Filter.get()), 2.5);  // the malformed one and the contrast are gone
    // Every preset read is an enabled gamma filter, including the one saved disabled and the one
    // with no Enable entry.
    for (const TFilterPreset& P : Presets) {
      QCOMPARE(QString::fromLatin1(P.Filter->ClassName()), GammaClass);
      QVERIFY(P.Filter->Enable());
    }
  }

  // Without the layer's photo the folder's sample picture stands in, one item a preset.
  void AMissingPhotoShowsTheSamplePicture() {
    Layer->Picture().SetName(QDir::tempPath() + QStringLiteral("/gone.png"));
    // With one user preset the gallery has four items. The user's folder has no sample picture, so
    // the base folder's picture is used.
    WriteGammaPresets(UserFile, {1.1});  // the user's folder has no sample picture of its own
    TGR32_GammaFilter& F = NewGamma();
    TWFilterProperty D;
    QList<QImage> Shown;
    int Items = 0;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      Items = D.Gallery().Count();
      // Row 0 is the user preset and row 2 a built-in one, so items from both folders are checked.
      for (int Row : {0, 2}) Shown.append(D.Gallery().Model().Thumbnail(Row));
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY(!D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    QCOMPARE(Items, 4);
    for (const QImage& Item : Shown) {
      const QColor Middle = Item.pixelColor(Item.width() / 2, Item.height() / 2);
      QVERIFY2(Middle.green() > 150 && Middle.red() < 80, qPrintable(Middle.name()));
    }
  }

  // The previews show the layer's photo with its other filters and never touch the history.
  void PreviewsShowThePhotoAndTouchNoHistory() {
    // The negative filter goes on before the gamma filter, without a history step.
    Project->History().SetEnable(false);
    Layer->Filters().Create(QStringLiteral("TGR32_NegativeFilter"));
    Project->History().SetEnable(true);
    TGR32_GammaFilter& F = NewGamma();
    const int Steps = Project->History().Count();
    TWFilterProperty D;
    QImage Item;
    bool Recording = true;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      // Row 1 is the second built-in preset, 1.8.
      Item = D.Gallery().Model().Thumbnail(1);
      // No history note may be open while the previews are made.
      Recording = Project->History().ChangingNote() != nullptr;
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY(!D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    QVERIFY(!Recording);
    // The 160 by 120 photo gives a 100 by 75 thumbnail.
    QCOMPARE(Item.size(), QSize(100, 75));
    // Red through the negative is cyan.
    const QColor Middle = Item.pixelColor(50, 37);
    QVERIFY2(Middle.red() < 130 && Middle.green() > 150 && Middle.blue() > 150, qPrintable(Middle.name()));
    QVERIFY(F.Enable());
    QVERIFY(Project->History().Count() <= Steps + 1);  // at most the first preset's step
  }

  // ---------------------------------------------------------------- shipped presets

  void ShippedPresetsLoadAndLookDifferent_data() {
    QTest::addColumn<QString>("ClassName");
    for (const char* C : {"TGR32_HSLCorrectFilter", "TGR32_BCSCorrectFilter", "TGR32_GammaFilter",
                          "TGR32_ColorizeFilter", "TGR32_AncientPhotoFilter", "TGR32_ContrastFilter",
                          "TGR32_SaturationFilter", "TGR32_LightnessFilter", "TGR32_DarknessFilter",
                          "TGR32_MonochromeFilter", "TGR32_BloatFilter", "TGR32_DisturbanceFilter", "TGR32_TwirlFilter",
                          "TGR32_GausianBlurFilter"})
      QTest::newRow(C) << QString::fromLatin1(C);
  }
  void ShippedPresetsLoadAndLookDifferent() {
    QFETCH(QString, ClassName);
    // MOZARO_DATA_DIR is pasted as a string literal, giving the shipped data folder.
    const QString Shipped = QStringLiteral(MOZARO_DATA_DIR "/Filter/");
    const QString File = Shipped + ClassName + QStringLiteral(".son");
    // Every tag of the file is a preset of this class, and each one is read.
    TSonTag Root;
    // Read as plain tags first, so every tag is seen before presets are made from them.
    QVERIFY(LoadSonFile(File, TGR32_FilterCollection::RootTag.toString(), Root));
    for (const TSonTag& Child : Root) QCOMPARE(Child.Name(), ClassName);
    const std::vector<TFilterPreset> Presets = LoadFilterPresets(File, ClassName.toLatin1().toStdString());
    // Equal counts mean no tag was skipped when the presets were made.
    QCOMPARE(int(Presets.size()), Root.Count());
    QVERIFY2(Presets.size() >= 4 && Presets.size() <= 8, qPrintable(QString::number(Presets.size())));
    // Rendered on the shipped sample picture, no two presets give the same picture.
    TImageReadOptions Options;
    // Asked for at 160 by 120, while SourceSize still reports the file's own 640 by 480.
    Options.Wanted = QSize(160, 120);
    const TImageReadResult Sample = ReadImageFile(Shipped + QStringLiteral("Preview/Preview.jpg"), Options);
    QVERIFY(Sample);
    QCOMPARE(Sample.SourceSize, QSize(640, 480));
    QList<QImage> Shown;
    for (const TFilterPreset& P : Presets) {
      TGR32_Bitmap Bitmap;
      // Scaled to exactly 160 by 120, whatever size the read produced.
      const QImage Source = Sample.Image.scaled(160, 120);
      Bitmap.SetSize(Source.width(), Source.height());
      for (int Y = 0; Y < Source.height(); ++Y)
        std::memcpy(Bitmap.ScanLine(Y), Source.constScanLine(Y), size_t(Source.width()) * 4);
      P.Filter->DoPaint(Bitmap);
      // copy() gives the image its own data, so it stays valid after Bitmap is destroyed at the
      // end of the iteration.
      const QImage Result = ConstBitmapImage(Bitmap).copy();
      // Compared against every earlier result, so no two presets may give the same picture.
      for (const QImage& Other : Shown) QVERIFY(Other != Result);
      Shown.append(Result);
    }
  }

  void GalleryRowsArePicturesTheProgramMade() {
    ThumbnailView View;
    QImage Picture(40, 30, QImage::Format_RGB32);
    Picture.fill(Qt::blue);
    // The path names no file; the row takes the picture passed in.
    const int Row = View.AddPicture(QStringLiteral("/nowhere/preset.son"), Picture);
    QCOMPARE(Row, 0);
    // A row added with its picture is loaded at once, and nothing waits to be read.
    QVERIFY(View.IsLoaded(0));
    QCOMPARE(View.PendingCount(), 0);
    QCOMPARE(View.Model().Thumbnail(0), Picture);
    // Changing the thumbnail size keeps the given picture and queues no reload.
    View.SetThumbSize(QSize(64, 64));
    QCOMPARE(View.Count(), 1);
    QCOMPARE(View.Model().Thumbnail(0), Picture);
    QCOMPARE(View.PendingCount(), 0);
  }

  // ---------------------------------------------------------------- look

  void LooksAsItDidAndEveryControlIsNamed() {
    mozaro::test::UsePlainLook();
    // With the shipped folder too: its skin's wallpaper and its presets after the tests' own.
    ManagerFolder().BaseFolder() = QStringList{Base, FolderNormalize(QStringLiteral(MOZARO_DATA_DIR))};
    // The guard restores the base folders when the case ends, including when a check returns
    // early.
    const auto Restore = qScopeGuard([this] { ManagerFolder().BaseFolder() = QStringList{Base}; });
    // One user preset, so row 0 is the user's.
    WriteGammaPresets(UserFile, {1.4});
    TGR32_GammaFilter& F = NewGamma();
    TWFilterProperty D;
    QImage Shot, Tab;
    QString Unnamed;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      QApplication::processEvents();
      // Grabbed before Edit switches to the settings page.
      Shot = mozaro::test::GrabWindow(W);
      mozaro::test::SaveScreenshot(W, QStringLiteral("FilterProperty"));
      Unnamed = mozaro::test::ControlsWithoutAccessibleName(W).join(u',');
      Button(W, "WGalleryEdit")->click();
      QApplication::processEvents();
      mozaro::test::SaveScreenshot(W, QStringLiteral("FilterProperty-Settings"));
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY(!D.ExecuteShow(F));
    QVERIFY(Watch->Handled);
    QString Report;
    // The golden comparison runs after the dialog has closed, on the grab taken while it showed.
    QVERIFY2(mozaro::test::MatchesGolden(Shot, QStringLiteral("FilterProperty"), &Report), qPrintable(Report));
    QCOMPARE(Unnamed, QString());
    // Row 0's accessible text gives the class caption and the preset's number, counted from 1.
    QCOMPARE(D.Gallery().Model().data(D.Gallery().model()->index(0, 0), Qt::AccessibleTextRole).toString(),
             QStringLiteral("Гамма, набор 1"));
  }

  void TheEnglishWindowHasNoRussian() {
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    TGR32_CoreFilter* F = Layer->Filters().Create(QStringLiteral("TGR32_AncientPhotoFilter"));
    TWFilterProperty D;
    QString Russian, Title;
    auto Watch = WhenModal(QStringLiteral("WFilterProperty"), [&](QWidget* W) {
      Title = W->windowTitle();
      Russian = mozaro::test::CyrillicTexts(W).join(u'\n');
      mozaro::test::SaveScreenshot(W, QStringLiteral("FilterProperty-English"));
      // Create moves to the settings page, so its texts are captured in the second screenshot.
      Button(W, "WGalleryCreate")->click();
      QApplication::processEvents();
      mozaro::test::SaveScreenshot(W, QStringLiteral("FilterProperty-English-Settings"));
      mozaro::test::ClickButton(W, QStringLiteral("WCancel"));
    });
    QVERIFY(!D.ExecuteShow(*F));
    QVERIFY(Watch->Handled);
    QCOMPARE(Title, QStringLiteral("Filter settings - <Old photo>"));
    QCOMPARE(Russian, QString());
    // The whole dialog is checked again after it has closed.
    QCOMPARE(mozaro::test::CyrillicTexts(&D).join(u'\n'), QString());
  }
};

MOZARO_APP_TEST_MAIN(TestFilterProperty)
#include "tst_FilterProperty.moc"
