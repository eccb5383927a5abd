// Page format sizes in release and design mode, and its undoable setters.
#include <gtest/gtest.h>

#include "engine/TGR32_PageFormat.h"
#include "history/TGR32_History.h"

namespace mozaro {
namespace {

using enum TGR32_PageFormatUnits;
using enum TGR32_PageFormatOrientation;

TEST(PageFormat, OriginalSizeConvertsUnitsThroughInches) {
  struct TCase {
    float W, H;
    TGR32_PageFormatUnits Units;
    float Dpi;
    TGR32_PageFormatOrientation Orientation;
    TPoint Expected;
  };
  const TCase Cases[] = {
      {800, 600, pfuPx, 96, pfoLandscape, {800, 600}},
      {800, 600, pfuPx, 96, pfoPortrait, {600, 800}},
      // Pixels do not depend on the resolution.
      {800, 600, pfuPx, 300, pfoLandscape, {800, 600}},
      // A4: 210 mm = 8.2677 in → 2480.3 px at 300 dpi; 297 mm → 3507.9.
      {210, 297, pfuMm, 300, pfoLandscape, {2480, 3508}},
      {210, 297, pfuMm, 300, pfoPortrait, {3508, 2480}},
      {21, 29.7f, pfuCm, 300, pfoLandscape, {2480, 3508}},
      {4, 6, pfuInch, 150, pfoLandscape, {600, 900}},
      // Sizes that cannot be pixel counts become 0 rather than garbage.
      {-5, 600, pfuPx, 96, pfoLandscape, {0, 600}},
  };
  for (const TCase& C : Cases) {
    TGR32_PageFormat F;
    F.SetWidth(C.W);
    F.SetHeight(C.H);
    F.SetUnits(C.Units);
    F.SetQuality(C.Dpi);
    F.SetOrientation(C.Orientation);
    const TPoint S = F.OriginalSize();
    EXPECT_EQ(S.X, C.Expected.X) << C.W << " x " << C.H << " units " << int(C.Units);
    EXPECT_EQ(S.Y, C.Expected.Y) << C.W << " x " << C.H << " units " << int(C.Units);
  }
}

TEST(PageFormat, OriginalSizeAtAnotherResolutionAndHugeSizesAreBounded) {
  TGR32_PageFormat F;
  F.SetUnits(pfuMm);
  F.SetWidth(210);
  F.SetHeight(297);
  F.SetQuality(300);
  EXPECT_EQ(F.OriginalSize(150).X, 1240);
  EXPECT_EQ(F.OriginalSize(0).X, 2480);  // 0: the format's own
  // A0 at 2400 dpi would be 79 000 px wide: brought inside the page limits, aspect kept.
  F.SetWidth(841);
  F.SetHeight(1189);
  F.SetQuality(2400);
  const TPoint S = F.OriginalSize();
  EXPECT_LE(S.X, 32767);
  EXPECT_LE(S.Y, 32767);
  EXPECT_LE(int64_t(S.X) * S.Y, int64_t(268'435'456));
  EXPECT_NEAR(double(S.Y) / S.X, 1189.0 / 841.0, 0.01);
}

TEST(PageFormat, DesignSizeFitsTheAspectIntoAShareOfTheScreen) {
  TGR32_PageFormat F;
  // Box 60 × (1920 div 100) by 60 × (1200 div 100) = 1140 × 720.
  EXPECT_EQ(F.DisignSize(60, {1920, 1200}), (TPoint{960, 720}));
  F.SetOrientation(pfoPortrait);
  EXPECT_EQ(F.DisignSize(60, {1920, 1200}), (TPoint{720, 960}));
  // Units do not matter, only the aspect.
  F.SetOrientation(pfoLandscape);
  F.SetUnits(pfuMm);
  F.SetWidth(297);
  F.SetHeight(210);
  const TPoint D = F.DisignSize(100, {1920, 1200});
  EXPECT_EQ(D.X, 1697);  // 297:210 fitted into 1900 × 1200 by height: 1200 · 297 / 210
  EXPECT_EQ(D.Y, 1200);
}

TEST(PageFormat, EachSetterIsOneUndoStepAndNotifies) {
  TGR32_History History;
  History.SetEnable(true);
  TGR32_PageFormat F(&History);
  int Notified = 0;
  F.OnRebuild = [&](TGR32_PageFormat&) { ++Notified; };
  F.SetWidth(800);  // unchanged: nothing
  EXPECT_EQ(History.Count(), 0);
  EXPECT_EQ(Notified, 0);
  F.SetWidth(1000);
  F.SetUnits(pfuCm);
  F.SetOrientation(pfoPortrait);
  EXPECT_EQ(History.Count(), 3);
  EXPECT_EQ(Notified, 3);
  History.Undo();
  EXPECT_EQ(F.Orientation(), pfoLandscape);
  History.Undo();
  EXPECT_EQ(F.Units(), pfuPx);
  History.Undo();
  EXPECT_EQ(F.Width(), 800);
  EXPECT_EQ(Notified, 6);
  History.Redo();
  EXPECT_EQ(F.Width(), 1000);
}

}  // namespace
}  // namespace mozaro
