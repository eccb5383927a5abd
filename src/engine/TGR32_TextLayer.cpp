#include "engine/TGR32_TextLayer.h"

#include <cmath>

#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Text.h"
#include "engine/TGR32_LayerRebuildMute.h"
#include "engine/TGR32_SoftShadow.h"
#include "storage/TSonTag.h"

namespace mozaro {

namespace {

// Size centred on the centre of Around, each axis running the way it runs in Around.
TFloatRect CentredLike(float W, float H, TFloatRect Around) {
  const float CX = (Around.Left + Around.Right) / 2, CY = (Around.Top + Around.Bottom) / 2;
  const float SX = Around.Left > Around.Right ? -W : W;
  const float SY = Around.Top > Around.Bottom ? -H : H;
  return TFloatRect{CX - SX / 2, CY - SY / 2, CX + SX / 2, CY + SY / 2};
}

const auto& StretchRow() { return Properties::Row<TGR32_TextLayer, 0>(); }

}  // namespace

TGR32_TextLayer::TGR32_TextLayer(TLayerCollection* LayerCollection)
    : TGR32_ImageLayer(LayerCollection), FText(std::make_unique<TGR32_Text>(History())) {
  Properties::SetDefaults(*this, PropertyTable());
  FText->OnRebuild = [this](TGR32_Text&) {
    TLayerChangeScope Scope(*this);
    RebuildEvent(KeyTextRebuild);
    Rebuild();
  };
}

TGR32_TextLayer::~TGR32_TextLayer() { FText->OnRebuild = nullptr; }

// ---------------------------------------------------------------- setters

void TGR32_TextLayer::SetStretch(bool Value) { SetUnlocked(*this, StretchRow(), Value); }
void TGR32_TextLayer::ChangeStretch(bool Value) { ChangeProperty(StretchRow(), Value); }

void TGR32_TextLayer::SetTag(const QString& Value) {
  if (Lock() || Value == FTag) return;
  ChangeTag(Value);
}

void TGR32_TextLayer::ChangeTag(const QString& Value) {
  // A label only: nothing to render again.
  ChangeValue(TagValue, Value, FTag, KeyTag, [&] { FTag = Value; });
}

void TGR32_TextLayer::AssignValues(const TGR32_CoreLayer& Source) {
  TGR32_ImageLayer::AssignValues(Source);
  const auto* Other = dynamic_cast<const TGR32_TextLayer*>(&Source);
  // A locked copy refuses every setting, its text included.
  if (!Other || Lock()) return;
  FText->Assign(*Other->FText);
  Properties::AssignAll(*Other, PropertyTable(), UnlockedSetter(*this));
  SetTag(Other->FTag);
}

void TGR32_TextLayer::HistoryApplyValues(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  TGR32_ImageLayer::HistoryApplyValues(Note, Mode);
  Properties::ApplyNoteThrough(PropertyTable(), Note, HistoryName(), UnlockedSetter(*this));
  QString S;
  if (NoteValue(Note, TagValue, S)) SetTag(S);
  NotifyPage();
}

// ---------------------------------------------------------------- geometry

void TGR32_TextLayer::UpdateLocation() {
  if (!FStretch) return;
  float W = 0, H = 0;
  FText->CallSize(W, H, true);
  if (!(W > 0) || !(H > 0)) return;
  const TFloatRect T = CentredLike(W, H, GetAdjustedLocation());
  const TFloatPoint A = ControlToLayer(TFloatPoint{T.Left, T.Top});
  const TFloatPoint B = ControlToLayer(TFloatPoint{T.Right, T.Bottom});
  SetLocation(TFloatRect{A.X, A.Y, B.X, B.Y});
}

void TGR32_TextLayer::LocationDefault(int32_t& X, int32_t& Y) {
  TGR32_CoreLayer::LocationDefault(X, Y);
  const TPoint P = PageSize();
  FText->SetFontHeight(float(P.Y) * DefaultFontHeightPercent / 100);
  UpdateLocation();
  const TFloatRect L = Location();
  const float W = std::fabs(L.Width());
  if (!(W > 0)) return;
  const float K = DefaultWidthPercent / 100 * float(P.X) / W;
  SetLocation(CentredLike(W * K, std::fabs(L.Height()) * K, L));
}

// ---------------------------------------------------------------- rendering

void TGR32_TextLayer::DoRebuildImage() {
  // The image layer runs this with the history switched off: fitting the text to the target
  // changes its size, and that is no change of the document.
  TGR32_ImageLayer::DoRebuildImage();
  TGR32_Bitmap& Work = Image();
  const TFloatRect R = GetAdjustedLocation();
  float W2 = std::fabs(R.Width()), H2 = std::fabs(R.Height());
  bool Refitted = false;
  // A location without area shows the placeholder; fitting the text to it would only shrink
  // the font to its minimum.
  if (FStretch && Round(W2) > 0 && Round(H2) > 0) {
    const float OldHeight = FText->FontHeight();
    const TFloatPoint OldScale = FText->FontScale();
    FText->AdaptiveRect(R, false);
    Refitted = FText->FontHeight() != OldHeight || FText->FontScale() != OldScale;
    FText->FullSize(W2, H2, true);
  }
  // A text far larger than its page is drawn smaller and stretched when the layer is painted.
  const float Fit = float(FitScale(W2, H2));
  Work.SetSize(Round(W2 * Fit), Round(H2 * Fit));
  if (!Work.Empty()) {
    // Transparent in the text's own colour, so that resampling the image later mixes its edges
    // with that colour rather than with black. The text merges over it.
    const TColor32 Base = FText->ContureEnable() ? FText->ContureColor() : FText->FillSolid();
    Work.Clear(Base & 0x00FFFFFF);
    const TCombineMode SavedMode = Work.CombineMode();
    Work.SetCombineMode(TCombineMode::cmMerge);
    {
      TGR32_LayerRebuildMute<TGR32_Text> Mute({FText.get()});
      // The text lays its glyphs out inside the rectangle inset by half its stroke, so with
      // Stretch its full extent holds glyphs and stroke.
      FText->Draw(Work, TFloatRect{0, 0, W2, H2}, Fit);
    }
    Work.SetCombineMode(SavedMode);
  }
  {
    TGR32_LayerRebuildMute<TGR32_SoftShadow> Mute({&Shadow()});
    Shadow().Draw(Work);
  }
  if (Refitted) {
    // The fitted size may still be a pixel or two off: render again until it stays put.
    TLayerChangeScope Scope(*this);
    RebuildEvent(KeyTextRebuild);
    Rebuild();
  }
}

// ---------------------------------------------------------------- persistence

void TGR32_TextLayer::GetUsesFile(QStringList& List) {
  TGR32_ImageLayer::GetUsesFile(List);
  FText->GetUsesFile(List);
}

void TGR32_TextLayer::LoadSonTagsUnknown(const TSonTag& Tag) {
  if (Properties::LoadTag(PropertyTable(), Tag, UnlockedSetter(*this))) return;
  if (Tag.Name() == TextTag) {
    FText->LoadSonTags(Tag);
  } else if (Tag.Name() == TagTag) {
    SetTag(Tag.Value());
  } else {
    TGR32_ImageLayer::LoadSonTagsUnknown(Tag);
  }
}

void TGR32_TextLayer::SaveSonTagsUnknown(TSonTag& Parent) {
  TGR32_ImageLayer::SaveSonTagsUnknown(Parent);
  FText->SaveSonTags(Parent.CreateTag(TextTag.toString()));
  Properties::SaveTags(*this, PropertyTable(), Parent);
  Parent.Add(TagTag.toString(), FTag);
}

}  // namespace mozaro
