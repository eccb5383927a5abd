// The base of every image filter: caption, switch, deletion kept for undo, history and tags.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "history/TGR32_History.h"

namespace mozaro {

class TGR32_Bitmap;
class TGR32_FilterCollection;
class TSonTag;

/// How a filter parameter is stored in tags and edited: integers and Booleans as decimal
/// numbers, floats in the file float format (single or double precision), colours as "$" and
/// hexadecimal digits.
enum class TFilterParameterKind : uint8_t { fpkInteger = 0, fpkFloat = 1, fpkDouble = 2, fpkBoolean = 3, fpkColor = 4 };

/// One parameter of a filter class as the CLI and the filter dialog read it: the tag name
/// (its history value is "." + Name), the kind, the default of a new filter and the range the
/// filter dialog offers. Declared once per class, next to the field it describes.
struct TFilterParameter {
  QStringView Name;
  TFilterParameterKind Kind = TFilterParameterKind::fpkInteger;
  double Default = 0;
  /// The filter dialog shows a control for it (a spin box over Min … Max in steps of Step, a
  /// check box, a colour button); parameters without one keep what files and presets say.
  bool Shown = false;
  double Min = 0;
  double Max = 0;
  double Step = 1;
  /// The setter limits a value into Min … Max before comparing it; otherwise the range only
  /// guides input and files may hold anything.
  bool Clamped = false;

  /// Value lies in the offered range (always true for a parameter without a control).
  bool InRange(double Value) const { return !Shown || (Value >= Min && Value <= Max); }
};

/// An image filter: a user-visible caption, an on/off switch and the parameters of its
/// subclass. A filter lives in a TGR32_FilterCollection, which owns it and gives it its
/// history, or stands alone (no history, notifies only its own OnRebuild) to paint any
/// bitmap. Changes go through setters that record old and new values; deletion only flags
/// and disables the filter, which stays in its collection until the history drops the entry.
class TGR32_CoreFilter : public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_CoreFilter";
  /// A new filter's caption is this followed by the program-wide filter counter.
  static constexpr QStringView CaptionPrefix = u"Еффект №";

  // History value names (after the filter's HistoryName).
  static constexpr QStringView CreateValue = u".Create";
  static constexpr QStringView DeleteValue = u".Delete";
  static constexpr QStringView CaptionValue = u".Caption";
  static constexpr QStringView EnableValue = u".Enable";
  static constexpr QStringView IndexValue = u".Index";
  // Tags of the filter's sub-tree.
  static constexpr QStringView CaptionTag = u"Caption";
  static constexpr QStringView EnableTag = u"Enable";

  /// A free-standing filter: raises the caption counter and takes its caption from it.
  /// Collections adopt new filters through TGR32_FilterCollection::Create.
  TGR32_CoreFilter();
  /// Removes the filter from every history note that still names it.
  ~TGR32_CoreFilter() override;
  TGR32_CoreFilter(const TGR32_CoreFilter&) = delete;
  TGR32_CoreFilter& operator=(const TGR32_CoreFilter&) = delete;

  virtual std::string_view ClassName() const { return StaticClassName; }
  /// A free-standing filter of the same class with default parameters.
  virtual std::unique_ptr<TGR32_CoreFilter> NewInstance() const;

  /// Caption (through its setter), description and switch (through its setter) of Source,
  /// as one history change. Subclasses add their parameters when Source is of their class.
  virtual void Assign(const TGR32_CoreFilter& Source);
  /// Records the deletion, flags the filter deleted and disables it (not recorded). The
  /// filter stays in its collection.
  virtual void Delete();
  /// Changes Buffer in place. Does nothing here.
  virtual void DoPaint(TGR32_Bitmap& Buffer);
  /// Files the filter uses; no filter class adds any.
  virtual void GetUsesFile(QStringList& List);
  /// The class's parameters in tag order; empty here and for classes without parameters.
  virtual std::span<const TFilterParameter> Parameters() const { return {}; }

  // ---------------------------------------------------------------- properties

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  TGR32_FilterCollection* FilterCollection() const { return FFilterCollection; }
  bool Deleted() const { return FDeleted; }
  /// Position in the collection; −1 without one.
  int Index() const;
  /// Moves the filter inside its collection (clamped into 0 … FiltersCount − 1), as one
  /// recorded change. Does nothing without a collection or for the current position.
  void SetIndex(int Value);
  /// The collection's Count; −1 without one.
  int FiltersCount() const;
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  const QString& Description() const { return FDescription; }
  void SetDescription(const QString& Value) { FDescription = Value; }
  bool Enable() const { return FEnable; }
  void SetEnable(bool Value);
  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  /// Change notification (single listener). A collection binds its own when it adopts a
  /// filter that has none.
  std::function<void(TGR32_CoreFilter&)> OnRebuild;

  /// Passed to the collection, when there is one.
  void Changing();
  void Changed();
  /// Changing; OnRebuild(*this) when RebuildEnable and a listener is set; Changed.
  void DoOnRebuild();

  // ---------------------------------------------------------------- persistence

  /// Reads "Caption", "Enable" and (LoadSonTagsUnknown) the class's own tags from the
  /// filter's tag Parent, through the setters. A value that is not a valid number is
  /// skipped; the rest of the tag is still read.
  void LoadSonTags(const TSonTag& Parent);
  /// Writes "Caption", "Enable", then the class's own tags under Parent.
  void SaveSonTags(TSonTag& Parent) const;

  // ---------------------------------------------------------------- history

  /// The history handler of the filter classes. Undo and redo put back the recorded values
  /// present in Note; undoing a creation disables the filter, undoing a deletion restores
  /// it; an applied deletion or a discarded creation frees the filter. Subclasses put back
  /// their parameters and then call this.
  virtual void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);
  /// The one handler object every filter records with; it calls the target's HistoryApply.
  static const THistoryHandler* Handler();

  /// Captions handed out so far in this program run.
  static int32_t CaptionCounter();

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent) const;
  virtual void ChangeIndex(int NewIndex);
  virtual void ChangeCaption(const QString& Value);
  virtual void ChangeEnable(bool Value);

  /// The parameter pattern: records Property (old and new value) in the history, stores
  /// Value into Field and notifies.
  template <typename V>
  void ChangeParameter(QStringView Property, V& Field, V Value);
  /// In hnmUndo / hnmRedo, writes the value recorded under Property into Field (no clamping).
  template <typename V>
  void ReadParameter(const TGR32_HistoryNote& Note, QStringView Property, V& Field) const;
  /// One history change with the filters' handler around several setters (Assign), reverted
  /// unless committed; nothing without a history.
  class TChange {
   public:
    explicit TChange(TGR32_CoreFilter& Filter) {
      if (Filter.FHistory) FScope.emplace(*Filter.FHistory, &Filter, Handler());
    }
    void Commit() {
      if (FScope) FScope->Commit();
    }

   private:
    std::optional<THistoryChangeScope> FScope;
  };
  QString ValueName(QStringView Property) const { return HistoryValueName(FHistoryName, Property); }

  QString FDescription;

 private:
  /// Number of live filters before this one in its collection.
  int LivePosition() const;
  /// Moves this filter (unrecorded) so that Target live filters come before it.
  void MoveToLivePosition(int Target);
  /// Hides the filter, remembering its live position; Show puts it back there.
  void Hide();
  void Show();
  friend class TGR32_FilterCollection;

  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  TGR32_FilterCollection* FFilterCollection = nullptr;  // not owned: the collection owns the filter
  bool FDeleted = false;
  // Live position when the filter was last hidden; it comes back there when shown again.
  int FHiddenAt = 0;
  QString FCaption;
  bool FEnable = true;
  bool FRebuildEnable = true;
  bool FBoundByCollection = false;  // OnRebuild is the collection's own listener
};

// ---------------------------------------------------------------- recorded values

namespace detail {

/// Parameters go into the history as the variant's own kinds: integers as int64, colours as
/// uint32, floats, Booleans, and doubles as their shortest exact decimal text (the variant
/// has no double, and a float would not round-trip).
THistoryValue DoubleToHistory(double Value);
bool DoubleFromHistory(const THistoryValue& Value, double& Target);

template <typename V>
THistoryValue ToHistory(V Value) {
  if constexpr (std::is_same_v<V, bool>) {
    return Value;
  } else if constexpr (std::is_same_v<V, float>) {
    return Value;
  } else if constexpr (std::is_same_v<V, double>) {
    return DoubleToHistory(Value);
  } else if constexpr (std::is_same_v<V, uint32_t>) {
    return Value;
  } else if constexpr (std::is_same_v<V, QString>) {
    return Value;
  } else {
    static_assert(std::is_integral_v<V>);
    return int64_t(Value);
  }
}

template <typename V>
bool FromHistory(const THistoryValue& Value, V& Target) {
  if constexpr (std::is_same_v<V, double>) {
    return DoubleFromHistory(Value, Target);
  } else if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, float> || std::is_same_v<V, uint32_t> ||
                       std::is_same_v<V, QString>) {
    if (const V* P = std::get_if<V>(&Value)) {
      Target = *P;
      return true;
    }
    return false;
  } else {
    static_assert(std::is_integral_v<V>);
    if (const int64_t* P = std::get_if<int64_t>(&Value)) {
      Target = V(*P);
      return true;
    }
    return false;
  }
}

}  // namespace detail

template <typename V>
void TGR32_CoreFilter::ChangeParameter(QStringView Property, V& Field, V Value) {
  if (FHistory)
    FHistory->RecordValue(this, Handler(), ValueName(Property), detail::ToHistory(Value), detail::ToHistory(Field));
  Field = Value;
  DoOnRebuild();
}

template <typename V>
void TGR32_CoreFilter::ReadParameter(const TGR32_HistoryNote& Note, QStringView Property, V& Field) const {
  if (Note.Mode() != TGR32_HistoryNoteMode::hnmUndo && Note.Mode() != TGR32_HistoryNoteMode::hnmRedo) return;
  THistoryValue Value;
  if (Note.GetValue(ValueName(Property), Value)) detail::FromHistory(Value, Field);
}

}  // namespace mozaro
