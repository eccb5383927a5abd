// Keyed change notification: changed objects raise dotted keys, delivered once per render.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace mozaro {

/// Collects the dotted keys ("Layer.Angle", "Page.FillType", …) raised since the last delivery
/// and hands them to one handler at once. The handler receives the event itself, so it can ask
/// IsKey while the keys are still there.
class TGR32_RebuildEvent {
 public:
  TGR32_RebuildEvent() = default;
  TGR32_RebuildEvent(const TGR32_RebuildEvent&) = delete;
  TGR32_RebuildEvent& operator=(const TGR32_RebuildEvent&) = delete;

  /// Adds Key unless already present (first arrival keeps its place); every call counts, an
  /// empty key included.
  void Rebuild(const QString& Key);
  bool IsKey(QStringView Key) const;
  /// When Enable and at least one Rebuild since the last delivery: calls Event (if set), then
  /// forgets the keys and the count, even when Event throws.
  void DoRebuild();

  bool Enable() const { return FEnable; }
  void SetEnable(bool Value) { FEnable = Value; }
  /// Distinct keys in order of first arrival.
  const QStringList& Keys() const { return FKey; }
  /// Rebuild calls since the last delivery, duplicates counted.
  int Count() const { return FCount; }

  /// The handler (the project exposes it as OnRefresh).
  std::function<void(TGR32_RebuildEvent& Sender)> Event;

 private:
  bool FEnable = true;
  QStringList FKey;
  int FCount = 0;
};

}  // namespace mozaro
