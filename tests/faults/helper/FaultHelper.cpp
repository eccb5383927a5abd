// A small program that runs one save or export, so that a test or scripts/killtest can apply a fault to it
// from outside: strace's error injection, rlimits, another user, SIGKILL.
//
//   mozaro-fault-helper save TARGET PHOTO...   project with one picture layer per photo, saved to TARGET;
//                                              prints "saving" when the save starts, "saved in N us" and
//                                              "missing PATH" for each photo left out after
//   mozaro-fault-helper son TARGET             a settings tag tree written to TARGET
//   mozaro-fault-helper export TARGET          a 400 x 300 page exported as an image (format by extension)
//   mozaro-fault-helper photos FOLDER N W H    N noisy JPEG photos of W x H (hardly compressible), seeded
//   mozaro-fault-helper same A B               0 when both archives read back completely and hold the same
//                                              document (equal photo entries behind a "Project.son")
//
// Exit status: 0 done, 1 failed (one line on stderr), 2 bad command line.
#include <cstdio>
#include <random>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include "FaultProject.h"
#include "components/ImageFile.h"
#include "components/TGR32_Bitmap.h"
#include "export/ExportImage.h"
#include "storage/Archive.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"
#include "startup/MozaroStartup.h"

namespace {

using namespace mozaro;

int Fail(const QString& Message) {
  std::fprintf(stderr, "mozaro-fault-helper: %s\n", qPrintable(Message));
  return 1;
}

int Save(const QString& Target, const QStringList& Photos) {
  faults::TFaultProject F;
  F.Build(Photos);
  // The kill script waits for this line, so that its random moments fall inside the save itself.
  std::printf("saving\n");
  std::fflush(stdout);
  QElapsedTimer Timer;
  Timer.start();
  if (!F.Project.Save(Target, true)) return Fail(F.Project.LastError());
  std::printf("saved in %lld us\n", static_cast<long long>(Timer.nsecsElapsed() / 1000));
  for (const QString& Missing : MissingFileList()) std::printf("missing %s\n", qPrintable(Missing));
  return 0;
}

int Son(const QString& Target) {
  TSonTag Root(QStringLiteral("TGR32_QvoProjectView"));
  TSonTag& History = Root.CreateTag(QStringLiteral("History"));
  History.Add(QStringLiteral("Depth"), QStringLiteral("100"));
  for (int I = 0; I < 2000; ++I) Root.Add(QStringLiteral("Value%1").arg(I), QStringLiteral("text of value %1").arg(I));
  QString Error;
  if (!SaveSonFile(Target, Root, &Error)) return Fail(Error);
  return 0;
}

int Export(const QString& Target) {
  faults::TFaultProject F;
  TGR32_CorePage& Page = F.Project.Pages().CreatePage();
  F.Project.SetActivePage(&Page);
  Page.SetFillSolidColor(0xFFFF0000u);
  Page.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuPx);
  Page.PageFormat().SetWidth(400);
  Page.PageFormat().SetHeight(300);
  TExportOptions Options;
  Options.Policy = OverwriteAlways();
  QString Error;
  if (!ExportPage(Page, Target, Options, &Error)) return Fail(Error);
  return 0;
}

int Photos(const QString& Folder, int N, int W, int H) {
  for (int I = 0; I < N; ++I) {
    std::mt19937 Random(uint32_t(1000 + I));
    QImage Image(W, H, QImage::Format_ARGB32);
    for (int Y = 0; Y < H; ++Y) {
      auto* Line = reinterpret_cast<uint32_t*>(Image.scanLine(Y));
      for (int X = 0; X < W; ++X) Line[X] = 0xFF000000u | (Random() & 0xFFFFFFu);
    }
    TGR32_ImageEnSaveProp Prop;
    Prop.JPEG.Compress = 95;
    QString Error;
    const QString Path = QStringLiteral("%1/photo%2.jpg").arg(Folder).arg(I + 1);
    if (!WriteImageFile(Path, Image, {false, false, &Prop}, &Error)) return Fail(Error);
    std::printf("%s\n", qPrintable(Path));
  }
  return 0;
}

int Same(const QString& A, const QString& B) {
  const QStringList CA = faults::DocumentFingerprint(A), CB = faults::DocumentFingerprint(B);
  if (CA.isEmpty()) return Fail(QStringLiteral("%1 does not read back").arg(A));
  if (CA != CB) return Fail(QStringLiteral("%1 and %2 differ").arg(A, B));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  MozaroStartup();
  QStringList Args = QCoreApplication::arguments().mid(1);
  const QString Command = Args.isEmpty() ? QString() : Args.takeFirst();
  if (Command == u"save" && Args.size() >= 1) return Save(Args[0], Args.mid(1));
  if (Command == u"son" && Args.size() == 1) return Son(Args[0]);
  if (Command == u"export" && Args.size() == 1) return Export(Args[0]);
  if (Command == u"photos" && Args.size() == 4)
    return Photos(Args[0], Args[1].toInt(), Args[2].toInt(), Args[3].toInt());
  if (Command == u"same" && Args.size() == 2) return Same(Args[0], Args[1]);
  std::fprintf(stderr, "usage: mozaro-fault-helper save|son|export|photos|same ...\n");
  return 2;
}
