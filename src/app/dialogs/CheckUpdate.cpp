// The update check.
#include "app/dialogs/CheckUpdate.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dialogs/About.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

QString UpdateAddress() {
  const QString Address = qEnvironmentVariable(EnvUpdateAddress).trimmed();
  return Address.isEmpty() ? QString::fromLatin1(BuiltInUpdateAddress) : Address;
}

bool IsNewer(const TUpdateOffer& Offer) { return Offer.NewerThan(ProgramVersionMajor, ProgramVersionMinor); }

// Runs one GET on the calling thread by spinning a local event loop until the reply finishes. Two
// limits end a stalled transfer: the per-read timeout set on the request, and the Total timer,
// which aborts the reply. The body is gathered in pieces and capped one byte past MaxBytes, so an
// overflow can be told apart from a body that is exactly full. Offer is set only when the body
// stayed within the cap, no network error occurred and the status is 0 or 2xx; ParseUpdateFile
// then decides.
TUpdateCheck RunUpdateCheck(const QString& Address, const TUpdateLimits& Limits) {
  TUpdateCheck Result;
  // The manager and its reply live on this stack frame, so every by-reference lambda below can
  // only run inside this call.
  QNetworkAccessManager Manager;
  QNetworkRequest Request{QUrl(Address)};
  // Qt waits for ever by default: a stalled server would keep the busy window up.
  Request.setTransferTimeout(Limits.ReadTimeoutMs);
  // Forces a real request, so a cached copy of the file can never hide a newer offer.
  Request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  Request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozaro/%1").arg(ProgramVersionText()));
  // Owned by the manager, which outlives every use below.
  QNetworkReply* const Reply = Manager.get(Request);

  QByteArray Body;
  bool TooLarge = false;
  // Aborting makes the reply finish, which quits the loop; TooLarge then keeps Code on the HTTP
  // status instead of the cancel error.
  auto Overflow = [&] {
    TooLarge = true;
    Reply->abort();
  };
  // Content-Length lets an oversized answer be refused before any body arrives; when the header is
  // missing or not a number, Ok stays false and only readyRead enforces the cap.
  QObject::connect(Reply, &QNetworkReply::metaDataChanged, Reply, [&] {
    bool Ok = false;
    const qint64 Declared = Reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&Ok);
    if (Ok && Declared > Limits.MaxBytes) Overflow();
  });
  QObject::connect(Reply, &QNetworkReply::readyRead, Reply, [&] {
    // Reads at most one byte past the cap: with MaxBytes 65536 and 65000 bytes held, it reads up
    // to 537, so any larger body shows up as 65537 bytes without the rest being kept.
    Body += Reply->read(Limits.MaxBytes + 1 - Body.size());
    if (Body.size() > Limits.MaxBytes) Overflow();
  });
  QEventLoop Loop;
  QObject::connect(Reply, &QNetworkReply::finished, &Loop, &QEventLoop::quit);
  QTimer Total;
  Total.setSingleShot(true);
  QObject::connect(&Total, &QTimer::timeout, Reply, &QNetworkReply::abort);
  Total.start(Limits.TotalTimeoutMs);
  // A reply that has already finished will not emit finished again, so the loop starts only
  // otherwise; user input stays queued while it runs.
  if (!Reply->isFinished()) Loop.exec(QEventLoop::ExcludeUserInputEvents);
  Total.stop();

  // Drains bytes that arrived after the last readyRead, under the same one-past-the-cap rule.
  if (!TooLarge && Reply->bytesAvailable() > 0) {
    Body += Reply->read(Limits.MaxBytes + 1 - Body.size());
    TooLarge = Body.size() > Limits.MaxBytes;
  }
  // Without an HTTP answer the attribute is invalid and toInt gives 0.
  const int Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const int Error = int(Reply->error());
  // Errors below 100 are the transfer's own (refused, timed out, cancelled); the others mirror the
  // HTTP status, which says more.
  Result.Code = !TooLarge && Error > 0 && Error < 100 ? Error : Status;
  // Status 0 with no error counts as good, so a transfer that carries no HTTP status is still
  // read.
  const bool Good = !TooLarge && Reply->error() == QNetworkReply::NoError && (Status == 0 || (Status >= 200 && Status < 300));
  if (Good) Result.Offer = ParseUpdateFile(Body);
  return Result;
}

// ---------------------------------------------------------------- the window

namespace {

// Plain text format, so text taken from the update file is never rendered as rich text.
QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text) {
  auto* Label = new QLabel(Text, Parent);
  Label->setObjectName(QString::fromLatin1(Name));
  Label->setTextFormat(Qt::PlainText);
  return Label;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, const QString& Text) {
  auto* Button = new QPushButton(Text, Parent);
  Button->setObjectName(QString::fromLatin1(Name));
  // Without auto-default, Enter goes only to the button ShowOffer marks as default.
  Button->setAutoDefault(false);
  return Button;
}

}  // namespace

TWCheckUpdate::TWCheckUpdate(QWidget* Parent) : QDialog(Parent), FProgressBar(std::make_unique<TWProgressBar>()) {
  setObjectName(QStringLiteral("WCheckUpdate"));
  setWindowTitle(QStringLiteral("Обновление"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  QLabel* Banner = WindowBanner(this, "WWallpaper_ENG", QStringLiteral("Image/Window/CheckUpdate.png"));
  // The verdict, the version and the changes are filled per check (the language file has none).
  WLabel1 = NewLabel(this, "WLabel1", QString());
  QFont Bold = WLabel1->font();
  Bold.setBold(true);
  Bold.setPointSizeF(Bold.pointSizeF() * 1.2);
  WLabel1->setFont(Bold);
  WLabel1->setWordWrap(true);
  WLabel1->setMinimumWidth(400);
  WLabel2 = NewLabel(this, "WLabel2", QStringLiteral("Версия:"));
  WVersionLabel = NewLabel(this, "WVersionLabel", QString());
  WLabel3 = NewLabel(this, "WLabel3", QStringLiteral("Что нового?"));
  WLabel4 = NewLabel(this, "WLabel4", QString());
  WLabel4->setWordWrap(true);
  WLabel4->setTextInteractionFlags(Qt::TextSelectableByMouse);
  WLabel4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  WLabel4->setMinimumWidth(360);

  WDownload = NewButton(this, "WDownload", QStringLiteral("Скачать обновление"));
  WDownload->setDefault(true);
  WSkip = NewButton(this, "WSkip", QStringLiteral("Напомнить позже"));
  WClose = NewButton(this, "WClose", QStringLiteral("Закрыть"));
  // Download opens the page and accepts; Skip and Close both reject, so the result alone does not
  // tell them apart.
  connect(WDownload, &QPushButton::clicked, this, [this] {
    OpenWebPage(QString::fromLatin1(DownloadAddress));
    done(QDialog::Accepted);
  });
  connect(WSkip, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(WClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

  auto* Version = new QHBoxLayout;
  Version->addWidget(WLabel2);
  Version->addWidget(WVersionLabel);
  Version->addStretch();
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(WDownload);
  Buttons->addWidget(WSkip);
  Buttons->addWidget(WClose);
  auto* Layout = new QVBoxLayout(this);
  if (Banner) Layout->addWidget(Banner);
  Layout->addWidget(WLabel1);
  Layout->addLayout(Version);
  Layout->addWidget(WLabel3);
  Layout->addWidget(WLabel4);
  Layout->addSpacing(8);
  Layout->addLayout(Buttons);
  // A fixed-size layout makes the window follow its contents, so the rows ShowOffer hides also
  // shrink the window at adjustSize.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  // Texts are loaded before NameControls, which copies the loaded captions into accessible names.
  LoadWindowTexts(this);
  NameControls();
}

void TWCheckUpdate::NameControls() {
  // From the texts just loaded, so a screen reader speaks the language the window shows.
  for (QLabel* L : {WLabel2, WLabel3}) L->setAccessibleName(L->text());
  for (QPushButton* B : {WDownload, WSkip, WClose}) B->setAccessibleName(B->text());
  WLabel1->setAccessibleName(windowTitle());
  // Drops one trailing colon, so "Версия:" gives the accessible name "Версия".
  WVersionLabel->setAccessibleName(WLabel2->text().chopped(WLabel2->text().endsWith(u':') ? 1 : 0));
  WLabel4->setAccessibleName(WLabel3->text());
  if (auto* Banner = findChild<QLabel*>(QStringLiteral("WWallpaper_ENG"))) Banner->setAccessibleName(windowTitle());
}

TWCheckUpdate::~TWCheckUpdate() = default;

void TWCheckUpdate::ShowOffer(const TUpdateOffer& Offer) {
  // A newer offer shows its version, the change list, Download and Remind later. Otherwise only
  // the verdict, the program's own version and Close remain, and Close becomes the default.
  const bool Newer = IsNewer(Offer);
  WLabel1->setText(Msg(Newer ? u"LANG_NEW_UPDATE" : u"LANG_OLD_UPDATE"));
  WLabel1->setAccessibleName(WLabel1->text());
  WVersionLabel->setText(Newer ? Offer.Version : ProgramVersionText());
  WLabel4->setText(Newer ? Offer.Changes.join(QStringLiteral("\r\n")) : QString());
  for (QWidget* W : std::initializer_list<QWidget*>{WLabel2, WVersionLabel, WLabel3, WLabel4, WDownload, WSkip})
    W->setVisible(Newer);
  (Newer ? WDownload : WClose)->setDefault(true);
  (Newer ? WClose : WDownload)->setDefault(false);
}

TUpdateCheck TWCheckUpdate::ExecuteShow(bool Hiden) {
  TUpdateCheck Check;
  {
    // The progress window lives only inside this block, so it is gone before any warning or
    // verdict window appears.
    std::optional<TProgressScope> Busy;
    if (!Hiden) Busy.emplace(*FProgressBar, parentWidget() ? parentWidget()->window() : nullptr, windowTitle(),
                             Msg(u"LANG_FIND_UPDATE"));
    Check = RunUpdateCheck(UpdateAddress(), FLimits);
  }
  if (!Check.Offer) {
    // The code follows the message after a space, for example the failure text then "404".
    if (!Hiden) ShowWarning(parentWidget(), Msg(u"LANG_BAD_CHECK_UPDATE") + u' ' + QString::number(Check.Code));
    return Check;
  }
  // A quiet check stays silent unless the offer is newer; a visible check also shows the "no
  // update" verdict.
  if (Hiden && !IsNewer(*Check.Offer)) return Check;
  ShowOffer(*Check.Offer);
  adjustSize();
  CenterFormOnScreen(this);
  exec();
  return Check;
}

void TWCheckUpdate::Run(QWidget* Parent) {
  // Does nothing while IsBusy() reports true.
  if (IsBusy()) return;
  TWCheckUpdate Window(Parent);
  Window.ExecuteShow(false);
}

}  // namespace mozaro::app
