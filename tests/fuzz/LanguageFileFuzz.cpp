// The language file on arbitrary bytes: a file that is refused says why and leaves the texts in use
// as they were; a file that is read hands out only clean texts of bounded length, and writes out and
// reads back to the same tree.
// fuzz-link: mozaro_catalogues
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "catalogues/TQvo_Lang.h"
#include "storage/TSonTag.h"

namespace {

using namespace mozaro;

void Fail(const char* What) {
  std::fprintf(stderr, "language file: %s\n", What);
  std::abort();
}

bool Write(const QString& Path, const uint8_t* Data, size_t Size) {
  QFile F(Path);
  return F.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         F.write(reinterpret_cast<const char*>(Data), qint64(Size)) == qint64(Size);
}

/// Every text a window could ask for is clean: bounded, without NULs or other control characters
/// but line breaks and tabs.
void CheckTexts(const TQvo_Lang& Lang) {
  const TSonTag& Root = Lang.Son();
  for (int G = 0; G < Root.Count() && G < 64; ++G) {
    const TSonTag& Group = Root.Items(G);
    for (int K = 0; K < Group.Count() && K < 256; ++K) {
      QString Value;
      if (!Lang.LoadValue(Group.Name(), Group.Items(K).Name(), Value)) continue;
      if (Value.isEmpty() || Value.size() > TQvo_Lang::MaxTextLength) Fail("a text out of bounds");
      for (const QChar C : Value)
        if ((C.unicode() < 0x20 && C != u'\n' && C != u'\t') || C.unicode() == 0x7F) Fail("a control character in a text");
    }
  }
  static_cast<void>(Lang.FolderName(QStringLiteral("Frame/Classic/"), QStringLiteral("Classic")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static QTemporaryDir* Folder = new QTemporaryDir();
  if (!Folder->isValid()) Fail("no temporary folder");
  const QString Path = Folder->filePath(QStringLiteral("Language.son"));
  if (!Write(Path, Data, Size)) Fail("cannot write the input file");

  // The texts in use before: a small good file.
  TQvo_Lang Lang;
  Lang.SaveValue(TQvo_Lang::GroupStrings, u"LANG_WARNING", QStringLiteral("Warning"));
  TSonTag Before;
  {
    const TSonTag& Root = Lang.Son();
    Before.SetName(Root.Name());
    for (int I = 0; I < Root.Count(); ++I) {
      TSonTag& G = Before.CreateTag(Root.Items(I).Name(), Root.Items(I).Value());
      for (int K = 0; K < Root.Items(I).Count(); ++K) G.Add(Root.Items(I).Items(K).Name(), Root.Items(I).Items(K).Value());
    }
  }
  if (!Lang.LoadSon(Path)) {
    if (Lang.LastError().isEmpty()) Fail("a refused file gives no reason");
    if (!Lang.Son().SameTree(Before)) Fail("a refused file changed the texts in use");
    return 0;
  }
  CheckTexts(Lang);
  const QString Again = Folder->filePath(QStringLiteral("Again.son"));
  if (!Lang.SaveSon(Again)) return 0;  // a tree beyond the writer's limits may be refused
  TQvo_Lang Reread;
  if (!Reread.LoadSon(Again)) Fail("a written file cannot be read back");
  if (!Reread.Son().SameTree(Lang.Son())) Fail("a written file reads back different");
  return 0;
}
