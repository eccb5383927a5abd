// The gradient browser on the shipped gallery and a sandboxed user folder: the stop rows, saving new
// and edited gradients, what OK hands over (and what a mere visit of the editor leaves alone), the
// caller's undo history, deleting, and the failures that must keep the window open with a message.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>

#include "app/dialogs/BrowserGradient.h"
#include "app/lang/LanguageStartup.h"
#include "app/toolkit/DialogHistoryRun.h"
#include "app/view/ThumbnailModel.h"
#include "app/view/ThumbnailView.h"
#include "components/TGR32_Gradient.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/THeadlessHost.h"
#include "harness/AppHarness.h"
#include "harness/FormFields.h"
#include "harness/LanguageCheck.h"
#include "storage/FileUtils.h"
#include "storage/TManagerFolder.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Get;
using mozaro::test::WhenModal;
using enum TGR32_GradientStyle;

namespace {

using TDialog = TWBrowserGradient;

// The first entry of AdvanceFolder, normalized, plus "Gradient/". New and edited gallery entries
// are written here, and init() deletes this folder before every test so each one starts with no
// user gradients.
QString UserGradientFolder() {
  return FolderNormalize(ManagerFolder().AdvanceFolder().value(0)) + QStringLiteral("Gradient/");
}
// This folder holds the shipped gallery. initTestCase checks that the user folder does not lie
// inside it, so deleting the user folder never touches shipped files.
QString BaseGradientFolder() {
  return FolderNormalize(ManagerFolder().BaseFolder().value(0)) + QStringLiteral("Gradient/");
}

// Only file names are listed, sorted by name, so a pair always lists as ".png" before ".son".
// Tests below index Files[0] as the preview and Files[1] as the gradient file because of this
// order.
QStringList FilesOf(const QString& Folder) { return QDir(Folder).entryList(QDir::Files, QDir::Name); }

/// The five values a caller sees.
struct TValues {
  // The stop colours in order; their count is the stop count that the editor rows follow.
  std::vector<TColor32> Colors;
  TGR32_GradientStyle Style;
  float Shift;
  float Angle;
  bool Reverse;
  // The defaulted comparison checks all five members, with the floats compared exactly. A value
  // the editor rounded, even by a slider step, therefore fails a QCOMPARE of TValues.
  bool operator==(const TValues&) const = default;
};
TValues ValuesOf(const TGR32_Gradient& G) { return {G.Colors(), G.Style(), G.Shift(), G.Angle(), G.Reverse()}; }
// QtTest finds this overload by argument-dependent lookup and prints both sides when a TValues
// comparison fails. The qstrdup copy is freed by QtTest.
char* toString(const TValues& V) {
  QString S = QStringLiteral("style %1 shift %2 angle %3 reverse %4 colours")
                  .arg(int(V.Style))
                  .arg(V.Shift)
                  .arg(V.Angle)
                  .arg(V.Reverse);
  // Each colour is printed as eight zero-padded hex digits, so colours with leading zero bytes
  // still line up and can be compared by eye.
  for (TColor32 C : V.Colors) S += QStringLiteral(" %1").arg(C, 8, 16, QLatin1Char('0'));
  return qstrdup(qPrintable(S));
}

// If loading fails, this only warns and returns the values of a default gradient. The caller's
// comparison then fails with both sides printed instead of the test stopping here.
TValues FileValues(const QString& File) {
  TGR32_Gradient G;
  if (!G.LoadSon(File)) qWarning("unreadable %s", qPrintable(File));
  return ValuesOf(G);
}

/// Writes a gallery pair (gradient file and a small preview) into Folder under Title.
void WritePair(const QString& Folder, const QString& Title, TGR32_GradientStyle Style, float Angle = 0) {
  // QVERIFY inside this void helper only returns from the helper on failure; the test is marked
  // failed, but the caller's code goes on.
  QVERIFY(CreateFolder(Folder));
  TGR32_Gradient G;
  G.SetColors({clRed32, clBlue32});
  G.SetStyle(Style);
  G.SetAngle(Angle);
  // The gradient file and the preview share Title, and that shared base name is what ties them
  // into one gallery entry.
  QVERIFY(G.SaveSon(Folder + Title + QStringLiteral(".son")));
  QImage Preview(32, 32, QImage::Format_RGB32);
  Preview.fill(Qt::red);
  QVERIFY(Preview.save(Folder + Title + QStringLiteral(".png")));
}

QPushButton* Button(QWidget* D, const char* Name) { return Get<QPushButton>(D, QString::fromLatin1(Name)); }
QTabWidget* Tabs(QWidget* D) { return Get<QTabWidget>(D, QStringLiteral("WPage")); }
// The object name is used exactly as the dialog sets it.
ThumbnailView* Gallery(QWidget* D) { return Get<ThumbnailView>(D, QStringLiteral("WGalerryImages")); }
void ShowEditor(QWidget* D) { Tabs(D)->setCurrentWidget(Get<QWidget>(D, QStringLiteral("WCustom"))); }
/// Lets the pending layout requests run, as the event loop does before the user sees the window.
void Settle() { QCoreApplication::processEvents(); }
// Rows are numbered from 1, one per stop, up to TDialog::ColorRows.
QWidget* Row(QWidget* D, int I) { return Get<QWidget>(D, QStringLiteral("WCustomColor%1").arg(I)); }

/// Selects the thumbnail of File with a click on it, as a user does.
void ClickThumbnail(QWidget* D, const QString& File) {
  ThumbnailView* V = Gallery(D);
  // The row comes from the view's own file list; -1 means the file is not in the gallery, and the
  // QVERIFY2 then names the missing file.
  const int R = int(V->Files().indexOf(File));
  QVERIFY2(R >= 0, qPrintable(File));
  const QModelIndex I = V->model()->index(R, 0);
  // The view is scrolled first so the item's visual rectangle is on screen; otherwise the click
  // centre could fall outside the viewport and select nothing.
  V->scrollTo(I);
  QTest::mouseClick(V->viewport(), Qt::LeftButton, {}, V->visualRect(I).center());
  // The selection must be exactly this one file, so a click that also kept an earlier selection
  // fails here.
  QCOMPARE(V->SelectedFiles(), QStringList{File});
}

/// A folder nobody may write into for the life of the object, root included: its mode is 0555 and,
/// for root, the capabilities that pass over file modes are dropped from the effective set.
class TReadOnlyFolder {
 public:
  // Mode 0555 alone does not stop root, because the capabilities that bypass file modes override
  // it. For root, those three capabilities are cleared only from the effective set; the permitted
  // set is kept, which lets the destructor raise them again. All three have numbers below 32, so
  // only Dropped[0] has to change.
  explicit TReadOnlyFolder(const QString& Folder) : FFolder(Folder) {
    ::chmod(QFile::encodeName(Folder).constData(), 0555);
    if (::geteuid() == 0 && Capabilities(FSaved)) {
      __user_cap_data_struct Dropped[2] = {FSaved[0], FSaved[1]};
      Dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
      FDropped = SetCapabilities(Dropped);
    }
  }
  // Capabilities are restored only if they were actually dropped, and this happens before the mode
  // goes back to 0755.
  ~TReadOnlyFolder() {
    if (FDropped) SetCapabilities(FSaved);
    ::chmod(QFile::encodeName(FFolder).constData(), 0755);
  }
  /// Whether a new file really cannot be made there.
  bool Holds() const {
    // A real create attempt is used because checking the mode alone would report "read-only" even
    // where root's capabilities still allow the write.
    QFile Probe(FFolder + QStringLiteral("probe"));
    // A probe that could be opened is removed at once, so a failed Holds() leaves no stray file in
    // the folder that the later file-list checks would count.
    if (!Probe.open(QIODevice::WriteOnly)) return true;
    Probe.remove();
    return false;
  }

 private:
  // capget with the version-3 header and pid 0 reads the calling thread's sets. Version 3 splits
  // each set over two 32-bit structs, which is why the array has two entries.
  static bool Capabilities(__user_cap_data_struct (&Data)[2]) {
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &Header, Data) == 0;
  }
  static bool SetCapabilities(__user_cap_data_struct (&Data)[2]) {
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &Header, Data) == 0;
  }
  // The folder whose mode the destructor puts back.
  QString FFolder;
  // Filled by Capabilities only for root; it is zeroed otherwise and then never written back.
  __user_cap_data_struct FSaved[2]{};
  // True only when capset succeeded, so the destructor never sets capabilities it did not change.
  bool FDropped = false;
};

/// Files larger than Bytes cannot be written for the life of the object (the write fails instead of
/// ending the process).
class TFileSizeLimit {
 public:
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
  // signal ignored, the write fails instead, and the dialog under test gets to see the error. Only
  // the soft limit is lowered; the hard limit stays as it was.
  explicit TFileSizeLimit(rlim_t Bytes) {
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    const rlimit Limit{Bytes, FOld.rlim_max};
    // Set() is false when setrlimit refuses, for example when Bytes exceeds the hard limit. The
    // test checks this before relying on the limit.
    FSet = ::setrlimit(RLIMIT_FSIZE, &Limit) == 0;
  }
  // The limit is lifted before the old handler returns, so no further SIGXFSZ can reach that
  // handler from this object's limit.
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }
  bool Set() const { return FSet; }

 private:
  // Both limits as they were before the constructor, restored unchanged by the destructor.
  rlimit FOld{};
  // The SIGXFSZ disposition as it was before the constructor.
  void (*FOldHandler)(int) = nullptr;
  bool FSet = false;
};

}  // namespace

// Each private slot is one QtTest function. initTestCase runs once, and init runs before each
// function, emptying the user gradient folder.
class TestBrowserGradient : public QObject {
  Q_OBJECT

 private:
  /// Runs the window on Gradient with Action inside it; the window is cancelled afterwards unless
  /// Action closed it.
  void Run(TGR32_Gradient& Gradient, const std::function<void(TDialog*)>& Action) {
    // The dialog is built here, but the checks run only once its modal loop is up: WhenModal fires
    // Action when a window named WBrowserGradient appears. If Action leaves the window visible, it
    // is rejected so that ExecuteShow returns and a failed check cannot hang the run.
    TDialog Dialog;
    const auto Result = WhenModal(QStringLiteral("WBrowserGradient"), [Action](QWidget* D) {
      Action(static_cast<TDialog*>(D));
      if (D->isVisible()) static_cast<QDialog*>(D)->reject();
    });
    Dialog.ExecuteShow(Gradient);
    // Handled is false when the window never appeared, which makes the test fail instead of
    // passing with no checks run.
    QVERIFY(Result->Handled);
  }

 private slots:
  void initTestCase() {
    SetupDataFolders();
    QVERIFY(!UserGradientFolder().startsWith(BaseGradientFolder()));
    // OkTakesTheSelectedGalleryGradient uses the second ".son" of this folder, and the other tests
    // need at least one shipped pair.
    QVERIFY(FilesOf(BaseGradientFolder()).size() >= 4);
  }
  // QVERIFY fails the test when DeleteFolder reports failure.
  void init() { QVERIFY(DeleteFolder(UserGradientFolder())); }

  // ---- the stop rows

  void StopRowsFollowTheStopCount_data() {
    // The stop counts cover two stops (the floor for removal), counts within the rows, and nine
    // stops, which overflows the rows shown.
    QTest::addColumn<int>("Stops");
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
    QTest::newRow("7") << 7;
    QTest::newRow("9: the first seven shown") << 9;
  }
  void StopRowsFollowTheStopCount() {
    QFETCH(int, Stops);
    TGR32_Gradient G;
    // The stops are all the same colour; only their count matters here.
    G.SetColors(std::vector<TColor32>(size_t(Stops), clRed32));
    Run(G, [Stops](TDialog* D) {
      ShowEditor(D);
      // Rows up to Stops are shown and the rest are hidden. Every remove button is disabled at two
      // stops, so the editor never goes below two. With Stops 3, rows 1 to 3 show with remove
      // enabled.
      for (int I = 1; I <= TDialog::ColorRows; ++I) {
        QCOMPARE(Row(D, I)->isVisible(), I <= Stops);
        if (I <= Stops)
          QCOMPARE(Button(D, qPrintable(QStringLiteral("WCustomColor%1Remove").arg(I)))->isEnabled(), Stops > 2);
      }
      // Adding stops once every row is in use.
      QCOMPARE(Button(D, "WCustomColorAdd")->isEnabled(), Stops < TDialog::ColorRows);
      auto* More = Get<QLabel>(D, QStringLiteral("WCustomColorsMore"));
      // The label appears only on overflow and ends with the number of stops that have no row:
      // with nine stops and seven rows, it ends in "2".
      QCOMPARE(More->isVisible(), Stops > TDialog::ColorRows);
      if (Stops > TDialog::ColorRows)
        QVERIFY2(More->text().endsWith(QString::number(Stops - TDialog::ColorRows)), qPrintable(More->text()));
      // Opening the editor on an existing gradient is not an edit, so Save starts disabled.
      QVERIFY(!Button(D, "WCustomSave")->isEnabled());
      // The add button moves up under the last row shown (and the count of the stops without a row).
      QWidget* Last =
          More->isVisible() ? static_cast<QWidget*>(More) : Row(D, std::min(Stops, int(TDialog::ColorRows)));
      QPushButton* Add = Button(D, "WCustomColorAdd");
      // QTRY_VERIFY retries while the pending layout events run. The add button must lie below the
      // last visible row or label, with a gap smaller than its own height.
      QTRY_VERIFY(Add->geometry().top() > Last->geometry().bottom() &&
                  Add->geometry().top() - Last->geometry().bottom() < Add->height());
      if (Stops > TDialog::ColorRows) mozaro::test::SaveScreenshot(D, QStringLiteral("BrowserGradient-seven-rows"));
    });
    // Run cancelled the window, and even the stops that had no row are still in the caller's
    // gradient.
    QCOMPARE(G.Colors().size(), size_t(Stops));
  }

  void StopButtonsAddChangeAndRemoveStops() {
    TGR32_Gradient G;  // black, white
    Run(G, [](TDialog* D) {
      ShowEditor(D);
      // Adding a third stop enables removal, because three stops is above the floor of two, and it
      // enables Save, because the work now differs.
      Button(D, "WCustomColorAdd")->click();
      QVERIFY(Row(D, 3)->isVisible());
      QVERIFY(Button(D, "WCustomColor1Remove")->isEnabled());
      QVERIFY(Button(D, "WCustomSave")->isEnabled());
      // The handler is registered before the click that opens the colour dialog, because that
      // click blocks inside the dialog's own modal loop. The colour has alpha 40, which the
      // expected result shows as opaque.
      WhenModal(QStringLiteral("WColorDialog"), [](QWidget* W) {
        auto* C = qobject_cast<QColorDialog*>(W);
        C->setCurrentColor(QColor(10, 20, 30, 40));
        C->accept();
      });
      Button(D, "WCustomColor3Edit")->click();
      Button(D, "WCustomColor1Remove")->click();
      QVERIFY(!Row(D, 3)->isVisible());
      // After removing back to two stops, every remove button is disabled again.
      QVERIFY(!Button(D, "WCustomColor1Remove")->isEnabled());
      Button(D, "WOk")->click();
    });
    // The added stop, coloured opaque, after the removal of the first.
    QCOMPARE(ValuesOf(G).Colors, (std::vector<TColor32>{clWhite32, Color32(10, 20, 30)}));
  }

  // ---- saving

  void CreateAndSaveWritesOneNewPair() {
    TGR32_Gradient G;
    // Only previews are counted, because the gallery shows one thumbnail per preview, and the user
    // folder is empty after init.
    const int Shipped = int(FilesOf(BaseGradientFolder()).filter(QStringLiteral(".png")).size());
    Run(G, [Shipped](TDialog* D) {
      QCOMPARE(Gallery(D)->Count(), Shipped);
      // Create switches to the editor, with Save enabled at once because the new entry has not
      // been saved.
      Button(D, "WGalleryCreate")->click();
      QCOMPARE(Tabs(D)->currentWidget()->objectName(), QStringLiteral("WCustom"));
      QVERIFY(Button(D, "WCustomSave")->isEnabled());
      mozaro::test::Choose(D, "WCustomTypeValue", QStringLiteral("В форме алмаза"));
      Button(D, "WCustomSave")->click();
      // Saving returns to the gallery, disables Save and adds exactly one thumbnail.
      QCOMPARE(Tabs(D)->currentWidget()->objectName(), QStringLiteral("WGallery"));
      QVERIFY(!Button(D, "WCustomSave")->isEnabled());
      QCOMPARE(Gallery(D)->Count(), Shipped + 1);
      // The user's gradient comes first.
      QVERIFY(Gallery(D)->FileAt(0).startsWith(UserGradientFolder()));
    });
    const QStringList Files = FilesOf(UserGradientFolder());
    QCOMPARE(Files.size(), 2);
    const QString Title = QFileInfo(Files[0]).completeBaseName();
    QCOMPARE(Files, (QStringList{Title + QStringLiteral(".png"), Title + QStringLiteral(".son")}));
    // The title has 17 characters, the length of the "yyyyMMddhhmmsszzz" form used below:
    // 4+2+2+2+2+2+3.
    QCOMPARE(Title.size(), 17);
    // The preview is rendered at 512 × 512, not at the 32 × 32 that WritePair uses.
    QCOMPARE(QImage(UserGradientFolder() + Files[0]).size(), QSize(512, 512));
    QCOMPARE(FileValues(UserGradientFolder() + Files[1]).Style, gsDiamond);
    // The Save wrote only to the folder; Run then rejected the window, so the caller's default
    // gradient is untouched.
    QCOMPARE(G.Style(), gsLinearV);  // cancelled: the caller keeps its own
  }

  void NewTitlesSkipTitlesPresentInTheFolder() {
    // Gradient files named by the time stamps of the next seconds: the new title must be none of them
    // and none of them may be overwritten.
    QVERIFY(CreateFolder(UserGradientFolder()));
    // There are 4000 titles, one per millisecond from now, covering the next four seconds of
    // stamps in the dialog's title form. Each is an empty ".son", so a title taken from the clock
    // during the test would collide.
    const QDateTime Now = QDateTime::currentDateTime();
    QStringList Taken;
    for (int Ms = 0; Ms < 4000; ++Ms) {
      const QString Title = Now.addMSecs(Ms).toString(QStringLiteral("yyyyMMddhhmmsszzz"));
      QVERIFY(CreateFile(UserGradientFolder() + Title + QStringLiteral(".son")));
      Taken << Title;
    }
    TGR32_Gradient G;
    Run(G, [](TDialog* D) {
      Button(D, "WGalleryCreate")->click();
      Button(D, "WCustomSave")->click();
      QCOMPARE(Tabs(D)->currentWidget()->objectName(), QStringLiteral("WGallery"));
    });
    // The taken files have no previews, so the single ".png" belongs to the new entry.
    const QStringList Previews = FilesOf(UserGradientFolder()).filter(QStringLiteral(".png"));
    QCOMPARE(Previews.size(), 1);
    const QString Title = QFileInfo(Previews[0]).completeBaseName();
    QVERIFY2(!Taken.contains(Title), qPrintable(Title));
    // Every taken file still has size zero, so none of them was overwritten.
    for (const QString& T : Taken) QCOMPARE(QFileInfo(UserGradientFolder() + T + QStringLiteral(".son")).size(), 0);
  }

  void EditAndSaveReplacesTheUsersGradient() {
    WritePair(UserGradientFolder(), QStringLiteral("20250101000000001"), gsRadialC);
    const QString Png = UserGradientFolder() + QStringLiteral("20250101000000001.png");
    TGR32_Gradient G;
    Run(G, [Png](TDialog* D) {
      // A user entry can be edited, so Edit enables on selection.
      ClickThumbnail(D, Png);
      QVERIFY(Button(D, "WGalleryEdit")->isEnabled());
      Button(D, "WGalleryEdit")->click();
      QCOMPARE(Tabs(D)->currentWidget()->objectName(), QStringLiteral("WCustom"));
      // The editor loads the stored style; combo indices match the style values.
      QCOMPARE(Get<QComboBox>(D, QStringLiteral("WCustomTypeValue"))->currentIndex(), int(gsRadialC));
      // Loading an entry is not an edit, so Save starts disabled; moving the angle slider to 90
      // enables it.
      QVERIFY(!Button(D, "WCustomSave")->isEnabled());
      Get<QSlider>(D, QStringLiteral("WCustomAngleValue"))->setValue(90);
      QVERIFY(Button(D, "WCustomSave")->isEnabled());
      Button(D, "WCustomSave")->click();
    });
    // The same two names remain: the edited entry is saved under its old title, and no new pair is
    // created.
    QCOMPARE(FilesOf(UserGradientFolder()),
             (QStringList{QStringLiteral("20250101000000001.png"), QStringLiteral("20250101000000001.son")}));
    const TValues Saved = FileValues(UserGradientFolder() + QStringLiteral("20250101000000001.son"));
    QCOMPARE(Saved.Angle, 90.0f);
    QCOMPARE(Saved.Style, gsRadialC);
    QCOMPARE(QImage(Png).size(), QSize(512, 512));
  }

  void ReadOnlyUserFolderRefusesTheSave() {
    QVERIFY(CreateFolder(UserGradientFolder()));
    TGR32_Gradient G;
    bool Warned = false;
    Run(G, [&Warned](TDialog* D) {
      Button(D, "WGalleryCreate")->click();
      // The folder is locked only after Create and only for the Save. The object is destroyed at
      // the end of this callback, before Run rejects the window, so init can delete the folder
      // afterwards.
      const TReadOnlyFolder ReadOnly(UserGradientFolder());
      QVERIFY2(ReadOnly.Holds(), "the folder could not be made read-only");
      const auto Message =
          WhenModal(QStringLiteral("WMessage"), [](QWidget* W) { static_cast<QDialog*>(W)->accept(); });
      Button(D, "WCustomSave")->click();
      Warned = Message->Handled;
      // A failed save keeps the window, the editor tab and an enabled Save, so the user can retry
      // the same work.
      QVERIFY(D->isVisible());
      QCOMPARE(Tabs(D)->currentWidget()->objectName(), QStringLiteral("WCustom"));
      QVERIFY(Button(D, "WCustomSave")->isEnabled());
    });
    QVERIFY(Warned);
    // Nothing at all was written, not even one half of the pair.
    QCOMPARE(FilesOf(UserGradientFolder()), QStringList());
  }

  void NewEntryLeavesNoHalfPairWhenThePreviewFails() {
    // The gradient file fits under the limit, the 512 × 512 preview does not.
    TGR32_Gradient G;
    // Three stops with a radial style, for a gradient file that stays small.
    G.SetColors({clRed32, clLime32, clBlue32});
    G.SetStyle(gsRadialC);
    bool Warned = false;
    Run(G, [&Warned](TDialog* D) {
      Button(D, "WGalleryCreate")->click();
      {
        // At 4096 bytes, the ".son" fits but the 512 × 512 preview does not. The limit ends with
        // this block, before the retry below.
        const TFileSizeLimit Limit(4096);
        QVERIFY(Limit.Set());
        const auto Message =
            WhenModal(QStringLiteral("WMessage"), [](QWidget* W) { static_cast<QDialog*>(W)->accept(); });
        Button(D, "WCustomSave")->click();
        Warned = Message->Handled;
      }
      // The ".son" written before the preview failed is gone, so no half pair is left behind.
      QCOMPARE(FilesOf(UserGradientFolder()), QStringList());
      QCOMPARE(Tabs(D)->currentWidget()->objectName(), QStringLiteral("WCustom"));
      QVERIFY(Button(D, "WCustomSave")->isEnabled());
      // Once writing works again, the same work is saved.
      Button(D, "WCustomSave")->click();
      // The retry writes both files of the pair.
      QCOMPARE(FilesOf(UserGradientFolder()).size(), 2);
    });
    QVERIFY(Warned);
  }

  // ---- what OK hands over

  void OkTakesTheSelectedGalleryGradient_data() {
    QTest::addColumn<bool>("UserCopy");
    QTest::newRow("shipped gradient") << false;
    // A user pair with the title of a shipped pair must be read in place of the shipped one.
    QTest::newRow("user's copy of the same name wins") << true;
  }
  void OkTakesTheSelectedGalleryGradient() {
    QFETCH(bool, UserCopy);
    const QString Title =
        QFileInfo(FilesOf(BaseGradientFolder()).filter(QStringLiteral(".son")).at(1)).completeBaseName();
    // Butterfly at angle 45 differs from WritePair's defaults, so the comparison shows which of
    // the two files OK read.
    if (UserCopy) WritePair(UserGradientFolder(), Title, gsButterfly, 45);
    const QString Expected = (UserCopy ? UserGradientFolder() : BaseGradientFolder()) + Title + QStringLiteral(".son");
    TGR32_Gradient G;
    // This is the caller's starting shift, which OK must overwrite with the shift from the file.
    G.SetShift(3);
    Run(G, [Title](TDialog* D) {
      // In both rows, the thumbnail clicked is the shipped preview's path.
      ClickThumbnail(D, BaseGradientFolder() + Title + QStringLiteral(".png"));
      QVERIFY(Button(D, "WOk")->isEnabled());
      // Shipped gradients cannot be changed here.
      QVERIFY(!Button(D, "WGalleryEdit")->isEnabled());
      QVERIFY(!Button(D, "WGalleryDelete")->isEnabled());
      Button(D, "WOk")->click();
    });
    QCOMPARE(ValuesOf(G), FileValues(Expected));
  }

  void DoubleClickChoosesAndPressBesideLeavesNoChoice() {
    const QString Png = BaseGradientFolder() + FilesOf(BaseGradientFolder()).filter(QStringLiteral(".png")).at(0);
    TGR32_Gradient G;
    G.SetShift(3);
    Run(G, [Png](TDialog* D) {
      ThumbnailView* V = Gallery(D);
      ClickThumbnail(D, Png);
      // A press beside every thumbnail: nothing chosen, no OK.
      QTest::mouseClick(V->viewport(), Qt::LeftButton, {},
                        QPoint(V->viewport()->width() - 30, V->viewport()->height() - 5));
      QVERIFY(V->SelectedFiles().isEmpty());
      QVERIFY(!Button(D, "WOk")->isEnabled());
      const QPoint At = V->visualRect(V->model()->index(int(V->Files().indexOf(Png)), 0)).center();
      QTest::mouseClick(V->viewport(), Qt::LeftButton, {}, At);
      QVERIFY(Button(D, "WOk")->isEnabled());
      // The double click on the selected thumbnail accepts the window, so Run has nothing to
      // reject.
      QTest::mouseDClick(V->viewport(), Qt::LeftButton, {}, At);
      QVERIFY(!D->isVisible());
    });
    // OK handed over the values of the ".son" that sits beside the clicked preview.
    QCOMPARE(ValuesOf(G), FileValues(QString(Png).replace(QStringLiteral(".png"), QStringLiteral(".son"))));
  }

  void VisitingTheEditorChangesNothing_data() {
    QTest::addColumn<float>("Shift");
    QTest::addColumn<float>("Angle");
    QTest::addColumn<int>("Style");
    // Each row holds values the editor's controls may not be able to show exactly: a fine shift, a
    // fractional angle, a style missing from the list, or a shift outside the slider's range.
    QTest::newRow("shift 1.005") << 1.005f << 0.0f << int(gsRadialB);
    QTest::newRow("angle 12.5") << 1.0f << 12.5f << int(gsLinearH);
    QTest::newRow("unlisted style") << 0.5f << 0.0f << 30;
    QTest::newRow("shift beyond the slider") << 4.0f << 359.6f << int(gsDiamond);
  }
  void VisitingTheEditorChangesNothing() {
    QFETCH(float, Shift);
    QFETCH(float, Angle);
    QFETCH(int, Style);
    TGR32_Gradient G;
    // One stop is almost fully transparent, to catch the alpha being lost when the rows are
    // filled.
    G.SetColors({clRed32, Color32(1, 2, 3, 4), clLime32});
    G.SetShift(Shift);
    G.SetAngle(Angle);
    G.SetStyle(TGR32_GradientStyle(Style));
    G.SetReverse(true);
    const TValues Before = ValuesOf(G);
    Run(G, [](TDialog* D) {
      ShowEditor(D);
      // The editor is shown, left and shown again, so two visits must both leave the values alone.
      Tabs(D)->setCurrentIndex(0);
      ShowEditor(D);
      QVERIFY(!Button(D, "WCustomSave")->isEnabled());
      Button(D, "WOk")->click();
    });
    // Exact equality holds only if nothing was written back from the controls.
    QCOMPARE(ValuesOf(G), Before);
  }

  void UnreadableGalleryGradientSaysSoAndStaysOpen_data() {
    // An empty QByteArray stands for the case in which the ".son" file is not recreated after the
    // deletion.
    QTest::addColumn<QByteArray>("Content");  // of the ".son" file; empty: no file at all
    QTest::newRow("preview without its gradient file") << QByteArray();
    QTest::newRow("broken gradient file") << QByteArray("not a gradient");
  }
  void UnreadableGalleryGradientSaysSoAndStaysOpen() {
    QFETCH(QByteArray, Content);
    WritePair(UserGradientFolder(), QStringLiteral("20250101000000002"), gsRadialC);
    const QString Son = UserGradientFolder() + QStringLiteral("20250101000000002.son");
    QVERIFY(DeleteFile(Son));
    if (!Content.isEmpty()) {
      QFile F(Son);
      QVERIFY(F.open(QIODevice::WriteOnly));
      F.write(Content);
    }
    TGR32_Gradient G;
    // A non-default style, so that any write from the failed OK would show.
    G.SetStyle(gsArrowD);
    const TValues Before = ValuesOf(G);
    bool Warned = false;
    Run(G, [&Warned](TDialog* D) {
      ClickThumbnail(D, UserGradientFolder() + QStringLiteral("20250101000000002.png"));
      const auto Message =
          WhenModal(QStringLiteral("WMessage"), [](QWidget* W) { static_cast<QDialog*>(W)->accept(); });
      Button(D, "WOk")->click();
      Warned = Message->Handled;
      // OK on an unreadable entry warns and keeps the window open; the callback then closes it
      // itself.
      QVERIFY(D->isVisible());
      D->reject();
    });
    QVERIFY(Warned);
    QCOMPARE(ValuesOf(G), Before);
  }

  // ---- the caller's history

  void OneUndoStepOnOkNoneOnCancel_data() {
    QTest::addColumn<bool>("Accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void OneUndoStepOnOkNoneOnCancel() {
    QFETCH(bool, Accept);
    THeadlessHost Host{TPoint{800, 600}, TPoint{1920, 1200}};
    TGR32_QvoProjectView Project(&Host);
    // History is enabled before the gradient is bound to it, and Clear drops any step from
    // construction, so Count() below counts only what the dialog did.
    Project.History().SetEnable(true);
    TGR32_Gradient G(&Project.History());
    const TValues Before = ValuesOf(G);
    Project.History().Clear();
    {
      // The caller (a layer dialog) runs the browser inside its own history run.
      TDialogHistoryRun Caller(Project);
      Run(G, [Accept](TDialog* D) {
        ShowEditor(D);
        // Two changes, style and reverse, still make up a single step.
        mozaro::test::Choose(D, "WCustomTypeValue", QStringLiteral("Стрела вверх"));
        Get<QCheckBox>(D, QStringLiteral("WCustomReverseValue"))->click();
        Button(D, Accept ? "WOk" : "WCancel")->click();
      });
      Caller.Commit();
    }
    QCOMPARE(Project.History().Count(), Accept ? 1 : 0);
    if (!Accept) {
      QCOMPARE(ValuesOf(G), Before);
      return;
    }
    QCOMPARE(G.Style(), gsArrowU);
    QVERIFY(G.Reverse());
    // One Undo brings back all five values at once.
    Project.History().Undo();
    QCOMPARE(ValuesOf(G), Before);
  }

  // ---- deleting

  void DeleteRemovesBothFilesWithoutAQuestion() {
    WritePair(UserGradientFolder(), QStringLiteral("20250101000000003"), gsRadialC);
    // A second pair shows that deleting one entry leaves the other entry's files in place.
    WritePair(UserGradientFolder(), QStringLiteral("20250101000000004"), gsRadialT);
    TGR32_Gradient G;
    Run(G, [](TDialog* D) {
      const int Before = Gallery(D)->Count();
      ClickThumbnail(D, UserGradientFolder() + QStringLiteral("20250101000000003.png"));
      Button(D, "WGalleryDelete")->click();  // a question here would never return
      QCOMPARE(Gallery(D)->Count(), Before - 1);
      // The deleted entry was the selection, so nothing is selected and Delete is disabled.
      QVERIFY(!Button(D, "WGalleryDelete")->isEnabled());
    });
    QCOMPARE(FilesOf(UserGradientFolder()),
             (QStringList{QStringLiteral("20250101000000004.png"), QStringLiteral("20250101000000004.son")}));
  }

  // ---- texts, names and look

  void GalleryItemsAreSpokenByTheirStyle() {
    WritePair(UserGradientFolder(), QStringLiteral("20250101000000005"), gsButterfly);
    TGR32_Gradient G;
    Run(G, [](TDialog* D) {
      ThumbnailView* V = Gallery(D);
      const int R = int(V->Files().indexOf(UserGradientFolder() + QStringLiteral("20250101000000005.png")));
      // The spoken text is the style's name, not the file's title.
      QCOMPARE(V->model()->index(R, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("В форме бабочки"));
      for (int I = 0; I < V->Count(); ++I) {
        const QString Spoken = V->model()->index(I, 0).data(Qt::AccessibleTextRole).toString();
        // No item may be spoken as empty or with that digit string.
        QVERIFY2(!Spoken.contains(QStringLiteral("2026")) && !Spoken.isEmpty(), qPrintable(Spoken));
      }
    });
  }

  void EnglishThroughout() {
    WritePair(UserGradientFolder(), QStringLiteral("20250101000000006"), gsButterfly);
    const mozaro::test::TEnglishLanguage English;
    // The English texts must be loaded before any text is checked.
    QVERIFY(English.Loaded());
    TGR32_Gradient G;
    G.SetColors({clRed32, Color32(255, 200, 0, 120), clBlue32});
    Run(G, [](TDialog* D) {
      // This waits up to 20 s for every thumbnail, so the texts checked belong to the fully loaded
      // gallery.
      QTRY_COMPARE_WITH_TIMEOUT(Gallery(D)->PendingCount(), 0, 20000);
      QCOMPARE(mozaro::test::CyrillicTexts(D).join(u'\n'), QString());
      // Buttons are spoken in English with their row number.
      QCOMPARE(Button(D, "WCustomColor2Remove")->accessibleName(), QStringLiteral("Remove colour No. 2"));
      const int R = int(Gallery(D)->Files().indexOf(UserGradientFolder() + QStringLiteral("20250101000000006.png")));
      QCOMPARE(Gallery(D)->model()->index(R, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Butterfly"));
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
      mozaro::test::SaveScreenshot(D, QStringLiteral("BrowserGradient-english-gallery"));
      ShowEditor(D);
      // The editor's layout is settled before its controls and screenshot are taken.
      Settle();
      QCOMPARE(mozaro::test::ControlsWithoutAccessibleName(D).join(u','), QString());
      mozaro::test::SaveScreenshot(D, QStringLiteral("BrowserGradient-english"));
    });
  }

  // The editor looks as it did (a golden at a tolerance): three stops, one of them half transparent
  // over the checkerboard.
  void LooksAsItDid() {
    // The plain look keeps the rendering comparable with the golden image.
    mozaro::test::UsePlainLook();
    TGR32_Gradient G;
    // The alpha of 120 makes the middle stop half transparent, so the checkerboard behind it shows
    // in the golden image.
    G.SetColors({clRed32, Color32(255, 200, 0, 120), clBlue32});
    G.SetStyle(gsLinearH);
    Run(G, [](TDialog* D) {
      ShowEditor(D);
      // Pending layout runs before the grab, so the image shows the window as the user sees it.
      Settle();
      QString Report;
      QVERIFY2(mozaro::test::MatchesGolden(mozaro::test::GrabWindow(D), QStringLiteral("BrowserGradient"), &Report),
               qPrintable(Report));
      mozaro::test::SaveScreenshot(D, QStringLiteral("BrowserGradient"));
    });
  }
};

MOZARO_APP_TEST_MAIN(TestBrowserGradient)
#include "tst_BrowserGradient.moc"
