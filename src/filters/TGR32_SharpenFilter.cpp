#include "filters/TGR32_SharpenFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_SharpenFilter::TGR32_SharpenFilter() { FDescription = QStringLiteral("Sharpen"); }

void TGR32_SharpenFilter::Assign(const TGR32_CoreFilter& Source) {
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_SharpenFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetIntensity(S.Intensity());
  SetNeighbourhood(S.Neighbourhood());
  Change.Commit();
}

void TGR32_SharpenFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::Sharpen(Buffer, FIntensity, FNeighbourhood);
  Buffer.Changed();
}

void TGR32_SharpenFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, IntensityValue, FIntensity);
  ReadParameter(Note, NeighbourhoodValue, FNeighbourhood);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_SharpenFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == IntensityTag) {
    SetIntensity(Tag.ValueInt());
  } else if (Tag.Name() == NeighbourhoodTag) {
    SetNeighbourhood(Tag.ValueInt());
  }
}

void TGR32_SharpenFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddInt(IntensityTag.toString(), FIntensity);
  Parent.AddInt(NeighbourhoodTag.toString(), FNeighbourhood);
}

}  // namespace mozaro
