/*
 * Hosts an engine project in a Qt widget. The project calls back into this view for its client
 * size, for painting its buffer, for cursors, hints and a single deferred callback, and for
 * pumping events during long work. Qt mouse and key input is passed to the project in device
 * pixels, while wheel turns and gallery drops leave as signals. A set of flags coordinates
 * re-entry: FInPaint, FInProcessEvents and FBufferOnly decide whether a paint renders or only
 * shows the buffer. FRepaintOwed, FRefreshQueued and FRefreshAfterPumping hold back repaints and
 * Refresh signals until event pumping has finished.
 */
#include "app/view/ProjectView.h"

#include <cmath>
#include <exception>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>
#include <QtDebug>

#include "app/view/CursorFile.h"
#include "app/view/InputMapping.h"
#include "components/BitmapImage.h"
#include "engine/TGR32_BitmapHandle.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "raster/Rounding.h"

namespace mozaro::app {

namespace {

/// Sets a flag for the life of the scope and puts the previous value back.
class TFlagScope {
 public:
  // The previous value is restored rather than cleared, so an inner scope on a flag that is
  // already set leaves it set when it ends.
  explicit TFlagScope(bool& Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = FOld; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FOld;
};

}  // namespace

// ---------------------------------------------------------------- construction

ProjectView::ProjectView(QWidget* Parent) : ProjectView(std::make_unique<TGR32_QvoProjectView>(), Parent) {}

ProjectView::ProjectView(std::unique_ptr<TGR32_CoreProject> Project, QWidget* Parent)
    : QWidget(Parent), FProject(std::move(Project)) {
  Init();
}

void ProjectView::Init() {
  setObjectName(QStringLiteral("WProject"));
  setAccessibleName(QStringLiteral("Проект"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // With mouse tracking on, the engine gets MouseMove calls even when no button is held.
  setMouseTracking(true);
  setAcceptDrops(true);
  FDeferredTimer.setSingleShot(true);
  connect(&FDeferredTimer, &QTimer::timeout, this, [this] {
    // The callback is taken out and cleared before it runs. A new ScheduleDeferred made from
    // inside it is therefore kept, and DeferredPending reports false while it runs.
    auto Callback = std::move(FDeferred);
    FDeferred = nullptr;
    if (Callback) Guarded("deferred rebuild", Callback);
  });
  FProject->SetHost(this);
  FProject->SetOnRefresh([this](TGR32_RebuildEvent& Sender) {
    // Keys from several refresh events collect without duplicates until the queued EmitRefresh
    // runs. FRefreshQueued ensures only one call is queued per batch.
    for (const QString& Key : Sender.Keys())
      if (!FRefreshKeys.contains(Key)) FRefreshKeys.append(Key);
    // Handed on from the event loop: never from inside the paint or the render that called us.
    if (!FRefreshQueued) {
      FRefreshQueued = true;
      QMetaObject::invokeMethod(this, &ProjectView::EmitRefresh, Qt::QueuedConnection);
    }
  });
}

ProjectView::~ProjectView() {
  // The project still talks to its host while it goes (it cancels its rebuild, clears pages).
  FProject->SetOnRefresh(nullptr);
  FProject.reset();
}

template <typename F>
void ProjectView::Guarded(const char* What, F&& Call) {
  // Only std::exception is caught and logged, not rethrown, so a failing engine call ends the
  // handler instead of leaving it. Other exception types still propagate.
  try {
    Call();
  } catch (const std::exception& E) {
    qWarning("Project view: %s failed: %s", What, E.what());
  }
}

// ---------------------------------------------------------------- host: size, paint, timer

TPoint ProjectView::ClientSize() const {
  const qreal Ratio = devicePixelRatioF();
  // Sizes are in device pixels, rounded. For example, 801×600 units at a ratio of 1.25 gives
  // 1001×750.
  return TPoint{int32_t(std::lround(width() * Ratio)), int32_t(std::lround(height() * Ratio))};
}

TPoint ProjectView::ScreenSize() const {
  const QScreen* S = screen();
  // With no screen available, a fixed 1920×1080 is reported.
  if (!S) return TPoint{1920, 1080};
  const QSize Size = S->size() * S->devicePixelRatio();
  return TPoint{Size.width(), Size.height()};
}

bool ProjectView::Showing() const { return isVisible(); }

// The alpha byte is forced to opaque, whatever the palette colour holds.
TColor32 ProjectView::Color() const { return TColor32(palette().color(QPalette::Window).rgb()) | 0xFF000000u; }

void ProjectView::Invalidate() { update(); }

void ProjectView::Flush() {
  // Inside paintEvent the buffer is about to be drawn anyway, and a repaint from there would
  // re-enter painting.
  if (!FInPaint) ShowBuffer();
}

void ProjectView::ShowBuffer() {
  if (!isVisible()) return;
  // The flag makes the paint draw the buffer as it stands, without asking the engine to render.
  TFlagScope BufferOnly(FBufferOnly);
  repaint();
}

void ProjectView::ScheduleDeferred(int Milliseconds, std::function<void()> Callback) {
  FDeferred = std::move(Callback);
  // Only one callback is held. A new schedule replaces the pending one and restarts the timer, and
  // a negative delay becomes 0.
  FDeferredTimer.start(std::max(Milliseconds, 0));
}

void ProjectView::CancelDeferred() {
  FDeferredTimer.stop();
  FDeferred = nullptr;
}

bool ProjectView::DeferredPending() const { return bool(FDeferred); }

void ProjectView::ProcessEvents() {
  // Nested calls, and calls made during a paint, return at once.
  if (FInProcessEvents || FInPaint) return;
  TFlagScope Pumping(FInProcessEvents);
  // A long render shows what the buffer holds so far (a load or an export leaves it unchanged),
  // then the program breathes; the user's input waits, so nothing acts on a half-changed document.
  if (FProject->UpdateCount() == TGR32_CoreProject::RenderingCount) ShowBuffer();
  // User input stays queued, while timers and paint requests still run.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Paints that were refused during pumping are requested again once it ends.
  if (FRepaintOwed) {
    FRepaintOwed = false;
    update();
  }
  if (FRefreshAfterPumping) {
    FRefreshAfterPumping = false;
    QMetaObject::invokeMethod(this, &ProjectView::EmitRefresh, Qt::QueuedConnection);
  }
}

void ProjectView::EmitRefresh() {
  // Not while a long operation pumps events: the document may be half-changed.
  if (FInProcessEvents) {
    FRefreshAfterPumping = true;
    return;
  }
  FRefreshQueued = false;
  // The list is taken and cleared before the signal, so refreshes raised by its handlers start a
  // new list.
  const QStringList Keys = std::exchange(FRefreshKeys, {});
  emit Refresh(Keys);
}

void ProjectView::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  // This is the fallback if Paint throws: the last buffer is still drawn.
  const TBitmap32* Buffer = &FProject->Buffer();
  {
    TFlagScope Painting(FInPaint);
    // A buffer-only paint is the request itself. A paint arriving while events are pumped shows
    // the current buffer and marks one repaint as owed.
    if (FBufferOnly || FInProcessEvents) {
      if (!FBufferOnly) FRepaintOwed = true;
    } else {
      if (FPaintedClient != ClientSize()) {
        // A new screen or ratio changes the client size without a resize event.
        FPaintedClient = ClientSize();
        Guarded("resize", [&] { FProject->Resize(); });
      }
      Guarded("render", [&] { Buffer = &FProject->Paint(); });
    }
  }
  const QImage Image = ConstBitmapImage(*Buffer);
  const qreal Ratio = devicePixelRatioF();
  // A 1000×750 image at a ratio of 1.25 fills 800×600 widget units.
  const QRectF Target(0, 0, Image.width() / Ratio, Image.height() / Ratio);
  // One buffer pixel on one device pixel: the painter's scale is the ratio, so the target
  // rectangle in widget units maps back onto the image's own size.
  if (!Image.isNull()) Painter.drawImage(Target, Image, QRectF(Image.rect()));
  // Everything outside the image is filled with the window colour, because opaque painting means
  // Qt clears nothing.
  const QRegion Rest = QRegion(rect()) - QRegion(Target.toAlignedRect());
  for (const QRect& R : Rest) Painter.fillRect(R, palette().color(QPalette::Window));
}

void ProjectView::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // Recording the size here keeps the next paint from resizing the project a second time.
  FPaintedClient = ClientSize();
  Guarded("resize", [&] { FProject->Resize(); });
}

// ---------------------------------------------------------------- host: cursor, hint, capture

void ProjectView::SetMouseCapture(bool Capture) {
  // The engine asks for the capture on a left press and gives it back on the release; Qt already
  // sends every event of a pressed button to the widget that took the press.
  FCaptured = Capture;
}

void ProjectView::SetCursorFolder(const QString& Folder) {
  FCursorFolder = Folder;
  // Cached cursors came from the old folder, so the cache is dropped and the current cursor is
  // loaded again.
  FCursors.clear();
  SetCursor(FCursor);
}

QCursor ProjectView::CursorFor(TCursor Cursor) {
  // Zero and negative numbers map straight to Qt shapes and are not cached. A positive number
  // looks up its registered file and starts from the shape its name suggests, which a readable
  // file then replaces. The result is cached even when it is only the fallback, so a missing file
  // is not retried until the folder changes.
  if (Cursor <= 0) return QCursor(StandardCursorShape(Cursor));
  const auto It = FCursors.find(Cursor);
  if (It != FCursors.end()) return It->second;
  const QString Name = RegisteredCursorFile(Cursor);
  QCursor Result(FallbackCursorShape(Name));
  if (!Name.isEmpty()) {
    // A relative name is joined to the folder. An absolute name, or any name when no folder is
    // set, is used as it is.
    const QString Path = QDir::isAbsolutePath(Name) || FCursorFolder.isEmpty() ? Name : QDir(FCursorFolder).filePath(Name);
    if (auto FromFile = ReadCursorFile(QDir::fromNativeSeparators(Path))) Result = *FromFile;
  }
  FCursors.emplace(Cursor, Result);
  return Result;
}

void ProjectView::SetCursor(TCursor Cursor) {
  FCursor = Cursor;
  // For crDefault the widget's own cursor is removed, so the cursor inherited from its parent
  // shows.
  if (Cursor == crDefault)
    unsetCursor();
  else
    setCursor(CursorFor(Cursor));
}

void ProjectView::SetHint(const QString& Hint) {
  // An unchanged hint returns early, so repeated calls do not show the tooltip again.
  if (Hint == toolTip()) return;
  setToolTip(Hint);
  if (Hint.isEmpty())
    QToolTip::hideText();
  else if (underMouse())
    QToolTip::showText(QCursor::pos(), Hint, this);
}

// ---------------------------------------------------------------- input

QPoint ProjectView::DevicePoint(QPointF Position) const {
  const qreal Ratio = devicePixelRatioF();
  // Flooring maps every device pixel to one index. At a ratio of 1.5, 10.5 units gives 15.75,
  // which becomes 15; a negative position such as -0.2 at a ratio of 1 gives -1.
  return QPoint(int(std::floor(Position.x() * Ratio)), int(std::floor(Position.y() * Ratio)));
}

std::optional<QPoint> ProjectView::PagePoint(QPointF Position) const {
  TGR32_CorePage* Page = FProject->ActivePage();
  if (!Page) return std::nullopt;
  const QPoint D = DevicePoint(Position);
  const TFloatPoint P = Page->Layers().ViewportToLocal(TFloatPoint{float(D.x()), float(D.y())}, true);
  return QPoint(Round(P.X), Round(P.Y));
}

void ProjectView::mousePressEvent(QMouseEvent* Event) {
  const auto Button = MouseButtonOf(Event->button());
  if (!Button) return QWidget::mousePressEvent(Event);
  // Taking focus on a click lets the following key events reach the engine.
  setFocus(Qt::MouseFocusReason);
  const QPoint P = DevicePoint(Event->position());
  const TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  Guarded("mouse down", [&] { FProject->MouseDown(*Button, Shift, P.x(), P.y()); });
}

void ProjectView::mouseDoubleClickEvent(QMouseEvent* Event) {
  const auto Button = MouseButtonOf(Event->button());
  if (!Button) return QWidget::mouseDoubleClickEvent(Event);
  const QPoint P = DevicePoint(Event->position());
  TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  // Qt delivers the second press of a double click as this event, so it reaches the engine as a
  // MouseDown carrying ssDouble.
  Shift.Include(TShiftStateItem::ssDouble);
  Guarded("double click", [&] { FProject->MouseDown(*Button, Shift, P.x(), P.y()); });
  emit DoubleClicked(P);
}

void ProjectView::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint P = DevicePoint(Event->position());
  const TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  Guarded("mouse move", [&] { FProject->MouseMove(Shift, P.x(), P.y()); });
}

void ProjectView::mouseReleaseEvent(QMouseEvent* Event) {
  const auto Button = MouseButtonOf(Event->button());
  if (!Button) return QWidget::mouseReleaseEvent(Event);
  const QPoint P = DevicePoint(Event->position());
  const TShiftState Shift = ShiftStateOf(Event->modifiers(), Event->buttons());
  Guarded("mouse up", [&] { FProject->MouseUp(*Button, Shift, P.x(), P.y()); });
}

void ProjectView::leaveEvent(QEvent* Event) {
  QWidget::leaveEvent(Event);
  Guarded("mouse leave", [&] { FProject->MouseLeave(); });
}

void ProjectView::wheelEvent(QWheelEvent* Event) {
  // A vertical turn is preferred, and a horizontal one is used only when there is no vertical
  // part. A zero delta is ignored, so the event goes to the parent.
  const int Delta = Event->angleDelta().y() != 0 ? Event->angleDelta().y() : Event->angleDelta().x();
  if (Delta == 0) return Event->ignore();
  emit WheelTurned(Delta, Event->modifiers(), DevicePoint(Event->position()));
  Event->accept();
}

void ProjectView::keyPressEvent(QKeyEvent* Event) {
  const TShiftState Shift = KeyShiftStateOf(Event->key(), Event->modifiers(), true);
  const int32_t Key = VirtualKeyOf(Event->key());
  // Every auto-repeat press reaches the engine as another KeyDown. Keys without a code arrive as
  // 0.
  Guarded("key down", [&] { FProject->KeyDown(Key, Shift); });
  QWidget::keyPressEvent(Event);
}

void ProjectView::keyReleaseEvent(QKeyEvent* Event) {
  // Auto-repeat releases are skipped, so the engine sees one KeyUp for each physical release.
  if (Event->isAutoRepeat()) return QWidget::keyReleaseEvent(Event);
  const TShiftState Shift = KeyShiftStateOf(Event->key(), Event->modifiers(), false);
  const int32_t Key = VirtualKeyOf(Event->key());
  Guarded("key up", [&] { FProject->KeyUp(Key, Shift); });
  QWidget::keyReleaseEvent(Event);
}

// ---------------------------------------------------------------- drop target

bool ProjectView::DefaultDropTargetRule(const TGalleryPayload& Payload, TGR32_CoreLayer& Layer) {
  // The default rule accepts exactly one photo or outside file dropped onto an unlocked picture
  // layer. Two photos, for example, mark no layer.
  const bool Photos = Payload.Kind == GalleryKind::Photo || Payload.Kind == GalleryKind::Files;
  return Photos && Payload.Files.size() == 1 && dynamic_cast<TGR32_PictureLayer*>(&Layer) && !Layer.Lock();
}

std::optional<TGalleryPayload> ProjectView::AcceptedPayload(const QMimeData* Data) const {
  // Drags are refused while the project is busy or has no page shown.
  if (!Data || Busy() || !FProject->ActivePage()) return std::nullopt;
  return GalleryPayloadOf(*Data);
}

void ProjectView::SetDropTarget(TGR32_CoreLayer* Layer) {
  // Returning for the same layer avoids resetting its handles on every drag move.
  if (Layer == FDropTarget) return;
  Guarded("drop target", [&] {
    using enum TGR32_CoreLayerHandle;
    // The marked layer is cleared only while it is still one of the shown page's layers.
    TGR32_CorePage* Page = FProject->ActivePage();
    // A layer that has meanwhile left the shown page is not touched.
    if (FDropTarget && Page && Page->Layers().IndexOf(FDropTarget) >= 0) FDropTarget->SetHandles({});
    FDropTarget = Layer;
    if (FDropTarget) FDropTarget->SetHandles({clhTLCorner, clhTRCorner, clhBLCorner, clhBRCorner});
  });
}

void ProjectView::UpdateDropTarget(const TGalleryPayload& Payload, QPointF Position) {
  TGR32_CorePage* Page = FProject->ActivePage();
  TGR32_CoreLayer* Found = nullptr;
  if (Page) {
    const QPoint P = DevicePoint(Position);
    const TLayerCollection& Layers = Page->Layers();
    // The search runs from the last index down, and the first visible, undeleted layer under the
    // point wins. If the rule refuses that layer, lower layers are not tried.
    for (int32_t I = Layers.Count() - 1; I >= 0 && !Found; --I) {
      auto* Layer = dynamic_cast<TGR32_CoreLayer*>(Layers.Items(I));
      if (!Layer || Layer->Deleted() || !Layer->Visible() || !Layer->HitTest(P.x(), P.y())) continue;
      Found = Layer;
    }
    // A rule set on the view replaces the default rule.
    const TDropTargetRule& Rule = FDropTargetRule ? FDropTargetRule : TDropTargetRule(&DefaultDropTargetRule);
    if (Found && !Rule(Payload, *Found)) Found = nullptr;
  }
  SetDropTarget(Found);
}

void ProjectView::dragEnterEvent(QDragEnterEvent* Event) {
  const auto Payload = AcceptedPayload(Event->mimeData());
  if (!Payload) return Event->ignore();
  Event->acceptProposedAction();
  UpdateDropTarget(*Payload, Event->position());
}

void ProjectView::dragMoveEvent(QDragMoveEvent* Event) {
  const auto Payload = AcceptedPayload(Event->mimeData());
  if (!Payload) {
    SetDropTarget(nullptr);
    return Event->ignore();
  }
  Event->acceptProposedAction();
  UpdateDropTarget(*Payload, Event->position());
}

void ProjectView::dragLeaveEvent(QDragLeaveEvent* Event) {
  SetDropTarget(nullptr);
  QWidget::dragLeaveEvent(Event);
}

void ProjectView::dropEvent(QDropEvent* Event) {
  const auto Payload = AcceptedPayload(Event->mimeData());
  const auto Point = PagePoint(Event->position());
  // A drop is refused without a page point, that is, when no page is active.
  if (!Payload || !Point) {
    SetDropTarget(nullptr);
    return Event->ignore();
  }
  // The target is checked again at the exact drop position and unmarked before the signal. It may
  // be null, so a drop onto no acceptable layer is still reported with its page point.
  UpdateDropTarget(*Payload, Event->position());
  TGR32_CoreLayer* Target = FDropTarget;
  SetDropTarget(nullptr);
  Event->acceptProposedAction();
  emit GalleryDropped(*Payload, *Point, Target);
}

}  // namespace mozaro::app
