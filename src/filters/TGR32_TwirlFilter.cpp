/*
 * Gives the twirl filter its description and the copy, paint, history and file handling of one
 * float Scale. DoPaint sets a TTwirlTransformation from Scale divided by FilterDistortion::Unit of
 * the buffer and distorts the buffer with it. Assign copies Scale only between twirl filters
 * inside one committed TChange; HistoryApply reads Scale before the base handler; tags carry it as
 * a float under ScaleTag.
 */
#include "filters/TGR32_TwirlFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterDistortion.h"
#include "raster/TDistortion.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_TwirlFilter::TGR32_TwirlFilter() { FDescription = QStringLiteral("Закручивание"); }

void TGR32_TwirlFilter::Assign(const TGR32_CoreFilter& Source) {
  // Other classes get only the base Assign.
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_TwirlFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetScale(S.Scale());
  Change.Commit();
}

void TGR32_TwirlFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  TTwirlTransformation T;
  T.SetTwirl(FScale / FilterDistortion::Unit(Buffer));
  FilterDistortion::Distort(Buffer, T, true);
  Buffer.Changed();
}

void TGR32_TwirlFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, ScaleValue, FScale);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_TwirlFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == ScaleTag) {
    SetScale(Tag.ValueFloat());
  }
}

void TGR32_TwirlFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddFloat(ScaleTag.toString(), FScale);
}

}  // namespace mozaro
