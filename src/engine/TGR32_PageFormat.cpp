/*
 * Holds a page's five format values and records each change in the history as a named (new, old)
 * pair. Each change is reported through OnRebuild unless notifications are muted. Setters skip
 * equal values and go through virtual Change methods to one template that records, stores and
 * notifies. HistoryApply writes values back directly on undo and redo, without recording, then
 * notifies. Pixel sizes are derived from the values and then capped by LimitPageSize; loading
 * mutes notifications so a whole read ends in one notification.
 */
#include "engine/TGR32_PageFormat.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/EngineValues.h"
#include "raster/Rounding.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {
constexpr QStringView WidthTag = u"Width";
constexpr QStringView HeightTag = u"Height";
constexpr QStringView UnitsTag = u"Units";
constexpr QStringView QualityTag = u"Quality";
constexpr QStringView OrientationTag = u"Orientation";
}  // namespace

TPoint LimitPageSize(TPoint Size) {
  // Negative sides count as 0; one factor K scales both sides, so the aspect is kept while each
  // side stays within MaxPageSide and the area within MaxPagePixels.
  double W = std::max(Size.X, 0), H = std::max(Size.Y, 0);
  double K = 1;
  if (W > MaxPageSide) K = std::min(K, MaxPageSide / W);
  if (H > MaxPageSide) K = std::min(K, MaxPageSide / H);
  // Area scales by K squared, hence the square root; e.g. a size with four times MaxPagePixels
  // gets K = 0.5.
  if (W * H * K * K > double(MaxPagePixels)) K = std::min(K, std::sqrt(double(MaxPagePixels) / (W * H)));
  // Only shrinks: a size within bounds is returned as given; a scaled one is floored so it never
  // exceeds a bound.
  if (K < 1) {
    W = std::floor(W * K);
    H = std::floor(H * K);
  }
  return TPoint{int32_t(W), int32_t(H)};
}

TGR32_PageFormat::TGR32_PageFormat(TGR32_History* History) : FHistory(History) { TGR32_History::GenName(FHistoryName); }

TGR32_PageFormat::~TGR32_PageFormat() {
  // The history is told to forget this target as it goes away.
  if (FHistory) FHistory->ForgetTarget(this);
}

// ---------------------------------------------------------------- setters

template <typename T>
void TGR32_PageFormat::ChangeValue(T& Field, T Value, QStringView Name) {
  // Recorded before the field is overwritten, under the format's history name joined with the
  // value name, new value first.
  if (FHistory)
    FHistory->RecordValue(this, THistoryHandlerFor<TGR32_PageFormat>::Instance(), HistoryValueName(FHistoryName, Name),
                          ToHistoryValue(Value), ToHistoryValue(Field));
  Field = Value;
  DoOnRebuild();
}

void TGR32_PageFormat::SetWidth(float Value) {
  // Floats compare exactly, so NaN never equals the stored value and each SetWidth(NaN) records a
  // change.
  if (Value != FWidth) ChangeWidth(Value);
}
void TGR32_PageFormat::SetHeight(float Value) {
  if (Value != FHeight) ChangeHeight(Value);
}
void TGR32_PageFormat::SetUnits(TGR32_PageFormatUnits Value) {
  if (Value != FUnits) ChangeUnits(Value);
}
void TGR32_PageFormat::SetQuality(float Value) {
  if (Value != FQuality) ChangeQuality(Value);
}
void TGR32_PageFormat::SetOrientation(TGR32_PageFormatOrientation Value) {
  if (Value != FOrientation) ChangeOrientation(Value);
}

// Each virtual Change method funnels into ChangeValue, so an override still has to record, store
// and notify through it.
void TGR32_PageFormat::ChangeWidth(float Value) { ChangeValue(FWidth, Value, WidthValue); }
void TGR32_PageFormat::ChangeHeight(float Value) { ChangeValue(FHeight, Value, HeightValue); }
void TGR32_PageFormat::ChangeUnits(TGR32_PageFormatUnits Value) { ChangeValue(FUnits, Value, UnitsValue); }
void TGR32_PageFormat::ChangeQuality(float Value) { ChangeValue(FQuality, Value, QualityValue); }
void TGR32_PageFormat::ChangeOrientation(TGR32_PageFormatOrientation Value) {
  ChangeValue(FOrientation, Value, OrientationValue);
}

void TGR32_PageFormat::DoOnRebuild() {
  // Muted, or with no listener, nothing happens.
  if (FRebuildEnable && OnRebuild) OnRebuild(*this);
}

// ---------------------------------------------------------------- sizes

namespace {
// A value that cannot be a pixel count (NaN, infinite, beyond the int range) counts as 0.
int32_t SafeRound(double V) {
  // NaN, infinite, zero and negative values all give 0.
  if (!std::isfinite(V) || V <= 0) return 0;
  // Very large values are capped here; LimitPageSize then scales the result down further.
  if (V >= double(MaxPageSide) * 64) return MaxPageSide * 64;
  return Round(V);
}
}  // namespace

TPoint TGR32_PageFormat::DisignSize(int32_t Q, TPoint ScreenSize) const {
  // The screen is divided by 100 before multiplying: a 1920×1080 screen at Q = 50 gives a box of
  // 50 × 19 = 950 by 50 × 10 = 500.
  const int32_t BoxW = Q * (ScreenSize.X / 100);
  const int32_t BoxH = Q * (ScreenSize.Y / 100);
  TPoint Size = FitSize(BoxW, 0, SafeRound(FHeight), SafeRound(FWidth), BoxH);
  // Portrait swaps the sides only after fitting, and the limit applies last.
  if (FOrientation == TGR32_PageFormatOrientation::pfoPortrait) std::swap(Size.X, Size.Y);
  return LimitPageSize(Size);
}

TPoint TGR32_PageFormat::OriginalSize() const { return OriginalSize(0); }

TPoint TGR32_PageFormat::OriginalSize(float Dpi) const {
  // A Dpi of 0 or below falls back to the format's own Quality.
  const float Q = Dpi > 0 ? Dpi : FQuality;
  TPoint Size{SafeRound(UnitsConvert(FUnits, TGR32_PageFormatUnits::pfuPx, Q, FWidth)),
              SafeRound(UnitsConvert(FUnits, TGR32_PageFormatUnits::pfuPx, Q, FHeight))};
  if (FOrientation == TGR32_PageFormatOrientation::pfoPortrait) std::swap(Size.X, Size.Y);
  return LimitPageSize(Size);
}

// ---------------------------------------------------------------- copies

void TGR32_PageFormat::Assign(const TGR32_PageFormat& Source) {
  if (&Source == this) return;
  std::optional<THistoryChangeScope> Change;
  // Each setter records only a value that differs, so copying an equal format leaves the change
  // empty; notifications are not muted, so each changed value notifies separately.
  if (FHistory) Change.emplace(*FHistory, this, THistoryHandlerFor<TGR32_PageFormat>::Instance());
  SetWidth(Source.FWidth);
  SetHeight(Source.FHeight);
  SetUnits(Source.FUnits);
  SetQuality(Source.FQuality);
  SetOrientation(Source.FOrientation);
  if (Change) Change->Commit();
}

// ---------------------------------------------------------------- persistence

void TGR32_PageFormat::LoadSonTags(const TSonTag& Parent) {
  // One notification after all five values, so the page rescales once.
  const bool Enable = FRebuildEnable;
  FRebuildEnable = false;
  // Restores the flag when a tag throws, so a failed read does not leave notifications off.
  struct TRestore {
    TGR32_PageFormat& F;
    bool E;
    ~TRestore() { F.FRebuildEnable = E; }
  } Restore{*this, Enable};
  // Values are set through the setters, so with a history each loaded value that differs is
  // recorded.
  for (const TSonTag& Tag : Parent) {
    if (Tag.Name() == WidthTag)
      SetWidth(Tag.ValueFloat());
    else if (Tag.Name() == HeightTag)
      SetHeight(Tag.ValueFloat());
    else if (Tag.Name() == UnitsTag)
      SetUnits(static_cast<TGR32_PageFormatUnits>(Tag.ValueInt()));
    else if (Tag.Name() == QualityTag)
      SetQuality(Tag.ValueFloat());
    else if (Tag.Name() == OrientationTag)
      SetOrientation(static_cast<TGR32_PageFormatOrientation>(Tag.ValueInt()));
    else
      LoadSonTagsUnknown(Tag);
  }
  FRebuildEnable = Enable;
  // Notifies once after every tag is read; if notifications were off before loading, this does
  // nothing.
  DoOnRebuild();
}

void TGR32_PageFormat::SaveSonTags(TSonTag& Parent) const {
  // Written in a fixed order, with the enums as ordinals.
  Parent.AddFloat(WidthTag.toString(), FWidth);
  Parent.AddFloat(HeightTag.toString(), FHeight);
  Parent.AddOrdinal(UnitsTag.toString(), FUnits);
  Parent.AddFloat(QualityTag.toString(), FQuality);
  Parent.AddOrdinal(OrientationTag.toString(), FOrientation);
  SaveSonTagsUnknown(Parent);
}

void TGR32_PageFormat::LoadSonTagsUnknown(const TSonTag&) {}
void TGR32_PageFormat::SaveSonTagsUnknown(TSonTag&) const {}

// ---------------------------------------------------------------- history

void TGR32_PageFormat::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  // Only undo and redo write values, straight into the fields, so nothing is recorded again; a
  // value absent from the note stays as it is.
  if (Mode == TGR32_HistoryNoteMode::hnmUndo || Mode == TGR32_HistoryNoteMode::hnmRedo) {
    THistoryValue V;
    if (Note.GetValue(HistoryValueName(FHistoryName, WidthValue), V)) FWidth = FromHistoryValue<float>(V);
    if (Note.GetValue(HistoryValueName(FHistoryName, HeightValue), V)) FHeight = FromHistoryValue<float>(V);
    if (Note.GetValue(HistoryValueName(FHistoryName, UnitsValue), V))
      FUnits = FromHistoryValue<TGR32_PageFormatUnits>(V);
    if (Note.GetValue(HistoryValueName(FHistoryName, QualityValue), V)) FQuality = FromHistoryValue<float>(V);
    if (Note.GetValue(HistoryValueName(FHistoryName, OrientationValue), V))
      FOrientation = FromHistoryValue<TGR32_PageFormatOrientation>(V);
  }
  // Every mode except destroy notifies, so the page rescales after undo, redo and any other
  // applied mode.
  if (Mode != TGR32_HistoryNoteMode::hnmDestroy) DoOnRebuild();
}

}  // namespace mozaro
