// What the component classes' property tables tell dialogs: names, kinds, defaults and ranges.
#include <gtest/gtest.h>

#include <QString>

#include "components/TGR32_FrameBitmap.h"
#include "components/TGR32_Gradient.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_Text.h"
#include "history/TPropertyTable.h"

namespace mozaro {
namespace {

/// The row of Infos whose tag is Tag (fails the test when there is none).
template <typename Infos>
TPropertyInfo InfoOf(const Infos& All, QStringView Tag) {
  for (const TPropertyInfo& I : All)
    if (I.Tag == Tag) return I;
  ADD_FAILURE() << "no row for " << Tag.toString().toStdString();
  return {};
}

TEST(ComponentPropertyTables, DialogsAreOfferedTheSettersRanges) {
  struct TCase {
    TPropertyInfo Info;
    TPropertyKind Kind;
    double Default, Min, Max;
  };
  using enum TPropertyKind;
  const auto G = Properties::Infos(TGR32_Gradient::PropertyTable());
  const auto F = Properties::Infos(TGR32_FrameBitmap::PropertyTable());
  const auto S = Properties::Infos(TGR32_Shape::PropertyTable());
  const auto T = Properties::Infos(TGR32_Text::PropertyTable());
  const TCase Cases[] = {
      {InfoOf(G, u"Style"), pkOrdinal, 10, 0, GradientStyleCount - 1},
      {InfoOf(G, u"Angle"), pkFloat, 0, 0, 360},
      {InfoOf(F, u"Types"), pkOrdinal, 0, 0, 1},
      {InfoOf(S, u"FillMode"), pkOrdinal, 0, 0, 2},
      {InfoOf(S, u"ContureType"), pkOrdinal, 0, 0, 2},
      {InfoOf(T, u"CoreHAlign"), pkOrdinal, 1, 0, 2},
      {InfoOf(T, u"FillMode"), pkOrdinal, 1, 0, 2},
      {InfoOf(T, u"ContureLength"), pkFloat, 5, 0, TGR32_Text::MaxContureLength},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Info.Tag.toString().toStdString());
    EXPECT_EQ(C.Info.Kind, C.Kind);
    EXPECT_EQ(C.Info.Default, C.Default);
    EXPECT_TRUE(C.Info.Range.Bounded);
    EXPECT_EQ(C.Info.Range.Min, C.Min);
    EXPECT_EQ(C.Info.Range.Max, C.Max);
    // Offered only: files keep odd values, so no setter of these clamps.
    EXPECT_FALSE(C.Info.Range.Clamped);
  }
  // Shift has no upper bound; its setter's lower limit is not a range of the table.
  EXPECT_FALSE(InfoOf(G, u"Shift").Range.Bounded);
  EXPECT_EQ(InfoOf(S, u"FillSolid").Kind, pkColor);
  EXPECT_EQ(InfoOf(T, u"Text").Kind, pkText);
}

// The engine sets the default font at start, possibly after texts were made: new texts and the
// table's description follow the current default, not the one of the first text.
TEST(ComponentPropertyTables, TextFontDefaultsFollowTheEngine) {
  const QString OldName = TGR32_Text::DefaultFontName();
  const float OldHeight = TGR32_Text::DefaultFontHeight();
  TGR32_Text Before;
  Before.SetText(QStringLiteral("made before"));
  TGR32_Text::SetDefaultFontName(QStringLiteral("Liberation Serif"));
  TGR32_Text::SetDefaultFontHeight(37);

  TGR32_Text After;
  EXPECT_EQ(After.FontName(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(After.FontHeight(), 37);
  EXPECT_EQ(Before.FontName(), OldName);
  EXPECT_EQ(InfoOf(Properties::Infos(TGR32_Text::PropertyTable()), u"FontHeight").Default, 37);

  TGR32_Text::SetDefaultFontName(OldName);
  TGR32_Text::SetDefaultFontHeight(OldHeight);
}

}  // namespace
}  // namespace mozaro
