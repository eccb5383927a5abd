// The Twirl image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Turns the picture in a spiral about its centre.
class TGR32_TwirlFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_TwirlFilter";
  // History property name for Scale, used by ChangeScale and HistoryApply.
  static constexpr QStringView ScaleValue = u".Scale";
  // Tag name for Scale in saved files.
  static constexpr QStringView ScaleTag = u"Scale";

  TGR32_TwirlFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_TwirlFilter>(); }
  void Assign(const TGR32_CoreFilter& Source) override;
  void DoPaint(TGR32_Bitmap& Buffer) override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  float Scale() const { return FScale; }
  // Exact float comparison; an equal value makes no ChangeScale call.
  void SetScale(float Value) {
    if (Value != FScale) ChangeScale(Value);
  }

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) const override;
  // Virtual so a subclass can act on each Scale change; the base records it through
  // ChangeParameter.
  virtual void ChangeScale(float Value) { ChangeParameter(ScaleValue, FScale, Value); }

 private:
  // The value every new instance starts with, NewInstance included.
  float FScale = 0.01f;
};

}  // namespace mozaro
