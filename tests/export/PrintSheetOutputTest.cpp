// Building print sheets: copies across sheets, crop marks on a written sheet, the PDF, TIFF and image-series
// outputs, the no-overwrite rule for every member and atomic replacement.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "ExportFixture.h"
#include "export/PrintSheet.h"
#include "export/SheetWriters.h"
#include "export/TImageSeriesSheetWriter.h"

namespace mozaro::test {
namespace {

using enum TGR32_PageFormatUnits;
using enum TPrintCropMarks;

/// A landscape sheet of 400 × 300 pixels at 72 dpi, margins 30, spacing 20: the 100 × 80 page of the fixture
/// fits 3 columns (x = 30, 150, 270) and 2 rows (y = 30, 130). Marks are 5 mm = 14 px long.
TPrintSheetSettings SmallSheet(TPrintCropMarks Marks, int32_t Copies, float Width = 400, float Height = 300) {
  // Paper and layout are both in pixels at 72 dpi, so these numbers are also the sheet's pixel
  // size; with Width greater than Height the landscape sheet keeps the 400 × 300 that the
  // written-file tests read back.
  TPrintSheetSettings S;
  S.PaperWidth = Width;
  S.PaperHeight = Height;
  S.PaperUnits = pfuPx;
  S.Dpi = 72;
  S.Orientation = TGR32_PageFormatOrientation::pfoLandscape;
  S.Units = pfuPx;
  S.MarginH = S.MarginV = 30;
  S.Spacing = 20;
  S.Marks = Marks;
  S.Copies = Copies;
  return S;
}

// Tests that write files go through Build; tests that need the sheet bitmaps call BuildPrintSheets
// with a TPrintSheetList. Both fill Result, which the tests read afterwards for the layout, sheet
// count, error text and cancel flag.
class PrintSheetOutput : public ExportFixture {
 protected:
  bool Build(const TPrintSheetSettings& S, const QString& Name, TOutputPolicy Policy = {},
             const TPrintProgress& Progress = {}) {
    QString Error;
    // The writer is chosen from the file name. When none can be made, the EXPECT records the
    // reason and the false return lets the caller's ASSERT stop the test.
    auto Writer = CreateSheetWriter(Path(Name), 90, std::move(Policy), &Error);
    EXPECT_TRUE(Writer) << Error.toStdString();
    if (!Writer) return false;
    const bool Ok = BuildPrintSheets(*Page, S, *Writer, Result, Progress);
    return Ok;
  }
  // Kept as a member so that a test can still read Error or Cancelled after Build has returned
  // false.
  TPrintSheetResult Result;
};

// Cells are 100 × 80 and step 120 across and 100 down from (30, 30), so on a 260 × 220 sheet the
// four cells span x 30–249 and y 30–209. (249, 209) is the last pixel of the fourth copy.
TEST_F(PrintSheetOutput, FifthCopyStartsTheSecondSheetAtTheFirstCell) {
  TPrintSheetList Sheets;  // 260 × 220: 2 columns, 2 rows
  ASSERT_TRUE(BuildPrintSheets(*Page, SmallSheet(pcmNone, 5, 260, 220), Sheets, Result));
  // With 4 per sheet, 5 copies need 2 sheets, and the fifth copy lands in cell 0 of the second
  // sheet.
  EXPECT_EQ(Result.Layout.PerSheet(), 4);
  ASSERT_EQ(Sheets.Count(), 2);
  ASSERT_EQ(Result.Sheets, 2);
  const TBitmap32& First = Sheets.Items(0);
  const TBitmap32& Second = Sheets.Items(1);
  EXPECT_EQ(First.Width(), 260);
  EXPECT_EQ(First.Height(), 220);
  for (const TPoint P : {TPoint{30, 30}, TPoint{150, 30}, TPoint{30, 130}, TPoint{249, 209}})
    EXPECT_EQ(First.Pixel(P.X, P.Y), Red) << P.X << "," << P.Y;
  EXPECT_EQ(Second.Pixel(30, 30), Red);
  EXPECT_EQ(Second.Pixel(129, 109), Red);
  EXPECT_EQ(Second.Pixel(150, 30), White);  // the second cell stays empty
  EXPECT_EQ(Second.Pixel(30, 130), White);
  // (5, 5) lies in the margin, where nothing is drawn with pcmNone.
  EXPECT_EQ(First.Pixel(5, 5), White);

  // Eight copies fill both sheets exactly, so there are still two sheets, and the last cell of the
  // second (150, 130) holds a copy.
  TPrintSheetList Eight;
  ASSERT_TRUE(BuildPrintSheets(*Page, SmallSheet(pcmNone, 8, 260, 220), Eight, Result));
  EXPECT_EQ(Eight.Count(), 2);
  EXPECT_EQ(Eight.Items(1).Pixel(150, 130), Red);
}

// A preview width of 200 halves the 400 × 300 sheet. Height becomes 150, the cell 50 × 40 and the
// margin 15, so (15 + 25, 15 + 20) is the centre of the first copy.
TEST_F(PrintSheetOutput, PreviewSheetsAreScaledToTheScreen) {
  TPrintSheetSettings S = SmallSheet(pcmNormal, 3);
  S.Mode = TPrintSheetMode::psmPreview;
  S.PreviewWidth = 200;
  TPrintSheetList Sheets;
  ASSERT_TRUE(BuildPrintSheets(*Page, S, Sheets, Result));
  ASSERT_EQ(Sheets.Count(), 1);
  EXPECT_EQ(Sheets.Items(0).Width(), 200);
  EXPECT_EQ(Sheets.Items(0).Height(), 150);
  EXPECT_EQ(Result.Layout.Cell, (TPoint{50, 40}));
  EXPECT_EQ(Sheets.Items(0).Pixel(15 + 25, 15 + 20), Red);
}

TEST_F(PrintSheetOutput, CropMarksOnAWrittenSheet) {
  // B, W and R are opaque black marks, white paper and the red page colour.
  enum Expect { B, W, R };
  struct Probe {
    int X, Y;
    Expect E;
  };
  struct Case {
    const char* Name;
    TPrintCropMarks Marks;
    float Spacing;
    std::vector<Probe> Probes;
  };
  // Normal marks are 14 px strokes ending one pixel outside the copy, e.g. x 16–29 on row 29, or x
  // 370–383 after the last column ends at 369. Crosses centre on (29, 29) with arms reaching 5 px
  // each way. Lines start 9 px from the sheet edge and run along row 29 and column 29, but leave
  // the middle of a gap (140, 120) white.
  const Case Cases[] = {
      {"normal",
       pcmNormal,
       20,
       {{16, 29, B},
        {15, 29, W},
        {29, 29, B},
        {16, 110, B},
        {29, 16, B},
        {29, 15, W},
        {130, 16, B},
        {149, 16, B},
        {370, 29, B},
        {383, 29, B},
        {384, 29, W},
        {29, 210, B},
        {29, 223, B},
        {29, 224, W},
        {140, 29, W},
        {140, 120, W},
        {140, 110, W},
        {30, 30, R},
        {129, 109, R}}},
      {"crosses",
       pcmCrosses,
       20,
       {{24, 29, B},
        {23, 29, W},
        {34, 29, B},
        {35, 29, W},
        {29, 24, B},
        {29, 23, W},
        {29, 34, B},
        {80, 29, W},
        {130, 110, B},
        {30, 30, R}}},
      {"lines",
       pcmLines,
       20,
       {{9, 29, B},
        {8, 29, W},
        {80, 29, B},
        {150, 29, B},
        {29, 9, B},
        {29, 8, W},
        {29, 120, B},
        {140, 120, W},
        {30, 30, R}}},
      // Without spacing the neighbour's cross would reach into the copy: marks never cover a copy.
      {"crosses without spacing", pcmCrosses, 0, {{129, 32, R}, {130, 32, R}, {129, 29, B}, {129, 24, B}}},
      {"none", pcmNone, 20, {{16, 29, W}, {29, 29, W}, {29, 16, W}, {130, 110, W}}},
  };
  // Each case writes its own numbered file, so a case never reads back the sheet of the one
  // before.
  int Number = 0;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPrintSheetSettings S = SmallSheet(C.Marks, 6);
    S.Spacing = C.Spacing;
    const QString Name = QStringLiteral("marks-%1.png").arg(++Number);
    ASSERT_TRUE(Build(S, Name)) << Result.Error.toStdString();
    // The sheet is decoded from the written PNG, so the marks are checked as they ended up in the
    // file.
    const QImage Sheet(Path(Name));
    ASSERT_EQ(Sheet.size(), QSize(400, 300));
    for (const Probe& P : C.Probes) {
      const QRgb Want = P.E == B ? 0xFF000000u : P.E == W ? 0xFFFFFFFFu : 0xFFFF0000u;
      EXPECT_EQ(Sheet.pixel(P.X, P.Y), Want) << P.X << "," << P.Y;
    }
    // Probes can miss a stray stroke, so with no marks the whole sheet is scanned for black.
    if (C.Marks == pcmNone) {
      int BlackPixels = 0;
      for (int Y = 0; Y < Sheet.height(); ++Y)
        for (int X = 0; X < Sheet.width(); ++X) BlackPixels += Sheet.pixel(X, Y) == 0xFF000000u;
      EXPECT_EQ(BlackPixels, 0);
    }
  }
}

// Five copies at four per 260 × 220 sheet make two sheets, so the PDF must hold two pages.
TEST_F(PrintSheetOutput, PdfHasOnePagePerSheetAtThePaperSize) {
  ASSERT_TRUE(Build(SmallSheet(pcmNormal, 5, 260, 220), "sheets.pdf")) << Result.Error.toStdString();
  const QByteArray Pdf = ReadAll(Path("sheets.pdf"));
  ASSERT_TRUE(Pdf.startsWith("%PDF-"));
  const QString Text = QString::fromLatin1(Pdf);
  // "/Type /Page" objects, not the "/Type /Pages" tree.
  EXPECT_EQ(Text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))), 2);
  // 260 × 220 pixels at 72 dpi are 260 × 220 points.
  EXPECT_EQ(
      Text.count(QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+260(\\.0+)?\\s+220(\\.0+)?\\s*\\]"))),
      2)
      << Text.mid(Text.indexOf("/MediaBox"), 40).toStdString();
  // Sheets are stored without loss (Flate), not as JPEG.
  EXPECT_FALSE(Text.contains("/DCTDecode"));
  EXPECT_TRUE(Text.contains("/FlateDecode"));
  // Only the PDF itself may remain: no series members and no leftover file from the write.
  EXPECT_EQ(Files(), QStringList{"sheets.pdf"});
}

TEST_F(PrintSheetOutput, TiffHasOneDirectoryPerSheet) {
  // 13 copies at 6 per sheet give sheets of 6, 6 and 1, hence three directories.
  ASSERT_TRUE(Build(SmallSheet(pcmNormal, 13), "sheets.tif")) << Result.Error.toStdString();  // 6 per sheet
  TIFF* Tif = TIFFOpen(QFile::encodeName(Path("sheets.tif")).constData(), "r");
  ASSERT_NE(Tif, nullptr);
  EXPECT_EQ(TIFFNumberOfDirectories(Tif), 3);
  uint32_t W = 0, H = 0;
  uint16_t Compression = 0;
  float XRes = 0;
  TIFFGetField(Tif, TIFFTAG_IMAGEWIDTH, &W);
  TIFFGetField(Tif, TIFFTAG_IMAGELENGTH, &H);
  TIFFGetField(Tif, TIFFTAG_COMPRESSION, &Compression);
  TIFFGetField(Tif, TIFFTAG_XRESOLUTION, &XRes);
  EXPECT_EQ(W, 400u);
  EXPECT_EQ(H, 300u);
  EXPECT_EQ(Compression, COMPRESSION_LZW);
  EXPECT_FLOAT_EQ(XRes, 72);
  TIFFClose(Tif);
  // QImage decodes the first directory, i.e. the first sheet: a copy at (30, 30) and a normal mark
  // at (16, 29).
  const QImage First(Path("sheets.tif"));
  ASSERT_FALSE(First.isNull());
  EXPECT_EQ(First.pixel(30, 30), 0xFFFF0000u);
  EXPECT_EQ(First.pixel(16, 29), 0xFF000000u);
}

TEST_F(PrintSheetOutput, SeriesNames) {
  const struct {
    const char* Name;
    int Number;
    const char* Expected;
  } Cases[] = {
      {"a/b.png", 1, "a/b.png"}, {"a/b.png", 2, "a/b_2.png"}, {"a/b.c.jpg", 3, "a/b.c_3.jpg"},
      {"x.PNG", 10, "x_10.PNG"}, {"a.d/b", 2, "a.d/b_2"},     {"a/.png", 2, "a/.png_2"},
  };
  // Number 1 keeps the name. Later numbers insert _N before the last suffix of the file name. A
  // dot that belongs to a folder (a.d/b) or starts the file name (.png) is not taken as a suffix,
  // so _N goes at the end.
  for (const auto& C : Cases) EXPECT_EQ(SeriesFileName(C.Name, C.Number), QString(C.Expected)) << C.Name;
  EXPECT_EQ(SeriesFileNames("s.png", 3), (QStringList{"s.png", "s_2.png", "s_3.png"}));
}

TEST_F(PrintSheetOutput, PngAndJpegSeriesCarryTheResolution) {
  ASSERT_TRUE(Build(SmallSheet(pcmNormal, 13), "sheet.png")) << Result.Error.toStdString();
  // 13 copies make three sheets and so three series files, the first without a number.
  EXPECT_EQ(Files(), (QStringList{"sheet.png", "sheet_2.png", "sheet_3.png"}));
  for (const QString& Name : Files()) {
    const QImage I(Path(Name));
    EXPECT_EQ(I.size(), QSize(400, 300)) << Name.toStdString();
    // 72 dpi is 72 / 0.0254 ≈ 2834.6 dots per metre, stored as 2835.
    EXPECT_EQ(I.dotsPerMeterX(), 2835) << Name.toStdString();  // 72 dpi
  }
  // Seven copies make two sheets (6 + 1), so the second member is sheet_2.jpg.
  ASSERT_TRUE(Build(SmallSheet(pcmNormal, 7), "sheet.jpg")) << Result.Error.toStdString();
  const QImage J(Path("sheet_2.jpg"));
  EXPECT_EQ(J.size(), QSize(400, 300));
  EXPECT_NEAR(J.dotsPerMeterX(), 2835, 1);  // Qt's JPEG reader truncates 2834.6
}

TEST_F(PrintSheetOutput, EveryExistingSeriesMemberNeedsConsent) {
  ASSERT_TRUE(WriteAll(Path("sheet_2.png"), "old"));
  // Refused without consent: nothing written, the old member untouched.
  EXPECT_FALSE(Build(SmallSheet(pcmNormal, 13), "sheet.png"));
  EXPECT_TRUE(Result.Error.contains("sheet_2.png"));
  EXPECT_EQ(Files(), QStringList{"sheet_2.png"});
  EXPECT_EQ(ReadAll(Path("sheet_2.png")), "old");

  // A project photo is never replaced, consent or not.
  EXPECT_FALSE(Build(SmallSheet(pcmNormal, 13), "sheet.png", OverwriteAlways({Path("sheet_2.png")})));
  EXPECT_EQ(ReadAll(Path("sheet_2.png")), "old");

  // Consent is asked for the existing member, and only for it.
  QStringList Asked;
  // The callback answers yes for every file it is asked about and records its name; the second
  // member of the policy is left empty.
  TOutputPolicy Ask{[&](const QString& P) {
                      Asked.append(QFileInfo(P).fileName());
                      return true;
                    },
                    {}};
  ASSERT_TRUE(Build(SmallSheet(pcmNormal, 13), "sheet.png", Ask)) << Result.Error.toStdString();
  // sheet.png and sheet_3.png did not exist yet, so the only question is about sheet_2.png.
  EXPECT_EQ(Asked, QStringList{"sheet_2.png"});
  EXPECT_EQ(QImage(Path("sheet_2.png")).size(), QSize(400, 300));
  EXPECT_EQ(Files(), (QStringList{"sheet.png", "sheet_2.png", "sheet_3.png"}));
}

TEST_F(PrintSheetOutput, FailedJobKeepsTheOldFiles) {
  for (const char* Name : {"out.pdf", "out.tif", "out.png", "out.jpg"}) {
    SCOPED_TRACE(Name);
    // The folder is emptied for each format so that Files() counts only this round's files.
    QDir(Temp.path()).removeRecursively();
    QDir().mkpath(Temp.path());
    // Old outputs are created under every name the two-sheet job would write, so each one can be
    // checked for being kept.
    const QStringList Old = SheetOutputFiles(Path(Name), 2);
    for (const QString& P : Old) ASSERT_TRUE(WriteAll(P, "old"));
    // Cancelled after the first sheet was handed to the output.
    const TPrintProgress CancelLate = [](int32_t Done, int32_t) { return Done < 7; };
    EXPECT_FALSE(Build(SmallSheet(pcmNormal, 12), Name, OverwriteAlways(), CancelLate));
    EXPECT_TRUE(Result.Cancelled);
    for (const QString& P : Old) EXPECT_EQ(ReadAll(P), "old") << P.toStdString();
    EXPECT_EQ(Files().size(), Old.size()) << Files().join(',').toStdString();  // no transient left behind
  }
}

TEST_F(PrintSheetOutput, ProgressCountsEveryCopy) {
  std::vector<int32_t> Seen;
  TPrintSheetList Sheets;
  // The callback runs once with 0 before the first copy and once after each copy, always with the
  // total copy count.
  ASSERT_TRUE(BuildPrintSheets(*Page, SmallSheet(pcmNone, 4), Sheets, Result, [&](int32_t Done, int32_t Total) {
    EXPECT_EQ(Total, 4);
    Seen.push_back(Done);
    return true;
  }));
  EXPECT_EQ(Seen, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST_F(PrintSheetOutput, UnknownExtensionHasNoWriter) {
  QString Error;
  // A .gif name matches no writer: the result is null and Error carries the reason.
  EXPECT_EQ(CreateSheetWriter(Path("out.gif"), 90, {}, &Error), nullptr);
  EXPECT_FALSE(Error.isEmpty());
}

}  // namespace
}  // namespace mozaro::test
