#include "filters/TGR32_GausianBlurFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterDistortion.h"
#include "filters/TGausianBlur.h"
#include "raster/Rounding.h"
#include "storage/TSonTag.h"

namespace mozaro {

TGR32_GausianBlurFilter::TGR32_GausianBlurFilter() { FDescription = QStringLiteral("Размытие"); }

void TGR32_GausianBlurFilter::Assign(const TGR32_CoreFilter& Source) {
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_GausianBlurFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetRadius(S.Radius());
  SetKernelSize(S.KernelSize());
  Change.Commit();
}

void TGR32_GausianBlurFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  const int32_t R = Round(double(FRadius * FilterDistortion::Unit(Buffer)));
  TGausianBlur(R).Execute(Buffer, 0, 0, Buffer.Width(), Buffer.Height());
  Buffer.Changed();
}

void TGR32_GausianBlurFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, RadiusValue, FRadius);
  ReadParameter(Note, KernelSizeValue, FKernelSize);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_GausianBlurFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == RadiusTag) {
    SetRadius(Tag.ValueFloat());
  } else if (Tag.Name() == KernelSizeTag) {
    SetKernelSize(Tag.ValueInt());
  }
}

void TGR32_GausianBlurFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddFloat(RadiusTag.toString(), FRadius);
  Parent.AddInt(KernelSizeTag.toString(), FKernelSize);
}

}  // namespace mozaro
