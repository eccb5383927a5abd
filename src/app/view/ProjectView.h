// The project view widget: the engine's host on a QWidget, showing and editing one project.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QCursor>
#include <QPoint>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "app/view/GalleryPayload.h"
#include "engine/TProjectHost.h"

namespace mozaro {
class TGR32_CoreLayer;
class TGR32_CoreProject;
}  // namespace mozaro

namespace mozaro::app {

/// The widget that shows a project and feeds it the user's input: it owns the project and is its
/// host (client size and mouse positions in device pixels, so HiDPI screens show the page crisp),
/// paints the project's back buffer through a QImage view of its pixels, runs the deferred rebuild
/// on a QTimer, shows the cursors of the cursor set and the tools' hints. Pending events are
/// processed without user input during long work, and the back buffer reaches the screen then.
/// The change keys a render delivers are handed on by Refresh after the paint has finished.
///
/// It is a drop target for gallery drags and local files: refused while busy or without an active
/// page; on every move the layer under the mouse that would take the drop is looked up and marked
/// with its corner handles; the drop is reported by GalleryDropped with the point in page pixels.
class ProjectView : public QWidget, public TProjectHost {
  Q_OBJECT
 public:
  /// A view with a TGR32_QvoProjectView of its own.
  explicit ProjectView(QWidget* Parent = nullptr);
  /// A view showing Project (which it owns from now on).
  ProjectView(std::unique_ptr<TGR32_CoreProject> Project, QWidget* Parent = nullptr);
  ~ProjectView() override;

  TGR32_CoreProject& Project() const { return *FProject; }

  /// Folder of the cursor set; cursor names the engine registers are resolved in it. Cursors
  /// are read again from the new folder.
  void SetCursorFolder(const QString& Folder);
  const QString& CursorFolder() const { return FCursorFolder; }
  /// The owner's busy flag: while it answers true no drop is accepted.
  void SetBusyPredicate(std::function<bool()> Busy) { FBusy = std::move(Busy); }
  bool Busy() const { return FBusy && FBusy(); }

  /// Decides whether Layer, found under a drag of Payload, takes the drop instead of new content.
  /// By default a single photo (or file) goes onto an unlocked picture layer; nothing else does.
  using TDropTargetRule = std::function<bool(const TGalleryPayload& Payload, TGR32_CoreLayer& Layer)>;
  void SetDropTargetRule(TDropTargetRule Rule) { FDropTargetRule = std::move(Rule); }
  static bool DefaultDropTargetRule(const TGalleryPayload& Payload, TGR32_CoreLayer& Layer);
  /// The layer marked as the drop target during a drag; null otherwise.
  TGR32_CoreLayer* DropTarget() const { return FDropTarget; }

  /// Device pixels of the control at a widget (logical) position.
  QPoint DevicePoint(QPointF Position) const;
  /// Page pixels (rounded, current mode) under a widget position; nothing without an active page.
  std::optional<QPoint> PagePoint(QPointF Position) const;
  /// True while the view is inside its paint event (for checks that no window opens from there).
  bool InPaint() const { return FInPaint; }
  /// The cursor shown for an engine cursor number.
  QCursor CursorFor(TCursor Cursor);
  /// Whether the engine holds the mouse capture (between a left press and its release).
  bool MouseCaptured() const { return FCaptured; }

  // ---- TProjectHost
  TPoint ClientSize() const override;
  TPoint ScreenSize() const override;
  bool Showing() const override;
  TColor32 Color() const override;
  void Invalidate() override;
  void Flush() override;
  void ScheduleDeferred(int Milliseconds, std::function<void()> Callback) override;
  void CancelDeferred() override;
  bool DeferredPending() const override;
  void SetMouseCapture(bool Capture) override;
  void SetCursor(TCursor Cursor) override;
  void SetHint(const QString& Hint) override;
  void ProcessEvents() override;

 signals:
  /// The change keys of a render, emitted from the event loop after the paint that rendered (never
  /// while a long operation pumps events through ProcessEvents).
  void Refresh(const QStringList& Keys);
  /// The second press of a double click (also passed to the project with ssDouble).
  void DoubleClicked(QPoint DevicePoint);
  /// A wheel turn: Delta in eighths of a degree (120 a notch), as the designed OnMouseWheel.
  void WheelTurned(int Delta, Qt::KeyboardModifiers Modifiers, QPoint DevicePoint);
  /// A drop was accepted: the payload, the point in page pixels and the marked target (or null).
  void GalleryDropped(const mozaro::app::TGalleryPayload& Payload, QPoint PagePoint, mozaro::TGR32_CoreLayer* Target);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dragLeaveEvent(QDragLeaveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void Init();
  /// Runs an engine call; an error is logged, never passed into Qt's event loop.
  template <typename F>
  void Guarded(const char* What, F&& Call);
  /// Repaints at once showing the buffer as it is, without asking the project to render.
  void ShowBuffer();
  void EmitRefresh();
  /// The payload of a drag when the view accepts it now; nothing when refused.
  std::optional<TGalleryPayload> AcceptedPayload(const QMimeData* Data) const;
  void UpdateDropTarget(const TGalleryPayload& Payload, QPointF Position);
  void SetDropTarget(TGR32_CoreLayer* Layer);

  std::unique_ptr<TGR32_CoreProject> FProject;
  QTimer FDeferredTimer;
  std::function<void()> FDeferred;
  std::function<bool()> FBusy;
  TDropTargetRule FDropTargetRule;
  TGR32_CoreLayer* FDropTarget = nullptr;  // not owned; a layer of the active page
  QString FCursorFolder;
  std::map<TCursor, QCursor> FCursors;
  TCursor FCursor = crDefault;
  QStringList FRefreshKeys;
  bool FRefreshQueued = false;
  bool FRefreshAfterPumping = false;  // a refresh came due while events were pumped
  bool FInPaint = false;
  bool FBufferOnly = false;     // paints show the buffer without rendering (flush, pumping events)
  bool FInProcessEvents = false;
  bool FRepaintOwed = false;    // a paint request was served from the buffer while pumping events
  bool FCaptured = false;
  TPoint FPaintedClient{-1, -1};
};

}  // namespace mozaro::app

Q_DECLARE_OPAQUE_POINTER(mozaro::TGR32_CoreLayer*)
Q_DECLARE_METATYPE(mozaro::TGR32_CoreLayer*)
