/*
 * Implements a tree of named string values in which each tag owns its children through unique_ptr,
 * and each child records its parent and its position in the parent's list. Next and DeleteTag rely
 * on those two fields, so every operation that moves or removes children renumbers them, either
 * through AdoptChildren or through the loop in DeleteTag. Destruction and SameTree walk the tree
 * with explicit stacks instead of recursion. The Read* helpers take the last child of a given name
 * and return false, with Target untouched, when there is none.
 */
#include "storage/TSonTag.h"

#include <cassert>
#include <utility>

namespace mozaro {

// ---- construction ----

TSonTag::TSonTag(QString Name, QString Value) : FName(std::move(Name)), FValue(std::move(Value)) {}

TSonTag::TSonTag(TSonTag&& Source) noexcept
    : FName(std::move(Source.FName)), FValue(std::move(Source.FValue)), FTags(std::move(Source.FTags)) {
  // The moved-from vector is cleared explicitly so that Source is left with no children whatever
  // the move left behind.
  Source.FTags.clear();
  // The children taken over still point at Source; this repoints them here.
  AdoptChildren();
}

TSonTag& TSonTag::operator=(TSonTag&& Source) noexcept {
  if (&Source == this) return *this;
#ifndef NDEBUG
  // Moving an ancestor into its own descendant would leave the ancestor owning itself, so debug
  // builds stop there.
  for (const TSonTag* T = FParent; T != nullptr; T = T->FParent) assert(T != &Source && "moving an ancestor into its descendant");
#endif
  // Source may be one of our own descendants: keep the old children alive until its parts are taken.
  std::vector<std::unique_ptr<TSonTag>> Old = std::move(FTags);
  FName = std::move(Source.FName);
  FValue = std::move(Source.FValue);
  FTags = std::move(Source.FTags);
  Source.FTags.clear();
  AdoptChildren();
  return *this;
}

TSonTag::~TSonTag() {
  // Freed without recursion: a tree built in code has no depth cap.
  std::vector<std::unique_ptr<TSonTag>> Pending = std::move(FTags);
  while (!Pending.empty()) {
    std::unique_ptr<TSonTag> Tag = std::move(Pending.back());
    Pending.pop_back();
    // A tag's children are moved onto Pending before the tag is destroyed, so its unique_ptr
    // destructor meets an empty vector and never recurses.
    for (std::unique_ptr<TSonTag>& Child : Tag->FTags) Pending.push_back(std::move(Child));
    Tag->FTags.clear();
  }
}

void TSonTag::AdoptChildren() {
  for (size_t I = 0; I < FTags.size(); ++I) {
    FTags[I]->FParent = this;
    // FIndex must equal the real position, or Next and DeleteTag would act on the wrong sibling.
    FTags[I]->FIndex = I;
  }
}

// ---- children ----

TSonTag& TSonTag::CreateTag(QString Name, QString Value) {
  auto Tag = std::make_unique<TSonTag>(std::move(Name), std::move(Value));
  Tag->FParent = this;
  Tag->FIndex = FTags.size();
  FTags.push_back(std::move(Tag));
  return *FTags.back();
}

TSonTag* TSonTag::FirstTag() const { return FTags.empty() ? nullptr : FTags.front().get(); }

TSonTag* TSonTag::Next() const {
  // A root, and the last child of its parent, have no next tag.
  if (FParent == nullptr || FIndex + 1 >= FParent->FTags.size()) return nullptr;
  return FParent->FTags[FIndex + 1].get();
}

TSonTag* TSonTag::FindTag(QStringView Name) const {
  for (const std::unique_ptr<TSonTag>& Tag : FTags) {
    if (Tag->FName == Name) return Tag.get();
  }
  return nullptr;
}

TSonTag* TSonTag::FindLastTag(QStringView Name) const {
  // Scans from the end so that the last of several same-named children wins; every Read* helper
  // depends on this.
  for (auto It = FTags.rbegin(); It != FTags.rend(); ++It) {
    if ((*It)->FName == Name) return It->get();
  }
  return nullptr;
}

void TSonTag::ClearTags() {
  // The children are destroyed when Old goes out of scope, by which time FTags is already empty.
  std::vector<std::unique_ptr<TSonTag>> Old = std::move(FTags);
  FTags.clear();
}

bool TSonTag::DeleteTag(const TSonTag* Tag) {
  // The tag must really be our child at its recorded index; a null, foreign or stale pointer gives
  // false and changes nothing.
  if (Tag == nullptr || Tag->FParent != this || Tag->FIndex >= FTags.size() || FTags[Tag->FIndex].get() != Tag) {
    return false;
  }
  const size_t Index = Tag->FIndex;
  // Removed keeps the tag alive until the function returns. The tags after Index shift down by one
  // and are renumbered.
  std::unique_ptr<TSonTag> Removed = std::move(FTags[Index]);
  FTags.erase(FTags.begin() + std::ptrdiff_t(Index));
  for (size_t I = Index; I < FTags.size(); ++I) FTags[I]->FIndex = I;
  return true;
}

bool TSonTag::SameTree(const TSonTag& Other) const {
  // Names, values and child counts are compared pair by pair, children in order. Parents and
  // positions are not compared, so a subtree can equal a whole tree.
  std::vector<std::pair<const TSonTag*, const TSonTag*>> Pending{{this, &Other}};
  while (!Pending.empty()) {
    auto [A, B] = Pending.back();
    Pending.pop_back();
    if (A->FName != B->FName || A->FValue != B->FValue || A->FTags.size() != B->FTags.size()) return false;
    for (size_t I = 0; I < A->FTags.size(); ++I) Pending.emplace_back(A->FTags[I].get(), B->FTags[I].get());
  }
  return true;
}

// ---- reading children's values ----

bool TSonTag::ReadString(QStringView Name, QString& Target) const {
  // The last child of that name supplies the value, as in the other Read* helpers.
  const TSonTag* Tag = FindLastTag(Name);
  if (Tag == nullptr) return false;
  Target = Tag->FValue;
  return true;
}

bool TSonTag::ReadInt(QStringView Name, int32_t& Target) const {
  const TSonTag* Tag = FindLastTag(Name);
  if (Tag == nullptr) return false;
  Target = Tag->ValueInt();
  return true;
}

bool TSonTag::ReadInt64(QStringView Name, int64_t& Target) const {
  const TSonTag* Tag = FindLastTag(Name);
  if (Tag == nullptr) return false;
  Target = Tag->ValueInt64();
  return true;
}

bool TSonTag::ReadBool(QStringView Name, bool& Target) const {
  const TSonTag* Tag = FindLastTag(Name);
  if (Tag == nullptr) return false;
  Target = Tag->ValueBool();
  return true;
}

bool TSonTag::ReadFloat(QStringView Name, float& Target) const {
  const TSonTag* Tag = FindLastTag(Name);
  if (Tag == nullptr) return false;
  Target = Tag->ValueFloat();
  return true;
}

bool TSonTag::ReadColor(QStringView Name, TColor32& Target) const {
  const TSonTag* Tag = FindLastTag(Name);
  if (Tag == nullptr) return false;
  Target = Tag->ValueColor();
  return true;
}

}  // namespace mozaro
