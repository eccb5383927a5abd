// The application object.
#include "app/main/MozaroApplication.h"

#include <QMessageBox>
#include <QStyleFactory>
#include <QWidget>

#include <exception>

#include "raster/EGR32_QvoException.h"

namespace mozaro::app {

// Argc is passed by reference because QApplication requires argc and argv to stay valid for the
// whole life of the application.
TMozaroApplication::TMozaroApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

// Rethrowing recovers the exception's type: a std::exception gives its what() text read as UTF-8,
// and anything else gives a fixed message.
QString TMozaroApplication::ErrorText(const std::exception_ptr& Error) {
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& E) {
    return QString::fromUtf8(E.what());
  } catch (...) {
    return QStringLiteral("Неизвестная ошибка");
  }
}

// An exception leaving an event handler is caught here instead of unwinding through Qt's event
// loop. It is logged, then sent to ErrorReport if one is set, or otherwise shown in a modal box.
// The event counts as not handled, and the application keeps running.
bool TMozaroApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (...) {
    const QString Text = ErrorText(std::current_exception());
    qWarning("unhandled error: %s", qPrintable(Text));
    if (ErrorReport) {
      ErrorReport(Text);
    } else {
      QMessageBox Box(QMessageBox::Critical, applicationDisplayName(), Text, QMessageBox::Ok);
      Box.setObjectName(QStringLiteral("WExceptionHook"));
      Box.exec();
    }
    return false;
  }
}

// QProxyStyle takes ownership of the Fusion style it wraps.
TMozaroStyle::TMozaroStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int TMozaroStyle::styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                            QStyleHintReturn* Return) const {
  // Tooltips appear after 200 ms, and every other hint is forwarded to Fusion.
  switch (Hint) {
    case SH_ToolTip_WakeUpDelay:
      return 200;
    default:
      return QProxyStyle::styleHint(Hint, Option, Widget, Return);
  }
}

void TMozaroStyle::polish(QWidget* Widget) {
  QProxyStyle::polish(Widget);
  // A hint's display time is the widget's, not a style hint: without it Qt keeps a hint up for ten
  // seconds and more.
  if (Widget && Widget->toolTipDuration() < 0) Widget->setToolTipDuration(HintShowTime);
}

}  // namespace mozaro::app
