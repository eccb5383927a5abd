// The editor's main window.
#include "app/main/MozaroMain.h"

namespace mozaro::app {

TWMozaroMain::TWMozaroMain(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("WMozaroMain"));
  setWindowTitle(QStringLiteral("Mozaro"));
  setMinimumSize(1024, 768);
}

}  // namespace mozaro::app
