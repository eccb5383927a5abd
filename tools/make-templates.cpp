// Writes the shipped page templates (data/Template/<category>/) and layouts (data/Layout/<category>/):
// for each a template archive "<title>.ctf" built with the engine, its photos blank placeholders
// ("Image/Blank.png"), and beside it its preview "<title>.ctf.jpg" fitted into 256 × 256, rendered
// with the blank placeholder drawn for the photos. Titles are fixed, so the same build writes the
// same projects and previews (the archive entries carry the time they were written).
//
// Usage: make-templates DATA_FOLDER      (normally data; reads Image/Blank.png from it)
#include <cstdio>
#include <functional>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "components/BitmapImage.h"
#include "components/ImageFile.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Gradient.h"
#include "components/TGR32_OvalShape.h"
#include "components/TGR32_RectangleShape.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_StarShape.h"
#include "components/TGR32_Text.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_ShapeLayer.h"
#include "engine/TGR32_SoftShadow.h"
#include "engine/TGR32_TextLayer.h"
#include "engine/THeadlessHost.h"
#include "generate/CollageGenerate.h"
#include "raster/TBitmap32.h"
#include "startup/MozaroStartup.h"
#include "storage/TManagerFolder.h"

namespace {

using namespace mozaro;

// The side of the square that each preview is fitted into.
constexpr int PreviewSize = 256;

/// A rectangle in fractions of the page.
struct TPart {
  // The left, top, right and bottom edges, each as a fraction of the page from 0 to 1.
  float L, T, R, B;
};

// Multiplies each edge by the page's Width() or Height(). For example, on a 1000 × 500 page, {0.1,
// 0.2, 0.5, 0.8} becomes {100, 100, 500, 400}.
TFloatRect OnPage(const TGR32_CorePage& Page, TPart P) {
  const float W = float(Page.Width()), H = float(Page.Height());
  return TFloatRect{P.L * W, P.T * H, P.R * W, P.B * H};
}

/// A blank photo placeholder with a white contour and a soft shadow.
TGR32_PictureLayer& Photo(TGR32_CorePage& Page, TPart Where, bool Contour = true, float Angle = 0) {
  auto& L = Page.Layers().Add<TGR32_PictureLayer>();
  // The layer names the blank placeholder instead of a photo file, so templates carry no user
  // pictures.
  L.Picture().SetName(TGR32_Bitmap::BlankImageName.toString());
  if (Contour) {
    L.SetContureEnable(true);
    // Three units of white on each side, so the placeholder reads as a print with a border.
    L.SetContureSize(TRect{3, 3, 3, 3});
    L.SetContureColor(0xFFFFFFFFu);
  }
  L.Shadow().SetEnable(true);
  L.Shadow().SetAngle(-45);
  L.Shadow().SetLength(0.6f);
  L.Shadow().SetSmooth(3);
  L.Shadow().SetColor(0x80000000u);
  L.SetLocation(OnPage(Page, Where));
  // A zero angle leaves the layer's own angle untouched.
  if (Angle != 0) L.SetAngle(Angle);
  return L;
}

TGR32_TextLayer& Text(TGR32_CorePage& Page, TPart Where, const QString& Words, TColor32 Color, bool Bold = true) {
  auto& L = Page.Layers().Add<TGR32_TextLayer>();
  TGR32_Text& T = L.Text();
  T.SetFontName(QStringLiteral("Arial"));
  // The font is 80% of the part's height in page units. For example, a part from 0.05 to 0.20 on a
  // page 1240 high gets 0.15 × 1240 × 0.8 = 148.8.
  T.SetFontHeight(float(Page.Height()) * (Where.B - Where.T) * 0.8f);
  if (Bold) T.SetFontStyle(TFontStyles{TFontStyle::fsBold});
  T.SetFillMode(TGR32_TextFillMode::tfmSolid);
  T.SetFillSolid(Color);
  T.SetText(Words);
  L.SetLocation(OnPage(Page, Where));
  return L;
}

template <typename Builder>
TGR32_ShapeLayer& Shape(TGR32_CorePage& Page, TPart Where, TColor32 Color, const std::function<void(Builder&)>& Set = {}) {
  // Set runs on the new builder before the fill and location are applied. With no Set, the builder
  // keeps its defaults.
  auto& L = Page.Layers().Add<TGR32_ShapeLayer>();
  Builder& B = L.Shape().template CreateBuilder<Builder>();
  if (Set) Set(B);
  L.Shape().SetFillSolid(Color);
  L.SetLocation(OnPage(Page, Where));
  return L;
}

// Uses a centre size of 45 for every star, and five beams unless told otherwise.
void Star(TGR32_CorePage& Page, TPart Where, TColor32 Color, int Beams = 5) {
  Shape<TGR32_StarShape>(Page, Where, Color, [Beams](TGR32_StarShape& S) {
    S.SetBeamCount(Beams);
    S.SetCenterSize(45);
  });
}

void Gradient(TGR32_CorePage& Page, std::vector<TColor32> Colors, TGR32_GradientStyle Style) {
  // The colours and style are set before the fill type switches to gradient.
  Page.FillGradient().SetColors(Colors);
  Page.FillGradient().SetStyle(Style);
  Page.SetFillType(TGR32_PageFillType::pftGradient);
}

/// A page of Width × Height millimetres (as the user sees it) at 150 dpi.
TGR32_CorePage& NewPage(TGR32_CoreProject& Project, float Width, float Height) {
  // Units and quality are set before the sides, so the sizes are read as millimetres at 150 dpi.
  TGR32_CorePage& Page = Project.Pages().CreatePage();
  TGR32_PageFormat& F = Page.PageFormat();
  F.SetUnits(TGR32_PageFormatUnits::pfuMm);
  F.SetQuality(150);
  // The format keeps the landscape sides and turns them for portrait.
  F.SetWidth(std::max(Width, Height));
  // The longer side becomes the width, so 210 × 297 and 297 × 210 both store 297 by 210. They
  // differ only in orientation.
  F.SetHeight(std::min(Width, Height));
  // A square page, as in the 210 × 210 layout, counts as portrait because Width ≤ Height.
  F.SetOrientation(Width <= Height ? TGR32_PageFormatOrientation::pfoPortrait : TGR32_PageFormatOrientation::pfoLandscape);
  // Write previews and checks the active page. Each builder makes one page, so the preview shows
  // that page.
  Project.SetActivePage(&Page);
  return Page;
}

// ---------------------------------------------------------------- the templates

void BirthdayBalloons(TGR32_CoreProject& P) {
  TGR32_CorePage& Page = NewPage(P, 297, 210);
  Gradient(Page, {0xFFFFF3C4u, 0xFFFFC9DEu}, TGR32_GradientStyle::gsLinearV);
  Star(Page, {0.03f, 0.04f, 0.13f, 0.18f}, 0xFFFFB300u);
  Star(Page, {0.86f, 0.06f, 0.95f, 0.19f}, 0xFFE5397Bu);
  Star(Page, {0.90f, 0.80f, 0.97f, 0.92f}, 0xFF42A5F5u, 6);
  Shape<TGR32_OvalShape>(Page, {0.04f, 0.74f, 0.10f, 0.90f}, 0xFF7E57C2u);
  Shape<TGR32_OvalShape>(Page, {0.10f, 0.70f, 0.16f, 0.86f}, 0xFF26A69Au);
  // The two photos are tilted in opposite directions.
  Photo(Page, {0.10f, 0.26f, 0.46f, 0.86f}, true, 4);
  Photo(Page, {0.54f, 0.26f, 0.90f, 0.86f}, true, -3);
  Text(Page, {0.18f, 0.05f, 0.82f, 0.20f}, QStringLiteral("Happy birthday!"), 0xFFD81B60u);
}

void BirthdayConfetti(TGR32_CoreProject& P) {
  TGR32_CorePage& Page = NewPage(P, 210, 297);
  Gradient(Page, {0xFFE3F2FDu, 0xFFFFFFFFu, 0xFFE8F5E9u}, TGR32_GradientStyle::gsRadialC);
  const TColor32 Colors[] = {0xFFFF7043u, 0xFF66BB6Au, 0xFF29B6F6u, 0xFFFFCA28u, 0xFFAB47BCu};
  for (int I = 0; I < 10; ++I) {
    const float X = 0.04f + 0.093f * float(I), Y = (I % 2) ? 0.03f : 0.92f;
    Star(Page, {X, Y, X + 0.05f, Y + 0.04f}, Colors[I % 5], 4 + I % 3);
  }
  Photo(Page, {0.12f, 0.10f, 0.88f, 0.56f});
  Photo(Page, {0.12f, 0.60f, 0.48f, 0.86f});
  Photo(Page, {0.52f, 0.60f, 0.88f, 0.86f});
  Text(Page, {0.15f, 0.865f, 0.85f, 0.915f}, QStringLiteral("We are five!"), 0xFF1E88E5u);
}

void SimpleFramed(TGR32_CoreProject& P) {
  TGR32_CorePage& Page = NewPage(P, 210, 297);
  Page.SetFillSolidColor(0xFFF5F1E8u);
  Page.SetContureEnable(true);
  Page.SetContureSize(TRect{3, 3, 3, 3});
  Page.SetContureColor(0xFF8D6E63u);
  // The white rectangle is added before the photo. It shows as a mat around the photo, which is
  // inset and has no contour.
  Shape<TGR32_RectangleShape>(Page, {0.08f, 0.06f, 0.92f, 0.74f}, 0xFFFFFFFFu);
  Photo(Page, {0.11f, 0.08f, 0.89f, 0.72f}, false);
  Text(Page, {0.15f, 0.79f, 0.85f, 0.86f}, QStringLiteral("Best moments"), 0xFF5D4037u, false);
}

void SimplePair(TGR32_CoreProject& P) {
  TGR32_CorePage& Page = NewPage(P, 297, 210);
  Page.SetFillSolidColor(0xFF37474Fu);
  Photo(Page, {0.05f, 0.08f, 0.48f, 0.78f});
  Photo(Page, {0.52f, 0.08f, 0.95f, 0.78f});
  // A rule 0.005 of the page high between the photos and the caption.
  Shape<TGR32_RectangleShape>(Page, {0.05f, 0.835f, 0.95f, 0.84f}, 0xFFB0BEC5u);
  Text(Page, {0.20f, 0.86f, 0.80f, 0.95f}, QStringLiteral("Our journey"), 0xFFECEFF1u, false);
}

/// A layout: only photos, in cells of the grid generator's layout.
void GridLayout(TGR32_CoreProject& P, float Width, float Height, TPoint Count, bool Center) {
  // Gives the page 3% margins and a 2% gap between cells. Count goes straight to the generator,
  // and the blank image is the only picture it is given.
  TGR32_CorePage& Page = NewPage(P, Width, Height);
  Page.SetFillSolidColor(0xFFFFFFFFu);
  TGR32_CollageGridGenerate Grid;
  Grid.Page.Margin = {0.03f, 0.03f, 0.03f, 0.03f};
  Grid.Layer.Count = Count;
  Grid.Layer.Offset = {0.02f, 0.02f};
  if (Center) {
    // Size and centring are computed from the project before centring is enabled on the grid.
    CollageGridCenterSize(P, Grid);
    Grid.Layer.Center.Enable = true;
  }
  const TGR32_CollageEffect Effect = CollageEffectDefault();
  CollageGridBuild(P, QStringList{TGR32_Bitmap::BlankImageName.toString()}, Grid, Effect, {});
}

void LayoutFeature(TGR32_CoreProject& P) {
  TGR32_CorePage& Page = NewPage(P, 297, 210);
  Page.SetFillSolidColor(0xFFFFFFFFu);
  // One large photo on the left, and two stacked on the right with a 0.02 gap between them.
  Photo(Page, {0.03f, 0.04f, 0.64f, 0.96f}, false);
  Photo(Page, {0.67f, 0.04f, 0.97f, 0.49f}, false);
  Photo(Page, {0.67f, 0.51f, 0.97f, 0.96f}, false);
}

struct TTemplate {
  const char* Folder;  // relative to the data folder
  const char* Title;
  std::function<void(TGR32_CoreProject&)> Build;
};

// Folder and Title together make the path. Titles repeat only across different folders.
const TTemplate Templates[] = {
    {"Template/Birthday", "20260101000000001", BirthdayBalloons},
    {"Template/Birthday", "20260101000000002", BirthdayConfetti},
    {"Template/Simple", "20260101000000001", SimpleFramed},
    {"Template/Simple", "20260101000000002", SimplePair},
    {"Layout/Grid", "20260101000000001", [](TGR32_CoreProject& P) { GridLayout(P, 210, 297, {2, 2}, false); }},
    {"Layout/Grid", "20260101000000002", [](TGR32_CoreProject& P) { GridLayout(P, 297, 210, {3, 2}, false); }},
    {"Layout/Grid", "20260101000000003", [](TGR32_CoreProject& P) { GridLayout(P, 210, 210, {4, 4}, true); }},
    {"Layout/Grid", "20260101000000004", LayoutFeature},
};

// A function-local static: one headless host is built on first use and shared by every project.
THeadlessHost& Host() {
  static THeadlessHost H(TPoint{0, 0}, TPoint{1920, 1080});
  return H;
}

bool Write(const QDir& Data, const TTemplate& T) {
  // The unique_ptr frees each project when Write returns, so templates never share a project.
  auto Project = std::make_unique<TGR32_QvoProjectView>(&Host());
  Project->SetCompanyName(QString::fromLatin1(CompanyName));
  Project->SetProgramName(QStringLiteral("Mozaro.Templates"));
  Project->Loaded();
  // History is switched off before Build, so building records no undo steps.
  Project->History().SetEnable(false);
  Project->SetDesigned(false);
  T.Build(*Project);
  TGR32_CorePage* Page = Project->ActivePage();
  // Returns false without writing anything when Build made no page.
  if (!Page) return false;
  // Photos are stored and previewed as the blank placeholder, as the editor saves templates.
  for (const auto& P : Project->Pages())
    P->SetPaintToFlag(TGR32_PagePaintToFlag{TGR32_PagePaintToFlagItem::pptfBlankImage});

  QDir().mkpath(Data.filePath(QString::fromLatin1(T.Folder)));
  const QString Base = Data.filePath(QString::fromLatin1(T.Folder) + u'/' + QString::fromLatin1(T.Title) + QStringLiteral(".ctf"));
  TBitmap32 Preview;
  // The thumbnail is taken before saving. It covers only the active page, with the blank
  // placeholder drawn for the photos.
  Page->GetThumbnail(Preview, TPoint{PreviewSize, PreviewSize},
                     TGR32_PagePaintToFlag{TGR32_PagePaintToFlagItem::pptfBlankImage});
  if (!Project->Save(Base, false)) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(Base), qPrintable(Project->LastError()));
    return false;
  }
  TGR32_ImageEnSaveProp Prop;
  Prop.JPEG.Compress = 88;
  TImageWriteOptions Options;
  Options.Prop = &Prop;
  QString Error;
  // JPEG has no alpha channel, so the preview is converted to opaque RGB32 first.
  if (!WriteImageFile(Base + ".jpg", ConstBitmapImage(Preview).convertToFormat(QImage::Format_RGB32), Options, &Error)) {
    std::fprintf(stderr, "%s.jpg: %s\n", qPrintable(Base), qPrintable(Error));
    return false;
  }
  // Only the archive's path is printed, made absolute.
  std::printf("%s\n", qPrintable(QFileInfo(Base).absoluteFilePath()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts for the texts need a GUI application, never a display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication takes argc and argv by reference and removes the options Qt handles. That is
  // why the argument count is checked after it is constructed.
  QGuiApplication App(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-templates DATA_FOLDER\n");
    return 2;
  }
  const QDir Data(QString::fromLocal8Bit(argv[1]));
  // Requiring Blank.png rejects a wrong folder before anything is written.
  if (!QFileInfo(Data.filePath(QStringLiteral("Image/Blank.png"))).isFile()) {
    std::fprintf(stderr, "%s: no Image/Blank.png; give the data folder\n", argv[1]);
    return 1;
  }
  mozaro::MozaroStartup();
  mozaro::TManagerFolder& Folders = mozaro::ManagerFolder();
  Folders.SetupDefaultFolders();
  // Points the folder manager's base folders at the given data folder only, after the defaults
  // have been set up.
  Folders.BaseFolder() = QStringList{mozaro::FolderNormalize(Data.absolutePath())};
  bool Ok = true;
  // Every template is attempted even after a failure. Any failure makes the exit code 1.
  for (const TTemplate& T : Templates) Ok = Write(Data, T) && Ok;
  return Ok ? 0 : 1;
}
