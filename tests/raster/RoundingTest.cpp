/*
 * Checks that Round sends exact halves to the even neighbour, that Div and Trunc round toward
 * zero, that TSet places each flag at the bit of its ordinal, and that rectangle intersection and
 * normalisation behave as expected.
 */
#include "raster/Rounding.h"
#include "raster/TSet.h"
#include "raster/Geometry.h"

#include <gtest/gtest.h>

namespace mozaro {
namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double In;
    int32_t Out;
  };
  // 2.4999 and 2.5001 show that only exact halves go to the even neighbour.
  for (Case C : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
                 {2480.3149, 2480}}) {
    EXPECT_EQ(Round(C.In), C.Out) << C.In;
  }
  // −3.5 becomes −3, toward zero, not −4.
  EXPECT_EQ(Div(-7, 2), -3);
  EXPECT_EQ(Trunc(-2.7), -2);
}

// C skips ordinal 2, so its bit is 3, not 2.
enum class TFlag : uint8_t { A = 0, B = 1, C = 3 };

TEST(TSet, BitsFollowOrdinals) {
  TSet<TFlag> S{TFlag::A, TFlag::C};
  EXPECT_EQ(S.Bits(), 0b1001u);
  EXPECT_TRUE(S.Contains(TFlag::C));
  EXPECT_FALSE(S.Contains(TFlag::B));
  // Removing A (bit 0) and adding B (bit 1) leaves bits 1 and 3.
  S.Exclude(TFlag::A).Include(TFlag::B);
  EXPECT_EQ(S, TSet<TFlag>::FromBits(0b1010));
}

TEST(Geometry, IntersectionOfDisjointRectsIsEmpty) {
  // Right edges are exclusive, so rectangles that only touch at x = 10 share nothing.
  EXPECT_TRUE(IntersectRect(MakeRect(0, 0, 10, 10), MakeRect(10, 0, 20, 10)).IsEmpty());
  EXPECT_EQ(IntersectRect(MakeRect(0, 0, 10, 10), MakeRect(5, -5, 20, 5)), MakeRect(5, 0, 10, 5));
  EXPECT_EQ(NormalizedRect(TFloatRect{10, 20, 0, 5}), (TFloatRect{0, 5, 10, 20}));
}

}  // namespace
}  // namespace mozaro
