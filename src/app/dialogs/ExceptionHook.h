// The error report: the window that shows what to send to support after an unhandled error, and the
// hook that feeds it from the application's exception handler.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace mozaro {
class TGR32_CoreProject;
}

namespace mozaro::app {

/// The report of an error: "Author: ", "Program: ", "Version: ", "Message: ", "PagesCount: " and,
/// per live page, a tab and "Page: " with its index and a tab and "LayersCount: " with its number of
/// live layers; every line ended by CR LF. Without a project the page count is 0. Never throws.
QString ErrorReportText(const QString& Message, TGR32_CoreProject* Project);

/// The error report window, captioned with the program's display name: the request to report, the
/// report in WMessage (read-only, never translated), WSupport "Служба поддержки" (opens the support
/// page and closes) and WClose "Закрыть" (Escape).
class TWExceptionHook : public QDialog {
  Q_OBJECT
 public:
  explicit TWExceptionHook(QWidget* Parent = nullptr);

  /// Where the report takes the project from at the moment of the error (may give null).
  std::function<TGR32_CoreProject*()> ProjectSource;

  /// Builds the report of Message into the text box and shows the window modally, unless it is
  /// already showing: then only the text is replaced.
  void ExecuteShow(const QString& Message);
  /// The report last built (CR LF line ends, as it goes to the clipboard and to support).
  const QString& Report() const { return FReport; }

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QPlainTextEdit* WMessage;
  QPushButton* WSupport;
  QPushButton* WClose;
  QString FReport;
};

/// The handler of the application's unhandled errors (the program installs it as
/// TMozaroApplication::ErrorReport): one error report window over Main, whose report reads the
/// project Project gives at that moment. The window is made at the first error and reused; a second
/// error while it shows replaces its text.
std::function<void(const QString& Text)> ErrorReporter(QWidget* Main, std::function<TGR32_CoreProject*()> Project);

/// The window an ErrorReporter made (null before the first error).
TWExceptionHook* ErrorReportWindow();

}  // namespace mozaro::app
