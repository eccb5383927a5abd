// Opening a project from arbitrary bytes, as an archive (.cpf) and as a bare "Project.son": every
// input is refused with a reason or opened into a document that saves its tree and paints. A
// refused archive leaves the document it was opened into as it was.
// fuzz-link: mozaro_startup mozaro_engine mozaro_filters
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "components/TGR32_ShapeBuilder.h"
#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/THeadlessHost.h"
#include "filters/FilterClasses.h"
#include "raster/TResampler.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"
#include "startup/MozaroStartup.h"

namespace {

using namespace mozaro;

void Fail(const char* What) {
  std::fprintf(stderr, "project load: %s\n", What);
  std::abort();
}

QByteArray Tree(TGR32_CoreProject& Project) {
  TSonTag Root("TGR32_QvoProjectView");
  Project.SaveSonTags(Root);
  QByteArray Bytes;
  if (!SaveSonBytes(Root, Bytes)) Bytes.clear();
  return Bytes;
}

void Write(const QString& Path, const uint8_t* Data, size_t Size) {
  QFile F(Path);
  if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      F.write(reinterpret_cast<const char*>(Data), qint64(Size)) != qint64(Size))
    Fail("cannot write the input file");
}

/// A view that starts with one page of its own, so that a refused open can be seen to leave the
/// document alone. A small screen keeps the design-mode page bitmaps small: the paint still runs
/// every layer, at a fraction of the cost.
struct TView {
  THeadlessHost Host{TPoint{120, 90}, TPoint{320, 240}};
  TGR32_QvoProjectView Project{&Host};
  TView() {
    Project.SetCompanyName("Tessaly");
    Project.SetProgramName("Mozaro.Fuzz");
    Project.Loaded();
    Project.History().SetEnable(true);
    Project.SetActivePage(&Project.Pages().CreatePage());
    Project.ActivePage()->SetCaption("Before");
    Project.History().Clear();
  }
};

void Opened(TGR32_CoreProject& Project) {
  if (Tree(Project).isEmpty()) Fail("an opened project cannot save its tree");
  Project.Paint();
  // The opened document takes changes and gives them back.
  if (TGR32_CorePage* Page = Project.ActivePage()) {
    const QByteArray Before = Tree(Project);
    Page->SetCaption(Page->Caption() + "+");
    Project.History().Undo();
    if (Tree(Project) != Before) Fail("undo after opening did not restore the tree");
  }
}

}  // namespace

// Recording a deep stack for every allocation made ASan's stack store the largest part of the run
// time; the allocating frame still locates a fault.
extern "C" const char* __asan_default_options() { return "malloc_context_size=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Registered = [] {
    MozaroStartup();
    return true;
  }();
  (void)Registered;
  static QTemporaryDir* Folder = new QTemporaryDir();
  if (!Folder->isValid()) Fail("no temporary folder");

  {
    const QString Path = Folder->filePath("input.cpf");
    Write(Path, Data, Size);
    // One view for the whole run, as in the editor: each open replaces the last one's document.
    static TView& View = *new TView();
    const QByteArray Before = Tree(View.Project);
    if (View.Project.Load(Path, true)) {
      Opened(View.Project);
    } else {
      if (View.Project.LastError().isEmpty()) Fail("a refused archive gives no reason");
      if (Tree(View.Project) != Before) Fail("a refused archive changed the open document");
    }
  }
  {
    const QString Path = Folder->filePath("Project.son");
    Write(Path, Data, Size);
    static TView& View = *new TView();
    if (View.Project.LoadSon(Path)) Opened(View.Project);
  }
  return 0;
}
