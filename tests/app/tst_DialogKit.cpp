// The dialog kit on a real project: one history change around a dialog's run (OK commits one undo
// step; Cancel, Escape, the title bar's close and failures roll back; a switched-off history still
// restores; the modified flag stays when nothing changed) and the delayed apply of its controls.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <stdexcept>

#include "app/toolkit/DelayedApply.h"
#include "app/toolkit/DialogHistoryRun.h"
#include "app/toolkit/NumberText.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/THeadlessHost.h"
#include "harness/AppHarness.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::WhenModal;

namespace {

// Width 200 (300 - 100). Moving Left to 40 keeps that width, which gives {40, 80, 240, 230} in
// Edited.
constexpr TFloatRect StartLocation{100, 80, 300, 230};

/// A small property dialog of one layer, built like the real ones: each control's change goes
/// through the delayed apply; OK and Cancel close it; the run is one history change.
class TWLayerDialog : public QDialog {
 public:
  // The spin box is set from the layer before any signal is connected, so the initial setValue
  // schedules no apply.
  TWLayerDialog(TGR32_CoreProject& Project, TGR32_CoreLayer& Layer)
      : FProject(Project),
        FLayer(Layer),
        WAngle(new QLineEdit(this)),
        WAlpha(new QSpinBox(this)),
        WLeft(new QLineEdit(this)),
        WOk(new QPushButton(QStringLiteral("ОК"), this)),
        WCancel(new QPushButton(QStringLiteral("Отмена"), this)),
        Delayed(new TDelayedApply(this)) {
    setObjectName(QStringLiteral("WLayerDialog"));
    WAngle->setObjectName(QStringLiteral("WAngle"));
    WAlpha->setObjectName(QStringLiteral("WAlpha"));
    WAlpha->setRange(0, 255);
    WAlpha->setValue(int(Layer.MasterAlpha()));
    WLeft->setObjectName(QStringLiteral("WLeft"));
    WOk->setObjectName(QStringLiteral("WOk"));
    WCancel->setObjectName(QStringLiteral("WCancel"));
    WOk->setDefault(true);
    auto* L = new QVBoxLayout(this);
    for (QWidget* W : {static_cast<QWidget*>(WAngle), static_cast<QWidget*>(WAlpha), static_cast<QWidget*>(WLeft),
                       static_cast<QWidget*>(WOk), static_cast<QWidget*>(WCancel)})
      L->addWidget(W);
    connect(WOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(WCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each change hands Delayed a closure keyed by its control. The closure reads the control's
    // text when it runs, not when the text was typed, and Applied counts how many closures
    // actually ran.
    connect(WAngle, &QLineEdit::textChanged, this, [this] {
      Delayed->Change(WAngle, [this] {
        ++Applied;
        // Text ParseNumber rejects leaves the angle unchanged; "12,5" reaches the layer as 12.5.
        if (const auto V = ParseNumber(WAngle->text())) FLayer.SetAngle(float(*V));
      });
    });
    connect(WAlpha, &QSpinBox::valueChanged, this, [this] {
      Delayed->Change(WAlpha, [this] {
        ++Applied;
        FLayer.SetMasterAlpha(uint32_t(WAlpha->value()));
      });
    });
    connect(WLeft, &QLineEdit::textChanged, this, [this] {
      Delayed->Change(WLeft, [this] {
        ++Applied;
        // The "fail" text throws from inside the delayed apply, which drives the failure path.
        if (WLeft->text() == QLatin1String("fail")) throw std::runtime_error("the layer refused the value");
        if (const auto V = ParseNumber(WLeft->text())) {
          TFloatRect R = FLayer.Location();
          // Keeps the width: Left 40 with width 200 puts Right at 240.
          const float Width = R.Right - R.Left;
          R.Left = float(*V);
          R.Right = R.Left + Width;
          FLayer.SetLocation(R);
        }
      });
    });
  }
  // Runs the dialog as one history change. The tests show that OK applies a pending change and
  // keeps the step, while every other end discards and rolls back; true means OK.
  bool ExecuteShow() { return ExecDialogInHistory(*this, FProject, Delayed); }

  TGR32_CoreProject& FProject;
  TGR32_CoreLayer& FLayer;
  QLineEdit* WAngle;
  QSpinBox* WAlpha;
  QLineEdit* WLeft;
  QPushButton* WOk;
  QPushButton* WCancel;
  TDelayedApply* Delayed;
  int Applied = 0;
};

/// The layer's state the dialog edits.
struct TLayerValues {
  float Angle;
  uint32_t Alpha;
  TFloatRect Location;
  bool operator==(const TLayerValues&) const = default;
};

TLayerValues StateOf(const TGR32_CoreLayer& L) { return {L.Angle(), L.MasterAlpha(), L.Location()}; }

}  // namespace

class TDialogKitTest : public QObject {
  Q_OBJECT

  THeadlessHost Host{TPoint{440, 340}, TPoint{1920, 1200}};
  // Created anew for each test in init and destroyed in cleanup.
  std::unique_ptr<TGR32_QvoProjectView> Project;
  TGR32_CoreLayer* Layer = nullptr;

  /// Fills the three fields and waits until the pause has passed and every value reached the layer.
  static void EditAll(TWLayerDialog& D) {
    D.WAngle->setText(QStringLiteral("12,5"));
    D.WAlpha->setValue(100);
    D.WLeft->setText(QStringLiteral("40"));
    // WLeft changes last, and a change of another control first applies the pending one. Left
    // reaching 40 therefore means all three values have arrived.
    QTRY_COMPARE_WITH_TIMEOUT(D.FLayer.Location().Left, 40.0f, 10000);
  }
  static TLayerValues Edited() { return {12.5f, 100, TFloatRect{40, 80, 240, 230}}; }

 private slots:
  void init() {
    // History is on while the page and layer are built, then cleared and the flags reset, so each
    // test starts with an empty history and a saved, unmodified project.
    Project = std::make_unique<TGR32_QvoProjectView>(&Host);
    Project->History().SetEnable(true);
    TGR32_CorePage& Page = Project->Pages().CreatePage();
    Project->SetActivePage(&Page);
    Layer = &Page.Layers().Add<TGR32_CoreLayer>();
    Layer->SetLocation(StartLocation);
    Project->History().Clear();
    Project->SetSaved(true);
    Project->SetModifed(false);
  }
  void cleanup() {
    Layer = nullptr;
    Project.reset();
    QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty());
  }

  void OkKeepsEveryChangeAsOneUndoStep() {
    const TLayerValues Before = StateOf(*Layer);
    TWLayerDialog D(*Project, *Layer);
    auto Seen = WhenModal(QStringLiteral("WLayerDialog"), [&](QWidget*) {
      EditAll(D);
      D.WOk->click();
    });
    QVERIFY(D.ExecuteShow());
    QVERIFY(Seen->Handled);
    QCOMPARE(StateOf(*Layer), Edited());
    // Three edits, but only one undo step.
    QCOMPARE(Project->History().Count(), 1);
    QVERIFY(Project->Modifed());
    QVERIFY(!Project->Saved());
    Project->History().Undo();
    QCOMPARE(StateOf(*Layer), Before);
    Project->History().Redo();
    QCOMPARE(StateOf(*Layer), Edited());
  }

  void EveryOtherEndRollsBack_data() {
    QTest::addColumn<QString>("How");
    // Cancel button, Escape key and closing the window must all end the run as a rejection.
    for (const char* How : {"WCancel", "Escape", "close"}) QTest::newRow(How) << QString::fromLatin1(How);
  }
  void EveryOtherEndRollsBack() {
    QFETCH(QString, How);
    const TLayerValues Before = StateOf(*Layer);
    TWLayerDialog D(*Project, *Layer);
    bool ChangedMeanwhile = false;
    auto Seen = WhenModal(QStringLiteral("WLayerDialog"), [&](QWidget* W) {
      EditAll(D);
      // The edits had reached the layer while the dialog was open, so the rollback has real
      // changes to undo.
      ChangedMeanwhile = StateOf(*Layer) == Edited();
      if (How == QLatin1String("Escape")) {
        QTest::keyClick(W, Qt::Key_Escape);
      } else if (How == QLatin1String("close")) {
        W->close();
      } else {
        QTest::mouseClick(D.WCancel, Qt::LeftButton);
      }
    });
    QVERIFY(!D.ExecuteShow());
    QVERIFY(Seen->Handled);
    QVERIFY(ChangedMeanwhile);
    QCOMPARE(StateOf(*Layer), Before);
    QCOMPARE(Project->History().Count(), 0);
    QVERIFY(!Project->Modifed());
    QVERIFY(Project->Saved());
  }

  void OkWithoutChangesLeavesTheFlagsAlone_data() {
    QTest::addColumn<bool>("Modified");
    QTest::newRow("unmodified project") << false;
    QTest::newRow("modified project") << true;
  }
  void OkWithoutChangesLeavesTheFlagsAlone() {
    QFETCH(bool, Modified);
    // Saved is set to the opposite of Modified.
    Project->SetModifed(Modified);
    Project->SetSaved(!Modified);
    TWLayerDialog D(*Project, *Layer);
    WhenModal(QStringLiteral("WLayerDialog"), [&](QWidget*) { D.WOk->click(); });
    QVERIFY(D.ExecuteShow());
    // OK with no edits records no step and leaves both flags as they were, even for a project that
    // was already modified.
    QCOMPARE(Project->History().Count(), 0);
    QCOMPARE(Project->Modifed(), Modified);
    QCOMPARE(Project->Saved(), !Modified);
  }

  void OkAppliesThePendingChangeCancelDiscardsIt_data() {
    QTest::addColumn<bool>("Ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void OkAppliesThePendingChangeCancelDiscardsIt() {
    QFETCH(bool, Ok);
    TWLayerDialog D(*Project, *Layer);
    WhenModal(QStringLiteral("WLayerDialog"), [&](QWidget*) {
      D.WAngle->setText(QStringLiteral("33"));  // closed well within the pause
      (Ok ? D.WOk : D.WCancel)->click();
    });
    QCOMPARE(D.ExecuteShow(), Ok);
    // OK flushes the pending change once; Cancel discards it, so it never runs and the angle keeps
    // its default of 0.
    QCOMPARE(D.Applied, Ok ? 1 : 0);
    QCOMPARE(Layer->Angle(), Ok ? 33.0f : 0.0f);
    QCOMPARE(Project->History().Count(), Ok ? 1 : 0);
  }

  void WithTheHistoryOffTheRunStillRestores_data() {
    QTest::addColumn<bool>("Ok");
    QTest::newRow("OK keeps") << true;
    QTest::newRow("Cancel restores") << false;
  }
  void WithTheHistoryOffTheRunStillRestores() {
    QFETCH(bool, Ok);
    // An older entry from before the history was switched off stays untouched.
    Layer->SetAngle(5);
    // With history off, the run still restores the layer on Cancel.
    Project->History().SetEnable(false);
    Project->SetSaved(true);
    Project->SetModifed(false);
    const TLayerValues Before = StateOf(*Layer);
    TWLayerDialog D(*Project, *Layer);
    WhenModal(QStringLiteral("WLayerDialog"), [&](QWidget*) {
      EditAll(D);
      (Ok ? D.WOk : D.WCancel)->click();
    });
    QCOMPARE(D.ExecuteShow(), Ok);
    QCOMPARE(StateOf(*Layer), Ok ? Edited() : Before);
    QVERIFY(!Project->History().Enable());
    // The only entry is the SetAngle(5) made before history was switched off; the run adds none,
    // even on OK.
    QCOMPARE(Project->History().Count(), 1);
    QCOMPARE(Project->History().Index(), 1);
    QCOMPARE(Project->Modifed(), Ok);
  }

  void AFailingApplyClosesTheDialogAndRollsBack() {
    const TLayerValues Before = StateOf(*Layer);
    TWLayerDialog D(*Project, *Layer);
    WhenModal(QStringLiteral("WLayerDialog"), [&](QWidget*) {
      D.WAngle->setText(QStringLiteral("45"));
      D.WLeft->setText(QStringLiteral("fail"));  // applies the angle first; the failure follows after the pause
    });
    // The exception from the apply ends the dialog as rejected. TakeExceptions returns and clears
    // it, so the check in cleanup still passes.
    QVERIFY(!D.ExecuteShow());
    QCOMPARE(mozaro::test::TestApp()->TakeExceptions(), QStringList{QStringLiteral("the layer refused the value")});
    QCOMPARE(StateOf(*Layer), Before);
    QCOMPARE(Project->History().Count(), 0);
    QVERIFY(!Project->Modifed());
  }

  void AnExceptionInsideTheRunRollsBack() {
    const TLayerValues Before = StateOf(*Layer);
    try {
      // If this object is destroyed without Commit, as here during unwinding, both changes are
      // restored and ChangeLevel drops back to 0.
      TDialogHistoryRun Run(*Project);
      Layer->SetAngle(90);
      Layer->SetMasterAlpha(7);
      throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(StateOf(*Layer), Before);
    QCOMPARE(Project->History().Count(), 0);
    QCOMPARE(Project->History().ChangeLevel(), 0);
    QVERIFY(!Project->Modifed());
  }

  void ARunInsideTheCallersChangeJoinsIt() {
    {
      // Inside an open scope the run joins the caller's change instead of opening its own, so one
      // Undo reverts both the alpha and the angle.
      THistoryChangeScope Outer(Project->History());
      Layer->SetMasterAlpha(50);
      TDialogHistoryRun Run(*Project);
      Layer->SetAngle(30);
      Run.Commit();
      Outer.Commit();
    }
    QCOMPARE(Project->History().Count(), 1);
    Project->History().Undo();
    // 0 and 255 are the layer's defaults for angle and alpha.
    QCOMPARE(StateOf(*Layer), (TLayerValues{0, 255, StartLocation}));
  }

  // ---- the delayed apply on its own

  void AChangeOfAnotherControlAppliesThePendingOneFirst() {
    QObject A, B;
    TDelayedApply Delayed;
    QStringList Log;
    Delayed.Change(&A, [&] { Log << "A1"; });
    // A second change from the same source replaces the pending closure, so A1 never runs.
    Delayed.Change(&A, [&] { Log << "A2"; });  // replaces A1
    QVERIFY(Log.isEmpty());
    // A change from another source runs the pending one at once and synchronously, before B is
    // scheduled.
    Delayed.Change(&B, [&] { Log << "B"; });  // A2 goes first
    QCOMPARE(Log, QStringList{"A2"});
    QCOMPARE(Delayed.PendingSource(), static_cast<const QObject*>(&B));
    QTRY_COMPARE_WITH_TIMEOUT(Log, (QStringList{"A2", "B"}), 10000);
    QVERIFY(!Delayed.Pending());
    Delayed.Change(&A, [&] { Log << "A3"; });
    // Discard drops A3, so Flush has nothing left to run.
    Delayed.Discard();
    Delayed.Flush();
    QCOMPARE(Log.size(), 2);
  }

  void ThePausesAreTheDesignedOnes() {
    // 500 ms is the default pause and ShortPause is 100 ms. The single-shot timer gives one apply
    // per pause.
    QCOMPARE(TDelayedApply().Interval(), 500);
    QCOMPARE(TDelayedApply(nullptr, TDelayedApply::ShortPause).Interval(), 100);
    TDelayedApply Delayed;
    QCOMPARE(Delayed.Timer()->objectName(), QStringLiteral("WTimer"));
    QVERIFY(Delayed.Timer()->isSingleShot());
  }
};

// The macro supplies main() for this test class.
MOZARO_APP_TEST_MAIN(TDialogKitTest)

#include "tst_DialogKit.moc"
