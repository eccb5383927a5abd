// Entry point of the editor.
#include <QApplication>

#include "app/lang/LanguageStartup.h"
#include "app/lang/WindowTexts.h"
#include "app/main/MozaroMain.h"
#include "startup/MozaroStartup.h"

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  mozaro::MozaroStartup();
  QCoreApplication::setApplicationVersion(QStringLiteral(MOZARO_VERSION));
  // The language comes first: without its file the program runs on its built-in texts after one box.
  mozaro::app::SetupDataFolders();
  mozaro::app::InitLanguage(nullptr);
  mozaro::app::TWMozaroMain Main;
  mozaro::app::LoadWindowTexts(&Main);
  Main.showMaximized();
  return App.exec();
}
