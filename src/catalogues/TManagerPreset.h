// The catalogue of named page formats and the units, resolution and orientation vocabularies they use.
#pragma once

#include "components/QvoUtils.h"
#include "engine/TGR32_PageFormat.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace mozaro {

class TManagerPreset;
class TSonTag;

/// An ordered list of catalogue entries owned by the catalogue; entries are reached by reference.
template <typename T>
class TManagerPresetList {
 public:
  int Count() const { return int(FItems.size()); }
  T& Items(int Index) const { return *FItems[size_t(Index)]; }
  /// Position of Entry, or -1.
  int IndexOf(const T* Entry) const {
    for (size_t I = 0; I < FItems.size(); ++I)
      if (FItems[I].get() == Entry) return int(I);
    return -1;
  }

  class TIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;
    TIterator() = default;
    explicit TIterator(typename std::vector<std::unique_ptr<T>>::const_iterator It) : FIt(It) {}
    T& operator*() const { return **FIt; }
    T* operator->() const { return FIt->get(); }
    TIterator& operator++() {
      ++FIt;
      return *this;
    }
    TIterator operator++(int) { return TIterator(FIt++); }
    bool operator==(const TIterator&) const = default;

   private:
    typename std::vector<std::unique_ptr<T>>::const_iterator FIt{};
  };
  TIterator begin() const { return TIterator(FItems.begin()); }
  TIterator end() const { return TIterator(FItems.end()); }

 private:
  friend class TManagerPreset;
  std::vector<std::unique_ptr<T>> FItems;
};

/// A named page format. Width and height are decimal numbers kept as text in the preset's own units;
/// Units, Quality and Orientation hold the caption of a vocabulary entry of the catalogue, not a value.
/// The setters store without checks. Group is carried and saved; nothing interprets it.
class TManagerPagePreset {
 public:
  /// A new last page preset, owned by Manager. Throws EGR32_QvoException when Manager is null.
  static TManagerPagePreset& Create(TManagerPreset* Manager);
  TManagerPagePreset(const TManagerPagePreset&) = delete;
  TManagerPagePreset& operator=(const TManagerPagePreset&) = delete;

  /// The owning catalogue; not owned.
  TManagerPreset* Manager() const { return FManager; }
  int32_t Group() const { return FGroup; }
  void SetGroup(int32_t Value) { FGroup = Value; }
  const QString& Caption() const { return FCaption; }
  void SetCaption(QString Value) { FCaption = std::move(Value); }
  const QString& Width() const { return FWidth; }
  void SetWidth(QString Value) { FWidth = std::move(Value); }
  const QString& Height() const { return FHeight; }
  void SetHeight(QString Value) { FHeight = std::move(Value); }
  const QString& Units() const { return FUnits; }
  void SetUnits(QString Value) { FUnits = std::move(Value); }
  const QString& Quality() const { return FQuality; }
  void SetQuality(QString Value) { FQuality = std::move(Value); }
  const QString& Orientation() const { return FOrientation; }
  void SetOrientation(QString Value) { FOrientation = std::move(Value); }

  /// Fills Format from the preset with the format's notifications switched off meanwhile (none is sent):
  /// width and height, then the value of the last units, quality and orientation entry whose caption
  /// equals the preset's; a caption that matches no entry leaves that property as it was. False, with
  /// Format untouched, when the width or height is not a finite number above zero.
  [[nodiscard]] bool ReadPageFormat(TGR32_PageFormat& Format) const;

 private:
  friend class TManagerPreset;
  explicit TManagerPagePreset(TManagerPreset* Manager) : FManager(Manager) {}

  TManagerPreset* FManager;  // not owned
  int32_t FGroup = 0;
  QString FCaption;
  QString FWidth;
  QString FHeight;
  QString FUnits;
  QString FQuality;
  QString FOrientation;
};

/// A units vocabulary entry: a caption and the unit it stands for.
class TManagerUnitsPreset {
 public:
  /// A new last units entry, owned by Manager. Throws EGR32_QvoException when Manager is null.
  static TManagerUnitsPreset& Create(TManagerPreset* Manager);
  TManagerUnitsPreset(const TManagerUnitsPreset&) = delete;
  TManagerUnitsPreset& operator=(const TManagerUnitsPreset&) = delete;

  TManagerPreset* Manager() const { return FManager; }
  const QString& Caption() const { return FCaption; }
  void SetCaption(QString Value) { FCaption = std::move(Value); }
  TGR32_PageFormatUnits Value() const { return FValue; }
  void SetValue(TGR32_PageFormatUnits Value) { FValue = Value; }

 private:
  friend class TManagerPreset;
  explicit TManagerUnitsPreset(TManagerPreset* Manager) : FManager(Manager) {}

  TManagerPreset* FManager;  // not owned
  QString FCaption;
  TGR32_PageFormatUnits FValue = TGR32_PageFormatUnits::pfuPx;
};

/// A resolution vocabulary entry: a caption and dots per inch.
class TManagerQualityPreset {
 public:
  /// A new last resolution entry, owned by Manager. Throws EGR32_QvoException when Manager is null.
  static TManagerQualityPreset& Create(TManagerPreset* Manager);
  TManagerQualityPreset(const TManagerQualityPreset&) = delete;
  TManagerQualityPreset& operator=(const TManagerQualityPreset&) = delete;

  TManagerPreset* Manager() const { return FManager; }
  const QString& Caption() const { return FCaption; }
  void SetCaption(QString Value) { FCaption = std::move(Value); }
  float Value() const { return FValue; }
  void SetValue(float Value) { FValue = Value; }

 private:
  friend class TManagerPreset;
  explicit TManagerQualityPreset(TManagerPreset* Manager) : FManager(Manager) {}

  TManagerPreset* FManager;  // not owned
  QString FCaption;
  float FValue = 0;
};

/// An orientation vocabulary entry: a caption and the orientation it stands for.
class TManagerOrientationPreset {
 public:
  /// A new last orientation entry, owned by Manager. Throws EGR32_QvoException when Manager is null.
  static TManagerOrientationPreset& Create(TManagerPreset* Manager);
  TManagerOrientationPreset(const TManagerOrientationPreset&) = delete;
  TManagerOrientationPreset& operator=(const TManagerOrientationPreset&) = delete;

  TManagerPreset* Manager() const { return FManager; }
  const QString& Caption() const { return FCaption; }
  void SetCaption(QString Value) { FCaption = std::move(Value); }
  TGR32_PageFormatOrientation Value() const { return FValue; }
  void SetValue(TGR32_PageFormatOrientation Value) { FValue = Value; }

 private:
  friend class TManagerPreset;
  explicit TManagerOrientationPreset(TManagerPreset* Manager) : FManager(Manager) {}

  TManagerPreset* FManager;  // not owned
  QString FCaption;
  TGR32_PageFormatOrientation FValue = TGR32_PageFormatOrientation::pfoLandscape;
};

/// The page-format catalogue read from and written to one tag file whose root is "ManagerPreset"
/// ("Preset.son" for new pages, "PrintPreset.son" for print sheets). It owns its entries, kept in file
/// order. Loading is forgiving: a file that cannot be read leaves the catalogue empty, and an entry with
/// a value that does not convert (or is out of range) is skipped with a warning while the rest loads.
class TManagerPreset {
 public:
  static constexpr QStringView RootTag = u"ManagerPreset";
  static constexpr QStringView PagePresetTag = u"PagePreset";
  static constexpr QStringView UnitsPresetTag = u"UnitsPreset";
  static constexpr QStringView QualityPresetTag = u"QualityPreset";
  static constexpr QStringView OrientationPresetTag = u"OrientationPreset";
  static constexpr QStringView PageTag = u"Page";
  static constexpr QStringView UnitsTag = u"Units";
  static constexpr QStringView QualityTag = u"Quality";
  static constexpr QStringView OrientationTag = u"Orientation";
  static constexpr QStringView GroupTag = u"Group";
  static constexpr QStringView CaptionTag = u"Caption";
  static constexpr QStringView WidthTag = u"Width";
  static constexpr QStringView HeightTag = u"Height";
  static constexpr QStringView ValueTag = u"Value";
  /// Accepted resolutions of a quality entry, in dots per inch.
  static constexpr float MinQuality = 1;
  static constexpr float MaxQuality = 2400;

  TManagerPreset() = default;
  virtual ~TManagerPreset();
  TManagerPreset(const TManagerPreset&) = delete;
  TManagerPreset& operator=(const TManagerPreset&) = delete;

  /// The file the catalogue was last loaded from; the default target of SaveSon.
  const QString& Name() const { return FName; }
  const TManagerPresetList<TManagerPagePreset>& Page() const { return FPage; }
  const TManagerPresetList<TManagerUnitsPreset>& Units() const { return FUnits; }
  const TManagerPresetList<TManagerQualityPreset>& Quality() const { return FQuality; }
  const TManagerPresetList<TManagerOrientationPreset>& Orientation() const { return FOrientation; }

  /// Destroys every entry of the four lists (Name stays).
  void Clear();
  /// Destroys one entry and removes it from its list; false when it is not an entry of this catalogue.
  bool Delete(const TManagerPagePreset* Entry);
  bool Delete(const TManagerUnitsPreset* Entry);
  bool Delete(const TManagerQualityPreset* Entry);
  bool Delete(const TManagerOrientationPreset* Entry);
  /// Replaces the entries (and Name) with copies of Source's.
  void Assign(const TManagerPreset& Source);

  /// The last entry whose caption equals Caption exactly, or null: what reading the list in order and
  /// letting each match overwrite the previous would leave.
  const TManagerUnitsPreset* FindUnits(QStringView Caption) const;
  const TManagerQualityPreset* FindQuality(QStringView Caption) const;
  const TManagerOrientationPreset* FindOrientation(QStringView Caption) const;

  /// Replaces the catalogue with the file's content. Always true; when the file is missing, empty,
  /// malformed, over the settings size cap or has another root, the catalogue is left empty, Name is
  /// kept and LastError() says why (empty after a read).
  bool LoadSon(const QString& Name);
  /// Writes the catalogue atomically to Name, or to Name() when Name is empty. False (and LastError())
  /// when there is no target or the write fails; an existing file then stays as it was.
  [[nodiscard]] bool SaveSon(const QString& Name = {});
  /// Why the last LoadSon read nothing or the last SaveSon failed; empty after a success.
  const QString& LastError() const { return FLastError; }

  /// The catalogue as a tree under Root (the four sections and what SaveSonTagsUnknown adds).
  void SaveSonTags(TSonTag& Root) const;
  /// Adds the sections of Root to the catalogue (without clearing it first).
  void LoadSonTags(const TSonTag& Root);

 protected:
  /// Receives each top-level section other than the four known ones; ignores it here.
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  /// Called after the four sections have been written; adds nothing here.
  virtual void SaveSonTagsUnknown(TSonTag& Root) const;

 private:
  friend class TManagerPagePreset;
  friend class TManagerUnitsPreset;
  friend class TManagerQualityPreset;
  friend class TManagerOrientationPreset;

  template <typename T>
  T& Adopt(TManagerPresetList<T>& List, std::unique_ptr<T> Entry) {
    List.FItems.push_back(std::move(Entry));
    return *List.FItems.back();
  }
  void LoadPages(const TSonTag& Section);
  /// The entries of one kind whose "Caption" and "Value" are all they hold; Parse gives the value or
  /// nothing for a malformed or out-of-range text. Bad entries are skipped with a warning.
  template <typename TEntry, typename TValue, typename FParse>
  void LoadCaptionValues(const TSonTag& Section, QStringView EntryTag, std::optional<TValue> Default, FParse Parse);
  void LoadUnits(const TSonTag& Section);
  void LoadQualities(const TSonTag& Section);
  void LoadOrientations(const TSonTag& Section);

  QString FName;
  QString FLastError;
  TManagerPresetList<TManagerPagePreset> FPage;
  TManagerPresetList<TManagerUnitsPreset> FUnits;
  TManagerPresetList<TManagerQualityPreset> FQuality;
  TManagerPresetList<TManagerOrientationPreset> FOrientation;
};

/// The program-wide page-preset catalogue, made on first use.
TManagerPreset& ManagerPreset();

}  // namespace mozaro
