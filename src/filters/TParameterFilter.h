// Filters whose parameters are declared once, in a table: setters, history, tags and Assign follow from it.
#pragma once

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>
#include <type_traits>

#include "components/TGR32_CoreFilter.h"
#include "filters/FilterValues.h"
#include "raster/TColor32.h"
#include "storage/TSonTag.h"

namespace mozaro {

/// What the filter dialog offers for a parameter: nothing, or a control over Min … Max.
struct TParameterRange {
  bool Shown = false;
  double Min = 0;
  double Max = 0;
  double Step = 1;
  bool Clamped = false;
};
/// No control in the filter dialog; files and presets say what the value is.
inline constexpr TParameterRange NoSettings{};
/// A check box or a colour button: the whole range of the parameter's type.
inline constexpr TParameterRange WholeRange{true, 0, -1, 1, false};
/// A spin box over Min … Max in steps of Step.
constexpr TParameterRange Range(double Min, double Max, double Step = 1) { return {true, Min, Max, Step, false}; }
/// As Range, and the setter limits values into Min … Max before comparing them.
constexpr TParameterRange ClampedRange(double Min, double Max) { return {true, Min, Max, 1, true}; }

namespace detail {

template <typename V>
constexpr TFilterParameterKind ParameterKind() {
  using enum TFilterParameterKind;
  if constexpr (std::is_same_v<V, bool>) return fpkBoolean;
  else if constexpr (std::is_same_v<V, float>) return fpkFloat;
  else if constexpr (std::is_same_v<V, double>) return fpkDouble;
  else if constexpr (std::is_same_v<V, TColor32>) return fpkColor;
  else {
    static_assert(std::is_integral_v<V>);
    return fpkInteger;
  }
}

/// A parameter's value from its tag; integers narrower than 32 bits are limited to their type.
template <typename V>
V ReadParameterTag(const TSonTag& Tag) {
  if constexpr (std::is_same_v<V, bool>) return Tag.ValueInt64() != 0;
  else if constexpr (std::is_same_v<V, float>) return Tag.ValueFloat();
  else if constexpr (std::is_same_v<V, double>) return SonToDouble(Tag.Value());
  else if constexpr (std::is_same_v<V, TColor32>) return Tag.ValueColor();
  else if constexpr (sizeof(V) < sizeof(int32_t))
    return V(std::clamp<int32_t>(Tag.ValueInt(), std::numeric_limits<V>::min(), std::numeric_limits<V>::max()));
  else return V(Tag.ValueInt());
}

template <typename V>
void WriteParameterTag(TSonTag& Parent, QStringView Name, V Value) {
  if constexpr (std::is_same_v<V, bool>) Parent.AddBool(Name.toString(), Value);
  else if constexpr (std::is_same_v<V, float>) Parent.AddFloat(Name.toString(), Value);
  else if constexpr (std::is_same_v<V, double>) Parent.Add(Name.toString(), DoubleToSon(Value));
  else if constexpr (std::is_same_v<V, TColor32>) Parent.AddColor(Name.toString(), Value);
  else Parent.AddInt(Name.toString(), int64_t(Value));
}

}  // namespace detail

/// One row of a filter class's parameter table: what the CLI and the dialog read, the field
/// the value lives in, and whether Assign copies it without recording it (the gamma and the
/// paper settings of the ancient photo are copied that way).
template <typename Owner, typename V>
struct TParameterField {
  using Value = V;
  TFilterParameter Info;
  V Owner::*Field;
  bool AssignDirect = false;
};

/// A row of a parameter table; the kind follows from the field's type.
template <typename Owner, typename V>
constexpr TParameterField<Owner, V> Parameter(QStringView Name, V Owner::*Field, double Default,
                                              TParameterRange Range = NoSettings, bool AssignDirect = false) {
  constexpr TFilterParameterKind Kind = detail::ParameterKind<V>();
  TFilterParameter Info{Name, Kind, Default, Range.Shown, Range.Min, Range.Max, Range.Step, Range.Clamped};
  if (Range.Shown && Range.Max < Range.Min) {
    Info.Min = 0;
    Info.Max = Kind == TFilterParameterKind::fpkColor ? double(std::numeric_limits<TColor32>::max()) : 1;
  }
  return {Info, Field, AssignDirect};
}

/// A filter class whose parameters are the rows of Derived::ParameterTable() (a tuple of
/// Parameter(…) rows in tag order). From the table follow the defaults, the setters (clamp
/// when declared, compare, record, store, notify), the history handler, both tag operations,
/// Assign and the parameter list the CLI and the dialog read. Derived provides
/// StaticClassName, StaticDescription and DoPaint, and calls Initialize() in its constructor.
template <typename Derived>
class TParameterFilter : public TGR32_CoreFilter {
 public:
  std::string_view ClassName() const override { return Derived::StaticClassName; }
  std::unique_ptr<TGR32_CoreFilter> NewInstance() const override { return std::make_unique<Derived>(); }
  std::span<const TFilterParameter> Parameters() const override { return ParameterList(); }

  /// The class's parameters, for callers that know the class but hold no filter.
  static std::span<const TFilterParameter> ParameterList() {
    static const auto List = std::apply(
        [](const auto&... Row) { return std::array<TFilterParameter, sizeof...(Row)>{Row.Info...}; },
        Derived::ParameterTable());
    return List;
  }

  void Assign(const TGR32_CoreFilter& Source) override {
    if (Source.ClassName() != ClassName()) {
      TGR32_CoreFilter::Assign(Source);
      return;
    }
    const auto& S = static_cast<const Derived&>(Source);
    TChange Change(*this);
    TGR32_CoreFilter::Assign(Source);
    bool DirectChange = false;
    ForEach([&](const auto& Row) {
      if (Row.AssignDirect) {
        // Copied without a history record: undoing an Assign restores the other values only.
        DirectChange = DirectChange || Self().*Row.Field != S.*Row.Field;
        Self().*Row.Field = S.*Row.Field;
      } else {
        Set(Row, S.*Row.Field);
      }
    });
    // The layer is still told, so that it renders the change.
    if (DirectChange) DoOnRebuild();
    Change.Commit();
  }

  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override {
    ForEach([&](const auto& Row) { ReadParameter(Note, PropertyOf(Row), Self().*Row.Field); });
    TGR32_CoreFilter::HistoryApply(Note, Mode);
  }

 protected:
  /// Description and the declared defaults, stored without history or notification.
  void Initialize() {
    FDescription = Derived::StaticDescription.toString();
    ForEach([&](const auto& Row) {
      using V = typename std::decay_t<decltype(Row)>::Value;
      Self().*Row.Field = V(Row.Info.Default);
    });
  }

  /// The setter of row I of the table.
  template <size_t I, typename V>
  void SetParameter(V Value) {
    Set(std::get<I>(Derived::ParameterTable()), Value);
  }

  void LoadSonTagsUnknown(const TSonTag& Tag) override {
    TGR32_CoreFilter::LoadSonTagsUnknown(Tag);
    ForEach([&](const auto& Row) {
      using V = typename std::decay_t<decltype(Row)>::Value;
      if (Tag.Name() == Row.Info.Name) Set(Row, detail::ReadParameterTag<V>(Tag));
    });
  }

  void SaveSonTagsUnknown(TSonTag& Parent) const override {
    TGR32_CoreFilter::SaveSonTagsUnknown(Parent);
    ForEach([&](const auto& Row) { detail::WriteParameterTag(Parent, Row.Info.Name, Self().*Row.Field); });
  }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
  const Derived& Self() const { return static_cast<const Derived&>(*this); }

  template <typename F>
  static void ForEach(F&& Fn) {
    std::apply([&](const auto&... Row) { (Fn(Row), ...); }, Derived::ParameterTable());
  }

  template <typename Row>
  static QString PropertyOf(const Row& R) {
    return u'.' + R.Info.Name.toString();
  }

  template <typename Row, typename V>
  void Set(const Row& R, V Given) {
    using T = typename Row::Value;
    T Value = T(Given);
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
      if (R.Info.Clamped) Value = std::clamp(Value, T(R.Info.Min), T(R.Info.Max));
    if (Value != Self().*R.Field) ChangeParameter(PropertyOf(R), Self().*R.Field, Value);
  }
};

}  // namespace mozaro
