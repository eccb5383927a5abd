// The Gamma image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Gamma correction of R, G and B (Gamma limited to 0.01 … 7).
class TGR32_GammaFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_GammaFilter";
  // GammaValue is the key in history notes, while GammaTag is the name in the tag file.
  static constexpr QStringView GammaValue = u".Gamma";
  static constexpr QStringView GammaTag = u"Gamma";

  TGR32_GammaFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_GammaFilter>(); }
  void Assign(const TGR32_CoreFilter& Source) override;
  void DoPaint(TGR32_Bitmap& Buffer) override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  float Gamma() const { return FGamma; }
  // Equal values are skipped, so ChangeGamma runs only for a different value. A NaN compares
  // unequal to everything, so setting NaN always calls it.
  void SetGamma(float Value) {
    if (Value != FGamma) ChangeGamma(Value);
  }

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) const override;
  // Virtual, so a subclass can change how a new gamma is applied. Assign does not use it and
  // writes FGamma directly.
  virtual void ChangeGamma(float Value) { ChangeParameter(GammaValue, FGamma, Value); }

 private:
  // Defaults to 1, which lies inside the kernel's limit of 0.01 … 7.
  float FGamma = 1.0f;
};

}  // namespace mozaro
