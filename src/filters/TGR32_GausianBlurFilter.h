// The GausianBlur image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Blurs with a radius of Radius hundredths of the mean side (KernelSize is kept but has no effect).
class TGR32_GausianBlurFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_GausianBlurFilter";
  static constexpr QStringView RadiusValue = u".Radius";
  static constexpr QStringView RadiusTag = u"Radius";
  static constexpr QStringView KernelSizeValue = u".KernelSize";
  static constexpr QStringView KernelSizeTag = u"KernelSize";

  TGR32_GausianBlurFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_GausianBlurFilter>(); }
  void Assign(const TGR32_CoreFilter& Source) override;
  void DoPaint(TGR32_Bitmap& Buffer) override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  float Radius() const { return FRadius; }
  void SetRadius(float Value) {
    if (Value != FRadius) ChangeRadius(Value);
  }
  int32_t KernelSize() const { return FKernelSize; }
  void SetKernelSize(int32_t Value) {
    if (Value != FKernelSize) ChangeKernelSize(Value);
  }

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) const override;
  virtual void ChangeRadius(float Value) { ChangeParameter(RadiusValue, FRadius, Value); }
  virtual void ChangeKernelSize(int32_t Value) { ChangeParameter(KernelSizeValue, FKernelSize, Value); }

 private:
  float FRadius = 0.1f;
  int32_t FKernelSize = 3;
};

}  // namespace mozaro
