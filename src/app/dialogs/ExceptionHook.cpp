// The error report.
#include "app/dialogs/ExceptionHook.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/dialogs/About.h"
#include "app/toolkit/EnterInFields.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/Settings.h"
#include "app/toolkit/WindowTexts.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"

namespace mozaro::app {

// Builds the report one CR LF line at a time. The settings key is split at backslashes: its first
// part gives the author line and its second the program line. QStringList::value returns an empty
// string for a missing part, so a short key still gives both lines.
QString ErrorReportText(const QString& Message, TGR32_CoreProject* Project) {
  const QStringList Key = SettingsKey().split(u'\\');
  const QString End = QStringLiteral("\r\n");
  QString Text;
  Text += QStringLiteral("Author: ") + Key.value(0) + End;
  Text += QStringLiteral("Program: ") + Key.value(1) + End;
  Text += QStringLiteral("Version: ") + ProgramVersionText() + End;
  Text += QStringLiteral("Message: ") + Message + End;
  // The page lines are gathered apart and appended after "PagesCount", so that line can carry the
  // final count even though it comes first in the text.
  QString Pages;
  int Count = 0;
  try {
    if (Project) {
      for (const auto& Page : Project->Pages()) {
        // Null and deleted pages are skipped without advancing Count, so the indexes number live
        // pages only: pages A, deleted B and C are listed as Page: 0 and Page: 1.
        if (!Page || Page->Deleted()) continue;
        int Layers = 0;
        for (TCustomLayer* L : Page->Layers())
          if (auto* C = dynamic_cast<TGR32_CoreLayer*>(L); C && !C->Deleted()) ++Layers;
        Pages += QStringLiteral("\tPage: %1").arg(Count) + End;
        Pages += QStringLiteral("\tLayersCount: %1").arg(Layers) + End;
        ++Count;
      }
    }
  } catch (...) {
    // The report of one error must not raise another: it lists what it could read.
  }
  // After a throw this still reports the pages counted so far, with the lines gathered for them.
  Text += QStringLiteral("PagesCount: %1").arg(Count) + End + Pages;
  return Text;
}

TWExceptionHook::TWExceptionHook(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WExceptionHook"));
  setWindowTitle(Msg(u"LANG_MAIN_CAPTION"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  // The two lines of the request are two labels, so that each is one entry of the language file.
  auto* Text = new QLabel(QStringLiteral("В процессе работы программы обнаружена ошибка."), this);
  Text->setObjectName(QStringLiteral("WLabel1"));
  auto* Text2 = new QLabel(QStringLiteral("Просьба сообщить о ней в службу технической поддержки."), this);
  Text2->setObjectName(QStringLiteral("WLabel3"));
  QFont Bold = Text->font();
  Bold.setBold(true);
  Text->setFont(Bold);
  Text2->setFont(Bold);
  auto* Copy = new QLabel(QStringLiteral("Пожалуйста, скопируйте и отправьте сообщение:"), this);
  Copy->setObjectName(QStringLiteral("WLabel2"));
  WMessage = new QPlainTextEdit(this);
  WMessage->setObjectName(QStringLiteral("WMessage"));
  WMessage->setReadOnly(true);
  WMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  WMessage->setLineWrapMode(QPlainTextEdit::NoWrap);
  WMessage->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  WMessage->setMinimumSize(460, 200);
  // The tab stop is four spaces of the fixed font, so the tab-indented page lines line up.
  WMessage->setTabStopDistance(WMessage->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
  Copy->setBuddy(WMessage);

  WSupport = new QPushButton(QStringLiteral("Служба поддержки"), this);
  WSupport->setObjectName(QStringLiteral("WSupport"));
  // Enter presses WSupport; WClose is not auto-default, so focusing it does not take the default
  // away.
  WSupport->setDefault(true);
  WClose = new QPushButton(QStringLiteral("Закрыть"), this);
  WClose->setObjectName(QStringLiteral("WClose"));
  WClose->setAutoDefault(false);
  // Support opens the page and ends the dialog as accepted; Close and Escape reject it.
  connect(WSupport, &QPushButton::clicked, this, [this] {
    OpenWebPage(QString::fromLatin1(SupportAddress));
    done(QDialog::Accepted);
  });
  connect(WClose, &QPushButton::clicked, this, &QDialog::reject);

  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(WSupport);
  Buttons->addWidget(WClose);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Text);
  Layout->addWidget(Text2);
  Layout->addSpacing(4);
  Layout->addWidget(Copy);
  Layout->addWidget(WMessage, 1);
  Layout->addLayout(Buttons);
  // The window takes the layout's size hint and cannot be resized.
  Layout->setSizeConstraint(QLayout::SetFixedSize);
  KeepEnterInFields(this);
  LoadWindowTexts(this);
  // Names from the texts just loaded, so a screen reader speaks the language the window shows.
  for (QLabel* L : {Text, Text2, Copy}) L->setAccessibleName(L->text());
  for (QPushButton* B : {WSupport, WClose}) B->setAccessibleName(B->text());
  WMessage->setAccessibleName(Copy->text());
}

void TWExceptionHook::ExecuteShow(const QString& Message) {
  // An empty ProjectSource gives a report without a project, so "PagesCount: 0".
  FReport = ErrorReportText(Message, ProjectSource ? ProjectSource() : nullptr);
  // The text box keeps its own line ends; copying gives the platform's.
  WMessage->setPlainText(QString(FReport).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // A second error while the window is up only replaces the text, so exec is not entered again on
  // a window already running.
  if (isVisible()) return;
  exec();
}

void TWExceptionHook::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The window is centred each time it is shown, and focus goes to the support button.
  CenterOverMainWindow(this);
  WSupport->setFocus();
}

namespace {

// A function-local static makes one window shared by every reporter. QPointer turns null when that
// window is destroyed, so the next error makes a new one.
QPointer<TWExceptionHook>& ReportWindow() {
  static QPointer<TWExceptionHook> Window;
  return Window;
}

}  // namespace

TWExceptionHook* ErrorReportWindow() { return ReportWindow().data(); }

std::function<void(const QString& Text)> ErrorReporter(QWidget* Main, std::function<TGR32_CoreProject*()> Project) {
  QPointer<QWidget> Owner(Main);
  // Owner is a QPointer: once the main window is gone, the new window gets no parent and
  // ProjectSource gives null instead of reading the project.
  return [Owner, Project = std::move(Project)](const QString& Text) {
    QPointer<TWExceptionHook>& Window = ReportWindow();
    if (!Window) {
      // The window is made only on the first call, so a window made by an earlier ErrorReporter
      // keeps that reporter's ProjectSource.
      Window = new TWExceptionHook(Owner.data());
      Window->ProjectSource = [Owner, Project]() -> TGR32_CoreProject* { return Owner && Project ? Project() : nullptr; };
    }
    Window->ExecuteShow(Text);
  };
}

}  // namespace mozaro::app
