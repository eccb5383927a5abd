/*
 * Tests the rebuild event's key collection. Each distinct key raised by Rebuild is kept once, in
 * first-seen order, while Count counts every call. DoRebuild passes them to the Event handler once
 * and then clears them. A disabled event holds its keys back, and the keys are cleared even when
 * the handler throws.
 */
#include "engine/TGR32_RebuildEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace mozaro {
namespace {

TEST(RebuildEvent, CollectsDistinctKeysInOrderAndCountsEveryCall) {
  TGR32_RebuildEvent E;
  QStringList Seen;
  int Calls = 0;
  E.Event = [&](TGR32_RebuildEvent& Sender) {
    ++Calls;
    Seen = Sender.Keys();
    EXPECT_TRUE(Sender.IsKey(u"Layer.Angle"));
    // Four Rebuild calls reached the handler but only three distinct keys, so Count counts calls,
    // not keys.
    EXPECT_EQ(Sender.Count(), 4);
  };
  E.Rebuild("Layer.Angle");
  E.Rebuild("Page.FillType");
  E.Rebuild("Layer.Angle");
  // An empty key is kept like any other key.
  E.Rebuild("");
  E.DoRebuild();
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Seen, (QStringList{"Layer.Angle", "Page.FillType", ""}));
  EXPECT_EQ(E.Count(), 0);
  EXPECT_FALSE(E.IsKey(u"Layer.Angle"));
  E.DoRebuild();  // nothing raised since: no call
  EXPECT_EQ(Calls, 1);
}

TEST(RebuildEvent, DisabledKeepsKeysAndThrowingHandlerStillClears) {
  TGR32_RebuildEvent E;
  int Calls = 0;
  E.Event = [&](TGR32_RebuildEvent&) {
    ++Calls;
    throw std::runtime_error("refresh failed");
  };
  E.SetEnable(false);
  E.Rebuild("A");
  E.DoRebuild();
  EXPECT_EQ(Calls, 0);
  EXPECT_TRUE(E.IsKey(u"A"));
  E.SetEnable(true);
  EXPECT_THROW(E.DoRebuild(), std::runtime_error);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(E.Count(), 0);
  EXPECT_TRUE(E.Keys().isEmpty());
}

}  // namespace
}  // namespace mozaro
