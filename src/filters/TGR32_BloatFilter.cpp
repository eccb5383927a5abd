/*
 * Bloat filter with a hand-written float Scale. DoPaint sets the bloat power from Scale, and
 * Assign copies Scale between filters of this class. History notes restore Scale under ScaleValue,
 * and the tag file keeps it under ScaleTag.
 */
#include "filters/TGR32_BloatFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterDistortion.h"
#include "raster/TDistortion.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_BloatFilter::TGR32_BloatFilter() { FDescription = QStringLiteral("Раздуть"); }

void TGR32_BloatFilter::Assign(const TGR32_CoreFilter& Source) {
  // A source of another class only gets the base properties copied. The static_cast below relies
  // on the class names matching.
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_BloatFilter&>(Source);
  // The base Assign and SetScale both run between creating the change and Commit, so they belong
  // to the same change.
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetScale(S.Scale());
  Change.Commit();
}

void TGR32_BloatFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  TBloatTransformation T;
  T.SetBloatPower(FScale);
  FilterDistortion::Distort(Buffer, T, false);
  Buffer.Changed();
}

void TGR32_BloatFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, ScaleValue, FScale);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_BloatFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == ScaleTag) {
    SetScale(Tag.ValueFloat());
  }
}

void TGR32_BloatFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddFloat(ScaleTag.toString(), FScale);
}

}  // namespace mozaro
