// Entry point of the editor.
#include <QApplication>

#include "app/main/MozaroMain.h"
#include "startup/MozaroStartup.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  mozaro::MozaroStartup();
  QCoreApplication::setApplicationVersion(QStringLiteral(MOZARO_VERSION));
  mozaro::app::TWMozaroMain Main;
  Main.showMaximized();
  return App.exec();
}
