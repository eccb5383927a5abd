// The application object: the exception hook around every event, and the tool-tip timing of the skins.
#pragma once

#include <QApplication>
#include <QProxyStyle>

#include <functional>

namespace mozaro::app {

/// The editor's QApplication. An exception escaping an event handler never crosses Qt's event loop:
/// notify catches it and hands its text to the error report (a plain message box until a report
/// window is installed through ErrorReport), and the program goes on.
class TMozaroApplication : public QApplication {
  Q_OBJECT
 public:
  TMozaroApplication(int& Argc, char** Argv);
  bool notify(QObject* Receiver, QEvent* Event) override;

  /// Shows the report of an unhandled error; the default shows a message box with the text.
  static inline std::function<void(const QString& Text)> ErrorReport;
  /// The text shown for an exception of the event loop.
  static QString ErrorText(const std::exception_ptr& Error);
};

/// Fusion with the designed hint timing: a hint appears after 200 ms and hides after HintShowTime.
class TMozaroStyle : public QProxyStyle {
  Q_OBJECT
 public:
  static constexpr int HintShowTime = 2500;

  TMozaroStyle();
  int styleHint(StyleHint Hint, const QStyleOption* Option = nullptr, const QWidget* Widget = nullptr,
                QStyleHintReturn* Return = nullptr) const override;
  /// Gives every widget the hint display time (one that chose its own keeps it).
  void polish(QWidget* Widget) override;
  using QProxyStyle::polish;
};

}  // namespace mozaro::app
