// The prompt after an export.
#include "app/dialogs/RequestOpen.h"

#include <QDBusConnection>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/toolkit/Messages.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

namespace {

/// How long the file manager may take to answer before the folder is opened instead.
constexpr int FileManagerTimeoutMs = 3000;

}  // namespace

bool OpenExportedFile(const QString& File) {
  // The path is made absolute first, so a relative name still gives a valid file URL.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(File).absoluteFilePath()));
}

// Returns true as soon as the call is sent on a connected bus. The fallback to the folder happens
// later, in the finished handler.
bool ShowExportedFile(const QString& File) {
  const QFileInfo Info(File);
  QDBusConnection Bus = QDBusConnection::sessionBus();
  if (Bus.isConnected()) {
    QDBusMessage Call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, here empty.
    Call << QStringList{QUrl::fromLocalFile(Info.absoluteFilePath()).toString()} << QString();
    // Asked without waiting: a slow or absent file manager must not freeze the window.
    auto* Watcher = new QDBusPendingCallWatcher(Bus.asyncCall(Call, FileManagerTimeoutMs), qApp);
    const QUrl Folder = QUrl::fromLocalFile(Info.absolutePath());
    // The watcher belongs to qApp, so it outlives the prompt, which Ask destroys right after
    // ExecuteShow. It deletes itself once the answer or the 3000 ms timeout arrives.
    QObject::connect(Watcher, &QDBusPendingCallWatcher::finished, qApp, [Folder](QDBusPendingCallWatcher* W) {
      // An error, including a timeout, opens the folder without selecting the file.
      if (W->isError()) QDesktopServices::openUrl(Folder);
      W->deleteLater();
    });
    return true;
  }
  // Without a session bus, only the folder opens.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Info.absolutePath()));
}

// Both buttons have the accept role and record their answer before accept. Escape or the title bar
// leaves raNone, so nothing is opened.
TWRequestOpen::TWRequestOpen(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WRequestOpen"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  WLabel = new QLabel(QStringLiteral("Файл успешно сохранен. Хотите открыть его для просмотра?"), this);
  WLabel->setObjectName(QStringLiteral("WLabel"));
  WLabel->setWordWrap(true);
  WLabel->setMinimumWidth(440);
  WOpenFile = new QPushButton(QStringLiteral("Открыть файл"), this);
  WOpenFile->setObjectName(QStringLiteral("WOpenFile"));
  WOpenFile->setDefault(true);
  WOpenFolder = new QPushButton(QStringLiteral("Открыть папку c файлом"), this);
  WOpenFolder->setObjectName(QStringLiteral("WOpenFolder"));
  auto* Buttons = new QDialogButtonBox(this);
  Buttons->addButton(WOpenFile, QDialogButtonBox::AcceptRole);
  Buttons->addButton(WOpenFolder, QDialogButtonBox::AcceptRole);
  Buttons->setCenterButtons(true);
  connect(WOpenFile, &QPushButton::clicked, this, [this] {
    FAnswer = raOpenFile;
    accept();
  });
  connect(WOpenFolder, &QPushButton::clicked, this, [this] {
    FAnswer = raOpenFolder;
    accept();
  });
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(WLabel);
  Layout->addSpacing(6);
  Layout->addWidget(Buttons);
  // The fixed size follows the label's 440-pixel minimum width and its wrapped text.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  LoadWindowTexts(this);
  // The program's own name, whatever the language file says.
  setWindowTitle(Msg(u"LANG_MAIN_CAPTION"));
}

// FAnswer is reset so a reused prompt does not repeat the last answer. The chosen action runs
// after exec returns, when the prompt is already closed, and whether it succeeded is not reported.
TWRequestOpen::TAnswer TWRequestOpen::ExecuteShow(const QString& FileName) {
  FFileName = FileName;
  FAnswer = raNone;
  WLabel->setToolTip(FileName);
  exec();
  if (FAnswer == raOpenFile) OpenExportedFile(FFileName);
  if (FAnswer == raOpenFolder) ShowExportedFile(FFileName);
  return FAnswer;
}

TWRequestOpen::TAnswer TWRequestOpen::Ask(QWidget* Parent, const QString& FileName) {
  TWRequestOpen Prompt(Parent);
  return Prompt.ExecuteShow(FileName);
}

void TWRequestOpen::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  CenterOverMainWindow(this);
  // Focus goes to "Открыть файл" each time the prompt is shown, so Enter and Space both open the
  // file.
  WOpenFile->setFocus();
}

}  // namespace mozaro::app
