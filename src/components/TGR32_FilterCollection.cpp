/*
 * Owns an ordered list of filters. It adopts each one by giving it the collection's history, a
 * fresh history name and, when it has none, a listener that reports its changes back. Structural
 * changes (add, remove, move) and filter changes reach the owning layer through Rebuild, Changing
 * and Changed, except while the collection is being destroyed. Painting runs the enabled filters
 * in list order over one buffer. Assign and loading rebuild the list through Create, so each added
 * filter is recorded as a creation.
 */
#include "components/TGR32_FilterCollection.h"

#include <algorithm>
#include <optional>

#include <QDir>
#include <QFileInfo>

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FilterRegister.h"
#include "raster/EGR32_QvoException.h"
#include "storage/SonFile.h"
#include "storage/TSonTag.h"

namespace mozaro {

// ---------------------------------------------------------------- construction

TGR32_FilterCollection::TGR32_FilterCollection(TGR32_FilterOwner* Owner) : FLayer(Owner) {
  // The history is taken from the layer once; a collection without a layer has none, and its
  // filters record nothing.
  if (FLayer) FHistory = FLayer->History();
  if (FHistory) TGR32_History::GenName(FHistoryName);
}

TGR32_FilterCollection::~TGR32_FilterCollection() {
  // Set before Clear, so the Rebuild of each removal does not reach a layer that may be going
  // away.
  FDestroying = true;
  Clear();
}

int TGR32_FilterCollection::IndexOf(const TGR32_CoreFilter* Filter) const {
  for (size_t I = 0; I < FFilters.size(); ++I)
    if (FFilters[I].get() == Filter) return int(I);
  return -1;
}

TGR32_CoreFilter& TGR32_FilterCollection::Create(std::unique_ptr<TGR32_CoreFilter> Filter) {
  // A null filter, or one that already belongs to a collection, is refused.
  if (!Filter || Filter->FFilterCollection)
    throw EGR32_QvoException("Bad constructor from \"TGR32_CoreFilter.Create\"");
  TGR32_CoreFilter& F = *Filter;
  F.FFilterCollection = this;
  F.FHistory = FHistory;
  F.FHistoryName.clear();
  // Any name from an earlier collection is discarded; a new one is generated only with a history.
  if (FHistory) TGR32_History::GenName(F.FHistoryName);
  F.FDeleted = false;
  // Adding: the filter reports its changes to the collection unless it has a listener.
  if (!F.OnRebuild) {
    // The lambda captures this, so Remove unbinds it before handing the filter out;
    // FBoundByCollection ensures that a listener set by others is never cleared.
    F.OnRebuild = [this](TGR32_CoreFilter&) { Rebuild(FilterRebuildKey); };
    F.FBoundByCollection = true;
  }
  FFilters.push_back(std::move(Filter));
  Rebuild(AddKey);
  // Recorded under the filter's ".Create" name, so undo and a discarded creation reach the
  // filter's HistoryApply.
  if (FHistory)
    FHistory->RecordValue(&F, TGR32_CoreFilter::Handler(), F.ValueName(TGR32_CoreFilter::CreateValue), int64_t(0),
                          int64_t(0));
  F.DoOnRebuild();
  return F;
}

TGR32_CoreFilter* TGR32_FilterCollection::Create(QStringView ClassName) {
  const TGR32_FilterClass* Class = FindFilterClass(ClassName);
  // An unknown class name gives null rather than an exception; LoadSonTags relies on this.
  if (!Class) return nullptr;
  return &Create(Class->Create());
}

std::unique_ptr<TGR32_CoreFilter> TGR32_FilterCollection::Remove(TGR32_CoreFilter* Filter) {
  const int I = IndexOf(Filter);
  if (I < 0) return nullptr;
  std::unique_ptr<TGR32_CoreFilter> Result = std::move(FFilters[size_t(I)]);
  FFilters.erase(FFilters.begin() + I);
  Result->FFilterCollection = nullptr;
  // Only the collection's own listener is removed; one set elsewhere stays with the filter.
  if (Result->FBoundByCollection) {
    Result->OnRebuild = nullptr;
    Result->FBoundByCollection = false;
  }
  Rebuild(RemoveKey);
  return Result;
}

void TGR32_FilterCollection::Free(TGR32_CoreFilter* Filter) {
  // Gone goes out of scope here, which destroys the filter.
  std::unique_ptr<TGR32_CoreFilter> Gone = Remove(Filter);
  // The filter's destructor makes the history forget it, so no note calls it again.
}

void TGR32_FilterCollection::Clear() {
  while (!FFilters.empty()) Free(FFilters.front().get());
}

void TGR32_FilterCollection::Move(TGR32_CoreFilter* Filter, int NewIndex) {
  const int I = IndexOf(Filter);
  // Unknown filters and targets outside 0 … Count − 1 are ignored without clamping.
  if (I < 0 || NewIndex < 0 || NewIndex >= Count() || NewIndex == I) return;
  auto First = FFilters.begin();
  // With A B C D, moving D (index 3) to 1 rotates indices 1 … 3 into A D B C; moving B (1) to 3
  // rotates indices 1 … 3 into A C D B.
  if (NewIndex < I)
    std::rotate(First + NewIndex, First + I, First + I + 1);
  else
    std::rotate(First + I, First + I + 1, First + NewIndex + 1);
  Rebuild(MoveKey);
}

// ---------------------------------------------------------------- owner

void TGR32_FilterCollection::Changing() {
  if (FLayer && !FDestroying) FLayer->Changing();
}

void TGR32_FilterCollection::Changed() {
  if (FLayer && !FDestroying) FLayer->Changed();
}

void TGR32_FilterCollection::Rebuild(QStringView Key) {
  if (FLayer && !FDestroying) FLayer->RebuildFilters(Key);
}

// ---------------------------------------------------------------- work

void TGR32_FilterCollection::DoPaint(TGR32_Bitmap& Buffer) {
  for (size_t I = 0; I < FFilters.size(); ++I) {
    // Progress is reported once per filter, including disabled ones, so the count matches the list
    // length.
    if (FLayer) FLayer->RenderedProgress();
    // Deleted filters are disabled, so they are skipped here too.
    if (FFilters[I]->Enable()) FFilters[I]->DoPaint(Buffer);
  }
}

void TGR32_FilterCollection::GetUsesFile(QStringList& List) {
  for (const auto& F : FFilters) F->GetUsesFile(List);
}

void TGR32_FilterCollection::Assign(const TGR32_FilterCollection& Source) {
  if (&Source == this) return;
  std::optional<THistoryChangeScope> Scope;
  // Clear and every Create and Assign below fall into a single history change.
  if (FHistory) Scope.emplace(*FHistory);
  Clear();
  for (const auto& S : Source.FFilters) {
    // NewInstance gives a default filter of the source's class; Create adopts it before Assign
    // copies its settings.
    TGR32_CoreFilter& F = Create(S->NewInstance());
    F.Assign(*S);
  }
  if (Scope) Scope->Commit();
}

// ---------------------------------------------------------------- persistence

bool TGR32_FilterCollection::LoadSon(const QString& Name, bool Clear) {
  // Clearing happens before the file is read, so a failed load with Clear set leaves the
  // collection empty.
  if (Clear) this->Clear();
  TSonTag Root;
  if (!LoadSonFile(Name, RootTag.toString(), Root)) return false;
  LoadSonTags(Root);
  return true;
}

bool TGR32_FilterCollection::SaveSon(const QString& Name, QString* Error) const {
  // The name says where the preset goes, even into a folder that does not exist yet.
  const QString Folder = QFileInfo(Name).absolutePath();
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(Folder)) {
    if (Error) *Error = QStringLiteral("cannot create the folder %1").arg(Folder);
    return false;
  }
  TSonTag Root(RootTag.toString());
  SaveSonTags(Root);
  return SaveSonFile(Name, Root, Error);
}

void TGR32_FilterCollection::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Child : Parent) {
    // Each child's tag name is a filter class name; children naming no known class go to the hook.
    if (TGR32_CoreFilter* F = Create(QStringView(Child.Name())))
      F->LoadSonTags(Child);
    else
      LoadSonTagsUnknown(Child);
  }
}

void TGR32_FilterCollection::SaveSonTags(TSonTag& Parent) const {
  for (const auto& F : FFilters) {
    // Deleted filters stay in the list until the history drops them, but they are not saved.
    if (F->Deleted()) continue;
    const std::string_view Name = F->ClassName();
    F->SaveSonTags(Parent.CreateTag(QString::fromLatin1(Name.data(), qsizetype(Name.size()))));
  }
  SaveSonTagsUnknown(Parent);
}

void TGR32_FilterCollection::LoadSonTagsUnknown(const TSonTag&) {}

void TGR32_FilterCollection::SaveSonTagsUnknown(TSonTag&) const {}

}  // namespace mozaro
