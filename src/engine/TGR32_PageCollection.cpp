/*
 * Keeps a project's pages in an owned, ordered list and wraps each structural change (add, remove,
 * take, assign) in a Changing/Changed pair through a local scope object. After such a change it
 * passes a rebuild key to the project's refresh event. Pages enter only through CreatePage or Add,
 * which point the page at this collection and record its creation before appending it. Loading
 * creates pages by registered class name, up to a cap, and hands every other tag to an overridable
 * hook; saving skips logically deleted pages.
 */
#include "engine/TGR32_PageCollection.h"

#include <algorithm>
#include <optional>

#include "engine/TGR32_ClassRegister.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {
/// Pages read from one tree at most; the rest of a larger tree is ignored.
constexpr int MaxLoadedPages = 1000;

/// Changing / Changed of the collection as a scope.
class TCollectionChangeScope {
 public:
  TCollectionChangeScope(TGR32_PageCollection& C, TGR32_CorePage* Sender) : FC(C), FSender(Sender) {
    FC.Changing(FSender);
  }
  // Runs on every exit from the scope, a throw included, so each Changing gets its Changed; scopes
  // nest, as when Clear calls Remove.
  ~TCollectionChangeScope() { FC.Changed(FSender); }
  TCollectionChangeScope(const TCollectionChangeScope&) = delete;
  TCollectionChangeScope& operator=(const TCollectionChangeScope&) = delete;

 private:
  TGR32_PageCollection& FC;
  TGR32_CorePage* FSender;
};
}  // namespace

// With a null Owner the history is null, so nothing is recorded, and Rebuild does nothing.
TGR32_PageCollection::TGR32_PageCollection(TGR32_CoreProject* Owner)
    : FHistory(Owner ? &Owner->History() : nullptr), FProject(Owner) {
  TGR32_History::GenName(FHistoryName);
}

TGR32_PageCollection::~TGR32_PageCollection() {
  // No notifications while the collection itself goes away.
  OnChanging = nullptr;
  OnChanged = nullptr;
  while (!FPages.empty()) FPages.pop_back();
}

// An out-of-range index gives null rather than failing, e.g. Items(Count()).
TGR32_CorePage* TGR32_PageCollection::Items(int Index) const {
  return Index >= 0 && Index < Count() ? FPages[size_t(Index)].get() : nullptr;
}

// Compares pointers one by one; null or a foreign page gives -1.
int TGR32_PageCollection::IndexOf(const TGR32_CorePage* Page) const {
  for (size_t I = 0; I < FPages.size(); ++I)
    if (FPages[I].get() == Page) return int(I);
  return -1;
}

// ---------------------------------------------------------------- adding and removing

TGR32_CorePage* TGR32_PageCollection::CreatePage(QStringView ClassName) {
  // A missing entry, an empty factory and a factory that returns null (checked below) all end with
  // null and nothing added.
  const TGR32_ClassRegister::TPageFactory* Factory = TGR32_ClassRegister::FindPageClass(ClassName);
  if (!Factory || !*Factory) return nullptr;
  std::unique_ptr<TGR32_CorePage> Page = (*Factory)(*this);
  if (!Page) return nullptr;
  return &Add(std::move(Page));
}

TGR32_CorePage& TGR32_PageCollection::CreatePage() { return Add(std::make_unique<TGR32_CorePage>(this)); }

TGR32_CorePage& TGR32_PageCollection::Add(std::unique_ptr<TGR32_CorePage> Page) {
  // The reference is taken before the move below, which leaves Page empty.
  TGR32_CorePage& Result = *Page;
  TCollectionChangeScope Scope(*this, &Result);
  // The page points at this collection before it records its creation, and it is appended only
  // after recording.
  Result.FPages = this;
  Result.RecordCreate();
  FPages.push_back(std::move(Page));
  // Runs once the page is in the list, so the rebuild sees it.
  Rebuild(KeyAdd);
  return Result;
}

void TGR32_PageCollection::Remove(TGR32_CorePage* Page) {
  const int Index = IndexOf(Page);
  // An unknown page, or null, changes nothing and sends no notification.
  if (Index < 0) return;
  TCollectionChangeScope Scope(*this, nullptr);
  // The project must never show a freed page.
  if (FProject && FProject->ActivePage() == Page) FProject->SetActivePage(nullptr);
  // Taken out of the vector first, so the list no longer holds the page while it is freed; it is
  // freed inside the Changing/Changed pair and before the rebuild.
  std::unique_ptr<TGR32_CorePage> Freed = std::move(FPages[size_t(Index)]);
  FPages.erase(FPages.begin() + Index);
  Freed.reset();
  Rebuild(KeyRemove);
}

void TGR32_PageCollection::Clear() {
  // An empty list sends no notification at all.
  if (FPages.empty()) return;
  TCollectionChangeScope Scope(*this, nullptr);
  while (!FPages.empty()) Remove(FPages.front().get());
}

void TGR32_PageCollection::Move(int CurIndex, int NewIndex) {
  // Equal or invalid indices do nothing, and no move notifies, rebuilds or records. For pages A,
  // B, C, Move(0, 2) erases A (giving B, C) and inserts it at 2, giving B, C, A.
  if (CurIndex == NewIndex || CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count()) return;
  auto Page = std::move(FPages[size_t(CurIndex)]);
  FPages.erase(FPages.begin() + CurIndex);
  FPages.insert(FPages.begin() + NewIndex, std::move(Page));
}

void TGR32_PageCollection::TakePages(TGR32_PageCollection& Source) {
  // Self-transfer or an empty Source does nothing.
  if (&Source == this || Source.FPages.empty()) return;
  TCollectionChangeScope Scope(*this, nullptr);
  for (std::unique_ptr<TGR32_CorePage>& Page : Source.FPages) {
    Page->FPages = this;
    FPages.push_back(std::move(Page));
  }
  // The moved-from entries are empty pointers, so Source is cleared; all the moved pages share the
  // one rebuild that follows.
  Source.FPages.clear();
  Rebuild(KeyAdd);
}

// ---------------------------------------------------------------- notification

void TGR32_PageCollection::Changing(TGR32_CorePage* Sender) {
  if (OnChanging) OnChanging(Sender);
}

void TGR32_PageCollection::Changed(TGR32_CorePage* Sender) {
  if (OnChanged) OnChanged(Sender);
}

void TGR32_PageCollection::Rebuild(QStringView Key) {
  // The key is copied into a QString for the refresh event.
  if (FProject) FProject->RefreshEvent().Rebuild(Key.toString());
}

// ---------------------------------------------------------------- files and tags

void TGR32_PageCollection::GetUsesFile(QStringList& List) {
  // Deleted pages contribute no files.
  for (const auto& Page : FPages)
    if (!Page->Deleted()) Page->GetUsesFile(List);
}

void TGR32_PageCollection::LoadSonTags(const TSonTag& Parent) {
  int Loaded = 0;
  for (const TSonTag& Tag : Parent) {
    // Unregistered class names, and every tag after MaxLoadedPages pages have been created, go to
    // the unknown-tag hook. Loaded counts only pages actually created: a factory that returns null
    // skips its tag without counting it.
    if (!TGR32_ClassRegister::FindPageClass(Tag.Name()) || Loaded >= MaxLoadedPages) {
      LoadSonTagsUnknown(Tag);
      continue;
    }
    TGR32_CorePage* Page = CreatePage(Tag.Name());
    if (!Page) continue;
    ++Loaded;
    Page->LoadSonTags(Tag);
  }
}

void TGR32_PageCollection::SaveSonTags(TSonTag& Parent) {
  for (const auto& Page : FPages) {
    // Logically deleted pages are not written.
    if (Page->Deleted()) continue;
    TSonTag& Tag = Parent.CreateTag(QString::fromUtf8(Page->ClassName().data(), qsizetype(Page->ClassName().size())));
    Page->SaveSonTags(Tag);
  }
  // Runs after all the pages, so its tags follow theirs.
  SaveSonTagsUnknown(Parent);
}

void TGR32_PageCollection::LoadSonTagsUnknown(const TSonTag&) {}
void TGR32_PageCollection::SaveSonTagsUnknown(TSonTag&) {}

void TGR32_PageCollection::Assign(const TGR32_PageCollection& Source) {
  // Self-assignment is a no-op; otherwise the clear and every recreation fall inside one history
  // change when a history exists.
  if (&Source == this) return;
  TCollectionChangeScope Scope(*this, nullptr);
  std::optional<THistoryChangeScope> Change;
  if (FHistory) Change.emplace(*FHistory, this, nullptr);
  Clear();
  for (const auto& SourcePage : Source.FPages) {
    if (SourcePage->Deleted()) continue;
    const QString ClassName =
        QString::fromUtf8(SourcePage->ClassName().data(), qsizetype(SourcePage->ClassName().size()));
    TGR32_CorePage* Page = CreatePage(ClassName);
    // A class that cannot be created by name falls back to a plain TGR32_CorePage, so each live
    // source page still gets a counterpart.
    if (!Page) Page = &CreatePage();
    Page->Assign(*SourcePage);
  }
  if (Change) Change->Commit();
}

}  // namespace mozaro
