// Text blocks: fonts, measuring, fitting, setters with history, tags and style collections.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "components/GlyphOutline.h"
#include "components/TGR32_Text.h"
#include "components/TGR32_TextCollection.h"
#include "history/TGR32_History.h"
#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"
#include "GuiEnvironment.h"

namespace mozaro {
namespace {

// Qt's font engine needs a QGuiApplication; the whole test program gets one (offscreen).
[[maybe_unused]] ::testing::Environment* const GuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::TGuiEnvironment);

// Arial's (and so Liberation Sans's) published metrics, in ems: the advance widths of
// H, e, l, o and the ascent and descent of the horizontal header.
constexpr double EmH = 1479.0 / 2048, Eme = 1139.0 / 2048, Eml = 455.0 / 2048, Emo = 1139.0 / 2048;
// Ascent plus descent is the unscaled line height: (1854 + 434) / 2048 ≈ 1.117 em, about 111.7 px
// at FontHeight 100.
constexpr double EmAscent = 1854.0 / 2048, EmDescent = 434.0 / 2048;
// (1479 + 1139 + 2 × 455 + 1139) / 2048 = 4667 / 2048 ≈ 2.279 em, so "Hello" is about 227.9 px
// wide at FontHeight 100.
constexpr double EmHello = EmH + Eme + 2 * Eml + Emo;

/// A text with the contour off, solid black, at FontHeight 100.
void Plain(TGR32_Text& T, const QString& Text) {
  // Every measuring test scales the em constants by this 100, so a different height here would
  // break their expected values.
  T.SetFontHeight(100);
  // With the contour off, only glyph metrics enter CallSize; FullSizeAddsTheStrokeWidth turns it
  // back on to isolate the stroke's share.
  T.SetContureEnable(false);
  T.SetFillMode(TGR32_TextFillMode::tfmSolid);
  T.SetText(Text);
}

// The em constants hold only if a request for Arial lands on Liberation Sans, and Styled's second
// line needs that face to carry Cyrillic.
TEST(TextFont, ArialResolvesToTheMetricCompatibleLiberationSans) {
  // Without outlines, every size below would be meaningless, so this stops the test instead of
  // reporting metric mismatches.
  ASSERT_TRUE(GlyphOutline::Available());
  const QFont F = GlyphOutline::MakeFont("Arial", 100, {});
  EXPECT_EQ(QFontInfo(F).family(), "Liberation Sans");
  EXPECT_TRUE(QFontMetricsF(F).inFont(QChar(0x041F)));  // Cyrillic Pe
}

// ---------------------------------------------------------------- measuring

TEST(TextMeasure, LineWidthAndHeightFollowTheFontMetrics) {
  TGR32_Text T;
  Plain(T, "Hello");
  float W = 0, H = 0;
  // The final false asks for the size without FontScale; true applies it.
  T.CallSize(W, H, false);
  EXPECT_NEAR(W, 100 * EmHello, 1.0);
  EXPECT_NEAR(H, 100 * (EmAscent + EmDescent), 1.0);
}

TEST(TextMeasure, LinesStackByLineHeightDescentAndOffset) {
  // Each later line adds q + g + its descent below the previous line's bottom: the baselines
  // stand q + descent + g apart (q + descent with offset 0).
  for (const float Offset : {0.0f, -0.25f, 0.5f}) {
    SCOPED_TRACE(Offset);
    TGR32_Text One, Three;
    Plain(One, "Hello");
    Plain(Three, "Hello\nHello\nHello");
    One.SetCoreLineOffset(Offset);
    Three.SetCoreLineOffset(Offset);
    float W1 = 0, H1 = 0, W3 = 0, H3 = 0;
    One.CallSize(W1, H1, false);
    Three.CallSize(W3, H3, false);
    // The three lines are the same word, so extra lines never widen the block.
    EXPECT_FLOAT_EQ(W3, W1);
    // Descent is 100 × 434 / 2048 ≈ 21.2 px, so two extra lines add about 2 × 121.2 = 242.4 at
    // offset 0, 192.4 at −0.25 and 342.4 at 0.5.
    EXPECT_NEAR(H3 - H1, 2 * (100 + 100 * Offset + 100 * EmDescent), 1.0);
  }
}

TEST(TextMeasure, ScaleAppliesOnlyWhenScaled) {
  TGR32_Text T;
  Plain(T, "Hello\nHello");
  float W = 0, H = 0, SW = 0, SH = 0;
  T.CallSize(W, H, false);
  // Scale (2, 0.5) doubles the width and halves the height of the whole two-line block, breaks
  // included.
  T.SetFontScale({2, 0.5f});
  T.CallSize(SW, SH, true);
  EXPECT_NEAR(SW, 2 * W, 0.01);
  EXPECT_NEAR(SH, H / 2, 0.01);
  float UW = 0, UH = 0;
  // The scale stays stored, yet an unscaled measure must match the first one exactly, not merely
  // nearly.
  T.CallSize(UW, UH, false);
  EXPECT_EQ(UW, W);
  EXPECT_EQ(UH, H);
}

TEST(TextMeasure, SkewWidensTheLineByTheLeanOfItsHeight) {
  TGR32_Text T;
  Plain(T, "H");
  float W = 0, H = 0, KW = 0, KH = 0;
  T.CallSize(W, H, false);
  // A skew X of 0.5 on a line about 111.7 px tall adds about 55.9 px of width and leaves the
  // height alone.
  T.SetFontSkew({0.5f, 0});
  T.CallSize(KW, KH, false);
  // The box leans by half its height: the ascent to the right, the descent to the left.
  EXPECT_NEAR(KW - W, 0.5 * 100 * (EmAscent + EmDescent), 1.0);
  EXPECT_NEAR(KH, H, 0.01);
}

TEST(TextMeasure, BlankTextIsOneSpaceLine) {
  // A null string, spaces only, and breaks with a tab all count as blank.
  for (const QString& Text : {QString(), QString("   "), QString("\n\t\r\n")}) {
    SCOPED_TRACE(Text.toStdString());
    TGR32_Text T;
    Plain(T, "x");
    T.SetText(Text);
    // Blank text turns into one line holding one space, so the block keeps a width above zero and
    // a full line's height.
    EXPECT_EQ(T.Lines(), QStringList{" "});
    float W = 0, H = 0;
    T.CallSize(W, H, false);
    EXPECT_GT(W, 0);
    EXPECT_NEAR(H, 100 * (EmAscent + EmDescent), 1.0);
  }
  // A newly constructed text is already in that blank state before any setter runs.
  TGR32_Text Fresh;
  EXPECT_EQ(Fresh.Lines(), QStringList{" "});
}

TEST(TextMeasure, LineBreaksOfEveryKindSplitAndAFinalOneAddsNoLine) {
  TGR32_Text T;
  // CRLF, a lone CR and a lone LF each end a line; the trailing LF closes "d" without opening a
  // fifth, empty line.
  T.SetText("a\r\nb\rc\nd\n");
  EXPECT_EQ(T.Lines(), (QStringList{"a", "b", "c", "d"}));
  // Two breaks in a row keep the empty line between them, unlike a final break.
  T.SetText("a\n\nb");
  EXPECT_EQ(T.Lines(), (QStringList{"a", "", "b"}));
}

TEST(TextMeasure, FullSizeAddsTheStrokeWidth) {
  TGR32_Text T;
  Plain(T, "Hello");
  T.SetContureEnable(true);
  T.SetContureLength(5);
  // Scale Y 2 makes the scaled font height 200, which changes the stroke only when the scaled size
  // is asked for.
  T.SetFontScale({1, 2});
  float W = 0, H = 0, FW = 0, FH = 0;
  T.CallSize(W, H, false);
  T.FullSize(FW, FH, false);
  EXPECT_FLOAT_EQ(FW - W, 5);  // 5 % of the unscaled height 100
  EXPECT_FLOAT_EQ(FH - H, 5);
  T.CallSize(W, H, true);
  T.FullSize(FW, FH, true);
  EXPECT_FLOAT_EQ(FW - W, 10);  // 5 % of the scaled height 200
  // With the contour off, FullSize gives exactly CallSize, even with the scale applied.
  T.SetContureEnable(false);
  T.FullSize(FW, FH, true);
  EXPECT_EQ(FW, W);
}

// ---------------------------------------------------------------- fitting

float UnscaledWidth(TGR32_Text& T, float FontHeight) {
  // The height is put back afterwards, so the probes of F and F + 2 below leave the fitted height
  // as they found it.
  const float Keep = T.FontHeight();
  T.SetFontHeight(FontHeight);
  float W = 0, H = 0;
  T.CallSize(W, H, false);
  T.SetFontHeight(Keep);
  return W;
}

// With heights stepping down by 2 from 100: width 200 gives 86 (86 × 2.279 ≈ 196, 88 × 2.279 ≈
// 200.5), and 227, just under 227.9, forces at least one step, to 98.
TEST(TextFit, FontWidthTakesTheLargestStepOfTwoThatFits) {
  for (const float Width : {200.0f, 120.0f, 60.0f, 227.0f}) {
    SCOPED_TRACE(Width);
    TGR32_Text T;
    Plain(T, "Hello");
    T.AdaptiveFontWidth(Width, 100);
    const float F = T.FontHeight();
    // The chosen height must be a whole number of steps of 2 below the start.
    EXPECT_EQ(std::fmod(100 - F, 2.0f), 0.0f);
    EXPECT_LE(UnscaledWidth(T, F), Width);
    EXPECT_GT(UnscaledWidth(T, F + 2), Width);
  }
}

TEST(TextFit, FontWidthStopsAtItsLowerBound) {
  // A width nothing fits into, and a huge start: both end, at the bound, without looping on.
  for (const float Height : {100.0f, 1.0e6f, 0.5f}) {
    SCOPED_TRACE(Height);
    TGR32_Text T;
    Plain(T, "Hello");
    T.AdaptiveFontWidth(0, Height);
    EXPECT_EQ(T.FontHeight(), TGR32_Text::MinFontHeight);
  }
  TGR32_Text T;
  Plain(T, "Hello");
  // Hello fits 100 px at a height of about 100 / 2.279 ≈ 43.9, so a search from 10⁶ must come all
  // that way down and stop at the last step that fits.
  T.AdaptiveFontWidth(100, 1.0e6f);  // a width that a small font fits: found from far above
  EXPECT_LE(UnscaledWidth(T, T.FontHeight()), 100);
  EXPECT_GT(UnscaledWidth(T, T.FontHeight() + 2), 100);
}

TEST(TextFit, FontHeightBringsTheBlockToTheHeightWhateverTheLineCount) {
  for (const QString& Text : {QString("Hello"), QString("Hello\nWorld"), QString("a\nb\nc\nd")}) {
    SCOPED_TRACE(Text.toStdString());
    TGR32_Text T;
    Plain(T, Text);
    // The block, not each line, goes to 300 px; one line needs a height of about 300 / 1.117 ≈
    // 268.5, giving a tolerance of about 2.1 px.
    T.AdaptiveFontHeight(1000, 300);
    float W = 0, H = 0;
    T.CallSize(W, H, false);
    // Glyphs come at whole pixel sizes, so the height lands within a pixel size's share.
    EXPECT_NEAR(H, 300, 300 / T.FontHeight() + 1);
  }
}

// A rectangle within a pixel of the scaled size counts as already fitting, so height and scale
// stay at their defaults.
TEST(TextFit, RectOnePixelOffIsKeptAsItIs) {
  TGR32_Text T;
  Plain(T, "Hello\nWorld");
  float W = 0, H = 0;
  T.CallSize(W, H, true);
  // Rounding first keeps the two offsets at exactly one pixel from the measured size.
  const float RW = std::round(W) + 1, RH = std::round(H) - 1;
  const TFloatRect R{10, 20, 10 + RW, 20 + RH};
  EXPECT_EQ(T.AdaptiveRect(R, false), R);
  EXPECT_EQ(T.FontHeight(), 100);
  EXPECT_EQ(T.FontScale(), (TFloatPoint{1, 1}));
}

TEST(TextFit, RectStretchedFillsTheRectangle) {
  TGR32_Text T;
  Plain(T, "Hello\nWorld");
  int Notified = 0;
  T.OnRebuild = [&](TGR32_Text&) { ++Notified; };
  const TFloatRect R{0, 0, 600, 150};
  // Fitting without keeping proportions (false) sets width and height separately, so both the
  // scaled size and the returned rectangle come within a pixel of 600 × 150.
  const TFloatRect Result = T.AdaptiveRect(R, false);
  float W = 0, H = 0;
  T.CallSize(W, H, true);
  EXPECT_NEAR(W, 600, 1.0);
  EXPECT_NEAR(H, 150, 1.0);
  EXPECT_NEAR(Result.Width(), 600, 1.0);
  EXPECT_NEAR(Result.Height(), 150, 1.0);
  EXPECT_EQ(Notified, 0);  // fitting is part of drawing: nothing to report
}

TEST(TextFit, RectProportionalShrinksUntilTheWidestLineFitsAndCentres) {
  TGR32_Text T;
  Plain(T, "Hello");
  const TFloatRect R{100, 100, 250, 400};  // 150 wide: the 100 px font is too wide
  // A proportional fit keeps the scale at 1:1 and lowers the height until Hello's 2.279 em fits
  // 150 px (about 65.8 high), then centres the result on the rectangle's centre (175, 250).
  const TFloatRect Result = T.AdaptiveRect(R, true);
  EXPECT_EQ(T.FontScale(), (TFloatPoint{1, 1}));
  EXPECT_LE(Result.Width(), 151);
  EXPECT_GT(Result.Width(), 140);
  EXPECT_NEAR((Result.Left + Result.Right) / 2, 175, 0.01);
  EXPECT_NEAR((Result.Top + Result.Bottom) / 2, 250, 0.01);
}

TEST(TextFit, RectTooSmallForAnyFontStopsAtTheBound) {
  TGR32_Text T;
  // Twelve lines cannot fit 4 × 3 px at any height; the fit must still end with finite
  // coordinates, centred on x = 2.
  Plain(T, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl");
  const TFloatRect Result = T.AdaptiveRect({0, 0, 4, 3}, true);
  EXPECT_GE(T.FontHeight(), TGR32_Text::MinFontHeight);
  EXPECT_TRUE(std::isfinite(Result.Left) && std::isfinite(Result.Right));
  EXPECT_NEAR((Result.Left + Result.Right) / 2, 2, 0.01);
}

TEST(TextFit, MirroredRectGivesAMirroredResult) {
  TGR32_Text T;
  Plain(T, "Hello");
  // With Left above Right and Top above Bottom, the result stays flipped both ways and is not
  // normalised.
  const TFloatRect Result = T.AdaptiveRect({250, 400, 100, 100}, true);
  EXPECT_GT(Result.Left, Result.Right);
  EXPECT_GT(Result.Top, Result.Bottom);
}

// ---------------------------------------------------------------- setters and history

struct TSetterCase {
  // Passed to SCOPED_TRACE, so a failure names its property.
  const char* Name;
  // Sets a value different from the default; the loop applies it twice to show that an unchanged
  // value records nothing.
  std::function<void(TGR32_Text&)> Set;
  // Renders the property as a string, so properties of every type compare through the same loop.
  std::function<std::string(const TGR32_Text&)> Get;
};

// std::to_string prints six decimals, so these strings hide float differences smaller than that.
std::string Str(float V) { return std::to_string(V); }
std::string Str(TFloatPoint P) { return Str(P.X) + "," + Str(P.Y); }

TEST(TextHistory, EverySetterUndoesAndRedoes) {
  const std::vector<TSetterCase> Cases = {
      {"FontName", [](TGR32_Text& T) { T.SetFontName("DejaVu Serif"); },
       [](const TGR32_Text& T) { return T.FontName().toStdString(); }},
      {"FontHeight", [](TGR32_Text& T) { T.SetFontHeight(37.5f); },
       [](const TGR32_Text& T) { return Str(T.FontHeight()); }},
      {"FontStyle",
       [](TGR32_Text& T) {
         T.SetFontStyle({TFontStyle::fsBold, TFontStyle::fsStrikeOut});
       },
       [](const TGR32_Text& T) { return std::to_string(T.FontStyle().Bits()); }},
      {"FontScale",
       [](TGR32_Text& T) {
         T.SetFontScale({1.5f, 0.75f});
       },
       [](const TGR32_Text& T) { return Str(T.FontScale()); }},
      {"FontSkew",
       [](TGR32_Text& T) {
         T.SetFontSkew({0.2f, 0.1f});
       },
       [](const TGR32_Text& T) { return Str(T.FontSkew()); }},
      {"CoreAngle", [](TGR32_Text& T) { T.SetCoreAngle(30); }, [](const TGR32_Text& T) { return Str(T.CoreAngle()); }},
      {"CoreLineOffset", [](TGR32_Text& T) { T.SetCoreLineOffset(0.1f); },
       [](const TGR32_Text& T) { return Str(T.CoreLineOffset()); }},
      {"CoreHAlign", [](TGR32_Text& T) { T.SetCoreHAlign(TGR32_TextHAlign::tahRight); },
       [](const TGR32_Text& T) { return std::to_string(int(T.CoreHAlign())); }},
      {"CoreVAlign", [](TGR32_Text& T) { T.SetCoreVAlign(TGR32_TextVAlign::tavTop); },
       [](const TGR32_Text& T) { return std::to_string(int(T.CoreVAlign())); }},
      {"FillMode", [](TGR32_Text& T) { T.SetFillMode(TGR32_TextFillMode::tfmTexture); },
       [](const TGR32_Text& T) { return std::to_string(int(T.FillMode())); }},
      {"FillSolid", [](TGR32_Text& T) { T.SetFillSolid(0x80FF0000); },
       [](const TGR32_Text& T) { return std::to_string(T.FillSolid()); }},
      {"ContureEnable", [](TGR32_Text& T) { T.SetContureEnable(false); },
       [](const TGR32_Text& T) { return std::to_string(T.ContureEnable()); }},
      {"ContureLength", [](TGR32_Text& T) { T.SetContureLength(12); },
       [](const TGR32_Text& T) { return Str(T.ContureLength()); }},
      {"ContureColor", [](TGR32_Text& T) { T.SetContureColor(0xFF00FF00); },
       [](const TGR32_Text& T) { return std::to_string(T.ContureColor()); }},
      {"Text", [](TGR32_Text& T) { T.SetText("one\ntwo"); },
       [](const TGR32_Text& T) { return T.Text().toStdString() + "|" + T.Lines().join('|').toStdString(); }},
  };
  // A fresh history and text for each case keep notes and notification counts from leaking between
  // properties.
  for (const TSetterCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGR32_History History;
    History.SetEnable(true);
    TGR32_Text T(&History);
    EXPECT_EQ(History.Count(), 0);  // construction records nothing
    int Notified = 0;
    T.OnRebuild = [&](TGR32_Text&) { ++Notified; };
    const std::string Before = C.Get(T);
    C.Set(T);
    const std::string After = C.Get(T);
    // A value equal to the default would prove nothing; the ASSERT ends the whole test rather than
    // checking the history.
    ASSERT_NE(Before, After);
    EXPECT_EQ(History.Count(), 1);
    EXPECT_EQ(Notified, 1);
    C.Set(T);  // the same value again: nothing
    EXPECT_EQ(History.Count(), 1);
    EXPECT_EQ(Notified, 1);
    History.Undo();
    EXPECT_EQ(C.Get(T), Before);
    History.Redo();
    EXPECT_EQ(C.Get(T), After);
    // Undo and Redo each notify once: 1 after the set, still 1 after the repeat, then 2 and 3.
    EXPECT_EQ(Notified, 3);
  }
}

// One note per point setter, with X and Y stored under separate keys built from HistoryName and
// the property name.
TEST(TextHistory, PointsAreRecordedAsTwoKeys) {
  TGR32_History History;
  History.SetEnable(true);
  TGR32_Text T(&History);
  T.SetFontScale({2, 1});
  T.SetFontSkew({0.2f, 0.1f});
  ASSERT_EQ(History.Count(), 2);
  const TGR32_HistoryNote& Scale = History.Notes(0);
  EXPECT_TRUE(Scale.HasValue(T.HistoryName() + ".FontScale.X"));
  EXPECT_TRUE(Scale.HasValue(T.HistoryName() + ".FontScale.Y"));
  const TGR32_HistoryNote& Skew = History.Notes(1);
  EXPECT_TRUE(Skew.HasValue(T.HistoryName() + ".FontSkew.X"));
  EXPECT_TRUE(Skew.HasValue(T.HistoryName() + ".FontSkew.Y"));
}

// The first Undo brings back "abc"; the second returns to the blank state, which reads as the
// single-space line and not as an empty list.
TEST(TextHistory, UndoingTextBackToBlankGivesTheBlankLine) {
  TGR32_History History;
  History.SetEnable(true);
  TGR32_Text T(&History);
  T.SetText("abc");
  T.SetText("");
  History.Undo();
  EXPECT_EQ(T.Lines(), QStringList{"abc"});
  History.Undo();
  EXPECT_EQ(T.Lines(), QStringList{" "});
  History.Redo();
  History.Redo();
  EXPECT_EQ(T.Lines(), QStringList{" "});
}

// Gives most properties a value other than the default, including Cyrillic text and a radial
// gradient, so a copy or round trip shows when one is lost.
TGR32_Text& Styled(TGR32_Text& T) {
  T.SetFontName("DejaVu Sans");
  T.SetFontHeight(55);
  T.SetFontStyle({TFontStyle::fsItalic});
  T.SetFontScale({1.25f, 0.8f});
  T.SetFontSkew({0.2f, 0.1f});
  T.SetCoreAngle(-15);
  T.SetCoreLineOffset(0.125f);
  T.SetCoreHAlign(TGR32_TextHAlign::tahLeft);
  T.SetCoreVAlign(TGR32_TextVAlign::tavBottom);
  T.SetFillMode(TGR32_TextFillMode::tfmSolid);
  T.SetFillSolid(0xFF112233);
  T.SetContureEnable(false);
  T.SetContureLength(7.5f);
  T.SetContureColor(0xFF445566);
  T.SetText("Line one\nСтрока два");
  T.FillGradient().SetStyle(TGR32_GradientStyle::gsRadialC);
  return T;
}

TEST(TextAssign, AssignIsOneUndoStepAndCopiesEverything) {
  TGR32_Text Source;
  Styled(Source);
  TGR32_History History;
  History.SetEnable(true);
  TGR32_Text T(&History);
  // This snapshot lets the test check that one Undo restores the whole tag tree, not only some
  // fields.
  TSonTag Initial("t");
  T.SaveSonTags(Initial);
  // Assign copies many fields but records them as a single history note.
  T.Assign(Source);
  EXPECT_EQ(History.Count(), 1);
  TSonTag A("t"), B("t");
  T.SaveSonTags(A);
  Source.SaveSonTags(B);
  EXPECT_TRUE(A.SameTree(B));
  History.Undo();
  TSonTag Undone("t");
  T.SaveSonTags(Undone);
  EXPECT_TRUE(Undone.SameTree(Initial));
}

TEST(TextAssign, AssignStyleKeepsHeightScaleAndText) {
  TGR32_Text Source;
  Styled(Source);
  TGR32_Text T;
  T.SetText("mine");
  T.AssignStyle(Source);
  EXPECT_EQ(T.Text(), "mine");
  // Source's height 55 and scale 1.25 × 0.8 are not taken: the height ends at 10 and the scale at
  // 1:1.
  EXPECT_EQ(T.FontHeight(), 10);
  EXPECT_EQ(T.FontScale(), (TFloatPoint{1, 1}));
  EXPECT_EQ(T.FontName(), "DejaVu Sans");
  EXPECT_EQ(T.FontSkew(), (TFloatPoint{0.2f, 0.1f}));
  EXPECT_EQ(T.ContureColor(), 0xFF445566u);
  EXPECT_EQ(T.FillGradient().Style(), TGR32_GradientStyle::gsRadialC);
}

// ---------------------------------------------------------------- tags and files

TEST(TextTags, RoundTripKeepsEveryValue) {
  // Save, load and save again must give an identical tree; the two direct checks cover a point and
  // the non-ASCII lines.
  TGR32_Text Source;
  Styled(Source);
  TSonTag First("Text");
  Source.SaveSonTags(First);
  TGR32_Text Loaded;
  Loaded.LoadSonTags(First);
  EXPECT_EQ(Loaded.FontSkew(), (TFloatPoint{0.2f, 0.1f}));
  EXPECT_EQ(Loaded.Lines(), (QStringList{"Line one", "Строка два"}));
  TSonTag Second("Text");
  Loaded.SaveSonTags(Second);
  EXPECT_TRUE(First.SameTree(Second));
}

// Fixes the tag order and the encodings of a default text: a decimal comma, colours as "$" plus
// eight hex digits, and enums as integers.
TEST(TextTags, WrittenInTheDocumentedOrderAndEncoding) {
  TGR32_Text T;
  TSonTag Root("Text");
  T.SaveSonTags(Root);
  QStringList Names;
  for (const TSonTag& C : Root) Names.append(C.Name());
  EXPECT_EQ(Names, (QStringList{"FontName", "FontHeight", "FontStyle", "FontScale", "FontSkew", "CoreAngle",
                                "CoreLineOffset", "CoreHAlign", "CoreVAlign", "FillMode", "FillSolid", "FillGradient",
                                "FillTexture", "ContureEnable", "ContureLength", "ContureColor", "Text"}));
  EXPECT_EQ(Root.FindTag(u"FontName")->Value(), "Arial");
  EXPECT_EQ(Root.FindTag(u"CoreLineOffset")->Value(), "-0,25");
  EXPECT_EQ(Root.FindTag(u"FillSolid")->Value(), "$FF000000");
  EXPECT_EQ(Root.FindTag(u"ContureColor")->Value(), "$FF1A1A1A");
  EXPECT_EQ(Root.FindTag(u"FillMode")->Value(), "1");
}

TEST(TextTags, LoadingTakesLowStyleBitsAndPointsFromZero) {
  TSonTag Root("Text");
  // Bits 0, 1 and 8 are set; only the low style bits are read, so bit 8 is dropped.
  Root.Add("FontStyle", "259");  // 256 + 3: bold and italic
  Root.CreateTag("FontScale").Add("X", "2,5");
  Root.Add("Unknown", "x");
  TGR32_Text T;
  T.LoadSonTags(Root);
  EXPECT_EQ(T.FontStyle(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
  // A point missing Y loads Y as 0, not the default 1, and the unknown tag is skipped without
  // error.
  EXPECT_EQ(T.FontScale(), (TFloatPoint{2.5f, 0}));
}

// A value that is not a number raises EConvertError out of LoadSonTags and is not silently
// skipped.
TEST(TextTags, MalformedNumberThrowsTheConversionError) {
  TSonTag Root("Text");
  Root.Add("FontHeight", "ten");
  TGR32_Text T;
  EXPECT_THROW(T.LoadSonTags(Root), EConvertError);
}

// The save goes into a subfolder "Text" that does not yet exist inside the new temporary folder,
// and the root holds one "Text" child per item.
TEST(TextCollection, FileRoundTripAndRoot) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Name = Dir.filePath("Text/Text.son");
  TGR32_Text A, B;
  Styled(A);
  B.SetText("second");
  TGR32_TextCollection C;
  C.Add(A);
  C.Add(B);
  ASSERT_TRUE(C.SaveSon(Name));
  TSonTag Root;
  ASSERT_TRUE(LoadSonFile(Name, Root));
  EXPECT_EQ(Root.Name(), "TGR32_TextCollection");
  EXPECT_EQ(Root.Count(), 2);
  EXPECT_EQ(Root.Items(0).Name(), "Text");

  TGR32_TextCollection Loaded;
  Loaded.Add(B);
  // Loading with true replaces the items, so B is dropped and only the file's two remain.
  ASSERT_TRUE(Loaded.LoadSon(Name, true));
  ASSERT_EQ(Loaded.Count(), 2);
  TSonTag X("t"), Y("t");
  Loaded.Items(0).SaveSonTags(X);
  A.SaveSonTags(Y);
  EXPECT_TRUE(X.SameTree(Y));
  // Loading with false appends: 2 + 2 = 4.
  ASSERT_TRUE(Loaded.LoadSon(Name, false));
  EXPECT_EQ(Loaded.Count(), 4);
}

// A root with another name, a collection whose second item has a malformed height, and a missing
// file all fail. Even the bad file's first, readable item is not kept.
TEST(TextCollection, UnreadableFilesAddNothingAndClearingComesFirst) {
  QTemporaryDir Dir;
  const QString Other = Dir.filePath("other.son");
  const QString Bad = Dir.filePath("bad.son");
  TSonTag R1("Gradient");
  R1.CreateTag("Text").Add("FontHeight", "12");
  ASSERT_TRUE(SaveSonFile(Other, R1));
  TSonTag R2("TGR32_TextCollection");
  R2.CreateTag("Text").Add("FontHeight", "12");
  R2.CreateTag("Text").Add("FontHeight", "1,2,3");
  ASSERT_TRUE(SaveSonFile(Bad, R2));
  for (const QString& File : {Other, Bad, Dir.filePath("missing.son")}) {
    SCOPED_TRACE(File.toStdString());
    TGR32_TextCollection C;
    TGR32_Text T;
    C.Add(T);
    EXPECT_FALSE(C.LoadSon(File, false));
    EXPECT_EQ(C.Count(), 1);  // kept when not clearing
    EXPECT_FALSE(C.LoadSon(File, true));
    EXPECT_EQ(C.Count(), 0);  // emptied first, even when nothing can be read
  }
}

// Add stores a copy with no history and returns it. IndexOf and Remove match by address, so the
// original is not found and removing it does nothing.
TEST(TextCollection, AddCopiesRemoveFrees) {
  TGR32_Text T;
  T.SetText("x");
  TGR32_TextCollection C;
  TGR32_Text& Copy = C.Add(T);
  EXPECT_NE(&Copy, &T);
  EXPECT_EQ(Copy.Text(), "x");
  EXPECT_EQ(Copy.History(), nullptr);
  EXPECT_EQ(C.IndexOf(&Copy), 0);
  EXPECT_EQ(C.IndexOf(&T), -1);
  C.Remove(&T);
  EXPECT_EQ(C.Count(), 1);
  C.Remove(&Copy);
  EXPECT_EQ(C.Count(), 0);
}

}  // namespace
}  // namespace mozaro
