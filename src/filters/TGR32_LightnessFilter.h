// The Lightness image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Moves channels towards white by Amount / 255.
class TGR32_LightnessFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_LightnessFilter";
  // History property name for Amount, passed to ChangeParameter; the leading dot follows the form
  // TParameterFilter gives its table rows.
  static constexpr QStringView AmountValue = u".Amount";
  // Tag name for Amount in saved files, without the dot.
  static constexpr QStringView AmountTag = u"Amount";

  TGR32_LightnessFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  // A fresh default filter, not a copy of this one's Amount.
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_LightnessFilter>(); }
  void Assign(const TGR32_CoreFilter& Source) override;
  void DoPaint(TGR32_Bitmap& Buffer) override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  int32_t Amount() const { return FAmount; }
  // An equal value makes no ChangeParameter call, so nothing is recorded.
  void SetAmount(int32_t Value) {
    if (Value != FAmount) ChangeAmount(Value);
  }

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) const override;
  virtual void ChangeAmount(int32_t Value) { ChangeParameter(AmountValue, FAmount, Value); }

 private:
  int32_t FAmount = 0;
};

}  // namespace mozaro
