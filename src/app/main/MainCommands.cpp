// The main window's commands: clipboard, layers, order, decoration, alignment, help.
#include "app/main/MozaroMain.h"

namespace mozaro::app {

void TWMozaroMain::ConnectCommands() {}

}  // namespace mozaro::app
