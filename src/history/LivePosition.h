// Positions among the live (not logically deleted) items of an ordered list.
//
// Moves are recorded as live positions, not list indices: a deleted item stays in its list while an
// entry may bring it back and is freed when the entry goes, which shifts every index after it but
// no live position. The functions take the list's size and a predicate telling whether the item at
// an index is live; "moving" means taking the item out and inserting it at the new index.
#pragma once

namespace mozaro {

/// Number of live items before the item at Cur.
template <typename IsLive>
int LivePosition(int Count, int Cur, IsLive Live) {
  int Result = 0;
  for (int I = 0; I < Cur && I < Count; ++I)
    if (Live(I)) ++Result;
  return Result;
}

/// The live position the item at Cur would have after being moved to index NewIndex.
template <typename IsLive>
int LivePositionAfterMove(int Count, int Cur, int NewIndex, IsLive Live) {
  int Result = 0;
  for (int I = 0, Rest = 0; I < Count && Rest < NewIndex; ++I) {
    if (I == Cur) continue;
    if (Live(I)) ++Result;
    ++Rest;
  }
  return Result;
}

/// The index to move the item at Cur to so that Target live items come before it: Cur when they
/// already do, otherwise right after the Target-th live item of the others (0 for Target 0, the
/// last index when there are fewer).
template <typename IsLive>
int IndexForLivePosition(int Count, int Cur, int Target, IsLive Live) {
  if (Cur < 0 || Cur >= Count) return Cur;
  if (LivePosition(Count, Cur, Live) == Target) return Cur;
  if (Target <= 0) return 0;
  int Seen = 0;
  for (int I = 0, Rest = 0; I < Count; ++I) {
    if (I == Cur) continue;
    if (Live(I) && ++Seen == Target) return Rest + 1;
    ++Rest;
  }
  return Count - 1;
}

}  // namespace mozaro
