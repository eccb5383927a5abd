// The about box.
#include "app/dialogs/About.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "app/toolkit/Global.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

// Gives "major.minor"; major 3 and minor 1 give "3.1".
QString ProgramVersionText() {
  return QStringLiteral("%1.%2").arg(ProgramVersionMajor).arg(ProgramVersionMinor);
}

// Every link in the box goes through this replaceable function. If it is empty, OpenWebPage does
// nothing.
std::function<void(const QUrl&)> WebPageOpener = [](const QUrl& Url) { QDesktopServices::openUrl(Url); };

void OpenWebPage(const QString& Address) {
  if (WebPageOpener) WebPageOpener(QUrl(Address));
}

// Returns a label owned by Window, or null when the picture does not load. The banner stretches
// across the window's width but keeps the picture's exact height.
QLabel* WindowBanner(QWidget* Window, const char* Name, const QString& Picture) {
  const QPixmap Art(FolderNormalize(ManagerFolder().BaseFolder().value(0)) + Picture);
  if (Art.isNull()) return nullptr;  // a missing picture leaves the window without its banner
  auto* Banner = new QLabel(Window);
  Banner->setObjectName(QString::fromLatin1(Name));
  Banner->setPixmap(Art);
  Banner->setScaledContents(true);
  Banner->setFixedHeight(Art.height());
  Banner->setMinimumWidth(Art.width());
  Banner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return Banner;
}

// Joins every file named COPYING below the first base folder, sorted by path, each under a "==
// folder/ ==" heading with a blank line between entries. Returns an empty string when the base
// folder is empty or does not exist.
QString ShippedArtLicences() {
  const QString Base = FolderNormalize(ManagerFolder().BaseFolder().value(0));
  if (Base.isEmpty() || !QDir(Base).exists()) return {};
  QStringList Files;
  QDirIterator It(Base, {QStringLiteral("COPYING")}, QDir::Files, QDirIterator::Subdirectories);
  while (It.hasNext()) Files.append(It.next());
  // Sorting makes the text's order independent of the order the directory iteration returns files
  // in.
  std::sort(Files.begin(), Files.end());
  QString Text;
  for (const QString& Path : Files) {
    QFile File(Path);
    // A licence is a few kilobytes; anything far larger is not one.
    if (!File.open(QIODevice::ReadOnly) || File.size() > 256 * 1024) continue;
    // The heading is the file's folder relative to the base, with a trailing slash.
    const QString Folder = QDir(Base).relativeFilePath(QFileInfo(Path).path()) + QLatin1Char('/');
    if (!Text.isEmpty()) Text += QStringLiteral("\n\n");
    // Each licence is read as UTF-8 and trimmed, so the separators alone control the spacing.
    Text += QStringLiteral("== %1 ==\n\n").arg(Folder) + QString::fromUtf8(File.readAll()).trimmed();
  }
  return Text;
}

namespace {

/// A label-like button that opens a web page: flat, underlined, with the hand cursor.
QPushButton* LinkButton(QWidget* Parent, const char* Name, const QString& Caption) {
  // A flat button styled like a link, coloured from the palette's link role so it follows the
  // current theme.
  auto* Button = new QPushButton(Caption, Parent);
  Button->setObjectName(QString::fromLatin1(Name));
  Button->setFlat(true);
  Button->setCursor(Qt::PointingHandCursor);
  Button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; border: none;"
                                       " padding: 0px; text-align: left; }"));
  return Button;
}

// The object names set here are the ones NameControls looks up with findChild.
QLabel* NamedLabel(QWidget* Parent, const char* Name, const QString& Text) {
  auto* Label = new QLabel(Text, Parent);
  Label->setObjectName(QString::fromLatin1(Name));
  return Label;
}

}  // namespace

// Builds and lays out every control first, then loads the window texts, then runs NameControls.
// NameControls must come after the load so it reads the loaded texts.
TWAbout::TWAbout(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WAbout"));
  setWindowTitle(QStringLiteral("О программе..."));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  // May be null; the layout and NameControls both check it before use.
  WWallpaper = WindowBanner(this, "WWallpaper_ENG", QStringLiteral("Image/Window/About.png"));

  auto* Icon = new QLabel(this);
  Icon->setObjectName(QStringLiteral("WIcon"));
  QPixmap Picture(FolderNormalize(ManagerFolder().BaseFolder().value(0)) + QStringLiteral("Icon/hicolor/64x64/apps/mozaro.png"));
  // When the icon file is missing, the application's window icon is drawn at 64 × 64 instead.
  if (Picture.isNull()) Picture = qApp->windowIcon().pixmap(64, 64);
  Icon->setPixmap(Picture);
  // A 72-pixel square leaves a margin around the 64-pixel icon.
  Icon->setFixedSize(72, 72);
  Icon->setAlignment(Qt::AlignCenter);

  auto* Name = NamedLabel(this, "WProgramName", QStringLiteral("Mozaro"));
  QFont Big = Name->font();
  // 1.6 times the label's default size, so 10 pt becomes 16 pt.
  Big.setPointSizeF(Big.pointSizeF() * 1.6);
  Big.setBold(true);
  Name->setFont(Big);
  auto* VersionCaption = NamedLabel(this, "WVersionCaption", QStringLiteral("Версия:"));
  // The version and the build are the program's own, filled when shown (never from a language file).
  VersionLabel = NamedLabel(this, "VersionLabel", QString());
  VersionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  WBuildLabel = NamedLabel(this, "WBuildLabel", QString());
  WBuildLabel->setToolTip(QStringLiteral("Сборка"));
  // Disabled, so the build shows greyed beside the version.
  WBuildLabel->setEnabled(false);
  auto* Text1 = NamedLabel(this, "WText1",
                           QStringLiteral("Mozaro — редактор фотоколлажей: страницы любого формата, фотографии с рамками и масками, "
                                          "текст, фигуры и фоны, шаблоны страниц и коллажей, печать и экспорт."));
  auto* Text2 = NamedLabel(this, "WText2",
                           QStringLiteral("© Tessaly. Вопросы и пожелания присылайте в службу технической поддержки — "
                                          "мы отвечаем на каждое письмо."));
  for (QLabel* L : {Text1, Text2}) {
    L->setWordWrap(true);
    // With a minimum width of 380, long texts wrap instead of widening the box.
    L->setMinimumWidth(380);
  }
  WVisitWeb = LinkButton(this, "WVisitWeb", QStringLiteral("Сайт программы"));
  WSupport = LinkButton(this, "WSupport", QStringLiteral("Техническая поддержка"));
  // The address is read when the button is clicked and passed through OpenWebPage, so the
  // replaceable WebPageOpener decides what happens.
  connect(WVisitWeb, &QPushButton::clicked, this, [] { OpenWebPage(QString::fromLatin1(SiteAddress)); });
  connect(WSupport, &QPushButton::clicked, this, [] { OpenWebPage(QString::fromLatin1(SupportAddress)); });

  auto* LicencesCaption = NamedLabel(this, "WLicencesLabel", QStringLiteral("Лицензии оформления, входящего в поставку:"));
  WLicences = new QPlainTextEdit(this);
  WLicences->setObjectName(QStringLiteral("WLicences"));
  WLicences->setReadOnly(true);
  WLicences->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  WLicences->setMinimumHeight(140);
  // The caption's shortcut moves focus to the licences box.
  LicencesCaption->setBuddy(WLicences);

  WOk = new QPushButton(QStringLiteral("OK"), this);
  WOk->setObjectName(QStringLiteral("WOk"));
  // Enter accepts the dialog through OK.
  WOk->setDefault(true);
  connect(WOk, &QPushButton::clicked, this, &QDialog::accept);

  auto* Version = new QHBoxLayout;
  Version->addWidget(VersionCaption);
  Version->addWidget(VersionLabel);
  Version->addWidget(WBuildLabel);
  Version->addStretch();
  auto* Head = new QVBoxLayout;
  Head->addWidget(Name);
  Head->addLayout(Version);
  auto* Top = new QHBoxLayout;
  Top->addWidget(Icon, 0, Qt::AlignTop);
  Top->addLayout(Head, 1);
  auto* Links = new QHBoxLayout;
  Links->addWidget(WVisitWeb);
  Links->addSpacing(16);
  Links->addWidget(WSupport);
  Links->addStretch();
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(WOk);
  auto* Layout = new QVBoxLayout(this);
  if (WWallpaper) Layout->addWidget(WWallpaper);
  Layout->addLayout(Top);
  Layout->addWidget(Text1);
  Layout->addWidget(Text2);
  Layout->addLayout(Links);
  Layout->addSpacing(6);
  Layout->addWidget(LicencesCaption);
  Layout->addWidget(WLicences, 1);
  Layout->addLayout(Buttons);
  // A fixed border: the box keeps the size its contents need.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  LoadWindowTexts(this);
  NameControls();
}

void TWAbout::NameControls() {
  // From the texts just loaded, so a screen reader speaks the language the box shows.
  for (QLabel* L : findChildren<QLabel*>())
    if (!L->text().isEmpty()) L->setAccessibleName(L->text());
  // Buttons are named even when their text is empty, unlike labels.
  for (QPushButton* B : findChildren<QPushButton*>()) B->setAccessibleName(B->text());
  const QString Version = findChild<QLabel*>(QStringLiteral("WVersionCaption"))->text();
  // The version gets its caption's text with a trailing colon dropped, so "Версия:" becomes
  // "Версия".
  VersionLabel->setAccessibleName(Version.chopped(Version.endsWith(u':') ? 1 : 0));
  WBuildLabel->setAccessibleName(WBuildLabel->toolTip());
  // The licences box is named after the caption label above it.
  WLicences->setAccessibleName(findChild<QLabel*>(QStringLiteral("WLicencesLabel"))->text());
  findChild<QLabel*>(QStringLiteral("WIcon"))
      ->setAccessibleName(findChild<QLabel*>(QStringLiteral("WProgramName"))->text());
  if (WWallpaper) WWallpaper->setAccessibleName(windowTitle());
}

void TWAbout::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Centres the box after the base class has handled the show event, then puts focus on OK every
  // time the box appears.
  CenterOverOwner(this);
  WOk->setFocus();
}

// The version and build are set on every show, but the licences are read only while the text box
// is empty, so one box scans the folder once. exec blocks until the box closes.
void TWAbout::ExecuteShow() {
  // Filled only here: the language file never holds the version or the licences.
  VersionLabel->setText(ProgramVersionText());
  // The build is the compile-time MOZARO_VERSION, shown in parentheses.
  WBuildLabel->setText(QStringLiteral("(%1)").arg(QStringLiteral(MOZARO_VERSION)));
  if (WLicences->document()->isEmpty()) WLicences->setPlainText(ShippedArtLicences());
  exec();
}

// Each call makes a new box on the stack, so the licences are read again on every Run.
void TWAbout::Run(QWidget* Parent) {
  TWAbout Box(Parent);
  Box.ExecuteShow();
}

}  // namespace mozaro::app
