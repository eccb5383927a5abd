// Program-wide constants of the editor.
#include "app/toolkit/Global.h"

#include <QGuiApplication>

namespace mozaro::app {

bool UseWidgetDialogs() {
  return qEnvironmentVariableIsSet(EnvTest) || QGuiApplication::platformName() == QLatin1String("offscreen");
}

}  // namespace mozaro::app
