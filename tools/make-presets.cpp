// Writes the shipped catalogue and settings files of the data folder:
//   Language/Eng/Preset.son       page formats for new pages (paper, photo and screen sizes)
//   Language/Eng/PrintPreset.son  paper formats for print sheets
//   Config/Projects.son           an empty recent-project list
//   Config/Env.son                the editor's default settings
// The same build writes the same bytes.
//
// Usage: make-presets DATA_FOLDER      (normally data)
#include <cstdio>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace {

using mozaro::TSonTag;

// Vocabulary captions; the page formats below name them.
constexpr const char* Px = "px";
constexpr const char* Mm = "mm";
constexpr const char* Cm = "cm";
constexpr const char* Inch = "in";
constexpr const char* Landscape = "Landscape";
constexpr const char* Portrait = "Portrait";

struct TFormat {
  int Group;
  const char* Caption;
  // The long side is the width: portrait exchanges the two, as the page format does.
  float Width;
  float Height;
  const char* Units;
  int Dpi;
  const char* Orientation;
  bool Paper;  // offered for print sheets too
};

enum : int { GroupIsoA = 0, GroupIsoB = 1, GroupUs = 2, GroupPhoto = 3, GroupScreen = 4 };

// ISO 216 A and B series, US sizes (ANSI), photo print sizes, common screen sizes. A0 is at 150 dpi so
// that a page of it stays within 10000 pixels a side.
const TFormat Formats[] = {
    {GroupIsoA, "A0", 1189, 841, Mm, 150, Portrait, true},
    {GroupIsoA, "A1", 841, 594, Mm, 300, Portrait, true},
    {GroupIsoA, "A2", 594, 420, Mm, 300, Portrait, true},
    {GroupIsoA, "A3", 420, 297, Mm, 300, Portrait, true},
    {GroupIsoA, "A4", 297, 210, Mm, 300, Portrait, true},
    {GroupIsoA, "A5", 210, 148, Mm, 300, Portrait, true},
    {GroupIsoA, "A6", 148, 105, Mm, 300, Portrait, true},
    {GroupIsoB, "B4", 353, 250, Mm, 300, Portrait, true},
    {GroupIsoB, "B5", 250, 176, Mm, 300, Portrait, true},
    {GroupIsoB, "B6", 176, 125, Mm, 300, Portrait, true},
    {GroupUs, "Letter", 11, 8.5f, Inch, 300, Portrait, true},
    {GroupUs, "Legal", 14, 8.5f, Inch, 300, Portrait, true},
    {GroupPhoto, "10 × 15 cm", 15, 10, Cm, 300, Portrait, true},
    {GroupPhoto, "13 × 18 cm", 18, 13, Cm, 300, Portrait, true},
    {GroupPhoto, "15 × 21 cm", 21, 15, Cm, 300, Portrait, true},
    {GroupPhoto, "20 × 30 cm", 30, 20, Cm, 300, Portrait, true},
    {GroupScreen, "3840 × 2160 px", 3840, 2160, Px, 96, Landscape, false},
    {GroupScreen, "2560 × 1440 px", 2560, 1440, Px, 96, Landscape, false},
    {GroupScreen, "1920 × 1080 px", 1920, 1080, Px, 96, Landscape, false},
    {GroupScreen, "1366 × 768 px", 1366, 768, Px, 96, Landscape, false},
    {GroupScreen, "1280 × 720 px", 1280, 720, Px, 96, Landscape, false},
    {GroupScreen, "1024 × 768 px", 1024, 768, Px, 96, Landscape, false},
    {GroupScreen, "800 × 600 px", 800, 600, Px, 96, Landscape, false},
};

// Units in the order of their ordinals (pixels, millimetres, centimetres, inches).
const char* const UnitCaptions[] = {Px, Mm, Cm, Inch};
const int Resolutions[] = {72, 96, 150, 300, 600};
const char* const OrientationCaptions[] = {Landscape, Portrait};

QString Text(const char* S) { return QString::fromUtf8(S); }
QString DpiCaption(int Dpi) { return QStringLiteral("%1 dpi").arg(Dpi); }

TSonTag PresetTree(bool PaperOnly) {
  TSonTag Root(QStringLiteral("ManagerPreset"));
  TSonTag& Pages = Root.CreateTag(QStringLiteral("PagePreset"));
  for (const TFormat& F : Formats) {
    if (PaperOnly && !F.Paper) continue;
    TSonTag& P = Pages.CreateTag(QStringLiteral("Page"));
    P.AddInt(QStringLiteral("Group"), F.Group);
    P.Add(QStringLiteral("Caption"), Text(F.Caption));
    P.AddFloat(QStringLiteral("Width"), F.Width);
    P.AddFloat(QStringLiteral("Height"), F.Height);
    P.Add(QStringLiteral("Units"), Text(F.Units));
    P.Add(QStringLiteral("Quality"), DpiCaption(F.Dpi));
    P.Add(QStringLiteral("Orientation"), Text(F.Orientation));
  }
  TSonTag& Units = Root.CreateTag(QStringLiteral("UnitsPreset"));
  for (int I = 0; I < 4; ++I) {
    TSonTag& U = Units.CreateTag(QStringLiteral("Units"));
    U.Add(QStringLiteral("Caption"), Text(UnitCaptions[I]));
    U.AddInt(QStringLiteral("Value"), I);
  }
  TSonTag& Qualities = Root.CreateTag(QStringLiteral("QualityPreset"));
  for (const int Dpi : Resolutions) {
    TSonTag& Q = Qualities.CreateTag(QStringLiteral("Quality"));
    Q.Add(QStringLiteral("Caption"), DpiCaption(Dpi));
    Q.AddFloat(QStringLiteral("Value"), float(Dpi));
  }
  TSonTag& Orientations = Root.CreateTag(QStringLiteral("OrientationPreset"));
  for (int I = 0; I < 2; ++I) {
    TSonTag& O = Orientations.CreateTag(QStringLiteral("Orientation"));
    O.Add(QStringLiteral("Caption"), Text(OrientationCaptions[I]));
    O.AddInt(QStringLiteral("Value"), I);
  }
  return Root;
}

TSonTag ProjectsTree() {
  TSonTag Root(QStringLiteral("ManagerProject"));
  Root.AddInt(QStringLiteral("Depth"), 5);
  return Root;
}

// The editor's settings at their defaults. The rubber-band selector is switched on (a new view has it
// off, and dragging over empty page area in ordinary editing selects with it); the other tools' own
// sections are left empty: they keep the settings they are built with until the user changes them.
TSonTag EnvTree() {
  TSonTag Root(QStringLiteral("TGR32_QvoProjectView"));
  Root.CreateTag(QStringLiteral("TGR32_TransformSelect")).AddBool(QStringLiteral("Enable"), true);
  Root.CreateTag(QStringLiteral("TGR32_TransformLayer"));
  Root.CreateTag(QStringLiteral("TGR32_TransformGroupLayer"));
  Root.CreateTag(QStringLiteral("TGR32_TransformShape"));
  TSonTag& History = Root.CreateTag(QStringLiteral("TGR32_History"));
  History.AddBool(QStringLiteral("Enable"), true);
  History.AddInt(QStringLiteral("Depth"), 100);
  Root.AddBool(QStringLiteral("SelectedLayer"), true);
  Root.AddInt(QStringLiteral("DesignQuality"), 60);
  Root.Add(QStringLiteral("DesignedResampler"), QStringLiteral("TNearestResampler"));
  Root.AddInt(QStringLiteral("DesignedPixelAccess"), 3);
  Root.Add(QStringLiteral("DesignedKernel"), QStringLiteral("TBoxKernel"));
  Root.Add(QStringLiteral("ReleaseResampler"), QStringLiteral("TKernelResampler"));
  Root.AddInt(QStringLiteral("ReleasePixelAccess"), 3);
  Root.Add(QStringLiteral("ReleaseKernel"), QStringLiteral("TCubicKernel"));
  Root.AddBool(QStringLiteral("LayerAlphaHit"), true);
  Root.AddInt(QStringLiteral("LayerAlphaHitSize"), 10);
  Root.AddBool(QStringLiteral("LayerPictureAutoCrop"), true);
  return Root;
}

bool Write(const QString& Folder, const QString& Name, const TSonTag& Root) {
  const QString Path = Folder + QLatin1Char('/') + Name;
  if (!QDir().mkpath(QFileInfo(Path).path())) {
    std::fprintf(stderr, "make-presets: cannot make the folder of %s\n", qPrintable(Path));
    return false;
  }
  QString Error;
  if (!mozaro::SaveSonFile(Path, Root, &Error)) {
    std::fprintf(stderr, "make-presets: %s\n", qPrintable(Error));
    return false;
  }
  std::printf("%s\n", qPrintable(Path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-presets DATA_FOLDER\n");
    return 2;
  }
  const QString Folder = QString::fromLocal8Bit(argv[1]);
  const bool Ok = Write(Folder, QStringLiteral("Language/Eng/Preset.son"), PresetTree(false)) &&
                  Write(Folder, QStringLiteral("Language/Eng/PrintPreset.son"), PresetTree(true)) &&
                  Write(Folder, QStringLiteral("Config/Projects.son"), ProjectsTree()) &&
                  Write(Folder, QStringLiteral("Config/Env.son"), EnvTree());
  return Ok ? 0 : 1;
}
