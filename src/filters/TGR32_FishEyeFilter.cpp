/*
 * Fish-eye filter with a hand-written float Scale. Assign copies Scale, history notes restore it
 * under ScaleValue, and tags save it under ScaleTag. DoPaint distorts with a
 * TFishEyeTransformation left at its default settings.
 */
#include "filters/TGR32_FishEyeFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterDistortion.h"
#include "raster/TDistortion.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_FishEyeFilter::TGR32_FishEyeFilter() { FDescription = QStringLiteral("Рыбий глаз"); }

void TGR32_FishEyeFilter::Assign(const TGR32_CoreFilter& Source) {
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_FishEyeFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetScale(S.Scale());
  Change.Commit();
}

void TGR32_FishEyeFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  TFishEyeTransformation T;
  FilterDistortion::Distort(Buffer, T, false);
  Buffer.Changed();
}

void TGR32_FishEyeFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  // The noted value is written straight into FScale before the base class applies the rest of the
  // note.
  ReadParameter(Note, ScaleValue, FScale);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_FishEyeFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == ScaleTag) {
    // A tag named ScaleTag is read as a float and goes through SetScale. Other tags are left to
    // the base class.
    SetScale(Tag.ValueFloat());
  }
}

void TGR32_FishEyeFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddFloat(ScaleTag.toString(), FScale);
}

}  // namespace mozaro
