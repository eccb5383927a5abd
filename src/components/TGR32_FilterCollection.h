// The ordered chain of image filters a layer runs over its working image.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

#include "components/TGR32_CoreFilter.h"
#include "components/TGR32_FilterOwner.h"

namespace mozaro {

class TGR32_Bitmap;
class TSonTag;

/// The filters of one layer, in the order they are applied; the collection owns them.
/// Creation, deletion and every change of a filter are recorded in the layer's history;
/// deleted filters stay in the list (counted, found by IndexOf) but are neither painted nor
/// written. The sub-tree of a collection is one child per filter, named by its class name;
/// preset files have the root "TGR32_FilterCollection". Reading appends.
///
/// Order: SetIndex on a filter moves it, as a recorded change that undo puts back.
class TGR32_FilterCollection {
 public:
  static constexpr QStringView RootTag = u"TGR32_FilterCollection";
  // Rebuild keys raised on the owner.
  static constexpr QStringView AddKey = u"FilterCollection.Add";
  static constexpr QStringView RemoveKey = u"FilterCollection.Remove";
  static constexpr QStringView FilterRebuildKey = u"FilterCollection.FilterRebuild";
  static constexpr QStringView MoveKey = u"FilterCollection.Move";

  /// Takes its history from Owner (not owned; may be null). The history must outlive the
  /// collection.
  explicit TGR32_FilterCollection(TGR32_FilterOwner* Owner = nullptr);
  /// Frees the filters without notifying the owner (which is being destroyed).
  virtual ~TGR32_FilterCollection();
  TGR32_FilterCollection(const TGR32_FilterCollection&) = delete;
  TGR32_FilterCollection& operator=(const TGR32_FilterCollection&) = delete;

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  /// The owning layer, or null.
  TGR32_FilterOwner* Layer() const { return FLayer; }
  int Count() const { return int(FFilters.size()); }
  TGR32_CoreFilter& Items(int Index) const { return *FFilters[size_t(Index)]; }
  /// −1 when Filter is not in the collection.
  int IndexOf(const TGR32_CoreFilter* Filter) const;

  // ---------------------------------------------------------------- creation

  /// Adopts a new free-standing filter: gives it the history and a history name, appends
  /// it, records its creation and notifies. Throws EGR32_QvoException for a null filter or
  /// one that already belongs to a collection.
  TGR32_CoreFilter& Create(std::unique_ptr<TGR32_CoreFilter> Filter);
  template <typename T>
  T& Create() {
    return static_cast<T&>(Create(std::make_unique<T>()));
  }
  /// A filter of the registered class of that exact name; null when there is none.
  TGR32_CoreFilter* Create(QStringView ClassName);

  /// Takes Filter out of the list (nothing recorded) and hands it back free-standing;
  /// null when it is not here.
  std::unique_ptr<TGR32_CoreFilter> Remove(TGR32_CoreFilter* Filter);
  /// Removes and frees Filter (the history forgets it).
  void Free(TGR32_CoreFilter* Filter);
  /// Frees every filter, first to last. Nothing is recorded.
  void Clear();

  // ---------------------------------------------------------------- owner

  void Changing();
  void Changed();
  /// Raises Key on the owning layer and marks it for rebuilding.
  void Rebuild(QStringView Key);

  // ---------------------------------------------------------------- work

  /// Runs the enabled filters over Buffer in order; the owner's progress hook is called once
  /// per filter, enabled or not.
  virtual void DoPaint(TGR32_Bitmap& Buffer);
  virtual void GetUsesFile(QStringList& List);
  /// Replaces the filters by copies of Source's (deleted ones come as disabled filters), as
  /// one history change.
  virtual void Assign(const TGR32_FilterCollection& Source);

  // ---------------------------------------------------------------- persistence

  /// Appends the filters of a preset file (emptied first when Clear, whatever follows).
  /// False when the file cannot be read or its root is not "TGR32_FilterCollection".
  [[nodiscard]] bool LoadSon(const QString& Name, bool Clear);
  /// Writes a preset file atomically; false (old file untouched) on failure.
  [[nodiscard]] bool SaveSon(const QString& Name, QString* Error = nullptr) const;
  /// Appends a filter for each child whose name is a registered class; other children go to
  /// LoadSonTagsUnknown.
  void LoadSonTags(const TSonTag& Parent);
  /// One child per filter that is not deleted, named by its class name.
  void SaveSonTags(TSonTag& Parent) const;

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent) const;

 private:
  friend class TGR32_CoreFilter;
  /// Moves Filter to NewIndex (already clamped); the others keep their order.
  void Move(TGR32_CoreFilter* Filter, int NewIndex);

  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  TGR32_FilterOwner* FLayer = nullptr;  // not owned
  std::vector<std::unique_ptr<TGR32_CoreFilter>> FFilters;
  bool FDestroying = false;
};

}  // namespace mozaro
