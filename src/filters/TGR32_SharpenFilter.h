// The Sharpen image filter.
#pragma once

#include "components/TGR32_CoreFilter.h"

namespace mozaro {

/// Pushes each pixel away from the mean of its neighbourhood; opaque.
class TGR32_SharpenFilter : public TGR32_CoreFilter {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_SharpenFilter";
  static constexpr QStringView IntensityValue = u".Intensity";
  static constexpr QStringView IntensityTag = u"Intensity";
  static constexpr QStringView NeighbourhoodValue = u".Neighbourhood";
  static constexpr QStringView NeighbourhoodTag = u"Neighbourhood";

  TGR32_SharpenFilter();
  std::string_view ClassName() const override { return StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<TGR32_SharpenFilter>(); }
  void Assign(const TGR32_CoreFilter& Source) override;
  void DoPaint(TGR32_Bitmap& Buffer) override;
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;

  int32_t Intensity() const { return FIntensity; }
  void SetIntensity(int32_t Value) {
    if (Value != FIntensity) ChangeIntensity(Value);
  }
  int32_t Neighbourhood() const { return FNeighbourhood; }
  void SetNeighbourhood(int32_t Value) {
    if (Value != FNeighbourhood) ChangeNeighbourhood(Value);
  }

 protected:
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) const override;
  virtual void ChangeIntensity(int32_t Value) { ChangeParameter(IntensityValue, FIntensity, Value); }
  virtual void ChangeNeighbourhood(int32_t Value) { ChangeParameter(NeighbourhoodValue, FNeighbourhood, Value); }

 private:
  int32_t FIntensity = 20;
  int32_t FNeighbourhood = 10;
};

}  // namespace mozaro
