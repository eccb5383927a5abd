// The progress window and the busy flag.
#include "app/toolkit/ProgressBar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

namespace {
int BusyWindows = 0;  // progress windows showing; the UI thread only
}  // namespace

void ProcessPendingMessages() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

bool IsBusy() { return BusyWindows > 0; }

// ---- construction

TWProgressBar::TWProgressBar(QWidget* Parent)
    : QWidget(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      WLabel(new QLabel(this)),
      WProgress(new QProgressBar(this)),
      WProcess(new QTimer(this)) {
  setObjectName(QStringLiteral("WProgressBar"));
  setWindowModality(Qt::NonModal);
  WLabel->setObjectName(QStringLiteral("WLabel"));
  WLabel->setTextFormat(Qt::PlainText);
  WLabel->setMinimumWidth(320);
  WLabel->setWordWrap(true);
  WProgress->setObjectName(QStringLiteral("WProgress"));
  // A marquee: the work reports no amount, only that it goes on.
  WProgress->setRange(0, 0);
  WProgress->setTextVisible(false);
  WProcess->setObjectName(QStringLiteral("WProcess"));
  WProcess->setInterval(StepInterval);
  connect(WProcess, &QTimer::timeout, this, &TWProgressBar::Step);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(16, 14, 16, 16);
  Layout->setSpacing(10);
  Layout->addWidget(WLabel);
  Layout->addWidget(WProgress);
  Layout->setSizeConstraint(QLayout::SetFixedSize);

  LoadWindowTexts(this);
}

TWProgressBar::~TWProgressBar() {
  if (Busy()) --BusyWindows;
  for (const TLevel& Level : FLevels) {
    QWidget* Sender = Level.Sender.data();
    if (Level.DisabledSender && Sender) Sender->setEnabled(true);
  }
}

void TWProgressBar::ExecuteInit() { LoadWindowTexts(this); }

// ---- showing and hiding

void TWProgressBar::ShowTexts(const TLevel& Level) {
  setWindowTitle(Level.Caption);
  WLabel->setText(Level.Text);
  WProgress->setAccessibleName(Level.Caption);
}

void TWProgressBar::ExecuteShow(QWidget* Sender, const QString& Caption, const QString& Text) {
  TLevel Level{Sender, false, Caption, Text};
  if (Sender && Sender->isEnabled()) {
    Sender->setEnabled(false);
    Level.DisabledSender = true;
  }
  const bool First = FLevels.empty();
  FLevels.push_back(Level);
  ShowTexts(Level);
  if (First) {
    ++BusyWindows;
    FSteps = 0;
    WProgress->reset();
    WProcess->start();
    adjustSize();
    show();
    // Placed once shown, when the window system has added its frame.
    CenterOverMainWindow(this);
    raise();
  }
  ProcessPendingMessages();
}

void TWProgressBar::ExecuteHide() {
  if (FLevels.empty()) return;
  if (FLevels.size() == 1) {
    // Input that arrived meanwhile was held back by the pumps; deliver it while the owner is still
    // disabled and the flag still set, so it is dropped instead of acting once the work is done.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  const TLevel Level = FLevels.back();
  FLevels.pop_back();
  QWidget* Sender = Level.Sender.data();  // null when it was freed meanwhile
  if (Level.DisabledSender && Sender) Sender->setEnabled(true);
  if (!FLevels.empty()) {
    ShowTexts(FLevels.back());
  } else {
    --BusyWindows;
    WProcess->stop();
    hide();
    if (Sender && Sender->isVisible() && Sender->isEnabled()) {
      Sender->activateWindow();
      Sender->setFocus();
    }
  }
  ProcessPendingMessages();
}

void TWProgressBar::Step() {
  ++FSteps;
  WProgress->update();
}

// ---- the user cannot close it

void TWProgressBar::closeEvent(QCloseEvent* Event) {
  if (Busy()) {
    Event->ignore();
  } else {
    QWidget::closeEvent(Event);
  }
}

void TWProgressBar::keyPressEvent(QKeyEvent* Event) { Event->ignore(); }

}  // namespace mozaro::app
