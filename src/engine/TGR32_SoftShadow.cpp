#include "engine/TGR32_SoftShadow.h"

#include "components/TGR32_Bitmap.h"
#include "storage/TSonTag.h"

#include <algorithm>

namespace mozaro {

namespace {
const THistoryHandler* Handler() { return THistoryHandlerFor<TGR32_SoftShadow>::Instance(); }
}  // namespace

TGR32_SoftShadow::TGR32_SoftShadow(TGR32_History* History) : FHistory(History) {
  if (FHistory) TGR32_History::GenName(FHistoryName);
}

TGR32_SoftShadow::~TGR32_SoftShadow() {
  if (FHistory) FHistory->ForgetTarget(this);
}

void TGR32_SoftShadow::Assign(const TGR32_SoftShadow& Source) {
  if (&Source == this) return;
  auto Apply = [&] {
    SetEnable(Source.FEnable);
    SetAngle(Source.FAngle);
    SetLength(Source.FLength);
    SetSmooth(Source.FSmooth);
    SetColor(Source.FColor);
  };
  if (FHistory) {
    THistoryChangeScope Change(*FHistory);
    Apply();
    Change.Commit();
  } else {
    Apply();
  }
}

// ---------------------------------------------------------------- setters

void TGR32_SoftShadow::SetEnable(bool Value) {
  if (Value != FEnable) ChangeEnable(Value);
}
void TGR32_SoftShadow::SetAngle(float Value) {
  if (Value != FAngle) ChangeAngle(Value);
}
void TGR32_SoftShadow::SetLength(float Value) {
  if (Value != FLength) ChangeLength(Value);
}
void TGR32_SoftShadow::SetSmooth(float Value) {
  if (Value != FSmooth) ChangeSmooth(Value);
}
void TGR32_SoftShadow::SetColor(TColor32 Value) {
  if (Value != FColor) ChangeColor(Value);
}

template <typename V, typename F>
void TGR32_SoftShadow::Record(QStringView Property, const V& NewValue, F& Field) {
  if (FHistory) FHistory->RecordValue(this, Handler(), HistoryValueName(FHistoryName, Property), NewValue, Field);
  Field = NewValue;
  DoOnRebuild();
}

void TGR32_SoftShadow::ChangeEnable(bool Value) { Record(EnableValue, Value, FEnable); }
void TGR32_SoftShadow::ChangeAngle(float Value) { Record(AngleValue, Value, FAngle); }
void TGR32_SoftShadow::ChangeLength(float Value) { Record(LengthValue, Value, FLength); }
void TGR32_SoftShadow::ChangeSmooth(float Value) { Record(SmoothValue, Value, FSmooth); }
void TGR32_SoftShadow::ChangeColor(TColor32 Value) { Record(ColorValue, uint32_t(Value), FColor); }

void TGR32_SoftShadow::DoOnRebuild() {
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
}

void TGR32_SoftShadow::Draw(TGR32_Bitmap& Bitmap) const {
  // Stored as read; drawn within bounds, so a file cannot make the bitmap grow without limit.
  if (FEnable)
    Bitmap.DrawShadow(FColor, std::clamp(FLength, -MaxLength, MaxLength), FAngle, std::clamp(FSmooth, 0.0f, MaxSmooth));
}

// ---------------------------------------------------------------- history

void TGR32_SoftShadow::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  if (Mode == TGR32_HistoryNoteMode::hnmUndo || Mode == TGR32_HistoryNoteMode::hnmRedo) {
    THistoryValue V;
    if (Note.GetValue(HistoryValueName(FHistoryName, EnableValue), V))
      if (const auto* B = std::get_if<bool>(&V)) FEnable = *B;
    auto ReadFloat = [&](QStringView Property, float& Field) {
      if (Note.GetValue(HistoryValueName(FHistoryName, Property), V))
        if (const auto* F = std::get_if<float>(&V)) Field = *F;
    };
    ReadFloat(AngleValue, FAngle);
    ReadFloat(LengthValue, FLength);
    ReadFloat(SmoothValue, FSmooth);
    if (Note.GetValue(HistoryValueName(FHistoryName, ColorValue), V))
      if (const auto* C = std::get_if<uint32_t>(&V)) FColor = *C;
  }
  DoOnRebuild();
}

// ---------------------------------------------------------------- persistence

void TGR32_SoftShadow::LoadSonTags(const TSonTag& Parent) {
  for (const TSonTag& Tag : Parent) {
    const QString& Name = Tag.Name();
    if (Name == EnableTag) {
      SetEnable(Tag.ValueBool());
    } else if (Name == AngleTag) {
      SetAngle(Tag.ValueFloat());
    } else if (Name == LengthTag) {
      SetLength(Tag.ValueFloat());
    } else if (Name == SmoothTag) {
      SetSmooth(Tag.ValueFloat());
    } else if (Name == ColorTag) {
      SetColor(Tag.ValueColor());
    } else {
      LoadSonTagsUnknown(Tag);
    }
  }
}

void TGR32_SoftShadow::SaveSonTags(TSonTag& Parent) {
  Parent.AddBool(EnableTag.toString(), FEnable);
  Parent.AddFloat(AngleTag.toString(), FAngle);
  Parent.AddFloat(LengthTag.toString(), FLength);
  Parent.AddFloat(SmoothTag.toString(), FSmooth);
  Parent.AddColor(ColorTag.toString(), FColor);
  SaveSonTagsUnknown(Parent);
}

void TGR32_SoftShadow::LoadSonTagsUnknown(const TSonTag&) {}
void TGR32_SoftShadow::SaveSonTagsUnknown(TSonTag&) {}

}  // namespace mozaro
