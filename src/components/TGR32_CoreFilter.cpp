#include "components/TGR32_CoreFilter.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "components/TGR32_FilterCollection.h"
#include "history/LivePosition.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {
// Raised before each filter takes its caption, so the first caption of a run ends in 1.
int32_t GCaptionCounter = 0;
}  // namespace

// ---------------------------------------------------------------- recorded values

namespace detail {

THistoryValue DoubleToHistory(double Value) {
  char Buffer[32];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
  return QString::fromLatin1(Buffer, Result.ptr - Buffer);
}

bool DoubleFromHistory(const THistoryValue& Value, double& Target) {
  const QString* Text = std::get_if<QString>(&Value);
  if (!Text) return false;
  const std::string S = Text->toStdString();
  double V = 0;
  const auto Result = std::from_chars(S.data(), S.data() + S.size(), V);
  if (Result.ec != std::errc() || Result.ptr != S.data() + S.size()) return false;
  Target = V;
  return true;
}

}  // namespace detail

// ---------------------------------------------------------------- construction

TGR32_CoreFilter::TGR32_CoreFilter() {
  ++GCaptionCounter;
  FCaption = CaptionPrefix.toString() + QString::number(GCaptionCounter);
}

TGR32_CoreFilter::~TGR32_CoreFilter() {
  if (FHistory) FHistory->ForgetTarget(this);
}

int32_t TGR32_CoreFilter::CaptionCounter() { return GCaptionCounter; }

const THistoryHandler* TGR32_CoreFilter::Handler() { return THistoryHandlerFor<TGR32_CoreFilter>::Instance(); }

std::unique_ptr<TGR32_CoreFilter> TGR32_CoreFilter::NewInstance() const { return std::make_unique<TGR32_CoreFilter>(); }

void TGR32_CoreFilter::Assign(const TGR32_CoreFilter& Source) {
  if (&Source == this) return;
  TChange Change(*this);
  SetCaption(Source.Caption());
  FDescription = Source.FDescription;
  SetEnable(Source.Enable());
  Change.Commit();
}

void TGR32_CoreFilter::Delete() {
  if (FHistory) {
    // The switch goes off with the deletion; recording it in the same entry lets undo give a
    // filter that was off before its deletion back off, not switched on.
    THistoryChangeScope Change(*FHistory, this, Handler());
    FHistory->RecordValue(this, Handler(), ValueName(DeleteValue), int64_t(0), int64_t(0));
    FHistory->RecordValue(this, Handler(), ValueName(EnableValue), detail::ToHistory(false), detail::ToHistory(FEnable));
    Change.Commit();
  }
  Hide();
  FEnable = false;
  DoOnRebuild();
}

void TGR32_CoreFilter::DoPaint(TGR32_Bitmap&) {}

void TGR32_CoreFilter::GetUsesFile(QStringList&) {}

// ---------------------------------------------------------------- properties

int TGR32_CoreFilter::Index() const { return FFilterCollection ? FFilterCollection->IndexOf(this) : -1; }

int TGR32_CoreFilter::FiltersCount() const { return FFilterCollection ? FFilterCollection->Count() : -1; }

void TGR32_CoreFilter::SetIndex(int Value) {
  const int Current = Index();
  if (Current < 0 || Value == Current) return;
  Value = std::clamp(Value, 0, FiltersCount() - 1);
  if (Value != Current) ChangeIndex(Value);
}

void TGR32_CoreFilter::SetCaption(const QString& Value) {
  if (Value != FCaption) ChangeCaption(Value);
}

void TGR32_CoreFilter::SetEnable(bool Value) {
  if (Value != FEnable) ChangeEnable(Value);
}

namespace {
auto LiveIn(const TGR32_FilterCollection& List) {
  return [&List](int I) { return !List.Items(I).Deleted(); };
}
}  // namespace

void TGR32_CoreFilter::ChangeIndex(int NewIndex) {
  // Recorded as live positions: freeing a deleted filter shifts the indices after it, not these.
  TGR32_FilterCollection& List = *FFilterCollection;
  const int Count = List.Count();
  const int NewLive = LivePositionAfterMove(Count, Index(), NewIndex, LiveIn(List));
  if (FHistory) FHistory->RecordValue(this, Handler(), ValueName(IndexValue), int64_t(NewLive), int64_t(LivePosition()));
  // Storing the entry may have freed filters that could no longer be redone: then the index asked
  // for is stale and the live position decides.
  if (List.Count() != Count) NewIndex = IndexForLivePosition(List.Count(), Index(), NewLive, LiveIn(List));
  List.Move(this, NewIndex);
  DoOnRebuild();
}

int TGR32_CoreFilter::LivePosition() const {
  return FFilterCollection ? mozaro::LivePosition(FFilterCollection->Count(), Index(), LiveIn(*FFilterCollection)) : 0;
}

void TGR32_CoreFilter::MoveToLivePosition(int Target) {
  if (FFilterCollection)
    FFilterCollection->Move(this, IndexForLivePosition(FFilterCollection->Count(), Index(), Target, LiveIn(*FFilterCollection)));
}

void TGR32_CoreFilter::Hide() {
  if (!FDeleted) FHiddenAt = LivePosition();
  FDeleted = true;
}

void TGR32_CoreFilter::Show() {
  // A filter is shown again in the same surroundings it was hidden in (every change between was
  // undone or redone), so its live position then puts it back where it was.
  const bool Was = FDeleted;
  FDeleted = false;
  if (Was) MoveToLivePosition(FHiddenAt);
}

void TGR32_CoreFilter::ChangeCaption(const QString& Value) { ChangeParameter(CaptionValue, FCaption, Value); }

void TGR32_CoreFilter::ChangeEnable(bool Value) { ChangeParameter(EnableValue, FEnable, Value); }

// ---------------------------------------------------------------- notification

void TGR32_CoreFilter::Changing() {
  if (FFilterCollection) FFilterCollection->Changing();
}

void TGR32_CoreFilter::Changed() {
  if (FFilterCollection) FFilterCollection->Changed();
}

void TGR32_CoreFilter::DoOnRebuild() {
  Changing();
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
  Changed();
}

// ---------------------------------------------------------------- persistence

void TGR32_CoreFilter::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Child : Parent) {
    // A malformed value keeps the parameter as it is; the filter's other tags still count.
    try {
      if (Child.Name() == CaptionTag) {
        SetCaption(Child.Value());
      } else if (Child.Name() == EnableTag) {
        SetEnable(Child.ValueInt64() != 0);
      } else {
        LoadSonTagsUnknown(Child);
      }
    } catch (const EConvertError&) {
    }
  }
}

void TGR32_CoreFilter::SaveSonTags(TSonTag& Parent) const {
  Parent.Add(CaptionTag.toString(), FCaption);
  Parent.AddBool(EnableTag.toString(), FEnable);
  SaveSonTagsUnknown(Parent);
}

void TGR32_CoreFilter::LoadSonTagsUnknown(const TSonTag&) {}

void TGR32_CoreFilter::SaveSonTagsUnknown(TSonTag&) const {}

// ---------------------------------------------------------------- history

void TGR32_CoreFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  using enum TGR32_HistoryNoteMode;
  const bool Created = Note.HasValue(ValueName(CreateValue));
  const bool Deleted = Note.HasValue(ValueName(DeleteValue));
  switch (Mode) {
    case hnmUndo:
      // An undone creation hides the filter like a deletion, so that a save after the undo does
      // not keep it (disabled) in the file; the discarded creation frees it later.
      if (Created) {
        FEnable = false;
        Hide();
      }
      if (Deleted) {
        Show();
        FEnable = true;
      }
      break;
    case hnmRedo:
      if (Created) {
        FEnable = true;
        Show();
      }
      if (Deleted) {
        Hide();
        FEnable = false;
      }
      break;
    case hnmApply:
      // The deletion can no longer be undone: the filter goes for good.
      if (Deleted && FFilterCollection) {
        FFilterCollection->Free(this);
        return;
      }
      break;
    case hnmAbout:
      // The creation can no longer be redone.
      if (Created && FFilterCollection) {
        FFilterCollection->Free(this);
        return;
      }
      break;
    default:
      break;
  }
  ReadParameter(Note, CaptionValue, FCaption);
  ReadParameter(Note, EnableValue, FEnable);
  int64_t NewIndex = -1;
  ReadParameter(Note, IndexValue, NewIndex);
  if (NewIndex >= 0 && !FDeleted) MoveToLivePosition(int(NewIndex));
  DoOnRebuild();
}

}  // namespace mozaro
