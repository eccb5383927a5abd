// Times saving a project archive of about 200 MB of photos against copying the same bytes.
// Usage: archive_bench [folder] — the folder (default: a fresh one under the system temp) gets
// the photo files once and the outputs; prints the median of five runs of each and the ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "storage/Archive.h"

using namespace mozaro;

namespace {

constexpr int PhotoCount = 40;
constexpr qint64 PhotoBytes = 5 * 1000 * 1000;  // 40 × 5 MB: a day's worth of camera JPEGs

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  QTemporaryDir Scratch;
  const QString Root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : Scratch.path();
  QDir().mkpath(Root + "/photos");

  // Incompressible bytes behave like JPEG data for the archive (stored, not deflated).
  std::vector<TArchiveEntry> Entries;
  QFile Son(Root + "/photos/Project.son");
  if (Son.open(QIODevice::WriteOnly)) Son.write("<t n=\"Project\" v=\"\"/>\n");
  Son.close();
  Entries.push_back({Son.fileName(), "Project.son"});
  std::mt19937_64 Random(42);
  QByteArray Bytes(PhotoBytes, Qt::Uninitialized);
  for (int I = 0; I < PhotoCount; ++I) {
    const QString Name = QString("2026010100000%1.jpg").arg(I, 4, 10, QChar('0'));
    const QString Path = Root + "/photos/" + Name;
    if (!QFile::exists(Path)) {
      auto* P = reinterpret_cast<uint64_t*>(Bytes.data());
      for (qint64 K = 0; K < PhotoBytes / 8; ++K) P[K] = Random();
      QFile F(Path);
      if (!F.open(QIODevice::WriteOnly) || F.write(Bytes) != PhotoBytes) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
        return 1;
      }
    }
    Entries.push_back({Path, Name});
  }

  std::vector<double> Save, Copy;
  for (int Run = 0; Run < 5; ++Run) {
    QElapsedTimer T;
    T.start();
    const TArchiveResult R = WriteArchive(Root + "/out.cpf", Entries);
    Save.push_back(T.nsecsElapsed() / 1e6);
    if (!R.Ok()) {
      std::fprintf(stderr, "save failed: %s\n", qPrintable(R.Reason));
      return 1;
    }
    QDir(Root + "/copy").removeRecursively();
    T.restart();
    QStringList Args{"-r", Root + "/photos", Root + "/copy"};
    if (QProcess::execute("cp", Args) != 0) return 1;
    Copy.push_back(T.nsecsElapsed() / 1e6);
  }
  const double S = Median(Save), C = Median(Copy);
  std::printf("save archive of %d photos (%.0f MB): %.0f ms; cp -r of the same files: %.0f ms; ratio %.2f\n",
              PhotoCount, PhotoCount * PhotoBytes / 1e6, S, C, S / C);
  return 0;
}
