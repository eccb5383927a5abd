// Writes the shipped English language file from the live windows and the English table.
//   make-language <table> <data folder>   →   <data folder>/Language/Eng/Language.son
// Exits 1, writing nothing, when a text lacks its translation or the table holds entries that match
// nothing; the missing lines are printed in the table's own form, with the built-in text to translate.
#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "app/lang/LanguageStartup.h"
#include "app/lang/LanguageTable.h"
#include "app/main/WindowCatalogue.h"
#include "catalogues/TQvo_Lang.h"
#include "startup/MozaroStartup.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("MOZARO_NO_REGISTER", "1");
  QApplication App(argc, argv);
  const QStringList Args = QCoreApplication::arguments();
  if (Args.size() != 3) {
    std::fprintf(stderr, "usage: make-language <table> <data folder>\n");
    return 2;
  }
  mozaro::MozaroStartup();
  // Windows that read shipped data while they are built find it in the folder being generated for.
  qputenv("MOZARO_DATA", QFile::encodeName(Args[2]));
  mozaro::app::SetupDataFolders();
  mozaro::app::TLanguageTable Table;
  QString Error;
  if (!Table.LoadFile(Args[1], &Error)) {
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(Args[1]), qUtf8Printable(Error));
    return 1;
  }
  mozaro::TQvo_Lang Lang;
  const mozaro::app::TLanguageReport Report = mozaro::app::BuildLanguage(mozaro::app::WindowCatalogue(), Table, Args[2], Lang);
  for (const QString& Line : Report.Problems) std::fprintf(stderr, "problem: %s\n", qUtf8Printable(Line));
  for (const QString& Line : Report.Unused) std::fprintf(stderr, "unused: %s\n", qUtf8Printable(Line));
  if (!Report.Missing.isEmpty()) {
    std::fprintf(stderr, "missing from the table (built-in text after \"=\"):\n");
    for (const QString& Line : Report.Missing) std::fprintf(stderr, "%s\n", qUtf8Printable(Line));
  }
  if (!Report.Complete()) return 1;
  const QString Target = QDir(Args[2]).filePath(mozaro::TQvo_Lang::LanguageFile.toString());
  if (!Lang.SaveSon(Target)) {
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(Target), qUtf8Printable(Lang.LastError()));
    return 1;
  }
  std::printf("%s\n", qUtf8Printable(Target));
  return 0;
}
