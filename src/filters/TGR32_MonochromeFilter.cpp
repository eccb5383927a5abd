#include "filters/TGR32_MonochromeFilter.h"

#include "components/TGR32_Bitmap.h"
#include "filters/FilterKernels.h"
#include "storage/TSonTag.h"

#include <algorithm>

namespace mozaro {

TGR32_MonochromeFilter::TGR32_MonochromeFilter() { FDescription = QStringLiteral("Монохромный"); }

void TGR32_MonochromeFilter::Assign(const TGR32_CoreFilter& Source) {
  if (Source.ClassName() != ClassName()) {
    TGR32_CoreFilter::Assign(Source);
    return;
  }
  const auto& S = static_cast<const TGR32_MonochromeFilter&>(Source);
  TChange Change(*this);
  TGR32_CoreFilter::Assign(Source);
  SetLevel(S.Level());
  SetAColor(S.AColor());
  SetBColor(S.BColor());
  Change.Commit();
}

void TGR32_MonochromeFilter::DoPaint(TGR32_Bitmap& Buffer) {
  if (Buffer.Empty()) return;
  FilterKernels::Monochrome(Buffer, FLevel, FAColor, FBColor);
  Buffer.Changed();
}

void TGR32_MonochromeFilter::HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
  ReadParameter(Note, LevelValue, FLevel);
  ReadParameter(Note, AColorValue, FAColor);
  ReadParameter(Note, BColorValue, FBColor);
  TGR32_CoreFilter::HistoryApply(Note, Mode);
}

void TGR32_MonochromeFilter::LoadSonTagsUnknown(const TSonTag& Tag) {
  TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
  if (Tag.Name() == LevelTag) {
    SetLevel(uint8_t(std::clamp(Tag.ValueInt(), 0, 255)));
  } else if (Tag.Name() == AColorTag) {
    SetAColor(Tag.ValueColor());
  } else if (Tag.Name() == BColorTag) {
    SetBColor(Tag.ValueColor());
  }
}

void TGR32_MonochromeFilter::SaveSonTagsUnknown(TSonTag& Parent) const {
  TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
  Parent.AddInt(LevelTag.toString(), int64_t(FLevel));
  Parent.AddColor(AColorTag.toString(), FAColor);
  Parent.AddColor(BColorTag.toString(), FBColor);
}

}  // namespace mozaro
