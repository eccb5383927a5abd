// Targets and handlers of the undo history: who changed, and who puts recorded values back.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace mozaro {

class TGR32_HistoryNote;

/// What a handler is asked to do with a note. Ordinals are those of the design.
enum class TGR32_HistoryNoteMode : uint8_t {
  hnmUnknown = 0,  ///< while the entry is recorded
  hnmDestroy = 1,  ///< the entry is being freed
  hnmUndo = 2,
  hnmRedo = 3,
  hnmApply = 4,  ///< the entry falls off the old end; its effect becomes permanent
  hnmAbout = 5,  ///< the entry is discarded from the redo end after a new change
};

/// Base of every object whose changes the history records. The history keeps plain pointers to targets and
/// never owns or frees them.
class THistoryTarget {
 public:
  virtual ~THistoryTarget() = default;
};

/// A class's history handler. One instance serves every object of the class (usually a function-local static),
/// and its address is its identity: an entry calls each distinct handler once per target, however many objects
/// of the class changed. A handler acts only on targets of its own class and ignores the rest.
class THistoryHandler {
 public:
  virtual ~THistoryHandler() = default;
  virtual void HistoryApply(TGR32_HistoryNote& Note, THistoryTarget& Target, TGR32_HistoryNoteMode Mode) const = 0;
};

/// Handler of class T: passes targets that are a T to `T::HistoryApply(Note, Mode)`. A class hierarchy records
/// with the handler of the object's most derived class, whose HistoryApply chains to its base class's.
template <typename T>
class THistoryHandlerFor final : public THistoryHandler {
 public:
  void HistoryApply(TGR32_HistoryNote& Note, THistoryTarget& Target, TGR32_HistoryNoteMode Mode) const override {
    if (T* Object = dynamic_cast<T*>(&Target)) Object->HistoryApply(Note, Mode);
  }
  static const THistoryHandler* Instance() {
    static const THistoryHandlerFor Handler;
    return &Handler;
  }
};

/// Handler made from a function, for classes that keep their restore code outside the class (and for tests).
/// The function is called for every target; it must ignore targets of other classes itself.
class THistoryFunctionHandler final : public THistoryHandler {
 public:
  using TFunction = std::function<void(TGR32_HistoryNote&, THistoryTarget&, TGR32_HistoryNoteMode)>;
  explicit THistoryFunctionHandler(TFunction Function) : FFunction(std::move(Function)) {}
  void HistoryApply(TGR32_HistoryNote& Note, THistoryTarget& Target, TGR32_HistoryNoteMode Mode) const override {
    if (FFunction) FFunction(Note, Target, Mode);
  }

 private:
  TFunction FFunction;
};

}  // namespace mozaro
