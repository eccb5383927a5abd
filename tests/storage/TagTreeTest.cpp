/*
 * Tests for the TSonTag tree. Children are made with CreateTag under a parent. Two helpers read
 * the child names back, once through range-for iteration and once along the FirstTag/Next sibling
 * chain, so each test can check that both walks agree. The cases cover creation order and
 * duplicate names, deleting and relinking siblings, move construction and move assignment keeping
 * parent links, freeing a very deep chain, the typed writers and readers with the value text they
 * produce, and reading missing or malformed tags.
 */
#include "storage/TSonTag.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace mozaro {
namespace {

// Collects child names through TSonTag's range-for iteration. Comparing the result with
// NamesByNext shows that the container order and the sibling links agree.
std::vector<QString> ChildNames(const TSonTag& Tag) {
  std::vector<QString> Names;
  for (const TSonTag& Child : Tag) Names.push_back(Child.Name());
  return Names;
}

// Follows FirstTag and then Next until nullptr, so a tag with no children gives an empty vector.
std::vector<QString> NamesByNext(const TSonTag& Tag) {
  std::vector<QString> Names;
  for (const TSonTag* T = Tag.FirstTag(); T != nullptr; T = T->Next()) Names.push_back(T->Name());
  return Names;
}

TEST(TSonTag, ChildrenKeepCreationOrderAndDuplicates) {
  TSonTag Root(u"Root"_s);
  EXPECT_EQ(Root.FirstTag(), nullptr);
  // The first "A" is kept by reference so that FindTag and FindLastTag can be checked by identity
  // against the two duplicates.
  TSonTag& A = Root.CreateTag(u"A"_s, u"1"_s);
  Root.CreateTag(u"B"_s);
  TSonTag& A2 = Root.CreateTag(u"A"_s, u"2"_s);
  // Lower-case "a" is a separate name. With it Count is 4, and FindTag(u"b") below must still miss
  // "B", which shows the search is case-sensitive.
  Root.CreateTag(u"a"_s);
  EXPECT_EQ(Root.Count(), 4);
  EXPECT_EQ(A.Parent(), &Root);
  EXPECT_EQ(Root.Parent(), nullptr);
  EXPECT_EQ(Root.Next(), nullptr);
  const std::vector<QString> Expected{u"A"_s, u"B"_s, u"A"_s, u"a"_s};
  EXPECT_EQ(ChildNames(Root), Expected);
  EXPECT_EQ(NamesByNext(Root), Expected);
  // Find is exact (case-sensitive) and takes the first; FindLast takes the last.
  EXPECT_EQ(Root.FindTag(u"A"), &A);
  EXPECT_EQ(Root.FindLastTag(u"A"), &A2);
  EXPECT_EQ(Root.FindTag(u"b"), nullptr);
  // No child was created with an empty name, so an empty search name finds nothing.
  EXPECT_EQ(Root.FindTag(u""), nullptr);
}

TEST(TSonTag, DeleteKeepsSiblingLinksAndRefusesStrangers) {
  TSonTag Root(u"Root"_s);
  // Builds A, B, C, D. Deleting B and then D checks both a middle unlink and a tail unlink.
  for (const char16_t* N : {u"A", u"B", u"C", u"D"}) Root.CreateTag(QString::fromUtf16(N));
  TSonTag Other(u"Other"_s);
  TSonTag& Stranger = Other.CreateTag(u"B"_s);
  // The stranger has the same name "B" but a different parent and is refused, so DeleteTag goes by
  // identity and not by name. The parent itself and nullptr are refused the same way.
  EXPECT_FALSE(Root.DeleteTag(&Stranger));
  EXPECT_FALSE(Root.DeleteTag(nullptr));
  EXPECT_FALSE(Root.DeleteTag(&Root));
  EXPECT_TRUE(Root.DeleteTag(Root.FindTag(u"B")));
  EXPECT_EQ(NamesByNext(Root), (std::vector<QString>{u"A"_s, u"C"_s, u"D"_s}));
  // With B gone, C's Next must lead straight to D.
  EXPECT_EQ(Root.FindTag(u"C")->Next(), Root.FindTag(u"D"));
  EXPECT_TRUE(Root.DeleteTag(Root.FindTag(u"D")));
  // Deleting the last child leaves C as the new tail, with no Next.
  EXPECT_EQ(Root.FindTag(u"C")->Next(), nullptr);
  Root.ClearTags();
  EXPECT_EQ(Root.Count(), 0);
  EXPECT_EQ(Root.FirstTag(), nullptr);
}

TEST(TSonTag, MovedTreesKeepTheirParentLinks) {
  TSonTag Source(u"Root"_s, u"V"_s);
  TSonTag& Child = Source.CreateTag(u"Child"_s);
  Child.CreateTag(u"Grandchild"_s);
  // After the move, the direct children must point at the new object as Parent, while the
  // grandchild keeps pointing at its own parent, which moved along with it.
  TSonTag Moved(std::move(Source));
  EXPECT_EQ(Moved.Name(), u"Root");
  EXPECT_EQ(Moved.FirstTag()->Parent(), &Moved);
  EXPECT_EQ(Moved.FirstTag()->FirstTag()->Parent(), Moved.FirstTag());

  // Move-assigning a subtree into its own ancestor must not free it while it is being read.
  TSonTag& Inner = Moved.FirstTag()->CreateTag(u"Inner"_s, u"x"_s);
  Inner.CreateTag(u"Leaf"_s);
  // Inner lives inside Moved's own tree, so this assignment replaces Moved's old children while
  // Inner's name, value and Leaf child are still being taken from one of them.
  Moved = std::move(Inner);
  EXPECT_EQ(Moved.Name(), u"Inner");
  EXPECT_EQ(Moved.Value(), u"x");
  ASSERT_EQ(Moved.Count(), 1);
  EXPECT_EQ(Moved.FirstTag()->Name(), u"Leaf");
  EXPECT_EQ(Moved.FirstTag()->Parent(), &Moved);

  // Assigning into a child keeps the child's place.
  TSonTag Root(u"R"_s);
  TSonTag& Slot = Root.CreateTag(u"Slot"_s);
  Root.CreateTag(u"After"_s);
  // Assigning a temporary to Slot replaces its contents, and the checks below show that its Parent
  // and its Next sibling stay as they were in Root.
  Slot = TSonTag(u"New"_s);
  EXPECT_EQ(Slot.Parent(), &Root);
  EXPECT_EQ(Slot.Next()->Name(), u"After");
}

TEST(TSonTag, DeepTreesAreFreedWithoutRecursion) {
  // Built in code, a tree has no depth cap; a recursive destructor would overflow the stack.
  auto Root = std::make_unique<TSonTag>(u"Root"_s);
  TSonTag* Tip = Root.get();
  // Each step nests one level deeper and moves Tip to the newest leaf, giving a chain 500000
  // levels deep.
  for (int I = 0; I < 500000; ++I) Tip = &Tip->CreateTag(u"t"_s);
  TSonTag Copy(u"Root"_s);
  // The deep tree has children and Copy has none, so SameTree must say false even though both
  // roots are named "Root".
  EXPECT_FALSE(Root->SameTree(Copy));
  // Destroying the deep root is the real check: it must return without overflowing the stack.
  Root.reset();
}

// B has the value 7, so AddOrdinal writing "7" shows it stores the underlying number and not the
// enumerator's position.
enum class TSample : uint8_t { A = 0, B = 7 };

TEST(TSonTag, TypedHelpersWriteTheFileConventions) {
  TSonTag Root(u"Root"_s);
  Root.AddInt(u"Int"_s, -15);
  Root.AddBool(u"Bool"_s, true);
  Root.AddFloat(u"Float"_s, 0.5f);
  Root.AddColor(u"Color"_s, 0xFFFFFFFF);
  Root.AddOrdinal(u"Enum"_s, TSample::B);
  Root.Add(u"Text"_s, u" as is "_s);
  EXPECT_EQ(Root.FindTag(u"Int")->Value(), u"-15");
  EXPECT_EQ(Root.FindTag(u"Bool")->Value(), u"1");
  // Floats are written with a comma as the decimal separator.
  EXPECT_EQ(Root.FindTag(u"Float")->Value(), u"0,5");
  EXPECT_EQ(Root.FindTag(u"Color")->Value(), u"$FFFFFFFF");
  EXPECT_EQ(Root.FindTag(u"Enum")->Value(), u"7");

  int32_t I = 0;
  bool B = false;
  float F = 0;
  TColor32 C = 0;
  QString S;
  EXPECT_TRUE(Root.ReadInt(u"Int", I));
  EXPECT_TRUE(Root.ReadBool(u"Bool", B));
  EXPECT_TRUE(Root.ReadFloat(u"Float", F));
  EXPECT_TRUE(Root.ReadColor(u"Color", C));
  EXPECT_TRUE(Root.ReadString(u"Text", S));
  EXPECT_EQ(I, -15);
  EXPECT_TRUE(B);
  // 0.5 is exact in binary, so exact equality holds after the text round trip.
  EXPECT_EQ(F, 0.5f);
  EXPECT_EQ(C, 0xFFFFFFFFu);
  EXPECT_EQ(S, u" as is ");
}

TEST(TSonTag, TT09_ReadersLeaveDefaultsForMissingTagsAndThrowOnMalformedOnes) {
  TSonTag Root(u"Root"_s);
  Root.Add(u"Width"_s, u"12"_s);
  // Both tags are named Width, and ReadInt must return the later value, 34.
  Root.Add(u"Width"_s, u"34"_s);  // TT-09: the later duplicate wins, as sequential setters would
  Root.Add(u"Bad"_s, u"12abc"_s);
  int32_t Height = 600;
  // A missing tag makes ReadInt return false and leaves the prior value, 600, untouched.
  EXPECT_FALSE(Root.ReadInt(u"Height", Height));
  EXPECT_EQ(Height, 600);
  int32_t Width = 0;
  EXPECT_TRUE(Root.ReadInt(u"Width", Width));
  EXPECT_EQ(Width, 34);
  int32_t Bad = 5;
  // "12abc" is not a whole integer, so ReadInt throws EConvertError. Bad still holds 5 afterwards,
  // which shows nothing was written before the throw.
  EXPECT_THROW(Root.ReadInt(u"Bad", Bad), EConvertError);
  EXPECT_EQ(Bad, 5);
  // ValueFloat on the same malformed text throws as well.
  EXPECT_THROW((void)Root.FindTag(u"Bad")->ValueFloat(), EConvertError);
}

}  // namespace
}  // namespace mozaro
