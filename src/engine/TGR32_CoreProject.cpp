/*
 * Coordinates a project view: it owns the history, the page collection, the tool layers and a
 * background bitmap, and it reaches the screen only through an optional host for size, repaint,
 * timers and mouse capture. Changes are bracketed by BeginUpdate/EndUpdate; when the outermost
 * bracket closes, the host is invalidated or RenderBuffer runs. RenderBuffer raises the rebuild
 * event and then paints the background, the active page and the tool layers into FBuffer. Mouse
 * events reach the tool layers first and the active page's layers after them, with shift-clicks
 * gathered into the group frame. Load reads the whole archive into new pages before the document
 * on screen is replaced, and Save writes Project.son into the view's folder and packs it with
 * every used file.
 */
#include "engine/TGR32_CoreProject.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <QFileInfo>
#include <QSet>
#include <QtGlobal>

#include "components/QvoUtils.h"
#include "components/TGR32_Bitmap.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_ToolLayer.h"
#include "history/THistoryDisableScope.h"
#include "raster/EGR32_QvoException.h"
#include "raster/Rounding.h"
#include "storage/Archive.h"
#include "storage/FileUtils.h"
#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"
#include "storage/TTempFolder.h"
#include "engine/TGR32_PictureLayer.h"

namespace mozaro {

namespace {

// Written to FPath whenever a load or save is not given a new path. SetDefaultProjectName can
// replace it for every project.
QString GDefaultProjectName = QStringLiteral("Новый проект");

// Tags of the project tree, Project.son.
constexpr QStringView ActivePageTag = u"ActivePage";
constexpr QStringView PagesTag = u"Pages";
// Tags of the environment settings file, read by LoadEnvSonTag and written by SaveEnvSonTags.
constexpr QStringView TransformSelectTag = u"TGR32_TransformSelect";
constexpr QStringView TransformLayerTag = u"TGR32_TransformLayer";
constexpr QStringView TransformGroupLayerTag = u"TGR32_TransformGroupLayer";
constexpr QStringView TransformShapeTag = u"TGR32_TransformShape";
constexpr QStringView HistoryTag = u"TGR32_History";
constexpr QStringView SelectedLayerTag = u"SelectedLayer";
constexpr QStringView DesignQualityTag = u"DesignQuality";
constexpr QStringView DesignedResamplerTag = u"DesignedResampler";
constexpr QStringView DesignedPixelAccessTag = u"DesignedPixelAccess";
constexpr QStringView DesignedKernelTag = u"DesignedKernel";
constexpr QStringView ReleaseResamplerTag = u"ReleaseResampler";
constexpr QStringView ReleasePixelAccessTag = u"ReleasePixelAccess";
constexpr QStringView ReleaseKernelTag = u"ReleaseKernel";
constexpr QStringView LayerAlphaHitTag = u"LayerAlphaHit";
constexpr QStringView LayerAlphaHitSizeTag = u"LayerAlphaHitSize";
constexpr QStringView LayerPictureAutoCropTag = u"LayerPictureAutoCrop";

// The size is passed explicitly, so the view does not need a terminating null and is decoded as
// UTF-8 bytes.
QString ToQString(std::string_view S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }

/// The registered resampler of that name (its name with static storage), or nothing.
std::optional<TResamplerClass> FindResampler(QStringView Name) {
  // A linear search that returns the first entry whose UTF-8 name matches. An empty or unknown
  // name returns nothing.
  const std::string N = Name.toUtf8().toStdString();
  for (const auto& Entry : ResamplerRegistry())
    if (Entry.Name == N) return TResamplerClass{Entry.Name};
  return std::nullopt;
}

// Same lookup as FindResampler, run over the kernel registry.
std::optional<TKernelClass> FindKernel(QStringView Name) {
  const std::string N = Name.toUtf8().toStdString();
  for (const auto& Entry : KernelRegistry())
    if (Entry.Name == N) return TKernelClass{Entry.Name};
  return std::nullopt;
}

// Rejects ordinals outside 0 … pamTransparentEdge, so a damaged settings value never becomes an
// enum outside that range. For example, -1 returns nothing.
std::optional<TPixelAccessMode> ToPixelAccess(int32_t Value) {
  if (Value < 0 || Value > int32_t(TPixelAccessMode::pamTransparentEdge)) return std::nullopt;
  return static_cast<TPixelAccessMode>(Value);
}

// Classes are equal when their registered names are equal.
bool SameClass(TResamplerClass A, TResamplerClass B) { return A.Name == B.Name; }
bool SameClass(TKernelClass A, TKernelClass B) { return A.Name == B.Name; }

/// The name when registered; else the current setting stays.
TResamplerClass Registered(TResamplerClass Value, TResamplerClass Current) {
  // The name is looked up again in the registry. An unregistered Value keeps Current, so a setter
  // given an unknown class leaves its field as it was.
  const auto Found = FindResampler(ToQString(Value.Name));
  return Found ? *Found : Current;
}
TKernelClass Registered(TKernelClass Value, TKernelClass Current) {
  const auto Found = FindKernel(ToQString(Value.Name));
  return Found ? *Found : Current;
}

// Adds the path to the manager's shared list of temporary folders, at most once. An empty path is
// ignored.
void AddTempFolder(const QString& Path) {
  if (Path.isEmpty()) return;
  QStringList& List = ManagerFolder().TempFolder();
  if (!List.contains(Path)) List.append(Path);
}

// removeAll drops every occurrence of the path from the shared list.
void RemoveTempFolder(const QString& Path) {
  if (!Path.isEmpty()) ManagerFolder().TempFolder().removeAll(Path);
}

}  // namespace

QString TGR32_CoreProject::DefaultProjectName() { return GDefaultProjectName; }
void TGR32_CoreProject::SetDefaultProjectName(const QString& Value) { GDefaultProjectName = Value; }

// ---------------------------------------------------------------- construction

TGR32_CoreProject::TGR32_CoreProject(TProjectHost* Host) : FHost(Host) {
  // Rendering is off while the members are built, so BeginUpdate, EndUpdate and RenderBuffer
  // called back during construction return at once.
  FRenderedEnable = false;
  FRefreshEvent = std::make_unique<TGR32_RebuildEvent>();
  FHistory = std::make_unique<TGR32_History>();
  // Every change recorded in the history marks the document unsaved and refreshes the view.
  FHistory->OnRebuild = [this](TGR32_History&) { HistoryRebuild(); };

  FLayers = std::make_unique<TLayerCollection>(this);
  // The tools are drawn over the active page with the page's zoom.
  FLayers->OnGetViewportScale = [this]() {
    // With no active page the tools use the project's own zoom. Otherwise the page scale is
    // multiplied by the project scale; a page at 0.5 in a project at 2 gives the tools a scale of
    // 1.
    if (!FActivePage) return FScale;
    const TFloatPoint S = FActivePage->Scale();
    return TFloatPoint{S.X * FScale.X, S.Y * FScale.Y};
  };
  // The shifts add up: a page shift of 10 and a project shift of 20 place the tools at 30.
  FLayers->OnGetViewportShift = [this]() {
    if (!FActivePage) return FShift;
    const TFloatPoint S = FActivePage->Shift();
    return TFloatPoint{S.X + FShift.X, S.Y + FShift.Y};
  };
  // Each change to the tool layers becomes one update bracket of the project.
  FLayers->OnChanging = [this](TLayerCollection&) { BeginUpdate(); };
  FLayers->OnChange = [this](TLayerCollection&) { EndUpdate(true); };

  // Page changes are bracketed the same way, through the collection's OnChanging/OnChanged.
  FPages = std::make_unique<TGR32_PageCollection>(this);
  FPages->OnChanging = [this](TGR32_CorePage*) { BeginUpdate(); };
  FPages->OnChanged = [this](TGR32_CorePage*) { EndUpdate(true); };

  // The interactive tools, in painting order (the grid last, over everything).
  FTransformCreator = &FLayers->Add<TGR32_TransformCreator>();
  // The order of these Add calls is the order in which the tools are painted.
  FTransformSelect = &FLayers->Add<TGR32_TransformSelect>();
  FTransformLayer = &FLayers->Add<TGR32_TransformLayer>();
  FTransformGroupLayer = &FLayers->Add<TGR32_TransformGroupLayer>();
  FTransformShape = &FLayers->Add<TGR32_TransformShape>();
  FTransformGrid = &FLayers->Add<TGR32_TransformGrid>();

  // The background bitmap records its changes on the project's history. A rebuild of it opens and
  // closes an empty bracket, which is a plain refresh.
  FBackground = std::make_unique<TGR32_Bitmap>(FHistory.get());
  FBackground->OnRebuild = [this](TGR32_Bitmap&) {
    BeginUpdate();
    EndUpdate(true);
  };
  // Any count left by callbacks during construction is dropped before rendering is enabled.
  FUpdateCount = 0;
  FRenderedEnable = true;
  // Does nothing until the company and program names are both set (see ClearTemp).
  ClearTemp();
}

TGR32_CoreProject::~TGR32_CoreProject() {
  // A pending deferred rebuild runs now, while the pages still exist.
  Wait();
  FRefreshEvent->SetEnable(false);
  FRenderedEnable = false;
  // Cancels the host's scheduled rebuild, so the timer does not call DeferredRebuild after this
  // point.
  if (FHost) FHost->CancelDeferred();
  {
    // With the history disabled, clearing the pages records nothing. The active page is unset
    // before the pages go, so it never points at a freed page.
    THistoryDisableScope NoHistory(FHistory.get());
    FHistory->Clear();
    FActivePage = nullptr;
    // The page callbacks are detached before Clear, so clearing the pages does not call back into
    // BeginUpdate/EndUpdate.
    FPages->OnChanging = nullptr;
    FPages->OnChanged = nullptr;
    FPages->Clear();
  }
  FLayers->OnChanging = nullptr;
  FLayers->OnChange = nullptr;
  FLayers.reset();
  FPages.reset();
  FBackground.reset();
  // The folder is removed from the shared list before it is destroyed.
  if (FTempFolder) RemoveTempFolder(FTempFolder->Path());
  FTempFolder.reset();
}

// Without a host the size is 0. A negative client size from the host is raised to 0.
int32_t TGR32_CoreProject::Width() const { return FHost ? std::max(FHost->ClientSize().X, 0) : 0; }
int32_t TGR32_CoreProject::Height() const { return FHost ? std::max(FHost->ClientSize().Y, 0) : 0; }

// Without a host a fixed screen size of 1920 × 1080 is assumed.
TPoint TGR32_CoreProject::ScreenSize() const { return FHost ? FHost->ScreenSize() : TPoint{1920, 1080}; }

// No host means there is no clock, so nothing is returned.
std::optional<int64_t> TGR32_CoreProject::HostNow() const {
  if (!FHost) return std::nullopt;
  return FHost->Now();
}

void TGR32_CoreProject::Loaded() { ClearTemp(); }

void TGR32_CoreProject::ProcessEvents() {
  if (FHost) FHost->ProcessEvents();
}

// ---------------------------------------------------------------- update and render

void TGR32_CoreProject::BeginUpdate() {
  // While rendering is disabled (during construction, destruction or a render) brackets are not
  // counted.
  if (!FRenderedEnable) return;
  // -1 is the mark RenderBuffer leaves after a finished render. A new bracket starts counting from
  // 0 again.
  if (FUpdateCount == -1) FUpdateCount = 0;
  ++FUpdateCount;
}

void TGR32_CoreProject::EndUpdate(bool SendMessages) {
  if (!FRenderedEnable) return;
  // Lowered twice, so that a counter of 2 already refreshes; only 3 or more defers.
  if (FUpdateCount > 0) --FUpdateCount;
  // Traced: a counter of 1 ends at -1, and 2 ends at 0, both of which refresh. A counter of 3 ends
  // at 1 and returns. A counter of 0 or -1 goes lower and refreshes.
  --FUpdateCount;
  if (FUpdateCount >= 1) return;
  // Reset to idle so that RenderBuffer, which only renders at 0, can run.
  FUpdateCount = 0;
  try {
    // SendMessages only asks a showing host to repaint; the host's paint then calls Paint.
    // Otherwise the buffer is rendered now and flushed.
    if (SendMessages) {
      if (FHost && FHost->Showing()) FHost->Invalidate();
    } else if (!FHost || FHost->Showing()) {
      // A hidden control is not repainted: its next paint request renders.
      RenderBuffer();
      if (FHost) FHost->Flush();
    }
  } catch (const std::exception& E) {
    qWarning("Project refresh failed: %s", E.what());
  }
}

const TBitmap32& TGR32_CoreProject::Paint() {
  // A RenderedProgress handler, when set, takes the place of the direct render. The buffer is
  // returned either way, even if it was not rendered.
  if (RenderedProgress)
    RenderedProgress(*this);
  else
    RenderBuffer();
  return FBuffer;
}

void TGR32_CoreProject::RenderBuffer() {
  if (!FRenderedEnable) return;
  // Turning the flag off makes nested brackets and nested RenderBuffer calls do nothing during the
  // render. TRestore turns it back on at every exit, early returns included.
  FRenderedEnable = false;
  struct TRestore {
    bool& Flag;
    ~TRestore() { Flag = true; }
  } Restore{FRenderedEnable};
  // Renders only at the idle count 0. After a finished render the count is -1, so a repeated Paint
  // with no change in between returns the old buffer.
  if (FUpdateCount != 0) return;
  FUpdateCount = RenderingCount;
  try {
    // The rebuild event runs before painting, so its handlers can still change what gets drawn.
    // Their failure is logged and painting goes on.
    FRefreshEvent->DoRebuild();
  } catch (const std::exception& E) {
    qWarning("Refresh handler failed: %s", E.what());
  }
  try {
    // Lazy re-rendering of pages and layers during the paint records nothing in the history.
    THistoryDisableScope NoHistory(FHistory.get());
    // The buffer is resized only when the host's client size changed.
    if (FBuffer.Width() != Width() || FBuffer.Height() != Height()) FBuffer.SetSize(Width(), Height());
    FBuffer.SetDrawMode(TDrawMode::dmBlend);
    FBuffer.SetCombineMode(TCombineMode::cmMerge);
    // Uses the resampler, pixel access and kernel of the current mode, design or release.
    FBuffer.ApplyResampler(Resampler(), PixelAccess(), Kernel());
    PaintProject(FBuffer);
  } catch (const std::exception& E) {
    // The previous picture stays; the counter goes back to idle so the next bracket renders.
    qWarning("Project render failed: %s", E.what());
    FUpdateCount = 0;
    return;
  }
  // -1 marks the finished render, and FRenderedFrame counts successful renders.
  FUpdateCount = -1;
  ++FRenderedFrame;
}

void TGR32_CoreProject::PaintProject(TBitmap32& Buffer) {
  // Each painter starts from an unclipped buffer. The clip is reset again before the tools,
  // because page painting may leave one set.
  Buffer.ResetClipRect();
  PaintBackground(Buffer);
  PaintPage(Buffer, -1);
  Buffer.ResetClipRect();
  FLayers->Paint(Buffer);
}

// An empty background clears to the host's colour, or to a fixed grey without a host. Otherwise
// the bitmap is stretched over the whole buffer.
void TGR32_CoreProject::PaintBackground(TBitmap32& Buffer) {
  if (FBackground->Empty())
    Buffer.Clear(FHost ? FHost->Color() : 0xFFF0F0F0u);
  else
    FBackground->DrawTo(Buffer, Buffer.BoundsRect());
}

void TGR32_CoreProject::PaintPage(TBitmap32& Buffer, int Index) {
  TGR32_CorePage* Page = nullptr;
  // -1 means the active page. Without one, the project zoom returns to identity and nothing is
  // drawn.
  if (Index == -1) {
    if (!FActivePage) {
      FScale = TFloatPoint{1, 1};
      FShift = TFloatPoint{0, 0};
      return;
    }
    Page = FActivePage;
  } else {
    Page = FPages->Items(Index);
  }
  if (!Page) return;
  const TRect R = Page->CachedRect();
  // The frame is drawn one pixel outside the page's cached rectangle. An empty rectangle skips the
  // frame but still calls PaintContent.
  if (!R.IsEmpty()) Buffer.FrameRectS(TRect{R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1}, FFrameColor);
  Buffer.ResetClipRect();
  Page->PaintContent(Buffer, R);
}

// ---------------------------------------------------------------- page placement

TPoint TGR32_CoreProject::GetPageSize(int Index) {
  // Size is the page's pixels times the page scale times the project scale, rounded. For example,
  // 1000 × 700 at a combined scale of 0.5 gives 500 × 350.
  TGR32_CorePage* Page = Index == -1 ? FActivePage : FPages->Items(Index);
  if (!Page) return TPoint{0, 0};
  const TPoint Size = Page->GetSize();
  return TPoint{Round(double(Size.X) * Page->Scale().X * FScale.X), Round(double(Size.Y) * Page->Scale().Y * FScale.Y)};
}

TRect TGR32_CoreProject::GetPageRect(int Index) {
  TGR32_CorePage* Page = Index == -1 ? FActivePage : FPages->Items(Index);
  if (!Page) return TRect{};
  const TPoint Size = GetPageSize(Index);
  // The top-left corner is the page shift plus the project shift, rounded.
  const int32_t Left = Round(double(Page->Shift().X) + FShift.X);
  const int32_t Top = Round(double(Page->Shift().Y) + FShift.Y);
  return TRect{Left, Top, Left + Size.X, Top + Size.Y};
}

void TGR32_CoreProject::AdjustPageSize(int Index) {
  // -1 fits the active page. Without one, the zoom is reset to identity.
  if (Index == -1) {
    if (!FActivePage) {
      FScale = TFloatPoint{1, 1};
      FShift = TFloatPoint{0, 0};
      return;
    }
    Index = FActivePage->Index();
  }
  FScale = TFloatPoint{1, 1};
  FShift = TFloatPoint{float(PageMargin), float(PageMargin)};
  TGR32_CorePage* Page = FPages->Items(Index);
  if (!Page) return;
  // The page is fitted uniformly into the client area less PageMargin on every side, then centred.
  // With 960 × 760 available and a page of 2480 × 3508, S = min(0.387, 0.2166) = 0.2166, so the
  // page is 537 × 760 at margin + 212, margin.
  const int32_t AvailW = Width() - 2 * PageMargin;
  const int32_t AvailH = Height() - 2 * PageMargin;
  const TPoint Size = Page->GetSize();
  float RX = 1, RY = 1;
  // If the area or the page has no positive size, S stays 1 and the page is centred at its own
  // size.
  if (AvailW > 0 && AvailH > 0 && Size.X > 0 && Size.Y > 0) {
    RX = float(AvailW) / float(Size.X);
    RY = float(AvailH) / float(Size.Y);
  }
  const float S = std::min(RX, RY);
  FScale = TFloatPoint{S, S};
  FShift.X = float(PageMargin + AvailW / 2 - Round(double(Size.X) * S) / 2);
  FShift.Y = float(PageMargin + AvailH / 2 - Round(double(Size.Y) * S) / 2);
  // GetPageRect reads the FScale and FShift set just above, so this line must come after them.
  Page->SetCachedRect(GetPageRect(Index));
}

void TGR32_CoreProject::Resize() {
  // The page is refitted at once. Rebuilding the background and the layers at the new size is
  // deferred by RebuildDelay, and each resize cancels the previous timer, so a drag rebuilds once
  // after it stops.
  if (OnResize) OnResize(*this);
  TProjectUpdateScope Update(*this);
  AdjustPageSize(-1);
  // Set even without a host, so that Wait still runs the rebuild.
  FRebuildPending = true;
  if (FHost) {
    FHost->CancelDeferred();
    FHost->ScheduleDeferred(RebuildDelay, [this]() { DeferredRebuild(); });
  }
}

void TGR32_CoreProject::DeferredRebuild() {
  // Cancels the timer too, for the case where Wait calls this before the timer fires.
  if (FHost) FHost->CancelDeferred();
  if (FActivePage) {
    TProjectUpdateScope Update(*this);
    FActivePage->Rebuild(KeyRebuildEvent);
    FActivePage->RebuildLayers(true);
  }
  FRebuildPending = false;
}

void TGR32_CoreProject::Wait() {
  // Nothing may stay pending: a scheduled rebuild runs now instead of later.
  if (FRebuildPending) DeferredRebuild();
}

// ---------------------------------------------------------------- mouse and keys

void TGR32_CoreProject::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The outside handler sees every press, double clicks included.
  if (OnMouseDown) OnMouseDown(*this, Button, Shift, X, Y);
  // Double clicks are left to the host's own handling.
  if (Shift.Contains(TShiftStateItem::ssDouble)) return;
  TProjectUpdateScope Update(*this);
  // Capture keeps the release arriving here when the left button is let go outside the control.
  if (Button == TMouseButton::mbLeft && FHost) FHost->SetMouseCapture(true);
  // Tool layers are hit-tested first. DoToolMouseDown then records the hit layer as FActiveLayer.
  TCustomLayer* ToolLayer = FLayers->MouseEvents() ? FLayers->MouseDown(Button, Shift, X, Y) : nullptr;
  DoToolMouseDown(Button, Shift, ToolLayer, X, Y);
  // While the creator tool is working, the page's layers never see the press.
  if (FTransformCreator->IsWork()) return;
  TCustomLayer* PageLayer = nullptr;
  if (FActivePage && FActivePage->Layers().MouseEvents()) {
    // The page's mouse listener is cleared so that hit-testing starts afresh.
    FActivePage->Layers().SetMouseListener(nullptr);
    PageLayer = FActivePage->Layers().MouseDown(Button, Shift, X, Y);
  }
  // The page handler runs when a page layer was hit or no tool took the press.
  if (PageLayer || !ToolLayer) DoPageMouseDown(Button, Shift, PageLayer, X, Y);
}

void TGR32_CoreProject::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  // The hint is cleared on every move; a handler may set a new one.
  if (FHost) FHost->SetHint(QString());
  if (OnMouseMove) OnMouseMove(*this, Shift, X, Y);
  // A working creator or rubber-band tool takes every move, and nothing else sees it.
  if (FTransformCreator->IsWork()) {
    FTransformCreator->MouseMove(Shift, X, Y);
    return;
  }
  if (FTransformSelect->IsWork()) {
    FTransformSelect->MouseMove(Shift, X, Y);
    return;
  }
  TCustomLayer* ToolLayer = FLayers->MouseEvents() ? FLayers->MouseMove(Shift, X, Y) : nullptr;
  DoToolMouseMove(Shift, X, Y, ToolLayer);
  // A move taken by a tool layer does not reach the page's layers.
  if (ToolLayer) return;
  TCustomLayer* PageLayer = nullptr;
  if (FActivePage && FActivePage->Layers().MouseEvents()) {
    FActivePage->Layers().SetMouseListener(nullptr);
    PageLayer = FActivePage->Layers().MouseMove(Shift, X, Y);
  }
  DoPageMouseMove(Shift, X, Y, PageLayer);
}

void TGR32_CoreProject::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (OnMouseUp) OnMouseUp(*this, Button, Shift, X, Y);
  TProjectUpdateScope Update(*this);
  // The host's capture ends with the release of the left button, whoever takes it.
  if (Button == TMouseButton::mbLeft && FHost) FHost->SetMouseCapture(false);
  // As in MouseMove, a working creator or rubber-band tool takes the release alone.
  if (FTransformCreator->IsWork()) {
    FTransformCreator->MouseUp(Button, Shift, X, Y);
    return;
  }
  if (FTransformSelect->IsWork()) {
    FTransformSelect->MouseUp(Button, Shift, X, Y);
    return;
  }
  TCustomLayer* ToolLayer = FLayers->MouseEvents() ? FLayers->MouseUp(Button, Shift, X, Y) : nullptr;
  // A release taken by a tool layer skips both DoToolMouseUp and the page's layers.
  if (ToolLayer) return;
  DoToolMouseUp(Button, Shift, nullptr, X, Y);
  TCustomLayer* PageLayer = nullptr;
  if (FActivePage && FActivePage->Layers().MouseEvents()) {
    FActivePage->Layers().SetMouseListener(nullptr);
    PageLayer = FActivePage->Layers().MouseUp(Button, Shift, X, Y);
  }
  DoPageMouseUp(Button, Shift, PageLayer, X, Y);
}

void TGR32_CoreProject::Undo() {
  // The cancel and the undo share one bracket, so the view refreshes once.
  TProjectUpdateScope Update(*this);
  CancelToolWork();
  FHistory->Undo();
}

void TGR32_CoreProject::Redo() {
  TProjectUpdateScope Update(*this);
  CancelToolWork();
  FHistory->Redo();
}

void TGR32_CoreProject::CancelToolWork() {
  // The drags apply their changes live and unrecorded: put back first, the history's states are
  // the recorded ones. The mouse may stay down; its later moves and release find no drag.
  TGR32_ToolLayer* const Tools[] = {FTransformCreator, FTransformSelect, FTransformLayer, FTransformGroupLayer,
                                     FTransformShape};
  for (TGR32_ToolLayer* Tool : Tools) Tool->CancelWork();
}

void TGR32_CoreProject::MouseLeave() {
  // Leaving the control restores the default cursor.
  if (FHost) FHost->SetCursor(crDefault);
}

void TGR32_CoreProject::KeyDown(int32_t Key, TShiftState Shift) {
  // Ctrl switches the layer frame's drag mode while it is held. KeyUp without Ctrl switches it
  // back.
  if (Shift.Contains(TShiftStateItem::ssCtrl)) FTransformLayer->SwapDragMode(true);
  // The group frame has members only while several layers are selected; then the single frame
  // is hidden.
  if (!FTransformGroupLayer->KeyDown(Key, Shift)) FTransformLayer->KeyDown(Key, Shift);
  if (OnKeyDown) OnKeyDown(*this, Key, Shift);
}

void TGR32_CoreProject::KeyUp(int32_t Key, TShiftState Shift) {
  if (!Shift.Contains(TShiftStateItem::ssCtrl)) FTransformLayer->SwapDragMode(false);
  if (OnKeyUp) OnKeyUp(*this, Key, Shift);
}

void TGR32_CoreProject::DoToolMouseDown(TMouseButton Button, TShiftState, TCustomLayer* Layer, int32_t, int32_t) {
  // Left and right presses set FActiveLayer to the hit tool layer when it is a content layer,
  // otherwise to null. Other buttons leave it unchanged.
  if (Button == TMouseButton::mbLeft || Button == TMouseButton::mbRight)
    FActiveLayer = dynamic_cast<TGR32_CoreLayer*>(Layer);
}

void TGR32_CoreProject::DoToolMouseMove(TShiftState, int32_t, int32_t, TCustomLayer*) {}
void TGR32_CoreProject::DoToolMouseUp(TMouseButton, TShiftState, TCustomLayer*, int32_t, int32_t) {}

void TGR32_CoreProject::DoPageMouseDown(TMouseButton Button, TShiftState Shift, TCustomLayer* Layer, int32_t X,
                                        int32_t Y) {
  // Selection by clicking works only while the SelectedLayer setting is on, and only for the left
  // and right buttons.
  if (!FSelectedLayer || (Button != TMouseButton::mbLeft && Button != TMouseButton::mbRight)) return;
  const bool WithShift = Shift.Contains(TShiftStateItem::ssShift);
  if (auto* Content = dynamic_cast<TGR32_CoreLayer*>(Layer)) {
    if (WithShift)
      SelectLayer(Content, true);
    else if (!(Button == TMouseButton::mbRight && IsSelectLayer(Content)))
      // A right click on a member of the selection keeps it for the context menu.
      SelectLayer(Content, false);
  } else if (!Layer) {
    // A press on empty space clears the selection (kept with Shift) and starts the rubber-band
    // select.
    if (!WithShift) ClearSelect();
    FTransformSelect->MouseDown(Button, Shift, X, Y);
  }
}

void TGR32_CoreProject::DoPageMouseMove(TShiftState Shift, int32_t X, int32_t Y, TCustomLayer*) {
  // The rubber-band drag follows the mouse only after a press on empty space started it.
  if (FSelectedLayer && FTransformSelect->IsWork()) FTransformSelect->MouseMove(Shift, X, Y);
}

void TGR32_CoreProject::DoPageMouseUp(TMouseButton Button, TShiftState Shift, TCustomLayer*, int32_t X, int32_t Y) {
  if (FSelectedLayer && FTransformSelect->IsWork()) FTransformSelect->MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- selection

bool TGR32_CoreProject::IsSelectLayer(const TGR32_CoreLayer* Layer) const {
  if (!Layer) return false;
  // A layer counts as selected when it is the active page's active layer or a member of the group
  // frame.
  return (FActivePage && FActivePage->ActiveLayer() == Layer) || FTransformGroupLayer->FindLayer(Layer);
}

void TGR32_CoreProject::SelectLayer(TGR32_CoreLayer* Layer, bool Multiply) {
  if (!Layer || !FActivePage) return;
  TGR32_ToolLayer& Group = *FTransformGroupLayer;
  TProjectUpdateScope Update(*this);
  if (Multiply) {
    // The single active layer joins the group first. A shift-click on B while A is active gives
    // the group {A, B}; a second shift-click on B leaves {A}, which is turned back into A as the
    // single active layer.
    if (TGR32_CoreLayer* Active = FActivePage->ActiveLayer()) Group.AddLayer(Active);
    if (Group.FindLayer(Layer))
      Group.RemoveLayer(Layer);
    else
      Group.AddLayer(Layer);
    if (Group.LayerCount() == 1) {
      TGR32_CoreLayer* One = Group.Layers(0);
      Group.ClearLayers();
      FActivePage->SetActiveLayer(One);
    } else {
      // The group frame takes over (or nothing stays selected).
      FActivePage->SetActiveLayer(nullptr);
    }
    return;
  }
  // A plain click is ignored while the group frame is being dragged.
  if (Group.IsWork()) return;
  // Clicking a member of the group dissolves the group, and that member becomes the only selected
  // layer.
  if (Group.FindLayer(Layer)) Group.ClearLayers();
  FActivePage->SetActiveLayer(Layer);
}

void TGR32_CoreProject::UnSelectLayer(TGR32_CoreLayer* Layer) {
  TGR32_ToolLayer& Group = *FTransformGroupLayer;
  TProjectUpdateScope Update(*this);
  // Removing the layer leaves one member (made the active layer) or none or several (no active
  // layer).
  Group.RemoveLayer(Layer);
  if (!FActivePage) return;
  if (Group.LayerCount() == 1) {
    TGR32_CoreLayer* One = Group.Layers(0);
    Group.ClearLayers();
    FActivePage->SetActiveLayer(One);
  } else {
    FActivePage->SetActiveLayer(nullptr);
  }
}

void TGR32_CoreProject::ClearSelect() {
  TProjectUpdateScope Update(*this);
  FTransformGroupLayer->ClearLayers();
  // With no active page only the group is emptied.
  if (FActivePage) FActivePage->SetActiveLayer(nullptr);
}

// ---------------------------------------------------------------- active page

void TGR32_CoreProject::SetActivePage(TGR32_CorePage* Value) {
  // Re-selecting the current page does nothing, not even a refresh.
  if (Value == FActivePage) return;
  TProjectUpdateScope Update(*this);
  ChangeActivePage(Value);
}

void TGR32_CoreProject::ChangeActivePage(TGR32_CorePage* Page) {
  // The old page's group and active layer are cleared, so no selection stays on a page that is no
  // longer shown.
  if (FActivePage) {
    FTransformGroupLayer->ClearLayers();
    FActivePage->SetActiveLayer(nullptr);
  }
  FActivePage = Page;
  // Listeners learn of the switch through KeyActivePage; then the new page is fitted to the view.
  FRefreshEvent->Rebuild(KeyActivePage.toString());
  AdjustPageSize(-1);
}

// ---------------------------------------------------------------- change tracking

void TGR32_CoreProject::HistoryRebuild() {
  BeginUpdate();
  // Any history change or rebuild marks the document unsaved and modified.
  FSaved = false;
  FModifed = true;
  EndUpdate(true);
}

// ---------------------------------------------------------------- settings

template <typename T>
void TGR32_CoreProject::ChangeSetting(T& Field, T Value) {
  // Unchanged values skip the refresh. A changed value is stored inside a bracket, so the view
  // refreshes once.
  if (Field == Value) return;
  TProjectUpdateScope Update(*this);
  Field = Value;
}

void TGR32_CoreProject::SetDesigned(bool Value) {
  if (Value == FDesigned) return;
  TProjectUpdateScope Update(*this);
  FDesigned = Value;
  // Page backgrounds are sized by the mode.
  for (const auto& Page : *FPages) Page->MarkRebuild();
}

void TGR32_CoreProject::SetDesignQuality(int32_t Value) {
  // Beyond 100 % of the screen a design-mode page would be rendered larger than the print
  // page of most formats; below 1 % it has no pixels.
  ChangeSetting(FDesignQuality, std::clamp(Value, MinDesignQuality, MaxDesignQuality));
}
void TGR32_CoreProject::SetFrameColor(TColor32 Value) { ChangeSetting(FFrameColor, Value); }

void TGR32_CoreProject::SetResampler(TResamplerClass Value) {
  // Writes the setting of the current mode. An unregistered class keeps the old one. Unlike
  // SetDesignedResampler, the view refreshes even when nothing changed.
  TProjectUpdateScope Update(*this);
  TResamplerClass& Field = FDesigned ? FDesignedResampler : FReleaseResampler;
  Field = Registered(Value, Field);
}

void TGR32_CoreProject::SetPixelAccess(TPixelAccessMode Value) {
  TProjectUpdateScope Update(*this);
  (FDesigned ? FDesignedPixelAccess : FReleasePixelAccess) = Value;
}

void TGR32_CoreProject::SetKernel(TKernelClass Value) {
  TProjectUpdateScope Update(*this);
  TKernelClass& Field = FDesigned ? FDesignedKernel : FReleaseKernel;
  Field = Registered(Value, Field);
}

void TGR32_CoreProject::SetDesignedResampler(TResamplerClass Value) {
  // The class is resolved first and compared by name, so only a real change refreshes the view.
  const TResamplerClass New = Registered(Value, FDesignedResampler);
  if (SameClass(New, FDesignedResampler)) return;
  TProjectUpdateScope Update(*this);
  FDesignedResampler = New;
}

void TGR32_CoreProject::SetDesignedResamplerPixelAccess(TPixelAccessMode Value) {
  ChangeSetting(FDesignedPixelAccess, Value);
}

void TGR32_CoreProject::SetDesignedResamplerKernel(TKernelClass Value) {
  const TKernelClass New = Registered(Value, FDesignedKernel);
  if (SameClass(New, FDesignedKernel)) return;
  TProjectUpdateScope Update(*this);
  FDesignedKernel = New;
}

void TGR32_CoreProject::SetReleaseResampler(TResamplerClass Value) {
  const TResamplerClass New = Registered(Value, FReleaseResampler);
  if (SameClass(New, FReleaseResampler)) return;
  TProjectUpdateScope Update(*this);
  FReleaseResampler = New;
}

void TGR32_CoreProject::SetReleaseResamplerPixelAccess(TPixelAccessMode Value) {
  ChangeSetting(FReleasePixelAccess, Value);
}

void TGR32_CoreProject::SetReleaseResamplerKernel(TKernelClass Value) {
  const TKernelClass New = Registered(Value, FReleaseKernel);
  if (SameClass(New, FReleaseKernel)) return;
  TProjectUpdateScope Update(*this);
  FReleaseKernel = New;
}

void TGR32_CoreProject::ApplyResampler(TGR32_Bitmap& Bitmap) const {
  // Gives the bitmap the settings of the current mode.
  Bitmap.ApplyResampler(Resampler(), PixelAccess(), Kernel());
}

template <typename F>
void TGR32_CoreProject::ForEachLayer(F&& Function) {
  // Visits the content layers of every page, deleted pages included; other layers fail the cast
  // and are skipped.
  for (const auto& Page : *FPages)
    for (TCustomLayer* Layer : Page->Layers())
      if (auto* Content = dynamic_cast<TGR32_CoreLayer*>(Layer)) Function(*Content);
}

void TGR32_CoreProject::SetLayerAlphaHit(bool Value) {
  if (Value == FLayerAlphaHit) return;
  // The setting is stored and pushed to every existing layer. No bracket is opened, so the view
  // does not refresh here.
  FLayerAlphaHit = Value;
  ForEachLayer([Value](TGR32_CoreLayer& Layer) { Layer.SetAlphaHit(Value); });
}

void TGR32_CoreProject::SetLayerAlphaHitSize(int32_t Value) {
  // Clamped before the comparison, so any value above MaxAlphaHitSize is a no-op when the setting
  // is already at the maximum.
  Value = std::clamp(Value, 0, TGR32_CoreLayer::MaxAlphaHitSize);
  if (Value == FLayerAlphaHitSize) return;
  FLayerAlphaHitSize = Value;
  ForEachLayer([Value](TGR32_CoreLayer& Layer) { Layer.SetAlphaHitSize(Value); });
}

void TGR32_CoreProject::SetLayerPictureAutoCrop(bool Value) {
  if (Value == FLayerPictureAutoCrop) return;
  FLayerPictureAutoCrop = Value;
  ForEachLayer([Value](TGR32_CoreLayer& Layer) {
    // Only picture layers take the auto-crop setting.
    if (auto* Picture = dynamic_cast<TGR32_PictureLayer*>(&Layer)) Picture->SetAutoCrop(Value);
  });
}

// ---------------------------------------------------------------- temporary folder

QString TGR32_CoreProject::TempFolder() const { return FTempFolder ? FTempFolder->Path() : QString(); }

void TGR32_CoreProject::ClearTemp() {
  // No folder is made until the company and program names are both set.
  if (FCompanyName.isEmpty() || FProgramName.isEmpty()) return;
  // Each view gets a fresh private folder of its own (0700, unpredictable name), so that two
  // views never empty each other's files and nothing planted at a known path is followed.
  if (FTempFolder) RemoveTempFolder(FTempFolder->Path());
  FTempFolder.reset();
  auto Folder = std::make_unique<TTempFolder>();
  // When creation fails, the old folder has already been released, so the view is left with no
  // folder.
  if (!Folder->IsValid()) throw EGR32_QvoException("Не могу создать временную папку");
  FTempFolder = std::move(Folder);
  AddTempFolder(FTempFolder->Path());
}

// ---------------------------------------------------------------- document

void TGR32_CoreProject::Clear(bool Temp) {
  // Runs without recording: the history is emptied, and the active page, tool targets and
  // selection are dropped before the pages are destroyed.
  TProjectUpdateScope Update(*this);
  THistoryDisableScope NoHistory(FHistory.get());
  FSaveCount = 0;
  FPath.clear();
  FHistory->Clear();
  SetActivePage(nullptr);
  FTransformGroupLayer->ClearLayers();
  FTransformLayer->SetLayer(nullptr);
  FTransformShape->SetLayer(nullptr);
  FActiveLayer = nullptr;
  FPages->Clear();
  // Temp also replaces the temporary folder with a fresh one.
  if (Temp) ClearTemp();
}

void TGR32_CoreProject::SetLoadFailure(TProjectLoadError Error, const QString& Text) {
  FLoadError = Error;
  FLastError = Text;
}

bool TGR32_CoreProject::ReadProjectSonFile(const QString& Path, TSonTag& Root) {
  QString Error;
  TSonTag Read;
  // Root is assigned only on success, so a failed read leaves the caller's tree as it was.
  if (!LoadSonFile(Path, Read, &Error)) {
    SetLoadFailure(TProjectLoadError::pleTreeUnreadable,
                   Error.isEmpty() ? QStringLiteral("Project.son is unreadable") : Error);
    return false;
  }
  const QString Expected = ToQString(ClassName());
  // The root tag must be named after ClassName(). The name found is cut to 80 characters in the
  // message.
  if (Read.Name() != Expected) {
    SetLoadFailure(TProjectLoadError::pleTreeWrongRoot,
                   QStringLiteral("%1: root tag \"%2\" where \"%3\" was expected")
                       .arg(Path, Read.Name().left(80), Expected));
    return false;
  }
  Root = std::move(Read);
  return true;
}

bool TGR32_CoreProject::LoadSonTree(const TSonTag& Root, bool Replace) {
  THistoryDisableScope NoHistory(FHistory.get());
  // The pages are built in a collection of the project's own (so they size themselves and resolve
  // their files as they will when shown) but not yet in it: a value that does not convert in the
  // middle of the tree then drops only what was read, never the document on screen, which a
  // plain save would otherwise write over the user's file half-read.
  TGR32_PageCollection Read(this);
  QString Active;
  try {
    // EConvertError is caught before the general handler, so bad values and bad structure get
    // different error codes.
    Active = ReadSonTags(Root, Read);
  } catch (const EConvertError& E) {
    SetLoadFailure(TProjectLoadError::pleBadValue, QString::fromUtf8(E.what()));
    return false;
  } catch (const std::exception& E) {
    SetLoadFailure(TProjectLoadError::pleBadContent, QString::fromUtf8(E.what()));
    return false;
  }
  TProjectUpdateScope Update(*this);
  // The current document is cleared only after the whole tree was read without error.
  if (Replace) Clear(false);
  FPages->TakePages(Read);
  // The active page is found by the caption stored in the tree.
  ActivatePageByCaption(Active);
  return true;
}

bool TGR32_CoreProject::Load(const QString& Name, bool NewPath) {
  FLastError.clear();
  FLoadError = TProjectLoadError::pleNone;
  FLoadArchiveError = TArchiveError::aeNone;
  THistoryDisableScope NoHistory(FHistory.get());
  bool Result = false;
  // Everything that can refuse the file happens before the current document is touched: the
  // archive is checked and unpacked into a new private folder, "Project.son" is parsed into a
  // tree of its own and the document is built from it into pages of its own.
  auto Folder = std::make_unique<TTempFolder>();
  TSonTag Root;
  if (!Folder->IsValid()) {
    // Each failure sets FLoadError and FLastError and leaves the current document as it was.
    SetLoadFailure(TProjectLoadError::pleTempFolder, QStringLiteral("cannot create a temporary folder"));
  } else if (const TArchiveResult Extracted = ExtractArchive(Name, Folder->Path()); !Extracted.Ok()) {
    SetLoadFailure(TProjectLoadError::pleArchive, Extracted.Reason);
    FLoadArchiveError = Extracted.Error;
  } else if (ReadProjectSonFile(Folder->Path() + ProjectSonName.toString(), Root)) {
    // While the tree is read the new folder's files are found first (an unpacked name may also
    // be in the folder of the document on screen, when the same file is opened again).
    QStringList& Temps = ManagerFolder().TempFolder();
    // The new folder is moved to the front of the shared list, for the lookup order described
    // above.
    Temps.removeAll(Folder->Path());
    Temps.prepend(Folder->Path());
    TProjectUpdateScope Update(*this);
    Result = LoadSonTree(Root, true);
    if (Result) {
      // The new folder replaces the view's old one only after a successful load. On failure it is
      // taken off the list and destroyed when Folder goes out of scope.
      if (FTempFolder) RemoveTempFolder(FTempFolder->Path());
      FTempFolder = std::move(Folder);
      // Without NewPath the document is named with the default project name rather than the file.
      FPath = NewPath ? Name : DefaultProjectName();
      FSaved = true;
      FModifed = false;
    } else {
      RemoveTempFolder(Folder->Path());
    }
  }
  // Listeners hear KeyLoad after every attempt, including failed ones, and pending events are
  // processed.
  FRefreshEvent->Rebuild(KeyLoad.toString());
  ProcessEvents();
  return Result;
}

/// True when the file Name would be written to (links followed) lies inside Folder.
static bool WritesIntoFolder(const QString& Name, const QString& Folder) {
  // Links in Name are followed first. A name that cannot be resolved, or a folder without a
  // canonical path, counts as outside.
  const QString Resolved = ResolveLinkTarget(Name);
  if (Resolved.isEmpty()) return false;
  const QString Parent = QFileInfo(QFileInfo(Resolved).absolutePath()).canonicalFilePath();
  const QString Root = QFileInfo(Folder).canonicalFilePath();
  if (Parent.isEmpty() || Root.isEmpty()) return false;
  // The trailing '/' keeps a sibling such as "/tmp/ab" from matching the folder "/tmp/a".
  return Parent == Root || Parent.startsWith(Root + u'/');
}

bool TGR32_CoreProject::Save(const QString& Name, bool NewPath) {
  FLastError.clear();
  THistoryDisableScope NoHistory(FHistory.get());
  // A view without a folder of its own writes its tree into a transient one.
  std::unique_ptr<TTempFolder> Transient;
  // The transient folder, if one is made, is removed when Save returns.
  QString Folder = TempFolder();
  if (Folder.isEmpty()) {
    Transient = std::make_unique<TTempFolder>();
    Folder = Transient->Path();
  }
  bool Result = false;
  // An empty folder path is reported as a folder that could not be created.
  if (Folder.isEmpty()) {
    FLastError = QStringLiteral("cannot create a temporary folder");
  } else if (WritesIntoFolder(Name, Folder)) {
    // The view's folder goes away with the view, and its names are the files the save packs: a
    // document saved there would be lost, or would overwrite its own parts.
    FLastError = QStringLiteral("cannot save into the project's temporary folder");
  } else {
    // One stored name per file for the list and the tree alike: a photo on many layers is packed once.
    // Every used file goes to the archive once; the files of the shipped data folders are not in the list.
    std::vector<TArchiveEntry> Entries;
    if (!SnapshotForArchive(Folder + ProjectSonName.toString(), Entries)) {
      FLastError = QStringLiteral("cannot write Project.son");
    } else {
      const TArchiveResult Written = WriteArchive(Name, Entries);
      Result = Written.Ok();
      if (!Result) FLastError = Written.Reason;
      // A file that could not be packed (gone, unreadable, too large) is left out; its reference
      // stays in the tree and the user is told through the missing-files report.
      if (Result)
        for (const QString& Missing : Written.MissingPaths) AddMissingFile(Missing);
    }
  }
  if (Result) {
    // FSaveCount counts successful saves since the last Clear.
    ++FSaveCount;
    FPath = NewPath ? Name : DefaultProjectName();
    // A template is a copy with blanks for the photos, not the document: the edits are still
    // unsaved, so closing must still ask.
    if (NewPath) {
      FSaved = true;
      FModifed = false;
    }
  }
  // KeyLoad/KeySave listeners hear every attempt. FLastError holds the reason for a failure.
  FRefreshEvent->Rebuild(KeySave.toString());
  ProcessEvents();
  return Result;
}

bool TGR32_CoreProject::SnapshotForArchive(const QString& SonPath, std::vector<TArchiveEntry>& Entries) {
  Entries.clear();
  THistoryDisableScope NoHistory(FHistory.get());
  TStoredNameScope StoredNames;
  QStringList Uses;
  // The list is (path, stored name) pairs, and GetUsesFile puts Project.son first. Once the tree
  // is written, the first path is pointed at the file just saved at SonPath.
  GetUsesFile(Uses);
  if (!SaveSon(SonPath)) return false;
  if (!Uses.isEmpty()) Uses[0] = SonPath;
  QSet<QString> Stored;
  // Only the first pair of each stored name is kept, and pairs with an empty path are skipped. An
  // odd trailing entry is ignored by the I + 1 bound.
  for (qsizetype I = 0; I + 1 < Uses.size(); I += 2)
    if (!Uses[I].isEmpty() && !Stored.contains(Uses[I + 1])) {
      Stored.insert(Uses[I + 1]);
      Entries.push_back(TArchiveEntry{Uses[I], Uses[I + 1]});
    }
  return true;
}

bool TGR32_CoreProject::LoadSon(const QString& Name) {
  FLastError.clear();
  FLoadError = TProjectLoadError::pleNone;
  FLoadArchiveError = TArchiveError::aeNone;
  TSonTag Root;
  // Unlike Load there is no archive, and pages read from the tree are added without clearing the
  // current ones.
  return ReadProjectSonFile(Name, Root) && LoadSonTree(Root, false);
}

bool TGR32_CoreProject::SaveSon(const QString& Name) {
  TSonTag Root(ToQString(ClassName()));
  SaveSonTags(Root);
  return SaveSonFile(Name, Root);
}

void TGR32_CoreProject::LoadSonTags(const TSonTag& Parent) {
  // Reads straight into the live collection, so a failure part-way leaves the pages read so far.
  const QString Active = ReadSonTags(Parent, *FPages);
  ActivatePageByCaption(Active);
}

QString TGR32_CoreProject::ReadSonTags(const TSonTag& Parent, TGR32_PageCollection& Pages) {
  ProcessEvents();
  QString Active;
  for (const TSonTag& Tag : Parent) {
    // When the tree holds several ActivePage tags, the last one wins. Unknown tags go to the
    // virtual hook.
    if (Tag.Name() == ActivePageTag)
      Active = Tag.Value();
    else if (Tag.Name() == PagesTag)
      Pages.LoadSonTags(Tag);
    else
      LoadSonTagsUnknown(Tag);
  }
  return Active;
}

void TGR32_CoreProject::ActivatePageByCaption(const QString& Caption) {
  TProjectUpdateScope Update(*this);
  // The first live page with that caption becomes active. With no match, the active page stays as
  // it was.
  for (const auto& Page : *FPages)
    if (!Page->Deleted() && Page->Caption() == Caption) {
      SetActivePage(Page.get());
      break;
    }
}

void TGR32_CoreProject::SaveSonTags(TSonTag& Parent) {
  // A deleted page is not written, so it cannot be named as the active one either: its caption
  // would make another page of that caption active on opening, or none.
  const bool ActiveLive = FActivePage && !FActivePage->Deleted();
  Parent.Add(ActivePageTag.toString(), ActiveLive ? FActivePage->Caption() : QString());
  FPages->SaveSonTags(Parent.CreateTag(PagesTag.toString()));
  SaveSonTagsUnknown(Parent);
}

void TGR32_CoreProject::LoadSonTagsUnknown(const TSonTag&) {}
void TGR32_CoreProject::SaveSonTagsUnknown(TSonTag&) {}

bool TGR32_CoreProject::LoadEnvSon(const QString& Name) {
  TSonTag Root;
  TSonLimits Limits;
  Limits.MaxBytes = SonMaxSettingsBytes;
  // The settings file is size-limited by SonMaxSettingsBytes, and its root must be named after
  // ClassName().
  if (!LoadSonFile(Name, ToQString(ClassName()), Root, nullptr, Limits)) return false;
  LoadEnvSonTags(Root);
  return true;
}

bool TGR32_CoreProject::SaveEnvSon(const QString& Name) {
  TSonTag Root(ToQString(ClassName()));
  SaveEnvSonTags(Root);
  return SaveSonFile(Name, Root);
}

void TGR32_CoreProject::LoadEnvSonTags(const TSonTag& Parent) {
  // Settings are read key by key: a value that does not convert (hand-edited or damaged file)
  // skips that key, or the rest of that tool's sub-tree, and keeps the current value, instead of
  // leaving every later setting unread.
  for (const TSonTag& Tag : Parent) {
    try {
      LoadEnvSonTag(Tag);
    } catch (const EConvertError& E) {
      qWarning("Env.son: %s skipped: %s", qPrintable(Tag.Name()), E.what());
    }
  }
}

// Unregistered resampler or kernel names and out-of-range pixel access ordinals keep the current
// value. The alpha-hit and auto-crop values are stored without being pushed to existing layers,
// unlike their setters.
void TGR32_CoreProject::LoadEnvSonTag(const TSonTag& Tag) {
  const QString& N = Tag.Name();
  if (N == TransformSelectTag)
    FTransformSelect->LoadSonTags(Tag);
  else if (N == TransformLayerTag)
    FTransformLayer->LoadSonTags(Tag);
  else if (N == TransformGroupLayerTag)
    FTransformGroupLayer->LoadSonTags(Tag);
  else if (N == TransformShapeTag)
    FTransformShape->LoadSonTags(Tag);
  else if (N == HistoryTag)
    FHistory->LoadSonTags(Tag);
  else if (N == SelectedLayerTag)
    FSelectedLayer = Tag.ValueBool();
  else if (N == DesignQualityTag)
    SetDesignQuality(Tag.ValueInt());
  else if (N == DesignedResamplerTag) {
    if (const auto R = FindResampler(Tag.Value())) FDesignedResampler = *R;
  } else if (N == DesignedPixelAccessTag) {
    if (const auto M = ToPixelAccess(Tag.ValueInt())) FDesignedPixelAccess = *M;
  } else if (N == DesignedKernelTag) {
    if (const auto K = FindKernel(Tag.Value())) FDesignedKernel = *K;
  } else if (N == ReleaseResamplerTag) {
    if (const auto R = FindResampler(Tag.Value())) FReleaseResampler = *R;
  } else if (N == ReleasePixelAccessTag) {
    if (const auto M = ToPixelAccess(Tag.ValueInt())) FReleasePixelAccess = *M;
  } else if (N == ReleaseKernelTag) {
    if (const auto K = FindKernel(Tag.Value())) FReleaseKernel = *K;
  } else if (N == LayerAlphaHitTag)
    FLayerAlphaHit = Tag.ValueBool();
  else if (N == LayerAlphaHitSizeTag)
    FLayerAlphaHitSize = std::clamp(Tag.ValueInt(), 0, TGR32_CoreLayer::MaxAlphaHitSize);
  else if (N == LayerPictureAutoCropTag)
    FLayerPictureAutoCrop = Tag.ValueBool();
  else
    LoadEnvSonTagsUnknown(Tag);
}

void TGR32_CoreProject::SaveEnvSonTags(TSonTag& Parent) {
  // The tools' sub-trees come first, then the plain values. Pixel access is written as its
  // ordinal, which ToPixelAccess checks when read.
  FTransformSelect->SaveSonTags(Parent.CreateTag(TransformSelectTag.toString()));
  FTransformLayer->SaveSonTags(Parent.CreateTag(TransformLayerTag.toString()));
  FTransformGroupLayer->SaveSonTags(Parent.CreateTag(TransformGroupLayerTag.toString()));
  FTransformShape->SaveSonTags(Parent.CreateTag(TransformShapeTag.toString()));
  FHistory->SaveSonTags(Parent.CreateTag(HistoryTag.toString()));
  Parent.AddBool(SelectedLayerTag.toString(), FSelectedLayer);
  Parent.AddInt(DesignQualityTag.toString(), FDesignQuality);
  Parent.Add(DesignedResamplerTag.toString(), ToQString(FDesignedResampler.Name));
  Parent.AddOrdinal(DesignedPixelAccessTag.toString(), FDesignedPixelAccess);
  Parent.Add(DesignedKernelTag.toString(), ToQString(FDesignedKernel.Name));
  Parent.Add(ReleaseResamplerTag.toString(), ToQString(FReleaseResampler.Name));
  Parent.AddOrdinal(ReleasePixelAccessTag.toString(), FReleasePixelAccess);
  Parent.Add(ReleaseKernelTag.toString(), ToQString(FReleaseKernel.Name));
  Parent.AddBool(LayerAlphaHitTag.toString(), FLayerAlphaHit);
  Parent.AddInt(LayerAlphaHitSizeTag.toString(), FLayerAlphaHitSize);
  Parent.AddBool(LayerPictureAutoCropTag.toString(), FLayerPictureAutoCrop);
  SaveEnvSonTagsUnknown(Parent);
}

void TGR32_CoreProject::LoadEnvSonTagsUnknown(const TSonTag&) {}
void TGR32_CoreProject::SaveEnvSonTagsUnknown(TSonTag&) {}

void TGR32_CoreProject::GetUsesFile(QStringList& List) {
  // The first pair is always Project.son, as a path in the view's folder and a stored name.
  // SnapshotForArchive replaces that path by position.
  List.append(TempFolder() + ProjectSonName.toString());
  List.append(ProjectSonName.toString());
  FPages->GetUsesFile(List);
}

void TGR32_CoreProject::GetHistoryUsesFile(QStringList& List) {
  // Collects the bitmap file names held in history values, then the paths of files used by deleted
  // pages and deleted layers.
  FHistory->GetStringValues(List, TGR32_Bitmap::NameValue);
  QStringList Pairs;
  for (const auto& Page : *FPages) {
    // A deleted page lists its live layers; its deleted ones can come back with it too.
    if (Page->Deleted()) Page->GetUsesFile(Pairs);
    for (TCustomLayer* Layer : Page->Layers())
      if (auto* Content = dynamic_cast<TGR32_CoreLayer*>(Layer); Content && Content->Deleted())
        Content->GetUsesFile(Pairs);
  }
  // Only the path half of each pair is kept.
  for (qsizetype I = 0; I < Pairs.size(); I += 2) List.append(Pairs[I]);
}

void TGR32_CoreProject::Assign(const TGR32_CoreProject& Source) {
  // Assigning a project to itself does nothing.
  if (&Source == this) return;
  TProjectUpdateScope Update(*this);
  // Everything from Clear onwards is recorded as one history change, committed at the end.
  THistoryChangeScope Change(*FHistory);
  // Clear(true) also gives this view a fresh temporary folder.
  Clear(true);
  FPages->Assign(*Source.FPages);
  // The copy's active page is the first page whose caption matches the source's active page.
  if (Source.FActivePage)
    for (const auto& Page : *FPages)
      if (Page->Caption() == Source.FActivePage->Caption()) {
        SetActivePage(Page.get());
        break;
      }
  Change.Commit();
}

}  // namespace mozaro
