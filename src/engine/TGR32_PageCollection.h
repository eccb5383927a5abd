// The ordered pages of a project.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "history/TGR32_History.h"

namespace mozaro {

class TGR32_CoreProject;
class TGR32_CorePage;
class TSonTag;

/// A project's pages in page order. The collection owns them; a logically deleted page stays in it
/// until the history drops the entry that deleted it.
class TGR32_PageCollection : public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_PageCollection";
  static constexpr QStringView KeyAdd = u"PageCollection.Add";
  static constexpr QStringView KeyRemove = u"PageCollection.Remove";

  /// Owner is the project (not owned back; may be null: no history, no notifications).
  explicit TGR32_PageCollection(TGR32_CoreProject* Owner);
  ~TGR32_PageCollection() override;
  TGR32_PageCollection(const TGR32_PageCollection&) = delete;
  TGR32_PageCollection& operator=(const TGR32_PageCollection&) = delete;

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  TGR32_CoreProject* Project() const { return FProject; }

  int Count() const { return int(FPages.size()); }
  TGR32_CorePage* Items(int Index) const;
  int IndexOf(const TGR32_CorePage* Page) const;
  auto begin() const { return FPages.begin(); }
  auto end() const { return FPages.end(); }

  /// Creates a page of the registered class ClassName at the end, records its ".Create" and adds
  /// it; null when the class is not registered.
  TGR32_CorePage* CreatePage(QStringView ClassName);
  /// Creates a TGR32_CorePage (no register needed).
  TGR32_CorePage& CreatePage();
  /// Takes ownership of Page (made with this collection as owner), records ".Create", appends it.
  TGR32_CorePage& Add(std::unique_ptr<TGR32_CorePage> Page);
  /// Frees Page when it is here (inside Changing/Changed, key "PageCollection.Remove").
  void Remove(TGR32_CorePage* Page);
  /// Frees every page, first to last.
  void Clear();
  /// Moves the page at CurIndex to NewIndex (both valid).
  void Move(int CurIndex, int NewIndex);
  /// Moves every page of Source (a collection of the same project) to the end of this one, in
  /// order and without recording; Source is left empty. A document read into a collection of its
  /// own thus replaces the shown one only once it has been read whole.
  void TakePages(TGR32_PageCollection& Source);

  /// The collection's notifications (the project binds them to BeginUpdate / EndUpdate(true)).
  std::function<void(TGR32_CorePage* Sender)> OnChanging;
  std::function<void(TGR32_CorePage* Sender)> OnChanged;
  void Changing(TGR32_CorePage* Sender = nullptr);
  void Changed(TGR32_CorePage* Sender = nullptr);
  /// Passes Key to the project's rebuild event.
  void Rebuild(QStringView Key);

  /// Every live page's (path, stored name) pairs, in page order.
  virtual void GetUsesFile(QStringList& List);
  /// One child per live page, named with its class.
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent);
  /// Clears and recreates each of Source's pages (same class) assigned from it, as one change.
  void Assign(const TGR32_PageCollection& Source);

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent);

 private:
  TGR32_History* FHistory;  // not owned
  QString FHistoryName;
  TGR32_CoreProject* FProject;  // not owned
  std::vector<std::unique_ptr<TGR32_CorePage>> FPages;
};

}  // namespace mozaro
