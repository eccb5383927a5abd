/*
 * Holds the five shadow values described by PropertyTable, whose rows drive setting, assigning,
 * undo and redo, loading and saving alike. The setters hand a row and value to Properties::Set.
 * ChangeProperty records the new and old value in the history under the shadow's generated name,
 * stores the value and reports through OnRebuild. Undo and redo write values back by that same
 * name. Drawing clamps length and blur before passing them to the bitmap.
 */
#include "engine/TGR32_SoftShadow.h"

#include "components/TGR32_Bitmap.h"
#include "storage/TSonTag.h"

#include <algorithm>

namespace mozaro {

namespace {
const THistoryHandler* Handler() { return THistoryHandlerFor<TGR32_SoftShadow>::Instance(); }
template <std::size_t I>
const auto& Row() {
  return Properties::Row<TGR32_SoftShadow, I>();
}
}  // namespace

TGR32_SoftShadow::TGR32_SoftShadow(TGR32_History* History) : FHistory(History) {
  Properties::SetDefaults(*this, PropertyTable());
  // The generated name prefixes every recorded value, so each shadow's notes stay apart in a
  // shared history.
  if (FHistory) TGR32_History::GenName(FHistoryName);
}

TGR32_SoftShadow::~TGR32_SoftShadow() {
  // Lets the history drop its notes that refer to this object.
  if (FHistory) FHistory->ForgetTarget(this);
}

void TGR32_SoftShadow::Assign(const TGR32_SoftShadow& Source) {
  if (&Source == this) return;
  auto Apply = [&] { Properties::AssignAll(Source, PropertyTable(), [this](const auto& R, auto V) { Properties::Set(*this, R, V); }); };
  if (FHistory) {
    // All five assignments go into one history change, so one undo restores them together.
    THistoryChangeScope Change(*FHistory);
    Apply();
    Change.Commit();
  } else {
    Apply();
  }
}

// ---------------------------------------------------------------- setters

void TGR32_SoftShadow::SetEnable(bool Value) { Properties::Set(*this, Row<0>(), Value); }
void TGR32_SoftShadow::SetAngle(float Value) { Properties::Set(*this, Row<1>(), Value); }
void TGR32_SoftShadow::SetLength(float Value) { Properties::Set(*this, Row<2>(), Value); }
void TGR32_SoftShadow::SetSmooth(float Value) { Properties::Set(*this, Row<3>(), Value); }
void TGR32_SoftShadow::SetColor(TColor32 Value) { Properties::Set(*this, Row<4>(), Value); }

template <typename V>
void TGR32_SoftShadow::ChangeProperty(const TProperty<TGR32_SoftShadow, V>& Row, V Value) {
  // Row.Field is a pointer to member; Field aliases the stored value.
  V& Field = this->*(Row.Field);
  // Recorded before the store, so the old value still comes from Field.
  if (FHistory)
    FHistory->RecordValue(this, Handler(), HistoryValueName(FHistoryName, Row.Name), ToHistoryValue(Value),
                          ToHistoryValue(Field));
  Field = Value;
  DoOnRebuild();
}

void TGR32_SoftShadow::ChangeEnable(bool Value) { ChangeProperty(Row<0>(), Value); }
void TGR32_SoftShadow::ChangeAngle(float Value) { ChangeProperty(Row<1>(), Value); }
void TGR32_SoftShadow::ChangeLength(float Value) { ChangeProperty(Row<2>(), Value); }
void TGR32_SoftShadow::ChangeSmooth(float Value) { ChangeProperty(Row<3>(), Value); }
void TGR32_SoftShadow::ChangeColor(TColor32 Value) { ChangeProperty(Row<4>(), Value); }

void TGR32_SoftShadow::DoOnRebuild() {
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
}

// Example: Length 250 is drawn as 100, Length -250 as -100, and Smooth -3 as 0.
void TGR32_SoftShadow::Draw(TGR32_Bitmap& Bitmap) const {
  // Stored as read; drawn within bounds, so a file cannot make the bitmap grow without limit.
  if (FEnable)
    Bitmap.DrawShadow(FColor, std::clamp(FLength, -MaxLength, MaxLength), FAngle, std::clamp(FSmooth, 0.0f, MaxSmooth));
}

// ---------------------------------------------------------------- history

void TGR32_SoftShadow::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  // Only undo and redo write values back; any other mode just reports.
  if (Mode == TGR32_HistoryNoteMode::hnmUndo || Mode == TGR32_HistoryNoteMode::hnmRedo)
    Properties::ApplyNote(*this, PropertyTable(), Note, FHistoryName);
  DoOnRebuild();
}

// ---------------------------------------------------------------- persistence

void TGR32_SoftShadow::LoadSonTags(const TSonTag& Parent) {
  const auto Set = [this](const auto& R, auto V) { Properties::Set(*this, R, V); };
  // Tags that match no table row go to the virtual hook, so a derived class can read its own.
  for (const TSonTag& Tag : Parent)
    if (!Properties::LoadTag(PropertyTable(), Tag, Set)) LoadSonTagsUnknown(Tag);
}

void TGR32_SoftShadow::SaveSonTags(TSonTag& Parent) {
  Properties::SaveTags(*this, PropertyTable(), Parent);
  SaveSonTagsUnknown(Parent);
}

// Both hooks do nothing here; a derived class overrides them.
void TGR32_SoftShadow::LoadSonTagsUnknown(const TSonTag&) {}
void TGR32_SoftShadow::SaveSonTagsUnknown(TSonTag&) {}

}  // namespace mozaro
